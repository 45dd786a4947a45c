/*
 * Reads and writes a section of another stream while keeping a position of its own. readRaw and
 * writeRaw both go through transfer, which cuts the count to the window, places the base stream
 * and then takes the new position from where the base stream stopped. seek changes just that
 * position, except when it must ask the base stream for its end. The base pointer is shared by
 * clones and not owned, so the base stream must outlive them.
 */
#include "storage/fstreamproxy.h"

namespace Kestrovan {

MetaClass FStreamProxy::metaClass("FStreamProxy", nullptr, nullptr, &FStream::metaClass);

FStreamProxy::FStreamProxy(FStream* base, int64 start, int64 length, int32 flag)
    : base(base),
      start(start < 0 ? 0 : start),
      length(length < 0 ? 0 : length),
      position(0),
      flag(flag) {
    if (base) {
        setByteOrder(base->getByteOrder());
        setFileType(base->getFileType());
    }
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

template <typename Transfer>
int64 FStreamProxy::transfer(int64 count, Transfer&& move) {
    if (!base || count < 0)
        return -1;
    if (count == 0)
        return 0;
    if (isBounded()) {
        if (position >= length)
            return 0;
        // With length 50 and position 40, a count of 20 becomes 10.
        if (count > length - position)
            count = length - position;
    }
    // Another user of the base stream may have moved it since the last call. If it does not land
    // on the wanted place, nothing is moved and the result is 0.
    if (base->seek(start + position, kSeekSet) != start + position)
        return 0;
    int64 done = move(count);
    if (done <= 0)
        return done;
    int64 now = base->tell();
    // If tell fails or lies before the window, the count moved is used instead.
    position = now >= start ? now - start : position + done;
    if (isBounded() && position > length)
        position = length;
    return done;
}

int64 FStreamProxy::readRaw(void* buffer, int64 count) {
    return transfer(count, [&](int64 n) { return base->readRaw(buffer, n); });
}

int64 FStreamProxy::writeRaw(const void* buffer, int64 count) {
    return transfer(count, [&](int64 n) { return base->writeRaw(buffer, n); });
}

int64 FStreamProxy::seek(int64 offset, int32 mode) {
    if (!base)
        return -1;
    int64 from = 0;
    if (mode == kSeekCurrent) {
        from = position;
    } else if (mode == kSeekEnd && isBounded()) {
        from = length;
    } else if (mode == kSeekEnd) {
        // A window to the target's end ends where the target does.
        int64 end = base->seek(offset, kSeekEnd);
        if (end < 0)
            return -1;
        // The base stream has already applied the offset, so it is cleared below: start 100 and a
        // returned 480 give position 380.
        from = end - start;
        offset = 0;
    }
    // Offsets from outside are not trusted to stay in range.
    int64 target;
    if (__builtin_add_overflow(from, offset, &target))
        target = offset < 0 ? 0 : INT64_MAX - start;
    if (target < 0)
        target = 0;
    // Keeps start + position, which transfer adds unchecked, within int64.
    if (target > INT64_MAX - start)
        target = INT64_MAX - start;
    if (isBounded() && target > length)
        target = length;
    position = target;
    return position;
}

void FStreamProxy::flush() {
    if (base)
        base->flush();
}

int64 FStreamProxy::tell() {
    return base ? position : -1;
}

}  // namespace Kestrovan
