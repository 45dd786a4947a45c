/*
 * Builds whole-stream copying, comparison, line reading and the result codes of IBStream on the
 * raw read, write, seek and tell of the concrete streams. Copies and comparisons pass through
 * 1024-byte blocks on the stack, and copyTo and compare take a short block as the end of the data.
 * A concrete stream must therefore fill each request as long as it has bytes left. The counting
 * stream at the end measures output by running the same writes without storing them.
 */
#include "containers/fstream.h"

#include <cstdint>
#include <cstring>

#include "base/fbuffer.h"

namespace Kestrovan {

MetaClass FStream::metaClass("FStream", nullptr, nullptr, &CmObject::metaClass);

FStream::FStream() : FStreamer(kBigEndian) {}

// CmObject is constructed afresh, not copied, so the new stream starts with its own reference
// count. The contents are left to the concrete class.
FStream::FStream(const FStream& other)
    : CmObject(), FStreamer(other.getByteOrder()), IBStream(), fileType(other.fileType) {}

FStream::~FStream() = default;

int32 FStream::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IBStream>(this, id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

void FStream::flush() {}

bool FStream::isValid() {
    return true;
}

void FStream::setProgressHook(UProgressHook*) {}

bool FStream::copyFrom(FStream* source, int32 count) {
    if (!source)
        return false;
    uint8 block[kCopyBlockSize];
    for (int32 left = count; left > 0;) {
        // A count of 2500 is asked for as 1024, 1024 and 452 bytes; a count of 0 or less succeeds
        // without a read.
        int32 asked = left < kCopyBlockSize ? left : kCopyBlockSize;
        int64 got = source->readRaw(block, asked);
        if (got <= 0)
            return false;
        // The write comes before the test for a short read, so bytes delivered by a source that
        // runs out are still stored although the answer is false.
        if (writeRaw(block, got) != got || got < asked)
            return false;
        left -= asked;
    }
    return true;
}

bool FStream::copyTo(FStream* destination) {
    if (!destination)
        return false;
    if (tell() != 0)
        rewind();
    uint8 block[kCopyBlockSize];
    for (;;) {
        int64 got = readRaw(block, kCopyBlockSize);
        if (got < 0)
            return false;
        if (got > 0 && destination->writeRaw(block, got) != got)
            return false;
        // When the length is an exact multiple of the block size, one more read delivers 0 bytes
        // and ends the loop here.
        if (got < kCopyBlockSize)
            return true;
    }
}

bool FStream::copyBytesTo(FStream* destination, int32 count) {
    // Going through the destination's virtual copyFrom lets a stream with a faster copy of its
    // own, such as a memory stream, use it.
    return destination && destination->copyFrom(this, count);
}

bool FStream::copyAllFrom(FStream* source) {
    return source && source->copyTo(this);
}

bool FStream::compare(FStream* other) {
    if (!other)
        return false;
    if (other->tell() != 0)
        other->rewind();
    if (tell() != 0)
        rewind();
    uint8 own[kCopyBlockSize];
    uint8 others[kCopyBlockSize];
    for (;;) {
        int64 got = readRaw(own, kCopyBlockSize);
        int64 otherGot = other->readRaw(others, kCopyBlockSize);
        // Differing counts mean that one stream ended earlier. Neither position is restored,
        // whatever the result.
        if (got != otherGot || got < 0)
            return false;
        if (std::memcmp(own, others, static_cast<size_t>(got)) != 0)
            return false;
        if (got < kCopyBlockSize)
            return true;
    }
}

int32 FStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    int64 got = readRaw(buffer, numBytes);
    if (got <= 0)
        return kResultFalse;
    if (numBytesRead)
        *numBytesRead = static_cast<int32>(got);
    return kResultOk;
}

int32 FStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    int64 written = writeRaw(buffer, numBytes);
    // Writing 0 bytes succeeds, whereas read reports kResultFalse when it gets 0 bytes.
    if (written < 0 || written < numBytes)
        return kResultFalse;
    if (numBytesWritten)
        *numBytesWritten = static_cast<int32>(written);
    return written == numBytes ? kResultOk : kResultFalse;
}

int32 FStream::seek(int64 pos, int32 mode, int64* result) {
    if (mode != kSeekCurrent && mode != kSeekEnd)
        mode = kSeekSet;
    // Two arguments select the raw seek of the concrete stream, not this method. The position is
    // passed out even when it is negative and the call answers kResultFalse.
    int64 position = seek(pos, mode);
    if (result)
        *result = position;
    return position < 0 ? kResultFalse : kResultOk;
}

int32 FStream::tell(int64* pos) {
    if (!pos)
        return kInvalidArgument;
    *pos = tell();
    return kResultOk;
}

// Finds the line's first and last byte offsets one character at a time, then seeks back and reads
// the span in one piece, so the stream must be able to seek.
bool FStream::readLine(Buffer& line, bool trim) {
    int64 position = tell();
    int64 start = -1;
    int64 end = -1;
    bool readAny = false;
    char c = 0;
    while (readChar(c)) {
        readAny = true;
        int64 at = position++;
        if (c == '\r' || c == '\n') {
            // The whole run of line ends belongs to this line; the first other
            // character is put back.
            while (readChar(c)) {
                if (c != '\r' && c != '\n') {
                    // position has counted only the line ends, so it is the offset of the
                    // character just read. Empty lines vanish in the run: "a", two line feeds and
                    // "b" give the lines "a" and "b".
                    seek(position, kSeekSet);
                    break;
                }
                position++;
            }
            break;
        }
        // Skipped blanks move neither mark, yet blanks between two kept characters stay inside the
        // span. Two spaces, "ab c" and a space give start 2, end 5 and length 4.
        if (!trim || (c != ' ' && c != '\t')) {
            if (start < 0)
                start = at;
            end = at;
        }
    }
    if (!readAny)
        return false;

    // Remembered before seeking back, so that the next call continues after the line ends.
    int64 after = tell();
    int64 length = start < 0 ? 0 : end - start + 1;
    // The limit keeps length + 1, which makes room for the closing 0 byte, from wrapping around in
    // 32 bits.
    if (length >= UINT32_MAX || !line.ensureCapacity(static_cast<uint32>(length) + 1))
        return false;
    int64 got = 0;
    if (length > 0) {
        seek(start, kSeekSet);
        got = readRaw(line.getData(), length);
        seek(after, kSeekSet);
    }
    uint32 used = got > 0 ? static_cast<uint32>(got) : 0;
    line.setUsedSize(used);
    line.getData()[used] = 0;
    return got == length;
}

int64 FStream::writeString16(const char16* text, bool terminate) {
    static const char16 zero = 0;
    int64 length = 0;
    if (text)
        while (text[length]) length++;
    int64 units = length + (terminate ? 1 : 0);
    // A null text with terminate set writes just the zero character. The stream's byte order is
    // not applied.
    return writeRaw(text ? text : &zero, units * static_cast<int64>(sizeof(char16)));
}

// FStreamCounter

FStreamCounter::FStreamCounter(const FStreamCounter& other)
    : FStream(other), size(other.size), position(other.position) {}

int64 FStreamCounter::readRaw(void*, int64) {
    return 0;
}

int64 FStreamCounter::writeRaw(const void*, int64 count) {
    // Rewriting earlier bytes does not count them twice: 100 bytes written, a seek to 40 and 10
    // more leave position 50 and size 100.
    position += count;
    if (position > size)
        size = position;
    return count;
}

int64 FStreamCounter::seek(int64 offset, int32 mode) {
    switch (mode) {
        case kSeekSet:
            position = offset;
            break;
        case kSeekCurrent:
            position += offset;
            break;
        case kSeekEnd:
            // The offset is subtracted here, so size 100 and offset 20 give 80; FMemoryStream adds
            // it instead.
            position = size - offset;
            break;
        default:
            return -1;
    }
    if (position < 0)
        position = 0;
    // Seeking beyond the end counts the gap as written, unlike in a memory stream, where a seek
    // leaves the size alone.
    if (position > size)
        size = position;
    return position;
}

// The count is lost here, so getSize must be asked before anything that rewinds, such as copyTo or
// compare.
void FStreamCounter::rewind() {
    size = 0;
    position = 0;
}

FStreamCounter* FStreamCounter::clone() const {
    return new FStreamCounter(*this);
}

}  // namespace Kestrovan
