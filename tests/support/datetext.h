// Helpers of the date and time tests: dates as "d.m.yyyy" and 16-bit texts as
// plain ASCII for comparisons.
#pragma once

#include <string>

#include "containers/cmdate.h"

namespace KestrovanTest {

inline std::string dmy(const Kestrovan::CmDate& date) {
    int32 day, month, year;
    date.getDayMonthYear(day, month, year);
    return std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year);
}

// The text with the narrow and the plain no-break space, which locales put
// into their formats, as spaces; every other unit as its low byte.
inline std::string asciiOf(const char16* text) {
    std::string result;
    for (; text && *text; text++)
        result += *text == 0x202F || *text == 0xA0 ? ' ' : static_cast<char>(*text);
    return result;
}

}  // namespace KestrovanTest
