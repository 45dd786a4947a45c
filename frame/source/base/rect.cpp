/*
 * Carries out the geometry of integer points and rectangles: moving, resizing, combining, centring
 * and clipping, mostly in place. Moves end in offset and insets in insetSides, where the edges
 * change through wrapping 32-bit sums. Two edge conventions live side by side: containsPoint
 * leaves out the right and bottom edges, while clamping and line clipping count them as inside.
 * Projection and clipping compute in double and limit the value before it becomes an int32 again.
 */
#include "base/rect.h"

#include <algorithm>
#include <cmath>

namespace Kestrovan {

namespace {

// 32-bit arithmetic that wraps around like the machine's instead of
// overflowing.
int32 add(int32 a, int32 b) {
    // Signed overflow is undefined in C++, unsigned arithmetic is modular: 2147483647 + 1 becomes
    // -2147483648 here.
    return static_cast<int32>(static_cast<uint32>(a) + static_cast<uint32>(b));
}

int32 sub(int32 a, int32 b) {
    return static_cast<int32>(static_cast<uint32>(a) - static_cast<uint32>(b));
}

// Half of a signed difference, rounded toward zero.
int32 half(int32 d) {
    // Division truncates where a right shift would round down: -5 gives -2, not -3.
    return d / 2;
}

// Outcodes of the line clipper.
enum : int32 { kBelow = 1, kAbove = 2, kRightOf = 4, kLeftOf = 8 };

// Each outer side sets one bit, so a corner region sets two: for the rectangle (0, 0, 10, 10) the
// point h = 12, v = -3 gives 2 | 4 = 6. A point exactly on an edge gives 0.
int32 outcode(const Rect& r, const Point& p) {
    int32 code = 0;
    if (p.v > r.bottom)
        code |= kBelow;
    if (p.v < r.top)
        code |= kAbove;
    if (p.h > r.right)
        code |= kRightOf;
    if (p.h < r.left)
        code |= kLeftOf;
    return code;
}

// The coordinate at `at` along the axis of (a1, a2) on the line through
// (a1, b1)-(a2, b2), rounded to the nearest integer and limited to low ... high.
int32 lineCoordinate(double a1, double b1, double a2, double b2, double at, int32 low, int32 high) {
    double value = b1;
    // Equal a1 and a2 would divide by zero; b1 is kept instead. Otherwise it interpolates: from
    // (0, 0) to (100, 50), at = 60 gives 50 * 60 / 100 = 30.
    if (a2 != a1)
        value = b1 + (b2 - b1) * (at - a1) / (a2 - a1);
    value = std::round(value);
    if (!(value >= low))  // also catches a NaN
        return low;
    if (value > high)
        return high;
    return static_cast<int32>(value);
}

// Moves p onto the rectangle's edges along the line (from)-(to) until it is
// inside; false as soon as p and other lie on one outer side.
bool clipEnd(const Rect& r, Point& p, const Point& other, const Point& from, const Point& to) {
    int32 code = outcode(r, p);
    while (code != 0) {
        if (code & kBelow) {
            // Crossings are computed from the unclipped ends from and to, not from the moving
            // point, so rounding in one step does not tilt the line for the next.
            p.h = lineCoordinate(from.v, from.h, to.v, to.h, r.bottom, r.left, r.right);
            p.v = r.bottom;
        } else if (code & kAbove) {
            p.h = lineCoordinate(from.v, from.h, to.v, to.h, r.top, r.left, r.right);
            p.v = r.top;
        } else if (code & kRightOf) {
            p.v = lineCoordinate(from.h, from.v, to.h, to.v, r.right, r.top, r.bottom);
            p.h = r.right;
        } else {
            p.v = lineCoordinate(from.h, from.v, to.h, to.v, r.left, r.top, r.bottom);
            p.h = r.left;
        }
        code = outcode(r, p);
        if (code & outcode(r, other))
            return false;
    }
    return true;
}

}  // namespace

//------------------------------------------------------------------------
// Point
//------------------------------------------------------------------------

bool Point::clampInto(const Rect& rect) {
    // Clamping can place the point on the right or bottom edge, which isInside rejects: (15, -3)
    // clamped into (0, 0, 10, 10) becomes (10, 0). The result is true whether or not the point
    // moved.
    h = std::max(rect.left, std::min(h, rect.right));
    v = std::max(rect.top, std::min(v, rect.bottom));
    return true;
}

bool Point::isInside(const Rect& rect) const {
    return rect.containsPoint(*this);
}

double Point::distance(const Point& other) const {
    // The difference wraps at 32 bits before it is widened; squaring in double then cannot
    // overflow.
    double dh = sub(other.h, h);
    double dv = sub(other.v, v);
    return std::sqrt(dh * dh + dv * dv);
}

double Point::angleTo(const Point& other) const {
    double dh = sub(other.h, h);
    double dv = sub(other.v, v);
    // Only the slope counts, so opposite directions give the same angle, within -pi/2 to pi/2. A
    // vertical line divides by zero in floating point and yields plus or minus pi/2; two equal
    // points yield NaN.
    return std::atan(dv / dh);
}

Point Point::projectOnto(const Point& p, const Point& direction) {
    double dh = direction.h;
    double dv = direction.v;
    double s = dh * dh + dv * dv;
    // A zero direction has no line to project onto; the divisor 1 makes t zero and the result the
    // origin. For p = (3, 4) and direction (2, 2), t = 14 / 8 = 1.75, and 3.5 truncates to (3, 3).
    if (s == 0)
        s = 1;
    double t = (p.h * dh + p.v * dv) / s;
    auto truncated = [](double value) {
        // Out-of-range values have no int32 form: they stop at its limits.
        value = std::trunc(value);
        if (value >= 2147483647.0)
            return int32(2147483647);
        if (value <= -2147483648.0)
            return int32(-2147483647 - 1);
        return static_cast<int32>(value);
    };
    return Point(truncated(dh * t), truncated(dv * t));
}

//------------------------------------------------------------------------
// Rect
//------------------------------------------------------------------------

int32 Rect::getWidth() const {
    return sub(right, left);
}

int32 Rect::getHeight() const {
    return sub(bottom, top);
}

void Rect::moveTo(const Point& topLeft) {
    offset(sub(topLeft.h, left), sub(topLeft.v, top));
}

void Rect::offset(int32 dh, int32 dv) {
    left = add(left, dh);
    right = add(right, dh);
    top = add(top, dv);
    bottom = add(bottom, dv);
}

Rect& Rect::offsetBy(const Point& delta) {
    offset(delta.h, delta.v);
    return *this;
}

void Rect::inset(int32 d) {
    insetSides(d, d, d, d);
}

void Rect::insetXY(int32 dh, int32 dv) {
    insetSides(dh, dv, dh, dv);
}

// Positive amounts shrink and negative ones grow. Nothing stops the edges from crossing: insetting
// a width of 10 by 6 on both sides leaves left 6 and right 4, which isEmpty reports as empty.
void Rect::insetSides(int32 l, int32 t, int32 r, int32 b) {
    left = add(left, l);
    top = add(top, t);
    right = sub(right, r);
    bottom = sub(bottom, b);
}

bool Rect::containsPoint(const Point& p) const {
    // With the far edges left out, two rectangles that share an edge never both contain the same
    // point.
    return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
}

bool Rect::contains(const Rect& other) const {
    return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
}

bool Rect::overlaps(const Rect& other) const {
    return std::max(left, other.left) <= std::min(right, other.right) &&
           std::max(top, other.top) <= std::min(bottom, other.bottom);
}

bool Rect::isEmpty() const {
    return right <= left || bottom <= top;
}

bool Rect::isEqual(const Rect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

bool Rect::isNotEqual(const Rect& other) const {
    return !isEqual(other);
}

Rect& Rect::copyTo(Rect& destination) const {
    destination.copyFrom(*this);
    return destination;
}

void Rect::copyFrom(const Rect& source) {
    left = source.left;
    top = source.top;
    right = source.right;
    bottom = source.bottom;
}

bool Rect::intersect(const Rect& other) {
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    // Disjoint rectangles leave crossed edges, which are collapsed here: (0, 0, 10, 10) with (20,
    // 0, 30, 10) gives left 20 and right 10, so right becomes 20.
    if (bottom < top)
        bottom = top;
    if (right < left)
        right = left;
    return !isEmpty();
}

bool Rect::intersectInto(const Rect& other, Rect& result) const {
    // Built in a local first, so result may be this rectangle or other. Touching counts, unlike in
    // intersect: (0, 0, 10, 10) and (10, 0, 20, 10) answer true with the zero-width (10, 0, 10,
    // 10).
    Rect common(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom));
    if (common.left <= common.right && common.top <= common.bottom) {
        result = common;
        return true;
    }
    result = Rect();
    return false;
}

// An empty rectangle still contributes its edges: joining (50, 50, 60, 60) to an all-zero one
// gives (0, 0, 60, 60).
bool Rect::join(const Rect& other) {
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return !isEmpty();
}

void Rect::centerH(const Rect& other) {
    // The width must be read before left changes, since it is derived from left. A width of 15
    // centred on 0 to 10 starts at -2 and ends at 13.
    int32 width = getWidth();
    left = add(other.left, half(sub(other.getWidth(), width)));
    right = add(left, width);
}

void Rect::centerV(const Rect& other) {
    int32 height = getHeight();
    top = add(other.top, half(sub(other.getHeight(), height)));
    bottom = add(top, height);
}

void Rect::center(const Rect& other) {
    centerH(other);
    centerV(other);
}

bool Rect::moveInside(const Rect& bounds) {
    // Checking the size first means one shift per axis is enough: pulling in one side cannot push
    // the opposite one out. Within 0 to 100, a span of 90 to 120 moves by -20 to 70 to 100.
    if (getWidth() > bounds.getWidth() || getHeight() > bounds.getHeight())
        return false;
    if (left < bounds.left)
        offset(sub(bounds.left, left), 0);
    else if (right > bounds.right)
        offset(sub(bounds.right, right), 0);
    if (top < bounds.top)
        offset(0, sub(bounds.top, top));
    else if (bottom > bounds.bottom)
        offset(0, sub(bounds.bottom, bottom));
    return true;
}

bool Rect::subtract(const Rect& other) {
    if (other.contains(*this)) {
        *this = Rect();
        return false;
    }
    int32 overlapLeft = std::max(left, other.left);
    int32 overlapRight = std::min(right, other.right);
    int32 overlapTop = std::max(top, other.top);
    int32 overlapBottom = std::min(bottom, other.bottom);
    // The strict comparisons skip rectangles that merely touch. A cut needs the overlap to span
    // the full width or the full height: (0, 0, 100, 50) minus (0, 30, 100, 80) spans the width,
    // so bottom becomes 30.
    if (overlapLeft < overlapRight && overlapTop < overlapBottom) {
        if (overlapLeft == left && overlapRight == right) {
            if (top < overlapTop)
                bottom = overlapTop;
            else if (bottom > overlapBottom)
                top = overlapBottom;
        } else if (overlapTop == top && overlapBottom == bottom) {
            if (left < overlapLeft)
                right = overlapLeft;
            else if (right > overlapRight)
                left = overlapRight;
        }
    }
    return !isEmpty();
}

bool Rect::clipLine(Point& p1, Point& p2) const {
    int32 code1 = outcode(*this, p1);
    int32 code2 = outcode(*this, p2);
    if ((code1 | code2) == 0)
        return true;
    // A shared bit means that both ends lie beyond the same side, so no part of the segment can
    // reach the rectangle.
    if (code1 & code2)
        return false;
    // Copies are needed because clipEnd overwrites p1, while the second call still needs the
    // original line.
    const Point from = p1;
    const Point to = p2;
    if (!clipEnd(*this, p1, p2, from, to))
        return false;
    return clipEnd(*this, p2, p1, from, to);
}

bool Rect::clipLineXY(const Point& p1, const Point& p2) const {
    Point a = p1;
    Point b = p2;
    return clipLine(a, b);
}

}  // namespace Kestrovan
