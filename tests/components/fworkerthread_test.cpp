/*
 * Tests the worker thread and its keyed variant through jobs that log each call made on them. A
 * held job keeps the thread busy at a known point while the test queues, pauses, cancels or
 * terminates; letting it go or cancelling it sets the thread moving again. A job normally deletes
 * itself in release, so a test may touch one only while it is certain to be held. The log is
 * shared by the test and the worker and must outlive every job that writes to it.
 */
#include "storage/fworkerthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "base/blockedthread.h"
#include "components/fpreferworkerthread.h"
#include "containers/cmobject.h"
#include "platform/corefoundation/cfrunloopwaits.h"

using namespace Kestrovan;

namespace {

// What the jobs of a test did, in order: "perform x", "cancel x",
// "release x", "done x" (perform returned).
class JobLog {
public:
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> guard(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> guard(mutex);
        return entries;
    }
    // Counts in a copy and takes no lock itself: get already locks the mutex, which is not
    // recursive, so holding it here would deadlock.
    int count(const std::string& entry) {
        auto all = get();
        return static_cast<int>(std::count(all.begin(), all.end(), entry));
    }

private:
    std::mutex mutex;
    std::vector<std::string> entries;
};

// A job that logs what happens to it. A held job's perform waits until it
// is let go or, unless it ignores cancel, cancelled.
class LoggedWork : public FWorkClass {
public:
    LoggedWork(JobLog& log, std::string name, bool held = false, bool ignoresCancel = false)
        : log(log), name(std::move(name)), held(held), ignoresCancel(ignoresCancel) {}

    // The entry is written before started is set, so a test that has seen started also finds
    // "perform x" in the log.
    void perform(void*) override {
        log.add("perform " + name);
        started = true;
        while (held && !letGo && !(cancelled && !ignoresCancel)) std::this_thread::yield();
        log.add("done " + name);
    }
    // Ownership ends here: the job deletes itself, so the entry has to come first and nobody may
    // use the pointer afterwards.
    void release() override {
        log.add("release " + name);
        delete this;
    }
    // Logged before the flag is set. The flag is what lets a held perform return, so "cancel x"
    // cannot come after "done x" for such a job.
    void cancel() override {
        log.add("cancel " + name);
        cancelled = true;
    }

    JobLog& log;
    std::string name;
    bool held;
    bool ignoresCancel;
    // Atomic because the test's thread and the worker's both use these flags while perform runs.
    std::atomic<bool> started{false};
    std::atomic<bool> letGo{false};
    std::atomic<bool> cancelled{false};
};

// Spins without a time limit, so a flag that stays false hangs the test. The flag must live
// through the wait: the started flag of a job is waited for only on held jobs, which cannot be
// released meanwhile.
void waitFor(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::yield();
}

// Waits until the log holds the entry.
void waitFor(JobLog& log, const std::string& entry) {
    while (log.count(entry) == 0) std::this_thread::yield();
}

using Log = std::vector<std::string>;

}  // namespace

TEST(FWorkerThreadThreaded, StartsWithTheFirstJobAndRunsJobsInOrder) {
    JobLog log;
    auto* worker = new FWorkerThread("Name Server", 0);
    EXPECT_FALSE(worker->isStarted());
    EXPECT_EQ(worker->getName().chars8(), std::string("Name Server"));
    // Held, so that the four jobs below are all queued before the worker takes the next one;
    // otherwise the order would depend on timing.
    auto* first = new LoggedWork(log, "0", true);
    worker->addJob(first, nullptr);
    EXPECT_TRUE(worker->isStarted());
    waitFor(first->started);
    worker->addJob(new LoggedWork(log, "a"), nullptr);
    worker->addJob(new LoggedWork(log, "b"), nullptr);
    // Jobs put first go ahead of the queue, the latest in front: a, b, then x, then y gives y, x,
    // a, b.
    worker->addJobFirst(new LoggedWork(log, "x"), nullptr);
    worker->addJobFirst(new LoggedWork(log, "y"), nullptr);
    first->letGo = true;
    // The last entry of the last job; once it is there the whole log can be compared.
    waitFor(log, "release b");
    EXPECT_EQ(log.get(), (Log{"perform 0", "done 0", "release 0", "perform y", "done y",
                              "release y", "perform x", "done x", "release x", "perform a",
                              "done a", "release a", "perform b", "done b", "release b"}));
    // Also deletes the worker, so the pointer must not be used after this.
    worker->terminate();
}

TEST(FWorkerThreadThreaded, TerminateCancelsTheRunningJobAndDropsTheQueued) {
    JobLog log;
    // Without a name the worker takes the default one.
    auto* worker = new FWorkerThread(nullptr, 2);
    EXPECT_EQ(worker->getName().chars8(), std::string("Worker Thread"));
    auto* running = new LoggedWork(log, "r", true);
    worker->addJob(running, nullptr);
    waitFor(running->started);
    for (const char* name : {"1", "2", "3"}) worker->addJob(new LoggedWork(log, name), nullptr);
    worker->terminate();
    // The running job may end while the queued ones are dropped.
    Log entries = log.get();
    // Four entries for the running job (perform, cancel, done, release) and two for each of the
    // three queued ones (cancel, release): 4 + 3 * 2 = 10. "done r" may fall anywhere between, so
    // only the start and the end have a fixed place.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(Log(entries.begin(), entries.begin() + 2), (Log{"perform r", "cancel r"}));
    EXPECT_EQ(entries.back(), "release r");
    for (const char* name : {"1", "2", "3"}) {
        EXPECT_EQ(log.count(std::string("cancel ") + name), 1);
        EXPECT_EQ(log.count(std::string("release ") + name), 1);
        EXPECT_EQ(log.count(std::string("perform ") + name), 0);
    }
}

TEST(FWorkerThreadThreaded, TerminateWaitsForAJobThatIgnoresCancel) {
    JobLog log;
    auto* worker = new FWorkerThread;
    // Held and deaf to cancel: letGo is the one thing that ends its perform.
    auto* stubborn = new LoggedWork(log, "s", true, true);
    worker->addJob(stubborn, nullptr);
    waitFor(stubborn->started);
    std::atomic<bool> terminated{false};
    // terminate blocks until the job ends, so it needs a thread of its own while the test watches.
    std::thread terminator([&] {
        worker->terminate();
        terminated = true;
    });
    // Beyond the grace period after the cancel the thread is still not cut
    // short.
    waitFor(log, "cancel s");
    FThread::sleep(1500);
    EXPECT_FALSE(terminated);
    EXPECT_EQ(log.count("release s"), 0);
    // The job is still inside perform, so its pointer is valid here; after this store it may
    // delete itself.
    stubborn->letGo = true;
    terminator.join();
    EXPECT_EQ(log.get(), (Log{"perform s", "cancel s", "done s", "release s"}));
}

namespace {

// A worker paused while its job "r" ran, with the job "q" queued after
// the pause; "r" has finished.
FWorkerThread* pausedWorker(JobLog& log) {
    auto* worker = new FWorkerThread;
    auto* running = new LoggedWork(log, "r", true);
    worker->addJob(running, nullptr);
    waitFor(running->started);
    // Paused only once "r" is running, so the pause meets a job in progress and "q" arrives at a
    // paused worker.
    worker->pause();
    EXPECT_TRUE(worker->isPaused());
    worker->addJob(new LoggedWork(log, "q"), nullptr);
    running->letGo = true;
    waitFor(log, "release r");
    return worker;
}

}  // namespace

TEST(FWorkerThreadThreaded, PauseLetsTheRunningJobFinishAndHoldsTheQueue) {
    JobLog log;
    FWorkerThread* worker = pausedWorker(log);
    // Gives a worker that wrongly went on the time to take "q". A slow machine can hide such a
    // fault but not fail a correct worker.
    FThread::sleep(100);
    EXPECT_EQ(log.count("perform q"), 0);
    worker->resume();
    waitFor(log, "release q");
    worker->terminate();
}

TEST(FWorkerThreadThreaded, TerminateEndsAPausedWorker) {
    JobLog log;
    // Nothing resumes the worker first: terminate has to wake it, and "q" is released without
    // being performed.
    pausedWorker(log)->terminate();
    EXPECT_EQ(log.count("perform q"), 0);
    EXPECT_EQ(log.count("release q"), 1);
}

TEST(FWorkerThreadThreaded, DestroyingAWorkerEndsItsThreadAndJobs) {
    JobLog log;
    {
        // A local worker, ended by its destructor. "r" is not let go, so the scope can close only
        // because the destructor cancels it.
        FWorkerThread worker;
        auto* running = new LoggedWork(log, "r", true);
        worker.addJob(running, nullptr);
        waitFor(running->started);
        worker.addJob(new LoggedWork(log, "q"), nullptr);
    }
    EXPECT_EQ(log.count("release r"), 1);
    EXPECT_EQ(log.count("release q"), 1);
    EXPECT_EQ(log.count("perform q"), 0);
}

TEST(FWorkerThreadThreaded, AJobMayTerminateItsOwnWorker) {
    JobLog log;
    // Calls terminate from the worker's own thread, where waiting for that thread to end would
    // deadlock.
    struct Terminator : FWorkClass {
        FWorkerThread* worker = nullptr;
        std::atomic<bool>* done = nullptr;
        std::atomic<bool>* mayEnd = nullptr;
        void perform(void*) override {
            // The worker deletes itself in terminate: the test must have
            // queued its second job before that.
            waitFor(*mayEnd);
            worker->terminate();
        }
        // The flag belongs to the test, because the job is gone after this and could not be asked.
        void release() override {
            *done = true;
            delete this;
        }
    };
    std::atomic<bool> done{false};
    std::atomic<bool> mayEnd{false};
    auto* worker = new FWorkerThread;
    auto* job = new Terminator;
    job->worker = worker;
    job->done = &done;
    job->mayEnd = &mayEnd;
    worker->addJob(job, nullptr);
    worker->addJob(new LoggedWork(log, "after"), nullptr);
    // The test's last use of the worker lies above; from here on the job may delete it at any
    // moment.
    mayEnd = true;
    waitFor(done);
    // The queued job is dropped after the running one may have reported done, so the log has to
    // stay until this entry arrives.
    waitFor(log, "release after");
    EXPECT_EQ(log.count("perform after"), 0);
}

TEST(FWorkerThread, TheFirstWorkerIsTheDefaultOne) {
    // The default is shared by the process, so another test or component may already hold that
    // place.
    if (FWorkerThread::getDefault())
        GTEST_SKIP() << "a default worker exists";
    auto* first = new FWorkerThread;
    auto* second = new FWorkerThread;
    EXPECT_EQ(FWorkerThread::getDefault(), first);
    first->terminate();
    // The second worker does not move up when the default one ends.
    EXPECT_EQ(FWorkerThread::getDefault(), nullptr);
    second->terminate();
}

namespace {

// A key: counts its references.
class Key : public CmObject {};

}  // namespace

TEST(FPreferWorkerThreadThreaded, QueuesAKeyOnceAndPrefersJobsByKey) {
    JobLog log;
    auto* worker = new FPreferWorkerThread;
    EXPECT_EQ(worker->getName().chars8(), std::string("Prefer Worker Thread"));
    // Locals, so the worker must give back its references before the test returns; the counts at
    // the end check that it does.
    Key a, b;
    auto* running = new LoggedWork(log, "r", true);
    ASSERT_TRUE(worker->addJob(running, nullptr));
    waitFor(running->started);
    ASSERT_TRUE(worker->addKeyedJob(new LoggedWork(log, "a"), &a, nullptr));
    // Also a local: its release would delete an object on the stack. A job that was refused stays
    // with the caller and must not be released by the worker.
    LoggedWork refused(log, "refused");
    EXPECT_FALSE(worker->addKeyedJob(&refused, &a, nullptr));
    ASSERT_TRUE(worker->addKeyedJob(new LoggedWork(log, "b"), &b, nullptr));
    // One reference of the key itself and one for the queued job; the refused attempt left none
    // behind.
    EXPECT_EQ(a.getReferenceCount(), 2);
    // Moves "b" ahead of "a", which was queued first, so "a" is the last to run and its release
    // the one to wait for.
    EXPECT_TRUE(worker->preferJob(&b));
    Key unknown;
    EXPECT_FALSE(worker->preferJob(&unknown));
    running->letGo = true;
    waitFor(log, "release a");
    // Both searches need iterators of the same vector, so the log is copied once.
    auto entries = log.get();
    EXPECT_LT(std::find(entries.begin(), entries.end(), "perform b"),
              std::find(entries.begin(), entries.end(), "perform a"));
    EXPECT_EQ(log.count("release refused"), 0);
    worker->terminate();
    EXPECT_EQ(a.getReferenceCount(), 1);
    EXPECT_EQ(b.getReferenceCount(), 1);
}

TEST(FPreferWorkerThreadThreaded, PauseCancelsTheRunningJobAndCancelAllDropsTheRest) {
    JobLog log;
    auto* worker = new FPreferWorkerThread;
    Key key;
    auto* running = new LoggedWork(log, "r", true);
    worker->addKeyedJob(running, &key, nullptr);
    waitFor(running->started);
    // Unlike the plain worker's pause, this one cancels the running job: "r" is held and not let
    // go, so nothing else could end it.
    worker->pause();
    waitFor(log, "release r");
    EXPECT_EQ(log.count("cancel r"), 1);
    worker->addJob(new LoggedWork(log, "q"), nullptr);
    FThread::sleep(50);
    EXPECT_EQ(log.count("perform q"), 0);
    // Drops queued jobs even while the worker is paused.
    worker->cancelAllJobs();
    EXPECT_EQ(log.count("release q"), 1);
    EXPECT_EQ(key.getReferenceCount(), 1);
    worker->terminate();
    EXPECT_EQ(log.count("perform q"), 0);
}

TEST(FPreferWorkerThreadThreaded, CancelNeverReachesAReleasedJob) {
    JobLog log;
    struct SlowRelease : FWorkClass {
        std::atomic<bool> releasing{false};
        std::atomic<bool> gone{false};
        std::atomic<bool> cancelAfterRelease{false};
        std::atomic<bool> letGo{false};
        void perform(void*) override {}
        // Stays inside release until the test lets go, which holds open the moment in which a
        // cancel would come too late.
        void release() override {
            releasing = true;
            while (!letGo) std::this_thread::yield();
            gone = true;  // kept alive by the test, to see a late cancel
        }
        // Notes only a cancel that arrives after release has begun.
        void cancel() override {
            if (releasing)
                cancelAfterRelease = true;
        }
    } job;
    auto* worker = new FPreferWorkerThread;
    worker->addJob(&job, nullptr);
    waitFor(job.releasing);
    std::atomic<pid_t> cancellerId{0};
    std::atomic<bool> cancelled{false};
    std::thread canceller([&] {
        // Published before the blocking call, so the test can look up which system call this
        // thread sleeps in.
        cancellerId = KestrovanTest::currentThreadId();
        worker->cancelAllJobs();
        cancelled = true;
    });
    // The cancel waits for the release to end (or, at fault, is done).
    EXPECT_TRUE(KestrovanTest::turnUntil(
        [&] {
            return cancelled ||
                   (cancellerId && KestrovanTest::sleepingSystemCall(cancellerId) == SYS_futex);
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    job.letGo = true;
    canceller.join();
    EXPECT_FALSE(job.cancelAfterRelease);
    // Must come before the local job goes out of scope, because the worker's thread may still be
    // coming out of its release.
    worker->terminate();
}
