/*
 * Checks the integer geometry of Rect and Point: containment, moving, insetting, combining,
 * centring, subtracting, line clipping and a few point calculations. Operations mostly change the
 * rectangle in place and return whether the result is usable, so the tests check both the answer
 * and the sides left behind. Edge rules differ between operations: point containment leaves out
 * the right and bottom edges, while overlap, clamping and line clipping include them. Small
 * numbers are used so that each rounding can be followed by hand.
 */
#include "base/rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <numbers>
#include <ostream>

namespace Kestrovan {
// Readable failures for the records.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
// GoogleTest finds these printers by argument-dependent lookup, so they must stay in the namespace
// of Rect and Point.
void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.h << ", " << p.v << ")";
}
}  // namespace Kestrovan

using namespace Kestrovan;

TEST(Rect, ContainsPointsOfTheHalfOpenArea) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint(Point(0, 0)));
    EXPECT_TRUE(r.containsPoint(Point(9, 9)));
    EXPECT_FALSE(r.containsPoint(Point(10, 5)));
    EXPECT_FALSE(r.containsPoint(Point(5, 10)));
    EXPECT_FALSE(r.containsPoint(Point(-1, 5)));
    EXPECT_TRUE(Point(9, 9).isInside(r));
    EXPECT_FALSE(Point(10, 5).isInside(r));
}

TEST(Rect, ContainsAndOverlapsCountSharedEdges) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(r.contains(Rect(2, 2, 8, 8)));
    EXPECT_FALSE(r.contains(Rect(2, 2, 11, 8)));
    // Sharing the edge at 10 is enough to overlap, although containsPoint would refuse a point on
    // that edge.
    EXPECT_TRUE(r.overlaps(Rect(10, 0, 20, 10)));  // touching
    EXPECT_TRUE(r.overlaps(Rect(5, 5, 15, 15)));
    EXPECT_FALSE(r.overlaps(Rect(11, 0, 20, 10)));
    EXPECT_FALSE(r.overlaps(Rect(0, 11, 10, 20)));
}

TEST(Rect, EmptinessAndEquality) {
    EXPECT_FALSE(Rect(0, 0, 1, 1).isEmpty());
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    // The height is 4 - 5 = -1; a negative size counts as empty just like zero.
    EXPECT_TRUE(Rect(0, 5, 5, 4).isEmpty());
    EXPECT_TRUE(Rect(1, 2, 3, 4).isEqual(Rect(1, 2, 3, 4)));
    // Each of these differs from the original in exactly one side, so a comparison that skips a
    // side is caught.
    for (const Rect& other :
         {Rect(0, 2, 3, 4), Rect(1, 0, 3, 4), Rect(1, 2, 0, 4), Rect(1, 2, 3, 0)}) {
        EXPECT_FALSE(Rect(1, 2, 3, 4).isEqual(other));
        EXPECT_TRUE(Rect(1, 2, 3, 4).isNotEqual(other));
    }
}

TEST(Rect, MovesInsetsAndCopies) {
    Rect r(10, 20, 30, 60);
    r.moveTo(Point(-5, 5));
    EXPECT_EQ(Rect(-5, 5, 15, 45), r);
    r.offset(5, -5);
    EXPECT_EQ(Rect(0, 0, 20, 40), r);
    // offsetBy changes r itself as well as returning the moved rectangle; the inset below starts
    // from these values.
    EXPECT_EQ(Rect(1, 2, 21, 42), r.offsetBy(Point(1, 2)));
    r.inset(1);
    EXPECT_EQ(Rect(2, 3, 20, 41), r);
    // A negative inset grows the rectangle: top 3 - 3 = 0 and bottom 41 + 3 = 44.
    r.insetXY(2, -3);
    EXPECT_EQ(Rect(4, 0, 18, 44), r);
    // The order is left, top, right, bottom: 4 + 1, 0 + 2, 18 - 3 and 44 - 4.
    r.insetSides(1, 2, 3, 4);
    EXPECT_EQ(Rect(5, 2, 15, 40), r);

    Rect copy;
    EXPECT_EQ(&copy, &r.copyTo(copy));
    EXPECT_EQ(r, copy);
    Rect other;
    other.copyFrom(r);
    EXPECT_EQ(r, other);
}

TEST(Rect, OffsetWrapsAroundInsteadOfOverflowing) {
    Rect r(INT_MAX - 1, 0, INT_MAX, 1);
    // INT_MAX - 1 + 2 is one past the largest int and wraps to INT_MIN; the right side lands one
    // further.
    r.offset(2, 0);
    EXPECT_EQ(Rect(INT_MIN, 0, INT_MIN + 1, 1), r);
}

TEST(Rect, IntersectLeavesZeroSizeWhenApart) {
    Rect r(0, 0, 10, 10);
    // The larger left is 20 and the smaller right is 10, so the right is pulled up to 20 instead
    // of leaving a negative width. The same happens vertically.
    EXPECT_FALSE(r.intersect(Rect(20, 20, 30, 30)));
    EXPECT_EQ(Rect(20, 20, 20, 20), r);

    Rect s(0, 0, 10, 10);
    EXPECT_TRUE(s.intersect(Rect(5, -5, 20, 5)));
    EXPECT_EQ(Rect(5, 0, 10, 5), s);
}

TEST(Rect, IntersectIntoAcceptsZeroWidthAndZeroesWhenApart) {
    Rect result(1, 1, 1, 1);
    // The rectangles share just the edge at 10, and a result of zero width still counts as
    // success.
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersectInto(Rect(10, 0, 20, 10), result));
    EXPECT_EQ(Rect(10, 0, 10, 10), result);

    EXPECT_FALSE(Rect(0, 0, 10, 10).intersectInto(Rect(11, 0, 20, 10), result));
    EXPECT_EQ(Rect(0, 0, 0, 0), result);
}

TEST(Rect, JoinCountsEmptyRectanglesToo) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.join(Rect(20, 20, 20, 20)));
    EXPECT_EQ(Rect(0, 0, 20, 20), r);

    Rect e(5, 5, 5, 5);
    // The rectangle grows to a height of 3 but is still 0 wide, so the answer is false even though
    // it changed.
    EXPECT_FALSE(e.join(Rect(5, 5, 5, 8)));
    EXPECT_EQ(Rect(5, 5, 5, 8), e);
}

TEST(Rect, CentersByHalfTheDifferenceRoundedTowardZero) {
    Rect r(0, 0, 5, 3);
    // The left becomes (10 - 5) / 2 = 2, as 2.5 is cut; the vertical position is untouched.
    r.centerH(Rect(0, 0, 10, 10));
    EXPECT_EQ(Rect(2, 0, 7, 3), r);

    Rect wide(0, 0, 7, 1);
    wide.centerH(Rect(0, 0, 2, 2));
    EXPECT_EQ(-2, wide.left);  // (2 - 7) / 2 = -2
    EXPECT_EQ(5, wide.right);

    Rect box(100, 100, 104, 106);
    box.center(Rect(0, 0, 10, 10));
    EXPECT_EQ(Rect(3, 2, 7, 8), box);
}

TEST(Rect, MoveInsideKeepsTheSize) {
    Rect r(-5, 0, 5, 10);
    EXPECT_TRUE(r.moveInside(Rect(0, 0, 100, 100)));
    EXPECT_EQ(Rect(0, 0, 10, 10), r);

    Rect s(95, 95, 105, 110);
    // The right side is 5 too far and the bottom 10 too far, so the rectangle moves by -5 and -10.
    EXPECT_TRUE(s.moveInside(Rect(0, 0, 100, 100)));
    EXPECT_EQ(Rect(90, 85, 100, 100), s);

    // A width of 101 cannot fit into 100, so the call fails and must not move anything.
    Rect tooWide(0, 0, 101, 10);
    EXPECT_FALSE(tooWide.moveInside(Rect(0, 0, 100, 100)));
    EXPECT_EQ(Rect(0, 0, 101, 10), tooWide);
}

TEST(Rect, SubtractKeepsTheSingleRectangleLeft) {
    struct Case {
        Rect other;
        Rect expected;
        bool result;
    };
    const Case cases[] = {
        {Rect(-5, 5, 15, 20), Rect(0, 0, 10, 5), true},   // lower part covered
        {Rect(-5, -5, 15, 3), Rect(0, 3, 10, 10), true},  // upper part covered
        {Rect(6, -1, 11, 11), Rect(0, 0, 6, 10), true},   // right part covered
        {Rect(-1, -1, 4, 11), Rect(4, 0, 10, 10), true},  // left part covered
        {Rect(-5, 4, 15, 6), Rect(0, 0, 10, 4), true},    // band: keeps the upper part
        {Rect(-5, -5, 15, 15), Rect(0, 0, 0, 0), false},  // covered whole
        {Rect(2, 2, 8, 8), Rect(0, 0, 10, 10), true},     // hole
        {Rect(5, 5, 15, 15), Rect(0, 0, 10, 10), true},   // corner
        {Rect(10, 0, 20, 10), Rect(0, 0, 10, 10), true},  // only touching
    };
    // When no single rectangle describes the rest, as with a hole or a corner, the original stays
    // whole and the answer is true. It is false only where nothing is left.
    for (const Case& c : cases) {
        Rect r(0, 0, 10, 10);
        EXPECT_EQ(c.result, r.subtract(c.other));
        EXPECT_EQ(c.expected, r);
    }
}

TEST(Rect, ClipLineMovesEndsOntoTheClosedRectangle) {
    struct Case {
        Point p1, p2;
        bool result;
        // The expected ends, compared only when the segment meets the rectangle. For the line from
        // (-10, 50) to (50, 110), x = 0 gives y = 60 and y = 100 gives x = 40.
        Point q1, q2;
    };
    const Case cases[] = {
        {{-50, 50}, {150, 50}, true, {0, 50}, {100, 50}},
        {{50, -20}, {50, 120}, true, {50, 0}, {50, 100}},
        {{10, 10}, {100, 100}, true, {10, 10}, {100, 100}},  // right/bottom edges are inside
        {{-50, -50}, {150, 150}, true, {0, 0}, {100, 100}},
        {{-10, 50}, {50, 110}, true, {0, 60}, {40, 100}},
        {{-10, -10}, {-5, 200}, false, {}, {}},  // wholly left
        // A computed coordinate is rounded to the nearest: 6.67 gives 7.
        {{-10, 0}, {20, 20}, true, {0, 7}, {20, 20}},
        // Computed coordinates are limited to the rectangle's range: a segment
        // passing just outside a corner is clipped to the corner.
        {{-20, 10}, {10, -20}, true, {0, 0}, {0, 0}},
    };
    Rect r(0, 0, 100, 100);
    for (const Case& c : cases) {
        Point a = c.p1, b = c.p2;
        // clipLine writes the clipped ends back into its arguments, so each case works on copies.
        EXPECT_EQ(c.result, r.clipLine(a, b));
        if (c.result) {
            EXPECT_EQ(c.q1, a);
            EXPECT_EQ(c.q2, b);
        }
        Point x = c.p1, y = c.p2;
        // clipLineXY must give the same answer here but leave both points as they were.
        EXPECT_EQ(c.result, r.clipLineXY(x, y));
        EXPECT_EQ(c.p1, x);
        EXPECT_EQ(c.p2, y);
    }
}

TEST(Point, ClampIntoIncludesBothEnds) {
    Point p(150, -3);
    EXPECT_TRUE(p.clampInto(Rect(0, 0, 100, 100)));
    // 150 is limited to 100, the right edge itself, which containsPoint would not count as inside.
    EXPECT_EQ(Point(100, 0), p);
}

TEST(Point, DistanceAngleAndProjection) {
    EXPECT_DOUBLE_EQ(5.0, Point(0, 0).distance(Point(3, 4)));
    // 50000 squared is 2,500,000,000, more than a 32-bit int holds, so the squares must not be
    // formed in int.
    EXPECT_DOUBLE_EQ(50000.0, Point(0, 0).distance(Point(0, 50000)));
    EXPECT_DOUBLE_EQ(std::numbers::pi / 4, Point(1, 1).angleTo(Point(3, 3)));
    // The angle follows the slope 2 / -2 = -1 and ignores the quadrant; a full-circle angle would
    // be 3/4 pi.
    EXPECT_DOUBLE_EQ(-std::numbers::pi / 4, Point(0, 0).angleTo(Point(-2, 2)));

    // The factor is (5*2 + 7*0) / (2*2) = 2.5, and 2.5 times (2, 0) gives (5, 0), so the factor
    // itself must not be truncated.
    EXPECT_EQ(Point(5, 0), Point::projectOnto(Point(5, 7), Point(2, 0)));
    EXPECT_EQ(Point(2, 2), Point::projectOnto(Point(5, 0), Point(1, 1)));  // 2.5 truncated
    // A direction of zero length would mean dividing by zero; the origin is the expected answer.
    EXPECT_EQ(Point(0, 0), Point::projectOnto(Point(5, 7), Point(0, 0)));
}
