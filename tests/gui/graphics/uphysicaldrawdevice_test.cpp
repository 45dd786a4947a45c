/*
 * Checks the drawing device by drawing into bitmaps in memory and reading the pixels back. All
 * tests but one use a fixture that holds a white bitmap and an offscreen device on it, and read
 * pixels through a helper that synchronizes the context first, since drawing may otherwise not
 * have reached the bitmap. The remaining test draws the same shapes through the device and through
 * a plain context and compares the rows byte by byte. The last test uses a larger canvas and also
 * writes the result as a PNG picture to look at.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "gui/graphics/cgcolorsupport.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "support/bitmappixels.h"
#include "support/fontconfigleaks.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A white bitmap and an offscreen device drawing into it.
class Canvas : public ::testing::Test {
protected:
    explicit Canvas(int32 width = 100, int32 height = 60) : bitmap(Point(width, height), 32) {
        // The int32 cast selects the constructor that takes a colour index, where 0 is black, 1
        // white and 12 red; a uint32 is taken as an RGB value instead.
        bitmap.fill(UColor(int32(1)));
        device = new UOffscreen(&bitmap);
    }
    // This body runs before the bitmap member is destroyed, so the device is dropped while its
    // target still exists.
    ~Canvas() override { device->dropReference(); }
    // Closes the offscreen so that the pixels reach the bitmap, and opens a
    // new one with the same state.
    Pixel at(int32 h, int32 v) {
        // Must come before the bytes are read. The position is not checked, so h and v have to lie
        // inside the bitmap; a pixel takes four bytes.
        CGContextSynchronize(device->getContext());
        const uint8* p = bitmap.getRow(v) + h * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Counts the pixels whose second byte is below 128, so the faint edges of antialiased text do
    // not count. Bottom and right are exclusive, and the default right fits the 100 pixel canvas.
    int32 inkInRows(int32 top, int32 bottom, int32 left = 0, int32 right = 100) {
        int32 ink = 0;
        for (int32 v = top; v < bottom; v++)
            for (int32 h = left; h < right; h++) ink += at(h, v)[1] < 128;
        return ink;
    }
    // Replaces the whole brush, so alpha and antialiasing also return to their defaults.
    void useBrush(int32 colour, int16 mode = 0) {
        UBrush brush(colour);
        brush.mode = mode;
        device->setBrush(brush);
    }

    UDIBitmap bitmap;
    UOffscreen* device;
};

TEST_F(Canvas, LinesFallOnWholePixelsAndMoveThePen) {
    device->moveTo(UPoint(10, 10));
    device->lineTo(UPoint(20, 10));
    EXPECT_EQ(at(15, 10), kBlackPixel);
    EXPECT_EQ(at(15, 9), kWhitePixel);
    EXPECT_EQ(at(15, 11), kWhitePixel);
    EXPECT_EQ(device->getPenPosition(), UPoint(20, 10));

    // Right to left covers the same pixels as left to right.
    device->moveTo(UPoint(40, 20));
    device->lineTo(UPoint(30, 30));
    device->moveTo(UPoint(30, 40));
    device->lineTo(UPoint(40, 50));
    // The two diagonals mirror each other: at i = 3 the pixel (37, 23) is compared with (33, 43).
    // The loop runs from 1 to 8 and leaves the end pixels out.
    for (int32 i = 1; i < 9; i++) EXPECT_EQ(at(40 - i, 20 + i), at(30 + i, 40 + i)) << i;

    // The end points lie far outside both clip and bitmap. The part that crosses the bitmap must
    // still be drawn, and the pen must keep the unclipped position.
    device->setClipRect(URect(0, 0, 100, 100));
    device->moveTo(UPoint(60, -1000));
    device->lineTo(UPoint(60, 1000));
    EXPECT_EQ(at(60, 0), kBlackPixel);
    EXPECT_EQ(at(60, 59), kBlackPixel);
    EXPECT_EQ(device->getPenPosition(), UPoint(60, 1000));

    // A pen without a line draws nothing, yet lineTo still has to move the position.
    UPen none;
    none.style = UPen::kNoLine;
    device->setPen(none);
    device->moveTo(UPoint(70, 5));
    device->lineTo(UPoint(90, 5));
    EXPECT_EQ(at(80, 5), kWhitePixel);
    EXPECT_EQ(device->getPenPosition(), UPoint(90, 5));
}

TEST_F(Canvas, RectanglesFramesAndModes) {
    // Right and bottom are exclusive, so the frame covers columns and rows 10 to 19 and leaves 20
    // alone.
    device->frameRect(URect(10, 10, 20, 20));
    EXPECT_EQ(at(10, 10), kBlackPixel);
    EXPECT_EQ(at(19, 19), kBlackPixel);
    EXPECT_EQ(at(15, 15), kWhitePixel);
    EXPECT_EQ(at(20, 20), kWhitePixel);

    useBrush(12);
    device->paintRect(URect(30, 30, 33, 33));
    EXPECT_EQ(at(30, 30), kRedPixel);
    EXPECT_EQ(at(32, 32), kRedPixel);
    EXPECT_EQ(at(33, 33), kWhitePixel);

    // In mode 2 painting with colour 0 leaves the white pixels white, which makes the black from
    // eraseRect below a proof that it ignores the mode.
    useBrush(0, 2);
    device->paintRect(URect(40, 40, 45, 45));
    EXPECT_EQ(at(42, 42), kWhitePixel);
    device->eraseRect(URect(40, 40, 45, 45));  // opaque whatever the mode
    EXPECT_EQ(at(42, 42), kBlackPixel);

    useBrush(12);
    device->clearRect(URect(30, 30, 33, 33));
    EXPECT_EQ(at(31, 31), kRedPixel);
    // Whatever clearRect uses for its own fill, the brush set by the caller must still be there
    // afterwards.
    EXPECT_EQ(device->getBrush().mode, 0);
    EXPECT_EQ(device->getBrush().getColor(), UColor(int32(12)));
}

// Frames and fills land on the pixels, in the colours, that the context
// gives a stroke moved by half a pixel and colours made as CGColors (each
// component clamped): under the plain transform and under scaled and
// shifted ones, with wide, antialiased and translucent pens and brushes,
// and channels at the top of their range.
TEST(FramesAndFills, DrawWhatTheContextDrawsForThem) {
    struct Transform {
        double scale, shift;
    };
    // The shift is applied to the context before the scale, so a coordinate x lands at shift +
    // scale * x: with 1.5 and 0.25, 10 becomes 15.25.
    const Transform transforms[] = {{1, 0}, {2, 0}, {1.5, 0.25}, {0.75, 3}, {1, 0.5}};
    struct Style {
        uint32 rgb;
        float alpha;
        int16 width;
        int16 antialias;
    };
    const Style styles[] = {
        {0x000000, 1, 1, 0}, {0xffffff, 1, 1, 0}, {0xff8000, 0.5f, 3, 1}, {0x12fe34, 0.25f, 2, 0}};
    // The second rectangle is a single pixel, whose frame has a stroke of width 0 and whose inside
    // is empty.
    const URect frames[] = {URect(3, 4, 40, 30), URect(10, 10, 11, 11), URect(50, 2, 97, 57)};
    for (const Transform& transform : transforms)
        for (const Style& style : styles) {
            // The grey ground lets black, white and translucent drawing all show up as a
            // difference.
            UDIBitmap drawn(Point(100, 60), 32), expected(Point(100, 60), 32);
            drawn.fill(UColor(uint32(0x808080)));
            expected.fill(UColor(uint32(0x808080)));
            auto* device = new UOffscreen(&drawn);
            auto* plain = new UOffscreen(&expected);
            CGContextRef context = plain->getContext();
            ASSERT_NE(context, nullptr);
            for (CGContextRef c : {device->getContext(), context}) {
                CGContextTranslateCTM(c, transform.shift, transform.shift);
                CGContextScaleCTM(c, transform.scale, transform.scale);
            }
            // The device's clip is applied within this level, on the transform.
            device->saveState();
            UPen pen{UColor(style.rgb)};
            pen.alpha = style.alpha;
            pen.width = style.width;
            pen.antialias = style.antialias;
            UBrush brush{UColor(style.rgb)};
            brush.alpha = style.alpha;
            brush.antialias = style.antialias;
            device->setPen(pen);
            device->setBrush(brush);
            auto colour = [&](CGFloat alpha) {
                return createCGColor(UColor(style.rgb), float(alpha));
            };
            // The context keeps its own hold on a colour that is set, so both can be released
            // right after the calls.
            CGColorRef stroke = colour(style.alpha), fill = colour(style.alpha);
            CGContextSetStrokeColorWithColor(context, stroke);
            CGContextSetFillColorWithColor(context, fill);
            CGColorRelease(stroke);
            CGColorRelease(fill);
            CGContextSetLineWidth(context, style.width);
            CGContextSetShouldAntialias(context, style.antialias != 0);
            for (const URect& r : frames) {
                device->frameRect(r);
                // The saved state limits the half pixel shift to the stroke; the fill below must
                // use the unshifted transform.
                CGContextSaveGState(context);
                CGContextTranslateCTM(context, 0.5, 0.5);
                // With the shift, a frame from 3 to 40 is stroked from 3.5 to 39.5, so under the
                // plain transform a line of width 1 covers exactly the pixels 3 to 39 at its
                // sides.
                CGContextStrokeRect(context,
                                    CGRectMake(r.left, r.top, r.getWidth() - 1, r.getHeight() - 1));
                CGContextRestoreGState(context);
                URect inside(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
                device->paintRect(inside);
                // The single pixel frame gives an inside from 11 to 10, a width of -1. The device
                // is expected to paint nothing there, so the context must not be asked to fill it.
                if (!inside.isEmpty())
                    CGContextFillRect(context, CGRectMake(inside.left, inside.top,
                                                          inside.getWidth(), inside.getHeight()));
            }
            device->restoreState();
            // The rows are compared without the fixture's helper, so both devices are closed first
            // to bring their drawing into the bitmaps.
            device->dropReference();
            plain->dropReference();
            int32 differing = 0;
            // Counts rows and not pixels. Only the 100 pixels of four bytes are compared, so any
            // padding after a row does not matter.
            for (int32 v = 0; v < 60; v++)
                differing += std::memcmp(drawn.getRow(v), expected.getRow(v), 100 * 4) != 0;
            EXPECT_EQ(differing, 0)
                << "scale " << transform.scale << ", shift " << transform.shift << ", colour "
                << std::hex << style.rgb << ", width " << style.width;
        }
}

TEST_F(Canvas, EllipsesPiesRoundRectsAndPolygons) {
    useBrush(12);
    device->fillEllipse(URect(0, 0, 21, 21), 0, float(2 * M_PI));
    EXPECT_EQ(at(10, 10), kRedPixel);
    EXPECT_EQ(at(1, 1), kWhitePixel);
    // Angles are in radians and grow from the right towards the bottom, since v points down. The
    // centre is near (40, 10), so (45, 15) is inside the quarter and (35, 5) opposite it.
    device->fillEllipse(URect(30, 0, 51, 21), 0, float(M_PI / 2));  // the lower right quarter
    EXPECT_EQ(at(45, 15), kRedPixel);
    EXPECT_EQ(at(35, 5), kWhitePixel);
    device->frameEllipse(URect(60, 0, 81, 21), 0, 0);  // no arc, nothing
    EXPECT_EQ(inkInRows(0, 21, 60, 81), 0);
    device->fillRoundRect(URect(0, 30, 20, 50), 6);
    EXPECT_EQ(at(10, 40), kRedPixel);
    EXPECT_EQ(at(0, 30), kWhitePixel);

    // The slanted side runs where h + v = 90, so (42, 32) with 74 is inside and (58, 48) with 106
    // is outside.
    UPolygon triangle;
    triangle.setFirstPoint(Point(40, 30));
    triangle.addPoint(Point(60, 30));
    triangle.addPoint(Point(40, 50));
    device->fillPolygon(triangle);
    EXPECT_EQ(at(42, 32), kRedPixel);
    EXPECT_EQ(at(58, 48), kWhitePixel);
    // The frame is drawn with the pen, which is still black, and not with the red brush.
    device->framePolygon(triangle);
    EXPECT_EQ(at(50, 30), kBlackPixel);
}

TEST_F(Canvas, ClipsLazilyAndCollapsesInvertedClips) {
    useBrush(12);
    device->setClipRect(URect(0, 0, 10, 10));
    device->paintRect(URect(0, 0, 50, 50));
    EXPECT_EQ(at(9, 9), kRedPixel);
    EXPECT_EQ(at(10, 10), kWhitePixel);

    // Left 10 is beyond right 5, so left is pulled back to 5. The clip then has no width, and the
    // paint after it must change nothing.
    device->setClipRect(URect(10, 10, 5, 20));
    URect clip;
    device->getClipRect(clip);
    EXPECT_TRUE(clip.isEqual(Rect(5, 10, 5, 20)));
    device->paintRect(URect(0, 0, 50, 50));
    EXPECT_EQ(at(20, 20), kWhitePixel);
}

TEST_F(Canvas, ShadowsFallRightAndDownAtAThird) {
    UShadow shadow;
    device->setShadow(&shadow);
    useBrush(0);
    device->paintRect(URect(10, 10, 20, 20));
    EXPECT_EQ(at(19, 19), kBlackPixel);
    Pixel shade = at(20, 20);
    // A third of black over white leaves two thirds of 255, which is 170.
    EXPECT_NEAR(shade[1], 170, 3);
    // Just right of the top row there is no shade, because the shadow is moved down as well as to
    // the right.
    EXPECT_EQ(at(20, 10), kWhitePixel);
    device->setShadow(nullptr);
    device->paintRect(URect(40, 10, 50, 20));
    EXPECT_EQ(at(50, 20), kWhitePixel);
}

// A shadow set after the applied one was deleted may be given its address;
// it is applied all the same.
TEST_F(Canvas, AShadowIsAppliedEvenAtADeletedOnesAddress) {
    UShadow near(Point(2, 2)), far(Point(6, 6));
    useBrush(0);
    device->setShadow(&near);
    device->paintRect(URect(10, 10, 20, 20));
    // Nothing is drawn between taking the near shadow off and setting the far one, so the device
    // has to notice the change without a paint in between.
    device->setShadow(nullptr);
    device->setShadow(&far);
    device->paintRect(URect(40, 10, 50, 20));
    // An offset of 2 would shade from (42, 12) to (51, 21) and so cover (50, 13). An offset of 6
    // shades from (46, 16) to (55, 25), whose last pixel is checked next.
    EXPECT_EQ(at(50, 13), kWhitePixel);  // where the near shadow would fall
    EXPECT_NE(at(55, 25), kWhitePixel);
}

TEST_F(Canvas, PensAndBrushesResetKeepingAlphaAndAntialias) {
    UPen pen(int32(12));
    pen.alpha = 0.5f;
    pen.antialias = 1;
    pen.width = 3;
    device->setPen(pen);
    // Only the width goes back to 1 here; alpha and antialiasing survive this call as well as
    // resetState, which also turns the brush white.
    device->resetPen(0);
    EXPECT_EQ(device->getPen().width, 1);
    EXPECT_EQ(device->getPen().alpha, 0.5f);
    EXPECT_EQ(device->getPen().antialias, 1);
    device->resetState();
    EXPECT_EQ(device->getPen().alpha, 0.5f);
    EXPECT_EQ(device->getBrush().getColor(), UColor(int32(1)));
}

TEST_F(Canvas, TextSitsOnItsBaselineAndMeasuresInWholePixels) {
    device->setFont(UFont(2, 20));
    device->drawString(u"T", UPoint(10, 40));
    EXPECT_GT(inkInRows(26, 30, 0, 40), 6);  // the bar near the cap height
    // The baseline at 40 is the upper edge of row 40, so the letter's lowest ink is in row 39.
    EXPECT_EQ(inkInRows(40, 60, 0, 40), 0);  // nothing below the baseline

    UTextMetrics metrics;
    device->getFontMetrics(metrics);
    EXPECT_EQ(metrics.ascent, 18);
    EXPECT_EQ(metrics.descent, 4);
    // The height is ascent plus descent, 18 + 4, and is also the bottom of the rectangle of any
    // string measured in this font below.
    EXPECT_EQ(metrics.height, 22);
    URect rect;
    device->getStringRect(u"Hello", rect);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, 22);
    EXPECT_EQ(rect.right, device->getStringWidth(u"Hello"));
    // The free function needs no device but must give the same width; null text counts as width 0.
    EXPECT_EQ(measureStringWidth(UFont(2, 20), u"Hello"), rect.right);
    EXPECT_EQ(measureStringWidth(UFont(2, 20), nullptr), 0);

    // Drawing text may need another antialiasing setting, so the applied one is noted and must be
    // the same afterwards.
    int32 antialias = device->getAppliedState().antialias;
    device->drawString(u"x", UPoint(50, 40));
    EXPECT_EQ(device->getAppliedState().antialias, antialias);
}

TEST_F(Canvas, DrawCharDrawsWhatDrawStringDraws) {
    device->setFont(UFont(0, 16));
    device->drawChar(u'g', UPoint(10, 30));
    device->drawString(u"g", UPoint(60, 30));
    // The two letters start 50 pixels apart, so each pixel of the first is compared with the one
    // 50 columns further right.
    for (int32 v = 10; v < 40; v++)
        for (int32 h = 0; h < 30; h++) ASSERT_EQ(at(h, v), at(h + 50, v)) << h << "," << v;
}

TEST_F(Canvas, TextInRectanglesIsPlacedByItsFlags) {
    device->setFont(UFont(2, 12));
    int32 width = device->getStringWidth(u"Hi");
    device->drawStringInRect(u"Hi", URect(20, 10, 80, 50), 0x21, 5);
    // Left placement starts at left + inset; the baseline sits on the bottom.
    EXPECT_EQ(inkInRows(0, 60, 0, 25), 0);
    EXPECT_GT(inkInRows(40, 50, 25, 27), 0);
    EXPECT_EQ(inkInRows(50, 60), 0);
    // One pixel beyond the measured width is allowed for ink that runs over.
    EXPECT_EQ(inkInRows(0, 60, 25 + width + 1, 100), 0);
}

TEST_F(Canvas, BlendsBitmapsInSoftwareIntoAnOpaqueBuffer) {
    UDIBitmap red(Point(4, 4), 32);
    red.fill(UColor(int32(12)));
    EXPECT_TRUE(alphaBlend(*device, URect(10, 10, 14, 14), &red, URect(0, 0, 4, 4), 255));
    EXPECT_EQ(at(12, 12), kRedPixel);
    EXPECT_EQ(at(14, 14), kWhitePixel);
    // Half of red over the buffer's red stays red; a part of another size
    // goes through the second buffer.
    EXPECT_TRUE(alphaBlend(*device, URect(20, 20, 22, 22), &red, URect(0, 0, 4, 4), 128));
    // Byte 0 is the alpha, which must stay full after blending at half strength.
    EXPECT_EQ(at(21, 21)[0], 255);
    // Left equals right, so the target is empty and the call reports that nothing was blended.
    EXPECT_FALSE(alphaBlend(*device, URect(5, 5, 5, 9), &red, URect(0, 0, 4, 4), 255));
}

// Writes the bitmap as a PNG picture.
void writePng(UDIBitmap& bitmap, const std::string& path) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.getWidth(), bitmap.getHeight());
    // The bitmap stores alpha, red, green and blue as single bytes, while cairo expects whole
    // 32-bit words in the machine's byte order. Shifting the bytes together is therefore right on
    // any machine. Each row starts at the surface's own stride.
    for (int32 v = 0; v < bitmap.getHeight(); v++) {
        auto* out = reinterpret_cast<uint32*>(cairo_image_surface_get_data(surface) +
                                              v * cairo_image_surface_get_stride(surface));
        const uint8* in = bitmap.getRow(v);
        for (int32 h = 0; h < bitmap.getWidth(); h++, in += 4)
            out[h] = uint32(in[0]) << 24 | uint32(in[1]) << 16 | uint32(in[2]) << 8 | in[3];
    }
    // Cairo has to be told that its memory was written directly before it uses the surface again.
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

class Sample : public Canvas {
protected:
    Sample() : Canvas(420, 300) {}
};

TEST_F(Sample, WritesEveryPrimitiveAndTextStyleIntoThePicture) {
    device->moveTo(UPoint(10, 10));
    device->lineTo(UPoint(100, 10));
    UPen dotted;
    dotted.dotted = 1;
    device->setPen(dotted);
    device->moveTo(UPoint(10, 20));
    device->lineTo(UPoint(100, 20));
    UPen wide(int32(18));
    wide.width = 3;
    wide.antialias = 1;
    device->setPen(wide);
    device->moveTo(UPoint(10, 30));
    device->lineTo(UPoint(100, 60));
    // Four numbers make a segment, from (110, 10) to (150, 50) and from (150, 10) to (110, 50),
    // which gives a cross. The count passed is that of the numbers, not of the points.
    int32 segments[] = {110, 10, 150, 50, 150, 10, 110, 50};
    device->drawLineSegments(segments, 8);
    // Puts the plain pen back, or the frames that follow would be drawn 3 wide.
    device->resetPen(0);
    device->frameRect(URect(160, 10, 200, 50));
    useBrush(12);
    device->paintRect(URect(210, 10, 250, 50));
    useBrush(15);
    device->fillRoundRect(URect(260, 10, 300, 50), 8);
    useBrush(27);
    device->fillEllipse(URect(310, 10, 350, 50), 0, float(2 * M_PI));
    device->fillEllipse(URect(360, 10, 400, 50), 0, float(M_PI * 1.5));
    device->frameEllipse(URect(10, 70, 50, 110), 0, float(2 * M_PI));
    UPolygon star;
    star.setFirstPoint(Point(80, 70));
    star.addPoint(Point(92, 110));
    star.addPoint(Point(60, 85));
    star.addPoint(Point(100, 85));
    star.addPoint(Point(68, 110));
    useBrush(24);
    device->fillPolygon(star);
    device->framePolygon(star);
    UPolygon zigzag;
    zigzag.setFirstPoint(Point(110, 110));
    zigzag.addPoint(Point(130, 70));
    zigzag.addPoint(Point(150, 110));
    zigzag.addPoint(Point(170, 70));
    device->drawPolyline(zigzag);
    UShadow shadow(Point(3, 3));
    device->setShadow(&shadow);
    useBrush(19);
    device->paintRect(URect(190, 70, 230, 105));
    // The shadow is a local that ends before the fixture drops the device, so it is taken off
    // after each use.
    device->setShadow(nullptr);

    UDIBitmap tile(Point(2, 2), 32);
    tile.fill(UColor(int32(12)));
    // Bytes 4 to 7 make the second pixel of the upper row white. The first pixel of the lower row
    // becomes opaque black, zeros with alpha 255, and the last one stays red.
    std::fill_n(tile.getRow(0) + 4, 4, 0xFF);
    std::fill_n(tile.getRow(1), 4, 0);
    tile.getRow(1)[0] = 255;
    // The pixels were written straight into the rows, so the bitmap has to be told before it is
    // drawn.
    tile.setChanged();
    device->drawBitmapRect(&tile, URect(0, 0, 2, 2), URect(250, 70, 290, 110), 4);

    struct Style {
        int32 kind;
        int16 style;
        const char16* text;
    } styles[] = {{0, 0, u"Lucida Grande plain"},
                  {1, UFont::kBold, u"Geneva bold"},
                  {2, UFont::kItalic, u"Helvetica italic"},
                  {3, UFont::kUnderline, u"Courier underline"},
                  {4, UFont::kBold | UFont::kItalic, u"Times bold italic"},
                  {2, UFont::kCondense, u"Helvetica condensed"}};
    int32 v = 140;
    for (const Style& s : styles) {
        UFont font(s.kind, 16, s.style);
        font.setColor(UColor(int32(s.kind == 3 ? 18 : 0)));
        device->setFont(font);
        device->drawString(s.text, UPoint(10, v));
        v += 24;
    }
    device->setFont(UFont(2, 12));
    device->frameRect(URect(250, 130, 410, 170));
    device->drawStringInRect(u"centred", URect(250, 130, 410, 170), 0, 0);
    device->setShadow(&shadow);
    device->setFont(UFont(2, 20, UFont::kBold));
    device->drawString(u"Shadow", UPoint(250, 210));
    device->setShadow(nullptr);
    // writePng reads the rows directly, so pending drawing has to reach them first.
    CGContextSynchronize(device->getContext());

    std::string path = std::string(SAMPLE_FOLDER) + "/drawing-sample.png";
    writePng(bitmap, path);
    FILE* written = std::fopen(path.c_str(), "rb");
    ASSERT_NE(written, nullptr);
    std::fclose(written);
    EXPECT_EQ(at(230, 30), kRedPixel);
    EXPECT_EQ(at(255, 75), kRedPixel);  // the tile's first pixel, at the top left
}

}  // namespace
