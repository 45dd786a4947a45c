#include "base/fstreamer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "base/fbuffer.h"
#include "base/fstring.h"
#include "base/ibstream.h"

namespace Kestrovan {

namespace {

const uint8 kUtf8Mark[3] = {0xEF, 0xBB, 0xBF};

// Length-prefixed text is read in pieces of at most this size, so that a
// length larger than what the stream holds never allocates it all.
constexpr int64 kLengthPrefixedPiece = 64 * 1024;

}  // namespace

// FStreamer

bool FStreamer::writeSwappedRaw(const void* value, int32 size) {
    uint8 bytes[8];
    std::memcpy(bytes, value, size_t(size));
    if (swaps())
        std::reverse(bytes, bytes + size);
    return writeRaw(bytes, size) == size;
}

bool FStreamer::readSwappedRaw(void* value, int32 size) {
    uint8 bytes[8];
    if (readRaw(bytes, size) != size) {
        std::memset(value, 0, size_t(size));
        return false;
    }
    if (swaps())
        std::reverse(bytes, bytes + size);
    std::memcpy(value, bytes, size_t(size));
    return true;
}

bool FStreamer::windowIsLent() {
    if (windowState == kWindowUnknown)
        windowState = typeid(*this) == *windowLender ? kWindowLent : kWindowRefused;
    return windowState == kWindowLent;
}

int64 FStreamer::bytesLeft() {
    int64 at = tell();
    if (at < 0)
        return -1;
    int64 end = seek(0, kSeekEnd);
    seek(at, kSeekSet);
    return end < 0 ? -1 : end - at;
}

bool FStreamer::writeChar(char c) {
    return writeRaw(&c, 1) == 1;
}
bool FStreamer::readChar(char& c) {
    return readRaw(&c, 1) == 1;
}
bool FStreamer::writeByte(uint8 b) {
    return writeRaw(&b, 1) == 1;
}
bool FStreamer::readByte(uint8& b) {
    return readRaw(&b, 1) == 1;
}

bool FStreamer::writeBool(bool value) {
    return writeInt16(value ? 1 : 0);
}

bool FStreamer::readBool(bool& value) {
    int16 raw = 0;
    bool ok = readInt16(raw);
    value = raw != 0;
    return ok;
}

namespace {

// Values go to the stream in pieces of this many bytes.
constexpr int32 kArrayPiece = 16384;

// The unsigned integer of each value size, for swapping whole values.
template <int32 size>
using UnitOf = std::conditional_t<size == 2, uint16, std::conditional_t<size == 4, uint32, uint64>>;

template <int32 size>
inline UnitOf<size> swapped(UnitOf<size> v) {
    if constexpr (size == 2)
        return __builtin_bswap16(v);
    else if constexpr (size == 4)
        return __builtin_bswap32(v);
    else
        return __builtin_bswap64(v);
}

// Copies count values of type T from source to dest, each with its bytes
// reversed, in one pass (dest may be source).
template <class T>
inline void copyReversed(uint8* dest, const uint8* source, int32 count) {
    constexpr int32 kSize = sizeof(T);
    for (const uint8* end = source + size_t(count) * kSize; source != end;
         source += kSize, dest += kSize) {
        UnitOf<kSize> v;
        std::memcpy(&v, source, kSize);
        v = swapped<kSize>(v);
        std::memcpy(dest, &v, kSize);
    }
}

// Whether the byte ranges share a byte.
inline bool overlap(const void* a, const void* b, int64 size) {
    const auto first = reinterpret_cast<uintptr_t>(a);
    const auto second = reinterpret_cast<uintptr_t>(b);
    return first < second + uint64(size) && second < first + uint64(size);
}

// Copies count values of type T from source to dest, reversing each value's
// bytes when swapping (the ranges do not overlap). Kept out of line: inside
// the array forms the loop would share its registers with their piece loops.
template <class T>
[[gnu::noinline]] void copyValues(uint8* dest, const uint8* source, int32 count, bool swapping) {
    if (swapping)
        copyReversed<T>(dest, source, count);
    else
        std::memcpy(dest, source, size_t(count) * sizeof(T));
}

}  // namespace

template <class T>
bool FStreamer::writeValues(const T* values, int32 count) {
    constexpr int32 kSize = sizeof(T);
    if (Window* block = count > 0 && values ? usableWindow() : nullptr) {
        // All values fit the block: written where writeRaw would put them.
        const int64 at = block->position;
        const int64 want = int64(count) * kSize;
        if (at >= 0 && at <= block->capacity - want && !block->failed && block->data &&
            !overlap(block->data + at, values, want)) {
            copyValues<T>(block->data + at, reinterpret_cast<const uint8*>(values), count, swaps());
            block->position = at + want;
            if (block->position > block->size)
                block->size = block->position;
            return true;
        }
    }
    alignas(T) uint8 piece[kArrayPiece];
    const bool swapping = swaps();
    int32 i = 0;
    while (i < count) {
        int32 n = std::min(count - i, kArrayPiece / kSize);
        const uint8* bytes = reinterpret_cast<const uint8*>(values + i);
        if (swapping) {
            copyReversed<T>(piece, bytes, n);
            bytes = piece;
        }
        int64 want = int64(n) * kSize;
        int64 written = writeRaw(bytes, want);
        if (written == want) {
            i += n;
            continue;
        }
        // The stream took part of the piece. Less than one value is what one
        // write per value would have met too: that value fails. Otherwise the
        // values it took whole stand, the one it took part of is completed,
        // and the rest follow in pieces again.
        written = std::clamp<int64>(written, 0, want);
        if (written < kSize)
            return false;
        i += static_cast<int32>(written / kSize);
        int32 part = static_cast<int32>(written % kSize);
        if (part) {
            if (writeRaw(bytes + written, kSize - part) != kSize - part)
                return false;
            i++;
        }
    }
    return true;
}

template <class T>
bool FStreamer::readValues(T* values, int32 count) {
    constexpr int32 kSize = sizeof(T);
    constexpr int32 kPieceValues = 4 * kArrayPiece / kSize;
    const bool swapping = swaps();
    if (Window* block = count > 0 && values ? usableWindow() : nullptr) {
        // All values are in the block: read from where readRaw would take them.
        const int64 at = block->position;
        const int64 want = int64(count) * kSize;
        if (at >= 0 && at <= block->size - want && block->data &&
            !overlap(block->data + at, values, want)) {
            copyValues<T>(reinterpret_cast<uint8*>(values), block->data + at, count, swapping);
            block->position = at + want;
            return true;
        }
    }
    int32 i = 0;
    while (i < count) {
        int32 n = std::min(count - i, kPieceValues);
        uint8* bytes = reinterpret_cast<uint8*>(values + i);
        int64 want = int64(n) * kSize;
        int64 got = std::clamp<int64>(readRaw(bytes, want), 0, want);
        int32 whole = static_cast<int32>(got / kSize);
        if (swapping)
            copyReversed<T>(bytes, bytes, whole);
        i += whole;
        if (got == want)
            continue;
        // A short read. Less than one value is what one read per value would
        // have met too: that value is 0 and the read fails. Otherwise the
        // value read in part is completed (0 and failure when it cannot be)
        // and the rest follow in pieces again.
        uint8* value = bytes + size_t(whole) * kSize;
        int32 part = static_cast<int32>(got % kSize);
        if (whole == 0 || (part && readRaw(value + part, kSize - part) != kSize - part)) {
            std::memset(value, 0, kSize);
            return false;
        }
        if (part) {
            if (swapping)
                reverse<kSize>(value);
            i++;
        }
    }
    return true;
}

#define KESTROVAN_STREAM_ARRAY(Name, T)                                \
    bool FStreamer::write##Name##Array(const T* values, int32 count) { \
        return writeValues(values, count);                             \
    }                                                                  \
    bool FStreamer::read##Name##Array(T* values, int32 count) {        \
        return readValues(values, count);                              \
    }

KESTROVAN_STREAM_ARRAY(Int16, int16)
KESTROVAN_STREAM_ARRAY(UInt16, uint16)
KESTROVAN_STREAM_ARRAY(Int32, int32)
KESTROVAN_STREAM_ARRAY(UInt32, uint32)
KESTROVAN_STREAM_ARRAY(Int64, int64)
KESTROVAN_STREAM_ARRAY(UInt64, uint64)
KESTROVAN_STREAM_ARRAY(Float, float)
KESTROVAN_STREAM_ARRAY(Double, double)

#undef KESTROVAN_STREAM_ARRAY

int64 FStreamer::writeText(const char* text, bool terminate) {
    if (!text)
        text = "";
    int64 size = static_cast<int64>(std::strlen(text)) + (terminate ? 1 : 0);
    return size > 0 ? writeRaw(text, size) : 0;
}

bool FStreamer::writeLengthPrefixed(const char* text) {
    if (!text)
        return writeInt32(0);
    size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(INT32_MAX))
        return false;
    int32 n = static_cast<int32>(length) + 1;
    return writeInt32(n) && writeRaw(text, n) == n;
}

char* FStreamer::readLengthPrefixed() {
    int32 n = 0;
    if (!readInt32(n) || n < 1)
        return nullptr;
    // Grown piece by piece as the bytes arrive: a length larger than what the
    // stream holds fails before it is allocated.
    char* text = nullptr;
    int64 have = 0;
    while (have < n) {
        int64 piece = n - have < kLengthPrefixedPiece ? n - have : kLengthPrefixedPiece;
        char* grown = static_cast<char*>(std::realloc(text, static_cast<size_t>(have + piece)));
        if (!grown || readRaw(grown + have, piece) != piece) {
            std::free(grown ? grown : text);
            return nullptr;
        }
        text = grown;
        have += piece;
    }
    text[n - 1] = 0;
    return text;
}

int64 FStreamer::lengthPrefixedSize(const char* text) {
    return text ? static_cast<int64>(std::strlen(text)) + 5 : 4;
}

bool FStreamer::writeUtf8Text(const char16* text) {
    static const char16 kEmpty[1] = {0};
    if (!text)
        text = kEmpty;
    bool ascii = true;
    size_t units = 0;
    for (; text[units]; units++)
        if (text[units] >= 128)
            ascii = false;
    if (ascii) {
        std::string bytes(units + 1, '\0');
        for (size_t i = 0; i < units; i++) bytes[i] = static_cast<char>(text[i]);
        return writeRaw(bytes.data(), static_cast<int64>(bytes.size())) ==
               static_cast<int64>(bytes.size());
    }
    if (writeRaw(kUtf8Mark, sizeof(kUtf8Mark)) != sizeof(kUtf8Mark))
        return false;
    int32 most = ConstString::convertToNarrow(nullptr, text, 0, 65001);
    if (most < 1)
        return false;
    std::string utf8(static_cast<size_t>(most) + 1, '\0');
    int32 converted = ConstString::convertToNarrow(utf8.data(), text, most + 1, 65001);
    return converted > 0 && writeRaw(utf8.data(), converted) == converted;
}

int32 FStreamer::readUtf8Text(char16* dest, int32 capacity) {
    bool stores = dest && capacity > 0;
    if (stores)
        dest[0] = 0;
    Buffer bytes;
    bytes.setDelta(1024);
    uint8 byte = 1;
    while (byte != 0 && readRaw(&byte, 1) == 1)
        if (!bytes.appendByte(byte))
            break;
    if (!stores || bytes.getUsedSize() < 2)
        return 0;
    // A text cut short by the end of the stream still ends with a 0 byte.
    if (*bytes.byteAt(bytes.getUsedSize() - 1) != 0 && !bytes.appendByte(0))
        return 0;
    const char* text = reinterpret_cast<const char*>(bytes.getData());
    uint32 codePage = 0;
    if (bytes.getUsedSize() >= 3 && std::memcmp(text, kUtf8Mark, sizeof(kUtf8Mark)) == 0) {
        text += sizeof(kUtf8Mark);
        codePage = 65001;
    }
    ConstString::convertToWide(dest, text, capacity, codePage);
    dest[capacity - 1] = 0;
    int32 length = 0;
    while (dest[length]) length++;
    return length;
}

int64 FStreamer::readTextLine(char* dest, int64 size) {
    if (!dest || size < 1)
        return 0;
    int64 stored = 0;
    while (stored < size) {
        char c;
        if (readRaw(&c, 1) != 1)
            break;
        dest[stored++] = c;
        if (c == '\n' || c == 0)
            break;
    }
    if (stored >= 2 && dest[stored - 1] == '\n' && dest[stored - 2] == '\r')
        dest[stored - 2] = 0;
    if (stored == size)
        dest[size - 1] = 0;
    else
        dest[stored] = 0;
    return static_cast<int64>(strnlen(dest, static_cast<size_t>(size)));
}

// IBStreamer

namespace {

// The streamer a stream is, or null. The cast across the stream's classes
// costs as much as streaming a few hundred values, so each thread remembers
// where the streamer lies in the last class of stream it met.
FStreamer* streamerOf(IBStream* stream) {
    if (!stream)
        return nullptr;
    struct Layout {
        const std::type_info* type = nullptr;
        ptrdiff_t interfaceAt = 0;
        ptrdiff_t streamerAt = -1;
    };
    static thread_local Layout known;
    char* object = static_cast<char*>(dynamic_cast<void*>(stream));
    const std::type_info* type = &typeid(*stream);
    const ptrdiff_t interfaceAt = reinterpret_cast<char*>(stream) - object;
    if (known.type != type || known.interfaceAt != interfaceAt) {
        FStreamer* streamer = dynamic_cast<FStreamer*>(stream);
        known = {type, interfaceAt, streamer ? reinterpret_cast<char*>(streamer) - object : -1};
    }
    return known.streamerAt < 0 ? nullptr : reinterpret_cast<FStreamer*>(object + known.streamerAt);
}

}  // namespace

IBStreamer::IBStreamer(IBStream* stream, int16 byteOrder) : FStreamer(byteOrder), stream(stream) {
    // A stream that lends its block answers read and write with its raw
    // operations: the typed values here may use the block as the stream's own do.
    borrowWindow(streamerOf(stream), typeid(IBStreamer));
}

namespace {

int32 streamCount(int64 size) {
    if (size <= 0)
        return 0;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32>(size);
}

}  // namespace

int64 IBStreamer::readRaw(void* buffer, int64 size) {
    int32 count = 0;
    if (stream)
        stream->read(buffer, streamCount(size), &count);
    return count;
}

int64 IBStreamer::writeRaw(const void* buffer, int64 size) {
    int32 count = 0;
    if (stream)
        stream->write(const_cast<void*>(buffer), streamCount(size), &count);
    return count;
}

int64 IBStreamer::seek(int64 position, int32 mode) {
    int64 result = -1;
    if (stream)
        stream->seek(position, mode, &result);
    return result;
}

int64 IBStreamer::tell() {
    int64 position = 0;
    if (stream)
        stream->tell(&position);
    return position;
}

// StreamSizeMark

void StreamSizeMark::beginWrite() {
    position = streamer->tell();
    streamer->writeInt32(0);
}

int32 StreamSizeMark::endWrite() {
    if (position < 0)
        return 0;
    int64 end = streamer->tell();
    int32 size = static_cast<int32>(end - position - 4);
    streamer->seek(position, FStreamer::kSeekSet);
    streamer->writeInt32(size);
    streamer->seek(end, FStreamer::kSeekSet);
    return size;
}

int32 StreamSizeMark::beginRead() {
    position = streamer->tell();
    int32 size = 0;
    streamer->readInt32(size);
    position += static_cast<int64>(size) + 4;
    return size;
}

}  // namespace Kestrovan
