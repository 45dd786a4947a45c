/*
 * Checks rectangles, points, polygons, transforms, pens and shadows, mostly by writing a value to
 * a memory archive or an attribute set and reading it into a fresh object. Where the layout
 * matters, the stored bytes are checked as well, since a round trip alone would not notice a
 * change made to both saving and loading. Bounds and mapped coordinates are compared with numbers
 * worked out by hand.
 */
#include "gui/graphics/ugeometry.h"

#include <gtest/gtest.h>

#include "gui/graphics/upen.h"
#include "gui/graphics/ushadow.h"
#include "support/archiveroundtrip.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using KestrovanTest::ArchiveRoundTrip;
using KestrovanTest::TestAttributes;

namespace {

// Joins each four bytes with the highest first, so 0, 0, 1, 2 gives 258. One to three bytes left
// at the end are ignored.
std::vector<int32> int32sOf(const std::vector<uint8>& bytes) {
    std::vector<int32> values;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        values.push_back(int32(uint32(bytes[i]) << 24 | uint32(bytes[i + 1]) << 16 |
                               uint32(bytes[i + 2]) << 8 | bytes[i + 3]));
    return values;
}

TEST(URect, StoresTopLeftBottomRightAndReadsPresentKeys) {
    URect rect(1, 2, 3, 4);
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(rect));
    EXPECT_EQ(int32sOf(archive.stream.bytes()), (std::vector<int32>{2, 1, 4, 3}));
    URect back;
    ASSERT_TRUE(archive.load(back));
    EXPECT_TRUE(back.isEqual(rect));

    TestAttributes attributes;
    // Only this key is present, so the other three sides must keep the values they had.
    attributes.setInt64("L", -7);
    URect partial(1, 2, 3, 4);
    EXPECT_TRUE(partial.loadAttributes(attributes));
    EXPECT_TRUE(partial.isEqual(Rect(-7, 2, 3, 4)));
    UPoint point(5, -6);
    TestAttributes pointAttributes;
    point.saveAttributes(pointAttributes);
    UPoint readPoint;
    readPoint.loadAttributes(pointAttributes);
    EXPECT_EQ(static_cast<Point&>(readPoint), Point(5, -6));
}

TEST(UPolygon, GrowsKeepsBoundsAndLoadsCheckedCounts) {
    UPolygon polygon;
    // The empty bounds are inside out, so the first point replaces all four sides: the smaller of
    // 32000 and 5 is 5, and so is the larger of -32000 and 5.
    EXPECT_TRUE(polygon.getBounds().isEqual(Rect(32000, 32000, -32000, -32000)));
    polygon.addPoint(Point(5, 7));
    EXPECT_TRUE(polygon.getBounds().isEqual(Rect(5, 7, 5, 7)));
    for (int32 i = 1; i < 24; i++) polygon.addPoint(Point(i, i));
    EXPECT_EQ(polygon.getCapacity(), 48);
    // This is the 25th point. It raises the capacity by 512, although 48 is well above the point
    // count.
    polygon.addPoint(Point(100, -3));
    EXPECT_EQ(polygon.getCapacity(), 560);
    EXPECT_EQ(polygon.getPointCount(), 25);
    polygon.offset(10, 10);
    // The offset moves the points but not these bounds: point 0 goes from (5, 7) to (15, 17),
    // while the bounds still describe the points as added.
    EXPECT_TRUE(polygon.getBounds().isEqual(Rect(1, -3, 100, 23)));
    EXPECT_EQ(polygon.getPoint(0), Point(15, 17));

    UPolygon square;
    square.setRect(Rect(0, 0, 4, 3));
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(square));
    UPolygon back;
    ASSERT_TRUE(archive.load(back));
    ASSERT_EQ(back.getPointCount(), 5);
    EXPECT_EQ(back.getPoint(2), Point(4, 3));

    // A stored count beyond the stream's end is refused.
    std::vector<uint8> bytes = archive.stream.bytes();
    // The count comes first with its highest byte in front, so this changes its lowest byte and
    // turns 5 into 127.
    bytes[3] = 0x7F;
    archive.stream.memory.bytes = bytes;
    UPolygon refused;
    EXPECT_FALSE(archive.load(refused));
    EXPECT_EQ(refused.getCount(), 0);
}

TEST(UTransform2D, MapsAndInvertsRectangles) {
    UTransform2D transform(Point(10, 10));
    // The scale leaves the offset alone: 5 maps to 10 + 2 * 5 = 20, and 0 still maps to 10.
    transform.scaleBy(Point(2, 2));
    Rect r(0, 0, 5, 5);
    transform.transformRect(r);
    EXPECT_TRUE(r.isEqual(Rect(10, 10, 20, 20)));
    transform.inverseRect(r);
    EXPECT_TRUE(r.isEqual(Rect(0, 0, 5, 5)));
    Rect odd(7, 7, 7, 7);
    transform.inverseRect(odd);
    EXPECT_EQ(odd.left, -1);  // (7 - 10) / 2 truncates toward zero
}

TEST(UPen, RoundTripsEverySixFields) {
    UPen pen(int32(12));
    pen.style = 2;
    pen.dotted = 1;
    pen.width = 3;
    pen.alpha = 0.5f;
    pen.antialias = 1;
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(pen));
    // The parts add up to 20 bytes, so a field stored wider or left out fails here.
    EXPECT_EQ(archive.stream.bytes().size(), 6u + 2 + 2 + 4 + 4 + 2);
    UPen back;
    ASSERT_TRUE(archive.load(back));
    EXPECT_EQ(back.color, pen.color);
    EXPECT_EQ(back.style, 2);
    EXPECT_EQ(back.dotted, 1);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.alpha, 0.5f);
    EXPECT_EQ(back.antialias, 1);
}

TEST(UShadow, DefaultsEqualityAndPersistentForms) {
    UShadow shadow;
    EXPECT_EQ(static_cast<Point&>(shadow.offset), Point(1, 1));
    EXPECT_EQ(shadow.alpha, 0.333f);
    ASSERT_NE(shadow.getPlatformColor(), nullptr);
    EXPECT_FLOAT_EQ(float(CGColorGetAlpha(shadow.getPlatformColor())), 0.333f);
    UShadow other(shadow);
    EXPECT_TRUE(other == shadow);
    other.alpha = 0.5f;
    EXPECT_FALSE(other == shadow);

    UShadow custom(Point(3, -2), UColor(int32(12)), 2.0f, 0.75f);
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(custom));
    // The defaults differ from the custom offset and alpha, so equality shows that loading
    // replaced them.
    UShadow loaded;
    ASSERT_TRUE(archive.load(loaded));
    EXPECT_TRUE(loaded == custom);

    KestrovanTest::TestAttributesClass treeClass;
    TestAttributes attributes;
    custom.saveAttributes(attributes);
    UShadow read;
    read.loadAttributes(attributes);
    EXPECT_TRUE(read == custom);
}

}  // namespace
