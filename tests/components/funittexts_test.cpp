/*
 * Checks the texts made for byte sizes and channel counts, case by case from tables.
 */
#include "components/funittexts.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kestrovan;

namespace {

// Works on a copy because the formatters' result arrives here as const.
std::u16string textOf(const String& text) {
    String copy(text);
    return std::u16string(copy.chars16());
}

}  // namespace

// A size moves to the next unit only above 1024 of the current one: 1024 stays in bytes, while
// 1025 / 1024 = 1.001 shows as "1.00 KB". Fractions of a byte are cut off, and GB is the largest
// unit, so 5 * 1024 GB reads "5120.00 GB".
TEST(UnitTexts, ByteSizesChooseTheUnitUpTo1024Inclusive) {
    const double terabyte = 1024.0 * 1024.0 * 1024.0 * 1024.0;
    struct Case {
        double bytes;
        const char16* expected;
    } cases[] = {
        {0.9, u"0 Bytes"},
        {0, u"0 Bytes"},
        {1024, u"1024 Bytes"},
        {1025, u"1.00 KB"},
        {1536, u"1.50 KB"},
        {1048576, u"1024.00 KB"},
        {1048577, u"1.00 MB"},
        {1024.0 * 1048576, u"1024.00 MB"},
        {1024.0 * 1048576 + 2048, u"1.00 GB"},
        {5 * terabyte, u"5120.00 GB"},
    };
    for (const Case& c : cases) {
        String out;
        EXPECT_EQ(std::u16string(c.expected), textOf(formatByteSizeText(out, c.bytes))) << c.bytes;
    }
}

TEST(UnitTexts, ChannelCountsNameMonoAndStereo) {
    struct Case {
        int32 channels;
        const char16* expected;
    } cases[] = {
        {1, u"Mono"}, {2, u"Stereo"}, {3, u"3 Channels"}, {0, u"0 Channels"}, {-1, u"-1 Channels"}};
    for (const Case& c : cases) {
        // Starts with other text to show that it is replaced, not appended to.
        String out(u"old");
        EXPECT_EQ(std::u16string(c.expected), textOf(formatChannelsText(out, c.channels)));
    }
}
