// The time interface through which components read a point in local time.
// Results: 0 for success.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class ITime : public FUnknown {
public:
    static constexpr FUID iid{0xAB108A08, 0x4C06492A, 0xB99ED679, 0x43466024};

    // Hour 0-23 and minute 0-59 of the wall clock, second 0-59.
    virtual int32 getHour(int32& hour) = 0;
    virtual int32 getMinute(int32& minute) = 0;
    virtual int32 getSecond(int32& second) = 0;
    // The current local time.
    virtual int32 setNow() = 0;
    // Sets a date object (a CmDate behind the interface) to the calendar day
    // of the time; 2 (kInvalidArgument), with nothing changed, for anything
    // else.
    virtual int32 getDate(FUnknown* date) = 0;

protected:
    ~ITime() = default;
};

}  // namespace Kestrovan
