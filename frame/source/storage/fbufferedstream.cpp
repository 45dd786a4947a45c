/*
 * Serves reads and writes of any length from one cached block, keeping its own position and size
 * instead of asking the underlying stream. Each pass of a transfer loop copies the part inside the
 * current block and then calls seek, which flushes and empties the cache on a move into another
 * block; the next pass fills it through loadBlock. A cache with fill size 0 therefore means "not
 * loaded", and a larger fill size tells how far the block holds data. Whole aligned blocks bypass
 * the cache when written.
 */
#include "storage/fbufferedstream.h"

#include <algorithm>
#include <cstring>

#include "containers/cmbuffer.h"
#include "storage/ffilestream.h"
#include "storage/uprogresshook.h"

namespace Kestrovan {

FBufferedStream::FBufferedStream() = default;

FBufferedStream::FBufferedStream(FStream* stream, int32 requested, bool writable,
                                 CmBufferPool* pool)
    : flags(writable ? kWritable : 0), pool(pool) {
    // A block of 0 bytes would divide by zero in every seek.
    int64 wanted = requested > 0 ? requested : kBlockUnit;
    if (pool) {
        // A pooled cache keeps the requested size as it is, without rounding.
        blockSize = wanted;
        pool->provide(cache, static_cast<uint32>(blockSize));
        cache.setCapacity(static_cast<uint32>(blockSize));
    } else {
        // Rounds up to whole units: 5000 gives (5000 + 4095) / 4096 = 2 units, so 8192 bytes,
        // while 4096 stays 4096.
        blockSize = (wanted + kBlockUnit - 1) / kBlockUnit * kBlockUnit;
        cache.setCapacity(static_cast<uint32>(blockSize));
    }
    cache.setUsedSize(0);
    cache.fillUnused(0);
    setStream(stream);
}

FBufferedStream::FBufferedStream(const FBufferedStream& other)
    : FStream(other),
      stream(other.stream),
      cache(other.cache),
      blockSize(other.blockSize),
      block(other.block),
      position(other.position),
      size(other.size),
      flags(other.flags),
      progressHook(other.progressHook),
      pool(other.pool) {
    if (stream)
        stream->addReference();
}

FBufferedStream::~FBufferedStream() {
    if ((flags & kWritable) && stream) {
        // Must come before setStream(nullptr), which discards the cache unwritten.
        flush();
        if (stream->isOfClass(FFileStream::kClassName, true)) {
            auto* file = static_cast<FFileStream*>(stream);
            if (file->getSize() != size)
                file->setSize(size);
        }
    }
    setStream(nullptr);
    if (pool)
        pool->giveBack(cache);
}

void FBufferedStream::setStream(FStream* newStream) {
    // The new reference comes first, so that setting the same stream again cannot drop its last
    // one.
    if (newStream)
        newStream->addReference();
    if (stream)
        stream->dropReference();
    stream = newStream;
    cache.setUsedSize(0);
    flags &= ~kChanged;
    if (!stream)
        return;
    setByteOrder(stream->getByteOrder());
    position = stream->tell();
    block = blockSize > 0 ? position / blockSize : 0;
    // The size is found by moving to the end, so the stream is put back afterwards.
    size = stream->seek(0, kSeekEnd);
    if (position != size)
        stream->seek(position, kSeekSet);
}

bool FBufferedStream::isCanceled() const {
    return progressHook && progressHook->isCanceled();
}

int64 FBufferedStream::seek(int64 offset, int32 mode) {
    switch (mode) {
        case kSeekSet:
            position = offset;
            break;
        case kSeekCurrent:
            position += offset;
            break;
        case kSeekEnd:
            position = size + offset;
            break;
        default:
            break;
    }
    if (progressHook)
        progressHook->setValue(static_cast<int32>(position));
    // flush writes to the place that block names, so block may change only after it. Going from
    // 4095 to 4096 with blocks of 4096 changes block 0 to 1. Position -1 still divides to 0, which
    // is why readRaw and writeRaw test the sign themselves.
    if (blockSize > 0 && position / blockSize != block) {
        flush();
        block = position / blockSize;
    }
    return position;
}

void FBufferedStream::flush() {
    if ((flags & kChanged) && stream) {
        // Only the bytes the cache holds: a whole block would leave zeros
        // after the last byte of a stream that cannot be cut afterwards.
        stream->seek(block * blockSize, kSeekSet);
        stream->writeRaw(cache.getData(), cache.getUsedSize());
    }
    flags &= ~kChanged;
    cache.setUsedSize(0);
    // A write may start beyond the filled part: at offset 100 of an empty block it raises the fill
    // size over bytes 0 to 99, which must then be zeros and not remains of another block.
    cache.fillUnused(0);
}

void FBufferedStream::loadBlock() {
    int64 start = block * blockSize;
    if (!stream || size <= start || start < 0)
        return;
    stream->seek(start, kSeekSet);
    // The last block is cut at the size: with 10000 bytes and blocks of 4096, block 2 starts at
    // 8192 and asks for 1808.
    int64 read = stream->readRaw(cache.getData(), std::min(blockSize, size - start));
    cache.setUsedSize(read > 0 ? static_cast<uint32>(read) : 0);
}

int64 FBufferedStream::readRaw(void* buffer, int64 count) {
    if (isCanceled())
        return -1;
    if (count <= 0 || position < 0 || blockSize <= 0)
        return 0;
    auto* out = static_cast<uint8*>(buffer);
    int64 total = 0;
    while (total < count) {
        if (cache.getUsedSize() == 0)
            loadBlock();
        int64 offset = position % blockSize;
        int64 filled = cache.getUsedSize();
        // Nothing at this offset even after loading means the data ends here, so the caller gets a
        // short count.
        if (filled <= offset)
            break;
        int64 piece = std::min(filled - offset, count - total);
        std::memcpy(out + total, cache.getData() + offset, static_cast<size_t>(piece));
        total += piece;
        seek(position + piece, kSeekSet);
    }
    return total;
}

int64 FBufferedStream::writeRaw(const void* buffer, int64 count) {
    if (isCanceled() || !(flags & kWritable) || count < 0 || position < 0 || blockSize <= 0)
        return -1;
    if (count == 0)
        return 0;
    if (!stream)
        return -1;
    if (count % blockSize == 0 && position % blockSize == 0) {
        // Changed bytes of the current block go out first; flushed later, they would overwrite the
        // newer data written here.
        flush();
        stream->seek(position, kSeekSet);
        int64 written = stream->writeRaw(buffer, count);
        seek(stream->tell(), kSeekSet);
        size = std::max(size, position);
        return written;
    }
    auto* in = static_cast<const uint8*>(buffer);
    int64 total = 0;
    while (total < count) {
        int64 offset = position % blockSize;
        // 200 bytes at position 4000 with blocks of 4096 go as 96 bytes into block 0 and, after
        // seek has flushed it, 104 into block 1.
        int64 piece = std::min(count - total, blockSize - offset);
        // A partial write keeps the rest of a block that holds data.
        if (block * blockSize < size && cache.getUsedSize() == 0)
            loadBlock();
        flags |= kChanged;
        std::memcpy(cache.getData() + offset, in + total, static_cast<size_t>(piece));
        if (cache.getUsedSize() < offset + piece)
            cache.setUsedSize(static_cast<uint32>(offset + piece));
        total += piece;
        seek(position + piece, kSeekSet);
        size = std::max(size, position);
    }
    return total;
}

FBufferedStream* FBufferedStream::clone() const {
    return new FBufferedStream(*this);
}

}  // namespace Kestrovan
