// Hover pads: one hovered pad per process with one performed edit per
// change, the 75 ms hesitation on the run loop's timer, the modifier rule, the
// text edit that keeps a hover, the wheel and the builder's maker.
#include "gui/controls/uhoverpad.h"

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "corefoundation/cfrunloop.h"
#include "gui/controls/utextedit.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "platform/corefoundation/cfrunloopwaits.h"
#include "support/clockscale.h"
#include "support/runlooptimers.h"
#include "tests/gui/app/controllerfixture.h"

using namespace Kestrovan;

namespace {

// Counts the performed edits of its value.
class Performed : public CmObject {
public:
    void objectUpdated(CmObject*, int32) override { count++; }
    int32 count = 0;
};

// A pad whose pointer the test places (view coordinates).
class Pad : public UHoverPad {
public:
    Pad(UValue* value, int32 style) : UHoverPad(URect(0, 0, 40, 40), value, style) {}
    bool getMousePosition(UPoint& point) override {
        point = UPoint(mouse);
        return true;
    }
    Point mouse{5, 5};
};

class HoverPadTest : public KestrovanTest::ControllerFixture {
protected:
    // The hesitation's timer: run-loop timers in place of the application
    // library's.
    KestrovanTest::RunLoopTimers timers;
    void TearDown() override {
        UDesktop::instance()->setFocusView(UDesktop::noFocus());
        UHoverPad::setHovered(nullptr);
        window.removeAllViews();
        for (UValue* value : values) value->dropReference();
        ControllerFixture::TearDown();
    }
    Pad* make(int32 style, Performed* target = nullptr) {
        auto* value = new UIntValue(0, 1);
        if (target)
            value->setTarget(target, 0, false);
        values.push_back(value);
        auto* pad = new Pad(value, style);
        window.addView(pad);  // the window keeps it
        return pad;
    }
    static int32 valueOf(Pad* pad) { return pad->getValue()->getValue(); }

    // Targets of the values, alive until the values go.
    Performed first, second;
    UWindow window{URect(0, 0, 300, 200)};
    std::vector<UValue*> values;
};

TEST_F(HoverPadTest, MovingFromPadToPadHandsTheHoverOnWithOnePerformedEditEach) {
    Pad* a = make(0, &first);
    Pad* b = make(0, &second);
    EXPECT_TRUE(a->onMouseEnter(Point(1, 1)));
    EXPECT_EQ(UHoverPad::getHovered(), a);
    EXPECT_EQ(valueOf(a), 1);
    a->onMouseEnter(Point(1, 1));  // already hovered: nothing is written
    b->onMouseEnter(Point(1, 1));
    EXPECT_EQ(valueOf(a), 0);
    EXPECT_EQ(valueOf(b), 1);
    EXPECT_EQ(first.count, 2);
    EXPECT_EQ(second.count, 1);
    EXPECT_TRUE(b->onMouseExit(Point(50, 50)));
    EXPECT_EQ(UHoverPad::getHovered(), nullptr);
    EXPECT_EQ(valueOf(b), 0);
    EXPECT_FALSE(b->isUserEditable());
}

TEST_F(HoverPadTest, AHesitatingPadIsHoveredOnlyWhenThePointerStays75Milliseconds) {
    // The hesitation is a run-loop timer of the controller, which keeps
    // calendar time: the platform clock is not scaled here.
    Pad* pad = make(UHoverPad::kHesitate);

    // Passing over it: the hesitation ends with the exit.
    pad->onMouseEnter(Point(1, 1));
    EXPECT_TRUE(pad->isHesitating());
    EXPECT_EQ(valueOf(pad), 0);
    pad->onMouseExit(Point(50, 50));
    EXPECT_FALSE(pad->isHesitating());
    // Nothing to wait for: a hesitation left running would have ended by
    // the time a later timer fires.
    EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.2));
    EXPECT_EQ(valueOf(pad), 0);

    // Staying on it.
    ClockStopwatch watch;
    pad->onMouseEnter(Point(1, 1));
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([pad] { return UHoverPad::getHovered() == pad; }));
    EXPECT_GE(watch.milliseconds(), double(UHoverPad::kHesitation));
    EXPECT_FALSE(pad->isHesitating());
    pad->onMouseExit(Point(50, 50));

    // The pointer has left when the timer fires: nothing but the timer ends.
    pad->onMouseEnter(Point(1, 1));
    pad->mouse = Point(60, 5);
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([pad] { return !pad->isHesitating(); }));
    EXPECT_EQ(UHoverPad::getHovered(), nullptr);
}

TEST_F(HoverPadTest, AModifiedPadFollowsTheModifiersAtEachMoveOrPress) {
    Pad* pad = make(UHoverPad::kModified);
    pad->onMouseEnter(Point(1, 1));
    EXPECT_EQ(valueOf(pad), 0);
    UController::setKeyModifiers(1);
    EXPECT_EQ(valueOf(pad), 0) << "a modifier alone does nothing";
    pad->onMouseMove(Point(2, 2));
    EXPECT_EQ(valueOf(pad), 1);
    UController::setKeyModifiers(0);
    pad->onMouseMove(Point(3, 3));
    EXPECT_EQ(valueOf(pad), 0);
    UController::setKeyModifiers(4);
    pad->onMouseDown(Point(3, 3));
    EXPECT_EQ(valueOf(pad), 1);
    UController::setKeyModifiers(0);
    pad->onMouseExit(Point(50, 50));

    // Hesitating and modified: no modifier, no timer.
    Pad* both = make(UHoverPad::kModified | UHoverPad::kHesitate);
    both->onMouseEnter(Point(1, 1));
    EXPECT_FALSE(both->isHesitating());
}

TEST_F(HoverPadTest, ATextEditInFocusKeepsTheHoverUntilItChanges) {
    window.attachHeadless();
    Pad* pad = make(0);
    auto* edit = new UTextEdit(URect(100, 0, 200, 20), 0, nullptr, nullptr, 0);
    edit->setWantsFocus(true);
    window.addView(edit);
    UDesktop::instance()->setFocusView(edit);
    ASSERT_EQ(UDesktop::instance()->getFocusView(), edit);

    pad->onMouseEnter(Point(1, 1));
    pad->onMouseExit(Point(50, 50));
    EXPECT_EQ(valueOf(pad), 1);
    EXPECT_EQ(UHoverPad::getWatchedEdit(), edit);
    // A change of the watched edit ends the hover.
    pad->objectUpdated(edit, 1);
    EXPECT_EQ(valueOf(pad), 0);
    EXPECT_EQ(UHoverPad::getWatchedEdit(), nullptr);

    // The edit's own change signal ends it too.
    pad->onMouseEnter(Point(1, 1));
    pad->onMouseExit(Point(50, 50));
    EXPECT_EQ(valueOf(pad), 1);
    edit->signalChange(1);
    EXPECT_EQ(valueOf(pad), 0);
}

TEST_F(HoverPadTest, TheWheelGoesToTheViewsUnderneathAndTheBuilderMakesPads) {
    Pad* pad = make(0);
    FMessage wheel("Wheel");
    EXPECT_EQ(pad->handleMessage(wheel), 0);

    ASSERT_NE(UElementMakers::hoverPad, nullptr);
    auto* value = new UIntValue(0, 1);
    UView* made = UElementMakers::hoverPad(URect(0, 0, 10, 10), value, UHoverPad::kHesitate);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getClassName(), "UHoverPad");
    EXPECT_EQ(static_cast<UHoverPad*>(made)->getValue(), value);
    EXPECT_EQ(static_cast<UHoverPad*>(made)->getStyle(), UHoverPad::kHesitate);
    made->dropReference();
    value->dropReference();
}

}  // namespace
