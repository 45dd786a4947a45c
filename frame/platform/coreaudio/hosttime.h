// The host clock: the time base of MIDI packet time stamps.
//
// Host time counts ticks of the platform clock (CLOCK_MONOTONIC, see
// mach/platformclock.h). A tick is one nanosecond in the program; in a test
// program (KESTROVAN_TEST=1) it is 125/3 ns, so that code which takes host
// time for nanoseconds without converting fails its tests. Always convert.
#pragma once

#include <cstdint>

// Ticks of the host clock now.
uint64_t AudioGetCurrentHostTime();
// Ticks per second of the host clock.
double AudioGetHostClockFrequency();
// Conversions between host ticks and nanoseconds; both saturate at the
// largest 64-bit value instead of wrapping.
uint64_t AudioConvertHostTimeToNanos(uint64_t hostTime);
uint64_t AudioConvertNanosToHostTime(uint64_t nanos);
