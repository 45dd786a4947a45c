/*
 * Checks CFString: conversion from and to byte encodings, buffer limits, who owns the characters,
 * editing, and the Unicode operations. Conversions into bytes answer with two numbers, the UTF-16
 * units consumed and the bytes written, and the tests compare both where they differ. Strings are
 * read back through charactersOf as UTF-16, so that surrogates and combining marks are compared
 * unit by unit. Each string created is released by its test or helper; the buffers lent to no-copy
 * strings have to live longer than the strings.
 */
#include "corefoundation/cfstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/cfstringtext.h"

using KestrovanTest::charactersOf;

namespace {

// The bytes of the whole text in the encoding, with the loss byte.
std::string bytesOf(const std::u16string& text, CFStringEncoding encoding, UInt8 lossByte,
                    CFIndex* converted = nullptr) {
    CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, text.data(),
                                                      static_cast<CFIndex>(text.size()));
    // Four bytes a unit and four to spare, so the conversion never stops for lack of room and the
    // buffer is not empty even for an empty text.
    std::string bytes(text.size() * 4 + 4, '\0');
    CFIndex used = 0;
    CFIndex units = CFStringGetBytes(string, CFRangeMake(0, CFStringGetLength(string)), encoding,
                                     lossByte, false, reinterpret_cast<UInt8*>(bytes.data()),
                                     static_cast<CFIndex>(bytes.size()), &used);
    if (converted)
        *converted = units;
    CFRelease(string);
    // Cuts the zero filling off, leaving the bytes that were written.
    bytes.resize(static_cast<size_t>(used));
    return bytes;
}

}  // namespace

TEST(CFString, DecodesEachEncodingItKnows) {
    // The same byte differs by encoding: 0x8A is U+00E4 in Mac Roman and U+0160 in Windows Latin
    // 1. One double byte may also give two units: 82 F5 is a kana followed by a combining mark.
    struct Case {
        const char* bytes;
        CFStringEncoding encoding;
        std::u16string expected;
    } cases[] = {
        {"\x8A\xDB", kCFStringEncodingMacRoman, u"\u00E4\u20AC"},
        {"\x8A\x80", kCFStringEncodingWindowsLatin1, u"\u0160\u20AC"},
        {"\x84", kCFStringEncodingMacCentralEurRoman, u"\u0104"},
        {"a\xC3\xA9", kCFStringEncodingUTF8, u"a\u00E9"},
        {"\x88\xEA", kCFStringEncodingShiftJIS_X0213, u"\u4E00"},
        {"\x82\xF5", kCFStringEncodingShiftJIS_X0213, u"\u304B\u309A"},
        {"abc", kCFStringEncodingASCII, u"abc"},
        {"", kCFStringEncodingUTF8, u""},
    };
    for (const Case& c : cases) {
        CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, c.bytes, c.encoding);
        // An empty text must give an empty string, not null. The assertion ends the test before
        // charactersOf is handed a null.
        ASSERT_NE(nullptr, string) << c.bytes;
        EXPECT_EQ(c.expected, charactersOf(string)) << c.bytes;
        CFRelease(string);
    }
}

TEST(CFString, RefusesBytesThatAreNotValidInTheirEncoding) {
    // 0xC3 needs a continuation byte and 0x28 is not one; E4 B8 lacks its third byte; 0x80 is
    // beyond 7-bit ASCII; 0x81 is unassigned in Windows Latin 1. One bad byte refuses the whole
    // text, the valid "a" before it included.
    struct Case {
        const char* bytes;
        CFStringEncoding encoding;
    } cases[] = {
        {"\xC3\x28", kCFStringEncodingUTF8},
        {"a\xE4\xB8", kCFStringEncodingUTF8},  // cut short
        {"\x80", kCFStringEncodingASCII},
        {"\x81", kCFStringEncodingWindowsLatin1},
        {"abc", 0x7777},  // unknown encoding
    };
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, CFStringCreateWithCString(kCFAllocatorDefault, c.bytes, c.encoding))
            << c.bytes;
    EXPECT_EQ(nullptr,
              CFStringCreateWithCString(kCFAllocatorDefault, nullptr, kCFStringEncodingASCII));
    // Three bytes are one and a half UTF-16 units.
    const UInt8 odd[3] = {'a', 0, 'b'};
    EXPECT_EQ(nullptr, CFStringCreateWithBytes(kCFAllocatorDefault, odd, 3,
                                               kCFStringEncodingUnicode, false));
}

TEST(CFString, ReadsUTF16BytesInEitherOrder) {
    // High byte first: 00 68 is "h" and 20 AC the euro sign.
    const UInt8 big[4] = {0x00, 'h', 0x20, 0xAC};
    CFStringRef string =
        CFStringCreateWithBytes(kCFAllocatorDefault, big, 4, kCFStringEncodingUTF16BE, false);
    EXPECT_EQ(u"h\u20AC", charactersOf(string));
    CFRelease(string);
    // A byte-order mark of the external representation picks the order.
    const UInt8 marked[4] = {0xFE, 0xFF, 0x00, 'x'};
    string =
        CFStringCreateWithBytes(kCFAllocatorDefault, marked, 4, kCFStringEncodingUnicode, true);
    // The mark only picks the order and is not part of the text: four bytes give one unit.
    EXPECT_EQ(u"x", charactersOf(string));
    CFRelease(string);
}

TEST(CFString, EncodesWithOneLossBytePerUnitTheEncodingCannotHold) {
    EXPECT_EQ("\x80", bytesOf(u"\u20AC", kCFStringEncodingWindowsLatin1, '?'));
    EXPECT_EQ("\xDB", bytesOf(u"\u20AC", kCFStringEncodingMacRoman, '?'));
    EXPECT_EQ("a?b", bytesOf(u"a\u4E00b", kCFStringEncodingWindowsLatin1, '?'));
    // The emoji is a surrogate pair, two units, so ASCII gives two loss bytes. UTF-8 below can
    // hold it and writes the pair as one character of four bytes.
    EXPECT_EQ("??", bytesOf(u"\U0001F600", kCFStringEncodingASCII, '?'));
    EXPECT_EQ("?x", bytesOf(u"\xD800x", kCFStringEncodingUTF8, '?'));  // lone surrogate
    EXPECT_EQ("\xF0\x9F\x98\x80", bytesOf(u"\U0001F600", kCFStringEncodingUTF8, '?'));
    EXPECT_EQ("\x88\xEA", bytesOf(u"\u4E00", kCFStringEncodingShiftJIS_X0213, '?'));
    // Without a loss byte the conversion ends at the first such unit.
    CFIndex converted = -1;
    EXPECT_EQ("ab", bytesOf(u"ab\u4E00c", kCFStringEncodingWindowsLatin1, 0, &converted));
    // The units before the one that cannot be held, "a" and "b"; the "c" after it is not reached.
    EXPECT_EQ(2, converted);
}

TEST(CFString, StopsAtAFullBufferBetweenCharactersAndMeasuresWithoutOne) {
    std::u16string text = u"a\u00E9b";
    CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, text.data(), 3);
    UInt8 buffer[8] = {};
    CFIndex used = -1;
    // "a" takes one of the two bytes, and the next character needs two. It is not split, so one
    // unit and one byte are reported.
    EXPECT_EQ(1, CFStringGetBytes(string, CFRangeMake(0, 3), kCFStringEncodingUTF8, '?', false,
                                  buffer, 2, &used));
    EXPECT_EQ(1, used);
    // Two units fill four of the five bytes; the odd byte stays unused.
    EXPECT_EQ(2, CFStringGetBytes(string, CFRangeMake(0, 3), kCFStringEncodingUnicode, '?', false,
                                  buffer, 5, &used));
    EXPECT_EQ(4, used);
    CFRelease(string);

    // Measuring goes on past any internal buffer.
    std::u16string longText(10000, u'\u00E9');
    string = CFStringCreateWithCharacters(kCFAllocatorDefault, longText.data(), 10000);
    // A null buffer only measures. Each of the 10000 characters takes two bytes in UTF-8, hence
    // 20000.
    EXPECT_EQ(10000, CFStringGetBytes(string, CFRangeMake(0, 10000), kCFStringEncodingUTF8, '?',
                                      false, nullptr, 0, &used));
    EXPECT_EQ(20000, used);
    CFRelease(string);
}

TEST(CFString, CountsAHeldBackCharacterOnlyWhenItIsWritten) {
    // Shift-JIS X0213 holds a kana back to see whether a combining mark
    // follows; with no room for it, it is not converted.
    CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, u"\u304B", 1);
    UInt8 buffer[2] = {};
    CFIndex used = -1;
    // The kana needs two bytes and there is room for one. Counting it as converted would make a
    // caller that goes on from the returned count lose it.
    EXPECT_EQ(0, CFStringGetBytes(string, CFRangeMake(0, 1), kCFStringEncodingShiftJIS_X0213, '?',
                                  false, buffer, 1, &used));
    EXPECT_EQ(0, used);
    // The range ends after the kana, so no mark can follow and it is written as 82 A9. With U+309A
    // after it, the pair would be 82 F5.
    EXPECT_EQ(1, CFStringGetBytes(string, CFRangeMake(0, 1), kCFStringEncodingShiftJIS_X0213, '?',
                                  false, buffer, 2, &used));
    EXPECT_EQ(2, used);
    EXPECT_EQ(0x82, buffer[0]);
    EXPECT_EQ(0xA9, buffer[1]);
    CFRelease(string);
}

TEST(CFString, ExternalUnicodeStartsWithAByteOrderMark) {
    CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, u"x", 1);
    // Kept as char16_t, so the comparisons hold in the byte order of the machine, which is the one
    // the encoding writes.
    char16_t units[2] = {};
    CFIndex used = 0;
    // The mark takes two of the four bytes but is no unit of the string, so the count is 1.
    EXPECT_EQ(1, CFStringGetBytes(string, CFRangeMake(0, 1), kCFStringEncodingUnicode, 0, true,
                                  reinterpret_cast<UInt8*>(units), 4, &used));
    EXPECT_EQ(4, used);
    EXPECT_EQ(0xFEFF, units[0]);
    EXPECT_EQ(u'x', units[1]);
    CFRelease(string);
}

TEST(CFString, GetsACStringOnlyWhenItFitsWhole) {
    CFStringRef string =
        CFStringCreateWithCString(kCFAllocatorDefault, "ab\xC3\xA9", kCFStringEncodingUTF8);
    char buffer[8];
    // Three bytes in Windows Latin 1 and the terminator fill exactly four; with a size of 3 the
    // terminator has no room and the call fails.
    EXPECT_TRUE(CFStringGetCString(string, buffer, 4, kCFStringEncodingWindowsLatin1));
    EXPECT_STREQ("ab\xE9", buffer);
    EXPECT_FALSE(CFStringGetCString(string, buffer, 3, kCFStringEncodingWindowsLatin1));
    // There is room enough, but ASCII cannot hold the last character, and this call takes no loss
    // byte to put in its place.
    EXPECT_FALSE(CFStringGetCString(string, buffer, 8, kCFStringEncodingASCII));
    // In UTF-8 the last character takes two bytes, so five are needed with the terminator.
    EXPECT_TRUE(CFStringGetCString(string, buffer, 6, kCFStringEncodingUTF8));
    EXPECT_STREQ("ab\xC3\xA9", buffer);
    CFRelease(string);
}

TEST(CFString, GivesTheLargestSizeAnEncodingCanNeed) {
    // Three bytes a unit is the most UTF-8 can need: a surrogate pair takes four bytes for two
    // units, less than the six allowed for.
    EXPECT_EQ(30, CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8));
    EXPECT_EQ(20, CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingShiftJIS_X0213));
    EXPECT_EQ(20, CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUnicode));
    EXPECT_EQ(10, CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingMacRoman));
    // An unknown encoding gives 0, not a guess.
    EXPECT_EQ(0, CFStringGetMaximumSizeForEncoding(10, 0x7777));
    EXPECT_FALSE(CFStringIsEncodingAvailable(0x7777));
    EXPECT_TRUE(CFStringIsEncodingAvailable(kCFStringEncodingASCII));
}

TEST(CFString, NoCopyStringsFreeTheCharactersOnlyWhenTheyAreGivenAway) {
    // The null allocator frees nothing, which is what an array on the stack needs. The string
    // reads the array itself, so the array must outlive it.
    char16_t stack[3] = {u'h', u'i', 0};
    CFStringRef kept =
        CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, stack, 2, kCFAllocatorNull);
    EXPECT_EQ(u"hi", charactersOf(kept));
    stack[0] = u'H';  // used in place
    EXPECT_EQ(u'H', CFStringGetCharacterAtIndex(kept, 0));
    // Index 2 is just past the two units of the string and reads as 0.
    EXPECT_EQ(0, CFStringGetCharacterAtIndex(kept, 2));
    CFRelease(kept);

    // Comes from malloc because the string takes it over and frees it through the default
    // allocator; the test must not free it or use it after the release.
    auto* heap = static_cast<UniChar*>(std::malloc(2 * sizeof(UniChar)));
    heap[0] = u'x';
    heap[1] = u'y';
    CFStringRef owner =
        CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, heap, 2, kCFAllocatorDefault);
    EXPECT_EQ(u"xy", charactersOf(owner));
    CFRelease(owner);  // frees heap (the leak check of the sanitizer build sees it)
}

TEST(CFString, MutableStringsAppendAndEditExternalCharactersWhileTheyFit) {
    // A maximum length of 0 sets no limit.
    CFMutableStringRef string = CFStringCreateMutable(kCFAllocatorDefault, 0);
    CFStringAppendCString(string, "a\xE9", kCFStringEncodingWindowsLatin1);
    CFStringAppendCString(string, "\xC3\x28", kCFStringEncodingUTF8);  // refused: nothing
    CFStringAppendCharacters(string, u"\u4E00", 1);
    EXPECT_EQ(u"a\u00E9\u4E00", charactersOf(string));
    CFRelease(string);

    // One unit is in use and the capacity is 2. The third element lies outside it and serves as a
    // guard for the last check.
    char16_t buffer[3] = {u'a', 0, 0x7777};
    string = CFStringCreateMutableWithExternalCharactersNoCopy(kCFAllocatorDefault, buffer, 1, 2,
                                                               kCFAllocatorNull);
    CFStringAppendCharacters(string, u"b", 1);
    EXPECT_EQ(u'b', buffer[1]);  // written in place
    // The third unit exceeds the capacity. The append must still succeed, with the characters kept
    // somewhere other than the caller's buffer.
    CFStringAppendCharacters(string, u"c", 1);
    EXPECT_EQ(u"abc", charactersOf(string));
    EXPECT_EQ(0x7777, buffer[2]);  // beyond the capacity nothing is written
    CFRelease(string);
}

namespace {

// A mutable string of text, transformed, read back.
template <class Transform>
std::u16string transformed(const std::u16string& text, Transform transform) {
    // The string starts empty and without a limit, so a transform may make the text longer, as
    // uppercasing a sharp s does.
    CFMutableStringRef string = CFStringCreateMutable(kCFAllocatorDefault, 0);
    CFStringAppendCharacters(string, text.data(), static_cast<CFIndex>(text.size()));
    transform(string);
    std::u16string result = charactersOf(string);
    CFRelease(string);
    return result;
}

}  // namespace

TEST(CFStringUnicode, NormalizesToEachForm) {
    auto normalized = [](const std::u16string& text, CFStringNormalizationForm form) {
        return transformed(text, [form](CFMutableStringRef s) { CFStringNormalize(s, form); });
    };
    // Form D splits the accented letter into letter and mark, and form C joins them again.
    EXPECT_EQ(u"e\u0301", normalized(u"\u00E9", kCFStringNormalizationFormD));
    EXPECT_EQ(u"\u00E9", normalized(u"e\u0301", kCFStringNormalizationFormC));
    // The fi ligature is only a compatibility equivalent of "fi": form C leaves it alone, and form
    // KC replaces it.
    EXPECT_EQ(u"\uFB01", normalized(u"\uFB01", kCFStringNormalizationFormC));
    EXPECT_EQ(u"fi", normalized(u"\uFB01", kCFStringNormalizationFormKC));
    EXPECT_EQ(u"2", normalized(u"\u00B2", kCFStringNormalizationFormKD));
}

TEST(CFStringUnicode, MapsCaseInFullAndInPlaceWhileItFits) {
    // The sharp s becomes "SS", so six units grow to seven.
    EXPECT_EQ(u"STRASSE", transformed(u"stra\u00DFe",
                                      [](CFMutableStringRef s) { CFStringUppercase(s, nullptr); }));
    EXPECT_EQ(u"\u00E9i",
              transformed(u"\u00C9I", [](CFMutableStringRef s) { CFStringLowercase(s, nullptr); }));
    // The sharp s needs two units: they land in the caller's two-unit buffer.
    UniChar units[2] = {0x00DF, 0};
    CFMutableStringRef string = CFStringCreateMutableWithExternalCharactersNoCopy(
        kCFAllocatorDefault, units, 1, 2, kCFAllocatorNull);
    CFStringUppercase(string, nullptr);
    EXPECT_EQ(u'S', units[0]);
    EXPECT_EQ(u'S', units[1]);
    CFRelease(string);
}

TEST(CFStringUnicode, ComparesLiterallyOrIgnoringCaseWithResultsOfOne) {
    // Seven units each, but the first has a sharp s where the second has "SS", and an exclamation
    // mark at its end.
    CFStringRef lower = CFStringCreateWithCharacters(kCFAllocatorDefault, u"stra\u00DFe!", 7);
    CFStringRef upper = CFStringCreateWithCharacters(kCFAllocatorDefault, u"STRASSE", 7);
    // The range leaves the exclamation mark out. Ignoring case, the sharp s equals "SS", so six
    // units match seven.
    EXPECT_EQ(kCFCompareEqualTo, CFStringCompareWithOptions(lower, upper, CFRangeMake(0, 6),
                                                            kCFCompareCaseInsensitive));
    EXPECT_EQ(kCFCompareGreaterThan, CFStringCompare(lower, upper, kCFCompareCaseInsensitive));
    // Literally the first units decide: "s" is 0x73 and "S" is 0x53.
    EXPECT_EQ(kCFCompareGreaterThan, CFStringCompare(lower, upper, 0));
    EXPECT_EQ(kCFCompareLessThan, CFStringCompare(upper, lower, 0));
    // The range applies to the first string alone: "st" is compared with the whole of "STRASSE"
    // and, being a prefix of it, is less.
    EXPECT_EQ(kCFCompareLessThan, CFStringCompareWithOptions(lower, upper, CFRangeMake(0, 2),
                                                             kCFCompareCaseInsensitive));
    // A range reaching past the end is cut to the string.
    EXPECT_EQ(kCFCompareGreaterThan, CFStringCompareWithOptions(lower, upper, CFRangeMake(0, 99),
                                                                kCFCompareCaseInsensitive));
    CFRelease(lower);
    CFRelease(upper);
}
