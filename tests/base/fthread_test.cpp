/*
 * Checks the life of an FThread: creation without a running thread, start, naming, priority,
 * affinity, bounded joins, cancelling and deletion. The tests subclass FThread and steer the body
 * with semaphores: the body signals that it has begun, and may then block until the test lets it
 * go on. This handshake makes states such as "running" or "blocked" certain instead of a matter of
 * timing. Results the body leaves in members are read after a join.
 */
#include "base/fthread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <string>

#include "base/fcondition.h"
#include "mach/thread_policy.h"
#include "support/clockscale.h"

using namespace Kestrovan;

namespace {

// The buffer is zeroed first, so the result is an empty string if no name gets written.
std::string nameOfCallingThread() {
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// Records what happens to it; its body may wait for a go-ahead.
class ProbeThread : public FThread {
public:
    explicit ProbeThread(const char* name = nullptr, bool waitForGo = false)
        : FThread(name), waitForGo(waitForGo) {}
    // Joins here, not just in the base class, because run() uses members of this class that are
    // destroyed before the base destructor begins.
    ~ProbeThread() override { join(); }

    // Notes whether the body had already begun when a level was successfully applied. As start()
    // reaches this override, the test can see the order of the two steps.
    bool setPriority(int32 level) override {
        bool result = FThread::setPriority(level);
        if (result)
            runStartedAtPriority = runStarted.load() ? 1 : 0;
        return result;
    }

    int32 run() override {
        runStarted = true;
        seenName = nameOfCallingThread();
        // Signalled after runStarted and seenName are set, so whoever waits on it finds both
        // filled in.
        started.signal();
        if (waitForGo)
            go.wait(-1);
        return 7;
    }

    bool waitForGo;
    std::atomic<bool> runStarted{false};
    // -1 until a level is applied, then 0 if that came before the body began or 1 if after.
    std::atomic<int> runStartedAtPriority{-1};
    std::string seenName;
    FSemaphore started;
    FSemaphore go;
};

}  // namespace

TEST(FThread, StartsSuspendedGetsItsLevelThenRuns) {
    ProbeThread thread("probe");
    EXPECT_FALSE(thread.isRunning());
    // Before the start a thread has the default level 2 and the affinity -1.
    EXPECT_EQ(2, thread.getPriority());
    EXPECT_EQ(-1, thread.getAffinity());
    thread.start();
    EXPECT_TRUE(thread.isRunning());
    EXPECT_TRUE(thread.join());
    EXPECT_TRUE(thread.runStarted);
    EXPECT_EQ(0, thread.runStartedAtPriority);  // the level came first
    EXPECT_TRUE(thread.join());                 // nothing left to wait for
}

TEST(FThread, NamesItsThreadWithTheFirstFifteenBytesAndAnEmptyNameNotAtAll) {
    // A thread without a name of its own is expected to show the name of the thread that created
    // it.
    const std::string creator = nameOfCallingThread();
    struct Case {
        const char* name;
        std::string seen;
    } cases[] = {{"Upload", "Upload"},
                 {"AVeryLongThreadName", "AVeryLongThread"},
                 {"", creator},
                 {nullptr, creator}};
    for (const Case& c : cases) {
        ProbeThread thread(c.name);
        thread.start();
        thread.join();
        EXPECT_EQ(c.seen, thread.seenName) << (c.name ? c.name : "(null)");
        // getName keeps the full text; just the name given to the system is cut to 15 bytes. A
        // null name reads back as empty.
        EXPECT_STREQ(c.name ? c.name : "", thread.getName().chars8());
    }
}

TEST(FThread, LevelsMapToPriorityAndPolicy) {
    struct Case {
        int32 level, priority, policy;
    } cases[] = {{0, 15, SCHED_OTHER}, {1, 27, SCHED_OTHER}, {2, 31, SCHED_OTHER},
                 {3, 35, SCHED_RR},    {4, 39, SCHED_RR},    {5, 48, SCHED_RR},
                 {7, 15, SCHED_OTHER}, {-1, 15, SCHED_OTHER}};
    // Levels outside 0 to 5, here 7 and -1, get the same scheduling as level 0.
    for (const Case& c : cases) {
        FThread::Scheduling s = FThread::schedulingForLevel(c.level);
        EXPECT_EQ(c.priority, s.priority) << c.level;
        EXPECT_EQ(c.policy, s.policy) << c.level;
    }
}

TEST(FThread, SetPriorityIsTrueForARunningThreadEvenWhenRefused) {
    ProbeThread thread(nullptr, true);
    EXPECT_FALSE(thread.setPriority(5));  // no thread yet: only stored
    EXPECT_EQ(5, thread.getPriority());
    thread.start();
    // Waits until the body is really running, so the calls below act on a live thread.
    thread.started.wait(-1);
    // An unprivileged process may not use SCHED_RR: not an error.
    EXPECT_TRUE(thread.setPriority(4));
    EXPECT_TRUE(thread.setPriority(7));
    // The level is stored as given, even though 7 is scheduled like level 0.
    EXPECT_EQ(7, thread.getPriority());
    thread.go.signal();
    EXPECT_TRUE(thread.join());
}

TEST(FThread, SetAffinityTagsTheCallingThread) {
    FThread thread("affinity");
    EXPECT_TRUE(thread.setAffinity(3));
    EXPECT_EQ(3, thread.getAffinity());
    thread_affinity_policy_data_t policy{0};
    mach_msg_type_number_t count = THREAD_AFFINITY_POLICY_COUNT;
    boolean_t isDefault = false;
    ASSERT_EQ(KERN_SUCCESS, thread_policy_get(mach_thread_self(), THREAD_AFFINITY_POLICY,
                                              &policy.affinity_tag, &count, &isDefault));
    // The kernel's tag is one more than the affinity, 3 + 1 = 4, so affinity 0 does not become tag
    // 0, which means no affinity.
    EXPECT_EQ(4, policy.affinity_tag);
}

TEST(FThread, BoundedJoinGivesUpWhileTheThreadRuns) {
    ClockScale fast(10);
    ProbeThread thread(nullptr, true);
    EXPECT_TRUE(thread.join(0));  // not started
    thread.start();
    ClockStopwatch clock;
    // A join that times out must not use up the thread: it still counts as running and can be
    // joined again below.
    EXPECT_FALSE(thread.join(1000));
    clock.expectAbout(1000);
    EXPECT_TRUE(thread.isRunning());
    thread.go.signal();
    EXPECT_TRUE(thread.join(10000));
}

TEST(FThread, ACancelledThreadCanBeJoined) {
    ProbeThread thread(nullptr, true);
    thread.start();
    thread.started.wait(-1);
    EXPECT_FALSE(thread.join(0));
    // The go semaphore is never signalled, so the unbounded join below can end only because of the
    // cancel.
    thread.cancel();
    EXPECT_TRUE(thread.join(-1));
}

namespace {

// Its body outlasts a quick delete of its object; after starting it touches
// no member, as its subclass part is destroyed first.
class SlowThread : public FThread {
public:
    explicit SlowThread(std::atomic<bool>* finished) : FThread("slow"), finished(finished) {}
    int32 run() override {
        // Copied before the signal, because the test deletes the object as soon as it is
        // signalled, while this body still sleeps.
        std::atomic<bool>* flag = finished;
        started.signal();
        FThread::sleep(100);
        *flag = true;
        return 0;
    }
    FSemaphore started;
    std::atomic<bool>* finished;
};

// Deletes itself at the end of its body.
class SelfDeletingThread : public FThread {
public:
    explicit SelfDeletingThread(FSemaphore* done) : done(done) {}
    int32 run() override {
        // Read before the delete, since members may not be touched afterwards. The semaphore
        // belongs to the test and outlives this object.
        FSemaphore* signalWhenGone = done;
        // The destructor runs on the object's own thread here, so it must not wait for that thread
        // to end.
        delete this;
        signalWhenGone->signal();
        return 0;
    }
    FSemaphore* done;
};

}  // namespace

TEST(FThread, DeletingARunningThreadWaitsForItsBodyToEnd) {
    std::atomic<bool> finished{false};
    auto* thread = new SlowThread(&finished);
    thread->start();
    thread->started.wait(-1);
    delete thread;
    // The flag is set after the 100 ms sleep, so it is true here only if the delete waited for the
    // body.
    EXPECT_TRUE(finished);
}

TEST(FThread, AThreadMayDeleteItsOwnObject) {
    FSemaphore done;
    (new SelfDeletingThread(&done))->start();
    EXPECT_TRUE(done.wait(10000));
}

TEST(FThread, SleepBlocksForItsTime) {
    ClockScale fast(10);
    ClockStopwatch clock;
    FThread::sleep(1500);
    clock.expectAbout(1500);
    ClockStopwatch quick;
    FThread::sleep(0);
    EXPECT_LT(quick.milliseconds(), 500.0);
}
