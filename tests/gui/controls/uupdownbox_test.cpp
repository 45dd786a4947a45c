// Up-down boxes: the stepper's timing on the scaled clock, its halves, the
// single button's edits with and without repeat, and the LED look's colour.
#include "gui/controls/uupdownbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "gui/values/unumericvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uscheme.h"
#include "mach/platformclock.h"
#include "pressscript.h"
#include "support/clockscale.h"

using namespace Kestrovan;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

// Records the clock and the value at every performed edit.
class TimedUpDownTarget : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32) override {
        times.push_back(UController::readTicks());
        values.push_back(static_cast<UValue*>(changed)->getValue());
    }
    std::vector<uint32> times;
    std::vector<int32> values;
};

class UpDownBoxTest : public KestrovanTest::PressFixture {
protected:
    // Holds the press on the points (each for 'passes' passes of 5 ms of
    // clock) until the target heard 'edits' edits (or, should they not come,
    // 30 s of real time passed).
    void hold(UUpDownBox& box, std::vector<Point> points, size_t edits, TimedUpDownTarget& timed) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<Point> path(4000, points.front());
        press(box, points.front(), path, [&](size_t) {
            PlatformClock::sleep(5 * 1000000ull);
            if (points.size() > 1 && timed.values.size() >= 3)
                platform.mouse = points[1];
            if (timed.values.size() >= edits || std::chrono::steady_clock::now() > giveUp)
                platform.buttons = 0;
        });
    }
};

TEST_F(UpDownBoxTest, AHeldHalfStepsAtOnceAfter200AndThenEvery50Milliseconds) {
    // On the real clock: a loaded machine stretches waits of a faster clock
    // so far that the long and the short wait can no longer be told apart.
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(50);
    TimedUpDownTarget timed;
    value->setTarget(&timed, 0, false);
    auto* box =
        place(new UUpDownBox(URect(10, 10, 26, 42), UUpDownBox::kUpDown, value.get(), nullptr));
    // The upper half steps up; after three steps the pointer moves to the
    // lower half, which steps down on the same timing.
    hold(*box, {Point(18, 14), Point(18, 38)}, 6, timed);
    ASSERT_GE(timed.times.size(), 6u);
    EXPECT_EQ(std::vector<int32>(timed.values.begin(), timed.values.begin() + 6),
              (std::vector<int32>{51, 52, 53, 52, 51, 50}));
    // The target reads the clock a little after the box did, so a step may
    // seem a millisecond early. The second step waits the long time; every
    // later one at least the short time more, counted from the second.
    EXPECT_GE(int32(timed.times[1] - timed.times[0]), 199);
    for (size_t i = 2; i < 6; i++)
        EXPECT_GE(int32(timed.times[i] - timed.times[1]), int32(50 * (i - 1)) - 1) << i;
    // Four long waits would take 800 ms: the repeats take the short one.
    EXPECT_LT(int32(timed.times[5] - timed.times[1]), 800);
    value->setTarget(nullptr, 0, false);
}

TEST_F(UpDownBoxTest, HalvesSplitByTheStyleAndOutsideNothingSteps) {
    struct Case {
        int32 style;
        Point where;
        int32 direction;
    } cases[] = {
        {UUpDownBox::kUpDown, Point(8, 2), 1},
        {UUpDownBox::kUpDown, Point(8, 16), -1},
        {UUpDownBox::kLeftRight, Point(2, 8), -1},
        {UUpDownBox::kLeftRight, Point(9, 8), 1},
        {UUpDownBox::kUpDown, Point(20, 8), 0},
        {UUpDownBox::kDown, Point(8, 8), 0},
        {UUpDownBox::kUpDown | UUpDownBox::kLeftRight, Point(8, 2), 1},
    };
    for (const Case& c : cases) {
        UUpDownBox box(URect(0, 0, 16, 32), c.style, nullptr, nullptr);
        EXPECT_EQ(box.getDirectionAt(c.where), c.direction) << c.style;
    }
    // A press outside both halves does nothing; a "transparent" box steps
    // (and never redraws itself).
    Owned<UIntValue> value(new UIntValue(0, 100));
    auto* box =
        place(new UUpDownBox(URect(10, 10, 26, 42), UUpDownBox::kUpDown, value.get(), nullptr));
    EXPECT_TRUE(press(*box, Point(50, 50)));
    EXPECT_EQ(value->getValue(), 0);
    auto* hidden =
        place(new UUpDownBox(URect(40, 10, 56, 42), UUpDownBox::kUpDown | UUpDownBox::kTransparent,
                             value.get(), nullptr));
    EXPECT_TRUE(press(*hidden, Point(48, 14)));
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_TRUE(hidden->redrawRect(hidden->getLocalRect()));
}

TEST_F(UpDownBoxTest, ASingleButtonIsAtItsMaximumWhileHeldAndRepeatsOnlyWhenAsked) {
    ClockScale fast(20.0);
    Owned<UIntValue> value(new UIntValue(0, 100));
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    // The combo box's arrow: the value shows the pressed look while held.
    auto* arrow =
        place(new UUpDownBox(URect(10, 10, 26, 26), UUpDownBox::kDown, value.get(), nullptr));
    std::vector<int32> seen;
    press(*arrow, Point(18, 18), std::vector<Point>(20, Point(18, 18)), [&](size_t) {
        PlatformClock::sleep(20 * 1000000ull);
        seen.push_back(value->getValue());
    });
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"edit 1 tag 0 value 100", "edit 1 tag 0 value 0"}));
    EXPECT_EQ(seen, std::vector<int32>(seen.size(), 100));
    EXPECT_EQ(value->getValue(), 0);
    value->setTarget(nullptr, 0, false);

    // "repeat": after 300 ms, each 50 ms performs the minimum, then the
    // maximum.
    TimedUpDownTarget timed;
    value->setTarget(&timed, 0, false);
    auto* repeating = place(new UUpDownBox(
        URect(40, 10, 56, 26), UUpDownBox::kUp | UUpDownBox::kRepeat, value.get(), nullptr));
    const uint32 pressed = UController::readTicks();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    press(*repeating, Point(48, 18), std::vector<Point>(4000, Point(48, 18)), [&](size_t) {
        PlatformClock::sleep(5 * 1000000ull);
        if (timed.values.size() >= 5 || std::chrono::steady_clock::now() > giveUp)
            platform.buttons = 0;
    });
    ASSERT_GE(timed.values.size(), 6u);
    EXPECT_EQ(std::vector<int32>(timed.values.begin(), timed.values.begin() + 5),
              (std::vector<int32>{100, 0, 100, 0, 100}));
    // No step before its time, counted from the press (a late record would
    // make the next interval look short); a step performs the minimum, then
    // the maximum.
    EXPECT_GE(int32(timed.times[1] - pressed), 299);
    EXPECT_GE(int32(timed.times[3] - pressed), 299 + 50 - 1);
    EXPECT_EQ(value->getValue(), 0);
    value->setTarget(nullptr, 0, false);
}

TEST(UUpDownBoxLook, TheLedLookTakesItsArrowColourFromTheSkin) {
    UScheme scheme;
    scheme.initColors();
    scheme.setSkinColor("datafieldledgadget", UColor(uint32(0x12AB34)));
    UScheme* saved = UScheme::mainScheme;
    UScheme::mainScheme = &scheme;
    UUpDownBox plain(URect(0, 0, 16, 32), UUpDownBox::kUpDown, nullptr, nullptr);
    UUpDownBox led(URect(0, 0, 16, 32), UUpDownBox::kUpDown | UUpDownBox::kLed, nullptr, nullptr);
    EXPECT_EQ(plain.getArrowColor().getRGB(), UColor(int32(0)).getRGB());
    EXPECT_EQ(led.getArrowColor().getRGB(), 0x12AB34u);
    Owned<UUpDownBox> copy(static_cast<UUpDownBox*>(led.clone()));
    EXPECT_EQ(copy->getArrowColor().getRGB(), 0x12AB34u);
    EXPECT_EQ(copy->getStyle(), led.getStyle());
    UScheme::mainScheme = saved;
}

}  // namespace
