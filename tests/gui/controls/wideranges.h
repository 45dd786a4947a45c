// Ranges of int32 values from an ordinary one to the widest, whose span
// (max - min) does not fit in 32 bits; and the check that a move was about
// a hundredth of the span.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "base/ftypes.h"

namespace KestrovanTest {

struct IntRange {
    int32 min, max;
};

inline constexpr IntRange kWideRanges[] = {
    {0, 1000},
    {-1000000, 1000000},
    {-2000000000, 2000000000},
    {INT32_MIN, INT32_MAX},
};

// The value moved from 'from' to 'to' by 'hundredths' of the range's span,
// give or take float's precision.
inline void expectHundredths(const IntRange& range, int64 from, int64 to, double hundredths) {
    const double span = double(int64(range.max) - range.min);
    EXPECT_NEAR(double(to - from), span * hundredths / 100.0, span / 10000.0 + 1.0)
        << range.min << ".." << range.max;
}

}  // namespace KestrovanTest
