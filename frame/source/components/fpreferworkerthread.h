// FPreferWorkerThread: a worker whose jobs may carry a key (an interface,
// compared by identity): a key is never queued twice, and the job of a key
// can be moved to the front. Pausing cancels the running job. The thread
// starts with the first job, at the lowest priority.
#pragma once

#include "containers/tdlinkedlist.h"
#include "storage/fworkerthread.h"

namespace Kestrovan {

class FUnknown;

class FPreferWorkerThread : public FWorkerThreadBase {
public:
    // Not started; named "Prefer Worker Thread" without a name.
    explicit FPreferWorkerThread(const char* name = nullptr);
    // Ends the thread as terminate does (without deleting).
    ~FPreferWorkerThread() override;

    int32 run() override;

    // addKeyedJob without a key.
    bool addJob(FWorkClass* work, void* argument) override;
    // False, and the work object stays with the caller, when a job of the
    // same key is queued. The key gets a reference while its job waits or
    // runs.
    bool addKeyedJob(FWorkClass* work, FUnknown* key, void* argument);
    // Moves the job queued under the key to the front; false when none is.
    bool preferJob(FUnknown* key);
    // Cancels the running job and cancels and releases every queued one.
    virtual void cancelAllJobs();
    // Cancels the running job; the queue waits until resume.
    void pause() override;
    void resume() override;

protected:
    void shutDown() override;

private:
    // Under the lock: cancels the running job, releases its key, and
    // cancels and releases every queued job.
    void dropJobs();

    FCondition wake;
    FLock lock;
    // Kept in step: one key (or null) per job.
    TDLinkedList<FWorkJob*> jobs;
    TDLinkedList<FUnknown*> keys;
    // Changed under the lock.
    FWorkJob* current;
    FUnknown* currentKey;
};

}  // namespace Kestrovan
