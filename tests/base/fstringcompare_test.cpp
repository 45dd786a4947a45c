/*
 * Pins down comparison, searching, counting, replacing and hashing of strings, including calls
 * where one side is 8-bit and the other 16-bit. Mixed widths are expected to meet through code
 * page 0, which maps as MacRoman here, and a 16-bit character with no byte there simply matches
 * nothing in narrow text. Indexes are character positions, and -1 serves both as the "not found"
 * or "no mismatch" result and, for counts, as "the whole text". Most tests are tables or short
 * runs of calls on constant text; the replacement test alone carries one string through successive
 * changes, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/fstring.h"

using namespace Kestrovan;

namespace {

// Reduces a comparison result to -1, 0 or 1, so that the tables fix the order of two texts and not
// the size of the difference.
int sign(int32 value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

}  // namespace

TEST(StringCompare, ComparesFromAnIndexOverACount) {
    // An n of -1 compares to the end and an n of 0 makes any two texts equal, as "abd" and "xyz"
    // show. An index past the end leaves an empty text, so "abc" from 5 sorts before "x". Of the
    // signed units, 0xE000 is -8192 and therefore sorts below 0x4E00, which is 19968.
    struct Case {
        ConstString own;
        int32 index;
        ConstString other;
        int32 n;
        bool ignoreCase;
        int expected;
    } cases[] = {
        {"abd", 0, "abc", -1, false, 1},
        {"abd", 0, "abc", 2, false, 0},
        {"abd", 0, "xyz", 0, false, 0},
        {"", 0, "x", -1, false, -1},
        {"x", 0, "", -1, false, 1},
        {"", 0, "", -1, false, 0},
        {"abc", 5, "x", -1, false, -1},
        {"abc", 1, "bc", -1, false, 0},
        {"ABC", 0, "abc", -1, true, 0},
        {"ABCD", 0, "abc", 3, true, 0},
        {u"abc", 0, "abc", -1, false, 0},
        {"abc", 0, u"abc", -1, false, 0},
        {u"abd", 0, u"abc", -1, false, 1},
        {u"ab", 0, u"abc", -1, false, -1},
        {u"abc", 0, u"ab", 2, false, 0},
        {u"\u00C9T\u00C9", 0, u"\u00E9t\u00E9", -1, true, 0},
        {u"\uE000", 0, u"\u4E00", -1, false, -1},  // units compare signed
        // With a count and ignoring case, 16-bit text must match the other whole.
        {u"ABCD", 0, u"abc", 3, true, 0},
        {u"ABCD", 0, u"abcd", 3, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, sign(c.own.compareFrom(c.index, c.other, c.n, c.ignoreCase)))
            << c.index << " " << c.n;
}

TEST(StringCompare, OrdersNaturallyWithDigitRunsByValue) {
    // Mode 0 respects case and mode 1 ignores it. Digit runs compare by value first, so 9 comes
    // before 10 although '9' is greater than '1'. When the values are equal the run with more
    // leading zeros sorts later: "a01" after "a1", "007" after "7".
    struct Case {
        ConstString a;
        ConstString b;
        int32 mode;
        int expected;
    } cases[] = {
        {"Track 9", "Track 10", 0, -1},
        {"a01", "a1", 0, 1},
        {"a1", "a01", 0, -1},
        {"ABC", "abc", 1, 0},
        {"ABC", "abc", 0, -1},
        {"x2y", "x2z", 0, -1},
        {"a", "ab", 0, -1},
        {"", "a", 0, -1},
        {"a", "", 0, 1},
        {u"Take 10", "Take 9", 0, 1},
        {u"b", u"a", 0, 1},
        {"007", "7", 0, 1},
        {"\xE9", "a", 0, -1},  // bytes from 0x80 are negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, sign(c.a.compareWithMode(c.b, c.mode)))
            << c.a.chars8() << " " << c.b.chars8();
    // A null pointer is accepted and sorts before any text, and two nulls are equal.
    EXPECT_EQ(0, naturalCompare8(nullptr, nullptr, true));
    EXPECT_EQ(-1, naturalCompare8(nullptr, "a", true));
    EXPECT_EQ(1, naturalCompare16(u"a", nullptr, true));
    // The last argument here asks for case to matter, the reverse of the ignoreCase flag of
    // compareFrom: with false, "x10" equals "X10".
    EXPECT_EQ(0, naturalCompare16(u"x10", u"X10", false));
}

TEST(StringCompare, FindsTheFirstMismatch) {
    EXPECT_EQ(2, ConstString("abc").findMismatch("abd"));
    // When one text is the start of the other, the mismatch is at the shorter length, here 2.
    EXPECT_EQ(2, ConstString("abc").findMismatch("ab"));
    EXPECT_EQ(-1, ConstString("abc").findMismatch("abc"));
    EXPECT_EQ(-1, ConstString("aBc").findMismatch(u"AbC", true));
    EXPECT_EQ(0, String().findMismatch("a"));
    EXPECT_EQ(-1, String().findMismatch(""));
}

TEST(StringCompare, TestsACharacterAfterConvertingIt) {
    ConstString narrow("abc");
    // Index 3 is the length of "abc", and the character there reads as zero.
    EXPECT_TRUE(narrow.charEquals8(3, 0));
    EXPECT_FALSE(narrow.charEquals8(3, 'c'));
    EXPECT_TRUE(narrow.charEquals16(2, u'c'));
    EXPECT_FALSE(narrow.charEquals16(2, 0x4E00));  // no byte of code page 0
    EXPECT_TRUE(narrow.charEquals16(3, 0));
    EXPECT_TRUE(ConstString(u"abc").charEquals8(2, 'c'));
    EXPECT_TRUE(ConstString(u"\u00E4").charEquals8(0, '\x8A'));  // MacRoman
}

TEST(StringSearch, FindsCharactersForwardAndBackward) {
    ConstString s("abcb");
    EXPECT_EQ(1, s.searchForwardChar8(0, 'b'));
    EXPECT_EQ(3, s.searchForwardChar8(2, 'b'));
    // A negative start means the beginning for a forward search, but the end for a backward one.
    EXPECT_EQ(1, s.searchForwardChar8(-5, 'b'));
    EXPECT_EQ(-1, s.searchForwardChar8(4, 'b'));
    EXPECT_EQ(3, s.searchBackwardChar8(-1, 'b'));
    EXPECT_EQ(1, s.searchBackwardChar8(2, 'b'));
    // Searching backward for zero finds the terminator, so the result is the length, 4, and not
    // -1.
    EXPECT_EQ(4, s.searchBackwardChar8(-1, 0));
    EXPECT_EQ(-1, ConstString("").searchBackwardChar8(-1, 'a'));
    EXPECT_EQ(2, ConstString("ABCB").searchForwardChar8(0, 'c', true));
    EXPECT_EQ(-1, s.searchForwardChar16(0, 0x4E00));

    ConstString wide(u"a\u00C9b\u00E9");
    // Ignoring case must work beyond ASCII: the capital at index 1 is found before the exact match
    // at index 3.
    EXPECT_EQ(1, wide.searchForwardChar16(0, 0x00E9, true));
    EXPECT_EQ(3, wide.searchBackwardChar16(-1, 0x00C9, true));
    EXPECT_EQ(3, wide.searchForwardChar8(0, '\x8E'));  // MacRoman e-acute
}

TEST(StringSearch, FindsTextForwardAndBackward) {
    ConstString s("abcb");
    EXPECT_EQ(2, s.searchForward(0, "cb"));
    // The count of 1 cuts the searched text to "c", so the 'x' is never compared.
    EXPECT_EQ(2, s.searchForward(0, "cx", 1));
    EXPECT_EQ(-1, s.searchForward(0, ""));
    EXPECT_EQ(-1, s.searchForward(0, "bcbx"));
    EXPECT_EQ(3, s.searchBackward(-1, "b"));
    EXPECT_EQ(1, s.searchBackward(2, "bc"));
    // The start index limits where a match may begin, not where it ends: "cb" at 2 covers 2 and 3
    // and is found from 2, but not from 1.
    EXPECT_EQ(2, s.searchBackward(2, "cb"));
    EXPECT_EQ(-1, s.searchBackward(1, "cb"));
    EXPECT_EQ(1, ConstString("aBCb").searchForward(0, "bc", -1, true));
    EXPECT_EQ(1, ConstString(u"a\u00C9T\u00C9").searchForward(0, u"\u00E9t", -1, true));
    EXPECT_EQ(1, ConstString(u"a\u00C9T\u00C9").searchForward(0, u"\u00E9x", 1, true));
    EXPECT_EQ(2, ConstString(u"abcb").searchForward(0, "cb"));
    EXPECT_EQ(2, ConstString("abcb").searchBackward(-1, u"cb"));
}

TEST(StringSearch, CountsCharacters) {
    EXPECT_EQ(2, ConstString("abcb").countChar8('b'));
    EXPECT_EQ(1, ConstString("abcb").countChar8('b', 2));
    EXPECT_EQ(2, ConstString("ABCB").countChar8('b', 0, true));
    EXPECT_EQ(2, ConstString(u"\u00E9\u00C9").countChar16(0x00E9, 0, true));
    // A character that the string's width cannot hold gives -1, which sets it apart from a count
    // of 0.
    EXPECT_EQ(-1, ConstString("abc").countChar16(0x4E00));
}

TEST(StringReplace, ReplacesOccurrencesWithoutSearchingTheReplacement) {
    String s("aXa");
    // The search has to go on behind the inserted text. Looking into it again would find the new
    // 'a' characters and never finish.
    EXPECT_EQ(2, s.replaceOccurrences8("a", "aa", true));
    EXPECT_STREQ("aaXaa", s.chars8());
    // With false as the last argument the first match alone is replaced, so the second "aa" stays.
    EXPECT_EQ(1, s.replaceOccurrences8("aa", "b", false));
    EXPECT_STREQ("bXaa", s.chars8());
    EXPECT_EQ(0, s.replaceOccurrences8("z", "y", true));
    EXPECT_EQ(0, s.replaceOccurrences8("", "y", true));
    EXPECT_EQ(0, s.replaceOccurrences8(nullptr, "y", true));
    EXPECT_STREQ("bXaa", s.chars8());

    String wide(u"a-b-c");
    EXPECT_EQ(2, wide.replaceOccurrences8("-", "\x8A", true));  // MacRoman a-umlaut
    EXPECT_EQ(std::u16string(u"a\u00E4b\u00E4c"), wide.chars16());
    String narrow("a-b");
    // The replacement has no byte in the code page, so the narrow string is widened and no
    // character is lost.
    EXPECT_EQ(1, narrow.replaceOccurrences16(u"-", u"\u4E00", true));
    EXPECT_TRUE(narrow.isWideText());
    EXPECT_EQ(std::u16string(u"a\u4E00b"), narrow.chars16());
    String self("abab");
    // The searched text is "ab" inside the string's own buffer. Both pairs are found, so it must
    // keep its value while the string is rebuilt.
    EXPECT_EQ(2, self.replaceOccurrences8(self.chars8() + 2, "x", true));
    EXPECT_STREQ("xx", self.chars8());
}

TEST(StringHash, HashesSignedCharactersModuloTheSize) {
    // 306 is what 97 * 64 + 98 = 6306 leaves modulo 1000. Both widths must give the same hash for
    // the same ASCII text.
    EXPECT_EQ(306u, ConstString::hashText8("ab", 1000));
    EXPECT_EQ(306u, ConstString::hashText16(u"ab", 1000));
    EXPECT_EQ(0u, ConstString::hashText8("", 1000));
    EXPECT_EQ(0u, ConstString::hashText8(nullptr, 1000));
    // A size of 0 gives 0 and must not reach the modulo.
    EXPECT_EQ(0u, ConstString::hashText8("ab", 0));
    // A negative byte wraps in 32 bits before the modulo.
    EXPECT_EQ((0xFFFFFFFFu) % 1000u, ConstString::hashText8("\xFF", 1000));
    // The unit 0xFFFF counts as -1 just as the byte 0xFF does, so both give 4294967295 modulo
    // 1000, which is 295.
    EXPECT_EQ((0xFFFFFFFFu) % 1000u, ConstString::hashText16(u"\xFFFF", 1000));
}
