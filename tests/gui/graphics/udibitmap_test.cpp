/*
 * Checks the pixel memory of UDIBitmap and what drawing makes of it. The tests write single
 * pixels, run one operation and read the bytes back as alpha, red, green, blue. They cover row
 * layout, bitmaps that have a size but no pixels, transparent colours, sections, and the platform
 * image that load() builds and keeps until the pixels change. Where an offscreen draws into a
 * bitmap, it lives in an inner block and is destroyed before the target is read.
 */
#include "gui/graphics/udibitmap.h"

#include <gtest/gtest.h>

#include <array>

#include "containers/fmemorystream.h"
#include "gui/graphics/uoffscreen.h"
#include "support/bitmappixels.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

TEST(UDIBitmap, ConstructionRowsAndRowAccess) {
    // The negative height is taken as 5 rows. A depth of 8 still gives 32-bit pixels, but such a
    // bitmap reports no transparency, unlike one made with 32.
    UDIBitmap bitmap(Point(10, -5), 8);
    EXPECT_EQ(bitmap.getHeight(), 5);
    EXPECT_EQ(bitmap.getDepth(), 32);
    EXPECT_EQ(bitmap.getRowBytes(), 64);
    EXPECT_FALSE(bitmap.hasTransparency());
    EXPECT_EQ(pixelAt(bitmap, 9, 4), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(bitmap.getRow(-1), nullptr);
    EXPECT_EQ(bitmap.getRow(5), nullptr);
    // Rows are padded to a multiple of 64 bytes: 16 pixels fill 64 exactly, 17 need 68 and get
    // 128, and the 10 above need 40 and get 64.
    EXPECT_EQ(UDIBitmap(Point(16, 1), 32).getRowBytes(), 64);
    EXPECT_EQ(UDIBitmap(Point(17, 1), 32).getRowBytes(), 128);
    EXPECT_TRUE(UDIBitmap(Point(1, 1), 32).hasTransparency());
}

TEST(UDIBitmap, SizeOfABitmapWithoutPixelsIsItsFieldsAndAllocatesNothing) {
    // A picture that could not be read keeps its 1 x 1 size and no pixels.
    std::array<uint8, 5> text = {'h', 'e', 'l', 'l', 'o'};
    FMemoryStream stream(text.data(), int32(text.size()));
    UDIBitmap failed(&stream, 32);
    UDIBitmap resized;
    // Sets the size without allocating, and the height loses its sign here too.
    resized.setSize(UPoint(7, -3));
    for (UDIBitmap* bitmap : {&failed, &resized}) {
        // The size is asked for through the base class, as a caller holding a UBitmap would.
        UBitmap* asked = bitmap;
        const UPoint expected = bitmap == &failed ? UPoint(1, 1) : UPoint(7, 3);
        EXPECT_EQ(asked->getWidth(), expected.h);
        EXPECT_EQ(asked->getHeight(), expected.v);
        EXPECT_EQ(bitmap->getRow(0), nullptr);  // still not loaded
    }
}

TEST(UDIBitmap, PremultipliesAndAppliesTransparentColours) {
    UDIBitmap bitmap(Point(2, 1), 32);
    setPixel(bitmap, 0, 0, {128, 200, 100, 0});
    setPixel(bitmap, 1, 0, {255, 200, 100, 0});
    // Colour bytes are scaled by alpha / 255: 200 * 128 / 255 is 100.4 and becomes 100, 100
    // becomes 50. An opaque pixel does not change.
    bitmap.premultiplyAlpha();
    EXPECT_EQ(pixelAt(bitmap, 0, 0), (Pixel{128, 100, 50, 0}));
    EXPECT_EQ(pixelAt(bitmap, 1, 0), (Pixel{255, 200, 100, 0}));

    UDIBitmap keyed(Point(2, 1), 32);
    setPixel(keyed, 0, 0, {255, 255, 0, 255});
    setPixel(keyed, 1, 0, {255, 1, 2, 3});
    // A pixel of the transparent colour is cleared completely, colour bytes included; the others
    // keep their bytes.
    keyed.setTransparentColor(UColor(int32(21)));
    EXPECT_EQ(pixelAt(keyed, 0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(keyed, 1, 0), (Pixel{255, 1, 2, 3}));
    // Raises every alpha to at least 255, which makes the cleared pixel opaque again, and the
    // bitmap no longer has a transparent colour.
    keyed.setAlphaFloor(255);
    EXPECT_EQ(keyed.getTransparentColor(), nullptr);
    EXPECT_EQ(pixelAt(keyed, 0, 0)[0], 255);

    UDIBitmap copy(&keyed);
    EXPECT_EQ(copy.getTransparentColor(), nullptr);
    EXPECT_EQ(pixelAt(copy, 1, 0), (Pixel{255, 1, 2, 3}));
}

TEST(UDIBitmap, SectionsAndFills) {
    UDIBitmap bitmap(Point(10, 10), 32);
    bitmap.fill(UColor(int32(18)));
    setPixel(bitmap, 5, 5, {255, 9, 9, 9});
    // The rectangle is cut to the bitmap, so 5..20 becomes 5..10 and the section is 5 x 5. The
    // pixel marked at (5, 5) becomes its (0, 0), and (4, 4) shows the fill from (9, 9).
    UBitmap* section = bitmap.createSection(URect(5, 5, 20, 20));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getWidth(), 5);
    EXPECT_EQ(section->getHeight(), 5);
    EXPECT_EQ(pixelAt(*section, 0, 0), (Pixel{255, 9, 9, 9}));
    EXPECT_EQ(pixelAt(*section, 4, 4), (Pixel{255, 0, 0, 255}));
    // The section comes with a reference that the caller has to drop. A rectangle wholly outside
    // gives null and nothing to drop.
    section->dropReference();
    EXPECT_EQ(bitmap.createSection(URect(20, 20, 30, 30)), nullptr);
}

TEST(UDIBitmap, ImageFromTransparentColourWithoutOpacityKeepsAlphaBytes) {
    UDIBitmap bitmap;
    ASSERT_TRUE(bitmap.createPixels());  // 1 x 1, opacity -1
    setPixel(bitmap, 0, 0, {255, 255, 0, 0});
    // Unlike the 32-bit bitmap made with a size above, this one keeps the matching pixel's bytes;
    // the colour takes effect when the bitmap is drawn.
    bitmap.setTransparentColor(UColor(int32(12)));
    EXPECT_EQ(pixelAt(bitmap, 0, 0), (Pixel{255, 255, 0, 0}));
    // Drawn, the pixel of that colour shows nothing.
    UDIBitmap target(Point(1, 1), 32);
    // White differs from the red source pixel, so a pixel drawn by mistake would show.
    target.fill(UColor(int32(1)));
    {
        UOffscreen offscreen(&target);
        offscreen.drawBitmap(&bitmap, UPoint(0, 0), 4);
    }
    EXPECT_EQ(pixelAt(target, 0, 0), (Pixel{255, 255, 255, 255}));
}

TEST(UDIBitmap, DrawnImagesLandTheRightWayUpAndPlatformImagesFollowChanges) {
    UDIBitmap source(Point(2, 2), 32);
    // Four different corners tell the orientations apart: an upside-down drawing would swap red
    // and blue in the left column.
    setPixel(source, 0, 0, {255, 255, 0, 0});
    setPixel(source, 1, 0, {255, 0, 255, 0});
    setPixel(source, 0, 1, {255, 0, 0, 255});
    setPixel(source, 1, 1, {255, 255, 255, 255});
    source.setChanged();
    UDIBitmap target(Point(4, 4), 32);
    {
        UOffscreen offscreen(&target);
        offscreen.drawBitmapRect(&source, URect(0, 0, 2, 2), URect(0, 0, 4, 4), 4);
    }
    // The corners are compared because pixels further in may be blended by the enlargement.
    EXPECT_EQ(pixelAt(target, 0, 0), (Pixel{255, 255, 0, 0}));
    EXPECT_EQ(pixelAt(target, 3, 0), (Pixel{255, 0, 255, 0}));
    EXPECT_EQ(pixelAt(target, 0, 3), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(target, 3, 3), (Pixel{255, 255, 255, 255}));

    CGImageRef first = source.load();
    // While nothing changes, load() hands back the same image; fill() then marks the bitmap as
    // changed.
    EXPECT_EQ(source.load(), first);
    source.fill(UColor(int32(0)));
    EXPECT_TRUE(source.isChanged());

    // The copy of another geometry goes through an offscreen.
    UDIBitmap part(Point(2, 2), 32);
    // Takes the lower right quarter of the target, so (1, 1) here is the white pixel from (3, 3).
    part.drawFrom(&target, URect(2, 2, 4, 4), URect(0, 0, 2, 2), 4);
    EXPECT_EQ(pixelAt(part, 1, 1), (Pixel{255, 255, 255, 255}));
}

}  // namespace
