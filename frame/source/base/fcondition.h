// Signalling between threads: the event FCondition, with a count of pending
// wake-ups, and the counting semaphore FSemaphore. Time-outs are relative, in
// milliseconds of the platform clock.
#pragma once

#include <pthread.h>

#include "base/ftypes.h"
#include "mach/mach_types.h"

namespace Kestrovan {

// An event. A signal given while nobody waits lets the next waiter pass at
// once; signals do not add up. signalAll lets every current waiter pass.
class FCondition {
public:
    // The time-out that waits without limit.
    static constexpr uint32 kWaitForever = 0xFFFFFFFF;

    FCondition();
    ~FCondition();

    FCondition(const FCondition&) = delete;
    FCondition& operator=(const FCondition&) = delete;

    void wait();
    // True when signalled within the time (consuming the signal as wait does),
    // false when the time ran out; kWaitForever waits as wait does.
    bool waitTimeout(uint32 milliseconds);
    void signal();
    void signalAll();
    // Drops a pending signal.
    void reset();

    // The pending wake-ups (0 = not signalled) and the threads inside a wait.
    int32 getSignalled();
    int32 getWaiters();

private:
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    int32 signalled;
    int32 waiters;

    // Called with the mutex held, by a waiter that was signalled.
    void consumeSignal();
};

// A counting semaphore, first come first served.
class FSemaphore {
public:
    explicit FSemaphore(int32 initialCount = 0);
    ~FSemaphore();

    FSemaphore(const FSemaphore&) = delete;
    FSemaphore& operator=(const FSemaphore&) = delete;

    // Waits for the semaphore at most milliseconds (a negative value waits
    // without limit, 0 only tries). True when it was obtained.
    bool wait(int32 milliseconds);
    // A count of 1 or more signals that many times: each wakes one waiter or,
    // with none waiting, raises the count. A count below 1 wakes all current
    // waiters and raises nothing.
    void signal(int32 count = 1);

    // False when the platform could not make the semaphore: every wait then
    // fails at once and signals do nothing.
    bool isValid() const { return semaphore != 0; }

private:
    semaphore_t semaphore;
};

}  // namespace Kestrovan
