/*
 * Stores and restores points and rectangles as binary numbers or named attributes, collects
 * polygon points in a growable array, and maps coordinates through a scale and an offset. The
 * binary forms share two helpers that answer false on a missing stream, a short transfer or an
 * archive error. A polygon is one flat array of h, v pairs, and the code that adds points goes
 * through the same growth step, which reports failure only by leaving the capacity as it was. The
 * transform scales before it shifts, so its inverse shifts back before it divides.
 */
#include "gui/graphics/ugeometry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"

namespace Kestrovan {

MetaClass UPoint::metaClass("UPoint", &UPoint::create, nullptr, &CmObject::metaClass);
MetaClass URect::metaClass("URect", &URect::create, nullptr, &CmObject::metaClass);
MetaClass UPolygon::metaClass("UPolygon", &UPolygon::create, nullptr, &CmObject::metaClass);

namespace {

// Reads count int32 values; false (values unchanged) when any is missing.
bool readInt32s(FArchive& archive, std::initializer_list<int32*> values) {
    FStream* stream = archive.getStream();
    // Values wait here until the last one has arrived, so a stream that ends after two of four
    // numbers changes nothing. The buffer bounds the list: a caller may pass at most four
    // pointers.
    int32 read[4];
    int32 n = 0;
    for (int32* value : values) {
        (void)value;
        if (!stream || !stream->readInt32(read[n++]))
            return false;
    }
    n = 0;
    for (int32* value : values) *value = read[n++];
    return archive.getError() == 0;
}

bool writeInt32s(FArchive& archive, std::initializer_list<int32> values) {
    FStream* stream = archive.getStream();
    for (int32 value : values)
        if (!stream || !stream->writeInt32(value))
            return false;
    return archive.getError() == 0;
}

}  // namespace

bool UPoint::load(FArchive& archive) {
    return readInt32s(archive, {&h, &v});
}

bool UPoint::save(FArchive& archive) {
    return writeInt32s(archive, {h, v});
}

bool UPoint::saveAttributes(FAttributes& attributes) {
    attributes.setInt64("H", h);
    attributes.setInt64("V", v);
    return true;
}

bool UPoint::loadAttributes(FAttributes& attributes) {
    attributes.getInt32("H", h);
    attributes.getInt32("V", v);
    return true;
}

bool URect::load(FArchive& archive) {
    // The order here must match save, since the stream holds four bare numbers with nothing to
    // tell the edges apart.
    return readInt32s(archive, {&top, &left, &bottom, &right});
}

bool URect::save(FArchive& archive) {
    return writeInt32s(archive, {top, left, bottom, right});
}

bool URect::saveAttributes(FAttributes& attributes) {
    attributes.setInt64("L", left);
    attributes.setInt64("T", top);
    attributes.setInt64("R", right);
    attributes.setInt64("B", bottom);
    return true;
}

bool URect::loadAttributes(FAttributes& attributes) {
    attributes.getInt32("L", left);
    attributes.getInt32("T", top);
    attributes.getInt32("R", right);
    attributes.getInt32("B", bottom);
    return true;
}

UPolygon::UPolygon(int32 requested) {
    // A point takes two slots, so the capacity is kept even: 5 becomes 6, 6 stays 6, and 0 or -3
    // becomes 2.
    capacity = requested < 2 ? 2 : (requested + 1) & ~1;
    points = new (std::nothrow) int32[capacity];
    if (!points)
        capacity = 0;
}

UPolygon::UPolygon(const UPolygon& other)
    : CmObject(), count(other.count), capacity(other.capacity), bounds(other.bounds) {
    points = capacity ? new (std::nothrow) int32[capacity] : nullptr;
    // The copy gets the full capacity but only the values in use. Without memory it becomes an
    // empty polygon with capacity 0, so no later code writes through the null pointer.
    if (points) {
        std::copy(other.points, other.points + count, points);
    } else {
        count = capacity = 0;
    }
}

UPolygon::~UPolygon() {
    delete[] points;
}

// The bounds start inverted (32000 to -32000), so the first point sets both edges: h = 10 gives
// left 10 and right 10. Later points can only widen them.
void UPolygon::include(const Point& p) {
    bounds.left = std::min(bounds.left, p.h);
    bounds.right = std::max(bounds.right, p.h);
    bounds.top = std::min(bounds.top, p.v);
    bounds.bottom = std::max(bounds.bottom, p.v);
}

void UPolygon::grow() {
    // The old block is released only after the copy, so a failed allocation leaves points, count
    // and capacity valid. Callers detect that failure by checking the capacity again.
    int32* larger = new (std::nothrow) int32[capacity + kGrowth];
    if (!larger)
        return;
    std::copy(points, points + count, larger);
    delete[] points;
    points = larger;
    capacity += kGrowth;
}

void UPolygon::addPoint(const Point& p) {
    // The default 48 slots hold 24 points; the next one needs slot 50 and grows the block to 560.
    if (count + 2 > capacity) {
        grow();
        if (count + 2 > capacity)
            return;  // no memory: the point is lost
    }
    points[count++] = p.h;
    points[count++] = p.v;
    include(p);
}

void UPolygon::setFirstPoint(const Point& p) {
    if (capacity < 2)
        return;
    count = 2;
    points[0] = p.h;
    points[1] = p.v;
    include(p);
}

void UPolygon::offset(int32 dh, int32 dv) {
    // A loaded count may be odd; testing i + 1 leaves a lone last value unmoved and keeps the
    // access inside the values in use.
    for (int32 i = 0; i + 1 < count; i += 2) {
        points[i] += dh;
        points[i + 1] += dv;
    }
}

void UPolygon::setRect(const Rect& r) {
    // The outline is closed by repeating the first corner, which makes five points or ten values.
    setFirstPoint(Point(r.left, r.top));
    addPoint(Point(r.right, r.top));
    addPoint(Point(r.right, r.bottom));
    addPoint(Point(r.left, r.bottom));
    addPoint(Point(r.left, r.top));
}

bool UPolygon::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 stored = 0;
    if (!stream || !stream->readInt32(stored))
        return true;
    if (stored < 1) {
        count = 0;
        return true;
    }
    // The count comes from outside: it must fit in what the stream holds.
    int64 left = stream->bytesLeft();
    // Widening to 64 bits keeps the product from overflowing. A negative answer from bytesLeft
    // skips this test, and the array read then decides.
    if (left >= 0 && int64(stored) * 4 > left)
        return false;
    while (capacity < stored) {
        int32 before = capacity;
        grow();
        if (capacity == before)
            return false;
    }
    if (!stream->readInt32Array(points, stored))
        return false;
    count = stored;
    return true;
}

bool UPolygon::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (stream && stream->writeInt32(count))
        stream->writeInt32Array(points, count);
    return true;
}

// With scale 2 and offset 3, 10 becomes 10 * 2 + 3 = 23.
void UTransform2D::transformPoint(Point& p) const {
    if (scaleH != 1)
        p.h *= scaleH;
    if (scaleV != 1)
        p.v *= scaleV;
    p.h += offsetH;
    p.v += offsetV;
}

void UTransform2D::transformRect(Rect& r) const {
    if (scaleH != 1)
        r.left *= scaleH, r.right *= scaleH;
    if (scaleV != 1)
        r.top *= scaleV, r.bottom *= scaleV;
    r.offset(offsetH, offsetV);
}

void UTransform2D::inverseRect(Rect& r) const {
    // The shift comes first because it was applied last: with scale 2 and offset 3, 23 goes back
    // to 20 and then 10. A scale of 0 cannot be undone, so that axis is only shifted.
    r.offset(-offsetH, -offsetV);
    if (scaleH != 1 && scaleH != 0)
        r.left /= scaleH, r.right /= scaleH;
    if (scaleV != 1 && scaleV != 0)
        r.top /= scaleV, r.bottom /= scaleV;
}

CmObject* UTransform2D::clone() const {
    auto* copy = new UTransform2D;
    copy->offsetH = offsetH;
    copy->offsetV = offsetV;
    copy->scaleH = scaleH;
    copy->scaleV = scaleV;
    return copy;
}

}  // namespace Kestrovan
