// Absolute time: seconds since 1 January 2001 00:00 GMT.
#pragma once

#include "corefoundation/cfbase.h"

typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

// Seconds between 1 January 1970 and 1 January 2001.
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

// The wall-clock time read once, at the first call, and carried on by the
// monotonic clock: it never jumps when the system clock is set, so timers
// scheduled on it keep their periods.
CFAbsoluteTime CFAbsoluteTimeGetCurrent();
