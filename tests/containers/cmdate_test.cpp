/*
 * Checks a date that is held as one unsigned day number, with 0 meaning no date. Day, month, year,
 * weekday and text are derived from that number, so the tests mostly convert in one direction and
 * compare with known numbers or with the way back. Impossible input gives 0 in the constructors,
 * while the modifier, the loaders and the text reader mostly refuse it and keep the old date. Text
 * depends on the process's locale and time zone, so those tests set both first.
 */
#include "containers/cmdate.h"

#include <gtest/gtest.h>
#include <time.h>

#include <limits>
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

const uint32 kFirstOf2000 = 2451545;  // a Saturday

// A failed conversion gives a visible marker, so that it cannot be mistaken for an empty text.
std::string textOf(const CmDate& date, int32 style) {
    String text;
    return date.toString(text, style) ? asciiOf(text.chars16()) : "<false>";
}

// Dates in New York, as an American user writes them.
class CmDateText : public ::testing::Test {
protected:
    // Zone and locale are members so that they stay in force for the whole test body. A test can
    // put another one on top in its own scope.
    ScopedTimeZone zone{"America/New_York"};
    ScopedLocale locale{"en_US.UTF-8"};
};

}  // namespace

// --- Day numbers --------------------------------------------------------------

TEST(CmDate, DayNumbersOfDayMonthAndYear) {
    struct Case {
        int32 day, month, year;
        uint32 expected;
    };
    // The epoch is 1 January 1901, day 2415386. 1 March is 31 + 28 = 59 days later, as 1901 is no
    // leap year.
    const uint32 epoch = CmDate::kEpochDay;
    const Case cases[] = {
        {1, 1, 1901, 2415386},
        {2, 1, 1901, epoch + 1},
        {1, 3, 1901, epoch + 59},
        {1, 1, 2000, kFirstOf2000},
        {29, 2, 2000, kFirstOf2000 + 59},
        {29, 2, 1900, 0},
        {31, 4, 2005, 0},
        {1, 13, 2005, 0},
        {0, 1, 2005, 0},
        {1, 0, 2005, 0},
        {-1, 1, 2005, 0},
        {32, 1, 2005, 0},
        {29, 2, 2001, 0},
        {31, 12, 1999, kFirstOf2000 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, CmDate::julianFromDayMonthYear(c.day, c.month, c.year))
            << c.day << "." << c.month << "." << c.year;
        // The constructor has to agree with the static function, down to the 0 for days that don't
        // exist.
        EXPECT_EQ(c.expected, CmDate(c.day, c.month, c.year).getDayNumber());
    }
}

TEST(CmDate, YearsUpTo99MeanTheTwentiethCenturyButYear100IsItself) {
    // Years 0 to 99 get 1900 added, so 99 is 1999 and 0 is 1900; from 100 on the year is taken as
    // it stands.
    EXPECT_EQ("1.1.1999", dmy(CmDate(1, 1, 99)));
    EXPECT_EQ("1.1.1900", dmy(CmDate(1, 1, 0)));
    EXPECT_EQ("1.1.100", dmy(CmDate(1, 1, 100)));
    EXPECT_EQ(0u, CmDate(29, 2, 0).getDayNumber());  // 1900 is no leap year
}

TEST(CmDate, DayMonthAndYearComeBackFromEveryDayNumber) {
    // From 1 March 1600 for 500 years: every day, leap days and century
    // years included.
    const uint32 first = CmDate::julianFromDayMonthYear(1, 3, 1600);
    // 500 * 366 = 183000 days, slightly more than 500 years. Going to fields and back must return
    // the same number for each of them; ASSERT stops at the first mismatch instead of reporting
    // thousands.
    for (uint32 n = first; n < first + 500 * 366; n++) {
        int32 day, month, year;
        CmDate::dayMonthYearFromJulian(n, day, month, year);
        ASSERT_EQ(n, CmDate::julianFromDayMonthYear(day, month, year)) << n;
    }
    CmDate date(kFirstOf2000);
    EXPECT_EQ(1, date.getDay());
    EXPECT_EQ(1, date.getMonth());
    EXPECT_EQ(2000, date.getYear());
}

TEST(CmDate, DayOfYearCountsFromTheEpochInYearZeroAndReadsYears1To100AsTheTwentiethCentury) {
    // With a day of the year the limit is different: 100 still means 2000 here, while the
    // constructor with day, month and year takes 100 as itself. Year 0 is a special case that adds
    // the day to the epoch, so day 1 gives 2 January 1901 and day 0 the epoch itself.
    EXPECT_EQ("1.1.2000", dmy(CmDate(1, 100)));
    EXPECT_EQ("2.1.1901", dmy(CmDate(1, 0)));
    EXPECT_EQ(CmDate::kEpochDay, CmDate(0, 0).getDayNumber());
    EXPECT_EQ("1.1.1901", dmy(CmDate(1, 1)));
    EXPECT_EQ("1.1.101", dmy(CmDate(1, 101)));
    EXPECT_EQ("29.2.2000", dmy(CmDate(60, 2000)));
    // The day is not checked against the year's length.
    EXPECT_EQ("1.1.2000", dmy(CmDate(366, 1999)));
    // The year before the smallest one wraps to the largest unsigned year
    // (it overflowed a signed int).
    const uint32 y = 0x7FFFFFFFu;
    // The usual formula with y as the year before, in unsigned arithmetic so that the products
    // wrap in a defined way. For the year 2000 y is 1999, which gives 1 + 1721425 + 693960 + 36159
    // = 2451545.
    EXPECT_EQ(1u + 1721425u + (146097u * (y / 100)) / 4 + (1461u * (y % 100)) / 4,
              CmDate(1, std::numeric_limits<int32>::min()).getDayNumber());
}

TEST(CmDate, LeapYearsFollowTheGregorianRule) {
    EXPECT_FALSE(CmDate::isLeapYear(1900));
    EXPECT_TRUE(CmDate::isLeapYear(2000));
    EXPECT_TRUE(CmDate::isLeapYear(2004));
    EXPECT_FALSE(CmDate::isLeapYear(2005));
    EXPECT_FALSE(CmDate::isLeapYear(2100));
}

// --- Names and weekdays -------------------------------------------------------

TEST(CmDate, NamesAreFoundInAnyCase) {
    // Weekdays count from Monday as 1 to Sunday as 7 and months from 1, which leaves 0 free for an
    // unknown name.
    EXPECT_EQ(1, CmDate::weekdayFromName(u"MoNdAy"));
    EXPECT_EQ(7, CmDate::weekdayFromName(u"sunday"));
    EXPECT_EQ(12, CmDate::monthFromName(u"december"));
    EXPECT_EQ(5, CmDate::monthFromName(u"MAY"));
    // The whole name must match: a shortened and a lengthened one are both refused.
    for (const char16* noName : {u"", u"Mon", u"Mondays", u"Funday"}) {
        EXPECT_EQ(0, CmDate::weekdayFromName(noName));
        EXPECT_EQ(0, CmDate::monthFromName(noName));
    }
    EXPECT_EQ(0, CmDate::weekdayFromName(nullptr));
    EXPECT_EQ(0, CmDate::monthFromName(nullptr));

    EXPECT_EQ("Sunday", asciiOf(CmDate::dayName(7)));
    EXPECT_EQ("January", asciiOf(CmDate::monthName(1)));
    EXPECT_EQ(nullptr, CmDate::dayName(0));
    EXPECT_EQ(nullptr, CmDate::dayName(8));
    EXPECT_EQ(nullptr, CmDate::monthName(13));

    EXPECT_EQ("4.7.2000", dmy(CmDate(4, u"july", 2000)));
    // An unknown month name becomes month 0, which no date has, so the result is no date.
    EXPECT_EQ(0u, CmDate(4, u"Juli", 2000).getDayNumber());
}

TEST(CmDate, WeekdayStepGoesToTheLastSuchDayStrictlyBefore) {
    CmDate saturday(kFirstOf2000);
    // 1 January 2000 is a Saturday. Friday is one day back, Sunday six, and Saturday itself a full
    // seven, as the start day never counts.
    EXPECT_EQ("31.12.1999", dmy(CmDate(saturday, u"Friday")));
    EXPECT_EQ("25.12.1999", dmy(CmDate(saturday, u"saturday")));
    EXPECT_EQ("26.12.1999", dmy(CmDate(saturday, u"Sunday")));
    EXPECT_EQ("27.12.1999", dmy(CmDate(saturday, u"Monday")));
    EXPECT_EQ(0u, CmDate(saturday, u"Caturday").getDayNumber());
    // No date has no weekday before it.
    EXPECT_EQ(0u, CmDate(CmDate(), u"Sunday").getDayNumber());
}

// --- Changes through IDateModifier --------------------------------------------

TEST(CmDate, ModifierRefusesImpossibleDaysAndYearsAndLeavesTheDate) {
    CmDate leapDay(29, 2, 2000);
    IDateModifier& modifier = leapDay;
    // 29 February does not exist in 2001, and neither does the 30th in 2000. Each refused call
    // must leave the day number as it was, because the next one builds on it.
    EXPECT_EQ(kResultFalse, modifier.setYear(2001));
    EXPECT_EQ(kResultFalse, modifier.setDay(30));
    EXPECT_EQ(kResultFalse, modifier.setDay(0));
    EXPECT_EQ(kResultFalse, modifier.setMonth(13));
    EXPECT_EQ(kResultFalse, modifier.setMonth(0));
    EXPECT_EQ("29.2.2000", dmy(leapDay));

    // The rule for short years applies here too: 4 means 1904, a leap year, so the 29th survives.
    EXPECT_EQ(kResultOk, modifier.setYear(4));
    EXPECT_EQ("29.2.1904", dmy(leapDay));
    EXPECT_EQ(kResultOk, modifier.setDay(3));
    EXPECT_EQ("3.2.1904", dmy(leapDay));
    EXPECT_EQ(kResultOk, modifier.setMonth(11));
    EXPECT_EQ("3.11.1904", dmy(leapDay));
    EXPECT_EQ(kResultOk, modifier.setYear(100));
    EXPECT_EQ("3.11.100", dmy(leapDay));
}

TEST(CmDate, MonthWithoutTheDayLeavesNoDate) {
    CmDate endOfJanuary(31, 1, 2005);
    // setMonth() refuses months outside the year but not a month that is too short for the day. 31
    // February then leaves day number 0 in spite of kResultOk, so a caller has to check the date
    // afterwards.
    EXPECT_EQ(kResultOk, static_cast<IDateModifier&>(endOfJanuary).setMonth(2));
    EXPECT_EQ(0u, endOfJanuary.getDayNumber());
}

TEST(CmDate, InterfaceAnswersDayMonthAndYear) {
    CmDate date(4, 7, 2000);
    IDate& reader = date;
    int32 day = 0, month = 0, year = 0;
    EXPECT_EQ(kResultOk, reader.getDay(day));
    EXPECT_EQ(kResultOk, reader.getMonth(month));
    EXPECT_EQ(kResultOk, reader.getYear(year));
    EXPECT_EQ(4, day);
    EXPECT_EQ(7, month);
    EXPECT_EQ(2000, year);
}

TEST(CmDate, TodayIsTheLocalDate) {
    // So far ahead of GMT, the local date differs from the GMT date for 14 hours of each day,
    // which would reveal a date taken from GMT.
    ScopedTimeZone zone("Pacific/Kiritimati");  // 14 hours ahead of GMT
    CmDate date;
    for (int attempt = 0; attempt < 2; attempt++) {
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        EXPECT_EQ(kResultOk, static_cast<IDate&>(date).setToday());
        // struct tm counts months from 0 and years from 1900, hence the two corrections.
        if (date.getDayNumber() ==
            CmDate::julianFromDayMonthYear(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900))
            return;  // else midnight passed in between: once more
    }
    ADD_FAILURE() << "today is " << dmy(date);
}

// --- Objects, interfaces and classes ------------------------------------------

TEST(CmDate, ComparesAndHashesByDayNumberWithDatesOnly) {
    CmDate a(kFirstOf2000), same(kFirstOf2000), later(kFirstOf2000 + 1);
    // Negative as an int32, but the largest of these dates as an unsigned day number, so it must
    // sort last.
    CmDate far(static_cast<int32>(0x80000000u));
    CmObject other;
    EXPECT_TRUE(a.isEqual(&same));
    EXPECT_FALSE(a.isEqual(&later));
    EXPECT_FALSE(a.isEqual(&other));
    EXPECT_FALSE(a.isEqual(nullptr));
    EXPECT_EQ(0, a.compare(&same));
    EXPECT_EQ(-1, a.compare(&later));
    EXPECT_EQ(1, later.compare(&a));
    EXPECT_EQ(1, far.compare(&a));  // unsigned
    EXPECT_EQ(kFirstOf2000 % 97, a.hash(97));
    // A table size of 0 has to be caught, since the remainder by 0 is undefined.
    EXPECT_EQ(0u, a.hash(0));
    EXPECT_TRUE(a.isOfClass("CmObject", true));
    EXPECT_TRUE(a.isOfClass("FObject", true));
    EXPECT_FALSE(a.isExactClass("CmObject"));
}

TEST(CmDate, CloneHasTheDayNumberAndItsOwnCount) {
    CmDate date(kFirstOf2000);
    CmDate* copy = date.clone();
    EXPECT_EQ(kFirstOf2000, copy->getDayNumber());
    EXPECT_EQ(1, copy->getReferenceCount());
    copy->dropReference();
}

TEST(CmDate, BothInterfaceIDsGiveTheModifier) {
    CmDate* date = new CmDate(kFirstOf2000);
    FUnknown* unknown = static_cast<CmObject*>(date);
    // With several base classes the interface part may lie at another address than the object, so
    // the pointers are compared as this type and not as CmDate.
    IDateModifier* expected = date;
    for (const FUID& id : {IDate::iid, IDateModifier::iid}) {
        void* obj = nullptr;
        EXPECT_EQ(kResultOk, unknown->getInterface(id, &obj));
        EXPECT_EQ(static_cast<void*>(expected), obj);
        // Each successful getInterface() adds a reference, which is dropped again before the next
        // ID is tried. unknownToObject() below adds one in the same way.
        EXPECT_EQ(2, date->getReferenceCount());
        date->dropReference();
    }
    FObject* object = FObject::unknownToObject(expected);
    EXPECT_EQ(static_cast<FObject*>(date), object);
    object->dropReference();
    EXPECT_EQ(1, date->getReferenceCount());
    date->dropReference();
}

TEST(CmDate, CreatedByNameAndByEitherClassID) {
    ClassFactory* factory = ClassFactory::instance();
    std::vector<FObject*> made = {factory->createByName("CmDate"),
                                  factory->createByCID(IDate::iid.bytes()),
                                  factory->createByCID(IDateModifier::iid.bytes())};
    for (FObject* object : made) {
        ASSERT_NE(nullptr, object);
        EXPECT_TRUE(object->isExactClass("CmDate"));
        // A date made by the factory starts as no date until it is loaded or set.
        EXPECT_EQ(0u, static_cast<CmDate*>(object)->getDayNumber());
        IDateModifier* modifier = queryInterface<IDateModifier>(object);
        EXPECT_NE(nullptr, modifier);
        modifier->dropReference();
        object->dropReference();
    }
}

// --- Persistence ----------------------------------------------------------------

TEST(CmDate, BinaryFormIsTheBigEndianDayNumber) {
    MemoryStream stream;
    TestArchive writer(stream, FArchive::kWriting);
    CmDate date(kFirstOf2000);
    EXPECT_TRUE(date.save(writer));
    // 2451545 is 0x00256859, written with the highest byte first.
    EXPECT_EQ((Bytes{0x00, 0x25, 0x68, 0x59}), stream.bytes());

    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    CmDate loaded;
    EXPECT_TRUE(loaded.load(reader));
    EXPECT_TRUE(loaded.isEqual(&date));
}

TEST(CmDate, TruncatedStreamIsRefusedAndTheDateKept) {
    // One byte short of a day number. The date may change only after the read has succeeded, so
    // the 7 must remain.
    MemoryStream stream(Bytes{0x00, 0x25, 0x68});
    TestArchive reader(stream, FArchive::kReading);
    CmDate date(7);
    EXPECT_FALSE(date.load(reader));
    EXPECT_EQ(7u, date.getDayNumber());
}

TEST(CmDate, TravelsAsAnObjectRecordOfItsClass) {
    MemoryStream stream;
    CmDate date(kFirstOf2000);
    TestArchive writer(stream, FArchive::kWriting);
    EXPECT_TRUE(writer.storeObject(&date, true));
    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    // Asking for the base class is enough: the record names the real class, and the object comes
    // back as a CmDate.
    CmObject* loaded = reader.loadObject("CmObject", true);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->isExactClass("CmDate"));
    EXPECT_TRUE(loaded->isEqual(&date));
    loaded->dropReference();
}

TEST(CmDate, AttributeFormIsJulian) {
    TestAttributes attributes;
    CmDate date(kFirstOf2000);
    EXPECT_TRUE(date.saveAttributes(attributes));
    EXPECT_EQ(int64(kFirstOf2000), attributes.intAt("Julian"));

    CmDate loaded;
    EXPECT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_TRUE(loaded.isEqual(&date));

    TestAttributes empty;
    // A missing entry is a failure, and the earlier day number stays.
    EXPECT_FALSE(loaded.loadAttributes(empty));
    EXPECT_EQ(kFirstOf2000, loaded.getDayNumber());
}

// --- Texts ------------------------------------------------------------------------

TEST_F(CmDateText, WritesTheLocaleStyles) {
    CmDate date(4, 7, 2000);
    EXPECT_EQ("7/4/00", textOf(date, 0));
    EXPECT_EQ("Jul 4, 2000", textOf(date, 1));
    EXPECT_EQ("July 4, 2000", textOf(date, 2));
    // Style 3 gives the same text as style 0.
    EXPECT_EQ("7/4/00", textOf(date, 3));

    // Set while the date already exists: the locale in force at the call counts, not the one at
    // construction.
    ScopedLocale german("de_DE.UTF-8");
    EXPECT_EQ("04.07.00", textOf(date, 0));
    EXPECT_EQ("4. Juli 2000", textOf(date, 2));
}

TEST_F(CmDateText, NoDateHasNoText) {
    String text("kept?");
    EXPECT_FALSE(CmDate().toString(text, 0));
    // The old content is cleared even though the call fails.
    EXPECT_TRUE(text.isEmpty());
    char16 buffer[IDate::kTextCapacity] = {u'x'};
    CmDate none;
    EXPECT_EQ(kResultFalse, static_cast<IDate&>(none).getText(0, buffer));
}

TEST_F(CmDateText, GetTextCopiesIntoTheCallersBuffer) {
    CmDate date(4, 7, 2000);
    IDate& reader = date;
    // One character more than the capacity: the last one must still be # afterwards, which shows
    // that nothing was written beyond the promised size.
    std::vector<char16> buffer(IDate::kTextCapacity + 1, u'#');
    EXPECT_EQ(kResultOk, reader.getText(2, buffer.data()));
    EXPECT_EQ("July 4, 2000", asciiOf(buffer.data()));
    EXPECT_EQ(u'#', buffer[IDate::kTextCapacity]);
    EXPECT_EQ(kResultFalse, reader.getText(2, nullptr));
}

TEST_F(CmDateText, ReadsTheShortStyleWithTheYearRule) {
    CmDate date;
    // A year of two digits is read by the locale's own rule, so 00 is 2000. The rule that adds
    // 1900 applies to 0042 below, written with four digits.
    EXPECT_TRUE(date.fromString(u"7/4/00"));
    EXPECT_EQ("4.7.2000", dmy(date));
    EXPECT_TRUE(date.fromString(u"12/31/1850"));
    EXPECT_EQ("31.12.1850", dmy(date));
    EXPECT_TRUE(date.fromString(u"3/1/0042"));  // year 42 as 1942
    EXPECT_EQ("1.3.1942", dmy(date));

    // A day that doesn't exist, another style, text after the date, nothing, and no date at all:
    // each is refused whole, and the date read before remains.
    for (const char16* text : {u"2/30/05", u"July 4, 2000", u"7/4/00 at noon", u"", u"soon"}) {
        EXPECT_FALSE(date.fromString(text)) << asciiOf(text);
        EXPECT_EQ("1.3.1942", dmy(date));
    }
    EXPECT_FALSE(date.fromString(nullptr));
}

TEST_F(CmDateText, ShortTextReadsBackInZonesFarFromGreenwich) {
    for (const char* zone : {"Pacific/Kiritimati", "Pacific/Pago_Pago", "America/New_York"}) {
        ScopedTimeZone here(zone);
        // Steps of 797 days give 33 dates per zone, spread over different months and years. The
        // range stays under 100 years because the short style keeps only two digits of the year.
        for (uint32 n = CmDate::julianFromDayMonthYear(1, 1, 1960);
             n < CmDate::julianFromDayMonthYear(1, 1, 2030); n += 797) {
            String text;
            CmDate date(static_cast<int32>(n)), back;
            ASSERT_TRUE(date.toString(text, 0));
            ASSERT_TRUE(back.fromString(text.chars16())) << zone << " " << asciiOf(text.chars16());
            EXPECT_EQ(n, back.getDayNumber()) << zone << " " << asciiOf(text.chars16());
        }
    }
}
