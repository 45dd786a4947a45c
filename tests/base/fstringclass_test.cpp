/*
 * Checks how ConstString classifies characters and how String trims, deletes and substitutes them,
 * with the same rules expected of 8-bit and 16-bit text. A class is passed as a number: here 0
 * takes white space, 1 takes whatever is not an ASCII letter or digit, 2 takes digits, and the
 * unknown 5 and 9 change nothing. The table tests build a narrow string, run the operation, then
 * repeat it on a widened copy, so a difference between the two code paths shows up as a failure in
 * one half of the loop.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/fstring.h"

using namespace Kestrovan;

TEST(StringClass, ClassifiesOnlyCharactersBelow128) {
    EXPECT_TRUE(ConstString::isDigitChar('7'));
    // 0xB2 is tried both as a char8 and as a plain number, so the answer must not depend on the
    // sign the byte takes on its way in.
    EXPECT_FALSE(ConstString::isDigitChar(static_cast<char8>(0xB2)));
    EXPECT_FALSE(ConstString::isDigitChar(0xB2));
    EXPECT_FALSE(ConstString::isDigitChar(0x0662));  // Arabic-Indic two
    EXPECT_TRUE(ConstString::isLetterChar('q'));
    EXPECT_FALSE(ConstString::isLetterChar(0x00E9));
    EXPECT_TRUE(ConstString::isAlphaNumChar('Z'));
    EXPECT_FALSE(ConstString::isAlphaNumChar('_'));
    for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(ConstString::isSpaceChar(c)) << int(c);
    EXPECT_FALSE(ConstString::isSpaceChar(0x00A0));
    EXPECT_FALSE(ConstString::isSpaceChar(-1));

    ConstString digits("a1");
    EXPECT_FALSE(digits.isDigitAt(0));
    EXPECT_TRUE(digits.isDigitAt(1));
    // Index 2 is the length of "a1"; asking there is allowed and finds no digit.
    EXPECT_FALSE(digits.isDigitAt(2));
    EXPECT_TRUE(ConstString(u"x9").isDigitAt(1));
}

TEST(StringClass, TellsPureAsciiText) {
    EXPECT_TRUE(ConstString("").isPureAscii());
    EXPECT_TRUE(String().isPureAscii());
    EXPECT_TRUE(ConstString("a~\x7F").isPureAscii());
    EXPECT_FALSE(ConstString("a\x80").isPureAscii());
    // The low byte of 0xFF01 is 0x01, which is ASCII, so a test that looked at the low byte alone
    // would wrongly pass this unit.
    EXPECT_FALSE(ConstString(u"\xFF01").isPureAscii());
    EXPECT_FALSE(ConstString(u"\x00E9").isPureAscii());
}

TEST(StringClass, StripsAClassAtBothEnds) {
    struct Case {
        const char* text;
        int32 charClass;
        bool changed;
        const char* expected;
    } cases[] = {
        {"  a b  ", 0, true, "a b"},
        {"ab", 0, false, "ab"},
        {"   ", 0, true, ""},
        {"--a-b!", 1, true, "a-b"},
        {"1a2", 2, true, "a"},
        {" a ", 5, false, " a "},
        {"\ta\n", 0, true, "a"},
        {"\xE9"
         "a\xE9",
         1, true, "a"},
    };
    // Code page 1252 is used both ways so that byte 0xE9 becomes U+00E9 and comes back unchanged.
    // Class 1 strips it although it is a letter there, because characters from 128 up count as
    // neither letter nor digit.
    for (const Case& c : cases) {
        String narrow(c.text);
        EXPECT_EQ(c.changed, narrow.stripCharClass(c.charClass)) << c.text;
        EXPECT_STREQ(c.expected, narrow.chars8()) << c.text;
        String wide(c.text);
        wide.widen(1252);
        EXPECT_EQ(c.changed, wide.stripCharClass(c.charClass)) << c.text;
        wide.narrow(1252);
        EXPECT_STREQ(c.expected, wide.chars8()) << c.text;
    }
    String empty;
    EXPECT_FALSE(empty.stripCharClass(0));

    char16 text[] = u"  ab ";
    // The result is the new length: 5 units less two leading blanks and one trailing blank. The
    // kept text is moved to the start of the buffer and terminated there.
    EXPECT_EQ(2, trimText16(text, 5, &ConstString::isSpaceChar, true));
    EXPECT_EQ(std::u16string(u"ab"), text);
}

TEST(StringClass, RemovesAClassEverywhere) {
    struct Case {
        const char* text;
        int32 charClass;
        const char* expected;
    } cases[] = {
        {"a-b c!", 1, "abc"},
        {"a1b", 2, "ab"},
        {" a b ", 0, "ab"},
        {"a b", 9, "a b"},
    };
    for (const Case& c : cases) {
        String narrow(c.text);
        narrow.removeCharClass(c.charClass);
        EXPECT_STREQ(c.expected, narrow.chars8()) << c.text;
        String wide(c.text);
        wide.widen(0);
        wide.removeCharClass(c.charClass);
        EXPECT_EQ(std::u16string(String(c.expected).chars16()), wide.chars16()) << c.text;
    }
}

TEST(StringClass, DeletesTheCharactersOfASet) {
    String s("1-2/3");
    EXPECT_TRUE(s.deleteChars8("-/"));
    EXPECT_STREQ("123", s.chars8());
    EXPECT_TRUE(s.deleteChars8(nullptr));
    // The set lies inside the string's own buffer: "123" from index 2 is "3", so the 3 goes. The
    // set must still read as "3" while the buffer is being rewritten.
    EXPECT_TRUE(s.deleteChars8(s.chars8() + 2));
    EXPECT_STREQ("12", s.chars8());

    String wide(u"a\u00E4b");
    EXPECT_TRUE(wide.deleteChars8("\x8A"));  // MacRoman a-umlaut
    EXPECT_EQ(std::u16string(u"ab"), wide.chars16());

    // A set character no byte can stand for deletes no question mark.
    String narrow("a?b\x8A");
    EXPECT_TRUE(narrow.deleteChars16(u"\u4E00\u00E4"));
    EXPECT_STREQ("a?b", narrow.chars8());
}

TEST(StringClass, SubstitutesTheCharactersOfASet) {
    String s("a-b");
    // A replacement of 0 stands for a space; it does not end the string at that place.
    EXPECT_TRUE(s.substituteChars8("-", 0));
    EXPECT_STREQ("a b", s.chars8());
    String plain("ab");
    EXPECT_FALSE(plain.substituteChars8("-", 0));
    EXPECT_FALSE(String().substituteChars8("-", 'x'));

    String wide(u"a-b/c");
    EXPECT_TRUE(wide.substituteChars8("-/", '\x8A'));
    EXPECT_EQ(std::u16string(u"a\u00E4b\u00E4c"), wide.chars16());
    EXPECT_TRUE(wide.substituteChars16(u"\u00E4", 0));
    EXPECT_EQ(std::u16string(u"a b c"), wide.chars16());

    String narrow("a-b/c");
    EXPECT_TRUE(narrow.substituteChars16(u"-/", u'\u00E4'));
    EXPECT_STREQ(
        "a\x8A"
        "b\x8A"
        "c",
        narrow.chars8());
    EXPECT_FALSE(narrow.substituteChars16(u"a", 0x4E00));  // no byte for it
    EXPECT_STREQ(
        "a\x8A"
        "b\x8A"
        "c",
        narrow.chars8());
}
