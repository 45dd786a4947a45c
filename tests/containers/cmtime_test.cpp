/*
 * Checks CmTime, a count of seconds from the start of 1901 that is kept in standard time and read
 * back as wall-clock time. The tests compare the stored count with countAt, which makes no
 * daylight-saving step, and the getters with the hours put in. Results depend on the time zone and
 * locale, so scoped objects set them before the times are made. Later tests send times through
 * text, ITime, the class factory and the saved forms.
 */
#include "containers/cmtime.h"

#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "support/datetext.h"
#include "support/memorystream.h"
#include "support/scopedenvironment.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<uint8> Bytes;

// The count of a date and time of day taken as they are.
uint32 countAt(int32 day, int32 month, int32 year, int32 hour, int32 minute = 0, int32 second = 0) {
    // Goes through CmTimeUnadjusted so that expected counts involve no summer step: 12:00 on 4
    // July stays 12:00 here, where the CmTime constructor stores 11:00.
    return CmTime::CmTimeUnadjusted(CmDate(day, month, year), hour, minute, second).getSeconds();
}

// Times in New York, which has daylight-saving time.
class CmTimeTest : public ::testing::Test {
protected:
    ScopedTimeZone zone{"America/New_York"};
    ScopedLocale locale{"en_US.UTF-8"};
};

}  // namespace

// --- Counts and daylight-saving time -----------------------------------------

TEST_F(CmTimeTest, CountsSecondsFromTheFirstOf1901) {
    EXPECT_EQ(0u, CmTime(CmDate(1, 1, 1901), 0, 0, 0).getSeconds());
    EXPECT_EQ(43200u, CmTime(CmDate(1, 1, 1901), 12, 0, 0).getSeconds());
    EXPECT_EQ(86400u, CmTime(CmDate(2, 1, 1901), 0, 0, 0).getSeconds());
    EXPECT_EQ(90061u, CmTime(25, 1, 1).getSeconds());  // no date, no step
    EXPECT_EQ(0u, CmTime().getSeconds());
}

// The years cover different rules: a start on the first Sunday of April, on the last Sunday of
// April in 1980 and 1986, and on single dates in January 1974 and February 1975. The end is the
// last Sunday of October throughout.
TEST_F(CmTimeTest, DaylightSavingFollowsTheBuiltInRules) {
    struct Case {
        int32 year;
        int32 startDay, startMonth;
        int32 endDay, endMonth;
    };
    const Case cases[] = {
        {2006, 2, 4, 29, 10},  {1991, 7, 4, 27, 10},  {1993, 4, 4, 31, 10},  {1974, 6, 1, 27, 10},
        {1975, 23, 2, 26, 10}, {1980, 27, 4, 26, 10}, {1986, 27, 4, 26, 10}, {1987, 5, 4, 25, 10},
    };
    for (const Case& c : cases) {
        uint32 start = countAt(c.startDay, c.startMonth, c.year, 2);
        // The change back comes at 2:00 by the summer clock, but counts are in standard time, so
        // it is looked up as 1:00. The resulting span includes start and excludes end.
        uint32 end = countAt(c.endDay, c.endMonth, c.year, 1);
        EXPECT_EQ(start, CmTime::daylightSavingStart(c.year)) << c.year;
        EXPECT_EQ(end, CmTime::daylightSavingEnd(c.year)) << c.year;
        EXPECT_FALSE(CmTime::isDaylightSaving(start - 1)) << c.year;
        EXPECT_TRUE(CmTime::isDaylightSaving(start)) << c.year;
        EXPECT_TRUE(CmTime::isDaylightSaving(end - 1)) << c.year;
        EXPECT_FALSE(CmTime::isDaylightSaving(end)) << c.year;
    }
}

TEST_F(CmTimeTest, SummerWallClockTimeIsStoredAnHourLowerAndReadBack) {
    CmTime noon(CmDate(4, 7, 2000), 12, 0, 0);
    // Noon on the summer clock is stored as 11:00 standard time, and getHour adds the hour again.
    // CmTimeLocal puts that hour into the count itself; in winter it changes nothing.
    EXPECT_EQ(countAt(4, 7, 2000, 11), noon.getSeconds());
    EXPECT_TRUE(noon.isDaylightSaving());
    EXPECT_EQ(12, noon.getHour());
    EXPECT_EQ(0, noon.getMinute());
    EXPECT_EQ("4.7.2000", dmy(noon.getDate()));
    EXPECT_EQ(countAt(4, 7, 2000, 12), CmTime::CmTimeLocal(noon).getSeconds());

    CmTime winter(CmDate(4, 1, 2000), 12, 0, 0);
    EXPECT_EQ(countAt(4, 1, 2000, 12), winter.getSeconds());
    EXPECT_EQ(winter.getSeconds(), CmTime::CmTimeLocal(winter).getSeconds());
}

TEST_F(CmTimeTest, LateStandardTimeOnASummerDayIsTheNextDaysFirstHour) {
    // The stored 23:30:15 is standard time. With the summer hour added it reads 00:30:15, so the
    // date has to move along with the hour.
    CmTime late = CmTime::CmTimeUnadjusted(CmDate(4, 7, 2000), 23, 30, 15);
    EXPECT_EQ(0, late.getHour());
    EXPECT_EQ(30, late.getMinute());
    EXPECT_EQ(30, late.getRawMinute());
    EXPECT_EQ(15, late.getRawSecond());
    EXPECT_EQ("5.7.2000", dmy(late.getDate()));
}

TEST_F(CmTimeTest, DateWithTheTimeOfDayOfAnotherTime) {
    CmTime summerNoon(CmDate(4, 7, 2000), 12, 0, 0);
    // Takes over the wall clock's 12:00 and not the stored 11:00, then adjusts it for the new
    // date. Copying the stored hour would make the winter time 11:00.
    CmTime winterNoon(CmDate(1, 1, 2001), summerNoon);
    EXPECT_EQ(countAt(1, 1, 2001, 12), winterNoon.getSeconds());
    CmTime summerAgain(CmDate(5, 7, 2000), CmTime(15, 45, 10));
    EXPECT_EQ(countAt(5, 7, 2000, 14, 45, 10), summerAgain.getSeconds());
}

TEST(CmTime, ZonesWithoutDaylightSavingAdjustNothing) {
    ScopedTimeZone utc("UTC");
    CmTime noon(CmDate(4, 7, 2000), 12, 0, 0);
    EXPECT_EQ(countAt(4, 7, 2000, 12), noon.getSeconds());
    EXPECT_FALSE(noon.isDaylightSaving());
    // Even the first second of the built-in span is not summer time here, because the rules count
    // only in a zone that has daylight-saving time.
    EXPECT_FALSE(CmTime::isDaylightSaving(CmTime::daylightSavingStart(2000)));
    EXPECT_EQ(12, noon.getHour());
}

TEST(CmTime, ZonesWithDaylightSavingUseTheBuiltInRules) {
    // Berlin changes on the last Sunday of March; the built-in rules start
    // on the first Sunday of April all the same.
    ScopedTimeZone berlin("Europe/Berlin");
    EXPECT_FALSE(CmTime(CmDate(1, 4, 2006), 12, 0, 0).isDaylightSaving());
    EXPECT_TRUE(CmTime(CmDate(3, 4, 2006), 12, 0, 0).isDaylightSaving());
}

TEST_F(CmTimeTest, NowIsTheLocalWallClock) {
    CmTime now;
    // The system clock is read before setNow, so the minute can turn between the two calls. A
    // second attempt right afterwards settles such a mismatch.
    for (int attempt = 0; attempt < 2; attempt++) {
        time_t clock = time(nullptr);
        struct tm local;
        localtime_r(&clock, &local);
        EXPECT_EQ(kResultOk, static_cast<ITime&>(now).setNow());
        CmDate today(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
        if (now.getHour() == local.tm_hour && now.getMinute() == local.tm_min) {
            EXPECT_EQ(today.getDayNumber(), now.getDate().getDayNumber());
            return;
        }  // else the minute turned in between: once more
    }
    ADD_FAILURE() << "now is " << now.getHour() << ":" << now.getMinute();
}

// --- Texts ----------------------------------------------------------------------

TEST_F(CmTimeTest, WritesTheTimeOfDayInTheShortAndMediumStyles) {
    CmTime afternoon(CmDate(4, 7, 2000), 15, 30, 5);
    String text;
    // Style 0 leaves the seconds out and style 1 writes them. A number outside these, such as 7,
    // gives the same text as style 1.
    EXPECT_TRUE(afternoon.toString(text, 0));
    EXPECT_EQ("3:30 PM", asciiOf(text.chars16()));
    EXPECT_TRUE(afternoon.toString(text, 1));
    EXPECT_EQ("3:30:05 PM", asciiOf(text.chars16()));
    EXPECT_TRUE(afternoon.toString(text, 7));
    EXPECT_EQ("3:30:05 PM", asciiOf(text.chars16()));
    EXPECT_TRUE(CmTime(9, 5, 0).toString(text, 0));
    EXPECT_EQ("9:05 AM", asciiOf(text.chars16()));

    // The locale is looked up when toString runs, not when the time is made, so the same object
    // now gives 24-hour text.
    ScopedLocale german("de_DE.UTF-8");
    EXPECT_TRUE(afternoon.toString(text, 1));
    EXPECT_EQ("15:30:05", asciiOf(text.chars16()));
}

TEST_F(CmTimeTest, ReadsATimeOfDayAsSecondsOfTheEpochDay) {
    struct Case {
        const char16* text;
        uint32 expected;
    };
    // The results carry no date: 3:30 PM gives 55800, a count on 1 January 1901. 12 AM must become
    // hour 0, and a narrow no-break space before AM is accepted.
    const Case cases[] = {
        {u"3:30 PM", 15 * 3600 + 30 * 60},
        {u"3:30:15 PM", 15 * 3600 + 30 * 60 + 15},
        {u"12:00\u202FAM", 0},
        {u"11:59:59 PM", 86399},
    };
    for (const Case& c : cases) {
        CmTime time;
        EXPECT_TRUE(time.fromString(String(c.text))) << asciiOf(c.text);
        EXPECT_EQ(c.expected, time.getSeconds()) << asciiOf(c.text);
    }
}

TEST_F(CmTimeTest, TimeInAnotherZoneThatFallsOnAnotherDayKeepsThatDay) {
    // 11:30 PM in California on 1 January 1970 is 02:30 on 2 January here.
    CmTime time;
    EXPECT_TRUE(time.fromString(String(u"11:30:00 PM PST")));
    // Unlike the times above, this one is not reduced to its time of day: the count includes the
    // years from 1901 to 1970.
    EXPECT_EQ(countAt(2, 1, 1970, 2, 30), time.getSeconds());
}

TEST_F(CmTimeTest, UnreadableTextLeavesTheCount) {
    CmTime time(1, 2, 3);
    for (const char16* text : {u"", u"noon", u"25:00", u"3:30 PM and more", u"7/4/00"}) {
        EXPECT_FALSE(time.fromString(String(text))) << asciiOf(text);
        EXPECT_EQ(3723u, time.getSeconds());
    }
}

TEST_F(CmTimeTest, WrittenTimesReadBack) {
    CmTime time(CmDate(4, 7, 2000), 18, 7, 9), back;
    String text;
    // Style 1 is needed, since style 0 would lose the 9 seconds. The text carries no date, so back
    // holds only the time of day, 65229.
    ASSERT_TRUE(time.toString(text, 1));
    ASSERT_TRUE(back.fromString(text));
    EXPECT_EQ(18u * 3600 + 7 * 60 + 9, back.getSeconds());
}

TEST(CmTime, DurationsInWords) {
    struct Case {
        uint32 seconds;
        bool dropSeconds;
        const char* expected;
    };
    // Parts that are 0 are left out unless the whole count is 0, and hours do not turn into days,
    // so 90061 gives 25 hours. The flag drops seconds only beside hours: 3725 loses its 5 seconds,
    // while 125 keeps them.
    const Case cases[] = {
        {0, false, "0 seconds"},          {1, false, "1 second"},
        {60, true, "60 seconds"},         {61, false, "1 minute 1 second"},
        {120, false, "2 minutes"},        {125, true, "2 minutes 5 seconds"},
        {3600, false, "1 hour"},          {3725, false, "1 hour 2 minutes 5 seconds"},
        {3725, true, "1 hour 2 minutes"}, {7200, false, "2 hours"},
        {7201, true, "2 hours"},          {90061, false, "25 hours 1 minute 1 second"},
    };
    for (const Case& c : cases) {
        CmTime duration;
        duration.setSeconds(c.seconds);
        String text("old text");
        duration.toDurationText(text, c.dropSeconds);
        EXPECT_EQ(c.expected, asciiOf(text.chars16())) << c.seconds;
    }
}

// --- Objects, interfaces and classes ---------------------------------------------

TEST(CmTime, ComparesAndHashesByCountWithTimesOnly) {
    CmTime a(1, 0, 0), same(1, 0, 0), later(1, 0, 1);
    // Holds the same number as a, so equality has to look at the class as well.
    CmDate date(3600);
    EXPECT_TRUE(a.isEqual(&same));
    EXPECT_FALSE(a.isEqual(&later));
    EXPECT_FALSE(a.isEqual(&date));
    EXPECT_EQ(0, a.compare(&same));
    EXPECT_EQ(-1, a.compare(&later));
    EXPECT_EQ(1, later.compare(&a));
    CmTime far;
    far.setSeconds(0xFFFFFFFFu);
    EXPECT_EQ(1, far.compare(&a));  // unsigned
    EXPECT_EQ(3600u % 7, a.hash(7));
    EXPECT_EQ(0u, a.hash(0));
    EXPECT_TRUE(a.isOfClass("CmObject", true));
    CmTime* copy = later.clone();
    EXPECT_TRUE(copy->isEqual(&later));
    EXPECT_EQ(1, copy->getReferenceCount());
    copy->dropReference();
}

TEST_F(CmTimeTest, InterfaceAnswersTheWallClock) {
    CmTime* time = new CmTime(CmDate(4, 7, 2000), 12, 34, 56);
    // The query adds a reference, so the object needs two drops at the end, through itime and
    // through time.
    ITime* itime = queryInterface<ITime>(static_cast<CmObject*>(time));
    ASSERT_EQ(static_cast<ITime*>(time), itime);
    EXPECT_EQ(2, time->getReferenceCount());
    int32 hour = 0, minute = 0, second = 0;
    EXPECT_EQ(kResultOk, itime->getHour(hour));
    EXPECT_EQ(kResultOk, itime->getMinute(minute));
    EXPECT_EQ(kResultOk, itime->getSecond(second));
    EXPECT_EQ(12, hour);
    EXPECT_EQ(34, minute);
    EXPECT_EQ(56, second);

    CmDate* date = new CmDate;
    // getDate fills an object that stays the caller's and keeps no reference to it. Another time
    // or null is refused, and the refused time is left alone.
    EXPECT_EQ(kResultOk, itime->getDate(static_cast<IDateModifier*>(date)));
    EXPECT_EQ("4.7.2000", dmy(*date));
    EXPECT_EQ(1, date->getReferenceCount());

    CmTime other(5, 0, 0);
    EXPECT_EQ(kInvalidArgument, itime->getDate(static_cast<ITime*>(&other)));
    EXPECT_EQ(kInvalidArgument, itime->getDate(nullptr));
    EXPECT_EQ(5u * 3600, other.getSeconds());

    date->dropReference();
    itime->dropReference();
    time->dropReference();
}

TEST(CmTime, CreatedByNameAndByClassID) {
    ClassFactory* factory = ClassFactory::instance();
    // The ID of ITime also serves as the class ID. Each object comes with one reference, which the
    // caller drops.
    for (FObject* object :
         {factory->createByName("CmTime"), factory->createByCID(ITime::iid.bytes())}) {
        ASSERT_NE(nullptr, object);
        EXPECT_TRUE(object->isExactClass("CmTime"));
        EXPECT_EQ(0u, static_cast<CmTime*>(object)->getSeconds());
        object->dropReference();
    }
}

// --- Persistence -------------------------------------------------------------------

TEST(CmTime, BinaryFormIsTheBigEndianCount) {
    MemoryStream stream;
    TestArchive writer(stream, FArchive::kWriting);
    CmTime time;
    time.setSeconds(0x01020304);
    EXPECT_TRUE(time.save(writer));
    EXPECT_EQ((Bytes{1, 2, 3, 4}), stream.bytes());

    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    CmTime loaded;
    EXPECT_TRUE(loaded.load(reader));
    EXPECT_TRUE(loaded.isEqual(&time));

    MemoryStream shortStream(Bytes{1, 2});
    TestArchive shortReader(shortStream, FArchive::kReading);
    EXPECT_FALSE(loaded.load(shortReader));
    EXPECT_EQ(0x01020304u, loaded.getSeconds());
}

TEST(CmTime, AttributeFormIsSeconds) {
    TestAttributes attributes;
    CmTime time;
    // Above the largest int32, so the attribute must hold 4026531840 and not a negative number.
    time.setSeconds(0xF0000000u);
    EXPECT_TRUE(time.saveAttributes(attributes));
    EXPECT_EQ(int64(0xF0000000u), attributes.intAt("Seconds"));

    CmTime loaded;
    EXPECT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_TRUE(loaded.isEqual(&time));
    TestAttributes empty;
    EXPECT_FALSE(loaded.loadAttributes(empty));
    EXPECT_EQ(0xF0000000u, loaded.getSeconds());
}
