/*
 * Checks a lock that its owner may take again, its scope guard, and a lock shared by readers but
 * not by writers. Since the owner can always re-enter, whether a lock is held is asked from a
 * second thread. Where a thread must be seen waiting, it publishes its id first and the test polls
 * until that thread is blocked. A final mixed load looks for readers meeting writers and for lost
 * wake-ups.
 */
#include "base/flock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "base/blockedthread.h"

using namespace Kestrovan;

namespace {

// Answers whether another thread could take the lock right now.
bool freeForOthers(FLock& lock) {
    // A plain bool is enough because join comes before the read. The helper thread also unlocks,
    // as the lock belongs to the thread that took it.
    bool taken = false;
    std::thread([&] {
        taken = lock.tryLock();
        if (taken)
            lock.unlock();
    }).join();
    return taken;
}

}  // namespace

TEST(FLock, TakenTwiceByOneThreadNeedsTwoUnlocks) {
    FLock lock("test");
    EXPECT_EQ(0, lock.lock());
    EXPECT_TRUE(lock.tryLock());
    EXPECT_FALSE(freeForOthers(lock));
    EXPECT_EQ(0, lock.unlock());
    // Two takes and one unlock leave the lock held once, so others are still kept out.
    EXPECT_FALSE(freeForOthers(lock));
    EXPECT_EQ(0, lock.unlock());
    EXPECT_TRUE(freeForOthers(lock));
}

TEST(FLock, GuardHoldsForItsScope) {
    FLock lock;
    {
        FGuard guard(lock);
        EXPECT_FALSE(freeForOthers(lock));
    }
    EXPECT_TRUE(freeForOthers(lock));
}

TEST(FRWLock, ReadersShareAndAWriterWaitsForThemToLeave) {
    FRWLock lock;
    lock.lockRead();
    std::atomic<bool> secondReaderIn{false};
    std::thread([&] {
        lock.lockRead();
        secondReaderIn = true;
        lock.unlockRead();
    }).join();
    // The thread was joined while this one still held its read lock, so the second reader got in
    // beside the first.
    EXPECT_TRUE(secondReaderIn);

    std::atomic<bool> writing{false};
    std::atomic<pid_t> writerId{0};
    std::thread writer([&] {
        writerId = KestrovanTest::currentThreadId();
        lock.lockWrite();
        writing = true;
        lock.unlockWrite();
    });
    // Only once the writer is known to be blocked does the next check mean that it is held out,
    // and not merely that it has yet to start.
    EXPECT_TRUE(KestrovanTest::waitUntilBlockedOnLock(writerId));
    EXPECT_FALSE(writing);
    lock.unlockRead();
    writer.join();
    EXPECT_TRUE(writing);
}

TEST(FRWLock, AWriterKeepsReadersOutUntilItsLastUnlock) {
    FRWLock lock;
    lock.lockWrite();
    lock.lockWrite();  // the writer may take it again ...
    lock.lockRead();   // ... and may read
    lock.unlockRead();
    std::atomic<bool> reading{false};
    std::atomic<pid_t> readerId{0};
    std::thread reader([&] {
        readerId = KestrovanTest::currentThreadId();
        lock.lockRead();
        reading = true;
        lock.unlockRead();
    });
    // The first of two unlocks takes the depth from 2 to 1, so the reader must still wait.
    lock.unlockWrite();
    EXPECT_TRUE(KestrovanTest::waitUntilBlockedOnLock(readerId));
    EXPECT_FALSE(reading);
    lock.unlockWrite();
    reader.join();
    EXPECT_TRUE(reading);
}

TEST(FRWLock, ManyReadersAndWritersNeverMeetAndNeverHang) {
    FRWLock lock;
    // Deliberately not atomic: the lock is their only protection, so a reader that finds them
    // unequal has met a writer halfway.
    int64 first = 0, second = 0;  // writers keep them equal
    std::atomic<int> torn{0};
    auto work = std::async(std::launch::async, [&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; t++)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 2000; i++) {
                    // One step in four writes, shifted by the thread number so that threads mix
                    // reads and writes. Each thread writes 500 of its 2000 times, which gives 8 *
                    // 500 = 4000 in all.
                    if ((t + i) % 4 == 0) {
                        lock.lockWrite();
                        first++;
                        second++;
                        lock.unlockWrite();
                    } else {
                        lock.lockRead();
                        if (first != second)
                            torn++;
                        lock.unlockRead();
                    }
                }
            });
        for (auto& thread : threads) thread.join();
    });
    // A plain failure would not end the test: the future from std::async waits for its work when
    // destroyed, so a hung thread would hang the test too. Hence the abort.
    if (work.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "FRWLock: a waiting thread was never woken\n");
        std::abort();
    }
    EXPECT_EQ(0, torn);
    EXPECT_EQ(4000, first);
}
