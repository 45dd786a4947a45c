/*
 * Exercises two text classes: a view onto text held elsewhere, and a string that owns a buffer in
 * one width at a time, 8-bit or 16-bit, and converts it when read in the other. Since a plain
 * accessor can change a string, the order of reads in a test matters. Code page 0 follows a global
 * default encoding, which some tests replace and must put back. The later tests take their
 * expected results from Core Foundation and hold the string's conversions, its comparison and the
 * static converters against them, short buffers included.
 */
#include "base/fstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corefoundation/cfstring.h"
#include "support/stringtext.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Needs 8-bit text. The qualified call takes ConstString's own accessor, which does not convert,
// so looking at a String leaves it as it is. The explicit length keeps zero bytes inside the text.
std::string narrowOf(const ConstString& s) {
    return std::string(s.ConstString::chars8(), static_cast<size_t>(s.length()));
}

// Sets the encoding of code page 0 for the time of a test.
class DefaultEncoding {
public:
    // Changes a global that other tests in the process read, so the destructor puts it back even
    // when a failed ASSERT leaves the test early.
    explicit DefaultEncoding(uint32 encoding) : saved(defaultTextEncoding) {
        defaultTextEncoding = encoding;
    }
    ~DefaultEncoding() { defaultTextEncoding = saved; }

private:
    uint32 saved;
};

}  // namespace

TEST(String, DefaultIsEmptyAndWideAndBecomes8BitWhenRead8Bit) {
    String s;
    EXPECT_TRUE(s.isWideText());
    EXPECT_EQ(0, s.length());
    EXPECT_EQ(nullptr, s.getBuffer());
    ASSERT_NE(nullptr, s.chars16());
    EXPECT_EQ(0, s.chars16()[0]);
    EXPECT_STREQ("", s.chars8());
    EXPECT_FALSE(s.isWideText());

    EXPECT_FALSE(String(static_cast<const char*>(nullptr)).isWideText());
    EXPECT_TRUE(String(static_cast<const char16*>(nullptr)).isWideText());
}

TEST(ConstString, ViewsTextWithoutOwningOrConvertingIt) {
    const char* text = "hello";
    ConstString view(text);
    EXPECT_EQ(text, view.getBuffer());
    EXPECT_EQ(5, view.length());
    // An offset makes a view of the rest, here llo; an offset of 9 lies past the five characters
    // and gives an empty view.
    ConstString rest(view, 2);
    EXPECT_EQ(3, rest.length());
    EXPECT_EQ('l', rest.charAt8(0));
    EXPECT_EQ(0, ConstString(view, 9).length());

    ConstString wide(u"abc");
    EXPECT_TRUE(wide.isWideText());
    EXPECT_EQ(3, wide.length());
    // A view cannot convert, so asking for the other width gives zero or empty text and leaves it
    // wide.
    EXPECT_EQ(0, wide.charAt8(0));
    EXPECT_STREQ("", wide.chars8());
    EXPECT_EQ(u'b', ConstString(wide, 1).charAt16(0));
    EXPECT_TRUE(wide.isWideText());
    EXPECT_EQ(0, wide.charAt16(3));
    EXPECT_EQ(0, ConstString(static_cast<const char*>(nullptr)).length());
}

TEST(String, ReadingTheOtherWidthConvertsTheStringItself) {
    String s(u"abc");
    EXPECT_EQ('a', s.charAt8(0));
    EXPECT_FALSE(s.isWideText());
    EXPECT_EQ(u'c', s.charAt16(2));
    EXPECT_TRUE(s.isWideText());
    EXPECT_EQ(0, s.charAt16(3));
    EXPECT_EQ(0, s.charAt16(-1));

    String byte("\xE4");
    // The character is signed here: 0xE4 is 228, and 228 - 256 is -28.
    EXPECT_EQ(-28, byte.charAt8(0));
}

TEST(String, AssignsCountedAndUnterminatedText) {
    struct Case {
        int32 n;
        bool isTerminated;
        int32 expectedLength;
    } cases[] = {{-1, true, 3}, {2, true, 2}, {5, true, 3}, {0, true, 0}, {5, false, 5}};
    // The zero at index 3 parts the cases: terminated text stops there even for a count of 5,
    // while unterminated text takes all five characters, zero included. A count of -1 means up to
    // the zero.
    const char source[6] = {'a', 'b', 'c', 0, 'd', 'e'};
    for (const Case& c : cases) {
        String s;
        s.assignText8(source, c.n, c.isTerminated);
        EXPECT_EQ(c.expectedLength, s.length()) << c.n;
        EXPECT_FALSE(s.isWideText());
        EXPECT_EQ(std::string(source, static_cast<size_t>(c.expectedLength)), narrowOf(s));
    }
    String s("keep");
    // No count and no terminator leave no way to find the end, so the call changes nothing.
    s.assignText8("abc", -1, false);
    EXPECT_EQ("keep", narrowOf(s));
    s.assignText8(s.chars8());
    EXPECT_EQ("keep", narrowOf(s));
    s.assignText16(u"wide", 2);
    EXPECT_EQ(u"wi", wideOf(s));
}

TEST(String, AssignsTextFromInsideItsOwnBuffer) {
    String s("abcdefgh");
    // The source lies in the buffer about to be replaced, so its text must be taken before that
    // buffer is freed or overwritten.
    s.assignText8(s.chars8() + 5);
    EXPECT_EQ("fgh", narrowOf(s));
    String w(u"abcdefgh");
    w.assignString(ConstString(w, 2), 3);
    EXPECT_EQ(u"cde", wideOf(w));
}

TEST(String, AssignStringTakesTheOtherWidthAndLeavesTheOtherAlone) {
    String wide(u"abc");
    String copy;
    copy.assignString(ConstString("xyz"));
    EXPECT_FALSE(copy.isWideText());
    copy.assignString(wide, 2);
    EXPECT_TRUE(copy.isWideText());
    EXPECT_EQ(u"ab", wideOf(copy));
    EXPECT_TRUE(wide.isWideText());

    String copied(wide);
    EXPECT_EQ(u"abc", wideOf(copied));
    String assigned("x");
    assigned = wide;
    EXPECT_EQ(u"abc", wideOf(assigned));
    assigned = assigned;
    EXPECT_EQ(u"abc", wideOf(assigned));
    String moved(std::move(copied));
    EXPECT_EQ(u"abc", wideOf(moved));
    EXPECT_EQ(nullptr, copied.getBuffer());
}

TEST(String, AssignsRepeatedCharactersLengthPrefixedBytesAndUtf8) {
    String s;
    s.assignChar8('x', 3);
    EXPECT_EQ("xxx", narrowOf(s));
    s.assignChar16(u'\u4E00', 2);
    EXPECT_EQ(u"\u4E00\u4E00", wideOf(s));
    s.assignChar8('x', 0);
    EXPECT_FALSE(s.isWideText());
    EXPECT_EQ(0, s.length());

    // The first byte is the length: three bytes follow, zero included, and z lies outside.
    const uint8 prefixed[] = {3, 'a', 0, 'c', 'z'};
    s.assignLengthPrefixed(prefixed);
    EXPECT_EQ(std::string("a\0c", 3), narrowOf(s));

    EXPECT_TRUE(s.assignUtf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(u"\u00E9t\u00E9", wideOf(s));
    // 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte. The bytes are refused as
    // UTF-8 yet kept as 8-bit text, so false does not mean that the string is unchanged.
    EXPECT_FALSE(s.assignUtf8("\xC3\x28"));
    EXPECT_FALSE(s.isWideText());
    EXPECT_EQ("\xC3\x28", narrowOf(s));
}

TEST(String, ReserveCharsSizesFillsAndFrees) {
    String s("abc");
    ASSERT_TRUE(s.reserveChars(6, false, true));
    EXPECT_EQ(3, s.length());  // the caller sets the length
    // Seven bytes: the old text, three spaces from the fill and the terminator.
    EXPECT_EQ(0, std::memcmp(s.getBuffer(), "abc   ", 7));
    EXPECT_FALSE(s.reserveChars(ConstString::kMaxLength + 1, false));
    EXPECT_FALSE(s.reserveChars(-1, false));
    EXPECT_EQ("abc", narrowOf(s));
    ASSERT_TRUE(s.reserveChars(0, true, false));
    EXPECT_EQ(nullptr, s.getBuffer());
    EXPECT_TRUE(s.isWideText());
    EXPECT_EQ(0, s.length());
}

TEST(String, HandsItsBufferOverAndTakesOthersOver) {
    String s("abc");
    // Ownership passes to the caller, who frees the buffer with std::free below. The string keeps
    // its 8-bit width without a buffer.
    char* detached = static_cast<char*>(s.detachBuffer());
    EXPECT_STREQ("abc", detached);
    EXPECT_EQ(0, s.length());
    EXPECT_EQ(nullptr, s.getBuffer());
    EXPECT_FALSE(s.isWideText());

    // Comes from malloc because the string owns it once adopted, and its buffers are released with
    // std::free. It must end in a zero, since no length is passed along.
    auto* units = static_cast<char16*>(std::malloc(3 * sizeof(char16)));
    units[0] = u'x';
    units[1] = u'y';
    units[2] = 0;
    s.adoptBuffer(units, true);
    EXPECT_TRUE(s.isWideText());
    EXPECT_EQ(u"xy", wideOf(s));

    String other(detached);
    std::free(detached);
    other.moveFrom(s);
    EXPECT_EQ(u"xy", wideOf(other));
    EXPECT_EQ(nullptr, s.getBuffer());
    EXPECT_TRUE(s.isWideText());
    other.moveFrom(other);
    EXPECT_EQ(u"xy", wideOf(other));
}

TEST(String, WidensByCodePage) {
    // 0x8A gives U+00E4 in page 2 and in page 0, MacRoman by default, but U+0160 in page 1252. The
    // two-byte inputs for 65001 and 932 each become one unit, which is why the expected length is
    // 1 throughout.
    struct Case {
        const char* bytes;
        uint32 codePage;
        char16 expected;
    } cases[] = {
        {"\x8A", 2, 0x00E4},     {"\x8A", 1252, 0x0160},      {"\x8A", 0, 0x00E4},
        {"\x84", 10029, 0x0104}, {"\xC3\xA9", 65001, 0x00E9}, {"\x88\xEA", 932, 0x4E00},
        {"A", 437, u'A'},
    };
    for (const Case& c : cases) {
        String s(c.bytes);
        EXPECT_TRUE(s.widen(c.codePage)) << c.codePage;
        EXPECT_TRUE(s.isWideText());
        EXPECT_EQ(1, s.length()) << c.codePage;
        EXPECT_EQ(c.expected, s.charAt16(0)) << c.codePage;
    }
    // Any other code page means ASCII.
    String s("\x8A");
    EXPECT_FALSE(s.widen(437));
}

TEST(String, NarrowsByCodePageWithAQuestionMarkForWhatItCannotHold) {
    // A unit the page cannot hold becomes a question mark and the call still answers true, so
    // success does not mean the text survived. U+00E4 turns into one under 437 because that page
    // is taken as ASCII.
    struct Case {
        char16 unit;
        uint32 codePage;
        const char* expected;
    } cases[] = {
        {0x20AC, 1252, "\x80"},
        {0x20AC, 0, "\xDB"},
        {0x4E00, 1252, "?"},
        {0x4E00, 932, "\x88\xEA"},
        {0x4E00, 65001, "\xE4\xB8\x80"},
        {0x00E4, 437, "?"},
    };
    for (const Case& c : cases) {
        const char16 text[2] = {c.unit, 0};
        String s(text);
        EXPECT_TRUE(s.narrow(c.codePage)) << c.codePage;
        EXPECT_FALSE(s.isWideText());
        EXPECT_EQ(c.expected, narrowOf(s)) << c.codePage;
    }
}

TEST(String, FailedWideningLeavesThe8BitText) {
    String s("\xC3\x28");
    EXPECT_FALSE(s.widen(65001));
    EXPECT_FALSE(s.isWideText());
    EXPECT_EQ(2, s.length());
    EXPECT_EQ(0, s.ConstString::chars16()[0]);

    // Through the accessors: the default code page cannot read a lone lead byte.
    DefaultEncoding japanese(kCFStringEncodingShiftJIS_X0213);
    String lead("\x81");
    EXPECT_EQ(0, lead.chars16()[0]);
    EXPECT_EQ(0, lead.charAt16(0));
    EXPECT_FALSE(lead.isWideText());
    EXPECT_EQ("\x81", narrowOf(lead));
}

TEST(String, NarrowWithACodePageReencodes8BitText) {
    String s("abc");
    EXPECT_TRUE(s.narrow(932));
    EXPECT_EQ("abc", narrowOf(s));
    String umlaut("\x8A");  // MacRoman
    // The bytes are read in the default encoding and written in page 1252: 0x8A is U+00E4, which
    // is 0xE4 there.
    EXPECT_TRUE(umlaut.narrow(1252));
    EXPECT_EQ("\xE4", narrowOf(umlaut));
    EXPECT_TRUE(umlaut.narrow(0));
    EXPECT_EQ("\xE4", narrowOf(umlaut));  // code page 0 leaves 8-bit text alone
}

TEST(String, CodePageZeroFollowsTheDefaultEncoding) {
    DefaultEncoding japanese(kCFStringEncodingShiftJIS_X0213);
    String s("\x88\xEA");
    // Reading as 16-bit turns the two bytes into one unit, so the length falls to 1 and returns to
    // 2 when the text is read as 8-bit again. Length counts in the current width.
    EXPECT_EQ(0x4E00, s.charAt16(0));
    EXPECT_EQ(1, s.length());
    EXPECT_EQ(static_cast<char8>(0x88), s.charAt8(0));
    EXPECT_EQ(2, s.length());
}

TEST(String, EmptyTextChangesWidthWithoutAConversion) {
    String s("abc");
    s.eraseRange(0);
    EXPECT_TRUE(s.widen(65001));
    EXPECT_TRUE(s.isWideText());
    EXPECT_EQ(0, s.chars16()[0]);
    EXPECT_TRUE(s.narrow(65001));
    EXPECT_FALSE(s.isWideText());
    EXPECT_STREQ("", s.chars8());
}

TEST(ConstString, ConvertersMeasureWithoutADestination) {
    // Three units and the terminator. A zero answer means the bytes were refused or there was no
    // text.
    EXPECT_EQ(4, ConstString::convertToWide(nullptr, "a\xC3\xA9z", 0, 65001));
    EXPECT_EQ(0, ConstString::convertToWide(nullptr, "\xC3\x28", 0, 65001));
    EXPECT_EQ(0, ConstString::convertToWide(nullptr, nullptr, 0, 65001));
    // Narrowing measures differently: three units give 9 bytes, although their UTF-8 takes 3, so
    // it is a high estimate, and the 3 for page 1252 leaves out the terminator. A buffer sized
    // from that needs one more.
    EXPECT_EQ(9, ConstString::convertToNarrow(nullptr, u"abc", 0, 65001));
    EXPECT_EQ(3, ConstString::convertToNarrow(nullptr, u"abc", 0, 1252));
    EXPECT_EQ(0, ConstString::convertToNarrow(nullptr, nullptr, 0, 1252));
}

TEST(ConstString, ConvertersKeepTheTerminatorInsideTheBuffer) {
    char16 wide[5] = {1, 1, 1, 1, 1};
    // The size counts the terminator, and so does the answer: room for 3 gives a, b and a zero,
    // and the fourth unit keeps its 1.
    EXPECT_EQ(3, ConstString::convertToWide(wide, "abcdef", 3, 2));
    EXPECT_EQ(u'a', wide[0]);
    EXPECT_EQ(u'b', wide[1]);
    EXPECT_EQ(0, wide[2]);
    EXPECT_EQ(1, wide[3]);
    EXPECT_EQ(4, ConstString::convertToWide(wide, "abc", 4, 2));
    EXPECT_EQ(0, wide[3]);
    // Room for the terminator alone converts nothing and answers 0; the narrow form below still
    // writes the zero.
    EXPECT_EQ(0, ConstString::convertToWide(wide, "abc", 1, 2));

    char narrow[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(3, ConstString::convertToNarrow(narrow, u"abcdef", 3, 2));
    EXPECT_STREQ("ab", narrow);
    EXPECT_EQ(1, narrow[3]);
    EXPECT_EQ(0, ConstString::convertToNarrow(narrow, u"abc", 1, 2));
    EXPECT_EQ(0, narrow[0]);
}

namespace {

// What the converter itself makes of the bytes; false when it refuses them.
bool convertedByPlatform(const std::string& bytes, CFStringEncoding encoding,
                         std::u16string& units) {
    // c_str is read up to the first zero byte, so the bytes passed in must hold none. Null means
    // the converter does not accept them in this encoding.
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, bytes.c_str(), encoding);
    if (!string)
        return false;
    units.resize(static_cast<size_t>(CFStringGetLength(string)));
    CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), units.data());
    CFRelease(string);
    return true;
}

}  // namespace

// Widening by a single-byte code page answers what the converter answers,
// byte by byte and in whole texts, and leaves a text the converter refuses
// as it was; convertToWide agrees, cut texts included.
TEST(String, WideningAgreesWithTheConverterForEveryByte) {
    struct Page {
        uint32 codePage;
        CFStringEncoding encoding;
    };
    // Page 0 relies on the default encoding being MacRoman here, which is why DefaultEncoding has
    // to restore it after other tests; 7 stands for the unlisted pages, which are taken as ASCII.
    const Page pages[] = {{0, kCFStringEncodingMacRoman},
                          {2, kCFStringEncodingMacRoman},
                          {1252, kCFStringEncodingWindowsLatin1},
                          {10029, kCFStringEncodingMacCentralEurRoman},
                          {7, kCFStringEncodingASCII}};
    std::string all;
    for (int byte = 1; byte < 256; byte++) all += static_cast<char>(byte);
    for (const Page& page : pages) {
        std::vector<std::string> texts = {all, "Caf\xE9 na\xEFve", "plain ASCII text"};
        for (int byte = 1; byte < 256; byte++) texts.push_back(std::string(3, char(byte)));
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::Message() << "code page " << page.codePage << " first byte "
                                            << int(uint8(text[0])) << " length " << text.size());
            std::u16string expected;
            bool converts = convertedByPlatform(text, page.encoding, expected);
            String s(text.c_str());
            EXPECT_EQ(converts, s.widen(page.codePage));
            if (converts) {
                EXPECT_EQ(expected, wideOf(s));
            } else {
                EXPECT_FALSE(s.isWideText());
                EXPECT_EQ(text, narrowOf(s));
            }
            std::vector<char16> dest(text.size() + 1, u'#');
            int32 made = ConstString::convertToWide(dest.data(), text.c_str(), int32(dest.size()),
                                                    page.codePage);
            EXPECT_EQ(converts ? int32(text.size()) + 1 : 0, made);
            if (converts) {
                EXPECT_EQ(expected, std::u16string(dest.data()));
            }
            // Two units and a terminator fit. Where the whole text is refused the answer is 0,
            // even if the refused byte lies beyond the cut: a text starting with Caf and 0xE9
            // fails in ASCII although Ca would fit.
            char16 cut[3] = {u'#', u'#', u'#'};
            EXPECT_EQ(converts ? 3 : 0,
                      ConstString::convertToWide(cut, text.c_str(), 3, page.codePage));
        }
    }
}

// Comparing 16-bit texts ignoring case answers as the platform's comparison
// does, for ASCII texts differing in any of the first units, in a later
// eight (texts long enough to be taken eight units at a time, with a last
// eight overlapping) or in length, at the letters' edges, and for texts whose
// case folding leaves ASCII.
TEST(String, ComparingIgnoringCaseAgreesWithThePlatform) {
    // The characters @, [, ` and { are the neighbours of A to Z and a to z, where a careless fold
    // goes wrong. U+212A, the Kelvin sign, folds to k, and full case folding turns the sharp s
    // into ss, so texts of different length can match.
    const char16* const texts[] = {u"",
                                   u"a",
                                   u"A",
                                   u"@",
                                   u"[",
                                   u"`",
                                   u"{",
                                   u"Z",
                                   u"z",
                                   u"_",
                                   u"Patch Bank 07",
                                   u"patch bank 07",
                                   u"patch bank 08",
                                   u"PATCH BANK 0",
                                   u"Patch Bank 07.SYX",
                                   u"abcdefgh",
                                   u"abcdefgH",
                                   u"abcdEfgi",
                                   u"abcD",
                                   u"abc\u00E9",
                                   u"ABC\u00C9",
                                   u"stra\u00DFe",
                                   u"STRASSE",
                                   u"\u212Aelvin",
                                   u"kelvin",
                                   u"x\u0130",
                                   u"xi",
                                   u"Patch Bank 07 Firmware Image.SYX",
                                   u"patch bank 07 firmware image.syx",
                                   u"patch bank 07 firmware image.syz",
                                   u"PATCH BANK 07 FIRMWARE IMAGE",
                                   u"patch bank 07 firmware \u00C9mage.syx",
                                   u"patch bank 07 firmware \u00E9mage.syx",
                                   u"abcdefghijklm",
                                   u"ABCDEFGHIJKLm",
                                   u"abcdefgh[jklm",
                                   u"abcdefgh@jklm",
                                   u"abcdefghijklM\u00E9"};
    auto sign = [](int32 order) { return order < 0 ? -1 : order > 0 ? 1 : 0; };
    for (const char16* first : texts) {
        for (const char16* second : texts) {
            std::u16string a(first), b(second);
            SCOPED_TRACE(testing::Message()
                         << "texts " << a.size() << "/" << b.size() << " units, "
                         << int(a.empty() ? 0 : a[0]) << " and " << int(b.empty() ? 0 : b[0]));
            CFStringRef x = CFStringCreateWithCharacters(nullptr, a.data(), CFIndex(a.size()));
            CFStringRef y = CFStringCreateWithCharacters(nullptr, b.data(), CFIndex(b.size()));
            int32 expected = sign(int32(CFStringCompare(x, y, kCFCompareCaseInsensitive)));
            CFRelease(x);
            CFRelease(y);
            String s(first);
            if (a.empty() || b.empty())
                continue;  // empty texts answer before any comparison
            EXPECT_EQ(expected, sign(s.compareFrom(0, String(second), -1, true)));
        }
    }
}

// Narrowing by a single-byte code page answers what the converter answers
// for every unit, a '?' for one the page cannot hold; convertToNarrow
// agrees, cut texts included.
TEST(String, NarrowingAgreesWithTheConverterForEveryUnit) {
    struct Page {
        uint32 codePage;
        CFStringEncoding encoding;
    };
    const Page pages[] = {{2, kCFStringEncodingMacRoman},
                          {1252, kCFStringEncodingWindowsLatin1},
                          {10029, kCFStringEncodingMacCentralEurRoman},
                          {7, kCFStringEncodingASCII}};
    for (const Page& page : pages) {
        int mismatches = 0;
        // Runs through the surrogates too, so halves of pairs are met unpaired, with an a behind
        // them that must come out as the converter has it.
        for (int32 unit = 1; unit < 0x10000; unit++) {
            const char16 text[3] = {char16(unit), u'a', 0};
            CFStringRef string = CFStringCreateWithCharacters(nullptr, text, 2);
            // Zeroed, and filled at most up to one byte short of its end, so the result can be
            // read as terminated text.
            UInt8 expected[16] = {};
            CFIndex used = 0;
            // With '?' as the loss byte the converter replaces what the page lacks instead of
            // stopping there.
            CFStringGetBytes(string, CFRangeMake(0, 2), page.encoding, '?', false, expected,
                             sizeof(expected) - 1, &used);
            CFRelease(string);
            String s(text);
            bool same = s.narrow(page.codePage) && narrowOf(s) == reinterpret_cast<char*>(expected);
            char dest[16];
            same = same &&
                   ConstString::convertToNarrow(dest, text, sizeof(dest), page.codePage) ==
                       int32(used) + 1 &&
                   std::strcmp(dest, reinterpret_cast<char*>(expected)) == 0;
            char cut[2];
            same = same && ConstString::convertToNarrow(cut, text, 2, page.codePage) == 2 &&
                   cut[0] == char(expected[0]);
            // Each mismatch is counted, but the first five per page are printed, so a broken table
            // does not flood the log with thousands of lines.
            if (!same && mismatches++ < 5)
                ADD_FAILURE() << "code page " << page.codePage << " unit " << std::hex << unit;
        }
        EXPECT_EQ(0, mismatches) << "code page " << page.codePage;
    }
}
