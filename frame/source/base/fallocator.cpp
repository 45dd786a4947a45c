#include "base/fallocator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Kestrovan {

namespace {

// A free entry keeps the next free entry in its first pointer-sized word.
// Entries need not be aligned for a pointer, so the word is copied.
void* nextOf(const void* entry) {
    void* next;
    std::memcpy(&next, entry, sizeof(next));
    return next;
}

void setNext(void* entry, void* next) {
    std::memcpy(entry, &next, sizeof(next));
}

// Entries hold at least the link word of the free lists.
size_t linkableSize(int32 entrySize) {
    return entrySize > int32(sizeof(void*)) ? size_t(entrySize) : sizeof(void*);
}

}  // namespace

//------------------------------------------------------------------------
// FFixedSizeAllocator
//------------------------------------------------------------------------

// Each thread keeps lists for a few allocators in slots of its own. A slot's
// owner is read by its thread without a lock and changed under the registry
// lock (by the thread claiming it, by the owner's destructor, at the thread's
// exit); its other fields are changed by its thread, or under the registry
// lock when the slot is claimed or dropped.
struct FFixedSizeAllocator::ThreadCache {
    std::atomic<FFixedSizeAllocator*> owner{nullptr};
    void* head = nullptr;
    // The last entry of the list while it has one: the list is taken and
    // passed on from its head, so the tail changes only when the list is
    // cut or filled from empty.
    void* tail = nullptr;
    // The entries on the list (read by getFreeCount from any thread).
    std::atomic<int32> count{0};
    // Slots reserved from the budget that no entry fills yet.
    int32 credit = 0;
    // The owner's next list (registry lock).
    ThreadCache* next = nullptr;
};

// At a thread's exit, lets go of every list the thread keeps.
struct FFixedSizeAllocatorThreads {
    ~FFixedSizeAllocatorThreads();
};

namespace {

constexpr int32 kThreadSlots = 8;

struct ThreadLists {
    FFixedSizeAllocator::ThreadCache slots[kThreadSlots];
    // Set at the thread's exit: the shared lists serve from then on.
    bool exited = false;
};

// Reached without a call into the dynamic linker: the library is loaded with
// the program, so its thread storage is in the static block.
constinit thread_local ThreadLists threadLists __attribute__((tls_model("initial-exec")));

// Guards every allocator's list of thread lists.
std::mutex registry;

void addCount(std::atomic<int32>& count, int32 delta) {
    count.store(count.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

}  // namespace

FFixedSizeAllocatorThreads::~FFixedSizeAllocatorThreads() {
    std::lock_guard<std::mutex> hold(registry);
    for (FFixedSizeAllocator::ThreadCache& slot : threadLists.slots) {
        if (FFixedSizeAllocator* owner = slot.owner.load(std::memory_order_relaxed))
            owner->dropCache(&slot);
    }
    threadLists.exited = true;
}

FFixedSizeAllocator::FFixedSizeAllocator(int32 maxFree, int32 entrySize)
    : maxFree(maxFree),
      entrySize(entrySize),
      batchSize(std::clamp(maxFree / 16, 1, 32)),
      budget(maxFree > 0 ? maxFree : 0),
      sharedHead(nullptr),
      sharedTail(nullptr),
      sharedCount(0),
      caches(nullptr) {}

FFixedSizeAllocator::~FFixedSizeAllocator() {
    {
        std::lock_guard<std::mutex> hold(registry);
        while (caches) dropCache(caches);
    }
    void* entry = sharedHead;
    while (entry != nullptr) {
        void* next = nextOf(entry);
        std::free(entry);
        entry = next;
    }
}

int32 FFixedSizeAllocator::reserve(int32 want) {
    int32 left = budget.load(std::memory_order_relaxed);
    while (left > 0) {
        int32 had = std::min(left, want);
        if (budget.compare_exchange_weak(left, left - had, std::memory_order_relaxed))
            return had;
    }
    return 0;
}

FFixedSizeAllocator::ThreadCache* FFixedSizeAllocator::cacheOfThisThread() {
    ThreadLists& lists = threadLists;
    for (ThreadCache& slot : lists.slots) {
        if (slot.owner.load(std::memory_order_relaxed) == this)
            return &slot;
    }
    if (lists.exited)
        return nullptr;
    // The thread's exit lets go of its lists from now on.
    static thread_local FFixedSizeAllocatorThreads exitGuard;
    (void)&exitGuard;
    std::lock_guard<std::mutex> hold(registry);
    for (ThreadCache& slot : lists.slots) {
        if (slot.owner.load(std::memory_order_relaxed) != nullptr)
            continue;
        slot.head = slot.tail = nullptr;
        slot.count.store(0, std::memory_order_relaxed);
        slot.credit = 0;
        slot.next = caches;
        caches = &slot;
        slot.owner.store(this, std::memory_order_relaxed);
        return &slot;
    }
    return nullptr;
}

void FFixedSizeAllocator::dropCache(ThreadCache* cache) {
    int32 kept = 0;
    for (void* entry = cache->head; entry != nullptr; kept++) {
        void* next = nextOf(entry);
        std::free(entry);
        entry = next;
    }
    budget.fetch_add(kept + cache->credit, std::memory_order_relaxed);
    for (ThreadCache** link = &caches; *link; link = &(*link)->next) {
        if (*link == cache) {
            *link = cache->next;
            break;
        }
    }
    cache->head = cache->tail = nullptr;
    cache->count.store(0, std::memory_order_relaxed);
    cache->credit = 0;
    cache->next = nullptr;
    cache->owner.store(nullptr, std::memory_order_relaxed);
}

void FFixedSizeAllocator::passOn(ThreadCache* cache) {
    // The batch freed last stays; the older rest goes, as one chain.
    void* last = cache->head;
    for (int32 i = 1; i < batch(); i++) last = nextOf(last);
    void* first = nextOf(last);
    void* end = cache->tail;
    int32 passed = cache->count.load(std::memory_order_relaxed) - batch();
    setNext(last, nullptr);
    cache->tail = last;
    addCount(cache->count, -passed);
    std::lock_guard<std::mutex> hold(sharedLock);
    setNext(end, sharedHead);
    if (sharedHead == nullptr)
        sharedTail = end;
    sharedHead = first;
    addCount(sharedCount, passed);
}

void FFixedSizeAllocator::takeOver(ThreadCache* cache) {
    void* taken;
    void* end;
    int32 count;
    {
        std::lock_guard<std::mutex> hold(sharedLock);
        taken = sharedHead;
        end = sharedTail;
        count = sharedCount.load(std::memory_order_relaxed);
        sharedHead = sharedTail = nullptr;
        sharedCount.store(0, std::memory_order_relaxed);
    }
    // Only an empty list takes over, so the shared list becomes it.
    cache->head = taken;
    cache->tail = end;
    addCount(cache->count, count);
}

void* FFixedSizeAllocator::alloc() {
    if (ThreadCache* cache = cacheOfThisThread()) {
        if (cache->head == nullptr && sharedCount.load(std::memory_order_relaxed) > 0)
            takeOver(cache);
        if (void* entry = cache->head) {
            cache->head = nextOf(entry);
            addCount(cache->count, -1);
            // The slot stays reserved for the next free; a surplus of slots
            // goes back for other threads.
            if (++cache->credit > 2 * batch()) {
                budget.fetch_add(cache->credit - batch(), std::memory_order_relaxed);
                cache->credit = batch();
            }
            return entry;
        }
    } else if (sharedCount.load(std::memory_order_relaxed) > 0) {
        void* entry;
        {
            std::lock_guard<std::mutex> hold(sharedLock);
            entry = sharedHead;
            if (entry != nullptr) {
                sharedHead = nextOf(entry);
                addCount(sharedCount, -1);
            }
        }
        if (entry != nullptr) {
            budget.fetch_add(1, std::memory_order_relaxed);
            return entry;
        }
    }
    return std::malloc(linkableSize(entrySize));
}

void FFixedSizeAllocator::free(void* entry) {
    if (entry == nullptr)
        return;
    if (ThreadCache* cache = cacheOfThisThread()) {
        if (cache->credit == 0)
            cache->credit = reserve(batch());
        if (cache->credit > 0) {
            cache->credit--;
            setNext(entry, cache->head);
            if (cache->head == nullptr)
                cache->tail = entry;
            cache->head = entry;
            addCount(cache->count, 1);
            if (cache->count.load(std::memory_order_relaxed) > 2 * batch())
                passOn(cache);
            return;
        }
    } else if (reserve(1) == 1) {
        std::lock_guard<std::mutex> hold(sharedLock);
        setNext(entry, sharedHead);
        if (sharedHead == nullptr)
            sharedTail = entry;
        sharedHead = entry;
        addCount(sharedCount, 1);
        return;
    }
    std::free(entry);
}

int32 FFixedSizeAllocator::getFreeCount() const {
    std::lock_guard<std::mutex> hold(registry);
    int32 kept = sharedCount.load(std::memory_order_relaxed);
    for (ThreadCache* cache = caches; cache; cache = cache->next)
        kept += cache->count.load(std::memory_order_relaxed);
    return kept;
}

//------------------------------------------------------------------------
// FObjectBlock
//------------------------------------------------------------------------

FObjectBlock* FObjectBlock::create(uint16 entrySize) {
    if (entrySize == 0)
        return nullptr;
    auto* block = new (std::nothrow) FObjectBlock();
    if (block == nullptr)
        return nullptr;
    block->freeIndexes = new (std::nothrow) uint16[kEntries];
    block->base = new (std::nothrow) uint8[size_t(entrySize) * kEntries];
    block->entrySize = entrySize;
    if (block->freeIndexes == nullptr || block->base == nullptr) {
        destroy(block);
        return nullptr;
    }
    return block;
}

void FObjectBlock::destroy(FObjectBlock* block) {
    if (block == nullptr)
        return;
    delete[] block->freeIndexes;
    delete[] block->base;
    delete block;
}

bool FObjectBlock::holds(const void* entry) const {
    auto address = reinterpret_cast<uintptr_t>(entry);
    auto start = reinterpret_cast<uintptr_t>(base);
    return address >= start && address - start < uintptr_t(entrySize) * kEntries;
}

//------------------------------------------------------------------------
// FObjectBlockAllocator
//------------------------------------------------------------------------

FObjectBlockAllocator::FObjectBlockAllocator(uint16 entrySize)
    : lock("FLock"), entrySize(entrySize), blocks(0, 10) {
    if (FObjectBlock* first = FObjectBlock::create(entrySize)) {
        if (!blocks.add(first))
            FObjectBlock::destroy(first);
    }
}

FObjectBlockAllocator::~FObjectBlockAllocator() {
    for (int32 i = 0; i < blocks.getCount(); i++) FObjectBlock::destroy(*blocks.at(i));
}

void* FObjectBlockAllocator::alloc() {
    FGuard guard(lock);
    FObjectBlock* block = nullptr;
    for (int32 i = 0; i < blocks.getCount() && block == nullptr; i++) {
        if (!(*blocks.at(i))->isFull())
            block = *blocks.at(i);
    }
    if (block == nullptr) {
        block = FObjectBlock::create(entrySize);
        if (block == nullptr)
            return nullptr;
        if (!blocks.add(block)) {
            FObjectBlock::destroy(block);
            return nullptr;
        }
    }
    uint16 index;
    if (block->freeCount > 0)
        index = block->freeIndexes[--block->freeCount];
    else
        index = block->nextUnused++;
    return block->base + size_t(index) * block->entrySize;
}

void FObjectBlockAllocator::free(void* entry) {
    if (entry == nullptr)
        return;
    FGuard guard(lock);
    for (int32 i = 0; i < blocks.getCount(); i++) {
        FObjectBlock* block = *blocks.at(i);
        if (!block->holds(entry))
            continue;
        // More frees than entries handed out can only be repeated frees; they
        // would run past the index array.
        if (block->freeCount < block->nextUnused) {
            size_t offset = static_cast<uint8*>(entry) - block->base;
            block->freeIndexes[block->freeCount++] = uint16(offset / block->entrySize);
        }
        return;
    }
}

int32 FObjectBlockAllocator::countBlocks() const {
    FGuard guard(lock);
    return blocks.getCount();
}

//------------------------------------------------------------------------
// FChunkAllocator
//------------------------------------------------------------------------

FChunkAllocator::FChunkAllocator(int32 entriesPerBlock, int32 entrySize)
    : entriesPerBlock(entriesPerBlock),
      entrySize(entrySize),
      freeHead(nullptr),
      blocks(0, 10),
      lock("FLock") {}

FChunkAllocator::~FChunkAllocator() {
    for (int32 i = 0; i < blocks.getCount(); i++) delete[] static_cast<uint8*>(*blocks.at(i));
}

void* FChunkAllocator::addBlock() {
    if (entriesPerBlock <= 0)
        return nullptr;
    size_t stride = linkableSize(entrySize);
    auto* block = new (std::nothrow) uint8[stride * size_t(entriesPerBlock)];
    if (block == nullptr)
        return nullptr;
    if (!blocks.add(block)) {
        delete[] block;
        return nullptr;
    }
    for (int32 i = 0; i < entriesPerBlock; i++) {
        uint8* entry = block + stride * i;
        setNext(entry, i + 1 < entriesPerBlock ? entry + stride : nullptr);
    }
    return block;
}

void* FChunkAllocator::alloc() {
    FGuard guard(lock);
    if (freeHead == nullptr) {
        freeHead = addBlock();
        if (freeHead == nullptr)
            return nullptr;
    }
    void* entry = freeHead;
    freeHead = nextOf(entry);
    return entry;
}

void FChunkAllocator::free(void* entry) {
    if (entry == nullptr)
        return;
    FGuard guard(lock);
    setNext(entry, freeHead);
    freeHead = entry;
}

int32 FChunkAllocator::countBlocks() const {
    FGuard guard(lock);
    return blocks.getCount();
}

//------------------------------------------------------------------------
// FBlockAllocator
//------------------------------------------------------------------------

namespace {

struct ChunkHeader {
    uint32 size;
    uint32 inUse;
};
static_assert(sizeof(ChunkHeader) == FBlockAllocator::kHeaderSize);

// Headers follow pieces of any size: they are copied, not accessed in place.
ChunkHeader readHeader(const uint8* at) {
    ChunkHeader header;
    std::memcpy(&header, at, sizeof(header));
    return header;
}

void writeHeader(uint8* at, uint32 size, uint32 inUse) {
    ChunkHeader header{size, inUse};
    std::memcpy(at, &header, sizeof(header));
}

}  // namespace

FBlockAllocator::FBlockAllocator(uint32 blockSize)
    : blocks(0, 10),
      blockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize),
      lock("FLock") {}

FBlockAllocator::~FBlockAllocator() {
    for (int32 i = 0; i < blocks.getCount(); i++) std::free(blocks.at(i)->base);
}

uint8* FBlockAllocator::allocIn(const Block& block, uint32 n) {
    uint64 needed = uint64(n) + kHeaderSize;
    uint8* previousFree = nullptr;
    uint64 offset = 0;
    while (block.size - offset >= needed) {
        uint8* at = block.base + offset;
        ChunkHeader chunk = readHeader(at);
        if (chunk.size == 0) {  // the never-used rest
            writeHeader(at, n, 1);
            return at;
        }
        if (chunk.inUse == 0) {
            if (chunk.size >= n) {
                // Split only when the rest holds a header and at least one
                // byte: a chunk of size 0 would read as the never-used rest.
                if (chunk.size > uint64(n) * 2 && chunk.size - n > kHeaderSize) {
                    writeHeader(at + kHeaderSize + n, chunk.size - n - kHeaderSize, 0);
                    writeHeader(at, n, 1);
                } else {
                    writeHeader(at, chunk.size, 1);
                }
                return at;
            }
            if (previousFree != nullptr) {
                ChunkHeader previous = readHeader(previousFree);
                uint64 joined = uint64(previous.size) + kHeaderSize + chunk.size;
                if (n <= joined) {
                    writeHeader(previousFree, uint32(joined), 1);
                    return previousFree;
                }
            }
            previousFree = at;
        } else {
            previousFree = nullptr;
        }
        offset += kHeaderSize + uint64(chunk.size);
        if (offset > block.size)
            break;
    }
    return nullptr;
}

void* FBlockAllocator::alloc(uint32 n) {
    if (n == 0)
        n = 1;  // a chunk of size 0 would read as the never-used rest
    FGuard guard(lock);
    for (int32 i = 0; i < blocks.getCount(); i++) {
        const Block& block = *blocks.at(i);
        if (block.size < uint64(n) + kHeaderSize)
            continue;
        if (uint8* chunk = allocIn(block, n))
            return chunk + kHeaderSize;
    }
    uint32 size = blockSize;
    while (n > size / 2) {
        if (size > UINT32_MAX / 2)
            return nullptr;
        size *= 2;
    }
    blockSize = size;
    Block block{size, static_cast<uint8*>(std::calloc(size, 1))};
    if (block.base == nullptr)
        return nullptr;
    if (!blocks.add(block)) {
        std::free(block.base);
        return nullptr;
    }
    writeHeader(block.base, n, 1);
    return block.base + kHeaderSize;
}

void FBlockAllocator::free(void* piece) {
    if (piece == nullptr)
        return;
    FGuard guard(lock);
    auto address = reinterpret_cast<uintptr_t>(piece);
    for (int32 i = 0; i < blocks.getCount(); i++) {
        const Block& block = *blocks.at(i);
        auto start = reinterpret_cast<uintptr_t>(block.base);
        if (address >= start + kHeaderSize && address - start < block.size) {
            uint8* header = static_cast<uint8*>(piece) - kHeaderSize;
            writeHeader(header, readHeader(header).size, 0);
            return;
        }
    }
}

int32 FBlockAllocator::countBlocks() const {
    FGuard guard(lock);
    return blocks.getCount();
}

uint32 FBlockAllocator::getBlockSize() const {
    FGuard guard(lock);
    return blockSize;
}

//------------------------------------------------------------------------
// Aligned allocation
//------------------------------------------------------------------------

void* alignedMalloc(size_t size, uint32 alignment) {
    if (alignment < 2 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    size_t extra = size_t(alignment) + sizeof(void*);
    if (size > SIZE_MAX - extra)
        return nullptr;
    void* raw = std::malloc(size + extra);
    if (raw == nullptr)
        return nullptr;
    // Round raw + extra down to a multiple of the alignment; the raw address
    // goes into the word before the result.
    uintptr_t excess = (reinterpret_cast<uintptr_t>(raw) + extra) & (alignment - 1);
    uint8* result = static_cast<uint8*>(raw) + extra - excess;
    std::memcpy(result - sizeof(void*), &raw, sizeof(raw));
    return result;
}

bool alignedFree(void* block) {
    if (block != nullptr) {
        void* raw;
        std::memcpy(&raw, static_cast<uint8*>(block) - sizeof(void*), sizeof(raw));
        std::free(raw);
    }
    return true;
}

}  // namespace Kestrovan
