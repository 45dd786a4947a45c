// Locks: the ILock interface, the recursive FLock, the scope guard FGuard and
// the reader-writer lock FRWLock.
#pragma once

#include <pthread.h>

#include "base/ftypes.h"

namespace Kestrovan {

class ILock {
public:
    // lock and unlock answer the platform's result: 0 when done.
    virtual int32 lock() = 0;
    virtual int32 unlock() = 0;
    // True only when the lock was taken.
    virtual bool tryLock() = 0;

protected:
    ~ILock() = default;
};

// A recursive mutex: the thread that holds it may take it again and must
// release it as often.
class FLock : public ILock {
public:
    // The name only helps when reading the code; it is not kept.
    explicit FLock(const char* name = "FLock");
    virtual ~FLock();

    FLock(const FLock&) = delete;
    FLock& operator=(const FLock&) = delete;

    int32 lock() override;
    int32 unlock() override;
    bool tryLock() override;

private:
    pthread_mutex_t mutex;
};

// Holds a lock for the life of a scope.
class FGuard {
public:
    explicit FGuard(ILock& lock) : guarded(lock) { guarded.lock(); }
    ~FGuard() { guarded.unlock(); }

    FGuard(const FGuard&) = delete;
    FGuard& operator=(const FGuard&) = delete;

private:
    ILock& guarded;
};

// Many readers or one writer. The writer may take the write lock again and
// may take read locks; a reader must not ask for the write lock (there is no
// upgrade). Waiting readers and writers are woken all at once and compete
// again: there is no fairness between them.
class FRWLock {
public:
    FRWLock();
    ~FRWLock();

    FRWLock(const FRWLock&) = delete;
    FRWLock& operator=(const FRWLock&) = delete;

    void lockRead();
    void unlockRead();
    void lockWrite();
    void unlockWrite();

private:
    // The counts are guarded by the mutex; every wait releases it and takes
    // it again atomically, so no wake-up is lost between deciding to wait and
    // waiting.
    pthread_mutex_t mutex;
    pthread_cond_t readersMayGo;
    pthread_cond_t writersMayGo;
    pthread_t writingThread;
    int32 activeReaders;
    int32 writesHeld;
    int32 waitingReaders;
    int32 waitingWriters;
};

}  // namespace Kestrovan
