// Runs the platform clock faster while a test needs long waits to pass
// quickly, and measures stretches of clock time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "mach/platformclock.h"

// Sets the clock's scale for its own lifetime; CTest runs the test programs
// with KESTROVAN_TEST=1, without which the clock refuses.
class ClockScale {
public:
    explicit ClockScale(double factor) {
        EXPECT_TRUE(PlatformClock::setScale(factor))
            << "run the test under CTest (KESTROVAN_TEST=1)";
    }
    ~ClockScale() { PlatformClock::setScale(1.0); }
    ClockScale(const ClockScale&) = delete;
    ClockScale& operator=(const ClockScale&) = delete;
};

// Milliseconds of clock time since it was made.
class ClockStopwatch {
public:
    ClockStopwatch() : start(PlatformClock::now()) {}
    double milliseconds() const { return (PlatformClock::now() - start) / 1e6; }

    // Expects that at least the given time has passed, and not very much
    // more.
    void expectAbout(double expected) const {
        double passed = milliseconds();
        EXPECT_GE(passed, expected);
        EXPECT_LT(passed, expected + 2500.0);
    }

private:
    uint64_t start;
};
