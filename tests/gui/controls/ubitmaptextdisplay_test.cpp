// Bitmap text displays: the text with its unit in the bitmap font, middle
// truncation, and the rotating display's turned picture.
#include "gui/controls/ubitmaptextdisplay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "bitmaptesting.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Each test gets a headless window and a bitmap font built over a small gradient bitmap. The
// gradient makes a drawn pixel tell which glyph cell it came from, and the reference count of the
// font shows which displays still hold it.
class BitmapTextDisplayTest : public testing::Test {
protected:
    void SetUp() override { window.attachHeadless(); }
    void TearDown() override {
        // Displays left in the window go first, so they have let go of the font before the fixture
        // drops its own references to the font and the glyph bitmap.
        window.removeAllViews();
        font->dropReference();
        glyphs->dropReference();
    }
    // The display's text (its value's, or the placeholder).
    std::string shown(UBitmapTextDisplay& display) {
        String text;
        display.getText(text);
        // The copy is needed because the character pointer belongs to the local string, which ends
        // with this call.
        return std::string(text.chars8());
    }
    // "standard" glyphs of 10 x 4 from a 190 x 20 gradient.
    UBitmap* glyphs = gradientBitmap(190, 20);
    // Members are initialised in the order they are declared, so this line has to stay below the
    // bitmap it reads.
    UBitmapFont* font = UBitmapStandardFont::createFont(glyphs, u"standard", 19, 0);
    UWindow window{URect(0, 0, 300, 200)};
};

TEST_F(BitmapTextDisplayTest, TheTextAndItsUnitAreDrawnWithTheFontInTheJustification) {
    Owned<UStringValue> value(new UStringValue(u"AB"));
    UBitmapTextDisplay display(URect(0, 0, 60, 4), 0, value.get(), font, nullptr);
    // One reference is the fixture's, the other the display's.
    EXPECT_EQ(2, font->getReferenceCount());
    EXPECT_EQ(URect(0, 0, 60, 4), display.getBounds());
    display.setJustification(UBitmapFont::kLeft);
    // The unit follows the text after a blank. Landed pixels are given as positions in the glyph
    // bitmap, whose cells begin with the blank and run 19 to a row: "A" is cell 33, column 14 of
    // row 1, hence 140,4. The first probe, at x 3, lies left of the margin and must stay empty.
    display.setUnits(u"C");
    // "AB C" from x 4 (the margin): A at 4, B at 14, blank at 24, C at 34.
    EXPECT_EQ(
        landedPixels(60, 4, {Point(3, 0), Point(4, 0), Point(14, 0), Point(24, 0), Point(34, 0)},
                     [&](UDrawDevice& d) { display.drawTextOn(d, URect(0, 0, 60, 4)); }),
        "- 140,4 150,4 0,0 160,4 ");
    // With "hide-inactive" a disabled value shows only the placeholder,
    // without the unit.
    display.setStyle(UTextDisplay::kHideInactive);
    value->setEnabled(false);
    // The placeholder was given as null, so nothing lands where "A" and "C" were before.
    EXPECT_EQ(landedPixels(60, 4, {Point(4, 0), Point(34, 0)},
                           [&](UDrawDevice& d) { display.drawTextOn(d, URect(0, 0, 60, 4)); }),
              "- - ");
    // Its own background brush is painted first.
    display.setBackground(UBrush(UColor(uint32(0x204060))));
    BitmapPiecePort port(&display);
    display.drawTextOn(port, URect(0, 0, 60, 4));
    EXPECT_EQ("paint 0,0,60,4", port.take().at(1));
    // Without a value the title is the text.
    UBitmapTextDisplay titled(URect(0, 0, 60, 4), 0, nullptr, font, u"Hi");
    EXPECT_EQ("Hi", shown(titled));
    // Two glyphs of 10 plus the extra 3 give the width 23; the glyph height 4 plus 1 gives 5.
    titled.sizeToFit(3, 1);
    EXPECT_EQ(URect(0, 0, 23, 5), titled.getFrame());
    auto* copy = static_cast<UBitmapTextDisplay*>(titled.clone());
    EXPECT_EQ(font, copy->getBitmapFont());
    // The fixture, both displays and the copy hold one reference each. Taking the font from the
    // copy must release just that one and leave the original's font alone.
    EXPECT_EQ(4, font->getReferenceCount());
    copy->setBitmapFont(nullptr);
    EXPECT_EQ(3, font->getReferenceCount());
    copy->dropReference();
}

// fitText shortens the string in place and answers whether it was too wide. The three dots count
// as ordinary glyphs of 10, so six characters on either side make 15 glyphs, or 150.
TEST_F(BitmapTextDisplayTest, ATooWideTextLosesCharactersAroundItsMiddle) {
    UBitmapTextDisplay display(URect(0, 0, 100, 4), UTextDisplay::kFitString, nullptr, font,
                               nullptr);
    struct Case {
        const char16* text;
        int32 width;
        const char* fitted;
        bool tooWide;
    };
    // The answer and the text are checked apart: at width 40 the text is reported as too wide yet
    // stays whole, while seven characters are left alone and not reported at all, although 70
    // exceeds 10. A text exactly as wide as the room, 160 in 160, counts as fitting.
    const Case cases[] = {
        {u"abcdefghijklmnop", 155, "abcdef...klmnop", true},  // 150 < 155
        {u"abcdefghijklmnop", 145, "abcde...lmnop", true},    // 150 is not, 130 is
        {u"abcdefghijklmnop", 40, "abcdefghijklmnop", true},  // nothing fits
        {u"abcdefghijklmnop", 160, "abcdefghijklmnop", false},
        {u"abcdefg", 10, "abcdefg", false},  // 7 characters stay
    };
    for (const Case& c : cases) {
        String text(c.text);
        EXPECT_EQ(c.tooWide, display.fitText(text, URect(0, 0, c.width, 4))) << c.fitted;
        EXPECT_STREQ(c.fitted, text.chars8());
    }
}

TEST_F(BitmapTextDisplayTest, TheRotatingDisplayTurnsItsPictureOnceAttached) {
    Owned<UStringValue> value(new UStringValue(u"AB"));
    // The same text unturned (40 x 10) and turned by a quarter (10 x 40).
    auto* plain = new UBitmapRotateTextDisplay(URect(0, 0, 40, 10), UBitmapTextDisplay::kRotate360,
                                               value.get(), font, nullptr);
    auto* turned = new UBitmapRotateTextDisplay(URect(50, 0, 60, 40), UBitmapTextDisplay::kRotate90,
                                                value.get(), font, nullptr);
    auto* upside = new UBitmapRotateTextDisplay(
        URect(70, 0, 110, 10), UBitmapTextDisplay::kRotate180, value.get(), font, nullptr);
    auto* down = new UBitmapRotateTextDisplay(
        URect(120, 0, 130, 40), UBitmapTextDisplay::kRotate270, value.get(), font, nullptr);
    // There is no picture until the view is attached. The window is already attached by SetUp, so
    // addView is enough to produce it.
    EXPECT_EQ(nullptr, turned->getPicture());
    window.addView(plain);
    window.addView(turned);
    window.addView(upside);
    window.addView(down);
    ASSERT_TRUE(plain->getPicture() && turned->getPicture());
    EXPECT_EQ(URect(0, 0, 10, 40), turned->getPicture()->getRect());
    EXPECT_EQ(-1, turned->getPicture()->getOpacity());
    // Reads one pixel of four bytes; copying the bytes avoids reading the row through a pointer of
    // another type.
    auto pixel = [](UDIBitmap* b, int32 x, int32 y) {
        uint32 v;
        std::memcpy(&v, b->getRow(y) + x * 4, 4);
        return v;
    };
    int32 inked = 0;
    for (int32 y = 0; y < 10; y++)
        for (int32 x = 0; x < 40; x++) {
            const uint32 p = pixel(plain->getPicture(), x, y);
            inked += p != 0;
            // With x 12 and y 4 in the plain picture, the same pixel must be at 4,27 after a
            // quarter turn, at 27,5 upside down and at 5,12 after three quarters. The quarter turn
            // therefore runs the text from bottom to top.
            ASSERT_EQ(p, pixel(turned->getPicture(), y, 39 - x)) << x << "," << y;
            ASSERT_EQ(p, pixel(upside->getPicture(), 39 - x, 9 - y)) << x << "," << y;
            ASSERT_EQ(p, pixel(down->getPicture(), 9 - y, x)) << x << "," << y;
        }
    // Four blank pictures would also match each other, so some pixels must really have been drawn.
    EXPECT_GT(inked, 0);
    // A change of the value renders again: the text's start moves.
    const uint32 before = pixel(turned->getPicture(), 4, 39 - 12);  // in "A"
    EXPECT_NE(0u, before);
    value->fromString(u"");
    // The change has to be delivered before the picture is looked at. The picture is then fetched
    // again instead of being kept in a variable, so the check holds even if rendering replaces the
    // bitmap.
    deliverChanges();
    EXPECT_EQ(0u, pixel(turned->getPicture(), 4, 39 - 12));
    EXPECT_EQ(landedPixels(10, 40, {Point(0, 0)}, [&](UDrawDevice& d) { turned->drawPicture(d); }),
              "- ");
}

TEST_F(BitmapTextDisplayTest, TheBuildersMakersTakeOnlyABitmapFont) {
    ASSERT_TRUE(UElementMakers::bitmapTextDisplay && UElementMakers::bitmapRotateTextDisplay);
    Owned<UView> plain(
        UElementMakers::bitmapTextDisplay(URect(0, 0, 40, 10), 0, nullptr, font, u"x", 0));
    EXPECT_TRUE(plain->isOfClass("UBitmapTextDisplay", false));
    Owned<UView> turned(UElementMakers::bitmapRotateTextDisplay(
        URect(0, 0, 10, 40), UBitmapTextDisplay::kRotate90, nullptr, font, u"x", 0));
    EXPECT_TRUE(turned->isOfClass("UBitmapRotateTextDisplay", false));
    EXPECT_TRUE(turned->isOfClass("UTextDisplay", true));
    // The plain glyph bitmap is passed where the font belongs; the maker must answer null instead
    // of building a display around it.
    EXPECT_EQ(nullptr,
              UElementMakers::bitmapTextDisplay(URect(0, 0, 40, 10), 0, nullptr, glyphs, u"x", 0));
}

}  // namespace
