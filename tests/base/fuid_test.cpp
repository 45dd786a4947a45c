/*
 * Checks FUID, a 16-byte identifier, and its conversions to and from plain hex text, registry text
 * and four 32-bit words. One sample with distinct bytes serves nearly all cases, so a swapped byte
 * or word shows up in the result. The parsers are strict about length but lenient about what the
 * characters are.
 */
#include "base/fuid.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kestrovan;

namespace {

const uint8 kSample[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                           0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};

}  // namespace

TEST(FUID, TextFormsOfSampleBytes) {
    FUID id(kSample);
    // 32 digits and the terminator.
    char hex[33];
    id.toHexText(hex);
    EXPECT_STREQ("0123456789ABCDEFFEDCBA9876543210", hex);

    // 32 digits, four dashes, two braces and the terminator; the returned 38 leaves out the
    // terminator.
    char registry[39];
    EXPECT_EQ(38, id.toRegistryText(registry));
    EXPECT_STREQ("{01234567-89AB-CDEF-FEDC-BA9876543210}", registry);

    char debug[80];
    id.printDebug(debug, 2);
    EXPECT_STREQ("FUID (0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210)", debug);
    id.printDebug(debug, 7);
    EXPECT_STREQ("DECLARE_CLASS_IID (Interface, 0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210)",
                 debug);
}

TEST(FUID, WordsAreReadBigEndianOnAnyHost) {
    FUID id(kSample);
    uint32 w1, w2, w3, w4;
    id.toWords(w1, w2, w3, w4);
    EXPECT_EQ(0x01234567u, w1);
    EXPECT_EQ(0x89ABCDEFu, w2);
    EXPECT_EQ(0xFEDCBA98u, w3);
    EXPECT_EQ(0x76543210u, w4);
    EXPECT_EQ(id, FUID(w1, w2, w3, w4));
    // Compares raw bytes, since a round trip through words could hide a swap made in both
    // directions.
    EXPECT_EQ(0, std::memcmp(FUID(w1, w2, w3, w4).bytes(), kSample, 16));
}

TEST(FUID, HexTextReadsEitherCaseAndRefusesWrongLengths) {
    FUID id;
    ASSERT_TRUE(id.fromHexText("0123456789abcdeffedcba9876543210"));
    EXPECT_EQ(FUID(kSample), id);

    // 31 digits, 33 digits, empty and null are all refused, and the old value must survive.
    for (const char* bad : {"0123456789ABCDEFFEDCBA987654321", "0123456789ABCDEFFEDCBA98765432100",
                            "", static_cast<const char*>(nullptr)}) {
        FUID unchanged(kSample);
        EXPECT_FALSE(unchanged.fromHexText(bad));
        EXPECT_EQ(FUID(kSample), unchanged);
    }
}

TEST(FUID, HexTextNonDigitsGiveZeroBytes) {
    FUID id;
    // The length is right, so the text is accepted; the pair "ZZ" becomes 0x00 and the next pair
    // is read normally.
    ASSERT_TRUE(id.fromHexText("ZZ23456789ABCDEFFEDCBA9876543210"));
    EXPECT_EQ(0x00, id.bytes()[0]);
    EXPECT_EQ(0x23, id.bytes()[1]);
}

TEST(FUID, RegistryTextIgnoresSeparatorsAndRefusesWrongLengths) {
    FUID id;
    // Separators are skipped by position, so other characters may stand in for braces and dashes.
    ASSERT_TRUE(id.fromRegistryText("x01234567:89AB:CDEF:FEDC:BA9876543210y"));
    EXPECT_EQ(FUID(kSample), id);
    EXPECT_FALSE(id.fromRegistryText("{01234567-89AB-CDEF-FEDC-BA987654321}"));
    EXPECT_FALSE(id.fromRegistryText("{01234567-89AB-CDEF-FEDC-BA98765432100}"));
    EXPECT_FALSE(id.fromRegistryText(nullptr));
}

TEST(FUID, MakeNewGivesRandomVersion4IDs) {
    FUID a, b;
    EXPECT_FALSE(a.isNonZero());
    ASSERT_TRUE(a.makeNew());
    ASSERT_TRUE(b.makeNew());
    EXPECT_TRUE(a.isNonZero());
    EXPECT_NE(a, b);
    // The high four bits of byte 6 hold the UUID version, here 4.
    EXPECT_EQ(0x40, a.bytes()[6] & 0xF0);
}

TEST(FUID, AtomicAddFetchAnswersNewValue) {
    int32 value = 5;
    EXPECT_EQ(4, atomicAddFetch(&value, -1));
    EXPECT_EQ(4, value);
}
