/*
 * Converts between wall-clock times and one count of seconds kept in local standard time. A dated
 * wall-clock time goes through countOf and then toStandardTime, which takes off an hour inside
 * daylight-saving time; CmTimeUnadjusted leaves that step out. The clock readers go through
 * wallClockCount, which adds the hour again. Both directions rely on isDaylightSaving, which
 * compares a count with the limits worked out for its year. Comparison, hashing, storage and
 * duration texts use the bare count.
 */
#include "containers/cmtime.h"

#include <time.h>

#include "containers/fattributes.h"
#include "containers/localdateformat.h"
#include "containers/translatedstring.h"
#include "containers/uint32value.h"

namespace Kestrovan {

MetaClass CmTime::metaClass("CmTime", &CmTime::create, nullptr, &CmObject::metaClass);

TranslatedString CmTime::hourText{u"hour", nullptr};
TranslatedString CmTime::hoursText{u"hours", nullptr};
TranslatedString CmTime::minuteText{u"minute", nullptr};
TranslatedString CmTime::minutesText{u"minutes", nullptr};
TranslatedString CmTime::secondText{u"second", nullptr};
TranslatedString CmTime::secondsText{u"seconds", nullptr};

namespace {

// Components create times by the interface ID.
MetaClass timeClass(nullptr, &CmTime::create, ITime::iid.bytes());

const int32 kSunday = 7;

// Whether the local time zone has daylight-saving time at all. The zone is
// read again first, as localtime does, so a changed TZ counts.
bool localZoneHasDaylightSaving() {
    tzset();
    // This tells only that the zone has daylight-saving rules, not that they apply now; the dates
    // come from daylightSavingStart and daylightSavingEnd.
    return daylight != 0;
}

}  // namespace

// A time of day below 24 hours lands on the epoch day in January, outside daylight-saving time, so
// getHour gives back the same hour.
CmTime::CmTime(int32 hour, int32 minute, int32 second)
    : seconds(static_cast<uint32>(hour) * kSecondsPerHour + static_cast<uint32>(minute) * 60 +
              static_cast<uint32>(second)) {}

CmTime::CmTime(const CmDate& date, int32 hour, int32 minute, int32 second)
    : seconds(toStandardTime(countOf(date.getDayNumber(), hour, minute, second))) {}

// The raw second will do because the daylight-saving step is a whole hour and leaves the seconds
// alone.
CmTime::CmTime(const CmDate& date, const CmTime& timeOfDay)
    : seconds(toStandardTime(countOf(date.getDayNumber(), timeOfDay.getHour(),
                                     timeOfDay.getMinute(), timeOfDay.getRawSecond()))) {}

CmTime CmTime::CmTimeUnadjusted(const CmDate& date, int32 hour, int32 minute, int32 second) {
    return CmTime(Count{countOf(date.getDayNumber(), hour, minute, second)});
}

CmTime CmTime::CmTimeLocal(const CmTime& other) {
    return CmTime(Count{other.wallClockCount()});
}

FObject* CmTime::create() {
    return new CmTime;
}

// Days are counted from the epoch day, so that day at 01:02:05 gives 3600 + 120 + 5 = 3725. The
// sum is unsigned 32-bit and wraps for dates outside the range.
uint32 CmTime::countOf(uint32 dayNumber, int32 hour, int32 minute, int32 second) {
    return (dayNumber - CmDate::kEpochDay) * kSecondsPerDay +
           static_cast<uint32>(hour) * kSecondsPerHour + static_cast<uint32>(minute) * 60 +
           static_cast<uint32>(second);
}

// The wall-clock count is tested against limits held in standard time. On the last day, 00:30 is
// still daylight-saving time and is stored as 23:30 of the day before, while 01:30, which clocks
// show twice, is taken as standard time.
uint32 CmTime::toStandardTime(uint32 wallClock) {
    return isDaylightSaving(wallClock) ? wallClock - kSecondsPerHour : wallClock;
}

// The added hour cannot wrap: the largest count lies in February, outside daylight-saving time.
uint32 CmTime::wallClockCount() const {
    return isDaylightSaving(seconds) ? seconds + kSecondsPerHour : seconds;
}

CmDate CmTime::getDate() const {
    // The day must come from the wall-clock count: 23:30 standard time on 30 June is 00:30 on 1
    // July in daylight-saving time.
    return CmDate(static_cast<int32>(wallClockCount() / kSecondsPerDay + CmDate::kEpochDay));
}

int32 CmTime::getHour() const {
    return static_cast<int32>(wallClockCount() % kSecondsPerDay / kSecondsPerHour);
}

int32 CmTime::getMinute() const {
    return static_cast<int32>(wallClockCount() % kSecondsPerHour / 60);
}

int32 CmTime::getRawMinute() const {
    return static_cast<int32>(seconds % kSecondsPerHour / 60);
}

int32 CmTime::getRawSecond() const {
    return static_cast<int32>(seconds % 60);
}

bool CmTime::isDaylightSaving(uint32 count) {
    if (!localZoneHasDaylightSaving())
        return false;
    int32 day, month, year;
    CmDate::dayMonthYearFromJulian(count / kSecondsPerDay + CmDate::kEpochDay, day, month, year);
    // The end is exclusive, so the count for 01:00 on the last day is already standard time and
    // reads back as 01:00, one second after 01:59:59.
    return daylightSavingStart(year) <= count && count < daylightSavingEnd(year);
}

// From 1987 on, the first Sunday falls on 1 to 7 April and so is the last one before 8 April; in
// 2000 that is 2 April. Before that, counting back from 1 May finds the last Sunday of April.
uint32 CmTime::daylightSavingStart(int32 year) {
    uint32 day;
    if (year == 1974)
        day = CmDate::julianFromDayMonthYear(6, 1, 1974);
    else if (year == 1975)
        day = CmDate::julianFromDayMonthYear(23, 2, 1975);
    else if (year > 1986)
        day = CmDate::weekdayBefore(CmDate::julianFromDayMonthYear(8, 4, year), kSunday);
    else
        day = CmDate::weekdayBefore(CmDate::julianFromDayMonthYear(1, 5, year), kSunday);
    return countOf(day, 2, 0, 0);
}

// Counting back from 1 November finds the last Sunday of October, 29 October in 2000.
uint32 CmTime::daylightSavingEnd(int32 year) {
    return countOf(CmDate::weekdayBefore(CmDate::julianFromDayMonthYear(1, 11, year), kSunday), 1,
                   0, 0);
}

bool CmTime::toString(String& text, int32 style) const {
    int32 day, month, year;
    getDate().getDayMonthYear(day, month, year);
    CFGregorianDate date{year,
                         static_cast<SInt8>(month),
                         static_cast<SInt8>(day),
                         static_cast<SInt8>(getHour()),
                         static_cast<SInt8>(getMinute()),
                         static_cast<double>(getRawSecond())};
    return formatLocalDate(text, date, kCFDateFormatterNoStyle,
                           style == 0 ? kCFDateFormatterShortStyle : kCFDateFormatterMediumStyle);
}

bool CmTime::fromString(const ConstString& text) {
    static const CFDateFormatterStyle kStyles[] = {
        kCFDateFormatterFullStyle, kCFDateFormatterLongStyle, kCFDateFormatterMediumStyle,
        kCFDateFormatterShortStyle, kCFDateFormatterNoStyle};
    CFStringRef string = text.toCFString();
    if (!string)
        return false;
    CFGregorianDate date;
    bool read = false;
    // The first style that reads the text wins, and date is used only after such a success.
    for (CFDateFormatterStyle style : kStyles) {
        read = parseLocalDate(string, kCFDateFormatterNoStyle, style, date);
        if (read)
            break;
    }
    // Released before the result is checked, so a text that no style reads does not leak the
    // string.
    CFRelease(string);
    if (!read)
        return false;
    auto second = static_cast<int32>(date.second);  // fractions dropped
    // The day 1 January 1970 stands for a missing date. 14:30 then becomes 14 * 3600 + 30 * 60 =
    // 52200, without a daylight-saving step.
    if (date.year == 1970 && date.month == 1 && date.day == 1) {
        // A time without a date: a time of day on the epoch day.
        seconds = countOf(CmDate::kEpochDay, date.hour, date.minute, second);
    } else {
        CmDate day(date.day, date.month, date.year);
        seconds = toStandardTime(countOf(day.getDayNumber(), date.hour, date.minute, second));
    }
    return true;
}

void CmTime::toDurationText(String& text, bool dropSeconds) const {
    text.assignText16(u"");
    // Passes the stored count, not the wall-clock one, so a duration never gains an hour from the
    // season its count would fall in.
    formatDurationText(text, seconds, dropSeconds);
}

bool CmTime::isEqual(const CmObject* other) const {
    const CmTime* same = UInt32Value::asClass<CmTime>(other);
    return same ? seconds == same->seconds : CmObject::isEqual(other);
}

int32 CmTime::compare(const CmObject* other) const {
    const CmTime* same = UInt32Value::asClass<CmTime>(other);
    return same ? UInt32Value::compare(seconds, same->seconds) : CmObject::compare(other);
}

uint32 CmTime::hash(uint32 size) const {
    // Hashes the same number that isEqual compares, so equal times get equal hashes for a given
    // table size.
    return UInt32Value::hash(seconds, size);
}

bool CmTime::save(FArchive& archive) {
    return UInt32Value::save(archive, seconds);
}

bool CmTime::load(FArchive& archive) {
    return UInt32Value::load(archive, seconds);
}

bool CmTime::saveAttributes(FAttributes& attributes) {
    // The wider signed type keeps counts above 2147483647, reached in January 1969, positive.
    return attributes.setInt64("Seconds", seconds);
}

bool CmTime::loadAttributes(FAttributes& attributes) {
    return attributes.getUInt32("Seconds", seconds);
}

CmTime* CmTime::clone() const {
    // Count selects the constructor that stores the number untouched; going through a date and
    // hour would apply the daylight-saving step.
    return new CmTime(Count{seconds});
}

int32 CmTime::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<ITime>(this, id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

int32 CmTime::getHour(int32& hour) {
    hour = getHour();
    return kResultOk;
}

int32 CmTime::getMinute(int32& minute) {
    minute = getMinute();
    return kResultOk;
}

int32 CmTime::getSecond(int32& second) {
    second = getRawSecond();
    return kResultOk;
}

int32 CmTime::setNow() {
    struct tm now;
    CmDate::getLocalNow(now);
    CmDate today(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
    // The struct tm holds wall-clock time, hence the conversion. It follows the built-in rules and
    // does not look at tm_isdst.
    seconds = toStandardTime(countOf(today.getDayNumber(), now.tm_hour, now.tm_min, now.tm_sec));
    return kResultOk;
}

int32 CmTime::getDate(FUnknown* date) {
    FObject* object = FObject::unknownToObject(date);
    if (!object)
        return kInvalidArgument;
    bool isDate = object->isOfClass(CmDate::kClassName, true);
    if (isDate)
        static_cast<CmDate*>(object)->setDayNumber(getDate().getDayNumber());
    // The reference is given back on both outcomes, and object is not touched afterwards; isDate
    // keeps the answer.
    object->dropReference();
    return isDate ? kResultOk : kInvalidArgument;
}

void formatDurationText(String& text, uint32 seconds, bool dropSeconds) {
    struct Part {
        uint32 count;
        TranslatedString& one;
        TranslatedString& many;
    };
    auto word = [](const Part& part) {
        // Only a count of exactly 1 takes the singular, so 0 gives "0 seconds".
        return TranslatedString::get(part.count == 1 ? part.one : part.many);
    };
    // This branch also covers 0, for which the loop below would skip every part and leave the text
    // empty.
    if (seconds <= 60) {
        Part part{seconds, CmTime::secondText, CmTime::secondsText};
        text.format16(u"%d %s", static_cast<int32>(seconds), word(part));
        return;
    }
    uint32 hours = seconds / 3600;
    // Seconds are dropped only beside hours: 3725 becomes "1 hour 2 minutes", but 125 stays "2
    // minutes 5 seconds".
    uint32 rest = hours > 0 && dropSeconds ? 0 : seconds % 60;
    const Part parts[3] = {{hours, CmTime::hourText, CmTime::hoursText},
                           {seconds % 3600 / 60, CmTime::minuteText, CmTime::minutesText},
                           {rest, CmTime::secondText, CmTime::secondsText}};
    text.assignText16(u"");
    String piece;
    for (const Part& part : parts) {
        if (part.count == 0)
            continue;
        piece.format16(u"%d %s", static_cast<int32>(part.count), word(part));
        // The blank goes before every part but the first one written, so a skipped part leaves no
        // double blank: 3605 gives "1 hour 5 seconds".
        if (!text.isEmpty())
            text.appendChar16(u' ');
        text.appendString(piece);
    }
}

}  // namespace Kestrovan
