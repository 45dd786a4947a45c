// Streams in memory for the tests and the benchmarks: an FStreamer and an
// IBStream over a byte vector, each able to stop writing after a given number
// of bytes, as a full disk would.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/fstreamer.h"
#include "base/ibstream.h"

namespace Kestrovan {

// Bytes with a position; reads and writes past the end behave as a file's.
class MemoryBytes {
public:
    MemoryBytes() = default;
    explicit MemoryBytes(std::vector<uint8> initial) : bytes(std::move(initial)) {}

    int64 read(void* buffer, int64 size) {
        // seek accepts positions past the end, so a read there has to give 0 bytes. Without this
        // test the count below could be negative and turn into a huge size in memcpy.
        if (size <= 0 || position >= static_cast<int64>(bytes.size()))
            return 0;
        int64 count = std::min<int64>(size, static_cast<int64>(bytes.size()) - position);
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(count));
        position += count;
        return count;
    }

    int64 write(const void* buffer, int64 size) {
        if (size <= 0)
            return 0;
        int64 count = size;
        // Only the part of the write below the limit is kept. With a limit of 10, a position of 8
        // and a size of 5, the clamp gives 2 bytes; at position 12 it gives 0 instead of -2. The
        // size is positive by now, so the clamp's bounds are in order.
        if (writeLimit >= 0)
            count = std::clamp<int64>(writeLimit - position, 0, size);
        // Leaving here keeps a write that stores nothing from growing the vector up to a position
        // sought past its end.
        if (count == 0)
            return 0;
        // Grows only when the write passes the end, so overwriting in the middle never shortens
        // the bytes. A gap left by seek is filled with zeros: 4 bytes, position 6 and a count of 2
        // give 8 bytes, with bytes 4 and 5 zero.
        if (position + count > static_cast<int64>(bytes.size()))
            bytes.resize(static_cast<size_t>(position + count));
        std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(count));
        position += count;
        return count;
    }

    int64 seek(int64 offset, int32 mode) {
        // Mode 1 counts from the position, 2 from the end, and any other value from the start.
        // With 10 bytes, an offset of -3 in mode 2 gives 7. A target below 0 answers -1 and leaves
        // the position as it was.
        int64 base = mode == 1 ? position : mode == 2 ? static_cast<int64>(bytes.size()) : 0;
        if (base + offset < 0)
            return -1;
        position = base + offset;
        return position;
    }

    std::vector<uint8> bytes;
    int64 position = 0;
    // Writes stop at this position when it is not negative.
    int64 writeLimit = -1;
};

class MemoryStreamer : public FStreamer {
public:
    explicit MemoryStreamer(int16 order = kBigEndian) : FStreamer(order) {}
    MemoryStreamer(std::vector<uint8> initial, int16 order = kBigEndian)
        : FStreamer(order), memory(std::move(initial)) {}

    int64 readRaw(void* buffer, int64 size) override { return memory.read(buffer, size); }
    int64 writeRaw(const void* buffer, int64 size) override { return memory.write(buffer, size); }
    int64 seek(int64 position, int32 mode) override { return memory.seek(position, mode); }
    int64 tell() override { return memory.position; }

    const std::vector<uint8>& bytes() const { return memory.bytes; }
    void rewind() { memory.position = 0; }

    MemoryBytes memory;
};

// An IBStream in memory; it counts the largest read and write asked of it.
class MemoryBStream : public IBStream {
public:
    int32 getInterface(const FUID& id, void** obj) override {
        if (supplyInterface<IBStream>(this, id, obj) || supplyInterface<FUnknown>(this, id, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return ++references; }
    // Only counts: reaching 0 deletes nothing, so whoever made the object ends its life.
    int32 dropReference() override { return --references; }

    int32 read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        // Noted before the read, so a request counts at full size even when fewer bytes come back.
        largestRequest = std::max(largestRequest, numBytes);
        int32 count = static_cast<int32>(memory.read(buffer, numBytes));
        if (numBytesRead)
            *numBytesRead = count;
        // A short read answers kResultFalse although its bytes are already in the buffer, so
        // numBytesRead tells how many are good. A request for 0 bytes answers kResultOk, even at
        // the end.
        return count == numBytes ? kResultOk : kResultFalse;
    }
    int32 write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        largestRequest = std::max(largestRequest, numBytes);
        int32 count = static_cast<int32>(memory.write(buffer, numBytes));
        if (numBytesWritten)
            *numBytesWritten = count;
        return count == numBytes ? kResultOk : kResultFalse;
    }
    int32 seek(int64 pos, int32 mode, int64* result) override {
        // A refused seek leaves both the position and the caller's result untouched.
        int64 position = memory.seek(pos, mode);
        if (position < 0)
            return kInvalidArgument;
        if (result)
            *result = position;
        return kResultOk;
    }
    int32 tell(int64* pos) override {
        if (pos)
            *pos = memory.position;
        return kResultOk;
    }

    MemoryBytes memory;
    int32 references = 1;
    int32 largestRequest = 0;
};

}  // namespace Kestrovan
