/*
 * Checks the conversion of texts to XML element names against expat itself. Each candidate is
 * wrapped into a one-element document, and expat's verdict is compared with the character
 * predicates and with the names that xmlNameOf returns. The table of texts fixes the escape form,
 * which is an underscore, an x, the hexadecimal code and a closing underscore, and the last test
 * does the same for 8-bit input.
 */
#include "storage/fxmlname.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <string>

#include "base/fstring.h"

using namespace Kestrovan;

namespace {

// Whether expat takes the text as the name of a document's only element.
bool expatTakesElement(const std::string& name) {
    std::string document = "<" + name + "/>";
    XML_Parser parser = XML_ParserCreate("UTF-8");
    bool taken =
        XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return taken;
}

// Characters above 0xFFFF go in as a surrogate pair: 0x1F600 leaves 0xF600 after the subtraction,
// which gives 0xD83D and 0xDE00. narrow then turns the UTF-16 text into UTF-8 bytes.
std::string utf8(uint32 c) {
    std::u16string units;
    if (c > 0xFFFF) {
        units += static_cast<char16>(0xD800 + ((c - 0x10000) >> 10));
        units += static_cast<char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        units += static_cast<char16>(c);
    }
    String text(units.c_str());
    text.narrow(65001);
    return text.chars8();
}

// The name characters are exactly those a conforming parser takes, at the
// start of a name and after it, for every character of the basic plane and
// a few above it.
TEST(FXmlName, CharactersAreThoseExpatTakes) {
    int32 differences = 0;
    auto check = [&](uint32 c) {
        std::string text = utf8(c);
        // The letter a after the character leaves it at the start of the name; in the second
        // document an a before it makes the start valid, so only the inner position decides.
        bool start = expatTakesElement(text + "a");
        bool inside = expatTakesElement("a" + text + "a");
        if (start != isXmlNameStartChar(c) || inside != isXmlNameChar(c)) {
            if (++differences <= 10)
                ADD_FAILURE() << std::hex << "U+" << c << " expat: " << start << inside;
        }
    };
    // Zero is left out since it would end the text in utf8, and surrogates since they are no
    // characters alone.
    for (uint32 c = 1; c <= 0xFFFD; c++) {
        if (c < 0xD800 || c > 0xDFFF)
            check(c);
    }
    for (uint32 c : {0x10000u, 0x1F600u, 0x20000u, 0x10FFFDu}) check(c);
    EXPECT_FALSE(isXmlNameChar(0xD800));
    EXPECT_FALSE(isXmlNameChar(0x110000));
}

struct NameCase {
    const char* label;
    std::u16string text;
    std::string name;
};

TEST(FXmlName, NamesStayAndOtherTextsAreEncoded) {
    // A text that is a name already stays, lookalike codes included. Otherwise an underscore that
    // opens such a lookalike is itself encoded, as x005F, so the two can be told apart.
    const NameCase cases[] = {
        {"a name", u"PlainPreset", "PlainPreset"},
        {"a name with every kind of character", u"_a:b-c.d\u00b7e1\u00dcn\u00efcode",
         "_a:b-c.d\u00b7e1\u00dcn\u00efcode"},
        {"a name keeps what looks like a code", u"x_x0041_", "x_x0041_"},
        {"an ampersand", u"A&BPreset", "A_x0026_BPreset"},
        {"angle brackets", u"<x>Preset", "_x003C_x_x003E_Preset"},
        {"a space", u"two words", "two_x0020_words"},
        {"a digit first", u"1stPreset", "_x0031_stPreset"},
        {"a hyphen first, inside allowed", u"-a-b", "_x002D_a-b"},
        {"a letter of a later edition", u"\u0218Preset", "_x0218_Preset"},
        {"above the basic plane", u"\U0001F600", "_x01F600_"},
        {"a lone surrogate", u"a\xDCFF", "a_xDCFF_"},
        {"what looks like a code, in a text that is no name", u"_x0041_&", "_x005F_x0041__x0026_"},
        {"an underscore before another letter", u"_y&", "_y_x0026_"},
        {"empty", u"", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string name = xmlNameOf(ConstString(c.text.c_str()));
        EXPECT_EQ(c.name, name);
        // An empty text gives an empty name, which no element can have.
        if (!name.empty()) {
            EXPECT_TRUE(expatTakesElement(name)) << name;
        }
    }
}

TEST(FXmlName, EightBitTextIsReadAsPathBytes) {
    EXPECT_EQ("A_x0026_B", xmlNameOf(ConstString("A&B")));
    EXPECT_EQ("\xC3\x9C", xmlNameOf(ConstString("\xC3\x9C")));
    // A byte that starts no UTF-8 character, as a path carries it.
    EXPECT_EQ("a_xDCFF_b", xmlNameOf(ConstString("a\xFF"
                                                 "b")));
}

}  // namespace
