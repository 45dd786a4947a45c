// Shadows of the CoreGraphics stand-in: hard and blurred, on every kind of
// drawing, with the graphics state and the clip.
#include "coregraphics/cgshadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/coregraphics/bitmapcontext.h"

namespace {

using namespace CGTest;

// Sets a black shadow of the alpha, offset right and down in a flipped
// picture: (h, -v) in base space.
void setShadow(CGContextRef context, double h, double v, double blur, CGFloat alpha = 1) {
    CGFloat black[4] = {0, 0, 0, alpha};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGColorRef colour = CGColorCreate(space, black);
    CGContextSetShadowWithColor(context, CGSizeMake(h, -v), blur, colour);
    CGColorRelease(colour);
    CGColorSpaceRelease(space);
}

void removeShadow(CGContextRef context) {
    CGContextSetShadowWithColor(context, CGSizeMake(0, 0), 0, nullptr);
}

void fillWhite(CGContextRef context, CGRect rect) {
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, rect);
}

// Runs a check on a fresh flipped 40 x 30 bitmap with a hard shadow and with
// a blurred one.
template <class Check>
void hardAndBlurred(Check check) {
    for (double blur : {0.0, 2.0}) {
        SCOPED_TRACE(blur);
        Bitmap bitmap(40, 30);
        bitmap.flip();
        check(bitmap, blur);
    }
}

// A flipped bitmap (v down).
class Shadowed : public ::testing::Test {
protected:
    Shadowed() { bitmap.flip(); }
    // The alpha of each pixel of row v from h0 up to (not including) h1.
    std::vector<int> alphas(size_t v, size_t h0, size_t h1) {
        std::vector<int> out;
        for (size_t h = h0; h < h1; h++) out.push_back(bitmap.at(h, v)[0]);
        return out;
    }
    bool anyInk() {
        for (size_t v = 0; v < bitmap.height; v++)
            for (size_t h = 0; h < bitmap.width; h++)
                if (bitmap.at(h, v)[0])
                    return true;
        return false;
    }

    Bitmap bitmap{40, 30};
    CGContextRef context = bitmap.context;
};

constexpr Pixel kBlack{255, 0, 0, 0};

TEST_F(Shadowed, HardShadowFillsExactlyTheOffsetBand) {
    setShadow(context, 2, 2, 0);
    fillWhite(context, CGRectMake(4, 4, 10, 6));
    for (size_t v = 0; v < bitmap.height; v++)
        for (size_t h = 0; h < bitmap.width; h++) {
            bool shape = h >= 4 && h < 14 && v >= 4 && v < 10;
            bool shadow = h >= 6 && h < 16 && v >= 6 && v < 12;
            Pixel expected = shape ? kWhite : shadow ? kBlack : kClear;
            ASSERT_EQ(bitmap.at(h, v), expected) << "at " << h << ", " << v;
        }
}

TEST_F(Shadowed, BlurredShadowRampsSteadilyFromFullToNothing) {
    setShadow(context, 2, 2, 4);
    fillWhite(context, CGRectMake(4, 4, 20, 12));
    // Along row 10, from the shape's opaque right part out through the
    // shadow's edge at h = 26.
    std::vector<int> ramp = alphas(10, 18, 40);
    EXPECT_EQ(ramp.front(), 255);
    EXPECT_EQ(ramp.back(), 0);
    int between = 0;
    for (size_t i = 1; i < ramp.size(); i++) {
        EXPECT_LE(ramp[i], ramp[i - 1]) << "at h = " << 18 + i;
        between += ramp[i] > 0 && ramp[i] < 255;
    }
    EXPECT_GE(between, 4);
    // Half covered at the hard edge, symmetric about it.
    EXPECT_NEAR(bitmap.at(25, 10)[0] + bitmap.at(26, 10)[0], 255, 4);
    // Below the shape too, and nothing shines through the shape itself.
    EXPECT_GT(bitmap.at(14, 19)[0], 0);
    EXPECT_LT(bitmap.at(14, 19)[0], 255);
    EXPECT_EQ(bitmap.at(10, 10), kWhite);
}

TEST_F(Shadowed, NoShadowWithoutOneOrAfterANullColour) {
    fillWhite(context, CGRectMake(4, 4, 10, 6));
    EXPECT_EQ(bitmap.at(15, 11), kClear);
    EXPECT_EQ(bitmap.at(14, 10), kClear);
    setShadow(context, 2, 2, 3);
    removeShadow(context);
    fillWhite(context, CGRectMake(20, 4, 10, 6));
    EXPECT_EQ(bitmap.at(31, 11), kClear);
    EXPECT_EQ(bitmap.at(30, 10), kClear);
}

TEST_F(Shadowed, TheGraphicsStateSavesAndRestoresTheShadow) {
    CGContextSaveGState(bitmap.context);
    setShadow(context, 2, 2, 3);
    CGContextRestoreGState(bitmap.context);
    fillWhite(context, CGRectMake(2, 2, 6, 6));
    EXPECT_EQ(bitmap.at(8, 8), kClear);

    setShadow(context, 2, 2, 3);
    CGContextSaveGState(bitmap.context);
    removeShadow(context);
    fillWhite(context, CGRectMake(12, 2, 6, 6));
    EXPECT_EQ(bitmap.at(18, 8), kClear);
    CGContextRestoreGState(bitmap.context);
    fillWhite(context, CGRectMake(24, 2, 6, 6));
    EXPECT_GT(bitmap.at(30, 8)[0], 0);
}

// The clip cuts the shadow where it cuts the drawing; a shape clipped away
// still casts its shadow into the clip.
TEST(CGShadow, TheClipCutsTheShadowButNotWhatCastsIt) {
    hardAndBlurred([](Bitmap& bitmap, double blur) {
        setShadow(bitmap.context, 4, 0, blur);
        CGContextClipToRect(bitmap.context, CGRectMake(12, 0, 10, 30));
        fillWhite(bitmap.context, CGRectMake(2, 10, 12, 8));
        // The shape's right two columns are visible; its shadow continues to
        // h = 18 and the blur fades it out within the clip.
        EXPECT_EQ(bitmap.at(13, 14), kWhite);
        EXPECT_EQ(bitmap.at(14, 14), kBlack);
        EXPECT_EQ(bitmap.at(11, 14), kClear);
        EXPECT_EQ(bitmap.at(10, 14), kClear);
        if (blur > 0) {
            EXPECT_GT(bitmap.at(18, 14)[0], 0);
        }
        for (size_t h = 22; h < 40; h++) ASSERT_EQ(bitmap.at(h, 14), kClear) << h;
    });
}

// The shadow takes its colour's alpha times the drawing's own.
TEST(CGShadow, ShadowAlphaIsTheColoursTimesTheDrawings) {
    hardAndBlurred([](Bitmap& bitmap, double blur) {
        setShadow(bitmap.context, 6, 6, blur, 0.5);
        CGContextSetAlpha(bitmap.context, 0.5);
        fillWhite(bitmap.context, CGRectMake(2, 2, 16, 12));
        EXPECT_NEAR(bitmap.at(20, 16)[0], 64, 1);  // shadow alone
        EXPECT_EQ(bitmap.at(30, 25), kClear);
    });
}

// Blur 2 reaches 3 pixels past the shadow's edges.
TEST_F(Shadowed, StrokesImagesAndPathsCastBlurredShadows) {
    setShadow(context, 3, 3, 2);
    CGContextSetRGBStrokeColor(context, 1, 1, 1, 1);
    CGContextSetLineWidth(context, 2);
    CGContextStrokeRect(context, CGRectMake(3, 3, 14, 14));
    // The stroke covers 2 to 4 and 16 to 18; its shadow 5 to 7 and 19 to 21.
    EXPECT_EQ(bitmap.at(3, 10), kWhite);
    EXPECT_GT(bitmap.at(20, 12)[0], 128);
    EXPECT_GT(bitmap.at(23, 12)[0], 0);
    EXPECT_EQ(bitmap.at(24, 12), kClear);
    EXPECT_EQ(bitmap.at(12, 12), kClear);  // the hollow inside

    static const uint8_t red[4] = {255, 255, 0, 0};
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, red, 4, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(1, 1, 8, 32, 4, space, kCGImageAlphaPremultipliedFirst,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
    CGContextDrawImage(context, CGRectMake(26, 3, 8, 8), image);
    CGImageRelease(image);
    EXPECT_EQ(bitmap.at(30, 7), kRed);
    EXPECT_GT(bitmap.at(35, 12)[0], 0);
    EXPECT_LT(bitmap.at(35, 12)[0], 255);

    // A rectangle fill leaves the current path for the next drawing; both
    // cast their shadows.
    CGContextBeginPath(context);
    CGContextAddRect(context, CGRectMake(3, 20, 6, 6));
    fillWhite(context, CGRectMake(20, 20, 6, 6));
    EXPECT_FALSE(CGContextIsPathEmpty(context));
    CGContextFillPath(context);
    EXPECT_EQ(bitmap.at(5, 22), kWhite);
    EXPECT_EQ(bitmap.at(22, 22), kWhite);
    EXPECT_GT(bitmap.at(10, 27)[0], 0);
    EXPECT_GT(bitmap.at(27, 27)[0], 0);
}

// Filled and stroked at once, a path casts one shadow: none falls on its
// own fill.
TEST(CGShadow, AFilledAndStrokedPathCastsOneShadow) {
    hardAndBlurred([](Bitmap& bitmap, double blur) {
        setShadow(bitmap.context, 2, 2, blur, 0.5);
        CGContextSetRGBFillColor(bitmap.context, 1, 1, 1, 1);
        CGContextSetRGBStrokeColor(bitmap.context, 1, 0, 0, 1);
        CGContextSetLineWidth(bitmap.context, 2);
        CGContextBeginPath(bitmap.context);
        CGContextAddRect(bitmap.context, CGRectMake(5, 5, 14, 14));
        CGContextDrawPath(bitmap.context, kCGPathFillStroke);
        EXPECT_TRUE(CGContextIsPathEmpty(bitmap.context));
        EXPECT_EQ(bitmap.at(5, 10), kRed);
        EXPECT_EQ(bitmap.at(7, 10), kWhite);  // where the left edge's shadow would lie
        // The shadow's right and bottom bands: 20 to 22.
        int right = bitmap.at(21, 12)[0], bottom = bitmap.at(12, 21)[0];
        EXPECT_EQ(right, bottom);
        if (blur > 0) {
            EXPECT_GT(right, 0);
            EXPECT_LT(right, 128);
        } else {
            EXPECT_NEAR(right, 128, 1);
        }
    });
}

TEST_F(Shadowed, EmptyShapesAndOddBlursDrawNothingWrong) {
    setShadow(context, 2, 2, 3);
    fillWhite(context, CGRectMake(5, 5, 0, 10));
    CGContextBeginPath(context);
    CGContextFillPath(context);
    CGContextStrokePath(context);
    EXPECT_FALSE(anyInk());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    setShadow(context, 2, 2, nan);  // taken as no blur
    fillWhite(context, CGRectMake(2, 2, 4, 4));
    EXPECT_EQ(bitmap.at(7, 7), kBlack);
    setShadow(context, nan, 2, 3);  // nowhere to cast it
    fillWhite(context, CGRectMake(12, 2, 4, 4));
    EXPECT_EQ(bitmap.at(17, 7), kClear);
}

// Past the cap every blur gives the same haze.
TEST(CGShadow, HugeBlursAreCapped) {
    Bitmap capped(40, 30), infinite(40, 30);
    for (Bitmap* bitmap : {&capped, &infinite}) {
        bitmap->flip();
        setShadow(bitmap->context, 2, 2,
                  bitmap == &capped ? 2 * CGStandIn::kMaxShadowDeviation
                                    : std::numeric_limits<double>::infinity());
        fillWhite(bitmap->context, CGRectMake(0, 0, 30, 20));
    }
    int haze = capped.at(35, 25)[0];
    EXPECT_GT(haze, 0);
    EXPECT_LT(haze, 40);
    infinite.at(0, 0);  // synchronised
    EXPECT_EQ(capped.bytes, infinite.bytes);
}

TEST(CGShadowBlur, DeviationIsHalfTheBlurWithinItsCap) {
    EXPECT_EQ(CGStandIn::shadowDeviation(0), 0);
    EXPECT_EQ(CGStandIn::shadowDeviation(-3), 0);
    EXPECT_EQ(CGStandIn::shadowDeviation(3), 1.5);
    EXPECT_EQ(CGStandIn::shadowDeviation(1e9), CGStandIn::kMaxShadowDeviation);
    EXPECT_EQ(CGStandIn::blurReach(0), 0);
    EXPECT_GT(CGStandIn::blurReach(0.1), 0);
}

// A step from 0 to 255 becomes the Gaussian's integral: half way at the
// step, about 84 % one deviation inside it, nothing past the reach.
TEST(CGShadowBlur, AStepBecomesTheGaussiansIntegral) {
    for (double deviation : {0.75, 2.0, 5.0, 12.0}) {
        SCOPED_TRACE(deviation);
        // Tall enough that the middle row keeps the step's full height.
        const int reach = CGStandIn::blurReach(deviation);
        const int width = 200, height = 2 * reach + 1, stride = 208, step = 100;
        std::vector<unsigned char> mask(stride * height, 0);
        for (int v = 0; v < height; v++)
            for (int h = step; h < width; h++) mask[v * stride + h] = 255;
        CGStandIn::blurMask(mask.data(), width, height, stride, deviation);
        const unsigned char* row = mask.data() + reach * stride;
        for (int h = 1; h <= step + reach; h++) ASSERT_LE(row[h - 1], row[h]) << h;
        EXPECT_EQ(row[step - reach - 1], 0);
        EXPECT_EQ(row[step + reach], 255);
        EXPECT_NEAR(row[step - 1] + row[step], 255, 2);
        // Pixel h covers h to h + 1: its centre lies inside + 0.5 past the step.
        int inside = static_cast<int>(std::lround(deviation));
        double expected = 255 * 0.5 * std::erfc(-(inside + 0.5) / (deviation * std::sqrt(2.0)));
        EXPECT_NEAR(row[step + inside], expected, 6);
    }
}

}  // namespace
