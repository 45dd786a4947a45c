#include "storage/fstreamproxy.h"

namespace Kestrovan {

MetaClass FStreamProxy::metaClass("FStreamProxy", nullptr, nullptr, &FStream::metaClass);

FStreamProxy::FStreamProxy(FStream* base, int64 start, int64 length, int32 flag)
    : base(base),
      start(start < 0 ? 0 : start),
      length(length < 0 ? 0 : length),
      position(0),
      flag(flag) {
    if (base)
        setByteOrder(base->getByteOrder());
}

FStreamProxy::FStreamProxy(const FStreamProxy& other)
    : FStream(other),
      base(other.base),
      start(other.start),
      length(other.length),
      position(other.position),
      flag(other.flag) {}

FStreamProxy* FStreamProxy::clone() const {
    return new FStreamProxy(*this);
}

int64 FStreamProxy::readRaw(void* buffer, int64 count) {
    if (!base)
        return -1;
    if (count <= 0 || position >= length)
        return 0;
    if (count > length - position)
        count = length - position;
    if (base->seek(start + position, kSeekSet) != start + position)
        return 0;
    int64 got = base->readRaw(buffer, count);
    if (got <= 0)
        return got;
    int64 now = base->tell();
    position = now >= start ? now - start : position + got;
    if (position > length)
        position = length;
    return got;
}

int64 FStreamProxy::writeRaw(const void*, int64) {
    return 0;
}

int64 FStreamProxy::seek(int64 offset, int32 mode) {
    if (!base)
        return -1;
    int64 from = mode == kSeekCurrent ? position : mode == kSeekEnd ? length : 0;
    // Offsets from outside are not trusted to stay in range.
    int64 target;
    if (__builtin_add_overflow(from, offset, &target))
        target = offset < 0 ? 0 : INT64_MAX - start;
    if (target < 0)
        target = 0;
    if (target > INT64_MAX - start)
        target = INT64_MAX - start;
    position = target;
    return position;
}

int64 FStreamProxy::tell() {
    return base ? position : -1;
}

}  // namespace Kestrovan
