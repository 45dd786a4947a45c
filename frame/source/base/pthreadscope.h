// Scope helpers for the code built directly on POSIX threads. They undo their
// work on every way out of a scope, also when a thread is cancelled inside a
// wait (cancellation unwinds the stack).
#pragma once

#include <pthread.h>

#include "base/ftypes.h"

namespace Kestrovan {

// Holds a plain mutex for a scope.
class MutexHolder {
public:
    explicit MutexHolder(pthread_mutex_t& mutex) : mutex(mutex) { pthread_mutex_lock(&mutex); }
    ~MutexHolder() { pthread_mutex_unlock(&mutex); }

    MutexHolder(const MutexHolder&) = delete;
    MutexHolder& operator=(const MutexHolder&) = delete;

private:
    pthread_mutex_t& mutex;
};

// Counts a thread in (a waiter, say) for a scope.
class ScopedCount {
public:
    explicit ScopedCount(int32& count) : count(count) { count++; }
    ~ScopedCount() { count--; }

    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int32& count;
};

}  // namespace Kestrovan
