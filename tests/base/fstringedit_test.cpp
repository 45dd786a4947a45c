/*
 * Exercises the editing calls of String (append, insert, replace, erase, set a character) and the
 * calls that copy text out. Results are read through textOf, which keeps the width the string has,
 * so a test can tell a stored U+00E4 (byte 0xE4) from its MacRoman byte 0x8A. Wide text added to a
 * narrow string widens it, while narrow text added to a wide string is converted with the default
 * code page. Two tests change the global defaultTextEncoding and must put it back, because the
 * other tests count on MacRoman. Several calls pass pointers into the string being edited, which
 * has to survive the buffer moving.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/fstring.h"
#include "corefoundation/cfstring.h"

using namespace Kestrovan;

namespace {

// The text in the width the string has, without converting it; UTF-16 units
// below 0x100 as bytes.
std::string textOf(const ConstString& s) {
    // The qualified calls pick the readers of ConstString, also when the object passed is a
    // String.
    if (!s.isWideText())
        return std::string(s.ConstString::chars8(), static_cast<size_t>(s.length()));
    std::string text;
    // The cast keeps the low byte, so the tests that use this helper on wide text must stay below
    // 0x100.
    for (int32 i = 0; i < s.length(); i++) text += static_cast<char>(s.ConstString::charAt16(i));
    return text;
}

}  // namespace

TEST(StringEdit, AppendsByCountAndTakesTheWidthOfTextAppendedToAnEmptyString) {
    String s("abc");
    s.appendText8("de");
    EXPECT_EQ("abcde", textOf(s));
    // The count of 1 takes the 'd' and leaves the 'e'.
    s.assignText8("abc").appendText8("de", 1);
    EXPECT_EQ("abcd", textOf(s));

    String empty;
    // A default String counts as wide, yet while it is empty it takes the width of what is
    // appended.
    empty.appendText8("x");
    EXPECT_FALSE(empty.isWideText());
    EXPECT_EQ("x", textOf(empty));

    String narrow("ab");
    narrow.appendText16(u"\u00E4");
    EXPECT_TRUE(narrow.isWideText());
    EXPECT_EQ("ab\xE4", textOf(narrow));

    // 8-bit text added to a wide string is widened with code page 0 first.
    String wide(u"ab");
    wide.appendText8("\x8A\x8A", 1);
    EXPECT_TRUE(wide.isWideText());
    EXPECT_EQ("ab\xE4", textOf(wide));
}

TEST(StringEdit, AppendingItselfChangesNothingAndAPartOfItselfIsCopiedFirst) {
    String s("abc");
    // Appending the string's own buffer from its start is ignored; the text is not doubled.
    s.appendText8(s.chars8());
    EXPECT_EQ("abc", textOf(s));
    s.appendString(s);
    EXPECT_EQ("abc", textOf(s));
    // A part of the own buffer survives the reallocation of the append.
    String w(u"0123456789");
    w.appendText16(w.chars16() + 8);
    EXPECT_EQ("012345678989", textOf(w));
}

TEST(StringEdit, AppendsRepeatedCharactersInTheStringsWidth) {
    String s("a");
    s.appendChar8(' ', 3);
    EXPECT_EQ("a   ", textOf(s));
    // A count of zero or less appends nothing.
    s.appendChar8('x', 0);
    s.appendChar8('x', -2);
    EXPECT_EQ("a   ", textOf(s));

    String wide(u"a");
    wide.appendChar8('\x8A', 2);  // MacRoman a-umlaut
    EXPECT_EQ("a\xE4\xE4", textOf(wide));

    String narrow("a");
    narrow.appendChar16(u'\u00E9', 2);
    EXPECT_TRUE(narrow.isWideText());
    EXPECT_EQ("a\xE9\xE9", textOf(narrow));

    String empty;
    empty.appendChar8('z', 2);
    EXPECT_FALSE(empty.isWideText());
    EXPECT_EQ("zz", textOf(empty));
}

TEST(StringEdit, FailedWideningOfAddedTextChangesNothing) {
    // The encoding is global, so it is saved here and restored at the end. The checks between are
    // EXPECT and not ASSERT, because a fatal failure would return early and leave the later tests
    // with Shift JIS.
    uint32 saved = defaultTextEncoding;
    defaultTextEncoding = kCFStringEncodingShiftJIS_X0213;
    String wide(u"ab");
    wide.appendText8("\x81");  // a lone lead byte
    wide.insertText8(1, "\x81");
    wide.replaceText8(0, 1, "\x81");
    wide.appendChar8('\x81', 3);
    EXPECT_EQ("ab", textOf(wide));
    String narrow("\x81");
    // Here it is the string's own text that cannot be widened. The append is dropped whole, and
    // the string stays narrow.
    narrow.appendText16(u"x");
    EXPECT_FALSE(narrow.isWideText());
    EXPECT_EQ("\x81", textOf(narrow));
    defaultTextEncoding = saved;
}

TEST(StringEdit, InsertsAtAnIndexUpToTheLength) {
    struct Case {
        int32 index;
        const char* expected;
    } cases[] = {{0, "XYabc"}, {1, "aXYbc"}, {3, "abcXY"}, {4, "abc"}, {-1, "abc"}};
    // Index 3 equals the length and appends. Indexes 4 and -1 lie outside and leave the string as
    // it was, without padding.
    for (const Case& c : cases) {
        String s("abc");
        s.insertText8(c.index, "XY");
        EXPECT_EQ(c.expected, textOf(s)) << c.index;
    }
    String s("abc");
    s.insertText8(1, "");
    EXPECT_EQ("abc", textOf(s));
    s.insertText16(1, u"\u00E9");
    EXPECT_TRUE(s.isWideText());
    EXPECT_EQ(
        "a\xE9"
        "bc",
        textOf(s));
    s.insertString(0, ConstString("--"), 1);
    EXPECT_EQ(
        "-a\xE9"
        "bc",
        textOf(s));
    // The source is "bc" at the end of the string's own buffer. Inserting at 2 shifts those units,
    // so they have to be copied before the move.
    s.insertText16(2, s.chars16() + 3);
    EXPECT_EQ(
        "-abc\xE9"
        "bc",
        textOf(s));
}

TEST(StringEdit, ReplacesACountOfCharacters) {
    struct Case {
        int32 index;
        int32 count;
        const char* text;
        const char* expected;
    } cases[] = {
        {1, 1, "XYZ", "aXYZc"}, {1, -1, "XYZ", "aXYZ"}, {1, 0, "XYZ", "abc"},
        {1, 9, "X", "aX"},      {0, 2, "", "c"},        {4, 1, "X", "abc"},
        {3, 1, "X", "abc"},     {1, 1, nullptr, "abc"},
    };
    // A count of -1 reaches to the end and 9 is cut to what is there, but 0 does nothing and does
    // not act as an insert. Empty text deletes the range, while a null text leaves the string
    // alone. An index at the length is already out of range, unlike for inserting.
    for (const Case& c : cases) {
        String s("abc");
        s.replaceText8(c.index, c.count, c.text);
        EXPECT_EQ(c.expected, textOf(s)) << c.index << "," << c.count;
    }
    String narrow("abc");
    narrow.replaceText16(1, 0, u"X");  // a count of 0 does not even widen
    EXPECT_FALSE(narrow.isWideText());
    narrow.replaceText16(0, 1, u"\u00E9\u00E9");
    EXPECT_EQ(
        "\xE9\xE9"
        "bc",
        textOf(narrow));
    narrow.replaceString(1, 2, ConstString("--"));
    EXPECT_EQ("\xE9--c", textOf(narrow));
}

TEST(StringEdit, ErasesARangeAndShrinks) {
    struct Case {
        int32 index;
        int32 count;
        const char* expected;
    } cases[] = {{1, 1, "ac"}, {1, -1, "a"}, {1, 5, "a"}, {3, 1, "abc"}, {1, 0, "abc"}};
    for (const Case& c : cases) {
        String s("abc");
        s.eraseRange(c.index, c.count);
        EXPECT_EQ(c.expected, textOf(s)) << c.index << "," << c.count;
    }
    String s(u"abc");
    // Without a count the erase runs to the end. An emptied string gives up its buffer but
    // remembers that it was wide.
    s.eraseRange(0);
    EXPECT_EQ(0, s.length());
    EXPECT_EQ(nullptr, s.getBuffer());
    EXPECT_TRUE(s.isWideText());
}

TEST(StringEdit, SetsCharactersPaddingWithSpacesAndCuttingAtAZero) {
    String s("ab");
    // Writing past the end fills the gap: "ab" gets spaces at 2, 3 and 4 before the 'x' at 5.
    EXPECT_TRUE(s.setCharAt8(5, 'x'));
    EXPECT_EQ("ab   x", textOf(s));
    s.assignText8("abc");
    EXPECT_TRUE(s.setCharAt8(1, 0));
    EXPECT_EQ("a", textOf(s));
    s.assignText8("ab");
    // A zero past the end sets the length to the index, so "ab" is padded to four characters.
    // Repeating the call at index 4, now the length, changes nothing.
    EXPECT_TRUE(s.setCharAt8(4, 0));
    EXPECT_EQ("ab  ", textOf(s));
    EXPECT_TRUE(s.setCharAt8(4, 0));
    EXPECT_EQ("ab  ", textOf(s));
    EXPECT_FALSE(s.setCharAt8(-1, 'x'));

    String narrow("a");
    // Unlike an append, setting a character does not widen the string: with no byte for U+4E00 the
    // call fails and the text stays.
    EXPECT_FALSE(narrow.setCharAt16(0, 0x4E00));
    EXPECT_EQ("a", textOf(narrow));
    EXPECT_TRUE(narrow.setCharAt16(0, 0x00E4));
    EXPECT_EQ("\x8A", textOf(narrow));  // MacRoman

    String wide(u"a");
    EXPECT_TRUE(wide.setCharAt8(0, '\x8A'));
    EXPECT_EQ("\xE4", textOf(wide));
    EXPECT_TRUE(wide.setCharAt16(2, u'z'));
    EXPECT_EQ("\xE4 z", textOf(wide));
    EXPECT_TRUE(wide.setCharAt8(1, 0));
    EXPECT_EQ("\xE4", textOf(wide));
    EXPECT_TRUE(narrow.setCharAt16(0, 0));
    EXPECT_EQ("", textOf(narrow));
}

TEST(StringEdit, SettingACharacterTheDefaultCodePageCannotReadFails) {
    uint32 saved = defaultTextEncoding;
    defaultTextEncoding = kCFStringEncodingShiftJIS_X0213;
    String wide(u"ab");
    EXPECT_FALSE(wide.setCharAt8(0, '\x81'));
    EXPECT_EQ("ab", textOf(wide));
    defaultTextEncoding = saved;
}

TEST(StringCopy, CopiesCharactersOutWithATerminator) {
    ConstString wide(u"abc");
    char16 units[5] = {9, 9, 9, 9, 9};
    // The count of 10 is cut to the two units after index 1. The result leaves out the terminator,
    // which is written as a third unit; the 9 in units[3] shows that nothing is written behind it.
    EXPECT_EQ(2, wide.copyChars16(units, 1, 10));
    EXPECT_EQ(u'b', units[0]);
    EXPECT_EQ(u'c', units[1]);
    EXPECT_EQ(0, units[2]);
    EXPECT_EQ(9, units[3]);
    EXPECT_EQ(1, wide.copyChars16(units, 0, 1));
    EXPECT_EQ(0, units[1]);
    // A start at or past the end still writes the terminator, so the buffer is a valid empty text.
    EXPECT_EQ(0, wide.copyChars16(units, 3, 1));
    EXPECT_EQ(0, units[0]);

    ConstString narrow("x\x8Az");
    EXPECT_EQ(2, narrow.copyChars16(units, 1, -1));
    EXPECT_EQ(0x00E4, units[0]);
    char bytes[4] = {9, 9, 9, 9};
    EXPECT_EQ(2, ConstString(u"\u00E4bc").copyChars8(bytes, 0, 2));
    EXPECT_STREQ(
        "\x8A"
        "b",
        bytes);
    EXPECT_EQ(9, bytes[3]);
    EXPECT_EQ(0, narrow.copyChars8(bytes, 7, 1));
    EXPECT_EQ(0, bytes[0]);
}

TEST(StringCopy, CopiesASubstringInTheSourceWidth) {
    String dest("old");
    EXPECT_TRUE(ConstString(u"abcd").copySubstring(dest, 1, 2));
    EXPECT_TRUE(dest.isWideText());
    EXPECT_EQ("bc", textOf(dest));
    // Leaving out the count copies to the end.
    EXPECT_TRUE(ConstString("abcd").copySubstring(dest, 2));
    EXPECT_EQ("cd", textOf(dest));
    // A start at the length fails and leaves dest with its earlier text, which the check for "cd"
    // below confirms.
    EXPECT_FALSE(ConstString("abcd").copySubstring(dest, 4));
    EXPECT_FALSE(ConstString("").copySubstring(dest, 0));
    EXPECT_EQ("cd", textOf(dest));

    String self("abcdef");
    EXPECT_TRUE(self.copySubstring(self, 0, 2));
    EXPECT_EQ("abcdef", textOf(self));  // the source is dest's own buffer
    // From index 2 the copy onto itself does cut: "abcdef" becomes "cde".
    EXPECT_TRUE(self.copySubstring(self, 2, 3));
    EXPECT_EQ("cde", textOf(self));
}

TEST(StringCopy, CopiesOutLengthPrefixedWithTheByteAfterTheText) {
    // The 'y' sits at index 255, just behind the 255 characters that a length byte can count. dest
    // needs 257 bytes: the length, 255 characters and the one byte that follows them.
    std::string text(300, 'x');
    text[255] = 'y';
    uint8 dest[257];
    std::memset(dest, 7, sizeof(dest));
    ConstString(text.c_str()).copyToLengthPrefixed(dest);
    EXPECT_EQ(255, dest[0]);
    EXPECT_EQ('x', dest[255]);
    EXPECT_EQ('y', dest[256]);

    // For text that is not cut, the byte after it is the terminator, so dest + 1 can be read as a
    // C string.
    ConstString(u"\u00E4b").copyToLengthPrefixed(dest);
    EXPECT_EQ(2, dest[0]);
    EXPECT_STREQ(
        "\x8A"
        "b",
        reinterpret_cast<const char*>(dest + 1));

    String empty;
    dest[0] = 7;
    empty.copyToLengthPrefixed(dest);
    EXPECT_EQ(0, dest[0]);
}
