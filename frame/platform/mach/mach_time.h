// The kernel's time base: the platform clock in nanoseconds.
#pragma once

#include <cstdint>

#include "mach/mach_types.h"

struct mach_timebase_info_data_t {
    uint32_t numer;
    uint32_t denom;
};
typedef mach_timebase_info_data_t* mach_timebase_info_t;

// Ticks of the platform clock (see platformclock.h); one tick is one
// nanosecond, so the time base is 1/1.
uint64_t mach_absolute_time();
kern_return_t mach_timebase_info(mach_timebase_info_t info);
