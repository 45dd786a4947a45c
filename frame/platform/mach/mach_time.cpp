/*
 * Ticks come from PlatformClock, so a test's scale or jump shows in them while the time base stays
 * 1/1.
 */
#include "mach/mach_time.h"

#include "mach/platformclock.h"

uint64_t mach_absolute_time() {
    return PlatformClock::now();
}

kern_return_t mach_timebase_info(mach_timebase_info_t info) {
    if (!info)
        return KERN_INVALID_ARGUMENT;
    info->numer = 1;
    info->denom = 1;
    return KERN_SUCCESS;
}
