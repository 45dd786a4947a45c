// Knobs: linear, circular and relative circular drags by scripted presses,
// the gap at the bottom, the popup slider by Option or style, both wheel
// axes, inverted knobs and a value without range.
#include "gui/controls/uknob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "appkit/nscursor.h"
#include "components/fmessage.h"
#include "gui/core/uknobmode.h"
#include "gui/graphics/udibitmap.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "pressscript.h"
#include "support/recordingplatformwindow.h"

using namespace Kestrovan;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

// A knob at (10, 10) of 100 x 100: radius 50, centre (50, 50).
constexpr int32 kLeft = 10, kTop = 10;

Point at(int32 x, int32 y) {
    return Point(kLeft + x, kTop + y);
}

class KnobTest : public KestrovanTest::PressFixture {
protected:
    void TearDown() override {
        KnobGlobals::knobMode = UKnob::kLinearMode;
        UController::setKeyModifiers(0);
        platform.modifiers = 0;
        PressFixture::TearDown();
    }
    UKnob* knob(UValue* value, int32 style = 0) {
        return place(new UKnob(URect(kLeft, kTop, kLeft + 100, kTop + 100), style, value));
    }
    static UFloatValue* valueAt(float start) {
        auto* value = new UFloatValue(0.0f, 1.0f);
        value->setFloatValue(start, false);
        return value;
    }
    // The popup slider opens on a recording platform window.
    KestrovanTest::ScopedRecordingWindows windows;
};

TEST_F(KnobTest, LinearDragsGoAFifthOfAPercentPerPixelAndRunPastTheEnds) {
    struct Case {
        uint32 modifiers;
        std::vector<Point> path;
        float expected;
    } cases[] = {
        {0, {at(50, 30)}, 0.6f},
        {0, {at(60, 50)}, 0.55f},  // right counts as up
        {UKeyCode::kShift, {at(50, 30)}, 0.5f + 20.0f / 350.0f},
        // 150 up: the running position is 1.25 with the value at 1; 50 back
        // brings it to exactly 1, and only further back moves the value.
        {0, {at(50, -100), at(50, -50)}, 1.0f},
        {0, {at(50, -100), at(50, -50), at(50, -30)}, 0.9f},
    };
    for (const Case& c : cases) {
        UController::setKeyModifiers(c.modifiers);
        platform.modifiers = int32(c.modifiers);
        Owned<UFloatValue> value(valueAt(0.5f));
        UKnob* k = knob(value.get());
        EXPECT_TRUE(press(*k, at(50, 50), c.path));
        EXPECT_NEAR(value->getFloatValue(), c.expected, 1e-5) << c.path.size();
        window.removeAllViews();
    }
}

TEST_F(KnobTest, CircularPressesSetThePositionUnderThePointerAndTheGapHolds) {
    KnobGlobals::knobMode = UKnob::kCircularMode;
    struct Case {
        int32 style;
        Point press;
        std::vector<Point> path;
        float expected;
    } cases[] = {
        {0, at(50, 0), {}, 0.5f},   // top
        {0, at(15, 85), {}, 0.0f},  // lower left
        {0, at(100, 50), {}, 5.0f / 6.0f},
        // From the lower right across the bottom to the lower left: stays 1.
        {0, at(85, 85), {at(50, 95), at(5, 80)}, 1.0f},
        {UKnob::kAlphaDial, at(100, 50), {}, 0.75f},
        {UKnob::kAlphaDial, at(0, 50), {}, 0.25f},
        {UKnob::kAlphaDial, at(50, 0), {}, 0.5f},
        // An alpha dial never drags linearly, even by style.
        {UKnob::kAlphaDial | UKnob::kLinear, at(50, 0), {}, 0.5f},
    };
    for (const Case& c : cases) {
        Owned<UFloatValue> value(valueAt(0.3f));
        UKnob* k = knob(value.get(), c.style);
        EXPECT_TRUE(press(*k, c.press, c.path.empty() ? std::vector<Point>{c.press} : c.path));
        EXPECT_NEAR(value->getFloatValue(), c.expected, 1e-4)
            << c.style << " " << c.press.h << "," << c.press.v;
        window.removeAllViews();
    }
    // Option turns a circular drag linear: the press point does not count.
    UController::setKeyModifiers(UKeyCode::kOption | UKeyCode::kShift);
    platform.modifiers = UKeyCode::kOption | UKeyCode::kShift;
    Owned<UFloatValue> value(valueAt(0.3f));
    UKnob* k = knob(value.get());
    EXPECT_TRUE(press(*k, at(50, 0), {at(50, -20)}));
    EXPECT_NEAR(value->getFloatValue(), 0.3f + 20.0f / 350.0f, 1e-5);
}

TEST_F(KnobTest, RelativeDragsFollowThePointersTurnFromWhereverItIsPressed) {
    for (auto [mode, modifiers] :
         {std::pair<int16, uint32>{UKnob::kRelativeCircularMode, 0},
          std::pair<int16, uint32>{UKnob::kCircularMode, UKeyCode::kShift}}) {
        // Mode 1, or mode 0 with Shift (modifier bit 1).
        KnobGlobals::knobMode = mode;
        UController::setKeyModifiers(modifiers);
        platform.modifiers = int32(modifiers);
        Owned<UFloatValue> value(valueAt(0.5f));
        UKnob* k = knob(value.get());
        EXPECT_TRUE(press(*k, at(100, 50), {at(100, 50)}));
        EXPECT_FLOAT_EQ(value->getFloatValue(), 0.5f) << mode;
        // A quarter turn clockwise adds a third of the range.
        EXPECT_TRUE(press(*k, at(100, 50), {at(100, 50), at(50, 100)}));
        EXPECT_NEAR(value->getFloatValue(), 0.5f + 1.0f / 3.0f, 1e-4) << mode;
        window.removeAllViews();
    }
}

TEST_F(KnobTest, OptionOrThePopupStyleOpensThePopupSliderInsteadOfDragging) {
    // The popup is kept on the desktop.
    UDesktop::instance()->setDesktopFrame(0, 0, 1000, 800);
    for (auto [style, modifiers] : {std::pair<int32, uint32>{0, UKeyCode::kOption},
                                    std::pair<int32, uint32>{UKnob::kPopupSlider, 0}}) {
        UController::setKeyModifiers(modifiers);
        Owned<UFloatValue> value(valueAt(0.5f));
        UKnob* k = knob(value.get(), style);
        const int32 moves = platform.count("setMouseLocation");
        EXPECT_TRUE(press(*k, at(50, 50), {at(50, 0)}));
        // The pointer was put on the popup's handle and brought back to
        // where it was pressed, and shown again. The drag 50 up ran in the
        // popup's slider (handle 16 of 144: 64 pixels to the end), not as
        // the knob's linear drag (0.75).
        EXPECT_GE(platform.count("setMouseLocation"), moves + 2) << style;
        EXPECT_EQ(platform.mouse, at(50, 50)) << style;
        EXPECT_FLOAT_EQ(value->getFloatValue(), 1.0f);
        EXPECT_EQ(NSCursor::hiddenCount(), 0);
        window.removeAllViews();
    }
}

TEST_F(KnobTest, BothWheelAxesTurnAndAnInvertedKnobShowsTheOtherSide) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(50);
    UKnob* k = knob(value.get());
    for (int64 axis : {1, 2}) {
        FMessage message("Wheel");
        message.setInt("Axis", axis);
        message.setInt("Distance", 1);
        EXPECT_EQ(k->handleMessage(message), 1);
    }
    EXPECT_EQ(value->getValue(), 52);

    value->setValue(20);
    UKnob* inverted = knob(value.get(), UKnob::kInvert);
    value->setValue(80);
    UPoint plainPoint, invertedPoint;
    k->getHandlePoint(plainPoint);
    value->setValue(20);
    inverted->getHandlePoint(invertedPoint);
    EXPECT_EQ(invertedPoint, plainPoint);
    EXPECT_NEAR(inverted->getShownPosition(), 0.8, 1e-6);
    // The handle runs clockwise from the lower left, through the top.
    value->setValue(0);
    k->getHandlePoint(plainPoint);
    EXPECT_EQ(plainPoint, UPoint(15, 85));
    value->setValue(50);
    k->getHandlePoint(plainPoint);
    EXPECT_EQ(plainPoint, UPoint(50, 0));
    // Only the circle takes clicks.
    EXPECT_FALSE(k->hitTest(Point(3, 3)));
    EXPECT_TRUE(k->hitTest(Point(99, 50)));
}

TEST_F(KnobTest, AValueWithoutRangeShowsItsHandleAtTheStartAndItsDragKeepsTheValue) {
    Owned<UIntValue> value(new UIntValue(5, 5));
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    auto* handle = new UDIBitmap(Point(8, 8), 32);
    auto* k = place(new UBitmapKnob(URect(kLeft, kTop, kLeft + 100, kTop + 100),
                                    UKnob::kRotateHandle, value.get(), handle, nullptr, UPoint()));
    handle->dropReference();
    // Drawn at position 0, unrotated (no angle without a range).
    double angle = 0;
    EXPECT_FALSE(k->getRotationAngle(angle));
    k->drawContent(k->getLocalRect());
    UPoint start;
    k->getHandlePoint(start);
    EXPECT_EQ(k->getHandlePosition(), start);
    // The drag runs and tells the target; the value has nowhere to go.
    EXPECT_TRUE(press(*k, at(50, 50), {at(50, 0)}));
    EXPECT_FALSE(target.calls.empty());
    EXPECT_EQ(value->getValue(), 5);

    // With a range the handle is drawn at its point, rotated from 5/4 pi.
    value->setMax(10);
    ASSERT_TRUE(k->getRotationAngle(angle));
    EXPECT_NEAR(angle, 3.9269907, 1e-6);
    k->drawContent(k->getLocalRect());
    UPoint expected;
    k->getHandlePoint(expected);
    EXPECT_EQ(k->getHandlePosition(), expected);
    EXPECT_EQ(k->getRadius(), (100 - 8) / 2);
    value->setTarget(nullptr, 0, false);
}

}  // namespace
