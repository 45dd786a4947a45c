// FLockFreeQueue: a queue of pointers of fixed capacity in a ring buffer,
// for one thread that pushes and one that pops at the same time, without a
// lock. The queue is empty when the read index equals the write index;
// indices wrap to 0 at the capacity, so it holds at most capacity - 1 items.
//
// TRingBuffer holds the buffer and the two indices; CmTLockFreeQueue is the
// typed queue over it; FLockFreeQueue the queue of untyped pointers with an
// optional function that releases the items left when it is cleared.
#pragma once

#include <atomic>
#include <new>

#include "base/ftypes.h"

namespace Kestrovan {

template <class T>
class TRingBuffer {
public:
    // A buffer of capacity items; capacity 0 when it cannot be had.
    explicit TRingBuffer(int32 capacity)
        : buffer(capacity > 0 ? new (std::nothrow) T[capacity]() : nullptr),
          capacity(buffer ? capacity : 0),
          writeIndex(0),
          readIndex(0),
          ownsBuffer(true) {}
    virtual ~TRingBuffer() { freeBuffer(); }

    TRingBuffer(const TRingBuffer&) = delete;
    TRingBuffer& operator=(const TRingBuffer&) = delete;

    int32 getCapacity() const { return capacity; }
    bool isEmpty() const {
        return readIndex.load(std::memory_order_acquire) ==
               writeIndex.load(std::memory_order_acquire);
    }

    // The pushing thread: false when the buffer is full.
    bool push(const T& item) {
        int32 write = writeIndex.load(std::memory_order_relaxed);
        int32 next = following(write);
        if (capacity == 0 || next == readIndex.load(std::memory_order_acquire))
            return false;
        buffer[write] = item;
        writeIndex.store(next, std::memory_order_release);
        return true;
    }
    // The popping thread: false when the buffer is empty.
    bool pop(T& item) {
        int32 read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire))
            return false;
        item = buffer[read];
        readIndex.store(following(read), std::memory_order_release);
        return true;
    }

protected:
    int32 following(int32 index) const { return index + 1 >= capacity ? 0 : index + 1; }
    void freeBuffer() {
        if (ownsBuffer)
            delete[] buffer;
        buffer = nullptr;
        capacity = 0;
        writeIndex = 0;
        readIndex = 0;
    }

    T* buffer;
    int32 capacity;
    std::atomic<int32> writeIndex;
    std::atomic<int32> readIndex;
    bool ownsBuffer;
};

template <class T>
class CmTLockFreeQueue {
public:
    explicit CmTLockFreeQueue(int32 capacity) : ring(capacity) {}
    virtual ~CmTLockFreeQueue() = default;

    bool push(const T& item) { return ring.push(item); }
    bool pop(T& item) { return ring.pop(item); }
    bool isEmpty() const { return ring.isEmpty(); }
    int32 getCapacity() const { return ring.getCapacity(); }

protected:
    TRingBuffer<T> ring;
};

class FLockFreeQueue : public CmTLockFreeQueue<void*> {
public:
    typedef void (*ReleaseFunction)(void* item);

    FLockFreeQueue(int32 capacity, ReleaseFunction releaseFunction = nullptr)
        : CmTLockFreeQueue<void*>(capacity), releaseFunction(releaseFunction) {}
    // Clears the queue.
    ~FLockFreeQueue() override;

    // Takes the items from the read index on and hands each to the release
    // function; a null item ends the clearing, leaving the items after it.
    void clear();

private:
    ReleaseFunction releaseFunction;
};

}  // namespace Kestrovan
