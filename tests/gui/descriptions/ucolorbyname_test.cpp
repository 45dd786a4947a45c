// Colours made by name: the default builder's description defines the
// names of its scheme first, then colour text, then the fallback colour.
#include <gtest/gtest.h>

#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ucolor.h"

using namespace Kestrovan;

namespace {

uint32 rgbOf(const char* name, int32 fallback) {
    return UColor(name, fallback).getRGB();
}

uint32 namedRGB(int32 index) {
    return UColor(index).getRGB();
}

}  // namespace

TEST(UColorByName, TheDescriptionsSchemeComesBeforeColourTextAndTheFallback) {
    UIWizard::releaseDefault();
    // Without a default builder: colour text, else the fallback.
    EXPECT_EQ(rgbOf("datafieldledgadget", 18), namedRGB(18));
    EXPECT_EQ(rgbOf("#A0B0C0", 18), 0xA0B0C0u);

    UIWizard::getDefault()->addDescription(
        "<skin><scheme><color name=\"datafieldledgadget\" value=\"#102030\"/>"
        "<color name=\"#A0B0C0\" value=\"#405060\"/></scheme></skin>");
    struct Case {
        const char* name;
        uint32 expected;
    } cases[] = {
        {"datafieldledgadget", 0x102030u},
        {"#A0B0C0", 0x405060u},  // the description's name wins over colour text
        {"#0A0B0C", 0x0A0B0Cu},
        {"Datafieldledgadget", namedRGB(18)},  // names are case-sensitive
        {"", namedRGB(18)},
        {nullptr, namedRGB(18)},
    };
    for (const Case& c : cases) EXPECT_EQ(rgbOf(c.name, 18), c.expected) << (c.name ? c.name : "-");
    UIWizard::releaseDefault();
}
