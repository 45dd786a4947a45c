// Counting semaphores of the kernel: a count, and threads waiting in line
// until a signal or a time-out. Each is a count on a mutex and a condition
// variable per waiter; timed waits measure the platform clock.
#pragma once

#include "mach/mach_types.h"

// A relative time-out.
struct mach_timespec {
    unsigned int tv_sec;
    int tv_nsec;
};
typedef mach_timespec mach_timespec_t;

// Waiters are served first-come, first-served.
constexpr int SYNC_POLICY_FIFO = 0;

// Makes a semaphore of the given task (mach_task_self) with an initial count
// of value (0 or more).
kern_return_t semaphore_create(task_t task, semaphore_t* semaphore, int policy, int value);
// Ends a semaphore; threads still waiting on it return KERN_TERMINATED.
kern_return_t semaphore_destroy(task_t task, semaphore_t semaphore);
// Wakes the first waiter or, with none, raises the count by one.
kern_return_t semaphore_signal(semaphore_t semaphore);
// Wakes every waiter; the count stays as it is.
kern_return_t semaphore_signal_all(semaphore_t semaphore);
// Takes one from the count, waiting for a signal while it is 0.
kern_return_t semaphore_wait(semaphore_t semaphore);
// As semaphore_wait, but gives up with KERN_OPERATION_TIMED_OUT once the
// given stretch of clock time has passed; a zero time only tries.
kern_return_t semaphore_timedwait(semaphore_t semaphore, mach_timespec_t wait_time);

// Our own, for tests and diagnostics: the number of threads waiting on the
// semaphore, -1 for an unknown semaphore.
int semaphore_waiter_count(semaphore_t semaphore);
