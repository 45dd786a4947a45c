/*
 * Checks CmUID, an ID of 16 bytes that is written as 32 upper-case hexadecimal digits. The tests
 * build an ID, turn it into digits with textOf and compare those, both directly and after the ID
 * has gone through a stream or attributes. Reading with fromText is tolerant, whereas a failed
 * load must leave the ID as it was.
 */
#include "containers/cmuid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmstring.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<uint8> Bytes;

const char* const kCountingDigits = "000102030405060708090A0B0C0D0E0F";

// The ID of the bytes 00 01 ... 0F.
CmUID countingID() {
    uint8 bytes[16];
    for (int i = 0; i < 16; i++) bytes[i] = static_cast<uint8>(i);
    return CmUID(bytes);
}

std::string textOf(const CmUID& id) {
    // 32 digits and the closing zero.
    char text[33];
    id.toText(text);
    return text;
}

}  // namespace

TEST(CmUID, IsAnObjectOfItsOwnClassMadeZeroByName) {
    CmUID id;
    EXPECT_STREQ("CmUID", id.getClassName());
    EXPECT_TRUE(id.isOfClass("CmObject", true));
    EXPECT_FALSE(id.isOfClass("FUID", true));
    EXPECT_FALSE(id.isNonZero());
    EXPECT_EQ(&CmUID::metaClass, id.getMetaClass());

    FObject* made = ClassFactory::instance()->createByName("CmUID");
    ASSERT_NE(nullptr, made);
    EXPECT_FALSE(static_cast<CmUID*>(made)->isNonZero());
    made->dropReference();
}

TEST(CmUID, WritesItsTextAsThirtyTwoUpperCaseDigits) {
    CmUID id = countingID();
    EXPECT_EQ(kCountingDigits, textOf(id));
    String text(u"old");
    EXPECT_STREQ(kCountingDigits, id.toString(text).chars8());
    // The text started as 16-bit text, so toString replaces its width along with its content.
    EXPECT_FALSE(text.isWideText());
    EXPECT_EQ(
        "00010203"
        "04050607"
        "08090A0B"
        "0C0D0E0F",
        textOf(CmUID(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F)));
}

TEST(CmUID, EqualsAnotherCmUIDOfTheSameBytesOnly) {
    CmUID id = countingID();
    CmUID same = countingID();
    CmUID other(1, 2, 3, 4);
    // Spells the same ID, but equality asks for a CmUID and not for matching digits.
    CmString text(kCountingDigits);
    EXPECT_TRUE(id.isEqual(&same));
    EXPECT_FALSE(id.isEqual(&other));
    EXPECT_FALSE(id.isEqual(&text));
    EXPECT_FALSE(id.isEqual(nullptr));

    CmUID* copy = id.clone();
    EXPECT_TRUE(copy->isEqual(&id));
    EXPECT_EQ(1, copy->getReferenceCount());
    copy->dropReference();
}

struct TextCase {
    const char* text;
    const char* expected;  // the digits after reading into 1111...
};

TEST(CmUID, ReadsTextTolerantly) {
    // Two characters make one byte, and bytes that the text does not reach keep their 11. A
    // missing second digit counts as 0, so abc gives AB C0, and so does a character that is no
    // digit, so zz9G gives 00 90. Characters after the 32nd are ignored, and the result is true
    // for each of these texts.
    const TextCase cases[] = {
        {"ab12", "AB121111111111111111111111111111"},
        {"AB12", "AB121111111111111111111111111111"},
        {"abc", "ABC01111111111111111111111111111"},
        {"zz9G", "00901111111111111111111111111111"},
        {"", "11111111111111111111111111111111"},
        {nullptr, "11111111111111111111111111111111"},
        {"000102030405060708090a0b0c0d0e0fFFFFFFFF", kCountingDigits},
    };
    for (const TextCase& c : cases) {
        CmUID id(0x11111111, 0x11111111, 0x11111111, 0x11111111);
        EXPECT_TRUE(id.fromText(c.text));
        EXPECT_EQ(c.expected, textOf(id)) << (c.text ? c.text : "null");
    }
}

class CmUIDPersistence : public ::testing::Test {
protected:
    // Both helpers share the stream: save leaves the bytes in it, and load must rewind before it
    // can read them.
    bool save(CmUID& id) {
        TestArchive writer(stream, FArchive::kWriting);
        return id.save(writer);
    }
    bool load(CmUID& id) {
        stream.rewind();
        TestArchive reader(stream, FArchive::kReading);
        return id.load(reader);
    }

    MemoryStream stream;
};

TEST_F(CmUIDPersistence, SavesTheDigitsAsAnEightBitStreamString) {
    CmUID id = countingID();
    EXPECT_TRUE(save(id));
    // The length comes first in four bytes, highest byte first. It counts the closing zero, hence
    // 33 for 32 digits, and the whole form takes 37 bytes.
    Bytes expected = {0, 0, 0, 33};
    for (const char* c = kCountingDigits; *c; c++) expected.push_back(static_cast<uint8>(*c));
    expected.push_back(0);
    EXPECT_EQ(expected, stream.bytes());

    CmUID loaded;
    EXPECT_TRUE(load(loaded));
    EXPECT_TRUE(loaded.isEqual(&id));
}

TEST_F(CmUIDPersistence, AnswersWhatTheStreamDid) {
    CmUID id = countingID();
    // Fewer than the 37 bytes of the full form, so the write breaks off within the digits.
    stream.setWriteLimit(20);
    EXPECT_FALSE(save(id));

    // The stream now holds a string cut short: the load fails and keeps the ID.
    CmUID kept(5, 6, 7, 8);
    EXPECT_FALSE(load(kept));
    EXPECT_EQ("00000005000000060000000700000008", textOf(kept));
}

TEST_F(CmUIDPersistence, KeepsTheDigitsAsWideTextUnderGUID) {
    TestAttributes attributes;
    CmUID id = countingID();
    EXPECT_TRUE(id.saveAttributes(attributes));
    const FString* text = attributes.textAt("GUID");
    ASSERT_NE(nullptr, text);
    // The attribute is 16-bit text, although the stream form of the same digits is 8-bit.
    EXPECT_TRUE(text->isWideText());
    EXPECT_EQ(std::u16string(u"000102030405060708090A0B0C0D0E0F"), text->chars16());

    CmUID loaded;
    EXPECT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_TRUE(loaded.isEqual(&id));
}

TEST_F(CmUIDPersistence, RefusesAGUIDThatIsNotExactlyThirtyTwoDigits) {
    // One digit too few and one too many. fromText would accept both, so loadAttributes has to
    // check the length before it touches the ID; a missing attribute fails as well.
    for (const char* text :
         {"000102030405060708090A0B0C0D0E0", "000102030405060708090A0B0C0D0E0F0"}) {
        TestAttributes attributes;
        attributes.setStringObject("GUID", FString(text), 0);
        CmUID kept(5, 6, 7, 8);
        EXPECT_FALSE(kept.loadAttributes(attributes)) << text;
        EXPECT_EQ("00000005000000060000000700000008", textOf(kept)) << text;
    }
    TestAttributes empty;
    CmUID id;
    EXPECT_FALSE(id.loadAttributes(empty));
}
