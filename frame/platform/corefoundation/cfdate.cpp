/*
 * Reads the wall clock once as an anchor and adds the monotonic seconds that have passed since.
 */
#include "corefoundation/cfdate.h"

#include <time.h>

namespace {

double readClock(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Anchor {
    double wall = readClock(CLOCK_REALTIME) - kCFAbsoluteTimeIntervalSince1970;
    double monotonic = readClock(CLOCK_MONOTONIC);
};

}  // namespace

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
    static const Anchor anchor;
    // With an anchor of wall 100 and monotonic 40, a monotonic reading of 42.5 gives 102.5.
    return anchor.wall + (readClock(CLOCK_MONOTONIC) - anchor.monotonic);
}
