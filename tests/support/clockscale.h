// Runs the platform clock faster while a test needs long waits to pass
// quickly, and measures stretches of clock time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "mach/platformclock.h"

// Runs the clock faster for its own lifetime. The clock accepts this only in
// a test program run by CTest (KESTROVAN_TEST=1); run by hand, the tests wait
// in real time.
class ClockScale {
public:
    explicit ClockScale(double factor) { PlatformClock::setScale(factor); }
    ~ClockScale() { PlatformClock::setScale(1.0); }
    ClockScale(const ClockScale&) = delete;
    ClockScale& operator=(const ClockScale&) = delete;
};

// Skips a test that needs a changeable clock when run outside CTest.
#define SKIP_UNLESS_CLOCK_SCALES()                           \
    if (!PlatformClock::setScale(PlatformClock::getScale())) \
    GTEST_SKIP() << "the clock's scale changes only under CTest (KESTROVAN_TEST=1)"

// Milliseconds of clock time since it was made.
class ClockStopwatch {
public:
    ClockStopwatch() : start(PlatformClock::now()) {}
    double milliseconds() const { return (PlatformClock::now() - start) / 1e6; }

    // Expects that at least the given time has passed, and not very much
    // more: the slack is 2.5 s of real time, however fast the clock runs, so
    // a loaded machine does not fail a wait that ended in time.
    void expectAbout(double expected) const {
        double passed = milliseconds();
        double scale = PlatformClock::getScale();
        EXPECT_GE(passed, expected);
        EXPECT_LT(passed, expected + 2500.0 * (scale > 1.0 ? scale : 1.0));
    }

private:
    uint64_t start;
};
