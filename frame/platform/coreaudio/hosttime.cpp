/*
 * Converts between host ticks and nanoseconds through one tick length, kept as a fraction in an
 * atomic word that the test control can replace. The current host time is the platform clock's
 * nanosecond reading sent through the same conversion, so readings and conversions agree while the
 * tick stays unchanged.
 */
#include "coreaudio/hosttime.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "coreaudio/hosttimetestcontrol.h"
#include "mach/platformclock.h"

namespace {

bool inTestProgram() {
    const char* value = std::getenv("KESTROVAN_TEST");
    return value && std::strcmp(value, "1") == 0;
}

// One tick is tickNumer/tickDenom nanoseconds, packed into one word so that
// a reader never sees half of a change.
std::atomic<uint64_t>& tick() {
    static std::atomic<uint64_t> value(inTestProgram() ? (uint64_t(125) << 32) | 3
                                                       : (uint64_t(1) << 32) | 1);
    return value;
}

uint64_t scaled(uint64_t value, uint64_t multiply, uint64_t divide) {
    // The product cannot overflow 128 bits, since the multiplier comes from a 32-bit part. The
    // division rounds down: at 125/3, 100 ns becomes 300 / 125 = 2 ticks.
    unsigned __int128 result = (unsigned __int128)value * multiply / divide;
    if (result > std::numeric_limits<uint64_t>::max())
        return std::numeric_limits<uint64_t>::max();
    return uint64_t(result);
}

}  // namespace

uint64_t AudioGetCurrentHostTime() {
    return AudioConvertNanosToHostTime(PlatformClock::now());
}

double AudioGetHostClockFrequency() {
    uint32_t numer = 1, denom = 1;
    AudioHostTimeGetTick(&numer, &denom);
    // A tick of 125/3 ns gives 1e9 * 3 / 125 = 24,000,000 ticks per second.
    return 1e9 * denom / numer;
}

uint64_t AudioConvertHostTimeToNanos(uint64_t hostTime) {
    uint32_t numer = 1, denom = 1;
    AudioHostTimeGetTick(&numer, &denom);
    return scaled(hostTime, numer, denom);
}

uint64_t AudioConvertNanosToHostTime(uint64_t nanos) {
    uint32_t numer = 1, denom = 1;
    AudioHostTimeGetTick(&numer, &denom);
    return scaled(nanos, denom, numer);
}

bool AudioHostTimeSetTickForTesting(uint32_t numer, uint32_t denom) {
    if (!inTestProgram() || numer == 0 || denom == 0)
        return false;
    tick().store((uint64_t(numer) << 32) | denom);
    return true;
}

void AudioHostTimeGetTick(uint32_t* numer, uint32_t* denom) {
    uint64_t value = tick().load();
    if (numer)
        *numer = uint32_t(value >> 32);
    if (denom)
        *denom = uint32_t(value);
}
