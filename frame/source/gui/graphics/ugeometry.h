// The object forms of the geometry values: UPoint and URect (a Point and a
// Rect that containers, archives and attribute trees can hold), the growable
// polygon UPolygon and the offset-and-scale transform UTransform2D of drawing
// ports.
#pragma once

#include "base/rect.h"
#include "base/tarray.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UPoint : public CmObject, public Point {
    CMCLASS(UPoint, CmObject)

public:
    UPoint() = default;
    UPoint(int32 h, int32 v) : Point(h, v) {}
    UPoint(const Point& p) : Point(p) {}
    UPoint(const UPoint& p) : CmObject(), Point(p) {}
    UPoint& operator=(const Point& p) {
        Point::operator=(p);
        return *this;
    }
    UPoint& operator=(const UPoint& p) { return *this = static_cast<const Point&>(p); }

    // Binary: int32 h, int32 v.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "H", "V".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new UPoint(*this); }
    static FObject* create() { return new UPoint; }
};

class URect : public CmObject, public Rect {
    CMCLASS(URect, CmObject)

public:
    URect() = default;
    URect(int32 l, int32 t, int32 r, int32 b) : Rect(l, t, r, b) {}
    URect(const Rect& r) : Rect(r) {}
    URect(const URect& r) : CmObject(), Rect(r) {}
    URect& operator=(const Rect& r) {
        Rect::operator=(r);
        return *this;
    }
    URect& operator=(const URect& r) { return *this = static_cast<const Rect&>(r); }
    using CmObject::isEqual;
    using Rect::isEqual;

    // Binary: int32 top, left, bottom, right (in that order).
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "L", "T", "R", "B".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new URect(*this); }
    static FObject* create() { return new URect; }
};

// The rectangles of one redraw request (TArray<URect>): every slot of the
// block is a URect built with it (reference count 1, all edges 0); adding and
// removing assign the four edges only, and the block is exactly the capacity.
template <>
inline constexpr bool kArrayExactBlocks<URect> = true;

class UPolygon : public CmObject {
    CMCLASS(UPolygon, CmObject)

public:
    static constexpr int32 kGrowth = 512;

    // capacity int32 values (two per point); an odd or negative capacity is
    // raised to the next even, positive one.
    explicit UPolygon(int32 capacity = 48);
    UPolygon(const UPolygon& other);
    UPolygon& operator=(const UPolygon&) = delete;
    ~UPolygon() override;

    void addPoint(const Point& p);
    void grow();
    void setFirstPoint(const Point& p);
    void clear() { count = 0; }
    void offset(int32 dh, int32 dv);
    const URect& getBounds() const { return bounds; }
    void setRect(const Rect& r);

    // The number of int32 values in use and the values (h, v pairs).
    int32 getCount() const { return count; }
    int32 getPointCount() const { return count / 2; }
    int32 getCapacity() const { return capacity; }
    const int32* getPoints() const { return points; }
    Point getPoint(int32 index) const { return Point(points[2 * index], points[2 * index + 1]); }

    // Binary: int32 count, then count int32 values. A stored count above what
    // the stream still holds fails without changing the polygon.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    CmObject* clone() const override { return new UPolygon(*this); }
    static FObject* create() { return new UPolygon(48); }

private:
    void include(const Point& p);

    int32* points = nullptr;
    int32 count = 0;
    int32 capacity = 0;
    URect bounds{32000, 32000, -32000, -32000};
};

class UTransform2D : public CmObject {
    FCLASS(UTransform2D, CmObject)

public:
    UTransform2D() = default;
    explicit UTransform2D(const Point& offset) : offsetH(offset.h), offsetV(offset.v) {}

    void translate(const Point& p) {
        offsetH += p.h;
        offsetV += p.v;
    }
    void scaleBy(const Point& p) {
        scaleH *= p.h;
        scaleV *= p.v;
    }
    void reset() { offsetH = offsetV = 0, scaleH = scaleV = 1; }
    bool isIdentity() const { return !offsetH && !offsetV && scaleH == 1 && scaleV == 1; }
    // (x * scale + offset) per coordinate, multiplications by 1 skipped.
    void transformPoint(Point& p) const;
    void transformRect(Rect& r) const;
    // (x - offset) / scale per edge, the division truncating toward zero.
    void inverseRect(Rect& r) const;
    CmObject* clone() const override;

    int32 offsetH = 0;
    int32 offsetV = 0;
    int32 scaleH = 1;
    int32 scaleV = 1;
};

}  // namespace Kestrovan
