/*
 * Covers turning values into text and back: printf-style formatting, number readers, the counting
 * suffix of names, and the exchange of text with VariantValue and attribute lists. Many tests loop
 * over wide and compare through utf16TextOf, so that one table of expected texts serves both
 * widths and a change of width is caught separately. The readers return whether a number was found
 * and leave the caller's variable alone on failure, which is why the tests preset it. In the value
 * tests ownership is the point: a value may borrow a string's buffer or take it over, and the
 * order of emptying and reading matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "base/fobject.h"
#include "base/fstring.h"
#include "base/variantvalue.h"
#include "support/memoryattributes.h"

using namespace Kestrovan;

namespace {

// An empty string of the width.
String emptyOfWidth(bool wide) {
    // The literal's type sets the width, since a default String would be wide in either case.
    return wide ? String(u"") : String("");
}

// ASCII text in a string of the width.
String stringOf(const char* text, bool wide) {
    String string(text);
    if (wide)
        string.widen(0);
    return string;
}

// The text of a string read in its own width, as UTF-16 (8-bit text is ASCII
// in these tests).
std::u16string utf16TextOf(const String& string) {
    // Each width is read through its own accessor, so no code page conversion takes part in the
    // comparison.
    if (string.isWideText())
        return string.chars16();
    std::string narrow = string.chars8();
    return std::u16string(narrow.begin(), narrow.end());
}

}  // namespace

TEST(StringFormat, Format8PrintsAndCutsAt4095Characters) {
    String text;
    text.format8("%d-%s", 7, "x");
    // The default String starts out wide, so this shows that format8 sets the width itself.
    EXPECT_FALSE(text.isWideText());
    EXPECT_STREQ("7-x", text.chars8());

    std::string longText(5000, 'q');
    text.format8("%s", longText.c_str());
    EXPECT_EQ(4095, text.length());
}

TEST(StringFormat, Format16ReadsPercentSAsWideText) {
    String text("old");
    text.format16(u"%s!", u"ab");
    EXPECT_TRUE(text.isWideText());
    EXPECT_EQ(u"ab!", std::u16string(text.chars16()));

    // The replacement also hits the pair in "%%s".
    text.format16(u"%%s");
    // "%%s" turns into "%%S", which prints a percent sign and a capital S.
    EXPECT_EQ(u"%S", std::u16string(text.chars16()));

    // 2.25 is exact in binary, so rounding to one decimal is a tie that goes to the even digit,
    // 2.2. The field width of 5 puts two more spaces in front.
    text.format16(u"%d \u00e9 %5.1f", 12, 2.25);
    EXPECT_EQ(u"12 \u00e9   2.2", std::u16string(text.chars16()));
}

TEST(StringFormat, Format16KeepsAt4096Characters) {
    std::u16string longText(5000, u'w');
    String text;
    text.format16(u"%s", longText.c_str());
    // The wide limit is one character above the 4095 of format8.
    EXPECT_EQ(4096, text.length());
}

TEST(StringFormat, RefusedWideFormatGivesTheEmptyWideString) {
    String text("keep");
    int count = 0;
    // The %n conversion is refused. The old text is not kept: the string ends up empty and wide.
    text.format16(u"%n", &count);
    EXPECT_TRUE(text.isWideText());
    EXPECT_TRUE(text.isEmpty());

    char16 dest[8] = {u'#', 0};
    // sprintf16 returns a status and not a character count: 1 for the refused format, which leaves
    // the '#' in place, and 0 for success, although "<ok>" has four characters.
    EXPECT_EQ(1, String::sprintf16(dest, u"%n", &count));
    EXPECT_EQ(u'#', dest[0]);
    EXPECT_EQ(0, String::sprintf16(dest, u"<%S>", u"ok"));
    EXPECT_EQ(u"<ok>", std::u16string(dest));
}

TEST(StringFormat, FormatDoubleTrimsTrailingZerosInBothWidths) {
    struct Case {
        double value;
        const char16* expected;
    } cases[] = {
        {2.0, u"2.0"},   {1.5, u"1.5"},       {0.125, u"0.125"}, {1e-7, u"0.0"},
        {-0.5, u"-0.5"}, {100.25, u"100.25"}, {10.0, u"10.0"},   {1234567.0, u"1234567.0"}};
    // One decimal always stays, so 2.0 gives "2.0", and 1e-7 is too small for the printed decimals
    // and gives "0.0". Trimming must stop at the point, or 10.0 would lose the zero of its whole
    // part.
    for (bool wide : {false, true}) {
        for (const Case& c : cases) {
            String text = emptyOfWidth(wide);
            text.formatDouble(c.value);
            EXPECT_EQ(wide, text.isWideText());
            EXPECT_EQ(std::u16string(c.expected), utf16TextOf(text)) << c.value << " wide " << wide;
        }
        // "nan" has no decimal point, so nothing may be trimmed from it or added to it.
        String nan = emptyOfWidth(wide);
        nan.formatDouble(std::nan(""));
        EXPECT_EQ(u"nan", utf16TextOf(nan));
    }
}

TEST(StringFormat, AssignInt64KeepsTheWidth) {
    String wide;
    // The smallest int64 is written as a subtraction because 9223372036854775808 does not fit a
    // signed 64-bit literal.
    wide.assignInt64(-9223372036854775807LL - 1);
    EXPECT_TRUE(wide.isWideText());
    EXPECT_EQ(u"-9223372036854775808", std::u16string(wide.chars16()));
    String narrow("x");
    narrow.assignInt64(42);
    EXPECT_FALSE(narrow.isWideText());
    EXPECT_STREQ("42", narrow.chars8());
}

TEST(StringNumbers, TextReadersRetryOnlyWhenAsked) {
    int64 value = 5;
    // Without the retry flag a number must begin at the start of the text, so the 'x' makes this
    // fail and the 5 stays.
    EXPECT_FALSE(ConstString::readInt64Text("x12", &value, false));
    EXPECT_EQ(5, value);
    EXPECT_TRUE(ConstString::readInt64Text("x12", &value, true));
    EXPECT_EQ(12, value);
    // The retry keeps a sign that directly precedes the digits, and reading stops at the 'z'.
    EXPECT_TRUE(ConstString::readInt64Text16(u"ab -7z", &value, true));
    EXPECT_EQ(-7, value);
    EXPECT_FALSE(ConstString::readInt64Text(nullptr, &value, true));
    EXPECT_FALSE(ConstString::readInt64Text16(u"", &value, true));
    EXPECT_FALSE(ConstString::readInt64Text("none", &value, true));
    EXPECT_EQ(-7, value);

    // A start in white space reads from the character after it: moving past
    // both finds the same numbers as trying every start.
    const std::pair<const char*, int64> kRetries[] = {
        {"  -  7", 7}, {" \t-\n12", 12}, {"- -3", -3}, {"  +  +4 ", 4}, {"a b\t\t c  99", 99}};
    // A sign followed by white space is no number, so "  -  7" is read again behind the '-' and
    // gives 7, not -7. In "- -3" the second sign touches its digit and counts.
    for (auto [text, expected] : kRetries) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ConstString::readInt64Text(text, &value, true));
        EXPECT_EQ(expected, value);
    }
    // Far into long white space and other characters (each start used to
    // measure the rest of the text: quadratic).
    std::string blanks(200000, ' ');
    EXPECT_FALSE(ConstString::readInt64Text(blanks.c_str(), &value, true));
    std::string mixed;
    for (int32 i = 0; i < 50000; i++) mixed += "x ";
    EXPECT_TRUE(ConstString::readInt64Text((mixed + "31").c_str(), &value, true));
    EXPECT_EQ(31, value);
    double real = 0;
    // The comma is taken as a decimal point, also behind 200000 blanks.
    EXPECT_TRUE(String((blanks + "-2,5").c_str()).readDoubleAt(&real, 0, true));
    EXPECT_EQ(-2.5, real);

    uint8 byte = 0;
    // "1FF" is 0x1FF, of which the low eight bits remain; taking the first two digits would give
    // 0x1F.
    EXPECT_TRUE(ConstString::readHexByteText("1FF", &byte));
    EXPECT_EQ(0xFF, byte);
    EXPECT_FALSE(ConstString::readHexByteText("zz", &byte, true));
    EXPECT_TRUE(ConstString::readHexByteText16(u"0x2a", &byte));
    EXPECT_EQ(0x2A, byte);

    uint64 big = 0;
    // The text is the largest uint64, 2^64 - 1, which a reader going through a signed number could
    // not return.
    EXPECT_TRUE(ConstString::readUInt64Text("18446744073709551615", &big));
    EXPECT_EQ(18446744073709551615ULL, big);
    EXPECT_TRUE(ConstString::readUInt64Text16(u"#42", &big, true));
    EXPECT_EQ(42u, big);
}

TEST(StringNumbers, AtReadersStartAtTheOffset) {
    // In "ab 34 ff" the 34 starts at index 3 and "ff" at 6, and the length is 8. Starting at 4
    // lands inside the number and reads just its last digit. Offsets of 8 and -1 are refused.
    for (bool wide : {false, true}) {
        String text = stringOf("ab 34 ff", wide);
        int64 value = 0;
        EXPECT_TRUE(text.readInt64At(&value, 3));
        EXPECT_EQ(34, value);
        EXPECT_FALSE(text.readInt64At(&value, 0));
        EXPECT_TRUE(text.readInt64At(&value, 0, true));
        uint64 unsignedValue = 0;
        EXPECT_TRUE(text.readUInt64At(&unsignedValue, 4));
        EXPECT_EQ(4u, unsignedValue);
        uint8 byte = 0;
        EXPECT_TRUE(text.readHexByteAt(&byte, 6));
        EXPECT_EQ(0xFF, byte);
        EXPECT_FALSE(text.readHexByteAt(&byte, 8));
        EXPECT_FALSE(text.readHexByteAt(&byte, -1));
        EXPECT_EQ(wide, text.isWideText());
    }
    String empty;
    int64 value = 0;
    EXPECT_FALSE(empty.readInt64At(&value, 0, true));
}

TEST(StringNumbers, ReadDoubleAtTakesTheFirstCommaAsAPoint) {
    struct Case {
        const char* text;
        int32 offset;
        bool scanToEnd;
        double expected;
    } cases[] = {{"3,25", 0, false, 3.25}, {"a,5", 1, false, 0.5},  {"1,234,5", 0, false, 1.234},
                 {"2.5", 0, false, 2.5},   {"x 7,5", 0, true, 7.5}, {"1,5 2,5", 4, false, 2.5}};
    // One comma is converted, the first from the offset on. "1,234,5" therefore reads as 1.234 and
    // stops at the second comma, and "1,5 2,5" from index 4 reads as 2.5 with its own comma
    // converted.
    for (bool wide : {false, true}) {
        for (const Case& c : cases) {
            String text = stringOf(c.text, wide);
            double value = -1;
            EXPECT_TRUE(text.readDoubleAt(&value, c.offset, c.scanToEnd)) << c.text;
            EXPECT_EQ(c.expected, value) << c.text << " wide " << wide;
            // The string itself is left as it was.
            EXPECT_EQ(wide, text.isWideText());
            std::string original = c.text;
            EXPECT_EQ(std::u16string(original.begin(), original.end()), utf16TextOf(text));
        }
        String text = stringOf("x 7,5", wide);
        double value = -1;
        EXPECT_FALSE(text.readDoubleAt(&value, 0, false));
        // Offset 5 is the length of the text, so there is nothing to scan even with the flag set.
        EXPECT_FALSE(text.readDoubleAt(&value, 5, true));
        EXPECT_EQ(-1, value);
    }
}

TEST(StringNumbers, IncrementNumberSuffix) {
    struct Case {
        const char* before;
        uint32 width;
        char16 separator;
        uint32 minimum;
        const char* after;
    } cases[] = {{"Track", 0, ' ', 1, "Track 1"},
                 {"Track 1", 0, ' ', 1, "Track 2"},
                 {"Track1", 0, ' ', 1, "Track 2"},
                 {"12", 0, ' ', 1, "13"},
                 {"Take7", 3, 0, 1, "Take008"},
                 {"Take7", 3, 0, 50, "Take050"},
                 {"", 2, '-', 1, "01"},
                 {"v-9", 0, '-', 1, "v-10"},
                 {"a 0099", 4, ' ', 1, "a 0100"},
                 {"n9223372036854775807", 0, 0, 3, "n3"}};
    // The number at the end goes up by one, is raised to the minimum (7 with a minimum of 50 gives
    // 050) and is padded with zeros to the width. The separator is added when it is missing, as in
    // "Track1", but not in front of a text that is empty or all digits. In "v-9" the '-' is the
    // separator and no minus sign. The largest int64 has no successor, so that case falls back to
    // its minimum, 3.
    for (bool wide : {false, true}) {
        for (const Case& c : cases) {
            String text = stringOf(c.before, wide);
            EXPECT_TRUE(text.incrementNumberSuffix(c.width, c.separator, c.minimum));
            EXPECT_EQ(wide, text.isWideText());
            std::string expected = c.after;
            EXPECT_EQ(std::u16string(expected.begin(), expected.end()), utf16TextOf(text))
                << c.before << " wide " << wide;
        }
    }
}

TEST(StringNumbers, IncrementNumberSuffixRefusesWidthAbove32) {
    String text("Take7");
    // The refusal leaves the text untouched. 32 is the largest width accepted and gives four
    // letters and 32 digits.
    EXPECT_FALSE(text.incrementNumberSuffix(33, 0, 1));
    EXPECT_STREQ("Take7", text.chars8());
    EXPECT_TRUE(text.incrementNumberSuffix(32, 0, 1));
    EXPECT_EQ(4 + 32, text.length());
}

TEST(StringNumbers, IncrementNumberSuffixWithAWideSeparator) {
    String wide(u"Take\u20137");
    // The dash before the 7 is recognised as the separator, so no second one is inserted.
    EXPECT_TRUE(wide.incrementNumberSuffix(0, u'\u2013', 1));
    EXPECT_EQ(u"Take\u20138", std::u16string(wide.chars16()));

    // 0x8E is e acute in MacRoman, the default code page.
    String narrow(
        "Take\x8e"
        "7");
    // The separator is converted to the byte 0x8E and found in front of the 7, so the string
    // neither gains another one nor needs widening.
    EXPECT_TRUE(narrow.incrementNumberSuffix(0, u'\u00e9', 1));
    EXPECT_FALSE(narrow.isWideText());
    EXPECT_STREQ(
        "Take\x8e"
        "8",
        narrow.chars8());
}

TEST(StringValue, SetFromValueByTheHoldersKind) {
    VariantValue value;
    value.setInt(-5);
    for (bool wide : {false, true}) {
        String text = emptyOfWidth(wide);
        // A number is written in the width the string already has, while text held by the value
        // brings its own width along, as the cases below show.
        EXPECT_TRUE(text.setFromValue(value));
        EXPECT_EQ(wide, text.isWideText());
        EXPECT_EQ(u"-5", utf16TextOf(text));
    }
    value.setFloat(2.5);
    String fromDouble(value);
    EXPECT_EQ(u"2.5", std::u16string(fromDouble.chars16()));

    value.setString8("abc");
    String fromText(value);
    EXPECT_FALSE(fromText.isWideText());
    EXPECT_STREQ("abc", fromText.chars8());
    // A null 8-bit text still counts as text: the call succeeds and gives an empty narrow string.
    value.setString8(nullptr);
    EXPECT_TRUE(fromText.setFromValue(value));
    EXPECT_FALSE(fromText.isWideText());
    EXPECT_TRUE(fromText.isEmpty());
    value.setString16(u"\u00e9");
    EXPECT_TRUE(fromText.setFromValue(value));
    EXPECT_EQ(u"\u00e9", std::u16string(fromText.chars16()));

    FObject* object = new FObject;
    value.setObject(object);
    // An object has no text form. The call fails but also clears the string, so the earlier text
    // is gone.
    EXPECT_FALSE(fromText.setFromValue(value));
    EXPECT_TRUE(fromText.isEmpty());
    // The holder lets go of the object before the test drops its own reference, so the value never
    // points to an object that is gone.
    value.empty();
    EXPECT_FALSE(fromText.setFromValue(value));
    object->dropReference();
}

TEST(StringValue, StoreInValueBorrowsTheBuffer) {
    String empty;
    VariantValue value;
    // The value starts as an integer to show that storing replaces its type, even when the string
    // has no buffer and the pointer is null.
    value.setInt(3);
    empty.storeInValue(value);
    EXPECT_EQ(VariantValue::kString16, value.type);
    EXPECT_EQ(nullptr, value.string16);

    String narrow("abc");
    // The value gets the string's own pointer without the kOwner flag, so emptying the value must
    // not free the buffer. The pointer is good only as long as the string keeps that buffer.
    narrow.storeInValue(value);
    EXPECT_EQ(VariantValue::kString8, value.type);
    EXPECT_EQ(narrow.getBuffer(), value.string8);
    value.empty();
    EXPECT_STREQ("abc", narrow.chars8());
}

TEST(StringValue, MoveToValueHandsOverTheBuffer) {
    for (bool wide : {false, true}) {
        String text = stringOf("moved", wide);
        // The address is noted before the move, because afterwards getBuffer returns null.
        const void* buffer = text.getBuffer();
        VariantValue value;
        text.moveToValue(value);
        EXPECT_EQ((wide ? VariantValue::kString16 : VariantValue::kString8) | VariantValue::kOwner,
                  value.type);
        // The pointer is read through string8 for wide text too, which relies on string8 and
        // string16 sharing their storage.
        EXPECT_EQ(buffer, value.string8);
        EXPECT_EQ(nullptr, text.getBuffer());
        EXPECT_EQ(0, text.length());
        EXPECT_EQ(wide, text.isWideText());
        // The holder frees the string's buffer with the string's allocator.
        String back(value);
        EXPECT_EQ(u"moved", utf16TextOf(back));
        // back was filled before this call and holds its own result; the moved buffer is released
        // here, since the value now owns it.
        value.empty();
    }
}

TEST(StringValue, ExchangesTextWithAttributes) {
    MemoryAttributes attributes;
    String name(u"na\u00efve");
    EXPECT_TRUE(name.storeInAttributes(&attributes, "name"));
    String number("42");
    EXPECT_TRUE(number.storeInAttributes(&attributes, "number"));
    VariantValue integer;
    integer.setInt(7);
    attributes.set("count", integer);

    String loaded("x");
    // The loaded string starts narrow and becomes wide, because the stored text sets the width.
    EXPECT_TRUE(loaded.loadFromAttributes(&attributes, "name"));
    EXPECT_EQ(u"na\u00efve", std::u16string(loaded.chars16()));
    EXPECT_TRUE(loaded.loadFromAttributes(&attributes, "number"));
    EXPECT_STREQ("42", loaded.chars8());
    // An attribute holding an integer is turned into text on loading.
    EXPECT_TRUE(loaded.loadFromAttributes(&attributes, "count"));
    EXPECT_STREQ("7", loaded.chars8());

    // A missing attribute leaves the string as it was, unlike setFromValue with an object, which
    // clears it.
    EXPECT_FALSE(loaded.loadFromAttributes(&attributes, "missing"));
    EXPECT_STREQ("7", loaded.chars8());
    EXPECT_FALSE(loaded.loadFromAttributes(nullptr, "name"));
    EXPECT_FALSE(name.storeInAttributes(nullptr, "name"));
}
