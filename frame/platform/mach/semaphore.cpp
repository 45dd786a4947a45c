/*
 * Keeps semaphores in a registry by number and lets threads wait on them in order of arrival. An
 * operation copies a shared reference under the registry's lock, lets that lock go, and then works
 * under the semaphore's own mutex. A wait takes one from the count or joins the line with a Waiter
 * on its own stack. A signal goes straight to the first in line or, with nobody waiting, raises
 * the count, so threads stand in line only while the count is 0.
 */
#include "mach/semaphore.h"

#include <pthread.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "mach/platformclock.h"

namespace {

constexpr int kNanosecondsPerSecond = 1000000000;

// A thread in a semaphore's line, with its own condition to be woken by.
struct Waiter {
    pthread_cond_t wake;
    // Set by wake before waitOn reads it.
    kern_return_t result = KERN_OPERATION_TIMED_OUT;
    // Tells whether the wait is still on; cleared by remove, and read and written under the
    // semaphore's mutex.
    bool queued = false;
    Waiter* previous = nullptr;
    Waiter* next = nullptr;
};

struct Semaphore {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    int count = 0;
    int waiting = 0;
    bool destroyed = false;
    Waiter* first = nullptr;
    Waiter* last = nullptr;

    ~Semaphore() { pthread_mutex_destroy(&mutex); }

    void append(Waiter* waiter) {
        waiter->previous = last;
        waiter->next = nullptr;
        (last ? last->next : first) = waiter;
        last = waiter;
        waiter->queued = true;
        waiting++;
    }

    // Where a neighbour is missing the waiter stands at that end, and first or last moves instead.
    // Taking B out of A, B, C links A and C; a time-out can leave from any place in the line.
    void remove(Waiter* waiter) {
        (waiter->previous ? waiter->previous->next : first) = waiter->next;
        (waiter->next ? waiter->next->previous : last) = waiter->previous;
        waiter->queued = false;
        waiting--;
    }

    // Called with the mutex held.
    void wake(Waiter* waiter, kern_return_t result) {
        // The waiter leaves the line at once, not when its thread gets to run, so the next signal
        // reaches a different waiter.
        remove(waiter);
        waiter->result = result;
        pthread_cond_signal(&waiter->wake);
    }

    // Ends because each wake takes the first waiter out.
    void wakeAll(kern_return_t result) {
        while (first) wake(first, result);
    }
};

// Semaphores by number. Operations hold a reference, so ending a semaphore
// while another thread waits on it is safe. Never destroyed: threads may still
// use semaphores while static objects are torn down at exit.
struct Registry {
    std::mutex mutex;
    std::unordered_map<semaphore_t, std::shared_ptr<Semaphore>> table;
    semaphore_t next = 1;
};

Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// The reference is copied under the lock, so a semaphore_destroy right afterwards cannot free what
// the caller is about to use.
std::shared_ptr<Semaphore> find(semaphore_t semaphore) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto found = r.table.find(semaphore);
    return found == r.table.end() ? nullptr : found->second;
}

// Releases the semaphore's mutex on every way out of a wait, also when the
// thread is cancelled inside it.
class MutexHolder {
public:
    explicit MutexHolder(pthread_mutex_t& mutex) : mutex(mutex) { pthread_mutex_lock(&mutex); }
    ~MutexHolder() { pthread_mutex_unlock(&mutex); }

private:
    pthread_mutex_t& mutex;
};

// Takes a waiter out of the line if it is still in it when its wait ends.
class WaiterHolder {
public:
    // The semaphore's mutex must be held here and in the destructor, as both change the line.
    WaiterHolder(Semaphore& semaphore, Waiter& waiter) : semaphore(semaphore), waiter(waiter) {
        PlatformClock::initCondition(&waiter.wake);
        semaphore.append(&waiter);
    }
    ~WaiterHolder() {
        if (waiter.queued)
            semaphore.remove(&waiter);
        pthread_cond_destroy(&waiter.wake);
    }

private:
    Semaphore& semaphore;
    Waiter& waiter;
};

// Runs action on a semaphore that still exists, under its mutex, and answers
// its result.
template <class Action>
kern_return_t withLiveSemaphore(semaphore_t handle, Action action) {
    // Declared before the holder, so the mutex is unlocked before the last reference can destroy
    // it.
    std::shared_ptr<Semaphore> semaphore = find(handle);
    if (!semaphore)
        return KERN_INVALID_ARGUMENT;
    MutexHolder holder(semaphore->mutex);
    // True when semaphore_destroy ran between the lookup and the lock.
    if (semaphore->destroyed)
        return KERN_TERMINATED;
    return action(*semaphore);
}

// A wait without limit when deadline is null; a single try when tryOnly.
kern_return_t waitOn(semaphore_t handle, const timespec* deadline, bool tryOnly) {
    return withLiveSemaphore(handle, [&](Semaphore& semaphore) {
        if (semaphore.count > 0) {
            semaphore.count--;
            return KERN_SUCCESS;
        }
        if (tryOnly)
            return KERN_OPERATION_TIMED_OUT;
        Waiter waiter;
        // Declared after waiter, so it takes the waiter out of the line before the waiter's
        // storage goes.
        WaiterHolder inLine(semaphore, waiter);
        // A condition wait may return without a signal, so only queued tells that the wait is
        // over.
        while (waiter.queued) {
            // When a time-out and a signal meet, waiter.queued decides: a waiter already taken out
            // of the line returns wake's result, so the signal is not lost.
            if (!deadline) {
                pthread_cond_wait(&waiter.wake, &semaphore.mutex);
            } else if (pthread_cond_timedwait(&waiter.wake, &semaphore.mutex, deadline) != 0 &&
                       waiter.queued) {
                return KERN_OPERATION_TIMED_OUT;
            }
        }
        return waiter.result;
    });
}

}  // namespace

kern_return_t semaphore_create(task_t task, semaphore_t* semaphore, int policy, int value) {
    if (!semaphore || task != mach_task_self() || policy != SYNC_POLICY_FIFO || value < 0)
        return KERN_INVALID_ARGUMENT;
    auto made = std::make_shared<Semaphore>();
    made->count = value;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    // Once the counter has wrapped, 0 and the numbers still in the table are passed over.
    semaphore_t number = r.next;
    while (number == MACH_PORT_NULL || r.table.count(number)) number++;
    r.next = number + 1;
    r.table.emplace(number, std::move(made));
    *semaphore = number;
    return KERN_SUCCESS;
}

kern_return_t semaphore_destroy(task_t task, semaphore_t semaphore) {
    if (task != mach_task_self())
        return KERN_INVALID_ARGUMENT;
    std::shared_ptr<Semaphore> ended;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.mutex);
        auto found = r.table.find(semaphore);
        if (found == r.table.end())
            return KERN_INVALID_ARGUMENT;
        // The reference moves out so that the semaphore outlives its table entry, and its mutex is
        // taken only after the registry's lock is released.
        ended = std::move(found->second);
        r.table.erase(found);
    }
    MutexHolder holder(ended->mutex);
    // Waits and signals that found the semaphore before it was erased see this flag and answer
    // KERN_TERMINATED; later ones fail in the lookup with KERN_INVALID_ARGUMENT.
    ended->destroyed = true;
    ended->wakeAll(KERN_TERMINATED);
    return KERN_SUCCESS;
}

kern_return_t semaphore_signal(semaphore_t handle) {
    return withLiveSemaphore(handle, [](Semaphore& semaphore) {
        // The count stays 0 when a waiter is served, so a newcomer cannot take the signal ahead of
        // it.
        if (semaphore.first)
            semaphore.wake(semaphore.first, KERN_SUCCESS);
        else
            semaphore.count++;
        return KERN_SUCCESS;
    });
}

kern_return_t semaphore_signal_all(semaphore_t handle) {
    return withLiveSemaphore(handle, [](Semaphore& semaphore) {
        semaphore.wakeAll(KERN_SUCCESS);
        return KERN_SUCCESS;
    });
}

kern_return_t semaphore_wait(semaphore_t semaphore) {
    return waitOn(semaphore, nullptr, false);
}

kern_return_t semaphore_timedwait(semaphore_t semaphore, mach_timespec_t wait_time) {
    if (wait_time.tv_nsec < 0 || wait_time.tv_nsec >= kNanosecondsPerSecond)
        return KERN_INVALID_VALUE;
    // A time of 1 s and 500000000 ns becomes 1500000000. The largest 32-bit tv_sec gives about
    // 4.29e18, which still fits.
    uint64_t nanoseconds = static_cast<uint64_t>(wait_time.tv_sec) * kNanosecondsPerSecond +
                           static_cast<uint64_t>(wait_time.tv_nsec);
    if (nanoseconds == 0)
        return waitOn(semaphore, nullptr, true);
    // Fixed before the semaphore's mutex is taken, so time spent getting the mutex counts towards
    // the time-out.
    timespec deadline = PlatformClock::deadlineAfter(nanoseconds);
    return waitOn(semaphore, &deadline, false);
}

int semaphore_waiter_count(semaphore_t handle) {
    std::shared_ptr<Semaphore> semaphore = find(handle);
    if (!semaphore)
        return -1;
    MutexHolder holder(semaphore->mutex);
    return semaphore->waiting;
}
