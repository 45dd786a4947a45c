// Worker threads: a thread of its own that runs queued jobs one after the
// other. A job is a work object (FWorkClass) and an argument; posting a job
// hands the work object to the worker, which releases it once, after its
// perform or after its cancel when the job is dropped.
//
// FWorkerThread runs its jobs first in, first out, and can put a job in
// front. The thread starts with the first job. terminate cancels the job in
// progress and waits for it to end, cancels and releases the jobs still
// queued, and deletes the worker.
#pragma once

#include <atomic>
#include <thread>

#include "base/fcondition.h"
#include "base/fthread.h"
#include "containers/tlockeddlinkedlist.h"

namespace Kestrovan {

class FWorkClass {
public:
    virtual ~FWorkClass() = default;

    // The job's work, on the worker's thread.
    virtual void perform(void* argument) = 0;
    // Disposes of the work object.
    virtual void release() = 0;
    // Asks a running perform to stop early; from another thread while perform
    // may run. The base does nothing.
    virtual void cancel() {}
};

class IWorkerThread {
public:
    virtual bool addJob(FWorkClass* work, void* argument) = 0;
    // Ends the worker and deletes it; the caller must not use it afterwards.
    virtual void terminate() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

protected:
    ~IWorkerThread() = default;
};

// A queued job: the work object and its argument.
struct FWorkJob {
    FWorkClass* work;
    void* argument;
};

// What both workers share: the flags of the thread's life, and terminate.
class FWorkerThreadBase : public FThread, public IWorkerThread {
public:
    // Ends the worker (shutDown) and deletes it. Called by a job of the
    // worker itself, the worker deletes itself once that job is over.
    void terminate() override;

    bool isPaused() const { return paused; }
    bool isStarted() const { return !notStarted; }

protected:
    explicit FWorkerThreadBase(const char* name) : FThread(name) {}

    // Stops the thread, cancels and releases what is queued and waits for
    // the job in progress to end (not when called on the worker's thread).
    virtual void shutDown() = 0;
    // run calls enterRun first and ends with leaveRun, which may delete the
    // worker.
    void enterRun() { workerID.store(std::this_thread::get_id()); }
    int32 leaveRun();
    bool onWorkerThread() const { return workerID.load() == std::this_thread::get_id(); }
    // Waits for the thread to end, unless called on it; the job in progress
    // is never cut short, so its work object is released only once its
    // perform has returned.
    void waitForEnd();

    std::atomic<bool> notStarted{true};
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> ended{false};
    std::atomic<std::thread::id> workerID{};
    std::atomic<bool> deleteWhenDone{false};
};

class FWorkerThread : public FWorkerThreadBase {
public:
    // Not started; named "Worker Thread" without a name. The first worker
    // made while there is none becomes the default worker.
    explicit FWorkerThread(const char* name = nullptr, int32 priority = 2);
    // Ends the thread as terminate does (without deleting).
    ~FWorkerThread() override;

    // The default worker, or null.
    static FWorkerThread* getDefault();

    int32 run() override;

    bool addJob(FWorkClass* work, void* argument) override;
    // As addJob, but in front of the jobs queued.
    virtual bool addJobFirst(FWorkClass* work, void* argument);
    // The running job goes on; the queue waits until resume.
    void pause() override;
    void resume() override;

protected:
    void shutDown() override;

private:
    bool queueJob(FWorkClass* work, void* argument, bool first);
    static void dispose(FWorkJob* job);

    FCondition jobAvailable;
    FCondition resumeSignal;
    TLockedDLinkedList<FWorkJob*> queue;
    // Changed under the queue's lock.
    FWorkJob* current;
};

}  // namespace Kestrovan
