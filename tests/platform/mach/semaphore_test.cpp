/*
 * Exercises counting semaphores: signals saved for later waits, waking one or all waiters, the
 * order of service, time-outs, destruction and refused arguments. Most tests share a fixture that
 * supplies a semaphore with a count of zero. Where threads are involved, a test first waits until
 * they are queued on the semaphore and only then signals or destroys it, because the outcome
 * depends on who is already waiting.
 */
#include "mach/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "support/clockscale.h"

namespace {

class MachSemaphore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KERN_SUCCESS,
                  semaphore_create(mach_task_self(), &semaphore, SYNC_POLICY_FIFO, 0));
    }
    // Zero means there is nothing to destroy: creation failed, or the test destroyed the semaphore
    // itself and cleared the field.
    void TearDown() override {
        if (semaphore)
            semaphore_destroy(mach_task_self(), semaphore);
    }
    // Blocks until count threads wait on the semaphore.
    void awaitWaiters(int count) {
        while (semaphore_waiter_count(semaphore) < count) std::this_thread::yield();
    }

    semaphore_t semaphore = 0;
    // With no time to wait, a timed wait becomes a probe: it takes a signal if one is there and
    // otherwise times out without blocking.
    const mach_timespec_t noTime{0, 0};
};

}  // namespace

TEST_F(MachSemaphore, SignalsWithoutWaitersAreCountedAndEachTakenOnce) {
    EXPECT_EQ(KERN_OPERATION_TIMED_OUT, semaphore_timedwait(semaphore, noTime));
    semaphore_signal(semaphore);
    semaphore_signal(semaphore);
    // The plain wait returns because two signals are stored. The probe after it takes the second,
    // and the next one finds none.
    EXPECT_EQ(KERN_SUCCESS, semaphore_wait(semaphore));
    EXPECT_EQ(KERN_SUCCESS, semaphore_timedwait(semaphore, noTime));
    EXPECT_EQ(KERN_OPERATION_TIMED_OUT, semaphore_timedwait(semaphore, noTime));

    semaphore_t counted;
    // An initial value of 2 acts like two signals sent beforehand.
    ASSERT_EQ(KERN_SUCCESS, semaphore_create(mach_task_self(), &counted, SYNC_POLICY_FIFO, 2));
    EXPECT_EQ(KERN_SUCCESS, semaphore_timedwait(counted, noTime));
    EXPECT_EQ(KERN_SUCCESS, semaphore_timedwait(counted, noTime));
    EXPECT_EQ(KERN_OPERATION_TIMED_OUT, semaphore_timedwait(counted, noTime));
    EXPECT_EQ(KERN_SUCCESS, semaphore_destroy(mach_task_self(), counted));
}

TEST_F(MachSemaphore, SignalAllWakesEveryWaiterAndCountsNothingWithoutOne) {
    // Unlike a single signal, this one is not stored when nobody waits, so the probe that follows
    // times out.
    EXPECT_EQ(KERN_SUCCESS, semaphore_signal_all(semaphore));
    EXPECT_EQ(KERN_OPERATION_TIMED_OUT, semaphore_timedwait(semaphore, noTime));

    std::atomic<int> woken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; i++)
        threads.emplace_back([&] {
            if (semaphore_wait(semaphore) == KERN_SUCCESS)
                woken++;
        });
    // All three threads must be waiting first. One arriving after the signal would find no count
    // and block, and the join would never return.
    awaitWaiters(3);
    EXPECT_EQ(KERN_SUCCESS, semaphore_signal_all(semaphore));
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(3, woken);
    EXPECT_EQ(0, semaphore_waiter_count(semaphore));
    EXPECT_EQ(KERN_OPERATION_TIMED_OUT, semaphore_timedwait(semaphore, noTime));
}

TEST_F(MachSemaphore, WaitersAreServedInArrivalOrder) {
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++) {
        // The index is captured by value, because the loop changes i while the thread runs.
        threads.emplace_back([&, i] {
            semaphore_wait(semaphore);
            std::lock_guard<std::mutex> guard(orderMutex);
            order.push_back(i);
        });
        // Starting a thread does not fix when it reaches the wait. Holding back the next one until
        // this one is queued makes arrival order equal to index order.
        awaitWaiters(i + 1);
    }
    for (int i = 0; i < 4; i++) {
        semaphore_signal(semaphore);
        // Let the woken thread record itself before the next one goes.
        while (true) {
            // The guard lives for one pass of the loop, so the mutex is freed between checks and
            // the woken thread can record itself. Without this wait, two woken threads could race
            // for the mutex and be listed out of order.
            std::lock_guard<std::mutex> guard(orderMutex);
            if (static_cast<int>(order.size()) == i + 1)
                break;
        }
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), order);
}

TEST_F(MachSemaphore, TimedWaitGivesUpAfterItsClockTime) {
    ClockScale fast(10);
    ClockStopwatch clock;
    EXPECT_EQ(KERN_OPERATION_TIMED_OUT,
              semaphore_timedwait(semaphore, mach_timespec_t{1, 500000000}));
    // 1 s plus 500000000 ns is 1500 ms of clock time, about 150 ms of real time at scale 10.
    clock.expectAbout(1500);
    EXPECT_EQ(0, semaphore_waiter_count(semaphore));
    // The given-up wait took nothing: a later signal is still there.
    semaphore_signal(semaphore);
    EXPECT_EQ(KERN_SUCCESS, semaphore_timedwait(semaphore, mach_timespec_t{5, 0}));
}

TEST_F(MachSemaphore, DestroyEndsWaitsWithTerminated) {
    kern_return_t result = KERN_SUCCESS;
    std::thread waiter([&] { result = semaphore_wait(semaphore); });
    // The wait must have begun before the semaphore is destroyed, since a wait on an unknown
    // semaphore gives an invalid argument instead of a termination.
    awaitWaiters(1);
    EXPECT_EQ(KERN_SUCCESS, semaphore_destroy(mach_task_self(), semaphore));
    waiter.join();
    // Reading result is free of a race only after the join, as the waiting thread writes it.
    EXPECT_EQ(KERN_TERMINATED, result);
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_signal(semaphore));
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_destroy(mach_task_self(), semaphore));
    // Keeps TearDown from destroying the semaphore a second time.
    semaphore = 0;
}

TEST(MachSemaphoreErrors, RefusesBadArgumentsAndUnknownSemaphores) {
    semaphore_t made = 0;
    task_t self = mach_task_self();
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_create(self, nullptr, SYNC_POLICY_FIFO, 0));
    // Any task other than the caller's own is refused, here and when destroying.
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_create(self + 1, &made, SYNC_POLICY_FIFO, 0));
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_create(self, &made, 7, 0));
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_create(self, &made, SYNC_POLICY_FIFO, -1));
    // None of the refused calls wrote an identifier.
    EXPECT_EQ(0u, made);

    const semaphore_t unknown = 0x7FFFFFF0;
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_signal(unknown));
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_signal_all(unknown));
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_wait(unknown));
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_timedwait(unknown, mach_timespec_t{1, 0}));
    // -1 tells an unknown semaphore from one that has no waiters, which gives 0.
    EXPECT_EQ(-1, semaphore_waiter_count(unknown));

    ASSERT_EQ(KERN_SUCCESS, semaphore_create(self, &made, SYNC_POLICY_FIFO, 1));
    // Nanoseconds must lie between 0 and 999999999. The count of 1 could satisfy the wait at once,
    // yet the bad time is still reported.
    EXPECT_EQ(KERN_INVALID_VALUE, semaphore_timedwait(made, mach_timespec_t{0, 1000000000}));
    EXPECT_EQ(KERN_INVALID_VALUE, semaphore_timedwait(made, mach_timespec_t{0, -1}));
    EXPECT_EQ(KERN_INVALID_ARGUMENT, semaphore_destroy(self + 1, made));
    // This succeeds because the refused attempt before it left the semaphore in place.
    EXPECT_EQ(KERN_SUCCESS, semaphore_destroy(self, made));
}
