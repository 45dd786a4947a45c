// The switches: modes driven by presses, holds and keys on the scaled
// clock, the strip's frame selection, the shaped hit test, commands and
// messages to the target, the text, state-text, blink and transparent kinds.
#include "gui/controls/uswitch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/app/controllerfixture.h"
#include "gui/controls/uiconswitch.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/utextswitch.h"
#include "gui/controls/utransparentbutton.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "gui/views/uieventcollection.h"
#include "gui/views/uwindow.h"
#include "mach/platformclock.h"
#include "support/clockscale.h"

using namespace Kestrovan;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

// Answers mouse queries from the scripted event handler, so that a tracking loop inside a switch
// sees the points a test has set. The handler is held by reference and must outlive the window; in
// the fixture it is inherited, so it is built before the window and destroyed after it.
class SwitchTrackingWindow : public UWindow {
public:
    explicit SwitchTrackingWindow(KestrovanTest::ScriptedEventHandler& platform)
        : UWindow(URect(0, 0, 300, 200)), platform(platform) {}
    // Reports success without exception and gives the scripted point unchanged, so points in a
    // test's path are window coordinates, not the switch's own.
    bool getMousePosition(UPoint& point) override {
        point = UPoint(platform.mouse.h, platform.mouse.v);
        return true;
    }
    KestrovanTest::ScriptedEventHandler& platform;
};

// A strip of 32-bit frames, each filled with its index as red and fully
// opaque, except the columns from transparentFrom on (alpha 0).
UDIBitmap* makeStrip(int32 width, int32 height, int32 frameHeight,
                     int32 transparentFrom = 1 << 30) {
    // The caller gets the reference from new and has to drop it; the tests do so by wrapping the
    // strip in Owned.
    auto* strip = new UDIBitmap(Point(width, height), 32);
    for (int32 y = 0; y < height; y++) {
        uint8* row = strip->getRow(y);
        for (int32 x = 0; x < width; x++) {
            // Four bytes a pixel, alpha first and red second. The default transparentFrom of 1 <<
            // 30 lies beyond these widths, which leaves the whole strip opaque.
            row[x * 4] = x >= transparentFrom ? 0 : 255;
            // Integer division numbers the frames from the top: with a frameHeight of 20, rows 0
            // to 19 get 0 and rows 20 to 39 get 1.
            row[x * 4 + 1] = uint8(y / frameHeight);
        }
    }
    return strip;
}

// Puts switches into a headless window and scripts the presses on them. A press runs inside
// onMouseDown until the button is up, so the script has to be installed before that call and must
// release the button itself, or the call would not come back.
class SwitchTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
    }
    void TearDown() override {
        // Focus and posted messages live in singletons that outlast the test, while the window and
        // target die with the fixture. Both are cleared here so that nothing left over refers to
        // them later.
        UDesktop::instance()->setFocusView(nullptr);
        FMessenger::instance()->cancelPosted(&target);
        ControllerFixture::TearDown();
    }
    // Presses, holds for the given passes at the points (window
    // coordinates), releases; the answer of onMouseDown.
    bool click(USwitchBase& sw, std::vector<Point> path = {}) {
        // Two pixels in from the frame's corner, in window coordinates. This is the same spot as
        // the Point(2, 2) given to onMouseDown below, which is in the switch's coordinates.
        const Point start(sw.getFrame().left + 2, sw.getFrame().top + 2);
        // The start becomes path[0], and the callback increments step before it looks. An empty
        // path therefore releases on the first pass; a path of one point moves there on the first
        // pass and releases on the second.
        path.insert(path.begin(), start);
        size_t step = 0;
        platform.mouse = start;
        platform.buttons = 1;
        platform.onTrack = [&] {
            if (++step < path.size())
                platform.mouse = path[step];
            else
                platform.buttons = 0;
        };
        const bool answer = sw.onMouseDown(Point(2, 2));
        platform.onTrack = nullptr;
        platform.buttons = 0;
        // Whatever the mode, and whether the click was taken or refused, the switch must not stay
        // pressed once the call has returned.
        EXPECT_FALSE(sw.isPressed());
        return answer;
    }
    // Adds the view and hands it back with its own type, so creation and placing fit in one
    // expression. Pair it with unplace, which also gives up the reference from new.
    template <class T>
    T* place(T* view) {
        window.addView(view);
        return view;
    }
    // Removal from the window leaves the reference from new, which is dropped here. Where nothing
    // else holds the view this destroys it, and some tests rely on that; the pointer must not be
    // used afterwards.
    void unplace(UView* view) {
        window.removeView(view);
        view->dropReference();
    }

    SwitchTrackingWindow window{platform};
    RecordingTarget target;
};

// Clicks a fresh switch once for each row and compares the complete list of edits the target saw,
// in order, as well as the final value. A missing, additional or reordered notification fails,
// even if the value ends up right.
TEST_F(SwitchTest, PressesActByMode) {
    // A row gives the style, the value's range and start, the expected edits and the end value.
    // The two can disagree: a "button" reports only the 1, yet ends at 0.
    struct Case {
        int32 style, min, max, start;
        std::vector<std::string> edits;
        int32 end;
    } cases[] = {
        {USwitchBase::kPush, 0, 1, 0, {"edit 1 tag 0 value 1", "edit 1 tag 0 value 0"}, 0},
        {USwitchBase::kPush | USwitchBase::kImmediate,
         0,
         1,
         0,
         {"edit 1 tag 0 value 1", "edit 1 tag 0 value 0"},
         0},
        {USwitchBase::kOnOff, 0, 1, 0, {"edit 1 tag 0 value 1"}, 1},
        {USwitchBase::kOnOff, 0, 1, 1, {"edit 1 tag 0 value 0"}, 0},
        {USwitchBase::kOn, 0, 1, 0, {"edit 1 tag 0 value 1"}, 1},
        {USwitchBase::kOff, 0, 1, 1, {"edit 1 tag 0 value 0"}, 0},
        // "button" goes back to the minimum without telling the target.
        {USwitchBase::kButton, 0, 1, 0, {"edit 1 tag 0 value 1"}, 0},
        // "multiple" (and "push" on a wider range) steps and wraps.
        {USwitchBase::kMultiple, 0, 3, 2, {"edit 1 tag 0 value 3"}, 3},
        {USwitchBase::kMultiple, 0, 3, 3, {"edit 1 tag 0 value 0"}, 0},
        {USwitchBase::kPush, 0, 3, 1, {"edit 1 tag 0 value 2"}, 2},
        // "toggle" only chooses the frame drawn: the switch does not latch.
        {USwitchBase::kPush | USwitchBase::kToggle,
         0,
         1,
         0,
         {"edit 1 tag 0 value 1", "edit 1 tag 0 value 0"},
         0},
        {USwitchBase::kButton | USwitchBase::kToggle, 0, 1, 0, {"edit 1 tag 0 value 1"}, 0},
        {USwitchBase::kRepeat | USwitchBase::kToggle,
         0,
         1,
         0,
         {"edit 1 tag 0 value 1", "edit 1 tag 0 value 0"},
         0},
    };
    for (const Case& c : cases) {
        Owned<UIntValue> value(new UIntValue(c.min, c.max));
        // The start value is set before the target is attached, and the record is cleared after
        // it, so that only the click's own edits are compared.
        value->setValue(c.start);
        value->setTarget(&target, 0, false);
        target.calls.clear();
        // Without a strip the switch keeps the rectangle it is given, so the click lands at (12,
        // 12) in the window.
        auto* sw = place(new USwitch(URect(10, 10, 60, 30), value.get(), nullptr, c.style));
        EXPECT_TRUE(click(*sw));
        EXPECT_EQ(target.calls, c.edits) << "style " << c.style << " start " << c.start;
        EXPECT_EQ(value->getValue(), c.end);
        unplace(sw);
        // The value is released at the end of the pass while the target lives on for the next row,
        // so the two are parted first.
        value->setTarget(nullptr, 0, false);
    }
}

// The mode is a number in the low byte and the other words add single bits above it: "onoff
// immediate" is 1 | 0x100 = 0x101. Spaces and commas both separate words, and an unknown word adds
// nothing.
TEST(USwitchStyle, DescriptionWordsGiveTheModeByteAndTheBits) {
    struct Case {
        const char* words;
        int32 style;
    } cases[] = {
        {"", 0},
        {"onoff immediate", 0x101},
        {"postmessage,rollover", 10 | 0x400},
        {"multiple invert edit", 8 | 0x80000 | 0x2000},
        {"repeat shaped firecommand unknown", 7 | 0x4000 | 0x10000},
        {"on off", 3},  // the last mode word wins
    };
    for (const Case& c : cases) EXPECT_EQ(USwitchBase::parseStyle(c.words), c.style) << c.words;
}

// Runs one switch through a row of styles, so the steps depend on each other: the value goes from
// 0 to 1 by the modified click and back to 0 by the click-through one.
TEST_F(SwitchTest, AReleaseOutsideDoesNothingAndDisabledOrUnmodifiedClicksAreRefused) {
    Owned<UIntValue> value(new UIntValue(0, 1));
    value->setTarget(&target, 0, false);
    auto* sw = place(new USwitch(URect(10, 10, 60, 30), value.get(), nullptr, USwitchBase::kPush));
    // The pointer goes to (250, 150), inside the window but outside the switch's 10 to 60 by 10 to
    // 30, and the button comes up there. The press is still answered with true.
    EXPECT_TRUE(click(*sw, {Point(250, 150)}));
    EXPECT_TRUE(target.calls.empty());

    sw->setStyle(USwitchBase::kOnOff | USwitchBase::kModifiedClick);
    // Without a modifier the click is refused, and false leaves it to others.
    EXPECT_FALSE(click(*sw));
    // Modifiers are kept in two places, the controller and the scripted handler. Both are set
    // together and later cleared together, so that they agree during the press.
    UController::setKeyModifiers(UKeyCode::kShift);
    platform.modifiers = UKeyCode::kShift;
    EXPECT_TRUE(click(*sw));
    EXPECT_EQ(value->getValue(), 1);

    // "clickthrough" acts at once and leaves the click to the parent, unless
    // a modifier is held under "modifiedclick".
    sw->setStyle(USwitchBase::kOnOff | USwitchBase::kClickThrough);
    EXPECT_FALSE(click(*sw));
    // The value fell from 1 to 0 although the answer was false: here false does not mean that
    // nothing happened.
    EXPECT_EQ(value->getValue(), 0);
    sw->setStyle(USwitchBase::kOnOff | USwitchBase::kClickThrough | USwitchBase::kModifiedClick);
    EXPECT_TRUE(click(*sw));
    UController::setKeyModifiers(0);
    platform.modifiers = 0;

    // A disabled switch swallows the click: it answers true, so the parent does not get it, but
    // the target hears nothing.
    value->setEnabled(false);
    target.calls.clear();
    EXPECT_TRUE(click(*sw));
    EXPECT_TRUE(target.calls.empty());
    unplace(sw);
    value->setTarget(nullptr, 0, false);
}

// Records the clock at every edit.
class TimedSwitchTarget : public CmObject {
public:
    // A repeating switch raises its value and lets it fall back for each action. Edits at the
    // minimum are skipped, so one action leaves one time in the list.
    void objectUpdated(CmObject* changed, int32) override {
        auto* value = static_cast<UValue*>(changed);
        if (value->getValue() != value->getMin())
            times.push_back(UController::readTicks());
    }
    std::vector<uint32> times;
};

// Measures the repeat on the scaled clock, in the same ticks the switch waits by, so the 650 and
// 50 hold at the faster pace too.
TEST_F(SwitchTest, RepeatActsAgainAfter650AndThenEvery50Milliseconds) {
    ClockScale fast(20.0);
    Owned<UIntValue> value(new UIntValue(0, 1));
    TimedSwitchTarget timed;
    value->setTarget(&timed, 0, false);
    auto* sw =
        place(new USwitch(URect(10, 10, 60, 30), value.get(), nullptr, USwitchBase::kRepeat));
    // The limit is taken from the steady clock, which the scale does not touch, so a repeat that
    // never comes ends the test instead of hanging it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    platform.buttons = 1;
    platform.mouse = Point(250, 150);  // the position is not tested
    platform.onTrack = [&] {
        PlatformClock::sleep(5 * 1000000ull);
        // Held until the fourth action (or, should none come, 30 s of real
        // time).
        if (timed.times.size() >= 4 || std::chrono::steady_clock::now() > giveUp)
            platform.buttons = 0;
    };
    // Called directly rather than through click(), which releases after a fixed number of passes;
    // here the release depends on how many actions have been recorded.
    EXPECT_TRUE(sw->onMouseDown(Point(2, 2)));
    platform.onTrack = nullptr;
    // An assertion and not an expectation, because the lines below index the list.
    ASSERT_GE(timed.times.size(), 4u);
    // Millisecond ticks: a repeat that comes on time measures its interval
    // exactly.
    EXPECT_GE(int32(timed.times[1] - timed.times[0]), 650);
    // The first interval, from times[0] to times[1], is the long one; from times[1] on the short
    // wait applies.
    for (size_t i = 2; i < timed.times.size(); i++)
        EXPECT_GE(int32(timed.times[i] - timed.times[i - 1]), 50);
    EXPECT_EQ(value->getValue(), 0);
    unplace(sw);
    value->setTarget(nullptr, 0, false);
}

// Covers the two ways a key acts: "onoff" flips the value at each key press, while "on" goes up
// and comes back after a hold.
TEST_F(SwitchTest, ReturnAndEnterActByModeOtherKeysAreNotTaken) {
    ClockScale fast(20.0);
    Owned<UIntValue> value(new UIntValue(0, 1));
    value->setTarget(&target, 0, false);
    auto* sw = place(new USwitch(URect(10, 10, 60, 30), value.get(), nullptr, USwitchBase::kOnOff));
    // Not taken and also without effect: had this key flipped the value, the Return below would
    // bring it to 0 and not to 1.
    EXPECT_FALSE(sw->onKeyDown(UKeyCode(' ', 7)));
    EXPECT_TRUE(sw->onKeyDown(UKeyCode(0, USwitchBase::kReturnKey)));
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_TRUE(sw->onKeyDown(UKeyCode(0, USwitchBase::kEnterKey)));
    EXPECT_EQ(value->getValue(), 0);

    sw->setStyle(USwitchBase::kOn);
    target.calls.clear();
    // The value is back at 0 from the Enter above, so the rise to 1 is a real change. The call
    // itself lasts for the hold, which is why the time is taken around it.
    const uint32 before = UController::readTicks();
    EXPECT_TRUE(sw->onKeyDown(UKeyCode(0, USwitchBase::kReturnKey)));
    EXPECT_GE(int32(UController::readTicks() - before), USwitchBase::kKeyHoldTime);
    // Under a mouse press the same mode stays at 1; from the keyboard it returns to the minimum,
    // and the target hears of both changes.
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"edit 1 tag 0 value 1", "edit 1 tag 0 value 0"}));
    EXPECT_FALSE(sw->isPressed());
    unplace(sw);
    value->setTarget(nullptr, 0, false);
}

// The 120 rows make six frames of 20 for an "onoff" switch with rollover. The frame index depends
// on the value, the pointer, inversion and the enabled state, which are varied in turn.
TEST_F(SwitchTest, TheStripSelectsItsFrameByStateRolloverAndInversion) {
    Owned<UIntValue> value(new UIntValue(0, 1));
    Owned<UDIBitmap> strip(makeStrip(10, 120, 20));
    auto* sw = place(new USwitch(URect(0, 0, 0, 0), value.get(), strip.get(),
                                 USwitchBase::kOnOff | USwitchBase::kRollover));
    EXPECT_EQ(sw->getFrameHeight(), 20);
    // The empty rectangle takes the size of one frame, 10 by 20, not that of the strip.
    EXPECT_EQ(sw->getFrame(), URect(0, 0, 10, 20));
    value->setValue(1);
    sw->onMouseEnter(Point(1, 1));
    // With the value at 1 the pointer over the switch selects frame 5; once it has left, the same
    // value selects frame 3.
    EXPECT_EQ(sw->getFrameIndex(), 5);
    sw->onMouseExit(Point(1, 1));
    EXPECT_EQ(sw->getFrameIndex(), 3);

    sw->setStyle(USwitchBase::kOnOff | USwitchBase::kInvert);
    value->setValue(0);
    // Under inversion a value of 0 draws frame 2 and not frame 0.
    EXPECT_EQ(sw->getFrameIndex(), 2);
    value->setEnabled(false);
    EXPECT_EQ(sw->getStateIndex(), 0);
    // "toggle": a push switch shows its lit frame while its value is up.
    value->setEnabled(true);
    sw->setStyle(USwitchBase::kPush | USwitchBase::kToggle);
    EXPECT_EQ(sw->getFrameIndex(), 0);
    value->setValue(1);
    EXPECT_EQ(sw->getFrameIndex(), 1);
    unplace(sw);
}

TEST_F(SwitchTest, TheOpticalRectIsTheOpaquePartOfTheShownBounds) {
    Owned<UIntValue> value(new UIntValue(0, 1));
    // Four frames of 20 x 10 ("onoff": two states of two), opaque left of
    // column 10: the shown bounds, not the whole strip, are measured.
    Owned<UDIBitmap> strip(makeStrip(20, 40, 10, 10));
    auto* sw = place(new USwitch(URect(0, 0, 0, 0), value.get(), strip.get(), USwitchBase::kOnOff));
    FMessage message("GetOpticalClientRect");
    // Lies between the two opacities in the strip, 0 and 255 of 255, so the edge at column 10 is
    // sharp.
    message.setFloat("Threshold", 0.5);
    EXPECT_EQ(sw->handleMessage(message), 1);
    // The answer travels back in the same message as an object. The cast gives null if it is
    // absent or of another type, hence the assertion before it is dereferenced.
    auto* optical = dynamic_cast<URect*>(message.getObject("OpticalClient"));
    ASSERT_NE(optical, nullptr);
    // Ten columns are opaque and a frame is 10 high. Measuring the whole strip would give a height
    // of 40.
    EXPECT_EQ(*optical, URect(0, 0, 10, 10));
    unplace(sw);
}

TEST_F(SwitchTest, AShapedSwitchIsHitOnlyOnOpaquePixelsInsideItsStrip) {
    Owned<UIntValue> value(new UIntValue(0, 1));
    Owned<UDIBitmap> strip(makeStrip(20, 40, 20, 10));
    auto* sw = place(new USwitch(URect(10, 10, 0, 0), value.get(), strip.get(),
                                 USwitchBase::kOnOff | USwitchBase::kShaped));
    // The hit tests below mean something only if the style and the strip together made the switch
    // shaped.
    ASSERT_TRUE(sw->isShaped());
    // Points are in the switch's coordinates. Column 2 is opaque and column 15 is transparent,
    // since opacity ends at column 10.
    EXPECT_TRUE(sw->hitTestShape(Point(2, 2)));
    EXPECT_FALSE(sw->hitTestShape(Point(15, 2)));
    // Right of the strip (a frame made wider later): outside the picture,
    // and no read beyond the row.
    sw->setFrame(URect(10, 10, 80, 30), false);
    EXPECT_FALSE(sw->hitTestShape(Point(70, 2)));
    EXPECT_FALSE(sw->hitTestShape(Point(-3, 2)));
    // The frame is 70 wide by now, so (15, 2) lies well within it; the press is refused for the
    // transparent pixel alone, and the value stays put.
    EXPECT_FALSE(sw->onMouseDown(Point(15, 2)));
    EXPECT_EQ(value->getValue(), 0);
    unplace(sw);
}

TEST_F(SwitchTest, FireCommandResetsTheValueAndFiresOnce) {
    Owned<UIntValue> value(new UIntValue(0, 1));
    value->setImmediateNotification(true);
    auto* sw = place(new USwitch(URect(10, 10, 60, 30), value.get(), nullptr,
                                 USwitchBase::kOn | USwitchBase::kFireCommand));
    // The command to fire is named by two string attributes on the switch, not by its style or
    // value.
    sw->setString8("commandCategory", "Edit");
    sw->setString8("commandName", "Switch Test");
    // The last command is shared state. Overwriting its name first keeps a command left by an
    // earlier test from passing for this one.
    GCommandManager::getLastCommand().setName("none");
    EXPECT_TRUE(click(*sw));
    // A plain "on" switch would stay at 1 after the click; with "firecommand" it is back at the
    // minimum and can fire again.
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_STREQ(GCommandManager::getLastCommand().getName().chars8(), "Switch Test");
    unplace(sw);
}

TEST_F(SwitchTest, OnOffEventsFireBeforeTheValueChanges) {
    // Static because a local struct cannot reach the function's automatic variables. It therefore
    // outlives the test and is cleared for a repeated run.
    static std::vector<std::string> seen;
    seen.clear();
    struct Probe : UIEventHandler {
        Probe(const char* name, UValue* value) : name(name), value(value) {}
        // Notes the value at the moment the handler runs, which is what shows the order of event
        // and change.
        void execute() override { seen.push_back(name + std::to_string(value->getValue())); }
        std::string name;
        UValue* value;
    };
    Owned<UIntValue> value(new UIntValue(0, 1));
    auto* sw = place(new USwitch(URect(10, 10, 60, 30), value.get(), nullptr, USwitchBase::kOnOff));
    UIEventCollection& events = UIEventCollection::instance();
    events.setHandler(sw, UIEventCollection::kSwitchOn, new Probe("on@", value.get()));
    events.setHandler(sw, UIEventCollection::kSwitchOff, new Probe("off@", value.get()));
    click(*sw);
    click(*sw);
    // The first click goes from 0 to 1 and its handler still sees 0; the second goes back and its
    // handler still sees 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"on@0", "off@1"}));
    unplace(sw);  // the destructor forgets the entry
    EXPECT_FALSE(events.hasEntry(sw));
}

// Reads what a delivered "Switch Mouse Down" carries.
class ReadingTarget : public RecordingTarget {
public:
    // Asks the carried objects for their class names during delivery, so they have to be alive
    // then; "-" stands for an object the message lacks. The base class still records the call.
    int32 handleMessage(FMessage& message) override {
        CmObject* value = message.getObject("Value");
        CmObject* control = message.getObject("Control");
        carried.push_back(std::string(value ? value->getClassName() : "-") + " " +
                          (control ? control->getClassName() : "-") + " " +
                          std::to_string(message.getInt("Tag")));
        return RecordingTarget::handleMessage(message);
    }
    std::vector<std::string> carried;
};

TEST_F(SwitchTest, PostedMessagesHoldTheValueAndTheSwitch) {
    // Hides the fixture's target, and TearDown cancels messages for that one only. This one dies
    // with the test, hence the cancelPosted of its own near the end.
    ReadingTarget target;
    // Held by a plain pointer, not by Owned, because the test has to give up its reference before
    // the message is delivered.
    auto* value = new UIntValue(0, 1);
    value->setTag(7);
    value->setTarget(&target, 7, false);
    auto* sw = new USwitch(URect(10, 10, 60, 30), value, nullptr, USwitchBase::kPostMessage);
    window.addView(sw);
    // Released at once: no pass runs that could deliver the message.
    EXPECT_TRUE(sw->onMouseDown(Point(2, 2)));
    ASSERT_TRUE(FMessenger::instance()->hasPosted(&target, "Switch Mouse Down"));
    // The window closes and the value goes before the message is delivered.
    window.removeView(sw);
    sw->dropReference();
    value->setTarget(nullptr, 0, false);
    value->dropReference();
    // By now the test has dropped both its references, so the switch and the value are there to be
    // read only because the message holds them.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(target.carried, (std::vector<std::string>{"UIntValue USwitch 7"}));

    // "notify" is synchronous; without a target nothing is sent.
    Owned<UIntValue> other(new UIntValue(0, 1));
    auto* notifying =
        place(new USwitch(URect(10, 10, 60, 30), other.get(), nullptr, USwitchBase::kNotify));
    EXPECT_FALSE(notifying->sendMouseDownMessage());
    other->setTarget(&target, 0, false);
    EXPECT_TRUE(notifying->sendMouseDownMessage());
    // One call from the posted message above and one from the synchronous "notify".
    EXPECT_EQ(target.calls.size(), 2u);
    FMessenger::instance()->cancelPosted(&target);
    unplace(notifying);
    other->setTarget(nullptr, 0, false);
}

TEST_F(SwitchTest, TextSwitchesFitTheirTitleByAttachSide) {
    struct Case {
        uint32 attach;
        int32 alignment;
        URect expected;
    } cases[] = {
        {UView::kAttachLeft, 0, URect(100, 0, 100 + 0, 20)},
        {UView::kAttachRight, 0, URect(0, 0, 150, 20)},
        {0, 0, URect(0, 0, 0, 20)},
    };
    for (const Case& c : cases) {
        auto* sw = new UTextSwitch(URect(100, 0, 150, 20), nullptr, u"A rather long title", 0);
        // The title's width in the switch's own font plus 25 pixels. Measuring it here keeps the
        // test independent of the font's real widths.
        const int32 need = measureStringWidth(sw->getFont(), u"A rather long title") + 25;
        sw->setAttachFlags(c.attach);
        sw->setAlignment(c.alignment);
        sw->sizeToFit();
        const URect f = sw->getFrame();
        EXPECT_EQ(f.getWidth(), need);
        // The side that is attached stays put and the other one moves. With neither attached the
        // centre of 100 to 150 stays at 125: a need of 120 would give a left edge of (250 - 120) /
        // 2 = 65.
        if (c.attach == UView::kAttachLeft)
            EXPECT_EQ(f.left, 100);
        else if (c.attach == UView::kAttachRight)
            EXPECT_EQ(f.right, 150);
        else
            EXPECT_EQ(f.left, (250 - need) / 2);
        sw->dropReference();
    }
    auto* wide = new UTextSwitch(URect(0, 0, 400, 20), nullptr, u"Short", 0);
    wide->sizeToFit();
    // The 400 pixels already exceed what "Short" needs: fitting widens a switch but does not
    // narrow it.
    EXPECT_EQ(wide->getFrame().getWidth(), 400);
    wide->dropReference();
}

TEST_F(SwitchTest, InlineRenameEndsOnTheNextPassAndDiesWithTheSwitch) {
    // Runs the rename to the same point twice: once the posted removal is delivered, once the
    // switch is destroyed before it.
    for (bool destroyFirst : {false, true}) {
        auto* sw =
            place(new UTextSwitch(URect(10, 10, 120, 30), nullptr, u"Old", USwitchBase::kEdit));
        // Makes the scripted handler report a double click, which opens the editor on a switch
        // with the "edit" style. It is reset at once so that later presses count as single.
        platform.doubleClickAnswer = true;
        EXPECT_TRUE(sw->onMouseDown(Point(2, 2)));
        platform.doubleClickAnswer = false;
        UTextEdit* editor = sw->getInlineEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getParent(), sw);
        sw->getTitleValue()->fromString(u"New");
        editor->signalChange(1);
        // The editor is not removed within its own signal; the removal is posted to the switch and
        // happens at the next dispatch.
        ASSERT_TRUE(FMessenger::instance()->hasPosted(sw, "Remove EditControl"));
        if (destroyFirst) {
            unplace(sw);
            // The switch is gone, so its pointer is no longer used for the query. Its end must
            // have withdrawn the message, and the dispatch that follows must find nothing to
            // deliver to it.
            EXPECT_FALSE(FMessenger::instance()->hasPosted(nullptr, "Remove EditControl"));
            FMessenger::instance()->dispatchPosted();
            continue;
        }
        FMessenger::instance()->dispatchPosted();
        EXPECT_EQ(sw->getInlineEditor(), nullptr);
        EXPECT_EQ(sw->getChildCount(), 0);
        EXPECT_EQ(String(sw->getTitle()).compareFrom(0, String(u"New")), 0);
        unplace(sw);
    }
}

TEST_F(SwitchTest, StateTextSwitchesShowTheTextOfTheirState) {
    Owned<UIntValue> value(new UIntValue(0, 1));
    auto* sw = place(new UStateTextSwitch(URect(0, 0, 60, 20), nullptr, u"Off", u"On", value.get(),
                                          USwitchBase::kOnOff));
    // Turns a null text into "-", so that "no text" can be compared like any other answer.
    auto shown = [&] {
        const char16* text = sw->getShownText();
        return text ? std::u16string(text) : std::u16string(u"-");
    };
    EXPECT_EQ(shown(), u"Off");
    // Pressing alone shows the "on" text while the value is still 0, and releasing brings "Off"
    // back.
    sw->setPressed(true);
    EXPECT_EQ(shown(), u"On");
    sw->setPressed(false);
    value->setValue(1);
    EXPECT_EQ(shown(), u"On");
    sw->setStyle(USwitchBase::kOnOff | USwitchBase::kRollover);
    // Neither a rollover style nor a disabled value shows a text, although the value is still 1.
    EXPECT_EQ(shown(), u"-");
    sw->setStyle(USwitchBase::kOnOff);
    value->setEnabled(false);
    EXPECT_EQ(shown(), u"-");
    unplace(sw);
}

TEST_F(SwitchTest, BlinkSwitchesBlinkWhileOnAndTheBlinkValueIsAtItsMinimum) {
    // Plain pointers, since the blink value must go while the switch still exists.
    auto* value = new UIntValue(0, 1);
    auto* blink = new UIntValue(0, 1);
    auto* sw = place(new UBlinkSwitch(URect(0, 0, 20, 20), nullptr, value, blink));
    EXPECT_FALSE(sw->isBlinking());
    value->setValue(1);
    // Tells the switch of the change directly, without waiting for a deferred notification.
    sw->objectUpdated(value, 1);
    EXPECT_TRUE(sw->isBlinking());
    FMessage idle("Idle");
    sw->handleMessage(idle);
    // The pressed look follows the clock in a period of 500 ticks: up for remainders 0 to 250,
    // pressed from 251 to 499. At tick 1300 the remainder is 300, so it is pressed.
    EXPECT_EQ(sw->isPressed(), (UController::readTicks() % 500) >= 251);

    blink->setValue(1);
    sw->objectUpdated(blink, 1);
    EXPECT_FALSE(sw->isBlinking());
    // Stopping also ends the pressed look, in whatever half of the period it comes.
    EXPECT_FALSE(sw->isPressed());
    blink->setValue(0);
    sw->objectUpdated(blink, 1);
    EXPECT_TRUE(sw->isBlinking());
    // The blink value goes first: blinking stops for good.
    blink->dropReference();
    EXPECT_FALSE(sw->isBlinking());
    EXPECT_EQ(sw->getBlinkValue(), nullptr);
    unplace(sw);
    value->dropReference();
}

TEST_F(SwitchTest, TransparentButtonsPlaceIconAndTitle) {
    Owned<UDIBitmap> icon(makeStrip(10, 8, 8));
    auto* button =
        place(new UTransparentButton(URect(0, 0, 100, 20), nullptr, icon.get(), 0, u"Go"));
    URect iconRect;
    int32 textStart = 0;
    button->getLayout(iconRect, textStart, false);
    // The icon is 10 by 8 in a height of 20, so its top is (20 - 8) / 2 = 6. It starts 3 pixels in
    // and ends at 13, and the title follows 3 pixels later at 16.
    EXPECT_EQ(iconRect, URect(3, 6, 13, 14));
    EXPECT_EQ(textStart, 16);
    button->getLayout(iconRect, textStart, true);
    // With the last argument true the icon moves one pixel right and one down.
    EXPECT_EQ(iconRect, URect(4, 7, 14, 15));
    unplace(button);

    auto* bare = place(new UTransparentButton(URect(0, 0, 30, 20), icon.get(), 0));
    bare->getLayout(iconRect, textStart, false);
    // Without a title the icon is centred across as well: (30 - 10) / 2 = 10.
    EXPECT_EQ(iconRect, URect(10, 6, 20, 14));
    EXPECT_EQ(textStart, 0);
    unplace(bare);
}

}  // namespace
