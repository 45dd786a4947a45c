/*
 * Pins down how UColor turns numbers, names and text into 16-bit channels and back, and how UBrush
 * owns its pattern bitmap. Colours are mostly compared through getRGB() or the text from nameOf(),
 * which hide the low channel bytes, so a few checks read a channel directly. Both types are then
 * sent through an archive and an attribute list and compared with the object that was saved. The
 * brush tests follow the bitmap's reference count through construction, copying, assignment and
 * destruction.
 */
#include <gtest/gtest.h>

#include "gui/graphics/ubrush.h"
#include "gui/graphics/udibitmap.h"
#include "support/archiveroundtrip.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using KestrovanTest::ArchiveRoundTrip;
using KestrovanTest::TestAttributes;

namespace {

std::string nameOf(const UColor& colour) {
    String name;
    colour.getName(name);
    return name.chars8();
}

TEST(UColor, NamedColoursAndTheirTextNames) {
    EXPECT_EQ(UColor().getRGB(), 0u);
    // The cast chooses the constructor: an int32 picks a palette entry, here white, while a uint32
    // is read as 0xRRGGBB. uint32(1) would be nearly black.
    UColor white(int32(1));
    // 65280 is 0xFF00: the 8-bit value sits in the high byte of the channel and the low byte is 0.
    EXPECT_EQ(white.red, 65280);
    EXPECT_EQ(white.getRGB(), 0xFFFFFFu);
    EXPECT_EQ(nameOf(UColor(uint32(0xEBEBEB))), "gray5");
    EXPECT_EQ(nameOf(UColor(uint32(0xFF0000))), "red");
    EXPECT_EQ(nameOf(UColor(uint32(0x010203))), "#010203");
    UColor almostRed;
    // 0xFF01 differs from palette red (0xFF00) in the low byte alone. The name lookup compares
    // whole channels and so misses "red", while the hex text is made from the high bytes and still
    // reads #FF0000.
    almostRed.setChannels(0xFF01, 0, 0);
    EXPECT_EQ(nameOf(almostRed), "#FF0000");
    EXPECT_EQ(std::u16string(UColor::getColorName(13)), u"Light Red");
    EXPECT_EQ(std::u16string(UColor::getColorName(33)), u"Unknown Color");
    EXPECT_EQ(std::u16string(UColor::getColorName(-1)), u"Unknown Color");
}

TEST(UColor, ReadsColourText) {
    struct Case {
        const char* text;
        bool ok;
        uint32 rgb;
    } cases[] = {{"#0a0B0c", true, 0x0A0B0C},      {"#GG0000", true, 0x000000},
                 {"#FFF", false, 0x123456},        {"lightred", true, 0xFF7D7D},
                 {"LightRed", false, 0x123456},    {"Light Red", false, 0x123456},
                 {"$0,0,100", true, 0xFFFFFF},     {"$0,100,100", true, 0xFF0000},
                 {"$120,100,100", true, 0x01FF00}, {"$240,100,100", true, 0x0003FF},
                 {"$0,150,-5", true, 0x000000},    {"", false, 0x123456}};
    // Each case starts from 0x123456, so a refused text shows that the colour was left as it was.
    // Bad hex digits are accepted and read as 0, and the "$" form clamps its parts: 150 and -5
    // percent end as black.
    for (const Case& c : cases) {
        UColor colour(uint32(0x123456));
        EXPECT_EQ(UColor::fromText(c.text, colour), c.ok) << c.text;
        EXPECT_EQ(colour.getRGB(), c.rgb) << c.text;
    }
    // Text that names no colour falls back to the palette entry given as second argument; entry 12
    // is red.
    EXPECT_EQ(UColor("nocolour", 12).getRGB(), 0xFF0000u);
}

TEST(UColor, LightnessAndLuminance) {
    UColor black;
    // Scaling a lightness of 0 would leave it at 0. The expected 127 is half of 255 with the
    // fraction cut, a move toward white.
    black.adjustBrightness(1.5);
    int32 h, s, l;
    black.getHSL(h, s, l);
    EXPECT_EQ(l, 127);
    EXPECT_TRUE(UColor(int32(1)).isBrighterThan(128));
    EXPECT_TRUE(UColor(int32(7)).isBrighterThan(160));
    EXPECT_FALSE(UColor(uint32(0x808080)).isBrighterThan(129));  // y is 32767
    int32 hue = 255, sat = 255, val = 128;
    // Converts in place from 0..255 to degrees and percent. 128 * 100 / 255 is 50.2 and 51 is
    // expected, so the fraction rounds up.
    UColor::toDegreesPercent(hue, sat, val);
    EXPECT_EQ(hue, 360);
    EXPECT_EQ(sat, 100);
    EXPECT_EQ(val, 51);
}

TEST(UColor, StoresRedBlueGreenAndItsAttributes) {
    UColor colour;
    // Three different values make the stored order visible: each channel takes two bytes, high
    // byte first, with blue (3) ahead of green (2).
    colour.setChannels(1, 2, 3);
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(colour));
    EXPECT_EQ(archive.stream.bytes(), (std::vector<uint8>{0, 1, 0, 3, 0, 2}));
    UColor back(int32(1));
    ASSERT_TRUE(archive.load(back));
    EXPECT_EQ(back, colour);

    TestAttributes attributes;
    UColor(int32(27)).saveAttributes(attributes);
    int64 value = 0;
    EXPECT_TRUE(attributes.getInt64("Green", value));
    // 42240 is 165 * 256, so the attribute holds the 16-bit channel and not the 8-bit value.
    EXPECT_EQ(value, 42240);
    UColor partial;
    TestAttributes onlyRed;
    onlyRed.setInt64("Red", 0x1234);
    // An attribute that is missing leaves its channel alone: green keeps the 0 it was constructed
    // with.
    partial.loadAttributes(onlyRed);
    EXPECT_EQ(partial.red, 0x1234);
    EXPECT_EQ(partial.green, 0);
}

TEST(UBrush, DefaultsCopiesAndPatternReferences) {
    UBrush brush;
    EXPECT_EQ(brush.getColor(), UColor(int32(1)));
    EXPECT_EQ(brush.mode, 0);
    EXPECT_EQ(brush.pattern, 1);
    EXPECT_EQ(brush.alpha, 1.0f);
    EXPECT_EQ(brush.getPattern(), nullptr);

    // The test holds the first reference itself. Each brush with this pattern adds one and gives
    // it back when it is destroyed, hence 2, then 3, then 1 after the block.
    auto* bitmap = new UDIBitmap(Point(2, 2), 32);
    {
        UBrush patterned(bitmap);
        EXPECT_EQ(patterned.getColor(), UColor());
        EXPECT_EQ(bitmap->getReferenceCount(), 2);
        patterned.alpha = 0.5f;
        patterned.antialias = 1;
        UBrush copy(patterned);
        EXPECT_EQ(bitmap->getReferenceCount(), 3);
        // Assigning a brush to itself, or setting the pattern it already has, must leave the count
        // balanced at 3.
        copy = copy;
        copy.setPattern(bitmap);
        EXPECT_EQ(bitmap->getReferenceCount(), 3);
        EXPECT_TRUE(copy == patterned);
        UBrush plain(patterned);
        plain.setPattern(nullptr);
        EXPECT_TRUE(plain == patterned);  // patterns are not compared
    }
    EXPECT_EQ(bitmap->getReferenceCount(), 1);
    bitmap->dropReference();
}

TEST(UBrush, PersistentForms) {
    UBrush brush(int32(12));
    // 0.25 has an exact binary form, so equality after the round trip does not depend on rounding.
    brush.alpha = 0.25f;
    brush.antialias = 1;
    brush.mode = 2;
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(brush));
    // 16 bytes: six for the colour's three channels, four for the float alpha and three two-byte
    // numbers.
    EXPECT_EQ(archive.stream.bytes().size(), 6u + 2 + 2 + 4 + 2);
    UBrush back;
    ASSERT_TRUE(archive.load(back));
    EXPECT_TRUE(back == brush);

    KestrovanTest::TestAttributesClass treeClass;
    TestAttributes attributes;
    ASSERT_TRUE(brush.saveAttributes(attributes));
    UBrush read;
    ASSERT_TRUE(read.loadAttributes(attributes));
    EXPECT_TRUE(read == brush);

    TestAttributes onlyAlpha;
    onlyAlpha.setFloat("Alpha", 0.5);
    UBrush alphaOnly;
    alphaOnly.loadAttributes(onlyAlpha);
    EXPECT_EQ(alphaOnly.alpha, 0.5f);
    // With no colour in the attributes the brush keeps its default white.
    EXPECT_TRUE(alphaOnly.getColor() == UColor(int32(1)));
}

}  // namespace
