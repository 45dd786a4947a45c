// The one clock behind every sleep and timed wait of the runtime.
//
// It counts CLOCK_MONOTONIC time. A test program may run it faster by a scale
// factor, so that the long pauses and time-outs of the program pass in a
// fraction of the time: with a scale of 10, a wait of 1.5 s of clock time
// takes 150 ms. The program never changes the scale; a request to change it
// outside a test program (one run with KESTROVAN_TEST=1 in its environment, as
// CTest does) is refused.
#pragma once

#include <pthread.h>
#include <time.h>

#include <cstdint>

class PlatformClock {
public:
    // Nanoseconds of clock time since an arbitrary start; never goes back,
    // also across changes of the scale.
    static uint64_t now();

    // The CLOCK_MONOTONIC instant by which the given stretch of clock time
    // will have passed: the deadline for pthread_cond_timedwait on a
    // condition made by initCondition, or for clock_nanosleep.
    static timespec deadlineAfter(uint64_t nanoseconds);

    // Makes a condition variable whose timed waits take deadlineAfter's
    // instants. Answers the pthread result.
    static int initCondition(pthread_cond_t* condition);

    // Blocks the calling thread for the given stretch of clock time.
    static void sleep(uint64_t nanoseconds);

    static double getScale();
    // Test programs only: sets the factor by which the clock runs faster
    // than real time (greater than 0; 1 is real time). Waits already under
    // way keep their deadline. False, and nothing changes, outside a test
    // program or for a factor that is not a finite positive number.
    static bool setScale(double factor);
    // Test programs only: moves the clock forward at once by the given
    // stretch (it never goes back), so that a test can see what happens when
    // counts derived from the clock wrap. Waits already under way keep their
    // deadline. False, and nothing changes, outside a test program.
    static bool advance(uint64_t nanoseconds);
};
