/*
 * Checks base64 conversion of String objects, which both functions change in place while reporting
 * success as a bool. A refused text must come out unchanged, so the failing cases compare the
 * content as well as the result. Decoded bytes are limited to 0 to 127, which makes some
 * well-formed base64 a refusal too.
 */
#include "containers/base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/fstring.h"

using namespace Kestrovan;

namespace {

std::string textOf(const String& text) {
    // The length is passed on because decoded text may contain zero bytes, where a plain C string
    // would end.
    return std::string(text.chars8(), static_cast<size_t>(text.length()));
}

std::string encoded(const char* plain) {
    String text(plain);
    EXPECT_TRUE(base64Encode(text)) << plain;
    return textOf(text);
}

}  // namespace

TEST(Base64, PadsOneTwoAndThreeCharactersToFour) {
    // "a" is 0x61, bits 01100001. The first six give 24, "Y"; the other two, filled up with zeros,
    // give 010000 = 16, "Q".
    EXPECT_EQ("YQ==", encoded("a"));
    EXPECT_EQ("YWI=", encoded("ab"));
    EXPECT_EQ("YWJj", encoded("abc"));
    // The credentials of a basic authorisation header, as any decoder reads
    // them.
    EXPECT_EQ("QWxhZGRpbjpvcGVuIHNlc2FtZQ==", encoded("Aladdin:open sesame"));
    // These reach the last two characters of the alphabet: the low six bits of "~" (0x7E) are 62,
    // "+", and those of "?" (0x3F) are 63, "/".
    EXPECT_EQ("fn5+", encoded("~~~"));
    EXPECT_EQ("Pz8/", encoded("???"));
}

TEST(Base64, DecodesWhatItEncodes) {
    for (const char* plain : {"a", "ab", "abc", "abcd", "user:pass word", "~?>\x01\x7F"}) {
        String text(plain);
        ASSERT_TRUE(base64Encode(text));
        ASSERT_TRUE(base64Decode(text)) << plain;
        EXPECT_EQ(plain, textOf(text));
        EXPECT_FALSE(text.isWideText());
    }
    // Two zero digits make one zero byte, which counts as text of length 1 and not as empty.
    String zero("AA==");
    ASSERT_TRUE(base64Decode(zero));
    EXPECT_EQ(std::string(1, '\0'), textOf(zero));
}

TEST(Base64, ReadsEveryCharacterOfTheAlphabetAtItsIndex) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t index = 0; index < alphabet.size(); index++) {
        // Three "A" supply 18 zero bits, so the last character's six bits become the low bits of
        // the third byte. For "+" at index 62 the result is 0, 0, 62.
        String text(("AAA" + alphabet.substr(index, 1)).c_str());
        ASSERT_TRUE(base64Decode(text)) << alphabet[index];
        EXPECT_EQ(std::string({0, 0, static_cast<char>(index)}), textOf(text)) << alphabet[index];
    }
}

TEST(Base64, EncodesTheEightBitTextOfAWideString) {
    String text(u"ab");
    EXPECT_TRUE(base64Encode(text));
    EXPECT_EQ("YWI=", textOf(text));
}

TEST(Base64, RefusesEmptyTextAndCharactersAbove127) {
    String empty("");
    EXPECT_FALSE(base64Encode(empty));
    EXPECT_FALSE(base64Decode(empty));
    String high("ab\xE9");
    EXPECT_FALSE(base64Encode(high));
    EXPECT_EQ("ab\xE9", textOf(high));
}

TEST(Base64, DecoderRefusesMalformedText) {
    // The last cases put 0x80 at each place of a group: "gAAA" in the first byte, "AIAA" in the
    // second, "AACA" in the third.
    const char* const cases[] = {
        "YWJ",   // not a multiple of four
        "Y=Jj",  // "=" followed by another character
        "YW=j",  // "=" inside the last group
        "=YWJ",  // "=" too early
        "YW.j",  // outside the alphabet
        "YW j",  // outside the alphabet
        "gA==",  // decodes to 0x80
        "w6k=",  // UTF-8 of e-acute: bytes above 127
        // Faults in whole groups, at each place of the group and in a later
        // group than the first.
        ".WJj",
        "Y.Jj",
        "YW.j",
        "YWJ.",
        "YWJjYWJj\xC3WJj",
        "YWJjYWJjYW\x7Fj",
        "gAAA",
        "AIAA",
        "AACA",
        "YWJjYWJjAACAYQ==",
    };
    for (const char* malformed : cases) {
        String text(malformed);
        EXPECT_FALSE(base64Decode(text)) << malformed;
        EXPECT_EQ(malformed, textOf(text));
    }
}

TEST(Base64, DropsTheBitsWherePaddingBegins) {
    // "Q" to "T" are 16 to 19, or 010000 to 010011. Their upper two bits, 01, complete the byte
    // 0x61, and the lower four are ignored.
    for (const char* coded : {"YQ==", "YR==", "YS==", "YT=="}) {
        String text(coded);
        EXPECT_TRUE(base64Decode(text)) << coded;
        EXPECT_EQ("a", textOf(text)) << coded;
    }
    // Six bits do not fill a byte, so decoding succeeds with empty text, unlike empty input, which
    // is refused.
    String sixBits("Y===");
    EXPECT_TRUE(base64Decode(sixBits));
    EXPECT_EQ("", textOf(sixBits));
}

TEST(Base64, FreesBlocksOfTheSystemAllocator) {
    int zero = 0;
    // The block is handed over for good, so the test does not free it. A null block gives 0 as
    // well.
    EXPECT_EQ(0, base64FreeBlock(nullptr, std::malloc(16)));
    EXPECT_EQ(0, base64FreeBlock(&zero, std::calloc(4, 4)));
    EXPECT_EQ(0, base64FreeBlock(nullptr, nullptr));
}
