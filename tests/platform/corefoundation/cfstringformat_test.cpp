/*
 * Checks printf-style formatting into a CFString, and find and replace within a mutable one. The
 * format helper turns a UTF-16 literal into a format string, passes the arguments on as C varargs
 * and returns the text, or "<null>" for a refusal, so each case is a single comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "corefoundation/cfstring.h"
#include "support/cfstringtext.h"

using KestrovanTest::charactersOf;

namespace {

CFStringRef wide(const char16_t* text) {
    return CFStringCreateWithCharacters(nullptr, text,
                                        static_cast<CFIndex>(std::u16string(text).size()));
}

// The formatted text, or "<null>" when the formatter refused.
template <class... Args>
std::u16string format(const char16_t* format, Args... args) {
    CFStringRef formatString = wide(format);
    CFStringRef result = CFStringCreateWithFormat(nullptr, nullptr, formatString, args...);
    CFRelease(formatString);
    if (!result)
        return u"<null>";
    std::u16string text = charactersOf(result);
    CFRelease(result);
    return text;
}

}  // namespace

TEST(CFStringFormat, PrintsNumbersLikeTheCLibrary) {
    EXPECT_EQ(u"-42|0007|ff|3.50|1e+03",
              format(u"%d|%04u|%x|%.2f|%.0e", -42, 7u, 255u, 3.5, 1000.0));
    EXPECT_EQ(u"9223372036854775807 18446744073709551615",
              format(u"%lld %llu", 9223372036854775807LL, 18446744073709551615ULL));
    // Each star takes its width from the arguments, so 3 is the width and 5 the value. The hh cuts
    // 255 to a signed char, which is -1.
    EXPECT_EQ(u"[  5][5  ][-1]", format(u"[%*d][%-*d][%hhd]", 3, 5, 3, 5, 255));
    EXPECT_EQ(u"100% \u00e9", format(u"%d%% \u00e9", 100));
    // Only the low bits are printed: 511 keeps 255 in eight bits, and 131071 keeps 65535 in
    // sixteen.
    EXPECT_EQ(u"255 65535 7 -3 -9 fffffffff",
              format(u"%hhu %hu %zu %td %jd %lx", 511, 131071, size_t(7), ptrdiff_t(-3),
                     intmax_t(-9), 0xFFFFFFFFFUL));
}

TEST(CFStringFormat, PrintsTextArguments) {
    CFStringRef object = wide(u"obj\u00e9");
    // In %4.2S the precision takes "xy" from the text, then the width pads it to four units on the
    // left.
    EXPECT_EQ(
        u"<ab\u20ac> <  xy> <obj\u00e9> <A\u00e9\u20ac>",
        format(u"<%S> <%4.2S> <%@> <%c%c%C>", u"ab\u20ac", u"xyz", object, 'A', 0xE9, 0x20AC));
    // The bytes behind %s are read as UTF-8; a null text prints as "(null)".
    EXPECT_EQ(u"caf\u00e9 (null)",
              format(u"%s %S", "caf\xc3\xa9", static_cast<const char16_t*>(nullptr)));
    CFRelease(object);
}

TEST(CFStringFormat, RefusesWhatItCannotPrint) {
    int count = 0;
    // A refusal gives no string at all, not even the "ab" before the specifier.
    EXPECT_EQ(u"<null>", format(u"ab%n", &count));
    EXPECT_EQ(u"<null>", format(u"%1$d", 1));
    EXPECT_EQ(u"<null>", format(u"trailing %"));
    EXPECT_EQ(u"<null>", format(u"%k", 1));
}

TEST(CFStringFindAndReplace, ReplacesInsideTheRange) {
    CFMutableStringRef string = CFStringCreateMutable(nullptr, 0);
    CFStringAppendCharacters(string, u"%s-%s-%%s", 9);
    CFStringRef find = wide(u"%s");
    CFStringRef replacement = wide(u"%S");
    // The range covers "%s-" only; the second match starts at unit 3, outside it.
    EXPECT_EQ(1, CFStringFindAndReplace(string, find, replacement, CFRangeMake(0, 3), 0));
    EXPECT_EQ(u"%S-%s-%%s", charactersOf(string));
    // Plain text is searched, not a format: the "%s" inside "%%s" counts too.
    EXPECT_EQ(2, CFStringFindAndReplace(string, find, replacement,
                                        CFRangeMake(0, CFStringGetLength(string)), 0));
    EXPECT_EQ(u"%S-%S-%%S", charactersOf(string));
    EXPECT_EQ(0, CFStringFindAndReplace(string, find, replacement, CFRangeMake(5, 10), 0));
    CFRelease(find);
    CFRelease(replacement);
    CFRelease(string);
}
