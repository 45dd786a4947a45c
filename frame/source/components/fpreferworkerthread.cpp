/*
 * Performs queued jobs one at a time on a single thread, in the order added unless a key moves one
 * to the front. Adding a job appends to two parallel lists under the lock, starts the thread the
 * first time and wakes it when it has no job. The loop in run takes the heads of both lists,
 * performs the job outside the lock and frees it under the lock. Resuming and shutting down change
 * their flags before they signal, so the woken thread sees the new state.
 */
#include "components/fpreferworkerthread.h"

#include "base/funknown.h"

namespace Kestrovan {

FPreferWorkerThread::FPreferWorkerThread(const char* name)
    : FWorkerThreadBase(name ? name : "Prefer Worker Thread"),
      lock("FLock"),
      current(nullptr),
      currentKey(nullptr) {}

FPreferWorkerThread::~FPreferWorkerThread() {
    shutDown();
}

bool FPreferWorkerThread::addJob(FWorkClass* work, void* argument) {
    return addKeyedJob(work, nullptr, argument);
}

bool FPreferWorkerThread::addKeyedJob(FWorkClass* work, FUnknown* key, void* argument) {
    if (!work)
        return false;
    bool startNow = false;
    bool idle = false;
    {
        FGuard guard(lock);
        if (key) {
            // Only waiting keys count: run takes a key off the list when its job starts, so the
            // same key can be queued again while that job runs.
            if (keys.contains(key))
                return false;
            key->addReference();
        }
        jobs.append(new FWorkJob{work, argument});
        keys.append(key);
        startNow = notStarted.exchange(false);
        // A busy worker needs no signal, because it looks at the queue again after its job; a
        // paused one is woken by resume.
        idle = !paused && !current;
    }
    if (startNow) {
        FThread::setPriority(0);
        start();
    }
    if (idle)
        wake.signalAll();
    return true;
}

bool FPreferWorkerThread::preferJob(FUnknown* key) {
    FGuard guard(lock);
    int32 index = 0;
    // The index stops at the match or, without one, at the count. With keys A, B, C and C
    // preferred it ends at 2, and the order becomes C, A, B.
    TDLinkedListIterator<FUnknown*> iterator(&keys);
    while (!iterator.done() && *iterator.next() != key) index++;
    if (index >= keys.getCount())
        return false;
    if (index > 0) {
        FWorkJob* job = *jobs.at(index);
        jobs.removeAt(index);
        keys.removeAt(index);
        jobs.prepend(job);
        keys.prepend(key);
    }
    return true;
}

int32 FPreferWorkerThread::run() {
    enterRun();
    while (!stop) {
        if (paused) {
            wake.wait();
            wake.reset();
            continue;
        }
        FWorkJob* job;
        {
            FGuard guard(lock);
            job = jobs.removeFirst();
            FUnknown* key = keys.removeFirst();
            current = job;
            currentKey = key;
        }
        if (job) {
            job->work->perform(job->argument);
            // Released under the lock, so that a cancel from another thread
            // never reaches a work object that is gone.
            FGuard guard(lock);
            job->work->release();
            delete job;
            current = nullptr;
            if (currentKey) {
                currentKey->dropReference();
                currentKey = nullptr;
            }
            if (!paused)
                continue;
        }
        if (stop)
            break;
        wake.wait();
        // The reset comes before the next look at the queue, so a job added in between is found
        // even though its signal is wiped.
        wake.reset();
    }
    return leaveRun();
}

void FPreferWorkerThread::dropJobs() {
    // The running job is cancelled but not freed here; run still releases its work object and
    // deletes it once perform returns.
    FGuard guard(lock);
    if (current)
        current->work->cancel();
    // The running job keeps no key from here on: it is released once.
    if (currentKey) {
        currentKey->dropReference();
        currentKey = nullptr;
    }
    while (FWorkJob* job = jobs.removeFirst()) {
        FUnknown* key = keys.removeFirst();
        job->work->cancel();
        job->work->release();
        delete job;
        if (key)
            key->dropReference();
    }
}

void FPreferWorkerThread::cancelAllJobs() {
    paused = false;
    dropJobs();
}

void FPreferWorkerThread::shutDown() {
    if (ended)
        return;
    stop = true;
    paused = false;
    dropJobs();
    wake.signalAll();
    waitForEnd();
}

void FPreferWorkerThread::pause() {
    {
        FGuard guard(lock);
        if (current)
            current->work->cancel();
    }
    paused = true;
}

void FPreferWorkerThread::resume() {
    if (paused) {
        paused = false;
        wake.signalAll();
    }
}

}  // namespace Kestrovan
