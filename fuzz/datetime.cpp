// Dates and times: the first bytes give day, month and year numbers for the
// calendar arithmetic, the rest is text read as a date and as a time in the
// locale's styles and written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "containers/cmdate.h"
#include "containers/cmtime.h"
#include "fuzzinput.h"

using namespace Kestrovan;

namespace {

int32 int32Of(KestrovanFuzz::Input& input) {
    uint32 value = 0;
    for (int32 i = 0; i < 4; i++) value = (value << 8) | input.byte();
    return static_cast<int32>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    int32 day = int32Of(input);
    int32 month = int32Of(input);
    int32 year = int32Of(input);
    CmDate byDay(day, month, year);
    CmDate byDayOfYear(day, year);
    int32 d = 0, m = 0, y = 0;
    CmDate::dayMonthYearFromJulian(byDay.getDayNumber(), d, m, y);
    CmDate::dayMonthYearFromJulian(static_cast<uint32>(month), d, m, y);
    CmDate::daysInMonth(month, year);
    String text;
    byDayOfYear.toString(text, day & 3);
    std::u16string typed = input.text16();
    CmDate date;
    date.fromString(typed.c_str());
    CmTime time;
    time.fromString(String(typed.c_str()));
    time.toString(text, month & 3);
    time.toDurationText(text, year & 1);
    return 0;
}
