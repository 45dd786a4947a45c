// CmBuffer: a byte buffer that is also an object, so that byte blocks are
// reference counted, held in containers, cloned, compared and stored in
// object archives (in the stream form of Buffer). CmBufferPool: spare buffer
// memory kept for reuse, so that repeated reading and writing does not
// allocate and free the same sizes again and again.
#pragma once

#include <atomic>
#include <mutex>

#include "base/fbuffer.h"
#include "base/fspinlock.h"
#include "containers/cmarray.h"

namespace Kestrovan {

class CmBuffer : public Buffer, public CmObject {
    CMCLASS(CmBuffer, CmObject)

public:
    CmBuffer() = default;
    // Capacity size (a negative size is 0), contents undefined, fill 0.
    explicit CmBuffer(int32 size) : Buffer(capacityOf(size)) {}
    // The same with every byte set to value.
    CmBuffer(int32 size, uint8 value) : Buffer(capacityOf(size), value) {}
    // A copy of size bytes, all of them used.
    CmBuffer(const void* bytes, int32 size) : Buffer(bytes, capacityOf(size)) {}
    // The other's capacity, bytes and fill size.
    explicit CmBuffer(const Buffer& other) : Buffer(other) {}

    using Buffer::isEqual;
    // Another CmBuffer of the same capacity and the same bytes in all of it.
    bool isEqual(const CmObject* other) const override;

    // Buffer's stream form; each answers whether the stream took or gave all
    // of it (a failed load leaves the buffer as it was).
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

    CmBuffer* clone() const override;
    static FObject* create();

private:
    static uint32 capacityOf(int32 size) { return size > 0 ? static_cast<uint32>(size) : 0; }
};

// Each thread keeps the spares it returned last, a few per pool, apart:
// while the shared spares are empty, taking and returning a buffer on one
// thread takes only that thread's own, uncontended lock. A thread's spares
// count after the shared ones (they are the newest); another thread that
// finds no spare of its own or shared that fits takes one from them, and
// trim and countSpares see them. They join the shared spares, in order, when
// there are too many of them, when the thread ends, or when the thread needs
// its place for another pool.
class CmBufferPool {
public:
    // Empty, unlocked.
    CmBufferPool();
    // Releases every spare, the threads' own too (no thread may still be
    // using the pool).
    ~CmBufferPool();

    CmBufferPool(const CmBufferPool&) = delete;
    CmBufferPool& operator=(const CmBufferPool&) = delete;

    // The process's pool, made on first use and destroyed at exit.
    static CmBufferPool& instance();

    // A buffer of at least size bytes for the caller (one reference): the
    // first spare that is large enough (first fit, not best fit; its capacity,
    // fill size and bytes as they were returned), else a new buffer of exactly
    // size bytes. Size 0 gives a new empty buffer without touching the pool.
    CmBuffer* take(uint32 size);
    // Keeps a buffer with the caller's reference as a spare; one without
    // memory is released instead. Null does nothing.
    void returnBuffer(CmBuffer* buffer);

    // Readies a plain buffer for size bytes: one with memory gets exactly that
    // capacity; an empty one takes the memory (with its fill size) of the
    // first spare large enough, else new memory of exactly size bytes. Size 0
    // does nothing.
    inline void provide(Buffer& buffer, uint32 size);
    // Takes a plain buffer's memory (with its fill size) as a spare and leaves
    // the buffer empty; a buffer without memory is left alone.
    inline void giveBack(Buffer& buffer);

    // Releases the newest spares until at most count remain, every thread's
    // included (the calling thread's own are the newest); a negative count
    // does nothing.
    void trim(int32 count);

    // Every spare: the shared ones and every thread's own.
    int32 countSpares();

private:
    // Emptied spares kept to carry the next memory given back.
    static constexpr int32 kShells = 8;
    // Spares (and as many emptied ones) a thread keeps of one pool, and the
    // pools a thread keeps them for at once.
    static constexpr int32 kOwnSpares = 4;
    static constexpr int32 kOwnPools = 4;

    // A thread's own spares of one pool.
    struct ThreadSpares {
        // Written by the owning thread under the process's lock of the
        // threads' spares, read by it without (the pool's destructor leaves
        // them: no later pool has the serial).
        const CmBufferPool* key = nullptr;
        uint64 serial = 0;
        // Under that lock: the pool while the place is taken, and the next
        // of the pool's list.
        CmBufferPool* pool = nullptr;
        ThreadSpares* next = nullptr;
        // Under guard while the place is taken (the oldest first): the
        // owning thread takes it for every use, others to take a spare.
        FSpinLock guard;
        CmBuffer* spares[kOwnSpares] = {};
        int32 spareCount = 0;
        CmBuffer* shells[kOwnSpares] = {};
        int32 shellCount = 0;

        bool isFor(const CmBufferPool* p) const { return key == p && serial == p->serial; }
        // Under that lock: gives the spares to the pool and leaves the place
        // free.
        void leave();
    };
    // The places a thread has for its spares.
    struct ThreadPlaces {
        ThreadSpares places[kOwnPools];
        int32 nextEvicted = 0;
    };
    struct ThreadEnd;
    // Made on the thread's first spare: only the address is thread-local, so
    // that it fits the thread's static block and is read without a call.
    static constinit thread_local ThreadPlaces* threadPlaces
        __attribute__((tls_model("initial-exec")));

    // provide and giveBack beyond the common case the header handles: a
    // thread that keeps spares of the pool, no shared spares to look at
    // first, and room among the thread's own for what the call leaves.
    void provideSlow(Buffer& buffer, uint32 size);
    void giveBackSlow(Buffer& buffer);

    // Under the lock: takes the first spare of at least size bytes out of the
    // array, or answers null.
    CmBuffer* takeSpareLocked(uint32 size);
    // The first spare of at least size bytes, out of the shared ones, then
    // the calling thread's own (own, when it has them), then other threads',
    // or null.
    CmBuffer* takeSpare(ThreadSpares* own, uint32 size);
    // Under the guard of the place: takes its first spare of at least size
    // bytes out, or answers null.
    static CmBuffer* takeOwnLocked(ThreadSpares& place, uint32 size);
    // Keeps a spare with memory among the thread's own (own, when there are
    // places for them), else with the shared ones.
    void keepSpare(ThreadSpares* own, CmBuffer* spare);
    // Keeps an emptied spare to carry memory given back later, or releases it.
    void keepShell(ThreadSpares* own, CmBuffer* shell);
    // The calling thread's own spares of this pool: null when it has none
    // (find), or made for it (attach; null only while the thread ends).
    ThreadSpares* findOwn() {
        if (ThreadPlaces* places = threadPlaces) {
            for (ThreadSpares& place : places->places) {
                if (place.isFor(this))
                    return &place;
            }
        }
        return nullptr;
    }
    ThreadSpares* attachOwn();
    // Moves a thread's own spares behind the shared ones, in order (and its
    // emptied ones too, withShells).
    void shareSpares(ThreadSpares& own, bool withShells);
    // Keeps the count of shared spares for a look without the lock.
    void noteSharedLocked();

    CmArray spares;
    CmBuffer* shells[kShells];
    int32 shellCount = 0;
    FSpinLock lock;
    // Whether the shared array holds spares, read without the lock.
    std::atomic<int32> sharedCount{0};
    // Tells this pool's threads' spares from those of an earlier pool at the
    // same address.
    const uint64 serial;
    // The threads' spares of this pool, linked under the process's lock of
    // them, and how many there are (changed under that lock, read without
    // it).
    ThreadSpares* threadSpares = nullptr;
    std::atomic<int32> placeCount{0};
};

inline CmBuffer* CmBufferPool::takeOwnLocked(ThreadSpares& place, uint32 size) {
    for (int32 i = 0; i < place.spareCount; i++) {
        CmBuffer* spare = place.spares[i];
        if (spare->getCapacity() >= size) {
            place.spareCount--;
            for (int32 j = i; j < place.spareCount; j++) place.spares[j] = place.spares[j + 1];
            return spare;
        }
    }
    return nullptr;
}

inline void CmBufferPool::provide(Buffer& buffer, uint32 size) {
    if (size != 0 && !buffer.getData() && sharedCount.load(std::memory_order_relaxed) == 0) {
        if (ThreadSpares* own = findOwn()) {
            std::lock_guard<FSpinLock> hold(own->guard);
            if (own->shellCount < kOwnSpares) {
                if (CmBuffer* spare = takeOwnLocked(*own, size)) {
                    buffer.moveFrom(*spare);
                    // The emptied spare carries the next memory given back,
                    // as a new one would.
                    spare->setDelta(Buffer::kDefaultDelta);
                    own->shells[own->shellCount++] = spare;
                    return;
                }
            }
        }
    }
    provideSlow(buffer, size);
}

inline void CmBufferPool::giveBack(Buffer& buffer) {
    if (!buffer.getData())
        return;
    if (ThreadSpares* own = findOwn()) {
        std::lock_guard<FSpinLock> hold(own->guard);
        if (own->shellCount > 0 && own->spareCount < kOwnSpares) {
            CmBuffer* spare = own->shells[--own->shellCount];
            spare->moveFrom(buffer);
            own->spares[own->spareCount++] = spare;
            return;
        }
    }
    giveBackSlow(buffer);
}

}  // namespace Kestrovan
