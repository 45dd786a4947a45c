/*
 * Reads a stream in blocks, so that many small reads cost few calls to it. position is where the
 * caller stands, offset the place in the cached block and remaining the bytes there not yet read;
 * the underlying stream stands ahead of position by remaining. The stream must therefore not be
 * moved by others while this reader is in use.
 */
#include "storage/fblockstreamreader.h"

#include <algorithm>
#include <cstring>

namespace Kestrovan {

namespace {
constexpr int32 kDefaultBlockSize = 4096;
}

FBlockStreamReader::FBlockStreamReader() = default;

FBlockStreamReader::FBlockStreamReader(FStream* stream, int32 blockSize) : stream(stream) {
    if (stream) {
        stream->addReference();
        // Reading starts where the stream stands, not at its beginning.
        position = stream->tell();
    }
    cache.setCapacity(static_cast<uint32>(blockSize > 0 ? blockSize : kDefaultBlockSize));
}

FBlockStreamReader::FBlockStreamReader(const FBlockStreamReader& other)
    : FStream(other),
      stream(other.stream),
      cache(other.cache),
      position(other.position),
      offset(other.offset),
      remaining(other.remaining) {
    if (stream)
        stream->addReference();
}

FBlockStreamReader::~FBlockStreamReader() {
    if (stream)
        stream->dropReference();
}

int64 FBlockStreamReader::readRaw(void* buffer, int64 count) {
    int32 wanted = static_cast<int32>(count);
    if (wanted <= 0)
        return 0;
    auto* out = static_cast<uint8*>(buffer);
    // With 4096-byte blocks, 100 bytes remaining and 5000 wanted, 100 come from the cache, 4096 go
    // straight into the buffer, and a refill supplies the last 804, leaving offset 804 and
    // remaining 3292.
    int32 total = std::min(wanted, remaining);
    std::memcpy(out, cache.getData() + offset, static_cast<size_t>(total));
    offset += total;
    remaining -= total;
    wanted -= total;
    const int32 blockSize = static_cast<int32>(cache.getCapacity());
    bool ended = !stream;
    // Whole blocks bypass the cache, which is used up by now, since wanted is still above 0.
    while (!ended && wanted >= blockSize) {
        int64 read = stream->readRaw(out + total, blockSize);
        if (read <= 0) {
            ended = true;
            break;
        }
        total += static_cast<int32>(read);
        wanted -= static_cast<int32>(read);
    }
    while (!ended && wanted > 0) {
        int64 read = stream->readRaw(cache.getData(), blockSize);
        // End and error both stop the loop; the bytes gathered so far are still returned.
        if (read <= 0)
            break;
        int32 piece = std::min(wanted, static_cast<int32>(read));
        std::memcpy(out + total, cache.getData(), static_cast<size_t>(piece));
        offset = piece;
        remaining = static_cast<int32>(read) - piece;
        total += piece;
        wanted -= piece;
    }
    position += total;
    return total;
}

int64 FBlockStreamReader::writeRaw(const void*, int64) {
    return 0;
}

int64 FBlockStreamReader::seek(int64 distance, int32 mode) {
    // Seeking from the end is refused with -1, as is a target before 0.
    if (mode != kSeekSet && mode != kSeekCurrent)
        return -1;
    int64 target = mode == kSeekSet ? distance : position + distance;
    if (target < 0)
        return -1;
    int64 delta = target - position;
    // After the read traced above, any move from -804 to 3292 only shifts offset and remaining,
    // without a call to the stream.
    if (delta >= -static_cast<int64>(offset) && delta <= remaining) {
        offset += static_cast<int32>(delta);
        remaining -= static_cast<int32>(delta);
        position = target;
        return position;
    }
    if (stream)
        stream->seek(target, kSeekSet);
    position = target;
    remaining = 0;
    return position;
}

void FBlockStreamReader::flush() {
    remaining = 0;
    if (!stream)
        return;
    stream->flush();
    position = stream->tell();
}

FBlockStreamReader* FBlockStreamReader::clone() const {
    return new FBlockStreamReader(*this);
}

}  // namespace Kestrovan
