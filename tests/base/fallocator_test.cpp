/*
 * Tests the memory pools and the aligned allocation functions. For each pool, single-threaded
 * tests fix where entries come from, by comparing addresses and counting blocks or free entries,
 * and a threaded test runs hammer on it. The fixed-size pool gets further tests in which one
 * thread frees what another allocated, because its free entries move between threads. Many
 * expectations are exact address offsets, so they depend on the order of the alloc and free calls
 * and on the 8-byte header that FBlockAllocator keeps before each piece.
 */
#include "base/fallocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace Kestrovan;

namespace {

uint8* bytes(void* p) {
    return static_cast<uint8*>(p);
}

// Several threads allocate entries of `size` bytes, fill each with their own
// mark, hold a few at a time and free them. An entry handed to two holders at
// once shows as a foreign mark; the sanitizer builds see races and misuse.
// Answers the number of entries found with a foreign mark.
int hammer(const std::function<void*()>& alloc, const std::function<void(void*)>& release,
           size_t size) {
    // Each thread makes 4000 allocations and holds up to 8 entries, so up to 48 entries are out at
    // the same moment.
    constexpr int kThreads = 6;
    constexpr int kRounds = 4000;
    constexpr int kHeld = 8;
    std::atomic<int> clashes{0};
    // Holds the threads back until all of them exist, so that they run against each other instead
    // of one after the other.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // t is captured by value because the loop goes on changing it while the thread reads it.
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            void* held[kHeld] = {};
            // Marks run from 1 to 6, so zeroed memory does not pass for a thread's own mark.
            const auto mark = uint8(t + 1);
            for (int round = 0; round < kRounds; round++) {
                // The slots are used in turn: round 8 comes back to slot 0, so an entry keeps its
                // mark for eight rounds before it is checked and released.
                int slot = round % kHeld;
                if (held[slot] != nullptr) {
                    for (size_t i = 0; i < size; i++) {
                        if (bytes(held[slot])[i] != mark) {
                            clashes++;
                            break;
                        }
                    }
                    release(held[slot]);
                }
                held[slot] = alloc();
                // A failed allocation counts as a clash too. The slot then stays null, and its
                // next turn skips the check and the release.
                if (held[slot] == nullptr) {
                    clashes++;
                    continue;
                }
                std::memset(held[slot], mark, size);
            }
            // The last entries are released without a check. A slot may be null after a failed
            // allocation, which the pools' free accepts.
            for (void* p : held) release(p);
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    return clashes.load();
}

}  // namespace

//------------------------------------------------------------------------
// FFixedSizeAllocator
//------------------------------------------------------------------------

TEST(FFixedSizeAllocator, KeepsAtMostMaxFreeEntriesAndReusesTheLastFreedFirst) {
    FFixedSizeAllocator pool(2, 116);
    void* a = pool.alloc();
    void* b = pool.alloc();
    void* c = pool.alloc();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(0, pool.getFreeCount());

    // The pool keeps two free entries, so a and b stay on its list and c does not. The last one in
    // comes out first: b, then a.
    pool.free(a);
    pool.free(b);
    pool.free(c);  // the list is full: back to the heap
    EXPECT_EQ(2, pool.getFreeCount());

    EXPECT_EQ(b, pool.alloc());
    EXPECT_EQ(1, pool.getFreeCount());
    EXPECT_EQ(a, pool.alloc());
    EXPECT_EQ(0, pool.getFreeCount());

    void* fresh = pool.alloc();  // from the heap
    ASSERT_NE(nullptr, fresh);
    std::memset(fresh, 0xAB, 116);
    // Freeing null must not put an entry on the list; the count stays 0.
    pool.free(nullptr);
    EXPECT_EQ(0, pool.getFreeCount());
    pool.free(fresh);
    pool.free(a);
    pool.free(b);
}

TEST(FFixedSizeAllocator, EntriesSmallerThanAPointerStillChainOnTheFreeList) {
    // An entry of 2 bytes could not hold the link to the next free entry, so the pool has to hand
    // out larger ones. Two entries on the list at once make the link matter.
    FFixedSizeAllocator pool(4, 2);
    void* a = pool.alloc();
    void* b = pool.alloc();
    pool.free(a);
    pool.free(b);
    EXPECT_EQ(b, pool.alloc());
    EXPECT_EQ(a, pool.alloc());
    pool.free(a);
    pool.free(b);
}

TEST(FFixedSizeAllocator, IsSafeFromSeveralThreads) {
    FFixedSizeAllocator pool(16, 116);
    EXPECT_EQ(0, hammer([&] { return pool.alloc(); }, [&](void* p) { pool.free(p); }, 116));
    // The threads may free in any order, but the pool's bound of 16 still holds once they have
    // ended.
    EXPECT_LE(pool.getFreeCount(), 16);
}

// Entries freed on one thread serve another: a consumer frees what a
// producer allocated, and the producer's next allocations reuse them. No
// thread ever keeps more than the bound.
TEST(FFixedSizeAllocatorThreaded, EntriesFreedOnOneThreadServeAnother) {
    constexpr int kEntries = 400;
    // The bound is far above the 400 entries, so it gives the pool no reason to return one of them
    // to the heap.
    FFixedSizeAllocator pool(1000, 116);
    std::vector<void*> made(kEntries);
    for (void*& entry : made) {
        entry = pool.alloc();
        ASSERT_NE(nullptr, entry);
        std::memset(entry, 0x11, 116);
    }
    std::thread consumer([&] {
        for (void* entry : made) pool.free(entry);
        EXPECT_LE(pool.getFreeCount(), 1000);
    });
    // The join comes before the allocations below, so the freeing thread has ended by the time its
    // entries are wanted again.
    consumer.join();
    EXPECT_LE(pool.getFreeCount(), 1000);
    std::vector<void*> again(kEntries);
    int reused = 0;
    for (void*& entry : again) {
        entry = pool.alloc();
        ASSERT_NE(nullptr, entry);
        std::memset(entry, 0x22, 116);
        // The comparison adds 1 for an address that was among the first 400. Half of them is
        // enough below, which shows that entries cross threads without fixing how many the pool
        // passes on.
        reused += std::find(made.begin(), made.end(), entry) != made.end();
    }
    EXPECT_GE(reused, kEntries / 2);
    for (void* entry : again) pool.free(entry);
    EXPECT_LE(pool.getFreeCount(), 1000);
}

// A thread whose list is empty takes over every entry the others passed on
// at once, counted: each serves before the heap is asked for another.
TEST(FFixedSizeAllocatorThreaded, AnEmptyListTakesOverTheWholeSharedListCounted) {
    constexpr int kEntries = 300;
    FFixedSizeAllocator pool(1000, 116);
    std::vector<void*> made(kEntries);
    for (void*& entry : made) entry = pool.alloc();
    // The freeing thread passes its surplus on and lets go of the rest as it
    // ends.
    std::thread freeing([&] {
        for (void* entry : made) pool.free(entry);
    });
    freeing.join();
    const int32 passedOn = pool.getFreeCount();
    ASSERT_GT(passedOn, 32);
    void* first = pool.alloc();
    // The first alloc takes over the whole shared list but uses one entry; the others wait in this
    // thread's own list and must still be counted, so the number falls by exactly one.
    EXPECT_EQ(passedOn - 1, pool.getFreeCount());
    std::vector<void*> again{first};
    for (int32 i = 1; i < passedOn; i++) again.push_back(pool.alloc());
    EXPECT_EQ(0, pool.getFreeCount());
    // Sorting puts equal addresses side by side, so adjacent_find shows whether an entry was
    // handed out twice.
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again.end(), std::adjacent_find(again.begin(), again.end()));
    for (void* entry : again) EXPECT_NE(made.end(), std::find(made.begin(), made.end(), entry));
    for (void* entry : again) pool.free(entry);
    for (int i = passedOn; i < kEntries; i++) pool.free(pool.alloc());
}

// Several threads freeing more than the bound between them keep no more than
// it; a thread that outlives a pool, and then uses a new one, leaves both
// sound.
TEST(FFixedSizeAllocatorThreaded, TheBoundHoldsOverThreadsAndPoolsOutliveNoThread) {
    {
        FFixedSizeAllocator pool(50, 32);
        std::vector<std::thread> threads;
        // The count is read twice: while the four threads are still alive with entries of their
        // own, and after they have ended and let go of them. done and finish keep the threads
        // waiting in between.
        std::atomic<int> done{0};
        std::atomic<bool> finish{false};
        for (int t = 0; t < 4; t++) {
            threads.emplace_back([&] {
                std::vector<void*> held(100);
                // Four threads free 100 entries each, 400 in all against a bound of 50.
                for (void*& entry : held) entry = pool.alloc();
                for (void* entry : held) pool.free(entry);
                done++;
                while (!finish.load()) std::this_thread::yield();
            });
        }
        while (done.load() < 4) std::this_thread::yield();
        EXPECT_LE(pool.getFreeCount(), 50);
        finish = true;
        for (auto& thread : threads) thread.join();
        EXPECT_LE(pool.getFreeCount(), 50);
    }

    // Step 1 means the thread has left an entry in the first pool, step 2 that this pool is
    // deleted. The thread therefore outlives a pool it used and then starts on a new one.
    std::atomic<int> step{0};
    auto* first = new FFixedSizeAllocator(10, 64);
    std::thread user([&] {
        first->free(first->alloc());
        step = 1;
        while (step.load() != 2) std::this_thread::yield();
        FFixedSizeAllocator second(10, 64);
        void* entry = second.alloc();
        second.free(entry);
        EXPECT_EQ(entry, second.alloc());
        second.free(entry);
        EXPECT_EQ(1, second.getFreeCount());
    });
    while (step.load() != 1) std::this_thread::yield();
    EXPECT_EQ(1, first->getFreeCount());
    delete first;  // the thread's entry goes back to the heap with it
    step = 2;
    user.join();
}

//------------------------------------------------------------------------
// FObjectBlockAllocator
//------------------------------------------------------------------------

TEST(FObjectBlockAllocator, HandsOutEntriesInOrderAndTheLastFreedFirst) {
    FObjectBlockAllocator allocator(16);
    // The first block is there from the start, unlike in FChunkAllocator, which has none until the
    // first alloc.
    EXPECT_EQ(1, allocator.countBlocks());
    uint8* base = bytes(allocator.alloc());
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(base + 16, allocator.alloc());
    EXPECT_EQ(base + 32, allocator.alloc());

    // The entry freed last, base, comes back first. Once both are in use again, the next one is
    // the first that was never handed out, at 3 * 16 = 48.
    allocator.free(base + 16);
    allocator.free(base);
    EXPECT_EQ(base, allocator.alloc());
    EXPECT_EQ(base + 16, allocator.alloc());
    EXPECT_EQ(base + 48, allocator.alloc());
}

TEST(FObjectBlockAllocator, RepeatedAndForeignFreesAreIgnored) {
    FObjectBlockAllocator allocator(16);
    uint8* base = bytes(allocator.alloc());
    allocator.free(base);
    // If the second free put base on the list again, two holders would get the same entry.
    allocator.free(base);  // already free
    uint8 outside[16];
    allocator.free(outside);
    allocator.free(nullptr);
    EXPECT_EQ(base, allocator.alloc());
    EXPECT_EQ(base + 16, allocator.alloc());  // not base a second time
}

TEST(FObjectBlockAllocator, A65536thEntryComesFromASecondBlock) {
    FObjectBlockAllocator allocator(16);
    uint8* base = bytes(allocator.alloc());
    // Uses up the first block entry by entry. ASSERT stops at the first wrong address rather than
    // reporting thousands.
    for (int32 i = 1; i < FObjectBlock::kEntries; i++) ASSERT_EQ(base + 16 * i, allocator.alloc());
    EXPECT_EQ(1, allocator.countBlocks());

    uint8* second = bytes(allocator.alloc());
    EXPECT_EQ(2, allocator.countBlocks());
    ASSERT_NE(nullptr, second);
    // The entry must lie outside the address range of the first block, before or after it.
    EXPECT_TRUE(second < base || second >= base + 16 * FObjectBlock::kEntries);

    // Entry 10, at 10 * 16. Although a second block exists, the room in the first one is used
    // again.
    allocator.free(base + 160);  // the first block has room again
    EXPECT_EQ(base + 160, allocator.alloc());
    allocator.free(second);
    EXPECT_EQ(second, allocator.alloc());
}

TEST(FObjectBlockAllocator, IsSafeFromSeveralThreads) {
    FObjectBlockAllocator allocator(116);
    EXPECT_EQ(0,
              hammer([&] { return allocator.alloc(); }, [&](void* p) { allocator.free(p); }, 116));
}

//------------------------------------------------------------------------
// FChunkAllocator
//------------------------------------------------------------------------

TEST(FChunkAllocator, CarvesBlocksInAddressOrderAndReusesFreedEntries) {
    // Three entries of 24 bytes to a block, so the fourth alloc needs a second block.
    FChunkAllocator allocator(3, 24);
    EXPECT_EQ(0, allocator.countBlocks());
    uint8* first = bytes(allocator.alloc());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first + 24, allocator.alloc());
    EXPECT_EQ(first + 48, allocator.alloc());
    EXPECT_EQ(1, allocator.countBlocks());

    void* fourth = allocator.alloc();
    EXPECT_EQ(2, allocator.countBlocks());
    allocator.free(first + 24);
    EXPECT_EQ(first + 24, allocator.alloc());
    allocator.free(fourth);
    allocator.free(nullptr);
    EXPECT_EQ(fourth, allocator.alloc());
}

TEST(FChunkAllocator, SmallEntriesAndEmptyBlocks) {
    FChunkAllocator small(4, 2);  // entries hold the link word all the same
    void* a = small.alloc();
    void* b = small.alloc();
    ASSERT_TRUE(a && b);
    small.free(a);
    EXPECT_EQ(a, small.alloc());

    // A block of no entries can serve nothing: alloc answers null and no block is counted.
    FChunkAllocator none(0, 16);
    EXPECT_EQ(nullptr, none.alloc());
    EXPECT_EQ(0, none.countBlocks());
}

TEST(FChunkAllocator, IsSafeFromSeveralThreads) {
    FChunkAllocator allocator(64, 116);
    EXPECT_EQ(0,
              hammer([&] { return allocator.alloc(); }, [&](void* p) { allocator.free(p); }, 116));
}

//------------------------------------------------------------------------
// FBlockAllocator
//------------------------------------------------------------------------

TEST(FBlockAllocator, DoublesTheBlockSizeForLargePiecesAndFillsTheBlock) {
    FBlockAllocator allocator(64);
    uint8* big = bytes(allocator.alloc(100));
    ASSERT_NE(nullptr, big);
    // 128 bytes would hold the piece and its header, yet the block becomes 256, which fits
    // doubling until the block is at least twice the piece. For 1000 bytes the steps are 512, 1024
    // and 2048.
    EXPECT_EQ(256u, allocator.getBlockSize());
    EXPECT_EQ(1, allocator.countBlocks());
    std::memset(big, 0xEE, 100);

    uint8* small = bytes(allocator.alloc(10));
    EXPECT_EQ(big + 100 + 8, small);
    EXPECT_EQ(1, allocator.countBlocks());

    uint8* other = bytes(allocator.alloc(1000));  // 256 -> 2048
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(2048u, allocator.getBlockSize());
    EXPECT_EQ(2, allocator.countBlocks());
}

TEST(FBlockAllocator, ReusesFreedChunksSplittingLargeOnes) {
    FBlockAllocator allocator(256);
    uint8* a = bytes(allocator.alloc(40));
    uint8* b = bytes(allocator.alloc(10));
    EXPECT_EQ(a + 48, b);
    allocator.free(a);

    // The freed 40 bytes split into 10 for the caller, 8 for a new header and 22 left over, so the
    // rest starts at a + 18.
    EXPECT_EQ(a, allocator.alloc(10));       // 40 > 2 x 10: split into 10 and 22
    EXPECT_EQ(a + 18, allocator.alloc(22));  // the split-off rest
    EXPECT_EQ(b + 18, allocator.alloc(5));   // nothing free before: the unused rest
}

TEST(FBlockAllocator, SmallRequestsNeverSplitOffAChunkTooSmallForItsHeader) {
    FBlockAllocator allocator(64);
    uint8* x = bytes(allocator.alloc(6));
    uint8* y = bytes(allocator.alloc(10));
    // The fill lets the loop at the end show a write that strays into y.
    std::memset(y, 0x5A, 10);
    allocator.free(x);

    // 6 > 2 x 2, but the 4 bytes left cannot hold a header: the chunk is taken
    // whole, and y's header stays intact.
    EXPECT_EQ(x, allocator.alloc(2));
    EXPECT_EQ(y + 10 + 8, allocator.alloc(4));
    for (int i = 0; i < 10; i++) EXPECT_EQ(0x5A, y[i]);
}

TEST(FBlockAllocator, JoinsATooSmallFreeChunkWithTheFreeOneBefore) {
    FBlockAllocator allocator(64);
    uint8* p = bytes(allocator.alloc(4));
    uint8* q = bytes(allocator.alloc(4));
    uint8* r = bytes(allocator.alloc(4));
    EXPECT_EQ(p + 12, q);
    allocator.free(p);
    allocator.free(q);

    // Neither free chunk holds 10 bytes. Joined they give 16, because q's header becomes usable
    // space. That is not more than 2 x 10, so no rest is split off and the next piece comes after
    // r.
    EXPECT_EQ(p, allocator.alloc(10));         // 10 <= 4 + 8 + 4
    EXPECT_EQ(r + 4 + 8, allocator.alloc(4));  // the joined chunk is in use
}

TEST(FBlockAllocator, ZeroBytesStillGetAPieceOfTheirOwn) {
    FBlockAllocator allocator(64);
    uint8* a = bytes(allocator.alloc(0));
    uint8* b = bytes(allocator.alloc(0));
    ASSERT_TRUE(a && b);
    // A request for 0 bytes takes up 1, so the two pieces have different addresses.
    EXPECT_EQ(a + 1 + 8, b);
}

TEST(FBlockAllocator, RefusesWhatNoBlockCanHoldAndIgnoresForeignPointers) {
    FBlockAllocator allocator(64);
    EXPECT_EQ(nullptr, allocator.alloc(0xFFFFFFFF));
    // Doubling 64 within 32 bits gets no further than 0x80000000, one byte short of this request.
    // A refusal leaves the block size and the block count as they were.
    EXPECT_EQ(nullptr, allocator.alloc(0x80000001));
    EXPECT_EQ(0, allocator.countBlocks());
    EXPECT_EQ(64u, allocator.getBlockSize());

    uint8* a = bytes(allocator.alloc(8));
    uint8 outside[16] = {};
    allocator.free(outside);
    allocator.free(nullptr);
    EXPECT_EQ(a + 16, allocator.alloc(8));  // a stays in use
}

TEST(FBlockAllocator, IsSafeFromSeveralThreads) {
    // Up to 48 pieces of 116 bytes with 8-byte headers take 48 * 124 = 5952 bytes, more than one
    // 4096-byte block, so the threads can also meet while a block is being added.
    FBlockAllocator allocator(4096);
    EXPECT_EQ(
        0, hammer([&] { return allocator.alloc(116); }, [&](void* p) { allocator.free(p); }, 116));
}

//------------------------------------------------------------------------
// Aligned allocation
//------------------------------------------------------------------------

TEST(AlignedMalloc, AnswersAlignedBlocksForPowersOfTwo) {
    for (uint32 alignment : {2u, 8u, 16u, 64u, 4096u}) {
        void* block = alignedMalloc(100, alignment);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % alignment);
        std::memset(block, 0x11, 100);
        EXPECT_TRUE(alignedFree(block));
    }
    EXPECT_TRUE(alignedFree(nullptr));
}

TEST(AlignedMalloc, RefusesOtherAlignmentsAndImpossibleSizes) {
    // 1 is a power of two but is refused as well; the smallest alignment accepted above is 2.
    for (uint32 alignment : {0u, 1u, 3u, 6u, 24u})
        EXPECT_EQ(nullptr, alignedMalloc(100, alignment));
    // Adding the alignment to this size would wrap round to 11 and ask the heap for a tiny block,
    // so the overflow has to be caught first.
    EXPECT_EQ(nullptr, alignedMalloc(SIZE_MAX - 4, 16));
}
