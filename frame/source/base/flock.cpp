/*
 * Implements a recursive mutex and a reader-writer lock on pthreads. FRWLock holds its own mutex
 * only while it tests or changes its counts, not while the caller reads or writes; blocked threads
 * sleep on one condition for readers and one for writers, and test the counts again after each
 * wake-up.
 */
#include "base/flock.h"

#include "base/pthreadscope.h"

namespace Kestrovan {

//------------------------------------------------------------------------
// FLock
//------------------------------------------------------------------------

FLock::FLock(const char*) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

FLock::~FLock() {
    pthread_mutex_destroy(&mutex);
}

int32 FLock::lock() {
    return pthread_mutex_lock(&mutex);
}

int32 FLock::unlock() {
    return pthread_mutex_unlock(&mutex);
}

bool FLock::tryLock() {
    return pthread_mutex_trylock(&mutex) == 0;
}

//------------------------------------------------------------------------
// FRWLock
//------------------------------------------------------------------------

FRWLock::FRWLock()
    : writingThread(), activeReaders(0), writesHeld(0), waitingReaders(0), waitingWriters(0) {
    pthread_mutex_init(&mutex, nullptr);
    pthread_cond_init(&readersMayGo, nullptr);
    pthread_cond_init(&writersMayGo, nullptr);
}

FRWLock::~FRWLock() {
    pthread_cond_destroy(&writersMayGo);
    pthread_cond_destroy(&readersMayGo);
    pthread_mutex_destroy(&mutex);
}

void FRWLock::lockRead() {
    MutexHolder holder(mutex);
    // writingThread is not cleared on release, so it means something only while writesHeld is
    // above 0.
    while (writesHeld > 0 && !pthread_equal(writingThread, pthread_self())) {
        ScopedCount waiting(waitingReaders);
        pthread_cond_wait(&readersMayGo, &mutex);
    }
    activeReaders++;
}

void FRWLock::unlockRead() {
    MutexHolder holder(mutex);
    activeReaders--;
    if (waitingWriters > 0)
        pthread_cond_broadcast(&writersMayGo);
}

void FRWLock::lockWrite() {
    MutexHolder holder(mutex);
    // The caller's own read locks count too, so a thread that holds one must not call this, or it
    // would wait for itself.
    while (activeReaders > 0 || (writesHeld > 0 && !pthread_equal(writingThread, pthread_self()))) {
        ScopedCount waiting(waitingWriters);
        pthread_cond_wait(&writersMayGo, &mutex);
    }
    writingThread = pthread_self();
    writesHeld++;
}

void FRWLock::unlockWrite() {
    MutexHolder holder(mutex);
    // After two lockWrite calls the first release leaves 1: woken threads test again and go back
    // to sleep. Read locks the writer still holds keep other writers out even at 0.
    writesHeld--;
    if (waitingWriters > 0)
        pthread_cond_broadcast(&writersMayGo);
    if (waitingReaders > 0)
        pthread_cond_broadcast(&readersMayGo);
}

}  // namespace Kestrovan
