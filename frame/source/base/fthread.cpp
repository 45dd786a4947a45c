#include "base/fthread.h"

#include <dlfcn.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/pthreadscope.h"
#include "mach/platformclock.h"
#include "mach/semaphore.h"
#include "mach/thread_policy.h"

namespace Kestrovan {

namespace {

constexpr uint64 kNanosecondsPerMillisecond = 1000000;
constexpr size_t kLongestThreadName = 15;

// Linux's form names a given thread.
typedef int (*SetThreadName)(pthread_t, const char*);

// Looked up once per process; the platform may not have it.
void nameCallingThread(const char* name) {
    static SetThreadName setName =
        reinterpret_cast<SetThreadName>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (!setName || !name || !name[0])
        return;
    char cut[kLongestThreadName + 1];
    std::strncpy(cut, name, kLongestThreadName);
    cut[kLongestThreadName] = 0;
    setName(pthread_self(), cut);
}

// The semaphore of FThread::sleep, which nobody signals: made on first use,
// ended at exit (a thread still sleeping on it then wakes).
std::atomic<semaphore_t> gSleepSemaphore{0};

void endSleepSemaphore() {
    semaphore_t semaphore = gSleepSemaphore.exchange(0);
    if (semaphore)
        semaphore_destroy(mach_task_self(), semaphore);
}

semaphore_t sleepSemaphore() {
    static const bool made = [] {
        semaphore_t semaphore = 0;
        if (semaphore_create(mach_task_self(), &semaphore, SYNC_POLICY_FIFO, 0) != KERN_SUCCESS)
            return false;
        gSleepSemaphore.store(semaphore);
        std::atexit(endSleepSemaphore);
        return true;
    }();
    return made ? gSleepSemaphore.load() : 0;
}

}  // namespace

struct FThread::Life {
    explicit Life(FThread* owner) : owner(owner) {
        pthread_mutex_init(&mutex, nullptr);
        PlatformClock::initCondition(&changed);
    }
    ~Life() {
        pthread_cond_destroy(&changed);
        pthread_mutex_destroy(&mutex);
    }

    void set(bool& flag) {
        MutexHolder holder(mutex);
        flag = true;
        pthread_cond_broadcast(&changed);
    }

    // Waits for the flag, without limit when deadline is null. True once set.
    bool await(const bool& flag, const timespec* deadline) {
        MutexHolder holder(mutex);
        while (!flag) {
            int result = deadline ? pthread_cond_timedwait(&changed, &mutex, deadline)
                                  : pthread_cond_wait(&changed, &mutex);
            if (result != 0 && !flag)
                return false;
        }
        return true;
    }

    FThread* owner;
    pthread_mutex_t mutex;
    pthread_cond_t changed;
    bool released = false;  // start gate open
    bool ended = false;     // run has returned or the thread was cancelled
};

void* FThread::entry(void* argument) {
    auto* handed = static_cast<std::shared_ptr<Life>*>(argument);
    std::shared_ptr<Life> life = std::move(*handed);
    delete handed;
    // Marks the end on every way out, also when the thread is cancelled.
    struct EndMark {
        Life& life;
        ~EndMark() { life.set(life.ended); }
    } endMark{*life};
    life->await(life->released, nullptr);
    FThread* owner = life->owner;
    nameCallingThread(owner->name.chars8());
    // After run the object may be gone (run may delete it).
    int32 result = owner->run();
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

FThread::FThread(const char* threadName)
    : priority(2), affinity(-1), running(0), name(threadName), thread(), hasThread(false) {}

FThread::~FThread() {
    if (hasThread) {
        if (pthread_equal(thread, pthread_self()))
            pthread_detach(thread);  // destroyed by its own run: nothing to wait for
        else
            pthread_join(thread, nullptr);
    }
}

int32 FThread::run() {
    return 0;
}

FThread::Scheduling FThread::schedulingForLevel(int32 level) {
    switch (level) {
        case 1:
            return {27, SCHED_OTHER};
        case 2:
            return {31, SCHED_OTHER};
        case 3:
            return {35, SCHED_RR};
        case 4:
            return {39, SCHED_RR};
        case 5:
            return {48, SCHED_RR};
        default:
            return {15, SCHED_OTHER};
    }
}

bool FThread::setPriority(int32 level) {
    priority = level;
    if (!hasThread)
        return false;
    Scheduling wanted = schedulingForLevel(level);
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(thread, &policy, &parameters) == 0 &&
        (policy != wanted.policy || parameters.sched_priority != wanted.priority)) {
        parameters.sched_priority = wanted.priority;
        // Linux refuses these priorities for SCHED_OTHER, and SCHED_RR to an
        // unprivileged process; the thread then runs as it is.
        pthread_setschedparam(thread, wanted.policy, &parameters);
    }
    return true;
}

void FThread::start() {
    if (hasThread)
        return;
    running = 1;
    life = std::make_shared<Life>(this);
    auto* handed = new std::shared_ptr<Life>(life);
    if (pthread_create(&thread, nullptr, &FThread::entry, handed) != 0) {
        delete handed;
        life.reset();
        running = 0;
        return;
    }
    hasThread = true;
    setPriority(priority);
    life->set(life->released);
}

bool FThread::setAffinity(int32 tag) {
    affinity = tag;
    thread_affinity_policy_data_t policy{tag + 1};
    return thread_policy_set(mach_thread_self(), THREAD_AFFINITY_POLICY, &policy.affinity_tag,
                             THREAD_AFFINITY_POLICY_COUNT) == KERN_SUCCESS;
}

bool FThread::join(int32 milliseconds) {
    if (!running || !hasThread)
        return true;
    if (milliseconds >= 0) {
        timespec deadline = PlatformClock::deadlineAfter(static_cast<uint64>(milliseconds) *
                                                         kNanosecondsPerMillisecond);
        if (!life->await(life->ended, &deadline))
            return false;
    }
    if (pthread_join(thread, nullptr) != 0)
        return false;
    hasThread = false;
    life.reset();
    return true;
}

void FThread::cancel() {
    if (hasThread)
        pthread_cancel(thread);
}

void FThread::sleep(int32 milliseconds) {
    semaphore_t semaphore = sleepSemaphore();
    if (!semaphore)
        return;
    if (milliseconds < 0) {
        semaphore_wait(semaphore);
        return;
    }
    mach_timespec_t time{static_cast<unsigned int>(milliseconds / 1000),
                         static_cast<int>((milliseconds % 1000) * kNanosecondsPerMillisecond)};
    semaphore_timedwait(semaphore, time);
}

}  // namespace Kestrovan
