/*
 * Keeps a calendar date as one unsigned day number and builds everything else on it. Day, month
 * and year go in through julianFromFullDate, which checks them and answers 0 for an impossible
 * date; julianFromDayMonthYear applies the two-digit-year rule and then calls it. They come out
 * through dayMonthYearFromJulian, on which the getters, the text output and the single-part
 * setters rely. Comparison, hashing and both stored forms use the bare number. The inverse has no
 * case for 0, so toString tests for it first.
 */
#include "containers/cmdate.h"

#include <time.h>

#include <algorithm>
#include <string_view>

#include "containers/fattributes.h"
#include "containers/localdateformat.h"
#include "containers/uint32value.h"

namespace Kestrovan {

MetaClass CmDate::metaClass("CmDate", &CmDate::create, nullptr, &CmObject::metaClass);

namespace {

// Components create dates by either interface ID.
MetaClass dateClass(nullptr, &CmDate::create, IDate::iid.bytes());
MetaClass dateModifierClass(nullptr, &CmDate::create, IDateModifier::iid.bytes());

// February has its common-year length here; daysInMonth adds the leap day.
const uint8 kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const char16* const kMonthNames[12] = {u"January",   u"February", u"March",    u"April",
                                       u"May",       u"June",     u"July",     u"August",
                                       u"September", u"October",  u"November", u"December"};
const char16* const kMonthNamesUpper[12] = {u"JANUARY",   u"FEBRUARY", u"MARCH",    u"APRIL",
                                            u"MAY",       u"JUNE",     u"JULY",     u"AUGUST",
                                            u"SEPTEMBER", u"OCTOBER",  u"NOVEMBER", u"DECEMBER"};
const char16* const kDayNames[7] = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                    u"Friday", u"Saturday", u"Sunday"};
const char16* const kDayNamesUpper[7] = {u"MONDAY", u"TUESDAY",  u"WEDNESDAY", u"THURSDAY",
                                         u"FRIDAY", u"SATURDAY", u"SUNDAY"};

// Day numbers of the calendar arithmetic: 1721119 is the day before 1 March of
// the year 0, 1721425 the last day of the year 0.
const uint32 kMarchBase = 1721119;
const uint32 kYearBase = 1721425;
// The formulas multiply by these lengths first and divide by 4 last, so that quarter days add up
// to whole leap days: three centuries give 109572 days, four give 146097.
const uint32 kDaysPer400Years = 146097;
const uint32 kDaysPer4Years = 1461;

// 1-based position of the upper-cased name in an upper-case table; 0 when it
// is not there.
int32 findName(const char16* name, const char16* const* upperNames, int32 count) {
    if (!name)
        return 0;
    String upper(name);
    upper.makeUpper();
    // The view makes == compare the characters of whole strings instead of pointers, so an
    // abbreviation such as JAN finds nothing.
    std::u16string_view text(upper.chars16());
    for (int32 i = 0; i < count; i++) {
        if (text == upperNames[i])
            return i + 1;
    }
    return 0;
}

// 85 becomes 1985, while 100 and -1 stay as they are.
int32 readYearRule(int32 year) {
    return year >= 0 && year <= 99 ? year + 1900 : year;
}

}  // namespace

CmDate::CmDate(int32 day, int32 month, int32 year)
    : julian(julianFromDayMonthYear(day, month, year)) {}

// An unknown name arrives as month 0, which ends as day number 0.
CmDate::CmDate(int32 day, const char16* monthName, int32 year)
    : CmDate(day, monthFromName(monthName), year) {}

CmDate::CmDate(int32 dayOfYear, int32 year) {
    uint32 day = static_cast<uint32>(dayOfYear);
    if (year == 0) {
        julian = day + kEpochDay;
        return;
    }
    // In 64 bits, so that the year before the smallest one wraps as the rest
    // of this unsigned arithmetic does.
    uint32 y = static_cast<uint32>(year >= 1 && year <= 100 ? int64(year) + 1899 : int64(year) - 1);
    // Here y counts the years before the wanted one. Day 1 of year 1 has y = 1900 and gives 1 +
    // 1721425 + 693960 + 0 = 2415386, which is kEpochDay.
    julian =
        day + kYearBase + (kDaysPer400Years * (y / 100)) / 4 + (kDaysPer4Years * (y % 100)) / 4;
}

CmDate::CmDate(const CmDate& date, const char16* weekdayName)
    : julian(weekdayBefore(date.julian, weekdayFromName(weekdayName))) {}

FObject* CmDate::create() {
    return new CmDate;
}

int32 CmDate::getDay() const {
    int32 day, month, year;
    getDayMonthYear(day, month, year);
    return day;
}

int32 CmDate::getMonth() const {
    int32 day, month, year;
    getDayMonthYear(day, month, year);
    return month;
}

int32 CmDate::getYear() const {
    int32 day, month, year;
    getDayMonthYear(day, month, year);
    return year;
}

void CmDate::getDayMonthYear(int32& day, int32& month, int32& year) const {
    dayMonthYearFromJulian(julian, day, month, year);
}

bool CmDate::isLeapYear(int32 year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32 CmDate::daysInMonth(int32 month, int32 year) {
    if (month < 1 || month > 12)
        return 0;
    return kDaysPerMonth[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

uint32 CmDate::julianFromFullDate(uint32 day, uint32 month, uint32 year) {
    if (day == 0 || month < 1 || month > 12)
        return 0;
    // The month must be in range before daysInMonth can give a usable limit. Negative days and
    // months from the signed callers have wrapped to huge values by now, so these two tests refuse
    // them as well.
    if (day > static_cast<uint32>(daysInMonth(static_cast<int32>(month), static_cast<int32>(year))))
        return 0;
    // Months counted from March, so that the leap day ends the year.
    uint32 m = month > 2 ? month - 3 : month + 9;
    uint32 y = month > 2 ? year : year - 1;
    // The last term is the number of days before month m: 0 for March, 31 for April, 61 for May. 1
    // January 1901 has m = 10 and y = 1900, so the sum is 1 + 1721119 + 693960 + 0 + 306 =
    // 2415386.
    return day + kMarchBase + (kDaysPer400Years * (y / 100)) / 4 +
           (kDaysPer4Years * (y % 100)) / 4 + (153 * m + 2) / 5;
}

uint32 CmDate::julianFromDayMonthYear(int32 day, int32 month, int32 year) {
    return julianFromFullDate(static_cast<uint32>(day), static_cast<uint32>(month),
                              static_cast<uint32>(readYearRule(year)));
}

void CmDate::dayMonthYearFromJulian(uint32 dayNumber, int32& day, int32& month, int32& year) {
    // Undoes the sum of julianFromFullDate term by term: q is the century, y the year within it, d
    // the 1-based day of a year that starts on 1 March. For 2415386, j is 2777067, q 19 and d 306;
    // then y is 0, d 307, m 10 and the day 1.
    uint32 j = 4 * (dayNumber - kMarchBase) - 1;
    uint32 q = j / kDaysPer400Years;
    uint32 d = (j - kDaysPer400Years * q) / 4;
    j = 4 * d + 3;
    uint32 y = j / kDaysPer4Years;
    d = (j - kDaysPer4Years * y + 4) / 4;
    uint32 m = (5 * d - 3) / 153;
    day = static_cast<int32>((5 * d - 3 - 153 * m + 5) / 5);
    uint32 fullYear = 100 * q + y;
    // Values 0 to 9 are March to December. 10 and 11 are January and February, which belong to the
    // next calendar year, so the 1900 of the example becomes 1901.
    if (m < 10) {
        month = static_cast<int32>(m + 3);
    } else {
        month = static_cast<int32>(m - 9);
        fullYear++;
    }
    year = static_cast<int32>(fullYear);
}

// One day always comes off, which keeps the result strictly earlier, and the remainder adds 0 to 6
// more. 2415386 is a Tuesday (remainder 1): asking for Monday takes off 1 + 0 days, asking for
// Tuesday 1 + 6. The 7 added before the subtraction keeps the unsigned difference from wrapping.
uint32 CmDate::weekdayBefore(uint32 dayNumber, int32 weekday) {
    if (weekday < 1 || weekday > 7 || dayNumber == 0)
        return 0;
    // Day numbers divisible by 7 are Mondays.
    return dayNumber - 1 - ((dayNumber % 7) + 7 - static_cast<uint32>(weekday)) % 7;
}

int32 CmDate::weekdayFromName(const char16* name) {
    return findName(name, kDayNamesUpper, 7);
}

int32 CmDate::monthFromName(const char16* name) {
    return findName(name, kMonthNamesUpper, 12);
}

const char16* CmDate::dayName(int32 weekday) {
    return weekday >= 1 && weekday <= 7 ? kDayNames[weekday - 1] : nullptr;
}

const char16* CmDate::monthName(int32 month) {
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : nullptr;
}

void CmDate::getLocalNow(struct tm& now) {
    // Cleared first, so the fields are defined even if both conversions fail.
    now = tm();
    // As localtime does: the zone is read again, so a changed TZ counts.
    tzset();
    time_t clock = time(nullptr);
    if (!localtime_r(&clock, &now)) {
        time_t first = 1;
        localtime_r(&first, &now);
    }
}

bool CmDate::toString(String& text, int32 style) const {
    if (julian == 0) {
        text.assignText16(u"");
        return false;
    }
    int32 day, month, year;
    getDayMonthYear(day, month, year);
    CFGregorianDate date{year, static_cast<SInt8>(month), static_cast<SInt8>(day), 0, 0, 0.0};
    CFDateFormatterStyle dateStyle = style == 1   ? kCFDateFormatterMediumStyle
                                     : style == 2 ? kCFDateFormatterLongStyle
                                                  : kCFDateFormatterShortStyle;
    return formatLocalDate(text, date, dateStyle, kCFDateFormatterNoStyle);
}

bool CmDate::fromString(const char16* text) {
    if (!text)
        return false;
    CFStringRef string =
        CFStringCreateWithCharacters(kCFAllocatorDefault, text, ConstString(text).length());
    CFGregorianDate date;
    bool read =
        string && parseLocalDate(string, kCFDateFormatterShortStyle, kCFDateFormatterNoStyle, date);
    CFRelease(string);
    if (!read)
        return false;
    julian = julianFromDayMonthYear(date.day, date.month, date.year);
    return true;
}

bool CmDate::isEqual(const CmObject* other) const {
    const CmDate* same = UInt32Value::asClass<CmDate>(other);
    return same ? julian == same->julian : CmObject::isEqual(other);
}

int32 CmDate::compare(const CmObject* other) const {
    const CmDate* same = UInt32Value::asClass<CmDate>(other);
    return same ? UInt32Value::compare(julian, same->julian) : CmObject::compare(other);
}

uint32 CmDate::hash(uint32 size) const {
    // Uses the day number alone, as isEqual does between dates, so equal dates hash alike for the
    // same size.
    return UInt32Value::hash(julian, size);
}

bool CmDate::save(FArchive& archive) {
    return UInt32Value::save(archive, julian);
}

bool CmDate::load(FArchive& archive) {
    return UInt32Value::load(archive, julian);
}

bool CmDate::saveAttributes(FAttributes& attributes) {
    // A 64-bit integer holds every uint32 day number without a change of sign.
    return attributes.setInt64("Julian", julian);
}

bool CmDate::loadAttributes(FAttributes& attributes) {
    return attributes.getUInt32("Julian", julian);
}

CmDate* CmDate::clone() const {
    return new CmDate(static_cast<int32>(julian));
}

int32 CmDate::getInterface(const FUID& id, void** obj) {
    if (id == IDate::iid || id == IDateModifier::iid) {
        // The caller receives a reference of its own. The cast matters because obj is untyped: the
        // interface part need not share the object's address.
        addReference();
        *obj = static_cast<IDateModifier*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(id, obj);
}

int32 CmDate::getDay(int32& day) {
    day = getDay();
    return kResultOk;
}

int32 CmDate::getMonth(int32& month) {
    month = getMonth();
    return kResultOk;
}

int32 CmDate::getYear(int32& year) {
    year = getYear();
    return kResultOk;
}

int32 CmDate::setToday() {
    struct tm now;
    getLocalNow(now);
    // The C library counts months from 0 and years from 1900. The full year then passes the
    // two-digit rule unchanged.
    julian = julianFromDayMonthYear(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
    return kResultOk;
}

int32 CmDate::getText(int32 style, char16* buffer) {
    String text;
    if (!buffer || !toString(text, style))
        return kResultFalse;
    // The buffer must have room for kTextCapacity characters. Longer text is cut, with the last
    // place kept for the terminator.
    int32 count = std::min(text.length(), kTextCapacity - 1);
    std::copy_n(text.chars16(), count, buffer);
    buffer[count] = 0;
    return kResultOk;
}

int32 CmDate::setDay(int32 day) {
    int32 oldDay, month, year;
    getDayMonthYear(oldDay, month, year);
    // The year comes from the stored date, so the two-digit rule must not touch it: it would move
    // a date in the year 50 to 1950. Day 31 in April gives 0 and leaves the date as it was.
    uint32 changed = julianFromFullDate(static_cast<uint32>(day), static_cast<uint32>(month),
                                        static_cast<uint32>(year));
    if (changed == 0)
        return kResultFalse;
    julian = changed;
    return kResultOk;
}

int32 CmDate::setMonth(int32 month) {
    if (month < 1 || month > 12)
        return kResultFalse;
    int32 day, oldMonth, year;
    getDayMonthYear(day, oldMonth, year);
    julian = julianFromFullDate(static_cast<uint32>(day), static_cast<uint32>(month),
                                static_cast<uint32>(year));
    return kResultOk;
}

int32 CmDate::setYear(int32 year) {
    int32 day, month, oldYear;
    getDayMonthYear(day, month, oldYear);
    // This year comes from the caller, so the two-digit rule applies. Moving 29 February to a
    // common year gives 0 and is refused.
    uint32 changed = julianFromDayMonthYear(day, month, year);
    if (changed == 0)
        return kResultFalse;
    julian = changed;
    return kResultOk;
}

}  // namespace Kestrovan
