// Repeated and nine-part drawing of one bitmap over a rectangle.
#include "gui/graphics/ubitmaptiling.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"

using namespace Kestrovan;

namespace {

// A w x h bitmap whose pixel (x, y) has red x and green y.
UBitmap* gradient(int32 w, int32 h) {
    auto* bitmap = new UBitmap(Point(w, h));
    EXPECT_EQ(bitmap->getWidth(), w);
    for (int32 y = 0; y < h; y++)
        for (int32 x = 0; x < w; x++) {
            uint8* p = bitmap->getRow(y) + x * 4;
            p[0] = 255, p[1] = uint8(x), p[2] = uint8(y), p[3] = 0;
        }
    bitmap->setChanged();
    return bitmap;
}

// "x,y" of the bitmap pixel that landed at each place, "-" where nothing did.
template <class F>
std::string sources(int32 w, int32 h, const std::vector<Point>& at, F draw) {
    UDIBitmap target(Point(w, h), 32);
    {
        UOffscreen offscreen(&target);
        draw(offscreen);
    }
    std::string out;
    for (Point p : at) {
        const uint8* px = target.getRow(p.v) + p.h * 4;
        out += px[0] ? std::to_string(px[1]) + "," + std::to_string(px[2]) : "-";
        out += " ";
    }
    return out;
}

TEST(UBitmapTiling, RepeatsCutTheLastCopyAndSkipWhatLiesOutsideTheUpdate) {
    UBitmap* bitmap = gradient(10, 4);
    URect bounds(0, 0, 25, 6);
    std::vector<Point> at{Point(0, 0),  Point(10, 0), Point(19, 3),
                          Point(20, 0), Point(24, 1), Point(3, 5)};
    // Horizontal: each copy's source is as high as the bounds (rows below the
    // bitmap's 4 draw nothing).
    EXPECT_EQ(sources(25, 6, at,
                      [&](UDrawDevice& d) { drawBitmapRepeatedH(&d, bitmap, bounds, bounds, 4); }),
              "0,0 0,0 9,3 0,0 4,1 - ");
    // The copy at 10 lies wholly outside an update of (0, 0, 9, 6).
    EXPECT_EQ(sources(25, 6, at,
                      [&](UDrawDevice& d) {
                          drawBitmapRepeatedH(&d, bitmap, bounds, URect(0, 0, 9, 6), 4);
                      }),
              "0,0 - - - - - ");
    // Both ways: rows of 4, the last one cut to 2.
    EXPECT_EQ(sources(25, 6, at,
                      [&](UDrawDevice& d) { drawBitmapRepeatedHV(&d, bitmap, bounds, bounds, 4); }),
              "0,0 0,0 9,3 0,0 4,1 3,1 ");
    // Vertical: copies of the full height, each as wide as the bounds (the
    // bitmap ends at 10).
    EXPECT_EQ(sources(25, 6, at,
                      [&](UDrawDevice& d) { drawBitmapRepeatedV(&d, bitmap, bounds, bounds, 4); }),
              "0,0 - - - - 3,1 ");
    bitmap->dropReference();
}

TEST(UBitmapTiling, NinePartsKeepTheCornersAndRepeatEdgesAndMiddle) {
    UBitmap* bitmap = gradient(6, 6);
    URect bounds(0, 0, 10, 10), margins(2, 2, 2, 2);
    std::vector<Point> at{Point(0, 0), Point(9, 9), Point(8, 0), Point(5, 0),
                          Point(0, 6), Point(5, 5), Point(6, 6)};
    EXPECT_EQ(sources(10, 10, at,
                      [&](UDrawDevice& d) {
                          drawBitmapTiledMargin(&d, bounds, bounds, bitmap, margins, 3);
                      }),
              "0,0 5,5 4,0 3,0 0,2 3,3 2,2 ");
    EXPECT_EQ(sources(10, 10, at,
                      [&](UDrawDevice& d) {
                          drawBitmapTiledBorder(&d, bounds, bounds, bitmap, margins, 3);
                      }),
              "0,0 5,5 4,0 3,0 0,2 - - ");
    bitmap->dropReference();
}

}  // namespace
