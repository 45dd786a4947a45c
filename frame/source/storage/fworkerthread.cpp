/*
 * Runs queued jobs one after another on a thread that the first queued job starts. run takes a job
 * off under the queue's lock, marks it as current, performs it outside the lock and then disposes
 * of it. Shutting down cancels the current and waiting jobs, wakes the thread from either signal
 * and waits for its end.
 */
#include "storage/fworkerthread.h"

namespace Kestrovan {

namespace {

std::atomic<FWorkerThread*> gDefaultWorker{nullptr};

}  // namespace

// A thread cannot join itself: called from one of its own jobs, this only sets the flag, and
// leaveRun deletes the object as run ends. From another thread the join comes first, then the
// delete.
void FWorkerThreadBase::terminate() {
    if (onWorkerThread()) {
        deleteWhenDone = true;
        shutDown();
        return;
    }
    shutDown();
    delete this;
}

int32 FWorkerThreadBase::leaveRun() {
    if (deleteWhenDone)
        delete this;
    return 0;
}

void FWorkerThreadBase::waitForEnd() {
    if (onWorkerThread())
        return;  // a job of this worker: the thread ends after it
    join(-1);
    ended = true;
}

FWorkerThread::FWorkerThread(const char* name, int32 priority)
    : FWorkerThreadBase(name ? name : "Worker Thread"), current(nullptr) {
    FWorkerThread* none = nullptr;
    // Succeeds only while no default is set, so a later worker does not replace it.
    gDefaultWorker.compare_exchange_strong(none, this);
    FThread::setPriority(priority);
}

FWorkerThread::~FWorkerThread() {
    shutDown();
    FWorkerThread* self = this;
    gDefaultWorker.compare_exchange_strong(self, nullptr);
}

FWorkerThread* FWorkerThread::getDefault() {
    return gDefaultWorker.load();
}

void FWorkerThread::dispose(FWorkJob* job) {
    job->work->release();
    delete job;
}

bool FWorkerThread::queueJob(FWorkClass* work, void* argument, bool first) {
    if (!work)
        return false;
    auto* job = new FWorkJob{work, argument};
    bool startNow = false;
    {
        FGuard guard(queue.getLock());
        if (first)
            queue.prepend(job);
        else
            queue.append(job);
        // exchange gives true to one caller only, so the thread is started once.
        startNow = notStarted.exchange(false);
    }
    // The thread gets the priority given at construction as it starts.
    if (startNow)
        start();
    jobAvailable.signalAll();
    return true;
}

bool FWorkerThread::addJob(FWorkClass* work, void* argument) {
    return queueJob(work, argument, false);
}

bool FWorkerThread::addJobFirst(FWorkClass* work, void* argument) {
    return queueJob(work, argument, true);
}

int32 FWorkerThread::run() {
    enterRun();
    while (!stop) {
        if (paused) {
            resumeSignal.wait();
            continue;
        }
        FWorkJob* job;
        {
            FGuard guard(queue.getLock());
            job = queue.removeFirst();
            current = job;
        }
        if (!job) {
            jobAvailable.wait();
            continue;
        }
        // Performed without the lock, so a job may queue further jobs.
        job->work->perform(job->argument);
        {
            FGuard guard(queue.getLock());
            if (current) {
                dispose(current);
                current = nullptr;
            }
        }
        if (paused) {
            if (stop)
                break;
            resumeSignal.wait();
        }
    }
    return leaveRun();
}

void FWorkerThread::shutDown() {
    if (ended)
        return;
    // Set before the signals, so that the woken thread sees it and leaves its loop.
    stop = true;
    paused = false;
    {
        FGuard guard(queue.getLock());
        // Cancelled but not disposed of: run still uses this job and disposes of it when perform
        // returns.
        if (current)
            current->work->cancel();
        while (FWorkJob* job = queue.removeFirst()) {
            job->work->cancel();
            dispose(job);
        }
    }
    jobAvailable.signalAll();
    // Whether or not it was paused: a thread waiting to be resumed wakes.
    resumeSignal.signalAll();
    waitForEnd();
}

void FWorkerThread::pause() {
    if (!paused) {
        // Reset comes first; after paused is set, it could erase the signal of a quick resume and
        // leave run waiting.
        resumeSignal.reset();
        paused = true;
    }
}

void FWorkerThread::resume() {
    if (paused) {
        paused = false;
        resumeSignal.signalAll();
    }
}

}  // namespace Kestrovan
