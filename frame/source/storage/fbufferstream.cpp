/*
 * Translates stream calls into changes of a Buffer's fill size and capacity, with no position of
 * its own. Whatever else moves the fill size, a clone included, moves this stream too. Since
 * reading ends at the capacity and not at the last byte written, the capacity decides how much can
 * be read.
 */
#include "storage/fbufferstream.h"

#include <cstdint>

#include "base/fbuffer.h"

namespace Kestrovan {

MetaClass FBufferStream::metaClass("FBufferStream", &FBufferStream::create, nullptr,
                                   &FStream::metaClass);

FBufferStream::FBufferStream(Buffer* buffer) : buffer(buffer) {}

FObject* FBufferStream::create() {
    return new FBufferStream;
}

// Only the pointer is handed on, so a seek in the copy also moves the original.
FBufferStream* FBufferStream::clone() const {
    auto* copy = new FBufferStream(buffer);
    copy->setFileType(fileType);
    copy->setByteOrder(getByteOrder());
    return copy;
}

void FBufferStream::rewind() {
    if (buffer)
        buffer->setUsedSize(0);
}

int64 FBufferStream::readRaw(void* bytes, int64 count) {
    if (!buffer)
        return 0;
    uint32 at = buffer->getUsedSize();
    uint32 end = buffer->getCapacity();
    // Tested before count, so even a request for 0 bytes at the end starts the stream over.
    if (at >= end) {
        buffer->setUsedSize(0);
        return 0;
    }
    if (count <= 0 || !bytes)
        return 0;
    if (count > end - at)
        count = end - at;
    return buffer->readBytes(bytes, static_cast<uint32>(count));
}

int64 FBufferStream::writeRaw(const void* bytes, int64 count) {
    if (!buffer || count <= 0)
        return 0;
    // The limit is checked before the cast, which would turn a count of 2^32 + 1 into 1.
    if (count > UINT32_MAX || !buffer->appendBytes(bytes, static_cast<uint32>(count)))
        return 0;
    return count;
}

int64 FBufferStream::seek(int64 offset, int32 mode) {
    if (!buffer)
        return 0;
    int64 at = buffer->getUsedSize();
    int64 capacity = buffer->getCapacity();
    int64 target = 0;
    switch (mode) {
        case kSeekSet:
            target = offset;
            break;
        case kSeekCurrent:
            target = at + offset;
            break;
        case kSeekEnd:
            // The offset is subtracted: with capacity 100, an offset of 10 leads to 90 and a
            // negative one is refused.
            target = capacity - offset;
            if (target >= 0 && target <= capacity)
                buffer->setUsedSize(static_cast<uint32>(target));
            return buffer->getUsedSize();
        default:
            return at;
    }
    if (target < 0 || target > UINT32_MAX)
        return at;
    // The fill size moves only once the buffer has room for it; if growing fails, the old position
    // is answered.
    if (buffer->ensureCapacity(static_cast<uint32>(target)))
        buffer->setUsedSize(static_cast<uint32>(target));
    return buffer->getUsedSize();
}

int64 FBufferStream::tell() {
    return buffer ? buffer->getUsedSize() : 0;
}

}  // namespace Kestrovan
