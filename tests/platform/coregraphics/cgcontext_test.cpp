#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "coregraphics/cgimage.h"
#include "platform/coregraphics/bitmapcontext.h"

namespace {

using namespace CGTest;

// A 2x2 image: red, green in its first row; blue, white in its second.
CGImageRef quadrantImage() {
    static const uint8_t pixels[2 * 8] = {255, 255, 0, 0,   255, 0,   255, 0,
                                          255, 0,   0, 255, 255, 255, 255, 255};
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, pixels, sizeof pixels, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, space, kCGImageAlphaPremultipliedFirst,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

void expectQuadrants(Bitmap& bitmap) {
    EXPECT_EQ(bitmap.at(0, 0), kRed);
    EXPECT_EQ(bitmap.at(1, 0), kGreen);
    EXPECT_EQ(bitmap.at(0, 1), kBlue);
    EXPECT_EQ(bitmap.at(1, 1), kWhite);
}

TEST(CGBitmapContext, KeepsArgbBytesAndHasItsOriginAtTheBottomLeft) {
    Bitmap bitmap(2, 2, {0, 0, 0, 0, 255, 0x11, 0x22, 0x33});

    CGContextSetRGBFillColor(bitmap.context, 1, 0, 0, 1);
    CGContextFillRect(bitmap.context, CGRectMake(0, 0, 1, 1));

    EXPECT_EQ(bitmap.at(0, 1), kRed);  // the bottom row is the last in memory
    EXPECT_EQ(bitmap.at(1, 0), (Pixel{255, 0x11, 0x22, 0x33}));
    EXPECT_EQ(bitmap.at(0, 0), kClear);
}

TEST(CGBitmapContext, RefusesFormatsItCannotHold) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    uint8_t bytes[64];
    EXPECT_EQ(CGBitmapContextCreate(bytes, 4, 1, 8, 8, space, kCGImageAlphaPremultipliedFirst),
              nullptr);
    EXPECT_EQ(CGBitmapContextCreate(bytes, 4, 1, 8, 16, space, kCGImageAlphaLast), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(bytes, 4, 1, 8, 16, nullptr, kCGImageAlphaPremultipliedFirst),
              nullptr);
    CGColorSpaceRelease(space);
}

TEST(CGContextDrawImage, LandsTheRightWayUpInAnUnflippedContext) {
    Bitmap bitmap(2, 2);
    CGImageRef image = quadrantImage();
    ASSERT_NE(image, nullptr);
    CGContextDrawImage(bitmap.context, CGRectMake(0, 0, 2, 2), image);
    expectQuadrants(bitmap);
    CGImageRelease(image);
}

TEST(CGContextDrawImage, LandsTheRightWayUpInAFlippedContext) {
    Bitmap bitmap(2, 2);
    bitmap.flip();
    CGImageRef image = quadrantImage();
    // In a flipped view an image is drawn flipped back around its rectangle.
    CGContextSaveGState(bitmap.context);
    CGContextTranslateCTM(bitmap.context, 0, 2);
    CGContextScaleCTM(bitmap.context, 1, -1);
    CGContextDrawImage(bitmap.context, CGRectMake(0, 0, 2, 2), image);
    CGContextRestoreGState(bitmap.context);
    expectQuadrants(bitmap);
    CGImageRelease(image);
}

TEST(CGImage, ReadsSequentialProvidersAndRefusesShortData) {
    struct Source {
        const uint8_t* bytes;
        size_t position;
    };
    static const uint8_t pixels[8] = {255, 255, 0, 0, 0, 0, 0, 0};
    Source source{pixels, 0};
    CGDataProviderSequentialCallbacks callbacks{
        0,
        [](void* info, void* buffer, size_t count) -> size_t {
            auto* s = static_cast<Source*>(info);
            size_t n = std::min(count, sizeof pixels - s->position);
            std::memcpy(buffer, s->bytes + s->position, n);
            s->position += n;
            return n;
        },
        nullptr, [](void* info) { static_cast<Source*>(info)->position = 0; }, nullptr};
    CGDataProviderRef provider = CGDataProviderCreateSequential(&source, &callbacks);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(2, 1, 8, 32, 8, space, kCGImageAlphaPremultipliedFirst,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    ASSERT_NE(image, nullptr);
    Bitmap bitmap(2, 1);
    CGContextDrawImage(bitmap.context, CGRectMake(0, 0, 2, 1), image);
    EXPECT_EQ(bitmap.at(0, 0), kRed);
    EXPECT_EQ(bitmap.at(1, 0), kClear);
    CGImageRelease(image);

    EXPECT_EQ(CGImageCreate(3, 1, 8, 32, 12, space, kCGImageAlphaPremultipliedFirst, provider,
                            nullptr, false, kCGRenderingIntentDefault),
              nullptr);  // 12 bytes asked, 8 there
    EXPECT_EQ(CGImageCreate(2, 1, 8, 32, 4, space, kCGImageAlphaPremultipliedFirst, provider,
                            nullptr, false, kCGRenderingIntentDefault),
              nullptr);  // rows too short
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
}

TEST(CGContext, ClipsAndRestoresTheGraphicsState) {
    Bitmap bitmap(4, 4);
    bitmap.flip();
    CGContextSaveGState(bitmap.context);
    CGContextClipToRect(bitmap.context, CGRectMake(0, 0, 2, 2));
    CGContextSetRGBFillColor(bitmap.context, 0, 0, 1, 1);
    CGContextFillRect(bitmap.context, CGRectMake(0, 0, 4, 4));
    CGContextRestoreGState(bitmap.context);
    EXPECT_EQ(bitmap.at(1, 1), kBlue);
    EXPECT_EQ(bitmap.at(2, 1), kClear);
    // The fill colour came back with the state: black again.
    CGContextFillRect(bitmap.context, CGRectMake(3, 3, 1, 1));
    EXPECT_EQ(bitmap.at(3, 3), (Pixel{255, 0, 0, 0}));
}

TEST(CGContext, RestoresATransformChangedBeforeTheClip) {
    Bitmap bitmap(4, 4);
    bitmap.flip();
    CGContextSaveGState(bitmap.context);
    CGContextTranslateCTM(bitmap.context, 2, 0);
    CGContextClipToRect(bitmap.context, CGRectMake(0, 0, 2, 2));
    CGContextRestoreGState(bitmap.context);
    CGContextSetRGBFillColor(bitmap.context, 0, 0, 1, 1);
    CGContextFillRect(bitmap.context, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(bitmap.at(0, 0), kBlue);
    EXPECT_EQ(bitmap.at(2, 0), kClear);
}

TEST(CGContext, ShadowsFallByTheirBaseSpaceOffsetWhateverTheTransform) {
    Bitmap bitmap(6, 6);
    bitmap.flip();
    CGFloat black[4] = {0, 0, 0, 1};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGColorRef colour = CGColorCreate(space, black);
    // Right 2 and down 2 in the y-up base space is an offset of (2, -2).
    CGContextSetShadowWithColor(bitmap.context, CGSizeMake(2, -2), 0, colour);
    CGContextSetRGBFillColor(bitmap.context, 1, 1, 1, 1);
    CGContextFillRect(bitmap.context, CGRectMake(0, 0, 2, 2));
    EXPECT_EQ(bitmap.at(0, 0), kWhite);
    EXPECT_EQ(bitmap.at(3, 3), (Pixel{255, 0, 0, 0}));
    EXPECT_EQ(bitmap.at(3, 0), kClear);
    CGColorRelease(colour);
    CGColorSpaceRelease(space);
}

TEST(CGContext, StrokesSegmentsAndFillsArcs) {
    Bitmap bitmap(20, 20);
    bitmap.flip();
    CGContextSetShouldAntialias(bitmap.context, false);
    CGContextSetRGBStrokeColor(bitmap.context, 1, 0, 0, 1);
    CGPoint segment[2] = {{0, 0.5}, {20, 0.5}};
    CGContextStrokeLineSegments(bitmap.context, segment, 2);
    EXPECT_EQ(bitmap.at(7, 0), kRed);
    EXPECT_EQ(bitmap.at(7, 1), kClear);

    CGContextSetRGBFillColor(bitmap.context, 0, 1, 0, 1);
    CGContextBeginPath(bitmap.context);
    CGContextMoveToPoint(bitmap.context, 10, 10);
    CGContextAddArc(bitmap.context, 10, 10, 8, 0, M_PI / 2, 0);
    CGContextClosePath(bitmap.context);
    CGContextFillPath(bitmap.context);
    // Growing angles turn from +x towards +y of user space: here downwards.
    EXPECT_EQ(bitmap.at(13, 13), kGreen);
    EXPECT_EQ(bitmap.at(13, 7), kClear);
    EXPECT_EQ(bitmap.at(7, 13), kClear);
    EXPECT_TRUE(CGContextIsPathEmpty(bitmap.context));
}

TEST(CGContext, RoundsCornersWithArcsToPoints) {
    Bitmap bitmap(20, 20);
    bitmap.flip();
    CGContextSetShouldAntialias(bitmap.context, false);
    CGContextSetRGBFillColor(bitmap.context, 0, 0, 1, 1);
    CGContextBeginPath(bitmap.context);
    CGContextMoveToPoint(bitmap.context, 20, 10);
    CGContextAddArcToPoint(bitmap.context, 20, 20, 10, 20, 8);
    CGContextAddArcToPoint(bitmap.context, 0, 20, 0, 10, 8);
    CGContextAddArcToPoint(bitmap.context, 0, 0, 10, 0, 8);
    CGContextAddArcToPoint(bitmap.context, 20, 0, 20, 10, 8);
    CGContextClosePath(bitmap.context);
    CGContextFillPath(bitmap.context);
    EXPECT_EQ(bitmap.at(10, 10), kBlue);
    EXPECT_EQ(bitmap.at(10, 0), kBlue);
    for (auto corner : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}})
        EXPECT_EQ(bitmap.at(corner.first, corner.second), kClear);
}

}  // namespace

namespace DashTest {

// A line along the pixel row 2 of a 24 x 6 flipped bitmap, in red.
void strokeRow(CGContextRef context) {
    CGContextSetRGBStrokeColor(context, 1, 0, 0, 1);
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, 0, 2.5);
    CGContextAddLineToPoint(context, 24, 2.5);
    CGContextStrokePath(context);
}

// A line across pixel edges: antialiased, it shows as half-covered pixels.
void strokeBetweenRows(CGContextRef context) {
    CGContextSetRGBStrokeColor(context, 0, 0, 1, 1);
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, 0, 5);
    CGContextAddLineToPoint(context, 24, 5);
    CGContextStrokePath(context);
}

std::vector<Pixel> pixelsOf(Bitmap& bitmap) {
    std::vector<Pixel> pixels;
    for (size_t v = 0; v < bitmap.height; v++)
        for (size_t h = 0; h < bitmap.width; h++) pixels.push_back(bitmap.at(h, v));
    return pixels;
}

}  // namespace DashTest

// Dash patterns, line widths and antialiasing set within a saved graphics
// state go with it: the same lines drawn afterwards show the same pixels as
// on a fresh context.
TEST(CGContext, DashesWidthsAndAntialiasingGoBackWithTheState) {
    using namespace DashTest;
    Bitmap fresh(24, 8);
    fresh.flip();
    strokeRow(fresh.context);
    strokeBetweenRows(fresh.context);
    auto expected = pixelsOf(fresh);
    EXPECT_EQ(fresh.at(10, 2), kRed);
    EXPECT_NE(fresh.at(10, 4), kClear);  // antialiased by default: half on each row
    EXPECT_NE(fresh.at(10, 4), kBlue);

    static const CGFloat dots[2] = {0.5, 1.5}, dashes[2] = {3, 2};
    struct Setting {
        const char* name;
        void (*set)(CGContextRef);
    };
    const Setting settings[] = {
        {"aliased", [](CGContextRef c) { CGContextSetShouldAntialias(c, false); }},
        {"dotted", [](CGContextRef c) { CGContextSetLineDash(c, 0, dots, 2); }},
        {"dashed and aliased",
         [](CGContextRef c) {
             CGContextSetLineDash(c, 0, dashes, 2);
             CGContextSetShouldAntialias(c, false);
         }},
        {"wide", [](CGContextRef c) { CGContextSetLineWidth(c, 3); }},
        {"aliased, then wide",
         [](CGContextRef c) {
             CGContextSetShouldAntialias(c, false);
             CGContextSetLineWidth(c, 3);
         }},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        Bitmap bitmap(24, 8);
        bitmap.flip();
        CGContextSaveGState(bitmap.context);
        setting.set(bitmap.context);
        strokeRow(bitmap.context);
        CGContextRestoreGState(bitmap.context);
        CGContextClearRect(bitmap.context, CGRectMake(0, 0, 24, 8));
        strokeRow(bitmap.context);
        strokeBetweenRows(bitmap.context);
        EXPECT_EQ(pixelsOf(bitmap), expected);
    }
}

// An aliased dashed line marks whole pixels: three on, two off; its
// antialiased half-pixel dots mark every other pixel partly.
TEST(CGContext, DashesMarkWholePixelsWithoutAntialiasing) {
    using namespace DashTest;
    static const CGFloat dots[2] = {0.5, 1.5}, dashes[2] = {3, 2};
    Bitmap bitmap(24, 8);
    bitmap.flip();
    CGContextSetShouldAntialias(bitmap.context, false);
    CGContextSetLineDash(bitmap.context, 0, dashes, 2);
    strokeRow(bitmap.context);
    for (size_t h = 0; h < 24; h++) EXPECT_EQ(bitmap.at(h, 2), h % 5 < 3 ? kRed : kClear) << h;
    EXPECT_EQ(bitmap.at(0, 1), kClear);
    EXPECT_EQ(bitmap.at(0, 3), kClear);

    CGContextSetShouldAntialias(bitmap.context, true);
    CGContextSetLineDash(bitmap.context, 0, dots, 2);
    CGContextSetRGBStrokeColor(bitmap.context, 0, 0, 1, 1);
    CGContextBeginPath(bitmap.context);
    CGContextMoveToPoint(bitmap.context, 0.5, 5.5);
    CGContextAddLineToPoint(bitmap.context, 24, 5.5);
    CGContextStrokePath(bitmap.context);
    for (size_t h = 0; h < 23; h++) {
        Pixel p = bitmap.at(h, 5);
        if (h % 2 == 0) {
            EXPECT_NE(p, kClear) << h;
            EXPECT_NE(p, kBlue) << h;
        } else {
            EXPECT_EQ(p, kClear) << h;
        }
    }
}

// A bitmap context brings the caller's pixels in only where its drawings
// reach: the result must be what converting the whole bitmap at once gives
// (here forced by making an image first), whatever the drawings' order,
// transform, clip and antialiasing, and pixels no drawing reaches keep their
// bytes exactly.
TEST(CGBitmapContext, ConvertsOnlyWhatItsDrawingsReachWithTheSameResult) {
    auto pattern = [](CGTest::Bitmap& bitmap) {
        for (size_t v = 0; v < bitmap.height; v++)
            for (size_t h = 0; h < bitmap.width; h++) {
                uint8_t* p = bitmap.bytes.data() + v * bitmap.rowBytes + h * 4;
                p[0] = 0xC0, p[1] = uint8_t(h * 3), p[2] = uint8_t(v * 5), p[3] = 0x20;
            }
    };
    struct Drawing {
        const char* name;
        void (*draw)(CGContextRef);
    };
    const Drawing drawings[] = {
        {"mixed",
         [](CGContextRef context) {
             CGContextSetRGBFillColor(context, 1, 1, 1, 0.5);
             CGContextFillRect(context, CGRectMake(3.5, 4.25, 6, 5));
             CGContextSetRGBStrokeColor(context, 0, 0, 1, 1);
             CGContextSetLineWidth(context, 3);
             CGContextStrokeEllipseInRect(context, CGRectMake(20, 10, 15, 12));
             CGContextSaveGState(context);
             CGContextClipToRect(context, CGRectMake(0, 30, 40, 8));
             CGContextTranslateCTM(context, 30, 30);
             CGContextRotateCTM(context, 0.6);
             CGContextFillRect(context, CGRectMake(-20, -4, 40, 8));
             CGContextRestoreGState(context);
             CGContextClearRect(context, CGRectMake(45, 2, 3, 3));
             CGContextSetRGBFillColor(context, 0, 1, 0, 1);
             CGContextFillRect(context, CGRectMake(2, 2, 50, 3));
         }},
        // Opaque fills on whole pixels paint over what they reach, one of
        // them past the bitmap's corner; a translucent one over them and
        // the pattern, and an opaque one with fractional edges.
        {"opaque first",
         [](CGContextRef context) {
             CGContextSetRGBFillColor(context, 1, 0, 0, 1);
             CGContextFillRect(context, CGRectMake(-5, 30, 20, 20));
             CGContextSetRGBFillColor(context, 0, 0, 1, 0.5);
             CGContextFillRect(context, CGRectMake(5, 25, 20, 10));
             CGContextSetRGBFillColor(context, 0, 1, 0, 1);
             CGContextFillRect(context, CGRectMake(30.5, 5, 10, 10.25));
         }},
        // Opaque colours that do not paint over: at half the context's
        // alpha, turned, and, first in a context, slanted on whole-pixel
        // bounds or cut by a slanted clip whose bounds hold the whole fill
        // (after a clip that holds the whole bitmap).
        {"opaque but not painting over",
         [](CGContextRef context) {
             CGContextSaveGState(context);
             CGContextSetAlpha(context, 0.5);
             CGContextSetRGBFillColor(context, 1, 0, 0, 1);
             CGContextFillRect(context, CGRectMake(2, 2, 10, 10));
             CGContextRestoreGState(context);
             CGContextSaveGState(context);
             CGContextTranslateCTM(context, 30, 20);
             CGContextRotateCTM(context, 0.3);
             CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
             CGContextRestoreGState(context);
         }},
        {"slanted",
         [](CGContextRef context) {
             CGContextConcatCTM(context, CGAffineTransform{1, 0, 1, 1, 10, 10});
             CGContextSetRGBFillColor(context, 1, 0, 1, 1);
             CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
         }},
        {"clipped by a slant",
         [](CGContextRef context) {
             CGContextClipToRect(context, CGRectMake(-100, -100, 400, 400));
             CGContextConcatCTM(context, CGAffineTransform{1, 0, 1, 1, 0, 0});
             CGContextClipToRect(context, CGRectMake(0, 20, 10, 10));
             CGContextConcatCTM(context, CGAffineTransform{1, 0, -1, 1, 0, 0});
             CGContextSetRGBFillColor(context, 0, 1, 1, 1);
             CGContextFillRect(context, CGRectMake(20, 20, 20, 10));
         }},
    };
    for (const Drawing& drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        CGTest::Bitmap eager(60, 40), lazy(60, 40);
        pattern(eager);
        pattern(lazy);
        CGImageRelease(CGBitmapContextCreateImage(eager.context));
        drawing.draw(eager.context);
        drawing.draw(lazy.context);
        CGContextSynchronize(eager.context);
        CGContextSynchronize(lazy.context);
        for (size_t v = 0; v < 40; v++)
            for (size_t h = 0; h < 60; h++)
                ASSERT_EQ(lazy.at(h, v), eager.at(h, v)) << h << ", " << v;
        // Far from every drawing: the very bytes, its alpha-inconsistent
        // colour included.
        EXPECT_EQ(lazy.at(58, 20), (CGTest::Pixel{0xC0, 58 * 3, 20 * 5, 0x20}));
    }
}

// Two contexts over the same pixels, drawing in turns, and rows that Cairo
// cannot take as they are (so the context draws into a surface of its own):
// every drawing reaches the memory once, in A,R,G,B order.
TEST(CGBitmapContext, ContextsOverTheSameMemoryAndOddRowsKeepEveryDrawing) {
    for (size_t rowBytes : {size_t(64), size_t(66)}) {
        std::vector<uint8_t> bytes(rowBytes * 8 + 2, 0x11);
        CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
        CGContextRef first = CGBitmapContextCreate(bytes.data(), 16, 8, 8, rowBytes, space,
                                                   kCGImageAlphaPremultipliedFirst);
        CGContextRef second = CGBitmapContextCreate(bytes.data(), 16, 8, 8, rowBytes, space,
                                                    kCGImageAlphaNoneSkipFirst);
        CGColorSpaceRelease(space);
        ASSERT_TRUE(first && second);
        CGContextSetRGBFillColor(first, 1, 0, 0, 1);
        CGContextFillRect(first, CGRectMake(0, 0, 8, 8));
        CGContextSetRGBFillColor(second, 0, 0, 1, 1);
        CGContextFillRect(second, CGRectMake(4, 0, 8, 8));
        CGContextSetRGBFillColor(first, 0, 1, 0, 1);
        CGContextFillRect(first, CGRectMake(0, 0, 2, 8));
        CGContextRelease(second);
        CGContextRelease(first);
        auto at = [&](size_t h) {
            const uint8_t* p = bytes.data() + 3 * rowBytes + h * 4;
            return CGTest::Pixel{p[0], p[1], p[2], p[3]};
        };
        EXPECT_EQ(at(0), CGTest::kGreen) << rowBytes;
        EXPECT_EQ(at(2), CGTest::kRed) << rowBytes;
        EXPECT_EQ(at(6), CGTest::kBlue) << rowBytes;
        EXPECT_EQ(at(11), CGTest::kBlue) << rowBytes;
        EXPECT_EQ(at(13), (CGTest::Pixel{0x11, 0x11, 0x11, 0x11})) << rowBytes;
    }
}

// A context released leaves its surface to the next one over the same
// memory: that one sees the memory as it is now, and one over the same
// memory with other rows takes them as its own.
TEST(CGBitmapContext, ALaterContextOverTheSameMemoryTakesItAsItIsNow) {
    std::vector<uint8_t> bytes(128 * 4, 0);
    CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    auto fill = [&](size_t width, size_t rowBytes, CGFloat alpha) {
        CGContextRef context = CGBitmapContextCreate(bytes.data(), width, 4, 8, rowBytes, space,
                                                     kCGImageAlphaPremultipliedFirst);
        ASSERT_NE(context, nullptr);
        CGContextSetRGBFillColor(context, 1, 0, 0, alpha);
        CGContextFillRect(context, CGRectMake(0, 0, double(width), 4));
        CGContextRelease(context);
    };
    auto at = [&](size_t offset) {
        return CGTest::Pixel{bytes[offset], bytes[offset + 1], bytes[offset + 2],
                             bytes[offset + 3]};
    };
    fill(8, 64, 1);
    EXPECT_EQ(at(64 + 28), CGTest::kRed);
    std::fill(bytes.begin(), bytes.end(), 0);
    for (size_t i = 0; i < bytes.size(); i += 4) bytes[i] = 255, bytes[i + 3] = 255;  // blue
    fill(8, 64, 0.5);
    CGTest::Pixel half = at(64 + 28);
    EXPECT_EQ(half[0], 255);
    EXPECT_NEAR(half[1], 128, 1);
    EXPECT_NEAR(half[3], 128, 1);

    for (size_t rowBytes : {size_t(128), size_t(32)}) {  // other rows over the same memory
        std::fill(bytes.begin(), bytes.end(), 0);
        fill(rowBytes / 16, rowBytes, 1);
        EXPECT_EQ(at(rowBytes), CGTest::kRed) << rowBytes;
        EXPECT_EQ(at(3 * rowBytes + rowBytes / 4 - 4), CGTest::kRed) << rowBytes;
        EXPECT_EQ(at(rowBytes / 4), CGTest::kClear) << rowBytes;
        EXPECT_EQ(at(rowBytes / 2), CGTest::kClear) << rowBytes;
    }
    CGColorSpaceRelease(space);
}

// Clipping to a rectangle that holds the whole bitmap changes nothing; one
// that does not still cuts, also once the transform has moved it, and a clip
// restored away leaves the bitmap unclipped.
TEST(CGContext, AClipHoldingTheWholeBitmapChangesNothing) {
    Bitmap bitmap(8, 8);
    bitmap.flip();
    CGContextRef context = bitmap.context;
    CGContextSaveGState(context);
    CGContextClipToRect(context, CGRectMake(2, 2, 2, 2));
    CGContextRestoreGState(context);
    CGContextClipToRect(context, CGRectMake(-30000, -30000, 60000, 60000));
    CGRect box = CGContextGetClipBoundingBox(context);
    EXPECT_EQ(box.origin.x, 0);
    EXPECT_EQ(box.size.width, 8);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 8, 8));
    EXPECT_EQ(bitmap.at(0, 0), kBlue);
    EXPECT_EQ(bitmap.at(7, 7), kBlue);

    CGContextTranslateCTM(context, 4, 0);
    CGContextClipToRect(context, CGRectMake(0, 0, 100, 100));
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(-4, 0, 16, 8));
    EXPECT_EQ(bitmap.at(3, 3), kBlue);
    EXPECT_EQ(bitmap.at(4, 3), kRed);
}

// Whatever an earlier context over the same memory set and left (a clip, a
// line width, a dash, no antialiasing, a transform, states saved and never
// restored), a later one draws as a new context does.
TEST(CGBitmapContext, ALaterContextOverTheSameMemoryStartsAfresh) {
    static const CGFloat dashes[2] = {1, 1};
    struct Leftover {
        const char* name;
        void (*set)(CGContextRef);
    };
    const Leftover leftovers[] = {
        {"clip", [](CGContextRef c) { CGContextClipToRect(c, CGRectMake(1, 1, 2, 2)); }},
        {"line width", [](CGContextRef c) { CGContextSetLineWidth(c, 4); }},
        {"dash", [](CGContextRef c) { CGContextSetLineDash(c, 0, dashes, 2); }},
        {"aliased and moved",
         [](CGContextRef c) {
             CGContextSetShouldAntialias(c, false);
             CGContextTranslateCTM(c, 3, 1);
         }},
        {"saved and clipped",
         [](CGContextRef c) {
             CGContextSaveGState(c);
             CGContextClipToRect(c, CGRectMake(1, 1, 2, 2));
             CGContextSaveGState(c);
         }},
    };
    auto draw = [](CGContextRef context) {
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, CGRectMake(0.5, 0.5, 10, 3));
        CGContextSetRGBStrokeColor(context, 0, 0, 1, 1);
        CGContextStrokeRect(context, CGRectMake(2, 5, 12, 2));
    };
    Bitmap fresh(16, 8);
    draw(fresh.context);
    std::vector<Pixel> expected = DashTest::pixelsOf(fresh);
    for (const Leftover& leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        Bitmap earlier(16, 8);
        leftover.set(earlier.context);
        CGContextSetRGBFillColor(earlier.context, 0, 1, 0, 1);
        CGContextFillRect(earlier.context, CGRectMake(0, 0, 16, 8));
        CGContextRelease(earlier.context);
        std::fill(earlier.bytes.begin(), earlier.bytes.end(), 0);
        CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
        earlier.context = CGBitmapContextCreate(earlier.bytes.data(), 16, 8, 8, earlier.rowBytes,
                                                space, kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(space);
        draw(earlier.context);
        EXPECT_EQ(DashTest::pixelsOf(earlier), expected);
    }
}
