// Bitmap fonts: cells, widths, placement, several lines and the system font
// for characters beyond 8 bits, checked by the glyph pixels that land.
#include "gui/graphics/ubitmapfont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/graphics/uphysicaldrawdevice.h"

using namespace Kestrovan;

namespace {

// A w x h glyph bitmap whose pixel (x, y) has red x and green y.
UBitmap* glyphs(int32 w, int32 h) {
    auto* bitmap = new UBitmap(Point(w, h));
    EXPECT_EQ(w, bitmap->getWidth());  // makes the pixels
    for (int32 y = 0; y < h; y++)
        for (int32 x = 0; x < w; x++) {
            uint8* p = bitmap->getRow(y) + x * 4;
            p[0] = 255, p[1] = uint8(x), p[2] = uint8(y), p[3] = 0;
        }
    bitmap->setChanged();
    return bitmap;
}

// "x,y" of the glyph pixel at each place of a 60 x 30 offscreen, "-" where
// nothing landed; 'ink' counts the pixels drawn at all.
template <class F>
std::string drawn(const std::vector<Point>& at, F draw, int32* ink = nullptr) {
    UDIBitmap target(Point(60, 30), 32);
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
    if (ink) {
        *ink = 0;
        for (int32 y = 0; y < 30; y++)
            for (int32 x = 0; x < 60; x++) *ink += target.getRow(y)[x * 4] != 0;
    }
    return out;
}

class BitmapFont : public testing::Test {
protected:
    void TearDown() override {
        if (font)
            font->dropReference();
        bitmap->dropReference();
    }
    // The "standard" set over 190 x 20 in 19 columns: 5 rows of 10 x 4 cells.
    UBitmap* bitmap = glyphs(190, 20);
    UBitmapFont* font = UBitmapStandardFont::createFont(bitmap, u"standard", 19, 0);
};

TEST_F(BitmapFont, GlyphsComeFromTheirCellsAndCharactersWithoutOneLeaveAGap) {
    EXPECT_EQ(10, font->getCellWidth());
    EXPECT_EQ(4, font->getCellHeight());
    EXPECT_EQ(4, font->getHeight());
    EXPECT_EQ(33, font->getGlyphIndex('A'));
    EXPECT_EQ(2, bitmap->getReferenceCount());
    // "A" is column 14, row 1: source (140, 4) .. (150, 8).
    EXPECT_EQ(drawn({Point(3, 2), Point(12, 5), Point(13, 2), Point(2, 2)},
                    [&](UDrawDevice& d) { font->drawString(u"A", &d, UPoint(3, 2), 4); }),
              "140,4 149,7 - - ");
    // No glyph for lower case in "capitals": a gap one cell wide, then "B".
    UBitmapFont* capitals = UBitmapStandardFont::createFont(bitmap, u"capitals", 13, 0);
    EXPECT_EQ(14, capitals->getCellWidth());
    EXPECT_EQ(10, capitals->getCellHeight());
    EXPECT_EQ(drawn({Point(0, 0), Point(14, 0), Point(28, 0)},
                    [&](UDrawDevice& d) { capitals->drawString(u"AxB", &d, UPoint(0, 0), 4); }),
              "0,0 - 14,0 ");
    // Measuring still counts the glyph-less character's width.
    EXPECT_EQ(42, capitals->getStringWidth(u"AxB"));
    capitals->dropReference();
    // A list of characters of its own, in glyph order.
    UBitmapFont* digits = UBitmapStandardFont::createFont(bitmap, u"0123456789", 10, 0);
    EXPECT_EQ(7, digits->getGlyphIndex('7'));
    EXPECT_EQ(-1, digits->getGlyphIndex('A'));
    EXPECT_EQ(20, digits->getCellHeight());
    digits->dropReference();
}

TEST_F(BitmapFont, WidthsAreFixedPerCharacterOrScaled) {
    UBitmapFont* fixed = UBitmapStandardFont::createFont(bitmap, u"standard", 19, 6);
    EXPECT_EQ(12, fixed->getStringWidth(u"Hi"));
    EXPECT_EQ(0, fixed->getStringWidth(u""));
    fixed->dropReference();
    font->setCharWidthScaled('i', 0.5f);
    EXPECT_EQ(5, font->getCharWidth('i'));
    font->setCharWidth('W', 13);
    EXPECT_EQ(23, font->getStringWidth(u"iWi"));
    // The glyph's picture is the left part of its cell.
    EXPECT_EQ(drawn({Point(0, 0), Point(4, 0), Point(5, 0)},
                    [&](UDrawDevice& d) { font->drawString(u"ii", &d, UPoint(0, 0), 4); }),
              "160,12 164,12 160,12 ");
    auto* copy = static_cast<UBitmapFont*>(font->clone());
    EXPECT_EQ(5, copy->getCharWidth('i'));
    EXPECT_EQ(3, bitmap->getReferenceCount());
    copy->dropReference();
}

TEST_F(BitmapFont, TheExtendedSetKeepsTheLaterCharacterOfTheSameLowByte) {
    UBitmap* big = glyphs(240, 40);
    UBitmapFont* extended = UBitmapStandardFont::createFont(big, u"extended", 24, 0);
    EXPECT_EQ(109, extended->getGlyphIndex(0xE9));
    EXPECT_EQ(176, extended->getGlyphIndex(0x22));
    EXPECT_EQ(140, extended->getGlyphIndex(0x13));
    EXPECT_EQ(204, extended->getGlyphIndex('?'));
    EXPECT_EQ(175, extended->getGlyphIndex('-'));
    // U+00E9 draws glyph 109: column 13, row 4 of 10 x 4 cells.
    EXPECT_EQ(drawn({Point(0, 0)},
                    [&](UDrawDevice& d) { extended->drawString(u"\u00E9", &d, UPoint(0, 0), 4); }),
              "130,16 ");
    extended->dropReference();
    big->dropReference();
}

TEST_F(BitmapFont, PlacementInARectFollowsTheFlags) {
    const URect r(0, 0, 40, 20);
    struct Case {
        int32 flags;
        Point at;  // where the glyph's top-left lands
    };
    // Right with margin 2 and bottom; left with margin and top; centred.
    for (Case c : {Case{0x22, Point(28, 16)}, Case{0x11, Point(2, 0)}, Case{0x00, Point(15, 8)}}) {
        EXPECT_EQ(
            drawn({c.at, Point(c.at.h - 1, c.at.v)},
                  [&](UDrawDevice& d) { font->drawStringInRect(u"A", &d, r, c.flags, 2, 4); }),
            "140,4 - ")
            << c.flags;
    }
    URect measured(5, 6, 0, 0);
    font->getStringRect(u"AB", measured, 0);
    EXPECT_EQ(URect(5, 6, 25, 10), measured);
}

TEST_F(BitmapFont, SeveralLinesBreakWithinTheWidthAtTheGlyphHeight) {
    URect r(0, 0, 25, 0);
    font->getStringRect(u"AB CD EF", r, 0x40);
    EXPECT_EQ(12, r.bottom);  // three lines of 4
    // Left-aligned lines one under the other, inset by the layout's 1:
    // "CD" at y 4, the "F" of "EF" at (11, 8).
    EXPECT_EQ(drawn({Point(1, 0), Point(1, 4), Point(11, 8), Point(0, 0)},
                    [&](UDrawDevice& d) {
                        font->drawStringInRect(u"AB CD EF", &d, URect(0, 0, 25, 12), 0x41, 0, 4);
                    }),
              "140,4 160,4 0,8 - ");
}

TEST_F(BitmapFont, TextsBeyondEightBitsGoToTheSystemFontWhenOneIsSet) {
    const char16* text = u"\u0416\u0416";
    // Without a system font the low 8 bits pick glyphs (0x16: none).
    EXPECT_EQ(20, font->getStringWidth(text));
    UFont system(0, 12);
    font->setFont(&system);
    EXPECT_EQ(measureStringWidth(system, text), font->getStringWidth(text));
    EXPECT_EQ(20, font->getStringWidth(u"AB"));
    int32 ink = 0;
    drawn(
        {}, [&](UDrawDevice& d) { font->drawText(text, &d, URect(0, 0, 60, 30), 0, 0, 4); }, &ink);
    EXPECT_GT(ink, 0);
    // A clone has no system font.
    auto* copy = static_cast<UBitmapFont*>(font->clone());
    EXPECT_EQ(nullptr, copy->getFont());
    copy->dropReference();
}

TEST_F(BitmapFont, NoColumnsOrABitmapNarrowerThanItsColumnsDrawNothing) {
    EXPECT_EQ(nullptr, UBitmapStandardFont::createFont(bitmap, u"standard", 0, 0));
    UBitmapFont none(bitmap, u"ABC", 0, 0);
    EXPECT_EQ(-1, none.getGlyphIndex('A'));
    EXPECT_EQ(0, none.getStringWidth(u"AB"));
    UBitmap* narrow = glyphs(5, 8);
    UBitmapFont thin(narrow, u"ABC", 19, 6);
    EXPECT_EQ(0, thin.getCellWidth());
    EXPECT_EQ(12, thin.getStringWidth(u"AB"));  // unscaled
    int32 ink = -1;
    drawn(
        {}, [&](UDrawDevice& d) { thin.drawString(u"AB", &d, UPoint(0, 0), 4); }, &ink);
    EXPECT_EQ(0, ink);
    narrow->dropReference();
}

TEST_F(BitmapFont, TheSkinFontIsLookedUpAtOnceAndAfterEverySkinChange) {
    static UBitmapFont* current = nullptr;
    current = font;
    USkinBitmapFont::findSkinFont = [](const char* name) {
        return std::string(name) == "lcd" ? current : nullptr;
    };
    {
        USkinBitmapFont skin("lcd");
        EXPECT_EQ(font, skin.getFont());
        current = nullptr;
        ISkinDependent::notifySkinChanged();
        EXPECT_EQ(nullptr, skin.getFont());
    }
    USkinBitmapFont::findSkinFont = nullptr;
}

}  // namespace
