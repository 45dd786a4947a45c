// Nine-part bitmaps and the tiling functions, by the source pixel that lands
// at each place of an offscreen.
#include "gui/graphics/udynamicbitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/graphics/ubitmaptiling.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "support/bitmappixels.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

class NineParts : public testing::Test {
protected:
    void TearDown() override { source->dropReference(); }
    std::string drawn(int32 flags, const URect& d, const std::vector<Point>& at) {
        UDynamicBitmap nine(source, flags, URect(10, 10, 20, 20));
        EXPECT_EQ(30, nine.getWidth());
        return landedPixels(d.right, d.bottom, at, [&](UDrawDevice& device) {
            nine.draw(&device, URect(0, 0, 30, 30), d, 4);
        });
    }
    UBitmap* source = gradientBitmap(30, 30);
};

TEST_F(NineParts, CornersKeepTheirSizeAndEdgesAndCentreStretch) {
    // Corners at the four corners; rows and columns that are not stretched
    // keep their source coordinate exactly.
    EXPECT_EQ(
        drawn(0, URect(0, 0, 100, 50),
              {Point(0, 0), Point(9, 9), Point(90, 0), Point(99, 49), Point(0, 40), Point(95, 45)}),
        "0,0 9,9 20,0 29,29 0,20 25,25 ");
    // The top edge keeps its rows, the left edge its columns.
    UDynamicBitmap nine(source, 0, URect(10, 10, 20, 20));
    UDIBitmap target(Point(100, 50), 32);
    {
        UOffscreen offscreen(&target);
        nine.draw(&offscreen, URect(0, 0, 30, 30), URect(0, 0, 100, 50), 4);
    }
    const uint8* top = target.getRow(5) + 50 * 4;
    EXPECT_EQ(5, top[2]);
    EXPECT_GE(top[1], 10);
    EXPECT_LT(top[1], 20);
    const uint8* left = target.getRow(25) + 3 * 4;
    EXPECT_EQ(3, left[1]);
    EXPECT_GE(left[2], 10);
    EXPECT_LT(left[2], 20);
    const uint8* middle = target.getRow(25) + 50 * 4;
    EXPECT_GE(middle[1], 10);
    EXPECT_GE(middle[2], 10);
}

TEST_F(NineParts, RepeatedEdgesAndCentreTileFromTheirStart) {
    // Flag 1: the top edge in tiles of 10 from x 10, the centre in tiles of
    // width 10, each stretched to the full height (its columns stay exact).
    EXPECT_EQ(drawn(1, URect(0, 0, 100, 50),
                    {Point(10, 0), Point(25, 3), Point(89, 9), Point(37, 10), Point(95, 45)}),
              "10,0 15,3 19,9 17,10 25,25 ");
}

TEST_F(NineParts, BothFlagsTileTheCentreInColumnsOfUnstretchedTiles) {
    // A destination centre of 25 x 25: three columns (the last 5 wide) of
    // three tiles (the last 5 high).
    EXPECT_EQ(drawn(3, URect(0, 0, 45, 45),
                    {Point(10, 10), Point(24, 24), Point(30, 30), Point(34, 34), Point(20, 34),
                     Point(35, 35)}),
              "10,10 14,14 10,10 14,14 10,14 20,20 ");
}

TEST_F(NineParts, ASourceStartingInsideARepeatedPieceKeepsTheTilePhase) {
    // The source rectangle starts at column 13, inside the top edge and
    // the centre (columns 10..20): the first tile shows columns 13..20 at
    // x 13, the next ones start over at column 10 from x 20.
    auto drawnFrom = [&](int32 flags, const URect& s, const URect& d,
                         const std::vector<Point>& at) {
        UDynamicBitmap nine(source, flags, URect(10, 10, 20, 20));
        return landedPixels(d.right, d.bottom, at,
                            [&](UDrawDevice& device) { nine.draw(&device, s, d, 4); });
    };
    EXPECT_EQ(drawnFrom(1, URect(13, 0, 30, 30), URect(0, 0, 100, 50),
                        {Point(13, 3), Point(19, 3), Point(20, 3), Point(25, 3), Point(89, 3),
                         Point(20, 25), Point(25, 25)}),
              "13,3 19,3 10,3 15,3 19,3 10,15 15,15 ");
    // Both ways: the centre's columns and rows keep their phase.
    EXPECT_EQ(drawnFrom(3, URect(13, 13, 30, 30), URect(0, 0, 45, 45),
                        {Point(13, 13), Point(20, 20), Point(24, 16), Point(16, 24)}),
              "13,13 10,10 14,16 16,14 ");
    // Down the left edge from row 13.
    EXPECT_EQ(drawnFrom(2, URect(0, 13, 30, 30), URect(0, 0, 45, 45),
                        {Point(3, 13), Point(3, 20), Point(3, 34)}),
              "3,13 3,10 3,14 ");
}

TEST_F(NineParts, ADestinationTooLowCutsTheTopRowAndSkipsTheMiddle) {
    // m = 15 - 10 - 10 = -5: the top row shows source rows 0..5, the bottom
    // row is drawn from y 5.
    EXPECT_EQ(
        drawn(0, URect(0, 0, 100, 15), {Point(0, 0), Point(0, 4), Point(0, 5), Point(99, 14)}),
        "0,0 0,4 0,20 29,29 ");
}

TEST(BitmapTiling, TheStripHasCapsAndCutMiddleTilesAtTheBitmapsHeight) {
    UBitmap* bitmap = gradientBitmap(30, 8);
    // D = (0, 0, 45, 20): caps 0..10 and 35..45, middle tiles 10..20,
    // 20..30 and 30..35; nothing below the bitmap's 8 rows.
    EXPECT_EQ(landedPixels(45, 20,
                           {Point(0, 0), Point(12, 2), Point(22, 2), Point(34, 2), Point(35, 0),
                            Point(44, 7), Point(5, 12)},
                           [&](UDrawDevice& d) {
                               drawBitmapTiled(&d, bitmap, URect(0, 0, 45, 20), URect(0, 0, 45, 20),
                                               URect(10, 0, 10, 0));
                           }),
              "0,0 12,2 12,2 14,2 20,0 29,7 - ");
    // Pieces that do not touch the clip are left out.
    EXPECT_EQ(landedPixels(45, 20, {Point(0, 0), Point(12, 2), Point(44, 7)},
                           [&](UDrawDevice& d) {
                               drawBitmapTiled(&d, bitmap, URect(0, 0, 45, 20),
                                               URect(36, 0, 45, 20), URect(10, 0, 10, 0));
                           }),
              "- - 29,7 ");
    bitmap->dropReference();
}

TEST(BitmapTiling, RepetitionsAndTheColumnCutTheirLastTile) {
    UBitmap* bitmap = gradientBitmap(10, 20);
    // Rows at 0 and 20 and a 10-high row at 40.
    EXPECT_EQ(landedPixels(10, 50, {Point(0, 0), Point(1, 21), Point(2, 49)},
                           [&](UDrawDevice& d) {
                               drawBitmapRepeatedVertically(&d, bitmap, URect(0, 0, 10, 50),
                                                            URect(0, 0, 10, 50));
                           }),
              "0,0 1,1 2,9 ");
    // A column with a phase of 25 (5 modulo 20): the first tile starts at
    // source row 5 and is 15 high.
    EXPECT_EQ(landedPixels(10, 50, {Point(0, 0), Point(0, 14), Point(0, 15), Point(3, 49)},
                           [&](UDrawDevice& d) {
                               drawBitmapColumnTiled(&d, bitmap, URect(0, 0, 10, 20),
                                                     URect(0, 0, 10, 50), 25, 4, false);
                           }),
              "0,5 0,19 0,0 3,14 ");
    bitmap->dropReference();
}

TEST(BitmapTiling, ABitmapNoLargerThanItsMarginsOrEmptyDrawsNothingAndReturns) {
    UBitmap* bitmap = gradientBitmap(10, 10);
    UBitmap empty;
    struct Case {
        const char* name;
        std::function<void(UDrawDevice&)> draw;
    };
    const URect d(0, 0, 40, 40);
    const Case cases[] = {
        {"strip",
         [&](UDrawDevice& dev) { drawBitmapTiled(&dev, bitmap, d, d, URect(5, 0, 5, 0)); }},
        {"border",
         [&](UDrawDevice& dev) { drawBitmapTiledBorder(&dev, bitmap, d, d, URect(4, 5, 4, 5)); }},
        {"margins",
         [&](UDrawDevice& dev) { drawBitmapTiledMargins(&dev, bitmap, d, d, URect(6, 2, 6, 2)); }},
        {"repeated", [&](UDrawDevice& dev) { drawBitmapRepeated(&dev, &empty, d, d); }},
        {"column",
         [&](UDrawDevice& dev) {
             drawBitmapColumnTiled(&dev, bitmap, URect(0, 5, 10, 5), d, 3, 4, true);
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(landedPixels(40, 40, {Point(0, 0), Point(20, 20)}, c.draw), "- - ") << c.name;
    bitmap->dropReference();
}

}  // namespace
