// CmDate: a calendar date held as its Julian day number in the Gregorian
// calendar (2415386 is 1 January 1901); day number 0 means "no date", which
// every constructor and setter given an impossible date produces. Converts
// between day numbers and day, month and year, knows the English month and
// weekday names, formats and reads dates in the user's locale, compares and
// hashes by day number, persists in both forms ("Julian" in attribute trees)
// and serves components as IDate and IDateModifier.
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"
#include "containers/idate.h"

struct tm;

namespace Kestrovan {

class CmDate : public CmObject, public IDateModifier {
    CMCLASS(CmDate, CmObject)

public:
    // The day number of 1 January 1901, the framework's epoch day.
    static constexpr uint32 kEpochDay = 2415386;

    // No date.
    CmDate() = default;
    explicit CmDate(int32 dayNumber) : julian(static_cast<uint32>(dayNumber)) {}
    // Day, month 1-12 and year as julianFromDayMonthYear reads them; 0 when
    // impossible.
    CmDate(int32 day, int32 month, int32 year);
    // The month by its English name (monthFromName).
    CmDate(int32 day, const char16* monthName, int32 year);
    // Day dayOfYear of a year, 1 being 1 January; the day is not checked
    // against the year's length. Year 0 counts days from 1 January 1901 (day 0
    // is that day); years 1 to 100 stand for 1901 to 2000; any other year is
    // itself.
    CmDate(int32 dayOfYear, int32 year);
    // The latest day strictly before the date that falls on the named weekday
    // (one to seven days earlier); no date when the name is no weekday or the
    // date is no date.
    CmDate(const CmDate& date, const char16* weekdayName);

    static FObject* create();

    uint32 getDayNumber() const { return julian; }
    void setDayNumber(uint32 dayNumber) { julian = dayNumber; }

    // Computed from the day number, which the caller has checked for 0.
    int32 getDay() const;
    int32 getMonth() const;
    int32 getYear() const;
    void getDayMonthYear(int32& day, int32& month, int32& year) const;

    // The day number of a date, 0 when impossible: day 0 or past the month's
    // end (leap years counted), a month outside 1-12. Years 0 to 99 mean 1900
    // to 1999; any other year is itself.
    static uint32 julianFromDayMonthYear(int32 day, int32 month, int32 year);
    // The inverse, for a day number other than 0.
    static void dayMonthYearFromJulian(uint32 dayNumber, int32& day, int32& month, int32& year);
    // The last day strictly before dayNumber that is a weekday (1 Monday to
    // 7 Sunday); 0 for a weekday out of range or day number 0.
    static uint32 weekdayBefore(uint32 dayNumber, int32 weekday);

    // 1-7 (Monday to Sunday) and 1-12 for English names in any mix of case;
    // 0 for anything else.
    static int32 weekdayFromName(const char16* name);
    static int32 monthFromName(const char16* name);
    // The mixed-case name; null outside 1-7 and 1-12.
    static const char16* dayName(int32 weekday);
    static const char16* monthName(int32 month);
    static bool isLeapYear(int32 year);
    // The length of a month of a full year; 0 for a month outside 1-12.
    static int32 daysInMonth(int32 month, int32 year);

    // The local time of the system clock, the year counted from 1900 as the C
    // library counts it. When the clock's time cannot be broken down, the
    // moment one second after 1 January 1970 is used.
    static void getLocalNow(struct tm& now);

    // The date's text in the user's locale: style 1 medium, 2 long, any other
    // short. False, with the text emptied, for no date or when the locale's
    // formatter fails.
    bool toString(String& text, int32 style) const;
    // Reads a date in the locale's short style; two-digit years read as 1900
    // to 1999. False, with the date unchanged, when the text is not a date.
    bool fromString(const char16* text);

    // CmObject: equal, ordered and hashed by day number with other dates.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override;
    // The day number as uint32 through the archive's stream.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // The integer attribute "Julian"; loading fails (the date unchanged) when
    // it is missing.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    CmDate* clone() const override;

    // FUnknown: both date interface IDs give the IDateModifier part.
    int32 getInterface(const FUID& id, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // IDate
    int32 getDay(int32& day) override;
    int32 getMonth(int32& month) override;
    int32 getYear(int32& year) override;
    int32 setToday() override;
    int32 getText(int32 style, char16* buffer) override;
    // IDateModifier
    int32 setDay(int32 day) override;
    int32 setMonth(int32 month) override;
    int32 setYear(int32 year) override;

private:
    // The day number of a full year's date (no year rule), 0 when impossible.
    static uint32 julianFromFullDate(uint32 day, uint32 month, uint32 year);

    uint32 julian = 0;
};

}  // namespace Kestrovan
