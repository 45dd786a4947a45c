/*
 * Checks how a condition and a semaphore keep or drop signals, both with threads already waiting
 * and with none. Two signals sent to an idle condition read back as one, while the semaphore
 * counts what it is given. Tests with threads poll getWaiters or an atomic counter so that they
 * act only once the others have reached a known point. They join every thread before the locals it
 * captured by reference go out of scope.
 */
#include "base/fcondition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/clockscale.h"

using namespace Kestrovan;

namespace {

// Yields until at least count threads are in line. There is no time limit, so a thread that never
// waits hangs the test here.
void awaitWaiters(FCondition& condition, int32 count) {
    while (condition.getWaiters() < count) std::this_thread::yield();
}

void awaitCount(const std::atomic<int>& value, int count) {
    while (value < count) std::this_thread::yield();
}

}  // namespace

TEST(FCondition, ASignalBeforeTheWaitLetsOneWaiterPass) {
    FCondition condition;
    condition.signal();
    condition.signal();
    EXPECT_EQ(1, condition.getSignalled());
    condition.wait();
    EXPECT_EQ(0, condition.getSignalled());
    // The zero timeout turns this into a check that cannot block: the two signals left one
    // pending, and wait used it up.
    EXPECT_FALSE(condition.waitTimeout(0));
}

TEST(FCondition, SignalAllReleasesEveryWaiterAndLeavesNoSignal) {
    FCondition condition;
    std::atomic<int> passed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; i++)
        threads.emplace_back([&] {
            condition.wait();
            passed++;
        });
    awaitWaiters(condition, 3);
    // All three threads must be in line first. No signal stays behind, so one arriving later would
    // wait without end and the join would hang.
    condition.signalAll();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(3, passed);
    EXPECT_EQ(0, condition.getSignalled());
    EXPECT_EQ(0, condition.getWaiters());
}

TEST(FCondition, SignalWakesOneOfTwoWaiters) {
    FCondition condition;
    std::atomic<int> passed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; i++)
        threads.emplace_back([&] {
            condition.waitTimeout(FCondition::kWaitForever);
            passed++;
        });
    awaitWaiters(condition, 2);
    condition.signal();
    // The counter reaches 1 only after a waiter has returned, so the counts below are read when
    // that one has left the line and the other is still in it.
    awaitCount(passed, 1);
    EXPECT_EQ(1, condition.getWaiters());
    EXPECT_EQ(0, condition.getSignalled());
    condition.signal();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(2, passed);
}

TEST(FCondition, TimedWaitGivesUpAfterItsTimeAndPassesWhenSignalled) {
    ClockScale fast(10);
    FCondition condition;
    ClockStopwatch clock;
    EXPECT_FALSE(condition.waitTimeout(1500));
    clock.expectAbout(1500);
    EXPECT_EQ(0, condition.getSignalled());
    EXPECT_EQ(0, condition.getWaiters());

    std::thread signaller([&] {
        // Waits for the main thread to be in line, so the signal ends a running wait rather than
        // being found pending. The 100000 is only an upper limit.
        awaitWaiters(condition, 1);
        condition.signal();
    });
    EXPECT_TRUE(condition.waitTimeout(100000));
    signaller.join();
    EXPECT_EQ(0, condition.getSignalled());
}

TEST(FCondition, ResetDropsAPendingSignal) {
    FCondition condition;
    condition.signal();
    condition.reset();
    EXPECT_EQ(0, condition.getSignalled());
    EXPECT_FALSE(condition.waitTimeout(0));
}

// Under ThreadSanitizer this shows reset taking the mutex like the others.
TEST(FCondition, ResetAndSignalMayRaceFromTwoThreads) {
    FCondition condition;
    std::thread resetter([&] {
        for (int i = 0; i < 1000; i++) condition.reset();
    });
    for (int i = 0; i < 1000; i++) condition.signal();
    resetter.join();
    // Either loop may have finished last, so a signal may or may not be pending here. One more
    // makes the state definite, since a second signal does not add to a pending one.
    condition.signal();
    EXPECT_TRUE(condition.waitTimeout(0));
    EXPECT_EQ(0, condition.getSignalled());
}

TEST(FSemaphore, SignalsAreCountedAndAZeroWaitOnlyTries) {
    FSemaphore semaphore(1);
    ASSERT_TRUE(semaphore.isValid());
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(0));
    // Three units serve exactly the next three waits. The one with -1 has no time limit but finds
    // a unit ready, and the fourth wait fails.
    semaphore.signal(3);
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_TRUE(semaphore.wait(-1));
    EXPECT_TRUE(semaphore.wait(10));
    EXPECT_FALSE(semaphore.wait(0));
}

TEST(FSemaphore, SignalBelowOneWakesTheWaitersAndAddsNothing) {
    FSemaphore semaphore;
    semaphore.signal(0);
    EXPECT_FALSE(semaphore.wait(0));

    std::atomic<int> passed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; i++)
        threads.emplace_back([&] {
            if (semaphore.wait(-1))
                passed++;
        });
    // A signal may come before a waiter is in line; those that are wake.
    while (passed < 2) {
        semaphore.signal(0);
        std::this_thread::yield();
    }
    for (auto& thread : threads) thread.join();
    // However many zero signals the loop sent, none of them left a unit behind.
    EXPECT_FALSE(semaphore.wait(0));
}

TEST(FSemaphore, WaitOfFifteenHundredTimesOutAfterAboutOneAndAHalfSeconds) {
    ClockScale fast(10);
    FSemaphore semaphore;
    ClockStopwatch clock;
    EXPECT_FALSE(semaphore.wait(1500));
    clock.expectAbout(1500);
}
