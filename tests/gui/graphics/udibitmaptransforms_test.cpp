// Bitmap transforms on small exact pictures: quarter turns and mirrors, the
// visible-pixel box, bilinear scaling with its aspect fit, progressive
// stretching, rotation and the tint; and their refusals of mismatched sizes
// and depths, thresholds of 0 and one-pixel destinations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "containers/iptr.h"
#include "gui/graphics/udibitmap.h"
#include "support/bitmappixels.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A picture whose every pixel tells where it is.
Pixel marker(int32 x, int32 y) {
    return {255, uint8(x), uint8(y), 77};
}

void fillMarked(UDIBitmap& bitmap) {
    for (int32 y = 0; y < bitmap.getHeight(); y++)
        for (int32 x = 0; x < bitmap.getWidth(); x++) setPixel(bitmap, x, y, marker(x, y));
}

void fillWith(UDIBitmap& bitmap, Pixel value) {
    for (int32 y = 0; y < bitmap.getHeight(); y++)
        for (int32 x = 0; x < bitmap.getWidth(); x++) setPixel(bitmap, x, y, value);
}

bool allEqual(UDIBitmap& bitmap, Pixel value) {
    for (int32 y = 0; y < bitmap.getHeight(); y++)
        for (int32 x = 0; x < bitmap.getWidth(); x++)
            if (pixelAt(bitmap, x, y) != value)
                return false;
    return true;
}

// A bitmap of another depth than 32 (24-bit rows).
Held<UDIBitmap> bitmapOfDepth(int32 w, int32 h, int32 depth) {
    Held<UDIBitmap> bitmap(new UDIBitmap);
    bitmap->setSize(UPoint(w, h));
    bitmap->allocate(depth);
    return bitmap;
}

TEST(UDIBitmapTransforms, QuarterTurnsAndMirrorsPlaceEveryPixel) {
    UDIBitmap source(Point(3, 2), 32);
    fillMarked(source);
    using Copy = void (UDIBitmap::*)(UBitmap*);
    struct Case {
        const char* name;
        Copy copy;
        bool swapsSides;
        std::function<Point(int32 x, int32 y)> place;  // (column, row)
    } cases[] = {
        {"90", &UDIBitmap::copyRotated90, true, [](int32 x, int32 y) { return Point(1 - y, x); }},
        {"180", &UDIBitmap::copyRotated180, false,
         [](int32 x, int32 y) { return Point(2 - x, 1 - y); }},
        {"270", &UDIBitmap::copyRotated270, true, [](int32 x, int32 y) { return Point(y, 2 - x); }},
        {"vertical", &UDIBitmap::copyFlippedVertically, false,
         [](int32 x, int32 y) { return Point(x, 1 - y); }},
        {"horizontal", &UDIBitmap::copyFlippedHorizontally, false,
         [](int32 x, int32 y) { return Point(2 - x, y); }},
    };
    for (const Case& c : cases) {
        UDIBitmap target(c.swapsSides ? Point(2, 3) : Point(3, 2), 32);
        (target.*c.copy)(&source);
        for (int32 y = 0; y < 2; y++)
            for (int32 x = 0; x < 3; x++) {
                Point at = c.place(x, y);
                EXPECT_EQ(pixelAt(target, at.h, at.v), marker(x, y)) << c.name << " " << x << y;
            }

        // A destination of the wrong size or depth is left alone rather
        // than written beyond its rows.
        UDIBitmap wrongSize(c.swapsSides ? Point(3, 2) : Point(2, 3), 32);
        (wrongSize.*c.copy)(&source);
        EXPECT_TRUE(allEqual(wrongSize, Pixel{0, 0, 0, 0})) << c.name;
        Held<UDIBitmap> narrow = bitmapOfDepth(c.swapsSides ? 2 : 3, c.swapsSides ? 3 : 2, 24);
        (narrow.get()->*c.copy)(&source);
        EXPECT_EQ(narrow->getRow(0)[0], 0) << c.name;
    }
    // The edge case in words: (0, 0) goes to (1, 0), (2, 1) to (0, 2).
    UDIBitmap turned(Point(2, 3), 32);
    turned.copyRotated90(&source);
    EXPECT_EQ(pixelAt(turned, 1, 0), marker(0, 0));
    EXPECT_EQ(pixelAt(turned, 0, 2), marker(2, 1));
}

TEST(UDIBitmapTransforms, FlipsInPlace) {
    UDIBitmap bitmap(Point(3, 3), 32);
    fillMarked(bitmap);
    bitmap.flip(true, true);
    for (int32 y = 0; y < 3; y++)
        for (int32 x = 0; x < 3; x++) EXPECT_EQ(pixelAt(bitmap, x, y), marker(2 - x, 2 - y));
    bitmap.flip(true, false);
    EXPECT_EQ(pixelAt(bitmap, 0, 0), marker(0, 2));
}

TEST(UDIBitmapTransforms, OpticalRectBoundsPixelsAboveTheAlphaThreshold) {
    UDIBitmap bitmap(Point(10, 10), 32);
    setPixel(bitmap, 3, 4, {200, 0, 0, 0});
    setPixel(bitmap, 8, 8, {127, 0, 0, 0});

    URect rect(0, 0, 20, 20);
    bitmap.getOpticalRect(rect, 2.0f);  // threshold 127: only (3, 4) passes
    EXPECT_EQ(rect, URect(3, 4, 4, 5));

    setPixel(bitmap, 8, 8, {128, 0, 0, 0});
    rect = URect(-5, -5, 20, 20);
    bitmap.getOpticalRect(rect, 2.0f);
    EXPECT_EQ(rect, URect(3, 4, 9, 9));

    // Nothing passes: the rectangle stays; so it does for a threshold of 0
    // or below (no division by zero).
    for (float threshold : {1.0f, 0.0f, -1.0f}) {
        rect = URect(1, 2, 7, 9);
        bitmap.getOpticalRect(rect, threshold);
        EXPECT_EQ(rect, URect(1, 2, 7, 9)) << threshold;
    }
}

TEST(UDIBitmapTransforms, ScalesBilinearlyKeepingTheAspectRatio) {
    // 100 x 100 into 50 x 50: each output is the truncated mean of a 2 x 2
    // block.
    UDIBitmap source(Point(100, 100), 32);
    for (int32 y = 0; y < 100; y++)
        for (int32 x = 0; x < 100; x++)
            setPixel(source, x, y, {255, uint8((x % 2) * 3 + (y % 2)), uint8(x), uint8(y)});
    UDIBitmap half(Point(50, 50), 32);
    half.scaleFrom(&source);
    // Red: (0 + 3 + 1 + 4) / 4; green and blue: x and y at 2i + 0.5.
    EXPECT_EQ(pixelAt(half, 0, 0), (Pixel{255, 2, 0, 0}));
    EXPECT_EQ(pixelAt(half, 10, 20), (Pixel{255, 2, 20, 40}));
    EXPECT_EQ(pixelAt(half, 49, 49), (Pixel{255, 2, 98, 98}));

    // 100 x 50 into 50 x 50: the full width, centred on rows 13 to 36; the
    // bands above and below are not touched.
    UDIBitmap wide(Point(100, 50), 32);
    fillWith(wide, {255, 9, 9, 9});
    UDIBitmap square(Point(50, 50), 32);
    fillWith(square, {1, 2, 3, 4});
    square.scaleFrom(&wide);
    EXPECT_EQ(pixelAt(square, 0, 12), (Pixel{1, 2, 3, 4}));
    EXPECT_EQ(pixelAt(square, 0, 13), (Pixel{255, 9, 9, 9}));
    EXPECT_EQ(pixelAt(square, 49, 36), (Pixel{255, 9, 9, 9}));
    EXPECT_EQ(pixelAt(square, 49, 37), (Pixel{1, 2, 3, 4}));

    // A region: the rectangle passed is cut to the source in place.
    URect region(90, 90, 200, 200);
    UDIBitmap corner(Point(5, 5), 32);
    corner.scaleFrom(&source, &region);
    EXPECT_EQ(region, URect(90, 90, 99, 99));
    EXPECT_EQ(pixelAt(corner, 0, 0)[2], 90);
}

TEST(UDIBitmapTransforms, ScalingRefusesWhatWouldDivideByZeroOrOverrunRows) {
    UDIBitmap source(Point(8, 8), 32);
    fillWith(source, {255, 50, 60, 70});
    Held<UDIBitmap> rgb = bitmapOfDepth(4, 4, 24);
    rgb->scaleFrom(&source);  // depths differ
    EXPECT_EQ(rgb->getRow(3)[11], 0);

    for (Point size : {Point(1, 5), Point(5, 1), Point(1, 1)}) {
        UDIBitmap target(size, 32);
        target.scaleFrom(&source);
        target.stretchFrom(&source, true);
        EXPECT_TRUE(allEqual(target, Pixel{0, 0, 0, 0})) << size.h << "x" << size.v;
    }
    // A source one pixel across has no span to scale.
    UDIBitmap line(Point(1, 5), 32);
    fillWith(line, {255, 1, 1, 1});
    UDIBitmap target(Point(4, 4), 32);
    target.scaleFrom(&line);
    EXPECT_TRUE(allEqual(target, Pixel{0, 0, 0, 0}));
}

// A picture that fits exactly fills the whole destination: a copy at 1:1
// and a halving leave no row or column untouched.
TEST(UDIBitmapTransforms, ExactFitsFillEveryRowAndColumn) {
    UDIBitmap source(Point(6, 6), 32);
    fillMarked(source);
    UDIBitmap copy(Point(6, 6), 32);
    copy.scaleFrom(&source);
    for (int32 y = 0; y < 6; y++)
        for (int32 x = 0; x < 6; x++) EXPECT_EQ(pixelAt(copy, x, y), marker(x, y));
    UDIBitmap wide(Point(12, 6), 32);
    fillMarked(wide);
    UDIBitmap half(Point(6, 3), 32);
    half.scaleFrom(&wide);
    EXPECT_EQ(pixelAt(half, 0, 0)[0], 255);
    EXPECT_EQ(pixelAt(half, 5, 2)[0], 255);
}

TEST(UDIBitmapTransforms, StretchingHalvesLargeReductionsStepByStep) {
    // Stripes of 4 pixels: one bilinear step from 64 to 4 samples between a
    // dark and a light stripe, the halvings average them.
    UDIBitmap source(Point(64, 64), 32);
    for (int32 y = 0; y < 64; y++)
        for (int32 x = 0; x < 64; x++) {
            uint8 v = (x / 4) % 2 ? 200 : 0;
            setPixel(source, x, y, {255, v, v, v});
        }
    UDIBitmap direct(Point(4, 4), 32), progressive(Point(4, 4), 32);
    direct.stretchFrom(&source, false);
    progressive.stretchFrom(&source, true);
    EXPECT_EQ(pixelAt(progressive, 0, 0), (Pixel{255, 100, 100, 100}));
    EXPECT_EQ(pixelAt(progressive, 3, 3), (Pixel{255, 100, 100, 100}));
    // The single step at 16i + 7.5 falls between columns 7 and 8.
    EXPECT_EQ(pixelAt(direct, 0, 0), (Pixel{255, 100, 100, 100}));

    // A small reduction is one step: the same as scaling.
    UDIBitmap once(Point(40, 40), 32), scaled(Point(40, 40), 32);
    once.stretchFrom(&source, true);
    scaled.scaleFrom(&source);
    for (int32 y = 0; y < 40; y++)
        for (int32 x = 0; x < 40; x++) ASSERT_EQ(pixelAt(once, x, y), pixelAt(scaled, x, y));
}

TEST(UDIBitmapTransforms, RotatesAboutTheCentresWithNearestPixels) {
    UDIBitmap source(Point(5, 5), 32);
    fillMarked(source);
    UDIBitmap same(Point(5, 5), 32);
    same.rotateFrom(&source, 0.0f);
    for (int32 y = 0; y < 5; y++)
        for (int32 x = 0; x < 5; x++) EXPECT_EQ(pixelAt(same, x, y), marker(x, y));

    // A quarter turn clockwise: the top edge comes to the right edge.
    UDIBitmap turned(Point(5, 5), 32);
    turned.rotateFrom(&source, float(M_PI / 2));
    for (int32 x = 0; x < 5; x++) EXPECT_EQ(pixelAt(turned, 4, x), marker(x, 0)) << x;

    // What falls outside the source stays; another depth does nothing.
    UDIBitmap wide(Point(9, 5), 32);
    fillWith(wide, {1, 1, 1, 1});
    wide.rotateFrom(&source, 0.0f);
    EXPECT_EQ(pixelAt(wide, 0, 0), (Pixel{1, 1, 1, 1}));
    EXPECT_EQ(pixelAt(wide, 4, 2), marker(2, 2));
    Held<UDIBitmap> rgb = bitmapOfDepth(5, 5, 24);
    rgb->rotateFrom(&source, 0.0f);
    EXPECT_EQ(rgb->getRow(2)[6], 0);
}

TEST(UDIBitmapTransforms, ColorizeTintsTowardTheColourKeepingLuminance) {
    UDIBitmap bitmap(Point(4, 1), 32);
    setPixel(bitmap, 0, 0, {255, 255, 255, 255});
    setPixel(bitmap, 1, 0, {255, 0, 0, 0});
    setPixel(bitmap, 2, 0, {255, 128, 128, 128});
    setPixel(bitmap, 3, 0, {90, 10, 20, 30});
    bitmap.colorize(UColor(0xFF0000u), 100);
    // White stays white (the red channel clamps, its excess goes to the
    // others); black stays black but for the blue byte, never 0.
    EXPECT_EQ(pixelAt(bitmap, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(bitmap, 1, 0), (Pixel{255, 0, 0, 1}));
    Pixel grey = pixelAt(bitmap, 2, 0);
    EXPECT_EQ(grey[1], 255);
    EXPECT_EQ(grey[2], grey[3]);
    EXPECT_NEAR(0.349 * grey[1] + 0.537 * grey[2] + 0.114 * grey[3], 128, 1.5);
    EXPECT_EQ(pixelAt(bitmap, 3, 0)[0], 90);  // alpha untouched

    // 0 percent (and 101) leaves the colours; a black tint gives greys.
    UDIBitmap plain(Point(1, 1), 32);
    setPixel(plain, 0, 0, {255, 10, 20, 30});
    plain.colorize(UColor(0xFF0000u), 101);
    EXPECT_EQ(pixelAt(plain, 0, 0), (Pixel{255, 10, 20, 30}));
    plain.colorize(UColor(0u), 100);
    Pixel greyed = pixelAt(plain, 0, 0);
    EXPECT_EQ(greyed[1], greyed[2]);
    EXPECT_EQ(greyed[2], greyed[3]);
}

}  // namespace
