/*
 * Runs the program's clock at changed speeds and checks that sleeps, deadlines and the Mach time
 * calls follow it. Scale and jumps belong to the whole process, so tests that change them have to
 * leave a usable state for the next one. Real time is read from the standard steady clock, so that
 * clock time and real time can be compared.
 */
#include "mach/platformclock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "mach/mach_time.h"
#include "support/clockscale.h"

namespace {

double realMilliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

}  // namespace

TEST(PlatformClock, ScaledSleepPassesTheFullClockTimeInAFractionOfRealTime) {
    SKIP_UNLESS_CLOCK_SCALES();
    ClockScale fast(20);
    auto realStart = std::chrono::steady_clock::now();
    ClockStopwatch clock;
    // At scale 20 these 2 s last about 100 ms, so the limit of 1000 ms leaves ample room for a
    // slow machine.
    PlatformClock::sleep(2000000000ull);  // 2 s of clock time
    clock.expectAbout(2000);
    EXPECT_LT(realMilliseconds(realStart), 1000.0);
}

TEST(PlatformClock, NeverGoesBackAcrossScaleChanges) {
    SKIP_UNLESS_CLOCK_SCALES();
    uint64_t last = PlatformClock::now();
    // Slowing down is the hard case: if the clock were just real time multiplied by the factor, 10
    // s would read 500 s at 50 and fall back to 10 s at 1. The last factor restores normal speed.
    for (double factor : {50.0, 1.0, 0.5, 8.0, 1.0}) {
        ASSERT_TRUE(PlatformClock::setScale(factor));
        for (int i = 0; i < 1000; i++) {
            uint64_t now = PlatformClock::now();
            ASSERT_GE(now, last);
            last = now;
        }
    }
    EXPECT_EQ(1.0, PlatformClock::getScale());
}

TEST(PlatformClock, RefusesScaleOutsideTestProgramsAndForBadFactors) {
    for (double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(PlatformClock::setScale(bad)) << bad;
    SKIP_UNLESS_CLOCK_SCALES();
    // Without this variable even a valid factor is refused. It has to be set again afterwards,
    // since it applies to the whole process and later tests depend on it.
    unsetenv("KESTROVAN_TEST");
    EXPECT_FALSE(PlatformClock::setScale(4.0));
    setenv("KESTROVAN_TEST", "1", 1);
    EXPECT_EQ(1.0, PlatformClock::getScale());
}

TEST(PlatformClock, DeadlinesAreCountedOnTheMonotonicClock) {
    SKIP_UNLESS_CLOCK_SCALES();
    ClockScale fast(10);
    timespec before;
    clock_gettime(CLOCK_MONOTONIC, &before);
    timespec deadline = PlatformClock::deadlineAfter(10000000000ull);  // 10 s of clock time
    // The nanosecond difference may be negative and still add up: from 5.9 s to 7.1 s is 2 - 0.8 =
    // 1.2 s. Here 10 s of clock time at scale 10 should give about 1 s.
    double seconds = (deadline.tv_sec - before.tv_sec) + (deadline.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_GE(seconds, 0.99);
    EXPECT_LT(seconds, 1.5);
    // A time-out far beyond any wait gives a valid deadline, not an overflow.
    timespec far = PlatformClock::deadlineAfter(std::numeric_limits<uint64_t>::max());
    EXPECT_GT(far.tv_sec, before.tv_sec);
    EXPECT_LT(far.tv_nsec, 1000000000L);
}

TEST(MachTime, AbsoluteTimeIsTheClockInNanoseconds) {
    mach_timebase_info_data_t info{0, 0};
    EXPECT_EQ(KERN_SUCCESS, mach_timebase_info(&info));
    EXPECT_EQ(1u, info.numer);
    EXPECT_EQ(1u, info.denom);
    EXPECT_EQ(KERN_INVALID_ARGUMENT, mach_timebase_info(nullptr));
    uint64_t a = mach_absolute_time();
    PlatformClock::sleep(5000000);
    uint64_t b = mach_absolute_time();
    // With a timebase of 1/1 a tick is a nanosecond, so a sleep of 5 ms must add at least 5000000.
    EXPECT_GE(b - a, 5000000u);
}

TEST(PlatformClock, AdvancesAtOnceInTestProgramsOnly) {
    SKIP_UNLESS_CLOCK_SCALES();
    uint64_t before = PlatformClock::now();
    ASSERT_TRUE(PlatformClock::advance(3600ull * 1000000000ull));
    uint64_t after = PlatformClock::now();
    EXPECT_GE(after - before, 3600ull * 1000000000ull);
    // The extra second allows for time that really passes between the two readings.
    EXPECT_LT(after - before, 3601ull * 1000000000ull);
    // A wait started now still takes its own time, not the jump's.
    ClockStopwatch watch;
    PlatformClock::sleep(20000000ull);
    watch.expectAbout(20);

    unsetenv("KESTROVAN_TEST");
    EXPECT_FALSE(PlatformClock::advance(1000000000ull));
    setenv("KESTROVAN_TEST", "1", 1);
    EXPECT_LT(PlatformClock::now() - after, 3ull * 1000000000ull);
}
