// Buffer: a growable block of bytes from the process heap. Its fill size is both
// the amount of valid data and the cursor at which bytes are appended and read.
// It collects bytes read from streams, holds text while it is converted
// between 8-bit and 16-bit forms and converts to and from hexadecimal text.
#pragma once

#include <cstdlib>

#include "base/ftypes.h"

namespace Kestrovan {

class FStreamer;
class String;

class Buffer {
public:
    static constexpr uint32 kDefaultDelta = 4096;

    // Every constructor grows by kDefaultDelta; a failed allocation leaves the
    // buffer empty with capacity 0.
    Buffer();
    // Capacity size, contents undefined (or every byte set to value), fill 0.
    explicit Buffer(uint32 size);
    Buffer(uint32 size, uint8 value);
    // The other's whole capacity, its fill size and growth step.
    Buffer(const Buffer& other);
    // Capacity and fill size size, the bytes copied.
    Buffer(const void* bytes, uint32 size);
    virtual ~Buffer();

    Buffer& operator=(const Buffer& other) {
        copyFrom(other);
        return *this;
    }

    uint8* getData() const { return data; }
    uint32 getCapacity() const { return memSize; }
    uint32 getUsedSize() const { return fillSize; }
    uint32 getDelta() const { return delta; }
    // 0 means the default step, taken the first time the buffer grows.
    void setDelta(uint32 newDelta) { delta = newDelta; }

    // Capacity

    // Makes the capacity exactly n (0 frees the block); the fill size is cut to
    // it. True when the buffer has a block exactly when n is not 0; when every
    // allocation fails the buffer is left empty.
    bool setCapacity(uint32 n);
    // True at once when the capacity is at least n, else setCapacity with n
    // rounded up to a multiple of the growth step.
    bool ensureCapacity(uint32 n);
    // Cuts the capacity to the fill size.
    bool shrinkToFit();
    // False (no change) when n exceeds the capacity.
    bool setUsedSize(uint32 n);
    // Sets every byte from the fill size to the capacity.
    void fillUnused(uint8 value);

    // Ownership

    // Hands the block to the caller (who frees it with free); the buffer is
    // left empty.
    uint8* detachData();
    // Takes the other's block, capacity and fill size; the other is left empty.
    // The growth step stays this buffer's.
    void moveFrom(Buffer& other) {
        if (&other == this)
            return;
        if (data)
            std::free(data);
        data = other.data;
        memSize = other.memSize;
        fillSize = other.fillSize;
        other.data = nullptr;
        other.memSize = 0;
        other.fillSize = 0;
    }
    // The other's whole capacity, fill size and growth step.
    void copyFrom(const Buffer& other);

    // Access

    // The address of the byte at index; past the capacity the address of a
    // spare byte, set to 0 on every such call.
    uint8* byteAt(uint32 index) const;
    // Copies up to n bytes from the fill size on and advances it; answers the
    // count copied.
    uint32 readBytes(void* dest, uint32 n);
    // Same capacities and the same bytes in all of it.
    bool isEqual(const Buffer& other) const;

    // Appending at the fill size (growing to the next multiple of the step);
    // false, with nothing changed, for null text or when growing fails.
    bool appendBytes(const void* bytes, uint32 count);
    bool appendByte(uint8 byte) { return appendBytes(&byte, 1); }
    bool appendChar8(char c) { return appendBytes(&c, 1); }
    // 16-bit characters go in host order.
    bool appendChar16(char16 c) { return appendBytes(&c, sizeof(c)); }
    // Text without its terminator.
    bool appendText8(const char* text);
    bool appendText16(const char16* text);
    // The string's 16-bit characters and terminator (an 8-bit string is widened).
    bool appendString(const String& string);

    // Inserting at the start; false, with nothing inserted, for null or empty
    // text or when the room cannot be made.
    bool prependText8(const char* text);
    bool prependText16(const char16* text);
    bool prependChar8(char c);
    bool prependChar16(char16 c);

    // A positive count opens a gap of count bytes at position (growing when
    // needed; contents undefined). A position at or beyond the fill size moves
    // nothing: the fill size grows by count, so the gap lies at the old end,
    // not at position, and the capacity reaches fill size + count only. A
    // negative count removes -count bytes at position, but only when the fill
    // size is greater than -count and the bytes lie within it. False when
    // growing fails, and for a count of 0 or less at a position beyond the
    // fill size.
    bool makeRoomAt(uint32 position, int32 count);
    // Copies size bytes from source to destination (overlapping ranges
    // included), growing the capacity to destination + size when needed; the
    // fill size stays. False for size 0 or a source range beyond the capacity.
    bool copyRange(uint32 source, uint32 destination, uint32 size);

    // In-place text conversion of the used bytes. widen takes them as 8-bit
    // text in the code page and leaves 16-bit text with the fill size at its
    // byte count (no terminator); narrow the reverse. Both are true at once for
    // an empty buffer and leave the buffer unchanged on failure.
    virtual bool widen(uint32 codePage);
    virtual bool narrow(uint32 codePage);

    // The whole capacity as upper-case hexadecimal digits, two per byte (8-bit
    // text); false for a buffer without a block.
    bool toHexText(String& result) const;
    // Reads pairs of hexadecimal digits into the buffer. False for null, empty
    // or odd-length text, when the block cannot be sized, or at the first
    // character that is not a digit (the bytes before it remain); on success the
    // fill size is the number of bytes.
    bool fromHexText(const char* text);

    // The stream form, in the stream's byte order: the capacity and the fill
    // size as uint32, then every byte of the capacity. Both answer whether the
    // stream took or gave all of it. Reading refuses a fill size above the
    // capacity, takes memory only as the stream delivers the bytes, and
    // changes the buffer only when the whole form was read.
    bool writeToStream(FStreamer* stream) const;
    bool readFromStream(FStreamer* stream);

protected:
    // Grows to hold count more bytes after the fill size.
    bool growFor(uint32 count);
    // Replaces the block by newData of newSize bytes holding used valid bytes.
    void replaceBlock(uint8* newData, uint32 newSize, uint32 used);

    uint8* data = nullptr;
    uint32 memSize = 0;
    uint32 fillSize = 0;
    uint32 delta = kDefaultDelta;
};

}  // namespace Kestrovan
