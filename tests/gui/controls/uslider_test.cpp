// Sliders: the handle geometry, the mouse modes driven by scripted presses
// (ramps on the scaled clock), snapping, fine steps, keys and the wheel.
#include "gui/controls/uslider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/core/uslidermode.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uscheme.h"
#include "mach/platformclock.h"
#include "pressscript.h"
#include "support/clockscale.h"

using namespace Kestrovan;
using KestrovanTest::deliverChanges;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

int32 wheel(UView& view, int64 axis, int64 distance) {
    FMessage message("Wheel");
    message.setInt("Axis", axis);
    message.setInt("Distance", distance);
    return view.handleMessage(message);
}

// A horizontal slider at (10, 10) of 116 x 20: handle 16, travel 100.
constexpr int32 kSliderLeft = 10, kSliderTop = 10;

class SliderTest : public KestrovanTest::PressFixture {
protected:
    void TearDown() override {
        SliderGlobals::sliderMode = 0;
        PressFixture::TearDown();
    }
    USlider* horizontal(UValue* value, int32 style = 0) {
        return place(new USlider(URect(kSliderLeft, kSliderTop, kSliderLeft + 116, kSliderTop + 20),
                                 style, value));
    }
    // A point of the slider's row, x in the slider's coordinates.
    static Point at(int32 x) { return Point(kSliderLeft + x, kSliderTop + 10); }
};

TEST(USliderGeometry, HandleRectanglesFollowOrientationReversalAndEndZones) {
    struct Case {
        int32 style, width, height;
        float n;
        URect handle;
        int32 travel;
    } cases[] = {
        {0, 116, 20, 0.0f, URect(0, 0, 16, 20), 100},
        {0, 116, 20, 0.25f, URect(25, 0, 41, 20), 100},
        {USlider::kVertical, 20, 116, 0.25f, URect(0, 75, 20, 91), 100},
        {USlider::kHorizontalSmallReversed, 110, 20, 0.25f, URect(75, 0, 85, 20), 100},
        {USlider::kVerticalSmallReversed, 20, 110, 0.25f, URect(0, 25, 20, 35), 100},
        // Ramp end zones: 12 pixels at each end.
        {USlider::kHorizontalSmall | USlider::kRamp, 134, 20, 1.0f, URect(112, 0, 122, 20), 100},
        {USlider::kVerticalSmall | USlider::kRamp, 20, 134, 1.0f, URect(0, 12, 20, 22), 100},
        // "popup": the handle is as long as the slider is thick.
        {USlider::kPopup, 120, 20, 0.5f, URect(50, 0, 70, 20), 100},
    };
    for (const Case& c : cases) {
        USlider slider(URect(0, 0, c.width, c.height), c.style, nullptr);
        URect handle;
        int32 travel = 0;
        slider.getHandleRect(handle, c.n, &travel);
        EXPECT_EQ(handle, c.handle) << "style " << c.style;
        EXPECT_EQ(travel, c.travel) << "style " << c.style;
    }
    // An inverted value reverses the slider unless "no-reverse" is set.
    Owned<UIntValue> inverted(new UIntValue(0, 100));
    inverted->setKindCode(UValue::kInvertedWheelKind);
    USlider reversed(URect(0, 0, 116, 20), 0, inverted.get());
    USlider kept(URect(0, 0, 116, 20), USlider::kNoReverse, inverted.get());
    EXPECT_TRUE(reversed.isReversed());
    EXPECT_FALSE(kept.isReversed());
    // A border insets the bounds by 2 on every side.
    USlider framed(URect(0, 0, 120, 24), USlider::kBorder, nullptr);
    EXPECT_EQ(framed.getBounds(), URect(2, 2, 118, 22));
    EXPECT_EQ(framed.getWidth(), 116);
}

TEST(USliderGeometry, PositionsClampAndAZeroTravelGivesZero) {
    USlider slider(URect(0, 0, 116, 20), 0, nullptr);
    EXPECT_FLOAT_EQ(slider.positionToNormalized(UPoint(57, 0), 100, false, 0, 7), 0.5f);
    EXPECT_FLOAT_EQ(slider.positionToNormalized(UPoint(-50, 0), 100, false, 0, 7), 0.0f);
    EXPECT_FLOAT_EQ(slider.positionToNormalized(UPoint(500, 0), 100, false, 0, 7), 1.0f);
    // Fine: a tenth of the way from the reference.
    EXPECT_FLOAT_EQ(slider.positionToNormalized(UPoint(107, 0), 100, true, 0.5f, 7), 0.55f);
    // No travel: 0 / 0 is not a number and becomes 0.
    EXPECT_FLOAT_EQ(slider.positionToNormalized(UPoint(7, 0), 0, false, 0, 7), 0.0f);
}

TEST_F(SliderTest, PressesOffTheHandleActByTheMouseMode) {
    struct Case {
        const char* what;
        int32 style;
        int16 globalMode;
        uint32 modifiers;
        std::vector<Point> path;
        int32 expected;
    } cases[] = {
        // Jump: the handle's centre (left + 16 / 2 - 1) goes under the
        // pointer at once, without a move.
        {"jump", USlider::kJump, 0, 0, {at(60)}, 53},
        {"global jump", 0, USlider::kJumpMode, 0, {at(60)}, 53},
        // Touch: nothing unless Option is held; then as jump.
        {"touch", USlider::kTouch, 0, 0, {at(60), at(80)}, 0},
        {"global touch", 0, USlider::kTouchMode, 0, {at(60), at(80)}, 0},
        {"touch with option", USlider::kTouch, 0, UKeyCode::kOption, {at(60)}, 53},
        // Relative: the handle keeps its distance to the pointer and moves
        // only as the pointer moves.
        {"relative, no move", USlider::kRelative, 0, 0, {at(60), at(60)}, 0},
        {"relative", USlider::kRelative, 0, 0, {at(60), at(70), at(75)}, 15},
        {"global relative", 0, USlider::kRelativeMode, 0, {at(60), at(70)}, 10},
    };
    for (const Case& c : cases) {
        SliderGlobals::sliderMode = c.globalMode;
        UController::setKeyModifiers(c.modifiers);
        platform.modifiers = int32(c.modifiers);
        Owned<UIntValue> value(new UIntValue(0, 100));
        USlider* slider = horizontal(value.get(), c.style);
        EXPECT_TRUE(press(*slider, at(60), c.path)) << c.what;
        EXPECT_EQ(value->getValue(), c.expected) << c.what;
        window.removeAllViews();
    }
    UController::setKeyModifiers(0);
    platform.modifiers = 0;
}

TEST_F(SliderTest, DraggingTheHandleSnapsToTheDefaultAndShiftGoesFine) {
    Owned<UIntDefValue> value(new UIntDefValue(0, 1000, 505));
    RecordingTarget target;
    value->setTarget(&target, 3, false);
    USlider* slider = horizontal(value.get());
    // Grabbed at 8 of the handle: pixel 57 stands for 0.49, 58 for 0.50
    // and 59 for 0.51; the default 0.505 lies between 58 and 59.
    EXPECT_TRUE(press(*slider, at(8), {at(40), at(58)}));
    EXPECT_EQ(value->getValue(), 505);
    value->setValue(0);
    EXPECT_TRUE(press(*slider, at(8), {at(59)}));
    EXPECT_EQ(value->getValue(), 510);

    // Shift held before the last move: from 0.2 the rest of the way counts
    // a tenth.
    value->setValue(0);
    target.calls.clear();
    EXPECT_TRUE(press(*slider, at(8), {at(28), at(28), at(28), at(128)},
                      [&](size_t step) { platform.modifiers = step >= 2 ? UKeyCode::kShift : 0; }));
    platform.modifiers = 0;
    UController::setKeyModifiers(0);
    EXPECT_EQ(value->getValue(), 300);
    // Each change told the target once; the edit is over.
    EXPECT_EQ(target.edits(), 2);
    EXPECT_FALSE(value->isEditing());
    value->setTarget(nullptr, 0, false);
}

// Records the clock at every edit.
class TimedSliderTarget : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32) override {
        times.push_back(UController::readTicks());
        values.push_back(static_cast<UValue*>(changed)->getValue());
    }
    std::vector<uint32> times;
    std::vector<int32> values;
};

TEST_F(SliderTest, RampStepsAtThePressThenAfter500AndEvery50MillisecondsUntilThePointer) {
    ClockScale fast(8.0);
    for (bool reversed : {false, true}) {
        Owned<UIntValue> value(new UIntValue(0, 100));
        TimedSliderTarget timed;
        value->setTarget(&timed, 0, false);
        const int32 style = USlider::kRamp | (reversed ? USlider::kHorizontalSmallReversed : 0);
        USlider* slider =
            place(new USlider(URect(kSliderLeft, kSliderTop, kSliderLeft + 110, kSliderTop + 20),
                              style, value.get()));
        // The handle starts at the minimum end: left, or right when reversed;
        // the pointer lies 30 pixels into the track from that end.
        const Point pointer = reversed ? at(110 - 30) : at(30);
        std::vector<Point> hold(4000, pointer);
        const uint32 pressed = UController::readTicks();
        EXPECT_TRUE(
            press(*slider, pointer, hold, [&](size_t) { PlatformClock::sleep(5 * 1000000ull); }));
        // No step comes before its time, counted from the press: a step that
        // a busy machine records late makes the next interval look short, so
        // the intervals themselves are not bounded below. (The slider reads
        // the clock in whole milliseconds: one may fall between.)
        ASSERT_GE(timed.times.size(), 4u) << reversed;
        EXPECT_GE(int32(timed.times[1] - pressed), 499);
        int32 shortest = 1 << 30;
        for (size_t i = 2; i < timed.times.size(); i++) {
            EXPECT_GE(int32(timed.times[i] - pressed), 499 + 50 * int32(i - 1) - 1);
            shortest = std::min(shortest, int32(timed.times[i] - timed.times[i - 1]));
        }
        // From the third step on the wait is the short one (a busy machine
        // may stretch a few of them).
        EXPECT_LT(shortest, 500);
        // One percent a step, stopped when the handle reached the pointer
        // (grabbed at its centre, handle size / 2 - 1 from its edge): the
        // plain slider's handle is 16 long (travel 94), the small one's 10
        // (travel 100).
        EXPECT_EQ(timed.values[0], 1);
        EXPECT_EQ(value->getValue(), reversed ? 24 : 26) << reversed;
        value->setTarget(nullptr, 0, false);
        window.removeAllViews();
    }
}

TEST_F(SliderTest, ASmallRampSliderJumpsInTheMiddleAndRampsInItsEndZones) {
    ClockScale fast(20.0);
    Owned<UIntValue> value(new UIntValue(0, 100));
    // Vertical, 134 high: handle 10, travel 100 between the 12-pixel zones.
    USlider* slider =
        place(new USlider(URect(kSliderLeft, kSliderTop, kSliderLeft + 20, kSliderTop + 134),
                          USlider::kVerticalSmall | USlider::kRamp, value.get()));
    const Point middle(kSliderLeft + 10, kSliderTop + 67);
    EXPECT_TRUE(press(*slider, middle, {middle}));
    EXPECT_EQ(value->getValue(), 50);
    // Held on the upper arrow, the value runs to its end.
    const Point arrow(kSliderLeft + 10, kSliderTop + 4);
    EXPECT_TRUE(press(*slider, arrow, std::vector<Point>(4000, arrow), [&](size_t) {
        PlatformClock::sleep(5 * 1000000ull);
        if (value->getValue() == 100)
            platform.buttons = 0;
    }));
    EXPECT_EQ(value->getValue(), 100);
}

TEST_F(SliderTest, TransparentDisabledAndPopupPressesAreAnsweredWithoutTracking) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    USlider* slider = horizontal(value.get(), USlider::kMouseTransparent | USlider::kJump);
    EXPECT_FALSE(press(*slider, at(60)));
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_TRUE(press(*slider, at(4), {at(24)}));
    EXPECT_EQ(value->getValue(), 20);

    value->setEnabled(false);
    EXPECT_TRUE(press(*slider, at(60), {at(90)}));
    EXPECT_EQ(value->getValue(), 20);
}

TEST_F(SliderTest, KeysStepJumpAndResetThroughTheValue) {
    struct Case {
        const char* key;
        int32 expected;
        bool taken;
    } cases[] = {
        {"Space", 30, true},       {"End", 0, true},         {"Home", 100, true},
        {"Left Arrow", 49, true},  {"Down Arrow", 49, true}, {"Up Arrow", 51, true},
        {"Right Arrow", 51, true}, {"PgUp", 60, true},       {"PgDown", 40, true},
        {"Tab", 50, false},
    };
    Owned<UIntDefValue> value(new UIntDefValue(0, 100, 30));
    USlider* slider = horizontal(value.get());
    slider->setWantsFocus(true);
    for (const Case& c : cases) {
        value->setValue(50);
        uint8 code = 0;
        for (int32 i = 1; i <= UKeyCode::kNamedKeyCount; i++)
            if (std::string(UKeyCode::getKeyName(uint8(i))) == c.key)
                code = uint8(i);
        ASSERT_NE(code, 0) << c.key;
        EXPECT_EQ(slider->onKeyDown(UKeyCode(0, code)), c.taken) << c.key;
        EXPECT_EQ(value->getValue(), c.expected) << c.key;
    }
    // A modifier, or a slider that takes no focus: not taken.
    value->setValue(50);
    EXPECT_FALSE(slider->onKeyDown(UKeyCode(0, 13, UKeyCode::kShift)));
    slider->setWantsFocus(false);
    EXPECT_FALSE(slider->onKeyDown(UKeyCode(0, 13)));
    // A disabled value takes every key and changes nothing.
    value->setEnabled(false);
    EXPECT_TRUE(slider->onKeyDown(UKeyCode(0, 13)));
    EXPECT_EQ(value->getValue(), 50);
}

TEST(USliderWheel, TheHorizontalWheelMovesHorizontalSlidersAndSmallReversedOnesTurn) {
    struct Case {
        int32 style;
        int64 axis, distance;
        int32 expected;
    } cases[] = {
        {0, 1, 1, 51},
        {0, 2, 1, 51},                   // horizontal wheel on a horizontal slider
        {USlider::kVertical, 2, 1, 50},  // ignored by a vertical one
        {USlider::kVertical, 1, 1, 51},
        {USlider::kHorizontalSmallReversed, 1, 1, 49},
        {USlider::kHorizontalSmallReversed | USlider::kNoReverse, 1, 1, 51},
        {USlider::kVerticalSmallReversed, 1, -1, 51},
    };
    for (const Case& c : cases) {
        Owned<UIntValue> value(new UIntValue(0, 100));
        value->setValue(50);
        USlider slider(URect(0, 0, 116, 20), c.style, value.get());
        wheel(slider, c.axis, c.distance);
        EXPECT_EQ(value->getValue(), c.expected) << "style " << c.style << " axis " << c.axis;
    }
}

// Counts the redraws that changes of the value cause.
class CountingSlider : public USlider {
public:
    using USlider::USlider;
    bool redrawRect(const URect& rect) override {
        redraws++;
        return USlider::redrawRect(rect);
    }
    int redraws = 0;
};

TEST(USliderConstruction, OwnValuesAreMadeQuietlyAndClonesShareTheBinding) {
    KestrovanTest::Owned<CountingSlider> plain(
        new CountingSlider(URect(0, 0, 116, 20), 0, 30, 0, 100));
    KestrovanTest::Owned<CountingSlider> withDefault(
        new CountingSlider(URect(0, 0, 116, 20), 0, 30, 0, 100, 40));
    deliverChanges();
    EXPECT_EQ(plain->redraws, 0);
    EXPECT_EQ(withDefault->redraws, 0);
    EXPECT_EQ(plain->getValue()->getValue(), 30);
    EXPECT_EQ(plain->getValue()->getReferenceCount(), 1);
    EXPECT_TRUE(withDefault->getValue()->resetToDefault());
    EXPECT_EQ(withDefault->getValue()->getValue(), 40);

    Owned<UIntValue> value(new UIntValue(0, 100));
    USlider original(URect(0, 0, 120, 24), USlider::kBorder | USlider::kVertical, value.get());
    original.setHandleSize(30);
    Owned<USlider> copy(static_cast<USlider*>(original.clone()));
    EXPECT_TRUE(copy->isExactClass("USlider"));
    EXPECT_EQ(copy->getValue(), value.get());
    EXPECT_EQ(copy->getHandleSize(), 30);
    EXPECT_EQ(copy->getStyle(), original.getStyle());
    EXPECT_EQ(copy->getBounds(), original.getBounds());
    EXPECT_EQ(value->getReferenceCount(), 3);
}

TEST(USliderScheme, TheSchemeMakesPlainSlidersForKind5) {
    UScheme scheme;
    Owned<UIntValue> value(new UIntValue(0, 100));
    Owned<UView> made(
        scheme.createControl(5, URect(0, 0, 100, 20), USlider::kVertical, value.get(), nullptr));
    ASSERT_NE(made.get(), nullptr);
    ASSERT_TRUE(made->isExactClass("USlider"));
    EXPECT_EQ(static_cast<USlider*>(made.get())->getValue(), value.get());
    EXPECT_TRUE(static_cast<USlider*>(made.get())->isVertical());
}

}  // namespace
