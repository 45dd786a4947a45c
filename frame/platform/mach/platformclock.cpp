/*
 * Reads CLOCK_MONOTONIC and turns it into clock time through one shared anchor. now() converts
 * from real to clock time; deadlineAfter converts a stretch the other way, and sleep and timed
 * condition waits use its absolute instants. setScale and advance move the anchor under gMutex,
 * and later readings follow it.
 */
#include "mach/platformclock.h"

#include <errno.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000;

uint64_t realNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * kNanosecondsPerSecond +
           static_cast<uint64_t>(t.tv_nsec);
}

// Clock time is anchored at the last change of the scale: at real time
// `real` it read `clock`, and since then it has run `scale` times as fast.
struct Anchor {
    uint64_t real = 0;
    uint64_t clock = 0;
    double scale = 1.0;

    // With real 100, clock 500 and scale 10, real time 130 gives 500 + 30 * 10 = 800. A scale of
    // exactly 1 stays in integers and loses no precision.
    uint64_t clockAt(uint64_t realTime) const {
        uint64_t passed = realTime - real;
        if (scale == 1.0)
            return clock + passed;
        return clock + static_cast<uint64_t>(static_cast<long double>(passed) * scale);
    }
};

std::mutex gMutex;
Anchor gAnchor;

Anchor currentAnchor() {
    std::lock_guard<std::mutex> guard(gMutex);
    return gAnchor;
}

bool isTestProgram() {
    const char* flag = std::getenv("KESTROVAN_TEST");
    return flag && std::strcmp(flag, "1") == 0;
}

}  // namespace

uint64_t PlatformClock::now() {
    // The anchor is copied before real time is read, so the time passed since it cannot come out
    // negative.
    return currentAnchor().clockAt(realNow());
}

timespec PlatformClock::deadlineAfter(uint64_t nanoseconds) {
    double scale = getScale();
    uint64_t real = nanoseconds;
    if (scale != 1.0) {
        long double scaled = static_cast<long double>(nanoseconds) / scale;
        real = scaled >= static_cast<long double>(std::numeric_limits<uint64_t>::max() / 2)
                   ? std::numeric_limits<uint64_t>::max() / 2
                   : static_cast<uint64_t>(scaled);
    }
    uint64_t start = realNow();
    // The end is capped at half the unsigned range; comparing with the room left keeps start +
    // real from overflowing.
    uint64_t end = real > std::numeric_limits<uint64_t>::max() / 2 - start
                       ? std::numeric_limits<uint64_t>::max() / 2
                       : start + real;
    timespec deadline;
    uint64_t seconds = end / kNanosecondsPerSecond;
    if (seconds > static_cast<uint64_t>(std::numeric_limits<time_t>::max()))
        seconds = static_cast<uint64_t>(std::numeric_limits<time_t>::max());
    deadline.tv_sec = static_cast<time_t>(seconds);
    deadline.tv_nsec = static_cast<long>(end % kNanosecondsPerSecond);
    return deadline;
}

int PlatformClock::initCondition(pthread_cond_t* condition) {
    pthread_condattr_t attributes;
    int result = pthread_condattr_init(&attributes);
    if (result != 0)
        return result;
    // A condition variable measures CLOCK_REALTIME by default, which does not match
    // deadlineAfter's instants.
    result = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    if (result == 0)
        result = pthread_cond_init(condition, &attributes);
    pthread_condattr_destroy(&attributes);
    return result;
}

void PlatformClock::sleep(uint64_t nanoseconds) {
    timespec deadline = deadlineAfter(nanoseconds);
    // The deadline is absolute, so a sleep resumed after a signal does not grow longer.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

double PlatformClock::getScale() {
    return currentAnchor().scale;
}

bool PlatformClock::setScale(double factor) {
    if (!isTestProgram() || !std::isfinite(factor) || factor <= 0)
        return false;
    std::lock_guard<std::mutex> guard(gMutex);
    uint64_t real = realNow();
    // Read with the old scale first, so the clock runs on without a jump. From an anchor at 0 with
    // scale 1, a change to 10 at real time 100 stores clock 100; real time 110 then reads 200, not
    // 1100.
    gAnchor.clock = gAnchor.clockAt(real);
    gAnchor.real = real;
    gAnchor.scale = factor;
    return true;
}

bool PlatformClock::advance(uint64_t nanoseconds) {
    if (!isTestProgram())
        return false;
    std::lock_guard<std::mutex> guard(gMutex);
    uint64_t real = realNow();
    gAnchor.clock = gAnchor.clockAt(real) + nanoseconds;
    gAnchor.real = real;
    return true;
}
