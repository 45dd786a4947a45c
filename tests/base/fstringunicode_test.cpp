/*
 * Checks how String and ConstString exchange text with Core Foundation, normalize Unicode and
 * change case, for both 8-bit and 16-bit text. Text goes out through toCFString, whose result the
 * caller owns and must release, and comes back through fromCFString, which keeps the width the
 * string already had. Results are compared as UTF-16 through the charactersOf and wideOf helpers,
 * or as raw bytes through chars8. Several cases pin what a refused call leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/fstring.h"
#include "support/cfstringtext.h"
#include "support/stringtext.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::charactersOf;

namespace {

}  // namespace

TEST(StringCFBridge, MakesCFStringsByTheWidthsDefaultEncodingOrAGivenOne) {
    CFStringRef ascii = ConstString("abc").toCFString();
    ASSERT_NE(nullptr, ascii);
    EXPECT_EQ(u"abc", charactersOf(ascii));
    CFRelease(ascii);
    EXPECT_EQ(nullptr, ConstString("\xE9").toCFString());  // not ASCII
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so the conversion
    // fails. A null result leaves nothing to release.
    EXPECT_EQ(nullptr, ConstString("\xC3\x28").toCFString(kCFStringEncodingUTF8));
    CFStringRef latin = ConstString("\xE9").toCFString(kCFStringEncodingWindowsLatin1);
    EXPECT_EQ(u"\u00E9", charactersOf(latin));
    CFRelease(latin);

    CFStringRef wide = ConstString(u"\u4E00x").toCFString();
    EXPECT_EQ(u"\u4E00x", charactersOf(wide));
    CFRelease(wide);
    CFStringRef empty = String().toCFString();
    EXPECT_EQ(0, CFStringGetLength(empty));
    CFRelease(empty);

    // The second argument asks for a mutable string. Without it the cast and append below would
    // modify an immutable object.
    CFStringRef editable = ConstString("a\xC3\xA9").toCFString(kCFStringEncodingUTF8, true);
    CFStringAppendCharacters(const_cast<CFMutableStringRef>(editable), u"!", 1);
    EXPECT_EQ(u"a\u00E9!", charactersOf(editable));
    CFRelease(editable);
}

TEST(StringCFBridge, TakesTextFromCFStringsInItsOwnWidth) {
    CFStringRef three = CFStringCreateWithCharacters(kCFAllocatorDefault, u"a\u00E9\u4E00", 3);
    String wide(u"old");
    EXPECT_TRUE(wide.fromCFString(three));
    EXPECT_TRUE(wide.isWideText());
    EXPECT_EQ(u"a\u00E9\u4E00", wideOf(wide));

    String narrow("old");
    EXPECT_FALSE(narrow.fromCFString(three));  // not ASCII
    EXPECT_FALSE(narrow.isWideText());
    // A refused conversion must leave the old text in place, not a half-written buffer.
    EXPECT_STREQ("old", narrow.chars8());
    // Three bytes per unit in UTF-8 fit: the buffer is sized by the encoding.
    EXPECT_TRUE(narrow.fromCFString(three, kCFStringEncodingUTF8));
    EXPECT_STREQ("a\xC3\xA9\xE4\xB8\x80", narrow.chars8());
    EXPECT_FALSE(narrow.fromCFString(nullptr));
    CFRelease(three);

    CFStringRef none = CFStringCreateWithCharacters(kCFAllocatorDefault, u"", 0);
    // An empty source empties the string in both widths, but the answers differ: false for wide
    // text, true for narrow. So false alone does not mean that the old text was kept.
    EXPECT_FALSE(wide.fromCFString(none));
    EXPECT_EQ(0, wide.length());
    EXPECT_TRUE(wide.isWideText());
    EXPECT_TRUE(narrow.fromCFString(none));
    EXPECT_EQ(0, narrow.length());
    CFRelease(none);
}

TEST(StringCFBridge, WideStringRefusesAnEightBitEncoding) {
    // The bytes of "abc" in UTF-8 were taken as 16-bit units, with the
    // terminator at an odd offset and the length counted past the block.
    CFStringRef abc = CFStringCreateWithCharacters(kCFAllocatorDefault, u"abc", 3);
    String wide(u"old");
    EXPECT_FALSE(wide.fromCFString(abc, kCFStringEncodingUTF8));
    EXPECT_EQ(u"old", wideOf(wide));
    EXPECT_TRUE(wide.fromCFString(abc, kCFStringEncodingUnicode));
    EXPECT_EQ(u"abc", wideOf(wide));
    CFRelease(abc);
}

TEST(StringCFBridge, MatchesCFLengthOnlyForWideTextInMode0) {
    // The last character is a surrogate pair, so this text has four UTF-16 units for three
    // characters.
    EXPECT_TRUE(ConstString(u"ab\U0001F600").matchesCFLength(0));
    EXPECT_FALSE(ConstString(u"ab").matchesCFLength(1));
    EXPECT_FALSE(ConstString("ab").matchesCFLength(0));
}

TEST(StringNormalize, NormalizesWideTextToEachForm) {
    // Forms 1, 3 and 7 split a letter from its accent, form 0 joins them, and form 2 also replaces
    // the ligature U+FB01 by plain letters.
    struct Case {
        int32 form;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {1, u"\u00E9", u"e\u0301"}, {0, u"e\u0301", u"\u00E9"}, {7, u"\u00E9", u"e\u0301"},
        {2, u"\uFB01", u"fi"},      {3, u"\u00C5", u"A\u030A"},
    };
    for (const Case& c : cases) {
        String s(c.text.c_str());
        EXPECT_TRUE(s.normalizeUnicode(c.form)) << c.form;
        EXPECT_EQ(c.expected, wideOf(s)) << c.form;
    }
    String narrow("e");
    // Narrow text is refused, whereas the empty string below counts as success.
    EXPECT_FALSE(narrow.normalizeUnicode(1));
    String empty;
    EXPECT_TRUE(empty.normalizeUnicode(1));
}

TEST(StringCase, MapsSingleCharactersToOneCharacterOrLeavesThem) {
    EXPECT_EQ('A', toUpperChar8('a'));
    EXPECT_EQ('z', toLowerChar8('Z'));
    EXPECT_EQ('1', toUpperChar8('1'));
    // As a signed 8-bit value 0xE9 is 233 - 256 = -23; characters outside ASCII come back
    // unchanged.
    EXPECT_EQ(-23, toUpperChar8(static_cast<char8>(0xE9)));
    EXPECT_EQ(0x00C9, toUpperChar16(0x00E9));
    EXPECT_EQ(0x00DF, toUpperChar16(0x00DF));  // upper case is "SS"
    EXPECT_EQ(0x00E9, toLowerChar16(0x00C9));
    EXPECT_EQ(u'i', toLowerChar16(u'I'));  // the same in every language
    EXPECT_EQ(0x4E00, toUpperChar16(0x4E00));
}

TEST(StringCase, ChangesTheCaseOfAStringOrOfOneCharacter) {
    String wide(u"stra\u00DFe \u00E9");
    wide.makeUpper();
    EXPECT_EQ(u"STRA\u00DFE \u00C9", wideOf(wide));
    wide.makeLower();
    EXPECT_EQ(u"stra\u00DFe \u00E9", wideOf(wide));
    String narrow("abc\xE9");
    narrow.makeUpper();
    EXPECT_STREQ("ABC\xE9", narrow.chars8());
    narrow.makeLowerAt(1);
    EXPECT_STREQ("AbC\xE9", narrow.chars8());
    // The valid indexes are 0 to 3, so 5 and -1 must change nothing.
    narrow.makeUpperAt(5);
    narrow.makeUpperAt(-1);
    EXPECT_STREQ("AbC\xE9", narrow.chars8());
}
