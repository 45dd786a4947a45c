// Value boxes: steps by range and kind, the wheel and keys, the step zone's
// and mouse mode 1's repeat timing, mode 2's drag accumulator, the value
// bar's popup rule, the geometry; and the rational value box's up-down boxes.
#include "gui/controls/uvaluebox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "gui/controls/upopupslider.h"
#include "gui/controls/uupdownbox.h"
#include "gui/core/uslidermode.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uvalueproxy.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "mach/platformclock.h"
#include "pressscript.h"
#include "support/clockscale.h"
#include "support/recordingplatformwindow.h"
#include "wideranges.h"

using namespace Kestrovan;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

// Records the clock and the value at every performed edit.
class TimedValueBoxTarget : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32) override {
        times.push_back(UController::readTicks());
        values.push_back(static_cast<UValue*>(changed)->getValue());
    }
    std::vector<uint32> times;
    std::vector<int32> values;
};

class ValueBoxTest : public KestrovanTest::PressFixture {
protected:
    void SetUp() override {
        PressFixture::SetUp();
        savedMode = ValueBoxGlobals::mouseMode;
        savedSliderMode = SliderGlobals::sliderMode;
    }
    void TearDown() override {
        ValueBoxGlobals::mouseMode = savedMode;
        SliderGlobals::sliderMode = savedSliderMode;
        PressFixture::TearDown();
    }
    // A box at 10,10 (100 x 20, no title) on the value.
    UValueBox* box(UValue* value, int32 style = 0) {
        return place(new UValueBox(URect(10, 10, 110, 30), nullptr, value, style));
    }
    // Holds the button at the point until the target heard 'edits' edits
    // (or, should they not come, 30 s of real time passed), one pass per
    // 5 ms of clock.
    void holdUntil(UView& view, Point at, size_t edits, TimedValueBoxTarget& timed, bool outside) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        platform.mouse = at;
        platform.buttons = controller->getMouseButtons();
        platform.onTrack = [&] {
            PlatformClock::sleep(5 * 1000000ull);
            if (timed.values.size() >= edits || std::chrono::steady_clock::now() > giveUp)
                platform.buttons = 0;
        };
        Point local(at);
        if (outside) {
            view.windowToLocalPoint(local);
            local.h += view.getBounds().left;
            local.v += view.getBounds().top;
            view.onMouseDownOutsideShape(local);
        } else {
            view.windowToLocalPoint(local);
            view.onMouseDown(local);
        }
        platform.onTrack = nullptr;
        platform.buttons = 0;
    }
    static int32 wheel(UValueBox& box, int64 axis, int64 distance) {
        FMessage message("Wheel");
        message.setInt("Axis", axis);
        message.setInt("Distance", distance);
        return box.handleMessage(message);
    }

    int32 savedMode = 2;
    int16 savedSliderMode = 0;
};

TEST_F(ValueBoxTest, StepsByIncrementOrByHundredthsOfAWideRange) {
    struct Case {
        int32 max;
        bool stepped;
        bool fine;
        int32 n;
        float expected;  // normalised afterwards, from 0.5
    } cases[] = {
        {100, false, false, 1, 0.51f},     // 100 states: increment
        {100, false, false, -3, 0.47f},    // three decrements
        {1000, false, false, 1, 0.51f},    // a hundredth of the range
        {1000, false, true, 1, 0.5005f},   // fine: a twentieth of that
        {1000, false, false, -100, 0.0f},  // clamped at 0
        {1000, true, false, 2, 0.502f},    // stepped: two increments
        {150, false, false, 0, 0.5f},      // nothing for 0
    };
    for (const Case& c : cases) {
        Owned<UIntValue> value(new UIntValue(0, c.max));
        value->setStepped(c.stepped);
        value->setFineSteps(c.fine);
        value->setNormalized(0.5f);
        RecordingTarget target;
        value->setTarget(&target, 0, false);
        UValueBox* made = box(value.get());
        made->step(c.n);
        EXPECT_NEAR(value->getNormalized(), c.expected, 0.0011f) << c.max << " " << c.n;
        if (c.n != 0) {
            EXPECT_GE(target.edits(), 1) << "the target hears the step";
        }
        value->setTarget(nullptr, 0, false);
        window.removeAllViews();
    }
}

TEST_F(ValueBoxTest, StepsAHundredthOfRangesAsWideAsTheInt32Numbers) {
    for (const KestrovanTest::IntRange& range : KestrovanTest::kWideRanges) {
        Owned<UIntValue> value(new UIntValue(range.min, range.max));
        value->setNormalized(0.5f);
        UValueBox* made = box(value.get());
        const int64 start = value->getValue();
        made->step(3);
        KestrovanTest::expectHundredths(range, start, value->getValue(), 3.0);
        const int64 middle = value->getValue();
        made->step(-1);
        KestrovanTest::expectHundredths(range, middle, value->getValue(), -1.0);
        window.removeAllViews();
    }
}

TEST_F(ValueBoxTest, TheWheelStepsOnceEitherWayAndKeysStepAsTheyAreNamed) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(50);
    UValueBox* made = box(value.get());
    EXPECT_EQ(wheel(*made, 1, 3), 1);
    EXPECT_EQ(value->getValue(), 51);
    EXPECT_EQ(wheel(*made, 1, 0), 1);  // a distance of 0 steps down
    EXPECT_EQ(value->getValue(), 50);
    EXPECT_EQ(wheel(*made, 2, 5), 1);  // the other axis is consumed
    EXPECT_EQ(value->getValue(), 50);
    value->setKindCode(int32(UValue::kInvertedWheelKind));
    EXPECT_EQ(wheel(*made, 1, 1), 1);  // reversed
    EXPECT_EQ(value->getValue(), 49);
    value->setKindCode(int32(UValue::kNumericKind));
    value->setEnabled(false);
    EXPECT_EQ(wheel(*made, 1, 1), 1);
    EXPECT_EQ(value->getValue(), 49);
    value->setEnabled(true);

    struct Key {
        UKeyCode key;
        int32 change;
    } keys[] = {
        {UKeyCode(0, 12), 1},
        {UKeyCode(0, 14), -1},
        {UKeyCode(0, 15), 10},
        {UKeyCode(0, 16), -10},
        {UKeyCode(u'+', 0, UKeyCode::kCommand), 1},
        {UKeyCode(u'-', 0, UKeyCode::kCommand), -1},
        {UKeyCode(0, 12, UKeyCode::kShift), 0},  // goes to the text edit
        {UKeyCode(u'+', 0, UKeyCode::kCommand | UKeyCode::kShift), 0},
    };
    // Keys ignore the reversed kind.
    value->setKindCode(int32(UValue::kInvertedWheelKind));
    for (const Key& k : keys) {
        value->setValue(50);
        made->onKeyDown(k.key);
        EXPECT_EQ(value->getValue(), 50 + k.change) << k.key.toInt();
    }
}

TEST_F(ValueBoxTest, CloseAfterChangeAsksTheWindowToCloseAfterAKeyStep) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setEditBracketed(true);
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    UValueBox* made = box(value.get(), UValueBox::kCloseAfterChange);
    EXPECT_TRUE(made->onKeyDown(UKeyCode(0, 15)));
    EXPECT_EQ(value->getValue(), 10);
    EXPECT_FALSE(value->isEditing());
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    EXPECT_TRUE(messenger->hasPosted(static_cast<CmObject*>(&window), nullptr));
    messenger->cancelPosted(static_cast<CmObject*>(&window));
    value->setTarget(nullptr, 0, false);
}

// A step reaches the target a moment after the box read the clock for it; on
// a loaded machine that moment lasts a few milliseconds (more ticks on a
// quickened clock), so a pause between two reports may look that much
// shorter than the box waited. Far less than the differences between paces.
constexpr int32 kReportSlack = 15;

TEST_F(ValueBoxTest, AHeldStepZoneStepsAtOnceAfter200AndThenEvery50Milliseconds) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(50);
    TimedValueBoxTarget timed;
    value->setTarget(&timed, 0, false);
    UValueBox* made = box(value.get());
    const URect zone = made->getStepZone();
    ASSERT_EQ(zone.getWidth(), UValueBox::kStepZoneWidth);
    // The upper half, in window coordinates.
    controller->setMouseEvent(Point(10 + zone.left + 3, 12), 1);
    holdUntil(*made, Point(10 + zone.left + 3, 12), 5, timed, true);
    ASSERT_GE(timed.times.size(), 5u);
    EXPECT_EQ(timed.values[0], 51);
    EXPECT_GE(int32(timed.times[1] - timed.times[0]), 200 - kReportSlack);
    for (size_t i = 2; i < 5; i++)
        EXPECT_GE(int32(timed.times[i] - timed.times[1]), int32(50 * (i - 1)) - kReportSlack) << i;
    EXPECT_LT(int32(timed.times[4] - timed.times[1]), 600);

    // The lower half steps down; a reversed value the other way.
    timed.values.clear();
    timed.times.clear();
    holdUntil(*made, Point(10 + zone.left + 3, 28), 1, timed, true);
    EXPECT_EQ(timed.values.front(), value->getValue());
    EXPECT_LT(timed.values.front(), 55);
    const int32 before = value->getValue();
    value->setKindCode(int32(UValue::kInvertedWheelKind));
    timed.values.clear();
    holdUntil(*made, Point(10 + zone.left + 3, 28), 1, timed, true);
    EXPECT_EQ(value->getValue(), before + 1);
    value->setTarget(nullptr, 0, false);

    // Outside the zone (and without a value bar) the press is not taken;
    // a disabled value swallows it.
    EXPECT_FALSE(made->onMouseDownOutsideShape(Point(zone.right + 5, 5)));
    value->setEnabled(false);
    EXPECT_TRUE(made->onMouseDownOutsideShape(Point(zone.left + 2, 2)));
    UValueBox* bare = box(value.get(), UValueBox::kNoStepZone);
    EXPECT_TRUE(bare->getStepZone().isEmpty());

    // A wide range moves by a hundredth of it, as the wheel does.
    Owned<UIntValue> wide(new UIntValue(0, 1000));
    wide->setValue(500);
    TimedValueBoxTarget wideTimed;
    wide->setTarget(&wideTimed, 0, false);
    UValueBox* wideBox = box(wide.get());
    controller->setMouseEvent(Point(10 + zone.left + 3, 12), 1);
    holdUntil(*wideBox, Point(10 + zone.left + 3, 12), 1, wideTimed, true);
    ASSERT_FALSE(wideTimed.values.empty());
    EXPECT_EQ(wideTimed.values.front(), 510);
    wide->setTarget(nullptr, 0, false);
}

TEST_F(ValueBoxTest, ModeOneStepsDownWithTheLeftButtonAtTheClickPacesAndUpWithTheRight) {
    ClockScale fast(5.0);
    ValueBoxGlobals::mouseMode = UValueBox::kClickSteps;
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(50);
    TimedValueBoxTarget timed;
    value->setTarget(&timed, 0, false);
    UValueBox* made = box(value.get());
    controller->setMouseEvent(Point(20, 20), 1);
    holdUntil(*made, Point(20, 20), 5, timed, false);
    ASSERT_GE(timed.values.size(), 5u);
    EXPECT_EQ(std::vector<int32>(timed.values.begin(), timed.values.begin() + 5),
              (std::vector<int32>{49, 48, 47, 46, 45}));
    // The pauses, each counted from the step before: 300, 100, 30, 30.
    const int32 pauses[] = {300, 100, 30, 30};
    for (size_t i = 1; i < 5; i++)
        EXPECT_GE(int32(timed.times[i] - timed.times[i - 1]), pauses[i - 1] - kReportSlack) << i;
    EXPECT_LT(int32(timed.times[2] - timed.times[1]), 300);

    // The right button steps up from wherever the held left button left it
    // (a slow pass may have stepped more than five times).
    const int32 released = value->getValue();
    timed.values.clear();
    controller->setMouseEvent(Point(20, 20), 4);
    holdUntil(*made, Point(20, 20), 1, timed, false);
    ASSERT_FALSE(timed.values.empty());
    EXPECT_EQ(timed.values.front(), released + 1);
    value->setTarget(nullptr, 0, false);
}

TEST_F(ValueBoxTest, ModeTwoStepsByTheUpwardDragInThirdsAfterTheFirstPixel) {
    ValueBoxGlobals::mouseMode = UValueBox::kDragSteps;
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(50);
    UValueBox* made = box(value.get());
    struct Case {
        std::vector<int32> heights;  // pointer heights, one per pass (press at 100)
        std::vector<int32> values;   // the value after each pass
    } cases[] = {
        // 1 up steps at once; the next step 2 further up, then every 3.
        {{99, 98, 97, 96, 95, 94}, {51, 51, 52, 52, 52, 53}},
        // Back to an accumulator of 0, then 7 down in one pass: -2,
        // keeping -1, so that 2 more down step once.
        {{99, 100, 107, 109}, {51, 51, 49, 48}},
        // No movement, no step.
        {{100, 100}, {50, 50}},
    };
    for (const Case& c : cases) {
        value->setValue(50);
        std::vector<Point> path;
        for (int32 v : c.heights) path.push_back(Point(20, v));
        std::vector<int32> seen;
        controller->setMouseEvent(Point(20, 100), 1);
        // Each pass records what the movement before it did.
        press(*made, Point(20, 100), path, [&](size_t step) {
            if (step > 0)
                seen.push_back(value->getValue());
        });
        EXPECT_EQ(seen, c.values);
    }
    // Reversed: upward steps down.
    value->setValue(50);
    value->setKindCode(int32(UValue::kInvertedWheelKind));
    controller->setMouseEvent(Point(20, 100), 1);
    press(*made, Point(20, 100), {Point(20, 99)});
    EXPECT_EQ(value->getValue(), 49);
    // The right button goes to the text edit; a double click takes the
    // focus for typing.
    controller->setMouseEvent(Point(20, 20), 4);
    platform.mouse = Point(20, 10);
    made->onMouseDown(Point(10, 10));
    EXPECT_EQ(value->getValue(), 49);
    platform.doubleClickAnswer = true;
    controller->setMouseEvent(Point(20, 20), 1);
    EXPECT_TRUE(press(*made, Point(20, 20), {Point(20, 10)}));
    EXPECT_EQ(value->getValue(), 49);
    EXPECT_EQ(UDesktop::instance()->getFocusView(), made);
}

TEST_F(ValueBoxTest, OnlyTextInputModeTakesTheFocusByClick) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    UValueBox* made = box(value.get());
    UValueBox* popup = box(value.get(), UValueBox::kPopupBelow);
    ValueBoxGlobals::mouseMode = UValueBox::kTextInput;
    EXPECT_TRUE(made->wantsFocus());
    EXPECT_FALSE(popup->wantsFocus());
    for (int32 mode : {1, 2}) {
        ValueBoxGlobals::mouseMode = mode;
        EXPECT_FALSE(made->wantsFocus()) << mode;
    }
}

TEST_F(ValueBoxTest, WithSliderModeOneOnlyThePressOnTheBarsHandleOpensThePopupSlider) {
    KestrovanTest::ScopedRecordingWindows windows;
    UDesktop::instance()->setDesktopFrame(0, 0, 1000, 800);
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(0);
    auto* made =
        place(new UValueBox(URect(10, 10, 110, 37), nullptr, value.get(), UValueBox::kValueBar));
    const URect handle = made->getBarHandleRect();
    const URect bar = made->getValueBarRect();
    EXPECT_EQ(bar.top, made->getBounds().bottom);
    EXPECT_EQ(handle.getWidth(), 3);
    EXPECT_EQ(handle.left, made->getBounds().left + 1);  // the track's left end at 0

    bool opened = false;
    auto pressBar = [&](const Point& at) {
        opened = false;
        platform.mouse = Point(at.h + 10, at.v + 10);
        platform.buttons = 1;
        controller->setMouseEvent(platform.mouse, 1);
        platform.onTrack = [&] {
            if (UDesktop::instance()->findWindowByModel(UPopupSlider::kClassName, nullptr))
                opened = true;
            platform.buttons = 0;
        };
        const bool handled = made->onMouseDownOutsideShape(at);
        platform.onTrack = nullptr;
        platform.buttons = 0;
        return handled;
    };
    SliderGlobals::sliderMode = 1;
    EXPECT_FALSE(pressBar(Point(bar.left + 50, bar.top + 2)));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(pressBar(Point(handle.left + 1, bar.top + 2)));
    EXPECT_TRUE(opened);
    SliderGlobals::sliderMode = 0;
    EXPECT_TRUE(pressBar(Point(bar.left + 50, bar.top + 2)));
    EXPECT_TRUE(opened);
}

TEST_F(ValueBoxTest, BoundsLeaveTheStepZoneAndTheBarAndTheOwnValueIsHeardByNobody) {
    struct Case {
        int32 style;
        URect bounds;
    } cases[] = {
        {0, URect(0, 0, 100 - 13, 20)},
        {UValueBox::kSmall, URect(0, 0, 100 - 7, 20)},
        {UValueBox::kNoStepZone, URect(0, 0, 100, 20)},
        {UValueBox::kValueBar, URect(0, 2, 100 - 13, 16)},
    };
    for (const Case& c : cases) {
        UValueBox made(URect(0, 0, 100, 20), nullptr, nullptr, c.style);
        EXPECT_EQ(made.getBounds(), c.bounds) << c.style;
        EXPECT_TRUE(made.getValue()->isOfClass(UIntValue::kClassName, true));
    }
    // A title widens the box (without "size to title" being refused).
    UValueBox titled(URect(0, 0, 60, 20), u"Gain", nullptr, 0, 40);
    EXPECT_GT(titled.getFrame().getWidth(), 40 + 13);
    UValueBox kept(URect(0, 0, 60, 20), u"Gain", nullptr, UValueBox::kNoSizeToTitle, 40);
    EXPECT_EQ(kept.getFrame().getWidth(), 60);

    UValueBox own(URect(0, 0, 60, 20), nullptr, 7, 1, 9, 0);
    EXPECT_EQ(own.getValue()->getValue(), 7);
    EXPECT_EQ(own.getValue()->getMax(), 9);
}

TEST_F(ValueBoxTest, TheMouseModePreferenceCopiesTheListIndexBothWays) {
    auto* list = new UIntValue(0, 2);
    list->setValue(0);
    list->setTag(99);  // another preference
    UValueBox::onMouseModeChanged(list, 1);
    EXPECT_EQ(ValueBoxGlobals::mouseMode, savedMode);
    list->setTag(UValueBox::kPreferenceId);
    UValueBox::onMouseModeChanged(list, 1);
    EXPECT_EQ(ValueBoxGlobals::mouseMode, 0);
    ValueBoxGlobals::mouseMode = 1;
    UValueBox::onMouseModeChanged(list, 0);
    EXPECT_EQ(list->getValue(), 1);
    list->dropReference();
    // Registered with the three choices when a preference manager exists.
    static std::vector<std::string> added;
    added.clear();
    const ValueBoxGlobals::PreferenceAdder installed = ValueBoxGlobals::addPreference;
    ValueBoxGlobals::addPreference = [](const char* section, const char* key, const char16*,
                                        int32 id, UValue* choices, void (*)(UValue*, int32),
                                        const char* category, const char* subcategory) {
        added = {section,  key,        std::to_string(id), std::to_string(choices->getMax()),
                 category, subcategory};
    };
    UValueBox::registerPreference();
    ValueBoxGlobals::addPreference = installed;
    EXPECT_EQ(added, (std::vector<std::string>{"UValueBox", "Mouse Mode", "123", "2", "Editing",
                                               "Controls"}));
    UValueBox::registerPreference();  // nothing without one
}

// --- Rational value box ----------------------------------------------------------------

TEST_F(ValueBoxTest, TheRationalBoxStepsNumeratorAndDenominatorThroughItsUpDownBoxes) {
    Owned<URationalValue> value(new URationalValue());
    value->setRational(3, 4);
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    auto* made = place(new URationalValueBox(URect(10, 10, 90, 30), nullptr, 0, value.get()));
    ASSERT_EQ(made->getChildCount(), 3);
    EXPECT_EQ(made->getNumeratorBox()->getValue()->getValue(), 3);
    EXPECT_EQ(made->getDenominatorBox()->getValue()->getValue(), 4);
    EXPECT_EQ(made->getDenominatorBox()->getValue()->getMin(), 1);
    EXPECT_EQ(made->getTextField()->getValue(), value.get());
    EXPECT_EQ(made->getTextField()->getFrame().left, 9);

    made->getNumeratorBox()->stepUp();
    EXPECT_EQ(value->getNumerator(), 4);
    made->getDenominatorBox()->stepDown();
    EXPECT_EQ(value->getDenominator(), 3);
    EXPECT_GE(target.edits(), 2);
    // The value's own changes reach the boxes.
    value->setRational(7, 8);
    made->objectUpdated(value.get(), 1);
    EXPECT_EQ(made->getNumeratorBox()->getValue()->getValue(), 7);
    EXPECT_EQ(made->getDenominatorBox()->getValue()->getValue(), 8);
    value->setTarget(nullptr, 0, false);

    // Through a proxy; without a rational value the boxes change nothing.
    Owned<UValueProxy> proxy(new UValueProxy(value.get()));
    auto* proxied = place(new URationalValueBox(URect(10, 40, 90, 60), nullptr, 0x20, proxy.get()));
    EXPECT_EQ(proxied->getRational(), value.get());
    EXPECT_EQ(proxied->getTextField()->getFrame().left, 7);
    Owned<UIntValue> plain(new UIntValue(0, 10));
    auto* unbound = place(new URationalValueBox(URect(10, 70, 90, 90), nullptr, 0, plain.get()));
    unbound->getNumeratorBox()->stepUp();
    EXPECT_EQ(plain->getValue(), 0);
    EXPECT_EQ(unbound->getRational(), nullptr);
}

}  // namespace
