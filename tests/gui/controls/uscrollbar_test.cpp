// Scroll bars: the wheel along the bar, the steps the native bar uses, and
// the native control kept in step only once attached.
#include "gui/controls/uscrollbar.h"

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/values/uscrollvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformcontrol.h"
#include "wideranges.h"

using namespace Kestrovan;
using KestrovanTest::deliverChanges;
using KestrovanTest::Owned;

namespace {

// Passes the message straight to the bar, so the mapping can be checked without a window or a real
// event. The cases below use axis 1 for vertical and 2 for horizontal. The returned 1 means
// consumed, which says nothing about whether the value moved.
int32 wheel(UScrollBar& bar, int64 axis, int64 distance) {
    FMessage message("Wheel");
    message.setInt("Axis", axis);
    message.setInt("Distance", distance);
    return bar.handleMessage(message);
}

class ScrollBarTest : public KestrovanTest::ControllerFixture {};

TEST_F(ScrollBarTest, TheWheelMovesAlongTheBarOnly) {
    struct Case {
        int32 orientation, max, start;
        int64 axis, distance;
        int32 expected;
    } cases[] = {
        {UScrollBar::kVertical, 100, 50, 1, 3, 49},     // one step down the range
        {UScrollBar::kVertical, 149, 50, 1, -1, 51},    // 149 still steps
        {UScrollBar::kVertical, 1000, 500, 1, 3, 470},  // normalised: 0.03 lower
        {UScrollBar::kHorizontal, 1000, 500, 2, 3, 530},
        {UScrollBar::kVertical, 100, 50, 2, 3, 50},  // the other axis: consumed, no change
        {UScrollBar::kHorizontal, 100, 50, 1, 3, 50},
        {UScrollBar::kVertical, 1000, 5, 1, 10, 0},  // clamped
    };
    // Range 1000, distance 3: 3 hundredths of the range are 30, so the vertical bar goes from 500
    // down to 470 and the horizontal one up to 530. For the short ranges 100 and 149 the value
    // moves by 1 whatever the distance. In the last case 5 - 100 would fall below the minimum, so
    // it stops at 0.
    for (const Case& c : cases) {
        auto* value = new UScrollValue;
        value->setMax(c.max);
        value->setValue(c.start);
        UScrollBar bar(URect(0, 0, 15, 100), c.orientation, value);
        // The bar holds its own reference, so after this drop the value lives only as long as the
        // bar and must be read within this scope.
        value->dropReference();
        EXPECT_EQ(wheel(bar, c.axis, c.distance), 1);
        EXPECT_EQ(value->getValue(), c.expected) << c.orientation << " " << c.max << " " << c.axis;
    }
    // A disabled value stays; the target hears of a step.
    KestrovanTest::RecordingTarget target;
    auto* value = new UScrollValue;
    value->setMax(10);
    value->setTarget(&target, 1, false);
    UScrollBar bar(URect(0, 0, 100, 15), UScrollBar::kHorizontal, value);
    value->dropReference();
    // Disabling blocks the change but not the consumption: the wheel still returns 1 while the
    // value stays 0. Once enabled, the same message moves it to 1, and the target counts that
    // single edit.
    value->setEnabled(false);
    EXPECT_EQ(wheel(bar, 2, 1), 1);
    EXPECT_EQ(value->getValue(), 0);
    value->setEnabled(true);
    wheel(bar, 2, 1);
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_EQ(target.edits(), 1);
    value->setTarget(nullptr, 0, false);
}

TEST_F(ScrollBarTest, TheWheelMovesAHundredthOfRangesAsWideAsTheInt32Numbers) {
    for (const KestrovanTest::IntRange& range : KestrovanTest::kWideRanges) {
        auto* value = new UScrollValue;
        value->setMin(range.min);
        value->setMax(range.max);
        value->setNormalized(0.5f);
        UScrollBar bar(URect(0, 0, 100, 15), UScrollBar::kHorizontal, value);
        value->dropReference();
        // Read back instead of computed, since half of a very wide range need not be exact in
        // float. With int64, subtracting from it cannot overflow at the int32 limits.
        const int64 start = value->getValue();
        wheel(bar, 2, 3);
        KestrovanTest::expectHundredths(range, start, value->getValue(), 3.0);
    }
}

TEST_F(ScrollBarTest, StepsComeFromTheScrollValueElseFallBack) {
    Owned<UIntValue> plain(new UIntValue(0, 10));
    // A plain integer value carries no step settings, so the bar answers with its fallbacks.
    UScrollBar other(URect(0, 0, 15, 100), UScrollBar::kVertical, plain.get());
    EXPECT_EQ(other.getLineStep(), 1);
    EXPECT_EQ(other.getPageStep(), 5);
    EXPECT_EQ(other.getVisibleSize(), 1);

    // Given no value, the bar creates a scroll value and holds its only reference, so the test
    // must not drop it.
    UScrollBar own(URect(0, 0, 15, 100), UScrollBar::kVertical, nullptr);
    auto* value = static_cast<UScrollValue*>(own.getValue());
    ASSERT_TRUE(value->isOfClass("UScrollValue", true));
    EXPECT_EQ(value->getReferenceCount(), 1);
    value->setLineStep(3);
    value->setPageStep(30);
    value->setVisibleSize(40);
    EXPECT_EQ(own.getLineStep(), 3);
    EXPECT_EQ(own.getPageStep(), 30);
    // The page size is the visible size, 40, not the page step of 30.
    EXPECT_EQ(own.getPageSize(), 40);
}

TEST_F(ScrollBarTest, TheNativeBarHearsOfChangesOnlyOnceAttached) {
    USystemScheme scheme;
    scheme.initColors();
    UScheme* saved = UScheme::mainScheme;
    // Set before the bar is built, because its constructor takes the width from the main scheme.
    UScheme::mainScheme = &scheme;
    KestrovanTest::RecordingControlMaker maker;
    UWindow window(URect(0, 0, 300, 200));
    window.attachHeadless();
    auto* bar = new UScrollBar(URect(280, 0, 300, 200), UScrollBar::kVertical, nullptr);
    int32 width = scheme.getMetric(UScheme::findMetric("scrollbarwidth"));
    EXPECT_EQ(bar->getFrame(), URect(280, 0, 280 + width, 200));
    auto* value = static_cast<UScrollValue*>(bar->getValue());
    value->setMax(50);
    value->setValue(10);
    // Flushes the pending change notices, so the empty log proves that an unattached bar ignores
    // them.
    deliverChanges();
    EXPECT_TRUE(maker.log.empty());

    window.addView(bar);
    // The new native bar shows the state at once.
    ASSERT_EQ(maker.log.size(), 5u);
    EXPECT_EQ(maker.log[2], "value 10");
    EXPECT_EQ(maker.log[3], "value 10");
    value->setValue(20);
    deliverChanges();
    EXPECT_EQ(maker.log.back(), "invalid");
    EXPECT_TRUE(bar->onMouseDown(Point(1, 1)));
    EXPECT_TRUE(bar->onKeyDown(UKeyCode(0, 12)));
    // The scheme is a local object, so the global pointer must be put back before it is destroyed.
    UScheme::mainScheme = saved;
}

}  // namespace
