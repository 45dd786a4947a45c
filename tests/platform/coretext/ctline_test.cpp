/*
 * Checks how fonts are found by family name, copied with traits and measured, and how lines of
 * attributed text are measured and drawn. The helpers build a font and then a line from it, and
 * the tests hand both to Owned for release. The drawing tests paint such a line on a Canvas, a
 * small bitmap whose memory they can read, and count inked pixels in chosen rows instead of
 * comparing whole images. The expected numbers rest on the proportions of the DejaVu fonts, which
 * therefore have to be installed.
 */
#include "coretext/ctline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coregraphics/cgimage.h"
#include "support/fontconfigleaks.h"

namespace {

// Releases its object without a null test, and CFRelease must not be given null. Where creation
// may fail, check the object first, as the bold font is checked below.
struct Owned {
    explicit Owned(CFTypeRef object) : object(object) {}
    ~Owned() { CFRelease(object); }
    CFTypeRef object;
};

CFStringRef text(const char* utf8) {
    return CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
}

CTFontRef font(const char* name, CGFloat size) {
    CFStringRef family = text(name);
    CTFontRef made = CTFontCreateWithName(family, size, nullptr);
    CFRelease(family);
    return made;
}

std::string familyOf(CTFontRef font) {
    CFStringRef name = CTFontCopyFamilyName(font);
    char buffer[128] = {};
    CFStringGetCString(name, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(name);
    return buffer;
}

// The caller owns the returned line and keeps its own reference to the font. An underline of 0
// means none.
CTLineRef lineOf(const char* utf8, CTFontRef font, int32_t underline = 0) {
    CFStringRef string = text(utf8);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &underline);
    const void* keys[] = {kCTFontAttributeName, kCTUnderlineStyleAttributeName};
    const void* values[] = {font, number};
    // These callbacks make the dictionary retain its keys and values, so the number and the string
    // can be released here once the line is made.
    CFDictionaryRef attributes =
        CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks);
    CFAttributedStringRef attributed =
        CFAttributedStringCreate(kCFAllocatorDefault, string, attributes);
    CTLineRef line = CTLineCreateWithAttributedString(attributed);
    CFRelease(attributed);
    CFRelease(attributes);
    CFRelease(number);
    CFRelease(string);
    return line;
}

TEST(CTFont, MapsTheMacFamiliesToDejaVuThroughOneTable) {
    struct Case {
        const char* mac;
        const char* installed;
    } cases[] = {{"Lucida Grande", "DejaVu Sans"}, {"Geneva", "DejaVu Sans"},
                 {"helvetica", "DejaVu Sans"},     {"Courier", "DejaVu Sans Mono"},
                 {"Times Roman", "DejaVu Serif"},  {"Symbol", "DejaVu Sans"},
                 {"Osaka", "DejaVu Sans"},         {"", "DejaVu Sans"}};
    // Each name is tried twice, through the table alone and through a font really made, so a
    // mapping to a family that is not installed would show up. The lower-case "helvetica" shows
    // that case does not matter.
    for (const Case& c : cases) {
        EXPECT_EQ(CTFontMapFamilyName(c.mac), c.installed) << c.mac;
        CTFontRef made = font(c.mac, 12);
        Owned hold(made);
        EXPECT_EQ(familyOf(made), c.installed) << c.mac;
    }
    // A name outside the table passes through unchanged.
    EXPECT_EQ(CTFontMapFamilyName("Some Family"), "Some Family");
}

TEST(CTFont, CopiesWithTraitsAndReportsThem) {
    CTFontRef plain = font("Helvetica", 12);
    Owned holdPlain(plain);
    EXPECT_EQ(CTFontGetSymbolicTraits(plain) & (kCTFontBoldTrait | kCTFontItalicTrait), 0u);
    // Size 0 keeps the size of the original, 12. The trait values come before the mask, so the
    // mask limits the change to bold and italic whatever else the value holds.
    CTFontRef bold = CTFontCreateCopyWithSymbolicTraits(plain, 0, nullptr, 0x63,
                                                        kCTFontBoldTrait | kCTFontItalicTrait);
    ASSERT_NE(bold, nullptr);
    Owned holdBold(bold);
    EXPECT_EQ(CTFontGetSymbolicTraits(bold) & (kCTFontBoldTrait | kCTFontItalicTrait),
              kCTFontBoldTrait | kCTFontItalicTrait);
    EXPECT_EQ(CTFontGetSize(bold), 12);
    // The angle is negative for letters that lean to the right.
    EXPECT_LT(CTFontGetSlantAngle(bold), -5);
}

TEST(CTFont, MetricsArePerPixelAndGrowWithTheSize) {
    CTFontRef small = font("Geneva", 12), large = font("Geneva", 24);
    Owned holdSmall(small), holdLarge(large);
    // DejaVu Sans: ascent 0.928, descent 0.236 of the size; cap height 0.729.
    EXPECT_NEAR(CTFontGetAscent(small), 11.14, 0.1);
    // At size 12 the ratios give 11.136 for the ascent, 2.832 for the descent and 8.748 for the
    // cap height. The tolerance of 0.1 is tight enough to reject an ascent rounded to 11.
    EXPECT_NEAR(CTFontGetDescent(small), 2.83, 0.1);
    EXPECT_NEAR(CTFontGetCapHeight(small), 8.75, 0.1);
    EXPECT_GT(CTFontGetXHeight(small), 6);
    EXPECT_LT(CTFontGetUnderlinePosition(small), 0);
    EXPECT_GT(CTFontGetUnderlineThickness(small), 0);
    EXPECT_NEAR(CTFontGetAscent(large), 2 * CTFontGetAscent(small), 0.05);

    CTLineRef a = lineOf("Hello", small), b = lineOf("Hello", large);
    Owned holdA(a), holdB(b);
    double width = CTLineGetTypographicBounds(a, nullptr, nullptr, nullptr);
    EXPECT_GT(width, 25);
    EXPECT_NEAR(CTLineGetTypographicBounds(b, nullptr, nullptr, nullptr), 2 * width, 0.05);
}

// Text drawn into a flipped bitmap context the way the drawing device does it.
struct Canvas {
    // A row takes 256 bytes, 64 pixels of 4 bytes, although only 60 are drawn on; the rest is
    // padding. The context draws straight into bytes, which must therefore not be resized and must
    // outlive it. The destructor releases the context before the vector is destroyed.
    Canvas() : bytes(64 * 4 * 40, 0) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(bytes.data(), 60, 40, 8, 256, space,
                                        kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(space);
        // Turns the vertical axis over, so that y counts down from the top and equals the row
        // number in bytes.
        CGContextTranslateCTM(context, 0, 40);
        CGContextScaleCTM(context, 1, -1);
    }
    ~Canvas() { CGContextRelease(context); }
    // Flips the axis back while drawing, or the glyphs would come out upside down. That is why the
    // position is -v: for v = 30, y = -30 becomes 30 again under the scale, and the baseline falls
    // on row 30. The second scale restores the canvas for the next draw.
    void draw(CTLineRef line, int h, int v) {
        CGContextScaleCTM(context, 1, -1);
        CGContextSetTextPosition(context, h, -v);
        CTLineDraw(line, context);
        CGContextScaleCTM(context, 1, -1);
        CGContextSynchronize(context);
    }
    // Alpha is the first of a pixel's four bytes, and more than 128 counts as ink, so faint edges
    // are left out. Columns run from from up to, but not including, to.
    int inkInRow(int v, int from = 0, int to = 60) {
        int ink = 0;
        for (int h = from; h < to; h++) ink += bytes[v * 256 + h * 4] > 128;
        return ink;
    }
    std::vector<uint8_t> bytes;
    CGContextRef context;
};

TEST(CTLineDraw, DrawsUprightAboveTheBaselineInAFlippedContext) {
    CTFontRef f = font("Helvetica", 20);
    Owned hold(f);
    CTLineRef line = lineOf("T", f);
    Owned holdLine(line);
    Canvas canvas;
    canvas.draw(line, 10, 30);
    // The bar of the T lies near the cap height above the baseline, the stem
    // below it; nothing under the baseline.
    int bar = canvas.inkInRow(30 - 14), stem = canvas.inkInRow(30 - 4);
    // Row 16 lies 14 above the baseline, just under the cap height of 0.729 * 20 = 14.58, so it
    // crosses the wide bar. Row 26 meets only the narrow stem.
    EXPECT_GT(bar, 6);
    EXPECT_GT(stem, 0);
    EXPECT_LT(stem, bar);
    EXPECT_EQ(canvas.inkInRow(33), 0);
    EXPECT_EQ(canvas.inkInRow(16, 0, 9), 0);
    // Drawing moves the text position on by the width of the line, so text drawn next would
    // continue from there.
    EXPECT_EQ(CGContextGetTextPosition(canvas.context).x,
              10 + CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr));
}

TEST(CTLineDraw, UnderlinesBelowTheBaseline) {
    CTFontRef f = font("Helvetica", 20);
    Owned hold(f);
    CTLineRef plain = lineOf("ab", f), underlined = lineOf("ab", f, 1);
    Owned holdPlain(plain), holdUnderlined(underlined);
    Canvas a, b;
    a.draw(plain, 5, 25);
    b.draw(underlined, 5, 25);
    int extra = 0;
    // Subtracting the plain line's ink removes what the letters themselves leave in these rows, so
    // the remainder comes from the underline.
    for (int v = 25; v < 30; v++) extra += b.inkInRow(v) - a.inkInRow(v);
    EXPECT_GT(extra, 10);
}

TEST(CTLineDraw, CastsTheContextsSoftShadow) {
    CTFontRef f = font("Helvetica", 20);
    Owned hold(f);
    CTLineRef line = lineOf("T", f);
    Owned holdLine(line);
    Canvas plain, shaded;
    CGFloat black[4] = {0, 0, 0, 1};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGColorRef colour = CGColorCreate(space, black);
    // The offset is not turned over with the canvas: -3 moves the shadow down the image, from the
    // baseline at row 30 to about row 33.
    CGContextSetShadowWithColor(shaded.context, CGSizeMake(3, -3), 2, colour);
    CGColorRelease(colour);
    CGColorSpaceRelease(space);
    plain.draw(line, 10, 30);
    shaded.draw(line, 10, 30);
    // Below the baseline the text has no ink, its shadow has: soft at the
    // edges of the stem's shadow.
    int ink = 0, soft = 0;
    for (int v = 31; v < 40; v++) {
        EXPECT_EQ(plain.inkInRow(v), 0);
        for (int h = 0; h < 60; h++) {
            uint8_t alpha = shaded.bytes[v * 256 + h * 4];
            ink += alpha > 0;
            // Partly covered pixels, with an alpha from 1 to 199, are evidence of the blur; a
            // hard-edged shadow would have few of them.
            soft += alpha > 0 && alpha < 200;
        }
    }
    EXPECT_GT(ink, 6);
    EXPECT_GT(soft, 3);
    // Five rows below the shifted baseline the blur has faded to half alpha or less.
    EXPECT_EQ(shaded.inkInRow(38), 0);
}

}  // namespace
