/*
 * Checks a ring buffer of pointers that one thread fills and another empties. One slot stays free,
 * so a full queue refuses a push and an empty one a pop, and both leave waiting to the caller.
 * Small integers posing as pointers make order and loss easy to see.
 */
#include "components/flockfreequeue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Kestrovan;

namespace {

std::vector<intptr_t> gReleased;

void recordRelease(void* item) {
    gReleased.push_back(reinterpret_cast<intptr_t>(item));
}

// The result is only stored and compared, never dereferenced.
void* item(intptr_t value) {
    return reinterpret_cast<void*>(value);
}

}  // namespace

TEST(FLockFreeQueue, HoldsOneItemLessThanItsCapacityFirstInFirstOut) {
    FLockFreeQueue queue(4);
    EXPECT_TRUE(queue.isEmpty());
    // Around the end of the buffer twice.
    for (int round = 0; round < 3; round++) {
        EXPECT_TRUE(queue.push(item(1)));
        EXPECT_TRUE(queue.push(item(2)));
        EXPECT_TRUE(queue.push(item(3)));
        EXPECT_FALSE(queue.push(item(4)));
        void* out = nullptr;
        for (intptr_t expected : {1, 2, 3}) {
            ASSERT_TRUE(queue.pop(out));
            EXPECT_EQ(out, item(expected));
        }
        EXPECT_FALSE(queue.pop(out));
    }
    // With no slots at all, each push must be refused.
    FLockFreeQueue none(0);
    EXPECT_EQ(none.getCapacity(), 0);
    EXPECT_FALSE(none.push(item(1)));
}

TEST(FLockFreeQueue, ClearStopsAtTheFirstNullItem) {
    gReleased.clear();
    FLockFreeQueue queue(8, &recordRelease);
    // Clearing takes out 1, 2 and the null, and stops there without releasing the null; 3 stays
    // queued.
    for (intptr_t value : {1, 2, 0, 3}) queue.push(item(value));
    queue.clear();
    EXPECT_EQ(gReleased, (std::vector<intptr_t>{1, 2}));
    void* out = nullptr;
    ASSERT_TRUE(queue.pop(out));
    EXPECT_EQ(out, item(3));
    // The destructor clears what is left.
    {
        FLockFreeQueue left(8, &recordRelease);
        left.push(item(7));
    }
    EXPECT_EQ(gReleased, (std::vector<intptr_t>{1, 2, 7}));
}

TEST(FLockFreeQueueThreaded, OnePusherAndOnePopperLoseNothing) {
    constexpr intptr_t kCount = 200000;
    // Far smaller than the count, so the indexes wrap thousands of times.
    FLockFreeQueue queue(64);
    std::thread pusher([&] {
        for (intptr_t n = 1; n <= kCount; n++)
            while (!queue.push(item(n))) std::this_thread::yield();
    });
    intptr_t expected = 1;
    void* out = nullptr;
    while (expected <= kCount) {
        if (!queue.pop(out)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(out, item(expected));
        expected++;
    }
    pusher.join();
    EXPECT_TRUE(queue.isEmpty());
}
