/*
 * Checks date formatting and parsing, along with the locale, time zone and calendar conversion
 * behind them. The fixture's format and parse build a new formatter for each call, so the zone in
 * force at that moment decides the result. Expected instants are in seconds from 1 January 2001
 * GMT, many of them worked out from kJulyFourthNoon. Scoped guards hold the zone and the
 * environment for the length of a block, so where a guard is declared decides which calls it
 * covers.
 */
#include "corefoundation/cfdateformatter.h"

#include <gtest/gtest.h>

#include <string>

#include "corefoundation/cflocale.h"
#include "corefoundation/cftimezone.h"
#include "support/scopedenvironment.h"

using KestrovanTest::ScopedEnvironment;
using KestrovanTest::ScopedLocale;
using KestrovanTest::ScopedTimeZone;

namespace {

// The text as UTF-8, with the narrow and the plain no-break space as spaces.
std::string textOf(CFStringRef string) {
    if (!string)
        return "<null>";
    std::string text;
    for (CFIndex i = 0; i < CFStringGetLength(string); i++) {
        UniChar c = CFStringGetCharacterAtIndex(string, i);
        // The comparisons bind tighter than the conditional, so either no-break space becomes a
        // blank: "12:00", U+202F, "PM" reads as "12:00 PM". Other units are narrowed to one char,
        // which keeps ASCII as it is.
        text += c == 0x202F || c == 0x00A0 ? ' ' : static_cast<char>(c);
    }
    return text;
}

CFStringRef cfText(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// The caller owns the returned locale and has to release it.
CFLocaleRef localeNamed(const char* identifier) {
    CFStringRef name = cfText(identifier);
    CFLocaleRef locale = CFLocaleCreate(kCFAllocatorDefault, name);
    CFRelease(name);
    return locale;
}

// 4 July 2000 12:00:00 in New York (16:00 GMT).
const CFAbsoluteTime kJulyFourthNoon = 16 * 3600.0 - 181 * 86400.0;

class CFDateFormatterTest : public ::testing::Test {
protected:
    // Members are set up in the order of their declaration: the zone is in force before the locale
    // is made, and stays so until after the destructor has released it.
    CFDateFormatterTest() : zone("America/New_York"), locale(localeNamed("en_US")) {}
    ~CFDateFormatterTest() override { CFRelease(locale); }

    // A null locale means the fixture's own. The result is copied into a std::string so that both
    // CF objects can be released before returning.
    std::string format(CFDateFormatterStyle dateStyle, CFDateFormatterStyle timeStyle,
                       CFAbsoluteTime at, CFLocaleRef in = nullptr) {
        CFDateFormatterRef formatter =
            CFDateFormatterCreate(kCFAllocatorDefault, in ? in : locale, dateStyle, timeStyle);
        CFStringRef text =
            CFDateFormatterCreateStringWithAbsoluteTime(kCFAllocatorDefault, formatter, at);
        std::string result = textOf(text);
        CFRelease(text);
        CFRelease(formatter);
        return result;
    }

    // Reads the text; false when the formatter refuses it.
    bool parse(CFDateFormatterStyle dateStyle, CFDateFormatterStyle timeStyle, const char* text,
               CFAbsoluteTime& at, CFRange* range = nullptr) {
        CFDateFormatterRef formatter =
            CFDateFormatterCreate(kCFAllocatorDefault, locale, dateStyle, timeStyle);
        CFStringRef string = cfText(text);
        // With a null range the whole text has to match; with a range, reading starts at its
        // location and its length is set to what was read.
        bool read = CFDateFormatterGetAbsoluteTimeFromString(formatter, string, range, &at);
        CFRelease(string);
        CFRelease(formatter);
        return read;
    }

    ScopedTimeZone zone;
    CFLocaleRef locale;
};

}  // namespace

TEST(CFLocale, CurrentLocaleFollowsTheEnvironmentWithoutEncodingOrModifier) {
    // One row of the environment and the locale it should give. LC_ALL wins over LC_TIME, which
    // wins over LANG; the third row shows that an empty LC_ALL is passed over like a missing one.
    struct Case {
        const char* all;
        const char* time;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8@euro", "fr_FR", "it_IT", "de_DE"}, {nullptr, "fr_FR.UTF-8", "it_IT", "fr_FR"},
        {"", nullptr, "ja_JP.eucJP", "ja_JP"},           {"C", nullptr, nullptr, "en_US_POSIX"},
        {nullptr, nullptr, "POSIX", "en_US_POSIX"},      {nullptr, nullptr, nullptr, "en_US_POSIX"},
    };
    for (const Case& c : cases) {
        // The guards are made anew for each row, so no setting of one row reaches the next.
        ScopedEnvironment all("LC_ALL", c.all), time("LC_TIME", c.time), lang("LANG", c.lang);
        CFLocaleRef locale = CFLocaleCopyCurrent();
        EXPECT_EQ(c.expected, textOf(CFLocaleGetIdentifier(locale)));
        CFRelease(locale);
    }
}

TEST(CFTimeZone, SystemZoneFollowsTZ) {
    for (const char* name : {"America/New_York", "Europe/Berlin", "UTC"}) {
        ScopedTimeZone zone(name);
        CFTimeZoneRef system = CFTimeZoneCopySystem();
        EXPECT_EQ(name, textOf(CFTimeZoneGetName(system)));
        CFRelease(system);
    }
}

TEST(CFGregorianDate, ConvertsWallClockTimesOfTheZone) {
    ScopedTimeZone newYork("America/New_York");
    CFTimeZoneRef zone = CFTimeZoneCopySystem();

    // Midnight on 1 January 2001 GMT is the zero of the scale, and a null zone means GMT. The same
    // wall clock time in New York comes five hours later, at 18000 seconds.
    EXPECT_DOUBLE_EQ(0.0, CFGregorianDateGetAbsoluteTime({2001, 1, 1, 0, 0, 0.0}, nullptr));
    EXPECT_DOUBLE_EQ(5 * 3600.0, CFGregorianDateGetAbsoluteTime({2001, 1, 1, 0, 0, 0.0}, zone));
    // Summer time: four hours behind GMT.
    EXPECT_DOUBLE_EQ(kJulyFourthNoon + 0.5,
                     CFGregorianDateGetAbsoluteTime({2000, 7, 4, 12, 0, 0.5}, zone));
    // Fields carry over: 32 December is 1 January; 90 seconds are a minute and a half.
    EXPECT_DOUBLE_EQ(CFGregorianDateGetAbsoluteTime({2001, 1, 1, 0, 1, 30.0}, zone),
                     CFGregorianDateGetAbsoluteTime({2000, 12, 32, 0, 0, 90.0}, zone));
    // 02:30 on 2 April 2006 does not exist in New York: read as standard
    // time, it is 03:30 summer time.
    CFGregorianDate skipped = CFAbsoluteTimeGetGregorianDate(
        CFGregorianDateGetAbsoluteTime({2006, 4, 2, 2, 30, 0.0}, zone), zone);
    // 02:30 at five hours behind GMT is 07:30 GMT; read back at the summer offset of four hours,
    // that is 03:30.
    EXPECT_EQ(3, skipped.hour);
    EXPECT_EQ(30, skipped.minute);

    // The way back keeps the fraction: 7.25 seconds after noon must not be rounded to a whole
    // second.
    CFGregorianDate back = CFAbsoluteTimeGetGregorianDate(kJulyFourthNoon + 7.25, zone);
    EXPECT_EQ(2000, back.year);
    EXPECT_EQ(7, back.month);
    EXPECT_EQ(4, back.day);
    EXPECT_EQ(12, back.hour);
    EXPECT_EQ(0, back.minute);
    EXPECT_DOUBLE_EQ(7.25, back.second);
    CFGregorianDate gmt = CFAbsoluteTimeGetGregorianDate(kJulyFourthNoon, nullptr);
    EXPECT_EQ(16, gmt.hour);
    CFRelease(zone);
}

TEST_F(CFDateFormatterTest, FormatsInTheStylesOfTheLocaleAndTheSystemZone) {
    EXPECT_EQ("7/4/00",
              format(kCFDateFormatterShortStyle, kCFDateFormatterNoStyle, kJulyFourthNoon));
    EXPECT_EQ("Jul 4, 2000",
              format(kCFDateFormatterMediumStyle, kCFDateFormatterNoStyle, kJulyFourthNoon));
    EXPECT_EQ("July 4, 2000",
              format(kCFDateFormatterLongStyle, kCFDateFormatterNoStyle, kJulyFourthNoon));
    EXPECT_EQ("Tuesday, July 4, 2000",
              format(kCFDateFormatterFullStyle, kCFDateFormatterNoStyle, kJulyFourthNoon));
    // The formatter may put a no-break space before PM; textOf turns it into the blank expected
    // here.
    EXPECT_EQ("12:00 PM",
              format(kCFDateFormatterNoStyle, kCFDateFormatterShortStyle, kJulyFourthNoon));
    EXPECT_EQ("12:00:00 PM",
              format(kCFDateFormatterNoStyle, kCFDateFormatterMediumStyle, kJulyFourthNoon));
    // With neither a date nor a time style the text is empty, not null.
    EXPECT_EQ("", format(kCFDateFormatterNoStyle, kCFDateFormatterNoStyle, kJulyFourthNoon));

    CFLocaleRef german = localeNamed("de_DE");
    EXPECT_EQ("04.07.00",
              format(kCFDateFormatterShortStyle, kCFDateFormatterNoStyle, kJulyFourthNoon, german));
    EXPECT_EQ("12:00",
              format(kCFDateFormatterNoStyle, kCFDateFormatterShortStyle, kJulyFourthNoon, german));
    CFRelease(german);

    // This guard lies inside the fixture's and covers only the formatter made after it: the same
    // instant is noon in New York and 16:00 in UTC.
    ScopedTimeZone utc("UTC");
    EXPECT_EQ("4:00 PM",
              format(kCFDateFormatterNoStyle, kCFDateFormatterShortStyle, kJulyFourthNoon));
}

TEST_F(CFDateFormatterTest, ReportsItsPatternAndRefusesUnknownStyles) {
    CFDateFormatterRef formatter = CFDateFormatterCreate(
        kCFAllocatorDefault, locale, kCFDateFormatterShortStyle, kCFDateFormatterNoStyle);
    EXPECT_EQ("M/d/yy", textOf(CFDateFormatterGetFormat(formatter)));
    CFRelease(formatter);
    // The styles run from 0 (none) to 4 (full), so 5 and -1 are the nearest values outside. Both
    // the date and the time style are checked.
    EXPECT_EQ(nullptr,
              CFDateFormatterCreate(kCFAllocatorDefault, locale, 5, kCFDateFormatterNoStyle));
    EXPECT_EQ(nullptr,
              CFDateFormatterCreate(kCFAllocatorDefault, locale, kCFDateFormatterNoStyle, -1));
}

TEST_F(CFDateFormatterTest, ReadsWholeTextsOnly) {
    CFAbsoluteTime at = -1;
    ASSERT_TRUE(parse(kCFDateFormatterShortStyle, kCFDateFormatterNoStyle, "7/4/00", at));
    // A date without a time is midnight in the formatter's zone, twelve hours before the noon of
    // the constant.
    EXPECT_DOUBLE_EQ(kJulyFourthNoon - 12 * 3600.0, at);

    // A time without a date is on 1 January 1970 in the formatter's zone.
    ASSERT_TRUE(parse(kCFDateFormatterNoStyle, kCFDateFormatterShortStyle, "3:30 PM", at));
    // 15:30 in New York in winter is 20.5 hours GMT, or 73800 seconds into 1970. Taking off the
    // seconds between 1970 and 2001 moves that to the 2001 scale.
    EXPECT_DOUBLE_EQ((15.5 + 5) * 3600.0 - kCFAbsoluteTimeIntervalSince1970, at);

    CFAbsoluteTime untouched = 42;
    // In turn: text left over after a date, a day that February does not have, nothing at all, and
    // no date. None is corrected or read in part.
    for (const char* text : {"7/4/00 x", "2/30/05", "", "not a date"}) {
        EXPECT_FALSE(parse(kCFDateFormatterShortStyle, kCFDateFormatterNoStyle, text, untouched))
            << text;
    }
    // The medium time style needs seconds, which this text lacks. Without any style there is no
    // pattern that could take the text.
    EXPECT_FALSE(parse(kCFDateFormatterNoStyle, kCFDateFormatterMediumStyle, "3:30 PM", untouched));
    EXPECT_FALSE(parse(kCFDateFormatterNoStyle, kCFDateFormatterNoStyle, "3:30 PM", untouched));
    // A failed read must leave the caller's value alone, so the 42 has to outlast all six
    // refusals.
    EXPECT_EQ(42, untouched);
}

TEST_F(CFDateFormatterTest, ReadsFromARangeAndTellsHowMuchItRead) {
    CFAbsoluteTime at = 0;
    // The range covers the 12 units from "7" to the end of the 16-unit text. Given a range, the
    // reader may stop early: it takes the six units of "7/4/00" and leaves " or so".
    CFRange range = CFRangeMake(4, 12);
    ASSERT_TRUE(
        parse(kCFDateFormatterShortStyle, kCFDateFormatterNoStyle, "on: 7/4/00 or so", at, &range));
    EXPECT_EQ(4, range.location);
    EXPECT_EQ(6, range.length);
    EXPECT_DOUBLE_EQ(kJulyFourthNoon - 12 * 3600.0, at);

    // Location 10 lies beyond the six units of the text, so the read fails.
    CFRange outside = CFRangeMake(10, 20);
    EXPECT_FALSE(
        parse(kCFDateFormatterShortStyle, kCFDateFormatterNoStyle, "7/4/00", at, &outside));
}

TEST_F(CFDateFormatterTest, ReadsItsOwnTextsAndTypedBlanksAlike) {
    // The two start out different, so they can only be equal if the reads have set them.
    CFAbsoluteTime typed = 0, own = 1;
    ASSERT_TRUE(parse(kCFDateFormatterNoStyle, kCFDateFormatterShortStyle, "3:30 PM", typed));
    ASSERT_TRUE(parse(kCFDateFormatterNoStyle, kCFDateFormatterShortStyle, "3:30\u202FPM", own));
    EXPECT_EQ(typed, own);
}
