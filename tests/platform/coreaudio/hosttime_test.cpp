/*
 * Checks the conversion between host clock ticks and nanoseconds, where one tick lasts numer/denom
 * nanoseconds. The tick is shared by the whole program, so the fixture reads it before a test and
 * puts it back afterwards. Tests that need a certain tick ask the setter first and skip themselves
 * when it refuses.
 */
#include "coreaudio/hosttime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "coreaudio/hosttimetestcontrol.h"

// Restores the tick a test program starts with.
class HostTime : public ::testing::Test {
protected:
    void SetUp() override { AudioHostTimeGetTick(&numer, &denom); }
    void TearDown() override { AudioHostTimeSetTickForTesting(numer, denom); }
    uint32_t numer = 0, denom = 0;
};

TEST_F(HostTime, ATickIsNotOneNanosecondInATestProgram) {
    if (!AudioHostTimeSetTickForTesting(numer, denom))
        GTEST_SKIP() << "the tick is one nanosecond outside CTest (KESTROVAN_TEST=1)";
    EXPECT_EQ(125u, numer);
    EXPECT_EQ(3u, denom);
    // 125,000,000 ns times 3/125 is 3,000,000 ticks, and a second holds 24 million.
    EXPECT_EQ(3'000'000u, AudioConvertNanosToHostTime(125'000'000));
    EXPECT_EQ(125'000'000u, AudioConvertHostTimeToNanos(3'000'000));
    EXPECT_DOUBLE_EQ(24e6, AudioGetHostClockFrequency());
}

TEST_F(HostTime, ConversionsFollowTheTickBothWays) {
    if (!AudioHostTimeSetTickForTesting(1, 1))
        GTEST_SKIP() << "the tick changes only under CTest (KESTROVAN_TEST=1)";
    EXPECT_EQ(2'500'000'000u, AudioConvertNanosToHostTime(2'500'000'000));
    ASSERT_TRUE(AudioHostTimeSetTickForTesting(125, 3));
    uint64_t host = AudioConvertNanosToHostTime(2'500'000'000);
    EXPECT_EQ(60'000'000u, host);
    EXPECT_EQ(2'500'000'000u, AudioConvertHostTimeToNanos(host));
    // A zero on either side gives no usable ratio.
    EXPECT_FALSE(AudioHostTimeSetTickForTesting(0, 1));
    EXPECT_FALSE(AudioHostTimeSetTickForTesting(1, 0));
}

TEST_F(HostTime, ConversionsSaturateInsteadOfWrapping) {
    if (!AudioHostTimeSetTickForTesting(125, 3))
        GTEST_SKIP() << "the tick changes only under CTest (KESTROVAN_TEST=1)";
    // Times 125/3 this is about 21 times the largest value, so the result stays at the limit.
    EXPECT_EQ(std::numeric_limits<uint64_t>::max(),
              AudioConvertHostTimeToNanos(std::numeric_limits<uint64_t>::max() / 2));
}

TEST_F(HostTime, CurrentHostTimeNeverGoesBack) {
    uint64_t before = AudioGetCurrentHostTime();
    uint64_t after = AudioGetCurrentHostTime();
    // Equal readings are allowed, as two calls may fall within one tick.
    EXPECT_GT(before, 0u);
    EXPECT_GE(after, before);
}
