// Typed binary streaming. FStreamer turns a raw byte stream into typed reads
// and writes, each in the byte order chosen for the stream: characters,
// integers, floats, bools, arrays of numbers, 8-bit text with or without a
// length, 16-bit text as UTF-8 and text lines. The stream classes derive from
// it and supply the four raw operations; IBStreamer supplies them over a bare
// IBStream.
//
// A typed write is true exactly when all of the value's bytes were written, a
// typed read exactly when all of them were read. A failed read sets the value
// to 0, except the one-byte reads, which leave it as the raw read left it.
#pragma once

#include <bit>
#include <cstring>
#include <typeinfo>

#include "base/ftypes.h"

namespace Kestrovan {

class IBStream;

class FStreamer {
public:
    enum ByteOrder : int16 { kLittleEndian = 0, kBigEndian = 1 };
    enum SeekMode : int32 { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };

    explicit FStreamer(int16 byteOrder = kBigEndian) : byteOrder(byteOrder) {}
    // A copy takes the byte order; a lent window stays with its stream.
    FStreamer(const FStreamer& other) : byteOrder(other.byteOrder) {}
    FStreamer& operator=(const FStreamer& other) {
        byteOrder = other.byteOrder;
        return *this;
    }
    virtual ~FStreamer() = default;

    // The raw operations every typed one goes through. A count smaller than the
    // one asked for means failure.
    virtual int64 readRaw(void* buffer, int64 size) = 0;
    virtual int64 writeRaw(const void* buffer, int64 size) = 0;
    // Answers the new position (mode: kSeekSet, kSeekCurrent or kSeekEnd).
    virtual int64 seek(int64 position, int32 mode) = 0;
    virtual int64 tell() = 0;
    // The bytes between the position and the end, the position kept; -1 when
    // the stream cannot tell. For checking a count read from the stream
    // before it is trusted.
    int64 bytesLeft();

    // 1 (kBigEndian) is most significant byte first; any other value least
    // significant byte first.
    int16 getByteOrder() const { return byteOrder; }
    void setByteOrder(int16 order) { byteOrder = order; }

    bool writeChar(char c);
    bool readChar(char& c);
    bool writeByte(uint8 b);
    bool readByte(uint8& b);
    bool writeWideChar(char16 c) { return writeSwapped<sizeof(c)>(&c); }
    bool readWideChar(char16& c) { return readSwapped<sizeof(c)>(&c); }
    bool writeInt16(int16 value) { return writeSwapped<sizeof(value)>(&value); }
    bool readInt16(int16& value) { return readSwapped<sizeof(value)>(&value); }
    bool writeUInt16(uint16 value) { return writeSwapped<sizeof(value)>(&value); }
    bool readUInt16(uint16& value) { return readSwapped<sizeof(value)>(&value); }
    bool writeInt32(int32 value) { return writeSwapped<sizeof(value)>(&value); }
    bool readInt32(int32& value) { return readSwapped<sizeof(value)>(&value); }
    bool writeUInt32(uint32 value) { return writeSwapped<sizeof(value)>(&value); }
    bool readUInt32(uint32& value) { return readSwapped<sizeof(value)>(&value); }
    bool writeInt64(int64 value) { return writeSwapped<sizeof(value)>(&value); }
    bool readInt64(int64& value) { return readSwapped<sizeof(value)>(&value); }
    bool writeUInt64(uint64 value) { return writeSwapped<sizeof(value)>(&value); }
    bool readUInt64(uint64& value) { return readSwapped<sizeof(value)>(&value); }
    bool writeFloat(float value) { return writeSwapped<sizeof(value)>(&value); }
    bool readFloat(float& value) { return readSwapped<sizeof(value)>(&value); }
    bool writeDouble(double value) { return writeSwapped<sizeof(value)>(&value); }
    bool readDouble(double& value) { return readSwapped<sizeof(value)>(&value); }
    // A 16-bit 0 or 1; any value other than 0 reads as true.
    bool writeBool(bool value);
    bool readBool(bool& value);

    // The values one after the other, no count. A count of 0 or less does
    // nothing and is true; the first value that fails ends the operation (a
    // failed read leaves that value 0).
    bool writeInt16Array(const int16* values, int32 count);
    bool readInt16Array(int16* values, int32 count);
    bool writeUInt16Array(const uint16* values, int32 count);
    bool readUInt16Array(uint16* values, int32 count);
    bool writeInt32Array(const int32* values, int32 count);
    bool readInt32Array(int32* values, int32 count);
    bool writeUInt32Array(const uint32* values, int32 count);
    bool readUInt32Array(uint32* values, int32 count);
    bool writeInt64Array(const int64* values, int32 count);
    bool readInt64Array(int64* values, int32 count);
    bool writeUInt64Array(const uint64* values, int32 count);
    bool readUInt64Array(uint64* values, int32 count);
    bool writeFloatArray(const float* values, int32 count);
    bool readFloatArray(float* values, int32 count);
    bool writeDoubleArray(const double* values, int32 count);
    bool readDoubleArray(double* values, int32 count);

    // The text's bytes (null is the empty text), with a 0 byte after them when
    // terminate is set; answers the number of bytes written.
    int64 writeText(const char* text, bool terminate);

    // The length-prefixed form: an int32 n, then n bytes, the text and its 0
    // byte (n = length + 1); a null text is n = 0 and no bytes. True when all
    // of it was written (for null text: the length).
    bool writeLengthPrefixed(const char* text);
    // A new text (free it with free), or null for a failed length, a length
    // below 1, a length larger than the bytes that follow, or a failed
    // allocation. The text always ends with a 0 byte.
    char* readLengthPrefixed();
    // The bytes writeLengthPrefixed writes: the length + 5 (4 for null text).
    static int64 lengthPrefixedSize(const char* text);

    // The UTF-8 text form: text of characters below 128 as its bytes and a 0
    // byte; other text as the mark EF BB BF, its UTF-8 bytes and a 0 byte.
    // False, with nothing written, when the mark cannot be written.
    bool writeUtf8Text(const char16* text);
    // Reads the UTF-8 text form (up to and including its 0 byte) into dest of
    // capacity characters: from UTF-8 after the mark, else from the default
    // code page. Stores at most capacity - 1 characters and a terminator;
    // answers the number stored.
    int32 readUtf8Text(char16* dest, int32 capacity);

    // Reads bytes into dest until a '\n' or a 0 byte was stored or size bytes
    // were. A line ending in "\r\n" is cut before the '\r'; a lone '\n' stays.
    // The text is terminated inside dest (the last of size bytes becomes 0);
    // answers its length.
    int64 readTextLine(char* dest, int64 size);

    // The block of a stream that lends it for fixed-size values: the lending
    // stream keeps its own state in it. The typed reads and writes put their
    // bytes there directly while they fit (and the stream has not failed),
    // updating the position and size as the raw operations would, and call
    // the raw operations otherwise; the array forms put all their values
    // there in one pass when they fit. It is used only while the stream is
    // exactly of the lending class (and by an IBStreamer exactly of its class
    // over such a stream), so that a subclass overriding the raw operations
    // is always called.
    struct Window {
        uint8* data = nullptr;
        int64 capacity = 0;
        int64 size = 0;
        int64 position = 0;
        bool failed = false;
    };

protected:
    bool swaps() const {
        return (byteOrder == kBigEndian) != (std::endian::native == std::endian::big);
    }
    void lendWindow(Window* lent, const std::type_info& lender) {
        window = lent;
        windowLender = &lender;
        windowState = kWindowUnknown;
    }
    // Uses the window the other streamer lends its own typed values, while
    // this streamer is exactly of the borrower class: for a streamer whose
    // raw operations only forward to the other's.
    void borrowWindow(FStreamer* other, const std::type_info& borrower) {
        if (other && other->usableWindow())
            lendWindow(other->window, borrower);
    }

    // A value of size bytes, reversed when the byte order is not the host's;
    // straight into the window while it has room, read from its fields in
    // place (one step from the streamer, no pointer per field).
    template <int32 size>
    bool writeSwapped(const void* value) {
        if (windowState == kWindowLent || (window && windowIsLent())) {
            Window& block = *window;
            const int64 at = block.position;
            if (at >= 0 && at <= block.capacity - size && !block.failed && block.data) {
                uint8 bytes[size];
                std::memcpy(bytes, value, size);
                if (swaps())
                    reverse<size>(bytes);
                std::memcpy(block.data + at, bytes, size);
                const int64 end = at + size;
                block.position = end;
                if (end > block.size)
                    block.size = end;
                return true;
            }
        }
        return writeSwappedRaw(value, size);
    }
    template <int32 size>
    bool readSwapped(void* value) {
        if (windowState == kWindowLent || (window && windowIsLent())) {
            Window& block = *window;
            const int64 at = block.position;
            if (at >= 0 && at <= block.size - size && block.data) {
                uint8 bytes[size];
                std::memcpy(bytes, block.data + at, size);
                if (swaps())
                    reverse<size>(bytes);
                std::memcpy(value, bytes, size);
                block.position = at + size;
                return true;
            }
        }
        return readSwappedRaw(value, size);
    }
    // The array forms: all values straight into or out of the window in one
    // pass when they fit, else in pieces, swapped in bulk. A stream that
    // takes or gives only part of a piece ends up as it would with one call
    // per value: a value it took in part is completed when the call took at
    // least one whole value, and fails the operation otherwise.
    template <class T>
    bool writeValues(const T* values, int32 count);
    template <class T>
    bool readValues(T* values, int32 count);

    int16 byteOrder;

private:
    enum : uint8 { kWindowUnknown, kWindowLent, kWindowRefused };

    template <int32 size>
    static void reverse(uint8* bytes) {
        if constexpr (size == 2) {
            uint16 v;
            std::memcpy(&v, bytes, 2);
            v = __builtin_bswap16(v);
            std::memcpy(bytes, &v, 2);
        } else if constexpr (size == 4) {
            uint32 v;
            std::memcpy(&v, bytes, 4);
            v = __builtin_bswap32(v);
            std::memcpy(bytes, &v, 4);
        } else {
            static_assert(size == 8);
            uint64 v;
            std::memcpy(&v, bytes, 8);
            v = __builtin_bswap64(v);
            std::memcpy(bytes, &v, 8);
        }
    }
    // The value through the raw operations, swapped as the byte order asks.
    bool writeSwappedRaw(const void* value, int32 size);
    bool readSwappedRaw(void* value, int32 size);
    // Whether the stream is exactly of the lending class (found out once).
    bool windowIsLent();
    // The window while the typed values may use it, else null.
    Window* usableWindow() {
        return windowState == kWindowLent || (window && windowIsLent()) ? window : nullptr;
    }

    Window* window = nullptr;
    const std::type_info* windowLender = nullptr;
    uint8 windowState = kWindowUnknown;
};

// The adapter for code that holds only an IBStream: the raw operations forward
// to the stream (no reference is taken; the stream outlives the streamer). The
// stream's result codes are not looked at, only the counts and positions it
// reports.
class IBStreamer : public FStreamer {
public:
    // Over a stream that lends its block to its own typed values (a memory
    // stream), the typed values here use that block too.
    explicit IBStreamer(IBStream* stream, int16 byteOrder = kBigEndian);

    IBStream* getStream() const { return stream; }

    // Counts go to the stream cut to the int32 range; 0 when it reports none.
    int64 readRaw(void* buffer, int64 size) override;
    int64 writeRaw(const void* buffer, int64 size) override;
    // -1 when the stream reports no position.
    int64 seek(int64 position, int32 mode) override;
    // 0 when the stream reports no position.
    int64 tell() override;

protected:
    IBStream* stream;
};

// The size of a chunk, written before it: beginWrite leaves an int32 0 as a
// placeholder and endWrite fills in the bytes written after it; beginRead reads
// the size and remembers where the chunk ends.
struct StreamSizeMark {
    explicit StreamSizeMark(FStreamer* streamer) : streamer(streamer) {}

    void beginWrite();
    // 0 and nothing done when no write was begun (the position is negative).
    int32 endWrite();
    // The size (0 when it cannot be read).
    int32 beginRead();

    FStreamer* streamer;
    int64 position = -1;
};

}  // namespace Kestrovan
