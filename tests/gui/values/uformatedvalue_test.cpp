/*
 * Compares the texts made from numbers, and the numbers read back from text, with fixed
 * expectations. The free functions for kinds, durations, floats and byte sizes are mostly run
 * through tables. They write into a variable the caller passes in, so the tests fill it beforehand
 * to see whether it was touched. The last tests cover the value object that joins a kind with a
 * range and a target, and the choice between a translated format and its source.
 */
#include "gui/values/uformatedvalue.h"

#include <gtest/gtest.h>

#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::string byKind(int64 value, int32 kind) {
    // The text is filled first so that a kind without a format, such as 99 in the table, shows by
    // leaving it alone.
    String text(u"unchanged");
    formatByKind(text, value, kind);
    return asciiOf(text);
}

}  // namespace

TEST(UFormatedValue, TextsOfTheKinds) {
    struct Case {
        int64 value;
        int32 kind;
        const char* text;
    };
    // Rates in kBit/s are cut, not rounded: 128999 gives 128. Sizes step up by 1024, so 1536 is
    // 1.50 KB, and stop at GB. Kind 6 leaves out the seconds of 3725 but keeps those of 61.
    const Case cases[] = {
        {-7, -1, "-7"},
        {44100, 0, "44.100 kHz"},
        {48000, 0, "48.000 kHz"},
        {1, 1, "Mono"},
        {2, 1, "Stereo"},
        {6, 1, "6 Channels"},
        {24, 2, "24 bit"},
        {32, 2, "32 bit float"},
        {128999, 3, "128 kBit/s"},
        {1024, 4, "1024 Bytes"},
        {1536, 4, "1.50 KB"},
        {5 * 1024 * 1024, 4, "5.00 MB"},
        {3000LL * 1024 * 1024 * 1024, 4, "3000.00 GB"},
        {3725, 6, "1 hour 2 minutes"},
        {61, 6, "1 minute 1 second"},
        {5, 99, "unchanged"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, byKind(c.value, c.kind)) << c.value;
}

TEST(UFormatedValue, DurationInWords) {
    struct Case {
        uint32 seconds;
        bool dropSeconds;
        const char* text;
    };
    // Exactly 60 stays in seconds, while 120 becomes minutes. Parts that are zero are left out,
    // and hours are not gathered into days: 90061 is 25 * 3600 + 60 + 1.
    const Case cases[] = {
        {0, false, "0 seconds"},
        {1, false, "1 second"},
        {60, false, "60 seconds"},
        {120, false, "2 minutes"},
        {3600, false, "1 hour"},
        {7200, false, "2 hours"},
        {3725, false, "1 hour 2 minutes 5 seconds"},
        {3725, true, "1 hour 2 minutes"},
        {90061, false, "25 hours 1 minute 1 second"},
    };
    for (const Case& c : cases) {
        String text;
        formatDurationText(text, c.seconds, c.dropSeconds);
        EXPECT_EQ(c.text, asciiOf(text)) << c.seconds;
    }
}

TEST(UFormatedValue, ClockTimesAndFloats) {
    String text;
    formatClockDuration(text, 3725, false, 1);
    EXPECT_EQ("1:02:05 h", asciiOf(text));
    formatClockDuration(text, 125, false, 2);
    EXPECT_EQ("2:05 minutes", asciiOf(text));
    // The flag pads the leading part to two digits, and 0 as last argument adds no unit.
    formatClockDuration(text, 7, true, 0);
    EXPECT_EQ("07", asciiOf(text));
    formatClockTime(text, 3725, true);
    EXPECT_EQ("01:02:05", asciiOf(text));

    formatFloatText(text, 3.1, -1);
    EXPECT_EQ("3.1", asciiOf(text));
    // With -1 digits the trailing zeros go but the point stays.
    formatFloatText(text, 3.0, -1);
    EXPECT_EQ("3.", asciiOf(text));
    // Rounded to two digits this is zero, and the minus sign must go with it.
    formatFloatText(text, -0.004, 2);
    EXPECT_EQ("0.00", asciiOf(text));
    formatFloatText(text, 2.5, 4);
    EXPECT_EQ("2.5000", asciiOf(text));
}

TEST(UFormatedValue, CopyNamesCountUp) {
    String name(u"Track");
    makeCopyName(name);
    EXPECT_EQ("Track Copy", asciiOf(name));
    // The name is changed in place, so each call continues from the last result: first the word is
    // added, then a 2, then the number is raised.
    makeCopyName(name);
    EXPECT_EQ("Track Copy 2", asciiOf(name));
    makeCopyName(name);
    EXPECT_EQ("Track Copy 3", asciiOf(name));
}

TEST(UFormatedValue, ByteSizesFromText) {
    struct Case {
        const char16* text;
        bool read;
        int64 value;
    };
    // The unit's first letter is enough and its case does not matter. "1.5 K" is 1.5 * 1024 =
    // 1536, and "2g" exceeds 32 bits, hence the 64-bit value. Without a number the call fails and
    // leaves -1 in place.
    const Case cases[] = {{u"10", true, 10},
                          {u"1.5 K", true, 1536},
                          {u"2 MB", true, 2097152},
                          {u"2g", true, 2147483648LL},
                          {u"kilo", false, -1}};
    for (const Case& c : cases) {
        int64 value = -1;
        EXPECT_EQ(c.read, parseByteSize(c.text, value)) << asciiOf(String(c.text));
        EXPECT_EQ(c.value, value) << asciiOf(String(c.text));
    }
    int64 plain = 0;
    // Characters before the first digit are skipped.
    EXPECT_TRUE(parseByKind(u"x42", plain, -1));
    EXPECT_EQ(42, plain);
}

TEST(UFormatedValue, ValueTextAndRelativeInput) {
    Owned<UFormatedValue> size(new UFormatedValue(UFormatedValue::kByteSize, 0, 1 << 30));
    size->setValue(1536);
    EXPECT_EQ("1.50 KB", textOf(*size.get()));
    // A trailing operator applies the number to the current value: 1536 * 2 = 3072.
    size->fromString(u"2*");
    EXPECT_EQ(3072, size->getValue());
    Owned<UFormatedValue> copy(size->clone());
    EXPECT_EQ(UFormatedValue::kByteSize, copy->getFormatKind());
    EXPECT_EQ(3072, copy->getValue());

    Owned<UFormatedValue> time(new UFormatedValue(UFormatedValue::kDateTime, 0, 10));
    // For this kind the range passed in, 0 to 10, is replaced by the full 32-bit one, so -5 is not
    // clipped below.
    EXPECT_EQ(-2147483647 - 1, time->getMin());
    EXPECT_EQ(2147483647, time->getMax());
    RecordingTarget target;
    time->setTarget(&target, 0, false);
    time->setValue(-5);
    time->fromString(u"not a time");
    // Unreadable text keeps the old value and adds no edit to the one recorded.
    EXPECT_EQ(-5, time->getValue());
    EXPECT_EQ(1, target.edits());
    // The target is destroyed before the value, being declared later, so it has to be detached
    // first.
    time->setTarget(nullptr, 0, false);
}

TEST(UFormatedValue, TranslatedFormatMustKeepItsConversions) {
    TranslatedString same{u"%d files", u"%d Dateien"};
    EXPECT_EQ(std::u16string(u"%d Dateien"), translatedFormat(same));
    TranslatedString changed{u"%d files", u"%s Dateien"};
    // A translation is used only if its conversions match the source's. Here %s replaces %d, so
    // the source text is returned; an additional %d has the same effect. The sign %% is not a
    // conversion and may move.
    EXPECT_EQ(std::u16string(u"%d files"), translatedFormat(changed));
    TranslatedString extra{u"%.3f kHz", u"%.3f %d kHz"};
    EXPECT_EQ(std::u16string(u"%.3f kHz"), translatedFormat(extra));
    TranslatedString literal{u"100%% %ld", u"%ld zu 100%%"};
    EXPECT_EQ(std::u16string(u"%ld zu 100%%"), translatedFormat(literal));
}
