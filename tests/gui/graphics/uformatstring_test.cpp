/*
 * Splits, aligns, measures and shortens texts and compares the results with lines and rectangles
 * worked out by hand. Most tests use a formatter and a draw device whose characters are all 10
 * wide, while those that need a real font compare with what it measures. The application language
 * is shared by the whole process and changes both line breaking and line height, so a test that
 * needs another one holds a LanguageScope, and the rest run under the language already set.
 */
#include "gui/graphics/uformatstring.h"

#include <gtest/gtest.h>

#include "base/fstring.h"
#include "gui/core/ulanguage.h"
#include "support/fixedwidthtext.h"

using namespace Kestrovan;
using KestrovanTest::FixedWidthDrawDevice;
using KestrovanTest::FixedWidthFormatString;

namespace {

using Lines = std::vector<std::string>;

// Fixes the application language for one test and puts the old one back.
class LanguageScope {
public:
    // The old language is read in the initialiser, before the body replaces it. The destructor
    // restores it even when a failed ASSERT leaves the test early.
    explicit LanguageScope(int32 language) : previous(ULanguage::instance().getLanguage()) {
        ULanguage::instance().setLanguage(language);
    }
    ~LanguageScope() { ULanguage::instance().setLanguage(previous); }

private:
    int32 previous;
};

Lines linesOf(const char16* text, int32 width) {
    FixedWidthFormatString formatter(text, URect(0, 0, width, 100), UFont(0, 12));
    return formatter.lineTexts();
}

TEST(UFormatString, BreaksLinesAtBreakOpportunities) {
    // Two different break characters in a row count as one break, in either order, while two alike
    // count as two: "\r\r\n" is "\r" and then "\r\n", which leaves one empty line. Widths decide
    // the wraps: "a", a tab and "bcd" need 10 + 50 + 30 = 90, too much for 80, but the tab and
    // "bcd" fit exactly.
    struct Case {
        const char16* text;
        int32 width;
        Lines lines;
    } cases[] = {
        {u"a\n\nb", 100, {"a", "", "b"}},
        {u"a\r\nb", 100, {"a", "b"}},
        {u"a\n\rb", 100, {"a", "b"}},
        {u"a\r\r\nb", 100, {"a", "", "b"}},
        {u"a\n\r\n\rb", 100, {"a", "", "b"}},
        {u"a\n", 100, {"a"}},
        {u"", 100, {}},
        {u"   ", 100, {"   "}},
        {u"  ab", 100, {"  ab"}},
        // Wrapped lines drop their leading spaces and keep those before the break.
        {u"hello world again", 100, {"hello", "world", "again"}},
        {u"ab  cd", 50, {"ab ", "cd"}},
        // An over-long word stays whole; the line breaks after it are consumed.
        {u"abcdefgh ij", 50, {"abcdefgh", "ij"}},
        {u"abcdefgh\n\nij", 50, {"abcdefgh", "ij"}},
        // A tab counts and is stored as five spaces; it is not skipped at a wrap.
        {u"a\tb", 100, {"a     b"}},
        {u"a\tbcd", 80, {"a", "     bcd"}},
        // Nothing fits: every word, and a leading tab, still gets a line.
        {u"\tx y", 0, {"     ", "x", "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.text, c.width), c.lines) << KestrovanTest::asciiText(c.text);

    FixedWidthFormatString none(nullptr, URect(0, 0, 100, 100), UFont(0, 12));
    EXPECT_EQ(none.getLineCount(), 0);
}

TEST(UFormatString, AsianLanguagesBreakBetweenAnyCharactersAndAlwaysProgress) {
    LanguageScope japanese(ULanguage::kJapanese);
    // Three characters take 30 of the 35, and a fourth would need 40. No space is needed for the
    // break.
    EXPECT_EQ(linesOf(u"abcdef", 35), (Lines{"abc", "def"}));
    EXPECT_EQ(linesOf(u"ab\ncd", 100), (Lines{"ab", "cd"}));
    // A width of 0 fits no character: each still gets a line of its own.
    EXPECT_EQ(linesOf(u"abc", 0), (Lines{"a", "b", "c"}));
    EXPECT_EQ(linesOf(u"abc", -5), (Lines{"a", "b", "c"}));
}

TEST(UFormatString, LineHeightIsTheSampleHeightPlusOneOrTwoInAsianLanguages) {
    UFont font(0, 12);
    URect sample;
    measureStringRect(font, u"Wp", sample);
    // With a sample height of 0 the checks below would compare only the added 1 and 2.
    ASSERT_GT(sample.getHeight(), 0);
    EXPECT_EQ(UFormatString::getLineHeight(font), sample.getHeight() + 1);
    LanguageScope korean(ULanguage::kKorean);
    // The same font now gives a larger height, because the language is looked up at the call and
    // not kept with the font.
    EXPECT_EQ(UFormatString::getLineHeight(font), sample.getHeight() + 2);
}

TEST(UFormatString, DrawsLinesAlignedInTheRect) {
    // The empty middle line is not drawn but keeps its height: "a" ends at 42 and "b" starts at
    // 57. The two lowest bits of the flags reach the device as the alignment, so 0x11 gives 1 and
    // 0x22 gives 2.
    struct Case {
        int32 flags;
        Lines drawn;
    } cases[] = {
        // Centred vertically: (100 - 3 * 15) / 2 = 27 below the top.
        {0, {"a 0,27,100,42 align 0 inset 1", "b 0,57,100,72 align 0 inset 1"}},
        {2, {"a 0,27,100,42 align 2 inset 1", "b 0,57,100,72 align 2 inset 1"}},
        // A bit above bit 1 keeps the lines at the top.
        {0x11, {"a 0,0,100,15 align 1 inset 1", "b 0,30,100,45 align 1 inset 1"}},
        // Bottom alignment draws from the last line up.
        {0x22, {"b 0,85,100,100 align 2 inset 1", "a 0,55,100,70 align 2 inset 1"}},
    };
    for (const Case& c : cases) {
        FixedWidthFormatString formatter(u"a\n\nb", URect(0, 0, 100, 100), UFont(0, 12));
        // A fixed height keeps the expected rectangles independent of the font's own metrics.
        formatter.useLineHeight(15);
        FixedWidthDrawDevice device;
        formatter.draw(device, c.flags);
        EXPECT_EQ(device.drawn, c.drawn) << c.flags;
    }

    // Lines beyond the rect are drawn all the same.
    FixedWidthFormatString tall(u"a\nb\nc", URect(0, 0, 100, 20), UFont(0, 12));
    // Three lines need 45 in a height of 20, and centring them would start at -12. The last line
    // at 30 shows that the first one starts at 0 instead.
    tall.useLineHeight(15);
    FixedWidthDrawDevice device;
    tall.draw(device, 0);
    EXPECT_EQ(device.drawn.size(), 3u);
    EXPECT_EQ(device.drawn.back(), "c 0,30,100,45 align 0 inset 1");
}

TEST(UFormatString, MeasuresAndRemovesLines) {
    FixedWidthFormatString formatter(u"abc\n\nab\n\n\nx\ny", URect(0, 0, 100, 100), UFont(0, 12));
    EXPECT_EQ(formatter.lineTexts(), (Lines{"abc", "", "ab", "", "", "x", "y"}));
    // The widest line, "abc", is 30 wide, and 1 is added.
    EXPECT_EQ(formatter.getTextWidth(), 31);
    // Empty lines that would then come first go too and are counted: the three asked for plus two
    // blank ones make 5.
    EXPECT_EQ(formatter.removeFirstLines(3), 5);
    EXPECT_EQ(formatter.lineTexts(), (Lines{"x", "y"}));
    formatter.truncateLines(1);
    EXPECT_EQ(formatter.lineTexts(), (Lines{"x"}));
    // The answer can exceed the lines there were: one is left, yet asking for 4 answers 4.
    EXPECT_EQ(formatter.removeFirstLines(4), 4);
    EXPECT_EQ(formatter.getLineCount(), 0);
    EXPECT_EQ(formatter.getTextWidth(), 0);

    FixedWidthFormatString blank(u"\n\n", URect(0, 0, 100, 100), UFont(0, 12));
    EXPECT_EQ(blank.getLineCount(), 1);
    EXPECT_EQ(blank.getTextWidth(), 0);
}

TEST(UFormatString, TruncatesSingleLinesWithAnEllipsis) {
    // A shortened text has to be narrower than the rect, not just as wide: "abc...ij" takes 80, so
    // it is used at 81 and refused at 80. When no shortened form is accepted, the text stays
    // whole.
    struct Case {
        const char16* text;
        int32 width;
        int32 mode;
        const char* result;
        int32 answer;
    } cases[] = {
        {u"abcdefg", 10, 0, "abcdefg", 0},
        {u"abcdefghij", 200, 0, "abcdefghij", 1},
        // 5 + "..." + 2 is as wide as the text itself; then 4, then 3 characters.
        {u"abcdefghij", 100, 0, "abcd...ij", 1},
        {u"abcdefghij", 81, 0, "abc...ij", 1},
        {u"abcdefghij", 80, 0, "abcdefghij", 1},
        {u"abcdefghij", 100, 1, "abc...hij", 1},
        {u"abcdefghijkl", 61, 1, "a...l", 1},
        {u"abcdefghij", 10, 1, "abcdefghij", 1},
        {u"abcdefghij", 50, 7, "abcdefghij", 1},
    };
    for (const Case& c : cases) {
        FixedWidthDrawDevice device;
        String text(c.text);
        // The text is changed in place. Mode 0 keeps two characters at the end and mode 1 as many
        // as at the front. An answer of 1 does not mean the text was changed, as it also comes
        // back for one that fits or cannot be shortened.
        EXPECT_EQ(UFormatString::truncateToWidth(device, text, URect(0, 0, c.width, 10), c.mode),
                  c.answer);
        EXPECT_EQ(KestrovanTest::asciiText(text.chars16()), c.result)
            << KestrovanTest::asciiText(c.text) << " " << c.width << " mode " << c.mode;
    }
}

TEST(UFormatString, SizesTextsInTheFont) {
    UFont font(0, 12);
    const int32 lineHeight = UFormatString::getLineHeight(font);
    // Starting from 5 shows that the failing call still sets both sizes to 0.
    UPoint size(5, 5);
    EXPECT_FALSE(UFormatString::getTextSize(u"", font, size));
    EXPECT_EQ(size.h, 0);
    EXPECT_EQ(size.v, 0);

    ASSERT_TRUE(UFormatString::getTextSize(u"wide line\nshort", font, size));
    EXPECT_EQ(size.h, measureStringWidth(font, u"wide line") + 1);
    EXPECT_EQ(size.v, 2 * lineHeight);

    const int32 wordWidth = measureStringWidth(font, u"word");
    // Twice the word's width leaves no room for the space between two words, so each word takes a
    // line.
    EXPECT_EQ(UFormatString::getTextHeight(u"word word word", wordWidth * 2, font), 3 * lineHeight);
    EXPECT_EQ(UFormatString::getTextHeight(u"word word word", 100000, font), lineHeight);

    FixedWidthDrawDevice device;
    EXPECT_EQ(UFormatString::drawFormatted(device, u"a\nb", URect(0, 0, 100, 100), font, 1),
              2 * lineHeight);
    EXPECT_EQ(device.drawn.size(), 2u);
}

}  // namespace
