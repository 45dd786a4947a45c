// Gregorian dates in a time zone, on ICU's calendar.
#include <unicode/gregocal.h>

#include <cmath>
#include <memory>

#include "corefoundation/cfdate.h"
#include "corefoundation/cftimezoneobject.h"

namespace {

const double kMillisecondsPerSecond = 1000.0;

// A proleptic Gregorian calendar in the zone (GMT for null); null when ICU
// cannot make one.
std::unique_ptr<icu::GregorianCalendar> calendarIn(CFTimeZoneRef tz) {
    UErrorCode error = U_ZERO_ERROR;
    // The calendar takes ownership of the zone it is given, so it gets a clone and the time zone
    // object keeps its own.
    icu::TimeZone* zone = tz ? tz->zone->clone() : icu::TimeZone::getGMT()->clone();
    if (!zone)
        return nullptr;
    std::unique_ptr<icu::GregorianCalendar> calendar(new icu::GregorianCalendar(zone, error));
    if (U_FAILURE(error))
        return nullptr;
    // Without this, ICU switches to the Julian calendar for dates before October 1582.
    calendar->setGregorianChange(U_DATE_MIN, error);
    return U_SUCCESS(error) ? std::move(calendar) : nullptr;
}

}  // namespace

CFAbsoluteTime CFGregorianDateGetAbsoluteTime(CFGregorianDate gdate, CFTimeZoneRef tz) {
    std::unique_ptr<icu::GregorianCalendar> calendar = calendarIn(tz);
    if (!calendar)
        return 0.0;
    // A new calendar holds the current time; clearing it keeps the present seconds and
    // milliseconds, which are not set below, out of the result.
    calendar->clear();
    // The extended year needs no era: 0 is 1 BC and -1 is 2 BC.
    calendar->set(UCAL_EXTENDED_YEAR, gdate.year);
    // ICU counts months from 0, so January, 1 in the date, becomes 0.
    calendar->set(UCAL_MONTH, gdate.month - 1);
    calendar->set(UCAL_DATE, gdate.day);
    calendar->set(UCAL_HOUR_OF_DAY, gdate.hour);
    calendar->set(UCAL_MINUTE, gdate.minute);
    UErrorCode error = U_ZERO_ERROR;
    UDate moment = calendar->getTime(error);
    if (U_FAILURE(error))
        return 0.0;
    // The seconds are added to the minute's moment, so any count carries over.
    return moment / kMillisecondsPerSecond - kCFAbsoluteTimeIntervalSince1970 + gdate.second;
}

CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef tz) {
    CFGregorianDate date{2001, 1, 1, 0, 0, 0.0};
    std::unique_ptr<icu::GregorianCalendar> calendar = calendarIn(tz);
    if (!calendar)
        return date;
    double seconds = at + kCFAbsoluteTimeIntervalSince1970;
    // floor keeps the fraction non-negative before 1970 as well: -0.25 splits into -1 and 0.75,
    // which in GMT reads as second 59.75 of the minute before.
    double wholeSeconds = std::floor(seconds);
    UErrorCode error = U_ZERO_ERROR;
    calendar->setTime(wholeSeconds * kMillisecondsPerSecond, error);
    int32_t year = calendar->get(UCAL_EXTENDED_YEAR, error);
    int32_t month = calendar->get(UCAL_MONTH, error);
    int32_t day = calendar->get(UCAL_DATE, error);
    int32_t hour = calendar->get(UCAL_HOUR_OF_DAY, error);
    int32_t minute = calendar->get(UCAL_MINUTE, error);
    int32_t second = calendar->get(UCAL_SECOND, error);
    // ICU calls do nothing once error is set, so one check covers them all; on failure the caller
    // gets 1 January 2001 00:00.
    if (U_FAILURE(error))
        return date;
    date.year = year;
    date.month = static_cast<SInt8>(month + 1);
    date.day = static_cast<SInt8>(day);
    date.hour = static_cast<SInt8>(hour);
    date.minute = static_cast<SInt8>(minute);
    date.second = second + (seconds - wholeSeconds);
    return date;
}
