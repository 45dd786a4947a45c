// The bitmap object: its drawing modes with keying and the disabled look,
// checked on the pixels they leave in an offscreen; the fitting drawing;
// the platform image and its lifetime; the pixel memory's limits.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapsection.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "support/bitmappixels.h"
#include "support/schemecolorsdouble.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

void setChangedPixel(UBitmap& bitmap, int32 h, int32 v, Pixel value) {
    std::memcpy(bitmap.getRow(v) + h * 4, value.data(), 4);
    bitmap.setChanged();
}

// A plain bitmap of 2 x 1: white, then magenta; opaque.
UBitmap* whiteAndMagenta() {
    auto* bitmap = new UBitmap(Point(2, 1));
    EXPECT_EQ(bitmap->getWidth(), 2);
    setChangedPixel(*bitmap, 0, 0, {255, 255, 255, 255});
    setChangedPixel(*bitmap, 1, 0, {255, 255, 0, 255});
    return bitmap;
}

// What drawing the bitmap's whole rectangle at (0, 0) in the mode leaves on a
// transparent 2 x 1 target.
std::vector<Pixel> drawn(UBitmap* bitmap, int16 mode) {
    UDIBitmap target(Point(2, 1), 32);
    {
        UOffscreen offscreen(&target);
        offscreen.drawBitmapRect(bitmap, URect(0, 0, 2, 1), URect(0, 0, 2, 1), mode);
    }
    return {pixelAt(target, 0, 0), pixelAt(target, 1, 0)};
}

const Pixel kMagenta{255, 255, 0, 255}, kNothing{0, 0, 0, 0};
const UColor kMagentaKey(uint32(0xFF00FF));

TEST(UBitmapDrawing, EachModeLeavesItsPixels) {
    struct Case {
        int16 mode;
        bool keyed;  // magenta as the bitmap's own transparent colour
        Pixel white, magenta;
    } cases[] = {
        {4, false, kWhitePixel, kMagenta},
        {6, false, kWhitePixel, kMagenta},
        {0, false, kWhitePixel, kMagenta},  // other values draw like 4
        {256, false, kWhitePixel, kMagenta},
        {3, false, kNothing, kMagenta},    // white keyed for this drawing
        {4, true, kWhitePixel, kNothing},  // the own colour applies in every mode
        {3, true, kWhitePixel, kNothing},
        {5, false, {85, 69, 69, 69}, {85, 46, 46, 46}},  // (255 + 255) / 11
        {5, true, {85, 23, 23, 23}, kNothing},
        {8, true, {85, 23, 23, 23}, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.keyed ? " keyed" : ""));
        UBitmap* bitmap = whiteAndMagenta();
        if (c.keyed)
            bitmap->setTransparentColor(kMagentaKey);
        EXPECT_EQ(drawn(bitmap, c.mode), (std::vector<Pixel>{c.white, c.magenta}));
        bitmap->dropReference();
    }
}

TEST(UBitmapDrawing, ModeThreeKeysOnlyForThatDrawing) {
    UBitmap* bitmap = whiteAndMagenta();
    CGImageRelease(bitmap->getCGImage());  // built once: not changed any more
    CGImageRelease(bitmap->getCGImage());
    ASSERT_FALSE(bitmap->isChanged());
    EXPECT_EQ(drawn(bitmap, 3)[0], kNothing);
    EXPECT_EQ(bitmap->getTransparentColor(), nullptr);
    // The next plain drawing shows the white again, and keying again hides it.
    EXPECT_EQ(drawn(bitmap, 4)[0], kWhitePixel);
    EXPECT_EQ(drawn(bitmap, 3)[0], kNothing);
    EXPECT_EQ(drawn(bitmap, 4)[0], kWhitePixel);
    bitmap->dropReference();
}

TEST(UBitmapDrawing, TheKeyedImageIsKeptUntilThePixelsChange) {
    UBitmap* bitmap = whiteAndMagenta();
    CGImageRef first = bitmap->getWhiteKeyedImage();
    CGImageRef again = bitmap->getWhiteKeyedImage();
    EXPECT_EQ(first, again);
    // A plain image in between leaves the keyed one in place.
    CGImageRef plain = bitmap->getCGImage();
    EXPECT_NE(plain, first);
    CGImageRef third = bitmap->getWhiteKeyedImage();
    EXPECT_EQ(third, first);
    for (CGImageRef image : {first, again, plain, third}) CGImageRelease(image);

    // New pixels reach the next keyed drawing, whether or not a plain image
    // was made after the change.
    setChangedPixel(*bitmap, 1, 0, {255, 255, 255, 255});
    setChangedPixel(*bitmap, 0, 0, {255, 255, 0, 255});
    EXPECT_EQ(drawn(bitmap, 3), (std::vector<Pixel>{kMagenta, kNothing}));
    setChangedPixel(*bitmap, 1, 0, {255, 255, 0, 255});
    CGImageRelease(bitmap->getCGImage());
    EXPECT_EQ(drawn(bitmap, 3), (std::vector<Pixel>{kMagenta, kMagenta}));
    // A transparent colour of its own replaces the white key.
    bitmap->setTransparentColor(kMagentaKey);
    EXPECT_EQ(drawn(bitmap, 3), (std::vector<Pixel>{kNothing, kNothing}));
    bitmap->clearTransparentColor();
    EXPECT_EQ(drawn(bitmap, 3), (std::vector<Pixel>{kMagenta, kMagenta}));
    bitmap->purge();
    EXPECT_EQ(drawn(bitmap, 3), (std::vector<Pixel>{kNothing, kNothing}));
    bitmap->dropReference();
}

TEST(UBitmapDrawing, ModeEightTakesTheSchemeKeyColourWhenTheBitmapHasNone) {
    KestrovanTest::SchemeColorsDouble scheme;
    scheme.setKeyColor(kMagentaKey);
    UBitmap* bitmap = whiteAndMagenta();
    EXPECT_EQ(drawn(bitmap, 8), (std::vector<Pixel>{{85, 23, 23, 23}, kNothing}));
    // Mode 5 does not look at the scheme.
    EXPECT_EQ(drawn(bitmap, 5), (std::vector<Pixel>{{85, 69, 69, 69}, {85, 46, 46, 46}}));
    bitmap->dropReference();
}

TEST(UBitmapDrawing, ScalingAlphaAndTheOutlineOfABitmapWithoutData) {
    UBitmap* bitmap = whiteAndMagenta();
    UDIBitmap target(Point(4, 2), 32);
    {
        UOffscreen offscreen(&target);
        // Source (1, 0, 2, 1) doubled onto (0, 0, 2, 2).
        offscreen.drawBitmapRect(bitmap, URect(1, 0, 2, 1), URect(0, 0, 2, 2), 4);
        // Alpha 0 touches nothing.
        offscreen.drawImage(bitmap, URect(0, 0, 2, 1), URect(2, 0, 4, 2), 0, 4);
    }
    EXPECT_EQ(pixelAt(target, 0, 0), kMagenta);
    EXPECT_EQ(pixelAt(target, 1, 1), kMagenta);
    EXPECT_EQ(pixelAt(target, 3, 1), kNothing);
    bitmap->dropReference();

    // A bitmap file without given pixels has nothing to load: it shows as
    // the outline of where it would be.
    UBitmapFile empty;
    EXPECT_EQ(empty.load(), nullptr);
    EXPECT_EQ(empty.getWidth(), 0);
    UDIBitmap frame(Point(6, 6), 32);
    {
        UOffscreen offscreen(&frame);
        offscreen.drawBitmapRect(&empty, URect(0, 0, 6, 6), URect(0, 0, 6, 6), 4);
    }
    EXPECT_NE(pixelAt(frame, 0, 0)[0], 0);
    EXPECT_EQ(pixelAt(frame, 3, 3), kNothing);
}

TEST(UBitmapDrawing, DrawBitmapInRectFitsCentresAndIgnoresEmptyBitmaps) {
    // A 4 x 2 red bitmap into rectangles of a 6 x 6 target.
    auto* red = new UBitmap(Point(4, 2));
    red->fill(UColor(uint32(0xFF0000)));
    auto redRows = [&](const URect& r, bool stretch) {
        UDIBitmap target(Point(6, 6), 32);
        {
            UOffscreen offscreen(&target);
            drawBitmapInRect(&offscreen, red, r, stretch);
        }
        std::string rows;
        for (int32 v = 0; v < 6; v++) {
            for (int32 h = 0; h < 6; h++) rows += pixelAt(target, h, v)[0] ? 'x' : '.';
            rows += '/';
        }
        return rows;
    };
    // Fits: at natural size, centred.
    EXPECT_EQ(redRows(URect(0, 0, 6, 6), false), "....../....../.xxxx./.xxxx./....../....../");
    // Stretched: as wide as the rectangle, half as high, centred vertically.
    EXPECT_EQ(redRows(URect(0, 0, 6, 6), true), "....../xxxxxx/xxxxxx/xxxxxx/....../....../");
    // Too wide: scaled to the width.
    EXPECT_EQ(redRows(URect(0, 0, 2, 6), false), "....../....../xx..../....../....../....../");
    red->dropReference();
    // Width or height 0 would divide by zero: nothing is drawn.
    UBitmapFile empty;
    UDIBitmap target(Point(6, 6), 32);
    {
        UOffscreen offscreen(&target);
        drawBitmapInRect(&offscreen, &empty, URect(0, 0, 6, 6), true);
        drawBitmapInRect(&offscreen, &empty, URect(0, 0, 6, 6), false);
    }
    for (int32 v = 0; v < 6; v++)
        for (int32 h = 0; h < 6; h++) EXPECT_EQ(pixelAt(target, h, v), kNothing);
}

TEST(UBitmapObject, SizeQueriesAllocateZeroedMemoryAndImagesAreCached) {
    UBitmap bitmap(Point(20, 10));
    EXPECT_EQ(bitmap.getRow(0), nullptr);
    EXPECT_EQ(bitmap.getWidth(), 20);
    ASSERT_NE(bitmap.getRow(0), nullptr);
    EXPECT_EQ(bitmap.getDepth(), 32);
    for (int32 v = 0; v < 10; v++)
        for (int32 h = 0; h < 20; h++) ASSERT_EQ(pixelAt(bitmap, h, v), kNothing);

    CGImageRef first = bitmap.getCGImage();
    CGImageRef second = bitmap.getCGImage();
    EXPECT_EQ(first, second);
    bitmap.setTransparentColor(kMagentaKey);
    CGImageRef keyed = bitmap.getCGImage();
    EXPECT_NE(keyed, first);
    CGImageRelease(first);
    CGImageRelease(second);
    CGImageRelease(keyed);
    EXPECT_EQ(bitmap.getTransparentColor()->getRGB(), 0xFF00FFu);
    bitmap.clearTransparentColor();
    EXPECT_FALSE(bitmap.hasTransparency());
}

TEST(UBitmapObject, PixelMemoryBeyondTheLimitIsRefused) {
    // 65536 x 16384 x 4 is 2^32 bytes: 0 in 32 bits; 40000 x 40000 x 4
    // overflows int32 as well.
    for (Point size : {Point(65536, 16384), Point(40000, 40000), Point(46341, 46341)}) {
        UBitmap bitmap(size);
        EXPECT_FALSE(bitmap.createPixels());
        EXPECT_EQ(bitmap.getRow(0), nullptr);
        EXPECT_EQ(bitmap.getWidth(), 0);
        EXPECT_EQ(bitmap.getCGImage(), nullptr);
    }
    UBitmap empty;
    EXPECT_FALSE(empty.createPixels());
}

TEST(UBitmapObject, AHeldImageOutlivesThePixelsItWasMadeFrom) {
    // The image is read back through a bitmap context of its own.
    auto readBack = [](CGImageRef image) {
        uint8 bytes[4] = {};
        CGContextRef context = CGBitmapContextCreate(bytes, 1, 1, 8, 4, getGenericRGBColorSpace(),
                                                     kCGImageAlphaPremultipliedFirst);
        CGContextDrawImage(context, CGRectMake(0, 0, 1, 1), image);
        CGContextRelease(context);
        return Pixel{bytes[0], bytes[1], bytes[2], bytes[3]};
    };
    for (int how = 0; how < 3; how++) {
        SCOPED_TRACE(how);
        auto* bitmap = new UBitmap(Point(1, 1));
        bitmap->fill(UColor(uint32(0x336699)));
        CGImageRef image = bitmap->getCGImage();
        ASSERT_NE(image, nullptr);
        if (how == 0) {
            bitmap->purge();
        } else if (how == 1) {
            EXPECT_FALSE(bitmap->reset());
        }
        bitmap->dropReference();  // destroyed in every case
        EXPECT_EQ(readBack(image), (Pixel{255, 0x33, 0x66, 0x99}));
        CGImageRelease(image);
    }
}

TEST(UBitmapObject, SectionsCopiesAndClones) {
    UBitmap bitmap(Point(8, 8));
    bitmap.fill(UColor(uint32(0x0000FF)));
    setChangedPixel(bitmap, 2, 2, kMagenta);
    bitmap.setTransparentColor(kMagentaKey);
    EXPECT_EQ(bitmap.createSection(URect(3, 3, 3, 5)), nullptr);
    UBitmap* section = bitmap.createSection(URect(2, 2, 6, 5));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getWidth(), 4);
    EXPECT_EQ(section->getHeight(), 3);
    EXPECT_EQ(pixelAt(*section, 0, 0), kMagenta);
    ASSERT_NE(section->getTransparentColor(), nullptr);
    EXPECT_EQ(section->getTransparentColor()->getRGB(), 0xFF00FFu);
    section->dropReference();

    auto* copy = static_cast<UBitmap*>(bitmap.clone());
    EXPECT_EQ(copy->getWidth(), 8);
    EXPECT_EQ(pixelAt(*copy, 0, 0), (Pixel{255, 0, 0, 255}));
    ASSERT_NE(copy->getTransparentColor(), nullptr);
    copy->dropReference();
}

}  // namespace
