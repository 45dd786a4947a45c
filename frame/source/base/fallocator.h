// The block allocators: thread-safe pools for many small objects of one size,
// so that frequent allocation does not go to the general heap each time, a
// heap of variable-size pieces in large zeroed blocks, and aligned blocks.
//
// - FFixedSizeAllocator keeps freed entries of one size, at most a bound of
//   them, on free lists of each thread and one shared list.
// - FObjectBlockAllocator hands out entries from blocks of 65535 entries.
// - FChunkAllocator carves entries from blocks and keeps every freed entry.
// - FBlockAllocator hands out pieces of any size from large zeroed blocks.
// - alignedMalloc and alignedFree.
//
// Every allocator guards its shared lists with a lock of its own: alloc and
// free may be called from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "base/flock.h"
#include "base/ftypes.h"
#include "base/tarray.h"

namespace Kestrovan {

//------------------------------------------------------------------------
// FFixedSizeAllocator
//------------------------------------------------------------------------

class FFixedSizeAllocator {
public:
    // Keeps at most maxFree freed entries of entrySize bytes for reuse.
    FFixedSizeAllocator(int32 maxFree, int32 entrySize);
    // Returns the entries kept, by every thread, to the heap; entries still
    // in use are their users' business.
    ~FFixedSizeAllocator();

    FFixedSizeAllocator(const FFixedSizeAllocator&) = delete;
    FFixedSizeAllocator& operator=(const FFixedSizeAllocator&) = delete;

    // The entry this thread freed most recently, else one another thread
    // freed, else a new one from the heap (null when the heap has none).
    void* alloc();
    // Keeps the entry for reuse while fewer than maxFree are kept, else
    // returns it to the heap. Null is ignored.
    void free(void* entry);

    int32 getEntrySize() const { return entrySize; }
    // The entries kept, over every thread.
    int32 getFreeCount() const;

    // Each thread keeps the entries it frees on a list of its own, taken
    // without a lock; these are its lists.
    struct ThreadCache;

private:
    friend struct FFixedSizeAllocatorThreads;

    // This thread's list for this allocator; null when the thread has no
    // room for another (the shared list serves then).
    ThreadCache* cacheOfThisThread();
    // Slots for kept entries from the budget, at most want; answers the
    // number had.
    int32 reserve(int32 want);
    // Lets go of a thread's list: its entries go back to the heap and its
    // slots to the budget. Under the threads' registry lock.
    void dropCache(ThreadCache* cache);

    // A thread list longer than twice this keeps this many and passes the
    // rest on to the shared list; slots are reserved as many at a time.
    int32 batch() const { return batchSize; }
    // Keeps the batch at the front of the thread's list and moves the rest
    // to the shared list: the list is cut first, the lock is held only to
    // link the rest in front.
    void passOn(ThreadCache* cache);
    // Moves the whole shared list to the thread's empty list: the lock is
    // held only to swap the heads.
    void takeOver(ThreadCache* cache);

    int32 maxFree;
    int32 entrySize;
    int32 batchSize;
    // Slots for kept entries not yet reserved by a thread or the shared list.
    std::atomic<int32> budget;
    // Entries that threads passed on, for any thread to take; changed under
    // the shared lock, which no one holds longer than a few stores (a waiter
    // sleeps in the kernel rather than spinning).
    void* sharedHead;
    void* sharedTail;
    std::atomic<int32> sharedCount;
    std::mutex sharedLock;
    // The threads' lists for this allocator, under the registry lock.
    ThreadCache* caches;
};

//------------------------------------------------------------------------
// FObjectBlockAllocator
//------------------------------------------------------------------------

// A block of kEntries entries of one size.
struct FObjectBlock {
    static constexpr int32 kEntries = 65535;

    // Creates the two arrays; null when either cannot be had.
    static FObjectBlock* create(uint16 entrySize);
    static void destroy(FObjectBlock* block);

    // No entry left: none freed and every entry handed out once.
    bool isFull() const { return freeCount == 0 && nextUnused == kEntries; }
    bool holds(const void* entry) const;

    uint16* freeIndexes;  // entry indexes freed and available again
    uint8* base;          // the entries, entrySize x kEntries bytes
    uint16 freeCount;     // valid freeIndexes
    uint16 nextUnused;    // entries ever handed out
    uint16 entrySize;
};

class FObjectBlockAllocator {
public:
    // Creates the first block at once.
    explicit FObjectBlockAllocator(uint16 entrySize);
    ~FObjectBlockAllocator();

    FObjectBlockAllocator(const FObjectBlockAllocator&) = delete;
    FObjectBlockAllocator& operator=(const FObjectBlockAllocator&) = delete;

    // From the first block that is not full, the most recently freed entry
    // first; a new block when all are full. Null when no block can be had or
    // the entry size is 0.
    void* alloc();
    // Makes the entry available again. Null, an address outside the blocks and
    // an entry of a block whose entries are all free already are ignored.
    void free(void* entry);

    int32 countBlocks() const;

private:
    mutable FLock lock;
    uint16 entrySize;
    TArray<FObjectBlock*> blocks;
};

//------------------------------------------------------------------------
// FChunkAllocator
//------------------------------------------------------------------------

class FChunkAllocator {
public:
    FChunkAllocator(int32 entriesPerBlock, int32 entrySize);
    // Returns every block to the heap.
    ~FChunkAllocator();

    FChunkAllocator(const FChunkAllocator&) = delete;
    FChunkAllocator& operator=(const FChunkAllocator&) = delete;

    // The first entry of the free chain, which a new block refills when it is
    // empty. Null when no block can be had.
    void* alloc();
    // Puts the entry at the front of the free chain. Null is ignored.
    void free(void* entry);

    int32 countBlocks() const;

protected:
    // A new block of entriesPerBlock entries, appended to the blocks, its
    // entries chained in address order; null when it cannot be had.
    void* addBlock();

private:
    int32 entriesPerBlock;
    int32 entrySize;
    void* freeHead;
    TArray<void*> blocks;
    mutable FLock lock;
};

//------------------------------------------------------------------------
// FBlockAllocator
//------------------------------------------------------------------------

// Pieces of any size from large zeroed blocks. Inside a block, memory is a
// sequence of chunks, each an 8-byte header {size, inUse} followed by size
// bytes; a header of size 0 marks the never-used rest of the block. Sizes are
// not rounded, so results are aligned only as the sizes before them allow.
class FBlockAllocator {
public:
    struct Block {
        uint32 size = 0;
        uint8* base = nullptr;
        bool operator==(const Block& other) const = default;
    };

    static constexpr uint32 kHeaderSize = 8;
    static constexpr uint32 kMinBlockSize = 16;

    // The first block is made at the first alloc, doubled from blockSize
    // (at least kMinBlockSize) until the piece fills at most half of it.
    explicit FBlockAllocator(uint32 blockSize = 65536);
    // Returns every block to the heap.
    ~FBlockAllocator();

    FBlockAllocator(const FBlockAllocator&) = delete;
    FBlockAllocator& operator=(const FBlockAllocator&) = delete;

    // n bytes from the first block with a free chunk or never-used room for
    // them, else from a new block. A request for 0 bytes gets 1. Null when no
    // block can be had.
    void* alloc(uint32 n);
    // Marks the piece's chunk free; chunks are not merged here. Null and
    // addresses outside the blocks are ignored.
    void free(void* piece);

    int32 countBlocks() const;
    // The size of the block the next new block starts from.
    uint32 getBlockSize() const;

private:
    // Walks the block's chunks for room; null when it has none.
    uint8* allocIn(const Block& block, uint32 n);

    TArray<Block> blocks;
    uint32 blockSize;
    mutable FLock lock;
};

//------------------------------------------------------------------------
// Aligned allocation
//------------------------------------------------------------------------

// size bytes at an address divisible by the alignment, a power of two of at
// least 2; null for any other alignment or when the heap has no room.
void* alignedMalloc(size_t size, uint32 alignment);
// Frees a block from alignedMalloc; null is ignored. Answers true.
bool alignedFree(void* block);

}  // namespace Kestrovan
