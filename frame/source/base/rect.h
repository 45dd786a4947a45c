// Rect and Point: the integer rectangle and point records of the user
// interface, with the geometry that views, layouts and drawing share.
//
// A rectangle covers the points with left <= h < right and top <= v < bottom;
// v grows downwards. Coordinates are plain 32-bit integers: sums and
// differences wrap around instead of being checked.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

struct Rect;

struct Point {
    int32 h = 0;
    int32 v = 0;

    constexpr Point() = default;
    constexpr Point(int32 h, int32 v) : h(h), v(v) {}

    // Limits h to left ... right and v to top ... bottom, both ends included.
    bool clampInto(const Rect& rect);
    bool isInside(const Rect& rect) const;
    double distance(const Point& other) const;
    // Arc tangent, in radians, of the slope towards the other point.
    double angleTo(const Point& other) const;
    // Projection of p onto the line through the origin in the direction d,
    // each coordinate truncated toward zero.
    static Point projectOnto(const Point& p, const Point& direction);

    bool operator==(const Point& other) const = default;
};

struct Rect {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int32 left, int32 top, int32 right, int32 bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    int32 getWidth() const;
    int32 getHeight() const;

    // Moves the top-left corner to the point, keeping the size.
    void moveTo(const Point& topLeft);
    void offset(int32 dh, int32 dv);
    Rect& offsetBy(const Point& delta);
    void inset(int32 d);
    void insetXY(int32 dh, int32 dv);
    void insetSides(int32 l, int32 t, int32 r, int32 b);

    bool containsPoint(const Point& p) const;
    // True when the other rectangle lies within this one; edges may coincide.
    bool contains(const Rect& other) const;
    // Rectangles that only touch overlap too.
    bool overlaps(const Rect& other) const;
    bool isEmpty() const;
    bool isEqual(const Rect& other) const;
    bool isNotEqual(const Rect& other) const;

    Rect& copyTo(Rect& destination) const;
    void copyFrom(const Rect& source);

    // Keeps the common part; an empty result has zero size at the inner
    // left/top edge. True when the result is not empty.
    bool intersect(const Rect& other);
    // The common part into result: true when it has no negative size (a zero
    // width or height counts); otherwise result is all zero and false.
    bool intersectInto(const Rect& other, Rect& result) const;
    // Grows to cover the other rectangle too, even an empty one. True when the
    // result is not empty.
    bool join(const Rect& other);

    void centerH(const Rect& other);
    void centerV(const Rect& other);
    void center(const Rect& other);
    // Moves the rectangle, keeping its size, so that it lies within the bounds;
    // false, with no change, when it is wider or taller than the bounds.
    bool moveInside(const Rect& bounds);
    // Cuts off the part that the other rectangle covers when what is left is
    // one rectangle (for a hole or a corner nothing changes). A rectangle
    // wholly covered becomes all zero. True when the rest is not empty.
    bool subtract(const Rect& other);
    // Clips the segment p1-p2 to the closed rectangle (points on the right and
    // bottom edges count as inside). False when nothing of it is inside; the
    // points may then have been moved partly.
    bool clipLine(Point& p1, Point& p2) const;
    // clipLine on copies: the points are not changed.
    bool clipLineXY(const Point& p1, const Point& p2) const;

    bool operator==(const Rect& other) const = default;
};

// a + b worked out in 64 bits and held within the int32 range: for sums of
// stored or described coordinates (a "*" size is 2147483647), where wrapping
// round would put a far edge on the wrong side.
constexpr int32 saturatedSum(int64 a, int64 b) {
    const int64 sum = a + b;
    return sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : int32(sum);
}

}  // namespace Kestrovan
