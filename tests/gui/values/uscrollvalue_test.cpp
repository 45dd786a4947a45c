// Scroll values: steps never below 1, steps that follow a step source, the
// visible size signalled to bound bars, and the pacing of auto-scrolling.
#include "gui/values/uscrollvalue.h"

#include <gtest/gtest.h>

#include "gui/values/valuetesting.h"

using namespace Kestrovan;
using KestrovanTest::deliverChanges;

namespace {

// Steps of 10 from 0.
class TenSteps : public IScrollStepSource {
public:
    // For values from 0 up, mode 0 takes the nearest ten with halves going up, mode 1 the ten at
    // or below, any other mode the ten above. With 37, below is 30 and the rest 7, so mode 0 gives
    // 40. A value already on a ten stays in modes 0 and 1 but moves on in the last case: 40
    // becomes 50.
    int32 step(int32 value, int32 mode) override {
        int32 below = value / 10 * 10;
        return mode == 0   ? (value - below >= 5 ? below + 10 : below)
               : mode == 1 ? below
                           : below + 10;
    }
};

TEST(UScrollValue, StartsEmptyAndKeepsStepsAtLeastOne) {
    UScrollValue value;
    EXPECT_EQ(value.getMin(), 0);
    EXPECT_EQ(value.getMax(), 0);
    EXPECT_EQ(value.getVisibleSize(), -1);
    EXPECT_EQ(value.getKindCode(), int32(UValue::kNumericKind));
    EXPECT_TRUE(value.isOfClass("UIntValue", true));
    value.setLineStep(0);
    value.setPageStep(-4);
    EXPECT_EQ(value.getLineStep(), 1);
    EXPECT_EQ(value.getPageStep(), 1);
    value.setPageStep(40);
    EXPECT_EQ(value.getPageStep(), 40);
}

TEST(UScrollValue, AStepSourceShapesValuesAndTheLineStep) {
    // Declared before the value, so it outlives the value that keeps a pointer to it.
    TenSteps steps;
    UScrollValue value;
    value.setMax(100);
    value.setStepSource(&steps);
    value.setValue(37);
    EXPECT_EQ(value.getValue(), 40);
    EXPECT_EQ(value.getLineStep(), 10);
    auto* copy = value.clone();
    EXPECT_EQ(copy->getStepSource(), &steps);
    copy->dropReference();
}

TEST(UScrollValue, AChangedVisibleSizeIsSignalledOnce) {
    auto* value = new UScrollValue;
    KestrovanTest::ValueWatcher watcher(value);
    value->setVisibleSize(30);
    value->setVisibleSize(30);
    deliverChanges();
    EXPECT_EQ(watcher.heard.size(), 1u);
    value->dropReference();
}

TEST(UScrollValue, AutoScrollIsPacedByHowFarTheMouseIsBeyondTheEdge) {
    UScrollValue value;
    EXPECT_TRUE(value.isAutoScrollDueAt(0.5, 1000));
    // The intervals fit a distance held to 0..1: 500 - 450 * 0.5 = 275. Below, 2.0 counts as 1 and
    // gives 50, -1.0 counts as 0 and gives 500.
    EXPECT_EQ(value.getAutoScrollInterval(), 275u);
    EXPECT_FALSE(value.isAutoScrollDueAt(0.5, 1100));  // within the interval
    // 276 after the last due call at 1000, just past the interval of 275; the refused call at 1100
    // did not restart the wait.
    EXPECT_TRUE(value.isAutoScrollDueAt(2.0, 1276));
    EXPECT_EQ(value.getAutoScrollInterval(), 50u);
    // Only 124 have passed since 1276: the wait is judged by the stored interval of 50, and the
    // 500 for this position applies afterwards.
    EXPECT_TRUE(value.isAutoScrollDueAt(-1.0, 1400));
    EXPECT_EQ(value.getAutoScrollInterval(), 500u);
    // A clock that wrapped round is never stuck waiting.
    EXPECT_TRUE(value.isAutoScrollDueAt(0.0, 5));
}

}  // namespace
