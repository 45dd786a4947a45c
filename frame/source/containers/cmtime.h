// CmTime: a point in local time held as unsigned seconds since the framework's
// epoch, 1 January 1901 00:00:00 (the largest count is 6 February 2037
// 06:28:15). The count is in local standard time: a wall-clock time in
// daylight-saving time is stored one hour lower, and the hour, minute and day
// are read back with that hour added again. Daylight-saving time follows the
// built-in rules below whenever the local time zone has daylight-saving time at
// all. Formats and reads times of day in the user's locale, writes durations
// in words, compares and hashes by the count, persists in both forms
// ("Seconds" in attribute trees) and serves components as ITime.
#pragma once

#include "base/fstring.h"
#include "containers/cmdate.h"
#include "containers/cmobject.h"
#include "containers/itime.h"

namespace Kestrovan {

struct TranslatedString;

class CmTime : public CmObject, public ITime {
    CMCLASS(CmTime, CmObject)

public:
    static constexpr uint32 kSecondsPerDay = 86400;
    static constexpr uint32 kSecondsPerHour = 3600;

    // Count 0.
    CmTime() = default;
    // The seconds of a time of day, without a date and without any
    // daylight-saving step.
    CmTime(int32 hour, int32 minute, int32 second);
    // A wall-clock time on a date: one hour less when it lies in
    // daylight-saving time.
    CmTime(const CmDate& date, int32 hour, int32 minute, int32 second);
    // The day of the date with the wall-clock time of day of the other time,
    // then the daylight-saving step.
    CmTime(const CmDate& date, const CmTime& timeOfDay);

    // The count of a date and time of day taken as they are, with no
    // daylight-saving step.
    static CmTime CmTimeUnadjusted(const CmDate& date, int32 hour, int32 minute, int32 second);
    // The wall-clock count of another time: its count, one hour more when it
    // lies in daylight-saving time.
    static CmTime CmTimeLocal(const CmTime& other);

    static FObject* create();

    uint32 getSeconds() const { return seconds; }
    void setSeconds(uint32 count) { seconds = count; }

    // The calendar day, hour (0-23) and minute (0-59) of the wall clock.
    CmDate getDate() const;
    int32 getHour() const;
    int32 getMinute() const;
    // Minute and second of the count as it is.
    int32 getRawMinute() const;
    int32 getRawSecond() const;

    bool isDaylightSaving() const { return isDaylightSaving(seconds); }
    // Whether a count lies in daylight-saving time: never when the local time
    // zone has none; otherwise from its year's start (inclusive) to its end.
    static bool isDaylightSaving(uint32 count);
    // The counts at which daylight-saving time starts and ends in a year. It
    // starts at 02:00 on the first Sunday of April from 1987 on, the last
    // Sunday of April before that, on 6 January in 1974 and 23 February in
    // 1975; it ends at 01:00 standard time (02:00 wall-clock time) on the last
    // Sunday of October.
    static uint32 daylightSavingStart(int32 year);
    static uint32 daylightSavingEnd(int32 year);

    // The wall-clock time of day in the user's locale, without the date:
    // style 0 short, any other medium. False, with the text emptied, when the
    // locale's formatter fails.
    bool toString(String& text, int32 style) const;
    // Reads a time in the locale's time styles, full, long, medium, short and
    // none in turn. A time without a date is a time of day (a count below one
    // day); with a date it is a wall-clock time on that day. False, with the
    // count unchanged, when no style reads the text.
    bool fromString(const ConstString& text);
    // The count as a duration in words ("1 hour 2 minutes 5 seconds").
    void toDurationText(String& text, bool dropSeconds) const;

    // CmObject: equal, ordered and hashed by count with other times.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override;
    // The count as uint32 through the archive's stream.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // The integer attribute "Seconds"; loading fails (the count unchanged)
    // when it is missing.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    CmTime* clone() const override;

    // FUnknown: the ITime ID gives the ITime part.
    int32 getInterface(const FUID& id, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // ITime
    int32 getHour(int32& hour) override;
    int32 getMinute(int32& minute) override;
    int32 getSecond(int32& second) override;
    int32 setNow() override;
    int32 getDate(FUnknown* date) override;

    // The unit words of duration texts ("hour", "hours", "minute", "minutes",
    // "second", "seconds"), translated on their first use.
    static TranslatedString hourText;
    static TranslatedString hoursText;
    static TranslatedString minuteText;
    static TranslatedString minutesText;
    static TranslatedString secondText;
    static TranslatedString secondsText;

private:
    struct Count {
        uint32 value;
    };
    explicit CmTime(Count count) : seconds(count.value) {}

    // Seconds of a day number and a time of day, without any step.
    static uint32 countOf(uint32 dayNumber, int32 hour, int32 minute, int32 second);
    // A wall-clock count in standard time.
    static uint32 toStandardTime(uint32 wallClock);
    // The count with the daylight-saving hour added back.
    uint32 wallClockCount() const;

    uint32 seconds = 0;
};

// Replaces the text by the duration in words with the translated unit words of
// CmTime: up to 60 seconds "%d %s" in seconds ("1 second", "60 seconds");
// longer ones as hours (all of them, days included), minutes of the hour and
// seconds of the minute, each part that is not 0 as "%d %s" with the singular
// word for 1, joined by blanks ("1 hour 2 minutes 5 seconds"). dropSeconds
// leaves the seconds out when there are hours.
void formatDurationText(String& text, uint32 seconds, bool dropSeconds);

}  // namespace Kestrovan
