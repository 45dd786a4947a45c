/*
 * Keeps one heap block described by its capacity, its fill size and a growth step. Appends and
 * inserts reach setCapacity through growFor and ensureCapacity, which round the size up to the
 * step, while copies, range copies and hexadecimal input set an exact capacity. Throughout, the
 * fill size stays at or below the capacity, and the subtractions of one from the other rely on it.
 * The block must come from the malloc family, because it is resized with realloc and released with
 * free. Text conversion and stream reading build their result in a separate block and swap it in
 * only once it is complete.
 */
#include "base/fbuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fstreamer.h"
#include "base/fstring.h"
#include "corefoundation/hexdigits.h"

namespace Kestrovan {

namespace {

// The bytes a stream form is read in at a time: memory for a large stored
// capacity is taken as its bytes arrive, never on the word of the count.
const uint32 kReadStep = 64 * 1024;

uint32 unitCount(const char16* text) {
    uint32 count = 0;
    while (text[count]) count++;
    return count;
}

}  // namespace

Buffer::Buffer() = default;

Buffer::Buffer(uint32 size) {
    setCapacity(size);
}

Buffer::Buffer(uint32 size, uint8 value) {
    // A size of 0 succeeds without a block, so data is tested as well before it is filled.
    if (setCapacity(size) && data)
        std::memset(data, value, memSize);
}

Buffer::Buffer(const Buffer& other) {
    copyFrom(other);
}

Buffer::Buffer(const void* bytes, uint32 size) {
    // With null bytes the capacity is still set, but the contents stay undefined and the fill size
    // stays 0.
    if (setCapacity(size) && data && bytes) {
        std::memcpy(data, bytes, size);
        fillSize = size;
    }
}

Buffer::~Buffer() {
    if (data)
        std::free(data);
}

// Every change of size that keeps the contents goes through here. The block may move, so pointers
// into it taken earlier must be worked out again from an offset afterwards.
bool Buffer::setCapacity(uint32 n) {
    if (n == memSize)
        return (data != nullptr) == (n != 0);
    // Size 0 is handled apart so that realloc is never asked for 0 bytes; no block and capacity 0
    // always go together.
    if (n == 0) {
        std::free(data);
        data = nullptr;
        memSize = 0;
        fillSize = 0;
        return true;
    }
    uint8* block;
    if (!data) {
        block = static_cast<uint8*>(std::malloc(n));
    } else {
        // A failed realloc leaves the old block valid, so a fresh malloc can still be tried,
        // copying the smaller of the two sizes before the old block is freed.
        block = static_cast<uint8*>(std::realloc(data, n));
        if (!block) {
            block = static_cast<uint8*>(std::malloc(n));
            if (block) {
                std::memcpy(block, data, n < memSize ? n : memSize);
                std::free(data);
            }
        }
    }
    // When no block can be had the old one stays, with its contents.
    if (!block)
        return false;
    data = block;
    memSize = n;
    if (fillSize > n)
        fillSize = n;
    return true;
}

bool Buffer::ensureCapacity(uint32 n) {
    if (memSize >= n)
        return true;
    // A step of 0 would divide by zero below, so the default is stored on first growth.
    if (delta == 0)
        delta = kDefaultDelta;
    // Computed in 64 bits so that the sum cannot wrap. With a step of 4096, n = 5000 gives 9095 /
    // 4096 = 2 steps, so 8192 bytes; a result beyond 32 bits is refused.
    uint64 rounded = (static_cast<uint64>(n) + delta - 1) / delta * delta;
    if (rounded > UINT32_MAX)
        return false;
    return setCapacity(static_cast<uint32>(rounded));
}

// With a fill size of 0 this frees the block altogether, since the capacity becomes 0.
bool Buffer::shrinkToFit() {
    if (fillSize < memSize)
        setCapacity(fillSize);
    return true;
}

bool Buffer::setUsedSize(uint32 n) {
    if (n > memSize)
        return false;
    fillSize = n;
    return true;
}

void Buffer::fillUnused(uint8 value) {
    if (data && fillSize < memSize)
        std::memset(data + fillSize, value, memSize - fillSize);
}

// Clearing the fields gives up ownership: the destructor then finds no block, and the next append
// starts with a new one.
uint8* Buffer::detachData() {
    uint8* block = data;
    data = nullptr;
    memSize = 0;
    fillSize = 0;
    return block;
}

void Buffer::copyFrom(const Buffer& other) {
    if (&other == this)
        return;
    // When the capacity cannot be had, this buffer keeps its own bytes, fill size and growth step.
    if (!setCapacity(other.memSize))
        return;
    if (memSize)
        std::memcpy(data, other.data, memSize);
    fillSize = other.fillSize;
    delta = other.delta;
}

uint8* Buffer::byteAt(uint32 index) const {
    if (index < memSize)
        return data + index;
    // One spare byte per thread, so that threads writing it never meet.
    static thread_local uint8 spare;
    // Cleared on each call so that a value written through an earlier out-of-range address is not
    // read back.
    spare = 0;
    return &spare;
}

// Reading moves the same cursor that appending uses, so bytes just appended are read only after
// setUsedSize has moved it back. With capacity 10 and fill size 4, a request for 20 bytes copies 6
// and leaves the fill size at 10.
uint32 Buffer::readBytes(void* dest, uint32 n) {
    uint32 count = memSize - fillSize;
    if (n < count)
        count = n;
    if (count) {
        std::memcpy(dest, data + fillSize, count);
        fillSize += count;
    }
    return count;
}

// The fill sizes are not compared: two buffers with equal blocks but different cursors are equal,
// and unused bytes count too.
bool Buffer::isEqual(const Buffer& other) const {
    if (&other == this)
        return true;
    if (memSize != other.memSize)
        return false;
    return memSize == 0 || std::memcmp(data, other.data, memSize) == 0;
}

// The sum is taken in 64 bits, so a fill size near the 32-bit limit is refused instead of wrapping
// to a small capacity.
bool Buffer::growFor(uint32 count) {
    uint64 needed = static_cast<uint64>(fillSize) + count;
    if (needed > UINT32_MAX)
        return false;
    return ensureCapacity(static_cast<uint32>(needed));
}

bool Buffer::appendBytes(const void* bytes, uint32 count) {
    if (!bytes)
        return false;
    const uint8* source = static_cast<const uint8*>(bytes);
    // Bytes from our own block must be found again after it moves.
    bool own = data && source >= data && source < data + memSize;
    // The offset has to be taken before growFor, which may free the block that source points into.
    size_t offset = own ? static_cast<size_t>(source - data) : 0;
    if (!growFor(count))
        return false;
    if (own)
        source = data + offset;
    if (count) {
        // memmove, because a source inside this block may overlap the place being written. A count
        // of 0 skips it, as there may be no block at all.
        std::memmove(data + fillSize, source, count);
        fillSize += count;
    }
    return true;
}

bool Buffer::appendText8(const char* text) {
    if (!text)
        return false;
    size_t length = std::strlen(text);
    if (length > UINT32_MAX)
        return false;
    return appendBytes(text, static_cast<uint32>(length));
}

bool Buffer::appendText16(const char16* text) {
    if (!text)
        return false;
    uint64 bytes = static_cast<uint64>(unitCount(text)) * sizeof(char16);
    if (bytes > UINT32_MAX)
        return false;
    return appendBytes(text, static_cast<uint32>(bytes));
}

bool Buffer::appendString(const String& string) {
    const char16* text = string.chars16();
    // The added unit is the terminator, which is copied along with the text: a string of 3
    // characters appends 8 bytes.
    uint64 bytes = (static_cast<uint64>(unitCount(text)) + 1) * sizeof(char16);
    if (bytes > UINT32_MAX)
        return false;
    return appendBytes(text, static_cast<uint32>(bytes));
}

bool Buffer::prependText8(const char* text) {
    if (!text || !*text)
        return false;
    size_t length = std::strlen(text);
    // makeRoomAt takes a signed count, where a negative value means removal, so longer text is
    // refused before the cast. The room is made first, which moves the old bytes up and leaves the
    // gap at the start.
    if (length > INT32_MAX || !makeRoomAt(0, static_cast<int32>(length)))
        return false;
    std::memcpy(data, text, length);
    return true;
}

bool Buffer::prependText16(const char16* text) {
    if (!text || !*text)
        return false;
    uint64 bytes = static_cast<uint64>(unitCount(text)) * sizeof(char16);
    if (bytes > INT32_MAX || !makeRoomAt(0, static_cast<int32>(bytes)))
        return false;
    std::memcpy(data, text, bytes);
    return true;
}

bool Buffer::prependChar8(char c) {
    if (!makeRoomAt(0, 1))
        return false;
    data[0] = static_cast<uint8>(c);
    return true;
}

bool Buffer::prependChar16(char16 c) {
    if (!makeRoomAt(0, sizeof(c)))
        return false;
    std::memcpy(data, &c, sizeof(c));
    return true;
}

// With 10 valid bytes, position 4 and count 3, bytes 4 to 9 move to 7 to 12 and the fill size
// becomes 13. With count -3, bytes 7 to 9 move down to 4 and the fill size becomes 7.
bool Buffer::makeRoomAt(uint32 position, int32 count) {
    // A gap at or past the end moves nothing; the valid bytes still grow.
    if (count > 0) {
        if (!growFor(static_cast<uint32>(count)))
            return false;
        if (position < fillSize)
            std::memmove(data + position + count, data + position, fillSize - position);
        fillSize += static_cast<uint32>(count);
        return true;
    }
    // This must come before the removal test below, where fillSize - position would wrap for a
    // position beyond the fill size.
    if (position > fillSize)
        return false;
    if (count < 0) {
        // Negated in 64 bits, because the smallest int32 has no positive counterpart in 32 bits.
        uint32 removed = static_cast<uint32>(-static_cast<int64>(count));
        // Removing all the bytes or more does nothing, and so does a range that
        // would reach past the valid bytes.
        if (fillSize <= removed || removed > fillSize - position)
            return false;
        std::memmove(data + position, data + position + removed, fillSize - position - removed);
        fillSize -= removed;
    }
    return true;
}

bool Buffer::copyRange(uint32 source, uint32 destination, uint32 size) {
    if (size == 0 || static_cast<uint64>(source) + size > memSize)
        return false;
    uint64 end = static_cast<uint64>(destination) + size;
    if (end > UINT32_MAX)
        return false;
    // Grows to exactly the end of the range, not to a multiple of the step. Source and destination
    // are offsets, so they stay valid when the block moves.
    if (end > memSize && !setCapacity(static_cast<uint32>(end)))
        return false;
    std::memmove(data + destination, data + source, size);
    return true;
}

// Text that fills all the used bytes has no terminator to stop at, so it is copied to a string
// that supplies one. For 5 used bytes without a zero the new block has 6 units; with a zero at
// index 3 it has 5.
bool Buffer::widen(uint32 codePage) {
    if (fillSize == 0)
        return true;
    // The text ends at its zero byte or at the last used byte.
    const char* text = reinterpret_cast<const char*>(data);
    size_t textBytes = strnlen(text, fillSize);
    std::string terminated;
    if (textBytes == fillSize) {
        terminated.assign(text, textBytes);
        text = terminated.c_str();
    }
    // No code page gives more 16-bit units than bytes.
    size_t units = fillSize > textBytes ? fillSize : textBytes + 1;
    if (units * sizeof(char16) > UINT32_MAX)
        return false;
    char16* wide = static_cast<char16*>(std::malloc(units * sizeof(char16)));
    if (!wide)
        return false;
    // Starts at 1, the count for a lone terminator, so that text beginning with a zero byte skips
    // the conversion and ends with fill size 0.
    int32 converted = 1;
    wide[0] = 0;
    if (textBytes > 0)
        converted = ConstString::convertToWide(wide, text, static_cast<int32>(units), codePage);
    if (converted < 1) {
        std::free(wide);
        return false;
    }
    // The old block is released only here, after the conversion, because text may still point into
    // it. The terminator lies in the new block but is left out of the fill size.
    replaceBlock(reinterpret_cast<uint8*>(wide), static_cast<uint32>(units * sizeof(char16)),
                 static_cast<uint32>(converted - 1) * sizeof(char16));
    return true;
}

bool Buffer::narrow(uint32 codePage) {
    if (fillSize == 0)
        return true;
    // The text ends at its zero character or at the last used one.
    const char16* text = reinterpret_cast<const char16*>(data);
    // An odd last byte is half a character and is dropped by the division.
    uint32 usedUnits = fillSize / sizeof(char16);
    uint32 units = 0;
    while (units < usedUnits && text[units]) units++;
    std::u16string terminated;
    if (units == usedUnits) {
        terminated.assign(text, units);
        text = terminated.c_str();
    }
    // Sized from the measure, so that text that grows (UTF-8) is never cut.
    int32 most = units > 0 ? ConstString::convertToNarrow(nullptr, text, 0, codePage) : 0;
    if (units > 0 && most < 1)
        return false;
    // One byte more than the measure, so empty text still gets a block that holds its terminator.
    size_t size = static_cast<size_t>(most) + 1;
    char* narrowed = static_cast<char*>(std::malloc(size));
    if (!narrowed)
        return false;
    int32 converted = 1;
    narrowed[0] = 0;
    if (units > 0)
        converted =
            ConstString::convertToNarrow(narrowed, text, static_cast<int32>(size), codePage);
    if (converted < 1) {
        std::free(narrowed);
        return false;
    }
    replaceBlock(reinterpret_cast<uint8*>(narrowed), static_cast<uint32>(size),
                 static_cast<uint32>(converted - 1));
    return true;
}

// Takes ownership of newData, which must come from malloc, and used must not exceed newSize. The
// growth step is kept.
void Buffer::replaceBlock(uint8* newData, uint32 newSize, uint32 used) {
    std::free(data);
    data = newData;
    memSize = newSize;
    fillSize = used;
}

bool Buffer::toHexText(String& result) const {
    if (!data || memSize == 0)
        return false;
    static const char kDigits[] = "0123456789ABCDEF";
    uint64 length = static_cast<uint64>(memSize) * 2;
    if (length > static_cast<uint64>(ConstString::kMaxLength))
        return false;
    std::string text(static_cast<size_t>(length), '0');
    for (uint32 i = 0; i < memSize; i++) {
        // The high half of the byte comes first: 0xAF becomes "AF".
        text[i * 2] = kDigits[data[i] >> 4];
        text[i * 2 + 1] = kDigits[data[i] & 0x0F];
    }
    result.assignText8(text.c_str(), static_cast<int32>(length));
    // The length is compared to detect a string that did not take the whole text.
    return static_cast<uint64>(result.length()) == length;
}

bool Buffer::fromHexText(const char* text) {
    // Reset first, so that after any failure the buffer reports no valid bytes, even where some
    // were already decoded.
    fillSize = 0;
    if (!text)
        return false;
    size_t length = std::strlen(text);
    if (length == 0 || length % 2 != 0 || length / 2 > UINT32_MAX)
        return false;
    uint32 bytes = static_cast<uint32>(length / 2);
    if (!setCapacity(bytes))
        return false;
    for (uint32 i = 0; i < bytes; i++) {
        int high = hexDigitValue(text[i * 2]);
        int low = hexDigitValue(text[i * 2 + 1]);
        if (high < 0 || low < 0)
            return false;
        // For "1aF0" the first pair gives 1 << 4 | 10 = 0x1A and the second 0xF0.
        data[i] = static_cast<uint8>(high << 4 | low);
    }
    fillSize = bytes;
    return true;
}

// --- Stream form ----------------------------------------------------------------

bool Buffer::writeToStream(FStreamer* stream) const {
    if (!stream || !stream->writeUInt32(memSize) || !stream->writeUInt32(fillSize))
        return false;
    // The unused bytes are written too, since readFromStream expects as many bytes as the stored
    // capacity.
    return memSize == 0 || stream->writeRaw(data, memSize) == memSize;
}

bool Buffer::readFromStream(FStreamer* stream) {
    uint32 capacity = 0;
    uint32 used = 0;
    if (!stream || !stream->readUInt32(capacity) || !stream->readUInt32(used) || used > capacity)
        return false;
    Buffer loaded;
    uint32 read = 0;
    while (read < capacity) {
        // For a capacity of 200000 the reads are three of 65536 bytes and one of 3392, while the
        // block grows to 65536, 131072 and then 200000, which also serves the last read.
        uint32 step = std::min(capacity - read, kReadStep);
        // Doubling, so that a large block is not copied once per step.
        uint64 room =
            std::min<uint64>(capacity, std::max<uint64>(uint64(read) + step, uint64(read) * 2));
        if (room > loaded.memSize && !loaded.setCapacity(static_cast<uint32>(room)))
            return false;
        if (stream->readRaw(loaded.data + read, step) != step)
            return false;
        read += step;
    }
    // Set only now that the block has its full capacity; moveFrom then frees the old block and
    // keeps this buffer's growth step. On the earlier returns loaded frees what was read.
    loaded.fillSize = used;
    moveFrom(loaded);
    return true;
}

}  // namespace Kestrovan
