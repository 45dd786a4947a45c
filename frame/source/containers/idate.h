// The date interfaces through which components read and change a calendar
// date. Results: 0 for success, 1 for a refused change (the date is then as
// it was).
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IDate : public FUnknown {
public:
    static constexpr FUID iid{0x4EB6B471, 0x20754DB3, 0xB0734209, 0xEC3F24C1};

    // Day of the month 1-31, month 1-12, full year.
    virtual int32 getDay(int32& day) = 0;
    virtual int32 getMonth(int32& month) = 0;
    virtual int32 getYear(int32& year) = 0;
    // Today's local date.
    virtual int32 setToday() = 0;
    // The localised text of the date in a style (1 medium, 2 long, any other
    // short) into a buffer of kTextCapacity units: at most 127 characters and
    // a terminating zero. 1 when no text could be made.
    virtual int32 getText(int32 style, char16* buffer) = 0;

    static constexpr int32 kTextCapacity = 128;

protected:
    ~IDate() = default;
};

class IDateModifier : public IDate {
public:
    static constexpr FUID iid{0x7B671324, 0x77274BAC, 0xB4784F83, 0xADA71F13};

    // Keeps month and year; 1 for day 0 or a day past the end of the month.
    virtual int32 setDay(int32 day) = 0;
    // Keeps day and year; 1 for a month outside 1-12. When the day does not
    // exist in the new month the date becomes "no date" (day number 0), with
    // result 0.
    virtual int32 setMonth(int32 month) = 0;
    // Keeps day and month (years 0-99 mean 1900-1999); 1 when the day does not
    // exist in that month of the new year (29 February in a common year).
    virtual int32 setYear(int32 year) = 0;

protected:
    ~IDateModifier() = default;
};

}  // namespace Kestrovan
