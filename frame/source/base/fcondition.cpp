/*
 * Blocks threads until another thread signals them, through a pthread mutex and condition variable
 * in FCondition and a Mach semaphore in FSemaphore. FCondition's waiters sleep until signalled is
 * not 0, then take their share in consumeSignal; after construction both counts are touched only
 * under the mutex. FSemaphore leaves the counting to the kernel, and a handle of 0 marks a failed
 * creation.
 */
#include "base/fcondition.h"

#include <errno.h>

#include "base/pthreadscope.h"
#include "mach/platformclock.h"
#include "mach/semaphore.h"

namespace Kestrovan {

namespace {

constexpr uint64 kNanosecondsPerMillisecond = 1000000;

}  // namespace

//------------------------------------------------------------------------
// FCondition
//------------------------------------------------------------------------

FCondition::FCondition() : signalled(0), waiters(0) {
    pthread_mutex_init(&mutex, nullptr);
    PlatformClock::initCondition(&condition);
}

FCondition::~FCondition() {
    pthread_cond_destroy(&condition);
    pthread_mutex_destroy(&mutex);
}

// The caller has already left waiters when this runs, so the count means the others. After
// signalAll with 3 waiters signalled is 4; they leave it at 3, 2 and 0, and no wake-up is left
// over.
void FCondition::consumeSignal() {
    // The last waiter to leave clears the count; the others take one each.
    if (waiters > 0)
        signalled--;
    else
        signalled = 0;
}

void FCondition::wait() {
    MutexHolder holder(mutex);
    {
        ScopedCount waiting(waiters);
        while (signalled == 0) pthread_cond_wait(&condition, &mutex);
    }
    consumeSignal();
}

bool FCondition::waitTimeout(uint32 milliseconds) {
    if (milliseconds == kWaitForever) {
        wait();
        return true;
    }
    // Fixed before the loop, so a wake-up without a signal does not prolong the wait. The 64-bit
    // constant keeps the product from overflowing 32 bits.
    timespec deadline = PlatformClock::deadlineAfter(milliseconds * kNanosecondsPerMillisecond);
    MutexHolder holder(mutex);
    {
        ScopedCount waiting(waiters);
        while (signalled == 0) {
            // A signal that arrives together with the time-out still counts.
            if (pthread_cond_timedwait(&condition, &mutex, &deadline) == ETIMEDOUT &&
                signalled == 0)
                return false;
        }
    }
    consumeSignal();
    return true;
}

void FCondition::signal() {
    MutexHolder holder(mutex);
    signalled = 1;
    pthread_cond_signal(&condition);
}

void FCondition::signalAll() {
    MutexHolder holder(mutex);
    // With no waiters this gives 1, which lets the next one pass.
    signalled = waiters + 1;
    pthread_cond_broadcast(&condition);
}

void FCondition::reset() {
    MutexHolder holder(mutex);
    signalled = 0;
}

int32 FCondition::getSignalled() {
    MutexHolder holder(mutex);
    return signalled;
}

int32 FCondition::getWaiters() {
    MutexHolder holder(mutex);
    return waiters;
}

//------------------------------------------------------------------------
// FSemaphore
//------------------------------------------------------------------------

FSemaphore::FSemaphore(int32 initialCount) : semaphore(0) {
    if (semaphore_create(mach_task_self(), &semaphore, SYNC_POLICY_FIFO, initialCount) !=
        KERN_SUCCESS)
        semaphore = 0;
}

FSemaphore::~FSemaphore() {
    if (semaphore)
        semaphore_destroy(mach_task_self(), semaphore);
}

bool FSemaphore::wait(int32 milliseconds) {
    if (!semaphore)
        return false;
    if (milliseconds < 0)
        return semaphore_wait(semaphore) == KERN_SUCCESS;
    // 2500 ms become 2 s and 500000000 ns; the remainder stays below a second and fits an int.
    mach_timespec_t time{static_cast<unsigned int>(milliseconds / 1000),
                         static_cast<int>((milliseconds % 1000) * kNanosecondsPerMillisecond)};
    return semaphore_timedwait(semaphore, time) == KERN_SUCCESS;
}

void FSemaphore::signal(int32 count) {
    if (!semaphore)
        return;
    if (count < 1) {
        semaphore_signal_all(semaphore);
        return;
    }
    for (int32 i = 0; i < count; i++) semaphore_signal(semaphore);
}

}  // namespace Kestrovan
