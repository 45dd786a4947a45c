// The native controls offscreen: the factory's kinds, the value flowing both
// ways between framework controls and native controls operated with the
// mouse, the control size chosen once per window, placement clipped to the
// parent's visible part, the natural size, and the button container's
// snapshot.
#include "frame/mac/cocoaplatformcontrol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nsfont.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsprogressindicator.h"
#include "appkit/nsscroller.h"
#include "appkit/nswindow.h"
#include "base/updatehandler.h"
#include "coregraphics/cgimage.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/uscrollbar.h"
#include "gui/controls/utextbutton.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uscrollvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/platformcontrolkinds.h"
#include "support/updaterecorders.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Reports whatever window type the test gives it, since the factory picks a button's look by the
// type: the same text button gets bezel 1 in a dialog and 11 in a panel.
class KindWindow : public UWindow {
public:
    // During the base constructor kind is not yet set and virtual calls do not reach this class,
    // so the chosen type counts from the end of construction; the fixture opens the window after
    // that.
    KindWindow(int32 kind, const URect& frame) : UWindow(frame, "controls", 0), kind(kind) {}
    int32 getWindowType() const override { return kind; }
    int32 kind;
};

class CocoaPlatformControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A backend with one screen of 1024 x 768 has to be in place before a window is opened;
        // events left over from an earlier test are then thrown away so that they cannot reach
        // this one's windows.
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        UpdateHandler::instance(true);  // values tell their controls
    }
    void TearDown() override {
        // The order matters: windows close first, while the backend and the values their controls
        // show still exist, then the values lose the fixture's reference. The backend is unset
        // last, before the member itself is destroyed, so that no pointer to it remains.
        for (UWindow* window : windows) window->closeWindow();
        for (UValue* made : values) made->dropReference();
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    // The window is recorded for the tear-down, which closes it, so the tests do not close it
    // themselves. EXPECT_TRUE is used because an ASSERT returns without a value and does not
    // compile in a function that returns one.
    UWindow* open(int32 kind = UWindow::kModalDialog) {
        auto* window = new KindWindow(kind, URect(100, 100, 500, 400));
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        return window;
    }
    // A value told to the test's target, kept until the tear-down.
    UValue* value(int32 min = 0, int32 max = 1) {
        // The creating reference goes into values and is dropped at the tear-down, so value() can
        // be passed straight to a control's constructor. The target counts in performed how often
        // it was told.
        auto* made = new UIntValue(min, max);
        made->setTarget(&target, 0, false);
        values.push_back(made);
        return made;
    }
    static CocoaPlatformControl* native(UPlatformControl* control) {
        // Turns the interface into its object. The reference that comes with unknownToObject is
        // given back at once, so the result is borrowed and lasts as long as the control keeps its
        // native one; a control without one gives null.
        IPlatformControl* made = control->getNativeControl();
        FObject* object = made ? FObject::unknownToObject(made) : nullptr;
        if (object)
            object->dropReference();
        return static_cast<CocoaPlatformControl*>(object);
    }
    // A press and release of the left button at a point of the view (own
    // coordinates), through the window's event dispatch.
    static void click(NSView* view, NSPoint at, NSPoint releaseAt) {
        NSWindow* window = view->window();
        // ASSERT_NE leaves this helper, not the test that called it, so the checks that follow the
        // click still run.
        ASSERT_NE(window, nullptr);
        // Points are converted from the view to the window because sendEvent finds the view from
        // window coordinates; callers need not care whether the view is flipped.
        auto event = [&](NSEventType type, NSPoint p) {
            window->sendEvent(NSEvent::mouseEventWithType(type, view->convertPointToBase(p), 0, 0,
                                                          window->windowNumber(), 1));
        };
        event(NSLeftMouseDown, at);
        if (releaseAt.x != at.x || releaseAt.y != at.y)
            event(NSLeftMouseDragged, releaseAt);
        event(NSLeftMouseUp, releaseAt);
    }
    // The values' changes reach their controls.
    static void deliver() { UpdateHandler::instance()->deliverDeferredChanges(nullptr); }
    static void clickMiddle(NSView* view) {
        NSRect b = view->bounds();
        NSPoint middle{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
        click(view, middle, middle);
    }

    // Members are destroyed in reverse order, so the pool, declared first, outlives the backend
    // and the target.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    PerformedTarget target;
    std::vector<UWindow*> windows;
    std::vector<UValue*> values;
};

TEST_F(CocoaPlatformControlTest, TheFactoryMakesEachKindFromTheControlsClass) {
    UWindow* dialog = open(UWindow::kModalDialog);
    UWindow* panel = open(UWindow::kPanel);
    struct Case {
        UWindow* window;
        UPlatformControl* control;
        const char* nativeClass;
        NSUInteger buttonType, bezel;
        bool bordered;
        // Selectors are compared as strings. The progress bar has no action, hence the null, and
        // the action is looked at just for native views that are an NSControl.
        SEL action, update;
        const char* containerClass;
    } cases[] = {
        {dialog, new UTextButton(URect(10, 10, 110, 40), value(), u"Quit", 0), "NSButton", 0, 1,
         true, "buttonAction:", "buttonUpdate:", "DWQLCocoa1250611512_ButtonWrapView"},
        {panel, new UTextButton(URect(10, 10, 110, 40), value(), u"Quit", 0), "NSButton", 0, 11,
         true, "buttonAction:", "buttonUpdate:", "DWQLCocoa1250611512_ButtonWrapView"},
        {dialog, makeHelpButton(URect(10, 50, 60, 90), value()), "NSButton", 7, 9, true,
         "buttonAction:", "buttonUpdate:", "DWQLCocoa1250611512_ButtonWrapView"},
        {dialog, new UPlatformCheckBox(URect(10, 100, 150, 120), value(), u"Check"), "NSButton", 3,
         10, false, "checkboxAction:", "buttonUpdate:", "NSView"},
        {dialog, new UPlatformRadioButton(URect(10, 130, 150, 150), value(), u"Radio"), "NSButton",
         4, 10, false, "checkboxAction:", "buttonUpdate:", "NSView"},
        {dialog, new UScrollBar(URect(200, 10, 215, 200), UScrollBar::kVertical, value(0, 100)),
         "NSScroller", 0, 0, false, "scrollerAction:", "scrollerUpdate:", "NSView"},
        {dialog, makeProgressBar(URect(10, 160, 210, 180), value(0, 10), 0), "NSProgressIndicator",
         0, 0, false, nullptr, "progressUpdate:", "NSView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->getClassName());
        // addView is what creates the native control, so native() is asked after it.
        c.window->addView(c.control);
        CocoaPlatformControl* made = native(c.control);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->getContainer(), nullptr);
        EXPECT_STREQ(made->getContainer()->className(), c.containerClass);
        EXPECT_EQ(made->getContainer()->superview(),
                  static_cast<NSWindow*>(c.window->getNativeWindow())->contentView());
        ASSERT_NE(made->getNativeControl(), nullptr);
        EXPECT_STREQ(made->getNativeControl()->className(), c.nativeClass);
        EXPECT_EQ(made->getNativeControl()->superview(), made->getContainer());
        EXPECT_STREQ(made->getUpdateSelector(), c.update);
        if (auto* button = dynamic_cast<NSButton*>(made->getNativeControl())) {
            EXPECT_EQ(button->buttonType(), c.buttonType);
            EXPECT_EQ(button->bezelStyle(), c.bezel);
            EXPECT_EQ(button->isBordered(), c.bordered);
        }
        if (auto* control = dynamic_cast<NSControl*>(made->getNativeControl())) {
            EXPECT_STREQ(control->action(), c.action);
            EXPECT_EQ(control->target(), made->getControlTarget());
        }
    }
    // A help button is 25 x 25 at the control's corner, whatever its frame.
    CocoaPlatformControl* help = native(cases[2].control);
    EXPECT_TRUE(NSEqualRects(help->getContainer()->frame(), CGRectMake(10, 50, 25, 25)));
    EXPECT_EQ(static_cast<NSButton*>(help->getNativeControl())->title(), u"");

    // A platform control of no known kind keeps only its container.
    auto* other = new UPlatformControl(URect(300, 10, 340, 30), u"", value(), 0);
    dialog->addView(other);
    ASSERT_NE(native(other), nullptr);
    EXPECT_NE(native(other)->getContainer(), nullptr);
    EXPECT_EQ(native(other)->getNativeControl(), nullptr);
    // No expectation follows: these calls must simply get through with a null native control
    // behind them.
    other->setTitle(u"nothing");
    other->setViewEnabled(false);
    native(other)->valueChanged(nullptr);
    native(other)->takeFocus();

    // Without a window: the native control without container or target.
    UTextButton loose(URect(0, 0, 80, 20), nullptr, u"Loose", 0);
    URect rect(0, 0, 80, 20);
    IPlatformControl* bare = createPlatformControlByClass(&loose, &rect);
    ASSERT_NE(bare, nullptr);
    auto* object = static_cast<CocoaPlatformControl*>(FObject::unknownToObject(bare));
    // The reference from unknownToObject is returned here, while bare keeps the object alive
    // through the checks until its own drop below.
    object->dropReference();
    EXPECT_EQ(object->getContainer(), nullptr);
    EXPECT_NE(object->getNativeControl(), nullptr);
    EXPECT_EQ(object->getControlTarget(), nullptr);
    bare->dropReference();
    EXPECT_EQ(createPlatformControlByClass(nullptr, &rect), nullptr);
}

TEST_F(CocoaPlatformControlTest, ButtonsSetTheirValuesAndShowThem) {
    UWindow* window = open();
    auto* push = new UTextButton(URect(10, 10, 110, 40), value(), u"Upload", 0);
    auto* check = new UPlatformCheckBox(URect(10, 50, 150, 70), value(), u"Verify");
    auto* radio = new UPlatformRadioButton(URect(10, 80, 150, 100), value(), u"Fast");
    window->addView(push);
    window->addView(check);
    window->addView(radio);
    auto* pushButton = static_cast<NSButton*>(native(push)->getNativeControl());
    auto* checkButton = static_cast<NSButton*>(native(check)->getNativeControl());
    auto* radioButton = static_cast<NSButton*>(native(radio)->getNativeControl());

    // Checking sets the maximum and tells the target; unchecking the minimum.
    clickMiddle(checkButton);
    EXPECT_EQ(check->getValue()->getValue(), 1);
    EXPECT_EQ(target.performed, 1);
    EXPECT_EQ(UDesktop::instance()->getFocusView(), check);
    clickMiddle(checkButton);
    EXPECT_EQ(check->getValue()->getValue(), 0);
    // Read without deliver(): the native button switches its own state when clicked.
    EXPECT_EQ(checkButton->state(), 0);
    EXPECT_EQ(target.performed, 2);
    // A press released outside does nothing.
    click(checkButton, {5, 5}, {500, 500});
    EXPECT_EQ(check->getValue()->getValue(), 0);
    EXPECT_EQ(target.performed, 2);

    // A radio button turns on and stays on.
    clickMiddle(radioButton);
    clickMiddle(radioButton);
    EXPECT_EQ(radio->getValue()->getValue(), 1);
    EXPECT_EQ(radioButton->state(), 1);

    // A push button always sets the maximum; it lights only while pressed.
    NSRect b = pushButton->bounds();
    NSPoint middle{b.size.width / 2, b.size.height / 2};
    NSWindow* nsWindow = pushButton->window();
    // Press and release are sent one by one here instead of through click(), so that the highlight
    // can be looked at in between.
    nsWindow->sendEvent(NSEvent::mouseEventWithType(
        NSLeftMouseDown, pushButton->convertPointToBase(middle), 0, 0, 0, 1));
    EXPECT_TRUE(pushButton->isHighlighted());
    nsWindow->sendEvent(NSEvent::mouseEventWithType(
        NSLeftMouseUp, pushButton->convertPointToBase(middle), 0, 0, 0, 1));
    EXPECT_FALSE(pushButton->isHighlighted());
    EXPECT_EQ(push->getValue()->getValue(), 1);
    // Back to 0, since a push button that is already at its maximum could not show that the second
    // click sets it again.
    push->getValue()->setValue(0);
    clickMiddle(pushButton);
    EXPECT_EQ(push->getValue()->getValue(), 1);

    // The framework value shows in the native control; the default button
    // has the key equivalent Return after any value or default change.
    check->getValue()->setValue(1);
    // The value's change travels to the control with this delivery, so the native state is
    // compared after it and not right after setValue.
    deliver();
    EXPECT_EQ(checkButton->state(), 1);
    push->setDefault(true);
    EXPECT_EQ(pushButton->keyEquivalent(), u"\r");
    // A value change makes the native button show its value anew; the key equivalent has to
    // survive that, which is why it is checked again after the delivery.
    push->getValue()->setValue(0);
    deliver();
    EXPECT_EQ(pushButton->keyEquivalent(), u"\r");
    push->setDefault(false);
    EXPECT_EQ(pushButton->keyEquivalent(), u"");

    // Title and enabled state are forwarded; a disabled button ignores clicks.
    check->setTitle(u"Verify after upload");
    EXPECT_EQ(checkButton->title(), u"Verify after upload");
    check->setViewEnabled(false);
    EXPECT_FALSE(checkButton->isEnabled());
    int before = target.performed;
    clickMiddle(checkButton);
    EXPECT_EQ(target.performed, before);
}

TEST_F(CocoaPlatformControlTest, ScrollBarsFollowTheirPartsAndTheKnob) {
    UWindow* window = open();
    // value() makes a plain UIntValue; the steps and the visible size are set on a UScrollValue,
    // which is put into values by hand for the tear-down to drop.
    auto* scrollValue = new UScrollValue;
    scrollValue->setMin(0);
    scrollValue->setMax(100);
    scrollValue->setLineStep(2);
    scrollValue->setPageStep(10);
    scrollValue->setVisibleSize(25);
    scrollValue->setTarget(&target, 0, false);
    values.push_back(scrollValue);
    auto* bar = new UScrollBar(URect(20, 10, 35, 210), UScrollBar::kVertical, scrollValue);
    window->addView(bar);
    auto* scroller = static_cast<NSScroller*>(native(bar)->getNativeControl());
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->isEnabled());
    int32 page = bar->getPageStep(), line = bar->getLineStep();

    // Asked afresh before each click, because the page areas change as the knob moves.
    auto middleOf = [&](NSScrollerPart part) {
        NSRect r = scroller->rectForPart(part);
        return NSPoint{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    };
    // The steps build on one another: with a line of 2 and a page of 10 the values run 2, 12, 10,
    // 0. They end at the minimum, from which the knob is dragged next, so their order cannot be
    // changed freely.
    struct Step {
        NSScrollerPart part;
        int32 expected;
    } steps[] = {
        {NSScrollerIncrementLine, line},
        {NSScrollerIncrementPage, line + page},
        {NSScrollerDecrementLine, page},
        {NSScrollerDecrementPage, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.part));
        NSPoint at = middleOf(s.part);
        click(scroller, at, at);
        EXPECT_EQ(scroller->hitPart(), s.part);
        EXPECT_EQ(bar->getValue()->getValue(), s.expected);
    }
    // The knob dragged half-way sets position 50 and tells the target.
    int before = target.performed;
    NSPoint grab = middleOf(NSScrollerKnob);
    NSRect slot = scroller->rectForPart(NSScrollerKnobSlot);
    NSRect knob = scroller->rectForPart(NSScrollerKnob);
    // The knob can move by the slot's length less its own. Half of that from the minimum is a
    // place of 0.5, and 0.5 x 100 is the value 50.
    double travel = slot.size.height - knob.size.height;
    click(scroller, grab, {grab.x, grab.y + travel / 2});
    EXPECT_FLOAT_EQ(scroller->floatValue(), 0.5f);
    EXPECT_EQ(bar->getValue()->getValue(), 50);
    EXPECT_GT(target.performed, before);

    // The value shows: place and proportion (visible size over range plus it).
    bar->getValue()->setValue(100);
    deliver();
    EXPECT_FLOAT_EQ(scroller->floatValue(), 1.0f);
    EXPECT_FLOAT_EQ(float(scroller->knobProportion()), 25.0f / 125.0f);
    // A range of nothing disables the scroller.
    scrollValue->setMax(0);
    deliver();
    EXPECT_FALSE(scroller->isEnabled());
}

TEST_F(CocoaPlatformControlTest, ScrollBarsOverRangesWiderThan32Bits) {
    UWindow* window = open();
    struct Range {
        int32 min, max;
    };
    // The first two spans, 4000000000 and 4294967295, do not fit in an int32, whose largest value
    // is 2147483647. The third, 2000000001, does, but not with the visible size of 500000000
    // added, as the proportion needs it.
    for (const Range& r :
         {Range{-2000000000, 2000000000}, Range{INT32_MIN, INT32_MAX}, Range{-2000000000, 1}}) {
        SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.max));
        // Widened to int64 before subtracting; in int32 the difference could overflow, which is
        // undefined.
        const double span = double(int64(r.max) - r.min);
        auto* scrollValue = new UScrollValue;
        scrollValue->setMin(r.min);
        scrollValue->setMax(r.max);
        scrollValue->setPageStep(10);
        // A quarter of the span still fits in an int32 and gives a knob proportion of 0.25 / (1 +
        // 0.25) = 0.2 for all three ranges. The check below is approximate because the quarter is
        // cut to a whole number.
        scrollValue->setVisibleSize(int32(span / 4));
        values.push_back(scrollValue);
        auto* bar = new UScrollBar(URect(20, 10, 35, 210), UScrollBar::kVertical, scrollValue);
        window->addView(bar);
        auto* scroller = static_cast<NSScroller*>(native(bar)->getNativeControl());
        ASSERT_NE(scroller, nullptr);
        auto middleOf = [&](NSScrollerPart part) {
            NSRect rect = scroller->rectForPart(part);
            return NSPoint{rect.origin.x + rect.size.width / 2,
                           rect.origin.y + rect.size.height / 2};
        };

        // The place and proportion the scroller shows.
        scrollValue->setValue(r.max);
        deliver();
        EXPECT_TRUE(scroller->isEnabled());
        EXPECT_FLOAT_EQ(scroller->floatValue(), 1.0f);
        EXPECT_NEAR(scroller->knobProportion(), 0.2, 1e-4);

        // A page beyond either end stops at it.
        scrollValue->setPageStep(1000000000);
        // From 0.9 of the range a page of 1000000000 passes the end: in -2000000000..2000000000
        // the value is about 1600000000, and the sum of 2600000000 is more than an int32 holds. At
        // 0.1 the page down passes the minimum in the same way.
        scrollValue->setNormalized(0.9f);
        deliver();
        click(scroller, middleOf(NSScrollerIncrementPage), middleOf(NSScrollerIncrementPage));
        EXPECT_EQ(scrollValue->getValue(), r.max);
        scrollValue->setNormalized(0.1f);
        deliver();
        click(scroller, middleOf(NSScrollerDecrementPage), middleOf(NSScrollerDecrementPage));
        EXPECT_EQ(scrollValue->getValue(), r.min);
        // The drag that follows has to start from the minimum, and the delivery puts the knob
        // there before its place is measured.
        scrollValue->setValue(r.min);
        deliver();
        EXPECT_FLOAT_EQ(scroller->floatValue(), 0.0f);

        // The knob dragged half-way lands in the middle of the range.
        NSPoint grab = middleOf(NSScrollerKnob);
        double travel = scroller->rectForPart(NSScrollerKnobSlot).size.height -
                        scroller->rectForPart(NSScrollerKnob).size.height;
        click(scroller, grab, {grab.x, grab.y + travel / 2});
        // The tolerance is a thousandth of the range, 4000000 for the first one: the place passes
        // through a float and view coordinates, so the exact middle cannot be expected.
        EXPECT_NEAR(double(scrollValue->getValue()), double(r.min) + span / 2, span / 1000);
        // Removed so that the next range's bar is alone at this place. removeView leaves the test
        // with a reference to drop, while the value waits in values for the tear-down.
        window->removeView(bar);
        bar->dropReference();
    }
}

TEST_F(CocoaPlatformControlTest, TheDraggedKnobsPlaceIsCutTowardsZeroAfterTheMinimumIsAdded) {
    UWindow* window = open();
    // The knob dragged from the minimum over a part of its travel: the place
    // is part x range + minimum, cut towards zero (cutting the product
    // before adding a negative minimum would land one lower).
    struct Case {
        int32 min, max;
        double part;
        int32 expected;
    };
    // For -100..73 the product is 0.2526 x 173 = 43.7, and 43.7 - 100 = -56.3 is cut to -56;
    // cutting 43.7 to 43 first would give -57. The last row has a positive minimum, where both
    // ways give 377.
    for (const Case& c : {Case{-100, 73, 0.2526, -56}, Case{-1000, -10, 0.371, -632},
                          Case{-7, 3, 0.13, -5}, Case{10, 1000, 0.371, 377}}) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        auto* scrollValue = new UScrollValue;
        scrollValue->setMin(c.min);
        scrollValue->setMax(c.max);
        scrollValue->setVisibleSize(1);
        // Set before the bar is made, so the knob is at the minimum from the start and no
        // deliver() is needed before it is measured.
        scrollValue->setValue(c.min);
        values.push_back(scrollValue);
        auto* bar = new UScrollBar(URect(20, 10, 35, 210), UScrollBar::kVertical, scrollValue);
        window->addView(bar);
        auto* scroller = static_cast<NSScroller*>(native(bar)->getNativeControl());
        ASSERT_NE(scroller, nullptr);
        NSRect knob = scroller->rectForPart(NSScrollerKnob);
        NSPoint grab{knob.origin.x + knob.size.width / 2, knob.origin.y + knob.size.height / 2};
        double travel = scroller->rectForPart(NSScrollerKnobSlot).size.height - knob.size.height;
        click(scroller, grab, {grab.x, grab.y + travel * c.part});
        EXPECT_EQ(scrollValue->getValue(), c.expected);
        window->removeView(bar);
        bar->dropReference();
    }
}

TEST_F(CocoaPlatformControlTest, TheFirstFittedControlFixesTheWindowsControlSize) {
    UWindow* window = open();
    // The help button neither writes the size nor is it shrunk.
    window->addView(makeHelpButton(URect(300, 10, 310, 20), value()));
    // An index of -1 means that the attribute is absent, so the help button left the choice to the
    // next control.
    EXPECT_EQ(window->indexOf(CocoaPlatformControl::kControlSizeAttribute), -1);
    // Fits at small size: stores 1.
    auto* first = new UTextButton(URect(10, 10, 150, 40), value(), u"Upload", 0);
    window->addView(first);
    auto* record = window->find(CocoaPlatformControl::kControlSizeAttribute);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getInt64(), 1);
    // Too small even for mini, still gets the window's size.
    auto* second = new UTextButton(URect(10, 50, 30, 58), value(), u"Verify Pulsarbrick", 0);
    window->addView(second);
    auto* secondButton = static_cast<NSButton*>(native(second)->getNativeControl());
    // A frame of 20 x 8 is too small for this title; alone it would lead to size 2, as the cramped
    // button below shows, but the 1 recorded in the window wins.
    EXPECT_EQ(secondButton->cell()->controlSize(), NSUInteger(1));
    EXPECT_EQ(secondButton->cell()->font()->pointSize(), NSFont::systemFontSizeForControlSize(1));

    // In a window without the attribute, a cramped button steps down to mini.
    UWindow* other = open();
    auto* cramped = new UTextButton(URect(10, 10, 30, 18), value(), u"Verify Pulsarbrick", 0);
    other->addView(cramped);
    EXPECT_EQ(other->find(CocoaPlatformControl::kControlSizeAttribute)->getInt64(), 2);

    // Scroll bars and progress bars by their thickness.
    struct Thin {
        int32 thickness;
        NSUInteger size;
    } thin[] = {{15, 0}, {14, 1}, {11, 1}, {10, 2}};
    // The size changes between 15 and 14 and between 11 and 10. This window already has 1
    // recorded, yet the bars take 0 and 2 as well, so their thickness decides and not the record.
    for (const Thin& t : thin) {
        SCOPED_TRACE(t.thickness);
        auto* bar =
            new UScrollBar(URect(400, 10, 400 + t.thickness, 200), UScrollBar::kVertical, value());
        window->addView(bar);
        EXPECT_EQ(static_cast<NSScroller*>(native(bar)->getNativeControl())->controlSize(), t.size);
        auto* progress = makeProgressBar(URect(10, 300, 200, 300 + t.thickness), value(), 0);
        window->addView(progress);
        EXPECT_EQ(
            static_cast<NSProgressIndicator*>(native(progress)->getNativeControl())->controlSize(),
            t.size);
    }
}

TEST_F(CocoaPlatformControlTest, AControlPartlyBelowItsParentIsClippedAtTheBottom) {
    UWindow* window = open();
    auto* parent = new UView(URect(0, 0, 200, 100), "parent");
    window->addView(parent);
    // 30 pixels high, 10 of them below the parent's bottom.
    auto* check = new UPlatformCheckBox(URect(10, 80, 150, 110), value(), u"Hidden");
    parent->addView(check);
    CocoaPlatformControl* made = native(check);
    ASSERT_NE(made, nullptr);
    // The check box fitted its width to its title.
    const double w = check->getWidth();
    // The control runs from 80 to 110 and the parent ends at 100, which leaves 20 visible. The
    // parent is at (0, 0), so the same numbers hold in the window.
    EXPECT_TRUE(NSEqualRects(made->getContainer()->frame(), CGRectMake(10, 80, w, 20)));
    // Full size, top edge at the container's top (the container is not flipped).
    EXPECT_TRUE(NSEqualRects(made->getNativeControl()->frame(), CGRectMake(0, -10, w, 30)));
    // Moved up inside: whole again.
    check->setFrame(URect(10, 20, 10 + int32(w), 50), true);
    EXPECT_TRUE(NSEqualRects(made->getContainer()->frame(), CGRectMake(10, 20, w, 30)));
    EXPECT_TRUE(NSEqualRects(made->getNativeControl()->frame(), CGRectMake(0, 0, w, 30)));
}

TEST_F(CocoaPlatformControlTest, NaturalSizesOfButtons) {
    UTextButton quit(URect(0, 0, 10, 10), nullptr, u"Quit", 0);
    // The probe is measured at control size 1 with an 11 point font, so the expectation follows
    // the font's metrics instead of fixed numbers.
    NSButton probe(CGRectMake(0, 0, 100, 100));
    probe.setTitle(u"Quit");
    probe.cell()->setControlSize(1);
    probe.cell()->setFont(NSFont::controlContentFontOfSize(11));
    probe.sizeToFit();
    URect r(5, 7, 0, 0);
    ASSERT_TRUE(getNaturalControlSize(&quit, &r));
    EXPECT_EQ(r.left, 5);
    // A push button gets 26 pixels more in width than the native button's own fit, and nothing in
    // height.
    EXPECT_EQ(r.right, 5 + int32(probe.frame().size.width) + 26);
    EXPECT_EQ(r.bottom, 7 + int32(probe.frame().size.height));
    // Through the framework's entry point too.
    URect same(5, 7, 0, 0);
    EXPECT_TRUE(Kestrovan::getNaturalControlSize(&quit, same));
    EXPECT_EQ(same.right, r.right);

    // Nothing is added to a help button.
    UValue* helpValue = new UIntValue;
    // Neither object is known to a fixture list or a window, so the test drops both itself, the
    // button before the value it uses.
    UTextButton* help = makeHelpButton(URect(0, 0, 10, 10), helpValue);
    URect h(0, 0, 0, 0);
    ASSERT_TRUE(getNaturalControlSize(help, &h));
    EXPECT_EQ(h.right, int32(NSButtonCell::bezelHeight(1)));
    help->dropReference();
    helpValue->dropReference();

    UPlatformCheckBox check(URect(0, 0, 10, 10), nullptr, u"Verify");
    URect c(0, 0, 0, 0);
    ASSERT_TRUE(getNaturalControlSize(&check, &c));
    EXPECT_GT(c.right, NSButtonCell::boxSize(1) + NSButtonCell::kBoxGap);

    UScrollBar bar(URect(0, 0, 15, 100), UScrollBar::kVertical, nullptr);
    // A scroll bar gets no natural size: the result is false and the rectangle passed in keeps its
    // numbers.
    URect untouched(1, 2, 3, 4);
    EXPECT_FALSE(getNaturalControlSize(&bar, &untouched));
    EXPECT_EQ(untouched.right, 3);
}

TEST(ButtonWrapViewThreaded, TheSnapshotIsReplacedWhileAnotherThreadDrawsIt) {
    NSAutoreleasePool pool;
    UValue* v = new UIntValue;
    UTextButton button(URect(0, 0, 40, 20), v, u"Go", 0);
    auto* wrap = new DWQLCocoa1250611512_ButtonWrapView(CGRectMake(0, 0, 40, 20), &button);
    // Taken once before the thread starts, so that the drawer has an image from its first round
    // on.
    wrap->takeSnapshot();
    ASSERT_TRUE(wrap->hasSnapshot());
    std::atomic<bool> done{false};
    // The context is the thread's own; the view and the done flag are what both threads touch, so
    // the test bears on the exchange of the snapshot.
    std::thread drawer([&] {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef context =
            CGBitmapContextCreate(nullptr, 40, 20, 8, 0, space, kCGImageAlphaPremultipliedFirst);
        while (!done.load()) wrap->drawSnapshot(context);
        CGContextRelease(context);
        CGColorSpaceRelease(space);
    });
    for (int i = 0; i < 50; i++) wrap->takeSnapshot();
    // Set before join, which would otherwise wait for a loop that never ends; the view is released
    // after join, when no thread draws from it.
    done = true;
    drawer.join();
    EXPECT_TRUE(wrap->hasSnapshot());
    wrap->release();
    v->dropReference();
}

}  // namespace
