// Absolute time: seconds since 1 January 2001 00:00 GMT; and the Gregorian
// calendar dates that it breaks down into in a time zone.
#pragma once

#include "corefoundation/cfbase.h"

typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;
typedef int8_t SInt8;
typedef int32_t SInt32;

// Seconds between 1 January 1970 and 1 January 2001.
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

// The wall-clock time read once, at the first call, and carried on by the
// monotonic clock: it never jumps when the system clock is set, so timers
// scheduled on it keep their periods.
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

struct CFTimeZoneObject;
typedef const CFTimeZoneObject* CFTimeZoneRef;

// A date and time of day in the Gregorian calendar (for every year, also those
// before its introduction): month 1-12, day 1-31, hour 0-23, minute 0-59.
struct CFGregorianDate {
    SInt32 year;
    SInt8 month;
    SInt8 day;
    SInt8 hour;
    SInt8 minute;
    double second;
};

// The moment at which the wall clock of the zone shows the date (a null zone is
// GMT). Fields out of their ranges carry over (month 13 is January of the next
// year); a wall-clock time that the zone skips (the hour lost when summer time
// starts) is read with the offset in force before the change.
CFAbsoluteTime CFGregorianDateGetAbsoluteTime(CFGregorianDate gdate, CFTimeZoneRef tz);
// The date the wall clock of the zone shows at the moment (a null zone is GMT).
CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef tz);
