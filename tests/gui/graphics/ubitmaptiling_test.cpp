// Repeated and nine-part drawing of one bitmap over a rectangle.
#include "gui/graphics/ubitmaptiling.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "support/bitmappixels.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

TEST(UBitmapTiling, RepeatsCutTheLastCopyAndSkipWhatLiesOutsideTheUpdate) {
    UBitmap* bitmap = gradientBitmap(10, 4);
    URect bounds(0, 0, 25, 6);
    std::vector<Point> at{Point(0, 0),  Point(10, 0), Point(19, 3),
                          Point(20, 0), Point(24, 1), Point(3, 5)};
    // Horizontal: each copy's source is as high as the bounds (rows below the
    // bitmap's 4 draw nothing).
    EXPECT_EQ(
        landedPixels(25, 6, at,
                     [&](UDrawDevice& d) { drawBitmapRepeatedH(&d, bitmap, bounds, bounds, 4); }),
        "0,0 0,0 9,3 0,0 4,1 - ");
    // The copy at 10 lies wholly outside an update of (0, 0, 9, 6).
    EXPECT_EQ(landedPixels(25, 6, at,
                           [&](UDrawDevice& d) {
                               drawBitmapRepeatedH(&d, bitmap, bounds, URect(0, 0, 9, 6), 4);
                           }),
              "0,0 - - - - - ");
    // Both ways: rows of 4, the last one cut to 2.
    EXPECT_EQ(
        landedPixels(25, 6, at,
                     [&](UDrawDevice& d) { drawBitmapRepeatedHV(&d, bitmap, bounds, bounds, 4); }),
        "0,0 0,0 9,3 0,0 4,1 3,1 ");
    // Vertical: copies of the full height, each as wide as the bounds (the
    // bitmap ends at 10).
    EXPECT_EQ(
        landedPixels(25, 6, at,
                     [&](UDrawDevice& d) { drawBitmapRepeatedV(&d, bitmap, bounds, bounds, 4); }),
        "0,0 - - - - 3,1 ");
    bitmap->dropReference();
}

TEST(UBitmapTiling, NinePartsKeepTheCornersAndRepeatEdgesAndMiddle) {
    UBitmap* bitmap = gradientBitmap(6, 6);
    URect bounds(0, 0, 10, 10), margins(2, 2, 2, 2);
    std::vector<Point> at{Point(0, 0), Point(9, 9), Point(8, 0), Point(5, 0),
                          Point(0, 6), Point(5, 5), Point(6, 6)};
    EXPECT_EQ(landedPixels(10, 10, at,
                           [&](UDrawDevice& d) {
                               drawBitmapTiledMargin(&d, bounds, bounds, bitmap, margins, 3);
                           }),
              "0,0 5,5 4,0 3,0 0,2 3,3 2,2 ");
    EXPECT_EQ(landedPixels(10, 10, at,
                           [&](UDrawDevice& d) {
                               drawBitmapTiledBorder(&d, bounds, bounds, bitmap, margins, 3);
                           }),
              "0,0 5,5 4,0 3,0 0,2 - - ");
    bitmap->dropReference();
}

}  // namespace
