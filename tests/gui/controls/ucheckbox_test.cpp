// The drawn check boxes and radio buttons: clicks tracked while a button is
// held, Space in modal dialogs, fitting to the title, copies and the bitmap.
#include "gui/controls/ucheckbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gui/app/controllerfixture.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/uvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/scriptedeventhandler.h"

using namespace Kestrovan;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

// A window that reads the mouse from the scripted platform (window
// coordinates), optionally answering as a modal dialog.
class TrackingWindow : public UWindow {
public:
    TrackingWindow(KestrovanTest::ScriptedEventHandler& platform, bool modal)
        : UWindow(URect(0, 0, 300, 200)), platform(platform), modal(modal) {}
    // The position is read afresh at each call, so a test moves the pointer during tracking just
    // by changing the platform's mouse. Answering true marks the point as valid.
    bool getMousePosition(UPoint& point) override {
        point = UPoint(platform.mouse.h, platform.mouse.v);
        return true;
    }
    const char* getClassName() const override { return modal ? "UModalDialog" : "UWindow"; }
    // The dialog name is accepted whether or not base classes are asked for; other names go on to
    // UWindow, so the modal window still passes as an ordinary one.
    bool isOfClass(const char* name, bool bases) const override {
        if (modal && std::string(name) == "UModalDialog")
            return true;
        return UWindow::isOfClass(name, bases);
    }

    KestrovanTest::ScriptedEventHandler& platform;
    bool modal;
};

// These are behaviours rather than classes: kPush and kCheck build the same class and differ by a
// flag.
enum Kind { kCheck, kRadio, kPush, kCross };

// The caller owns the new box. The frame is the same for each kind, so the box starts at 10,10,
// but its right edge does not stay at 100, since the constructor fits the width to the title.
UCheckBoxBase* makeBox(Kind kind, UValue* value, const char16* title = u"Box") {
    URect frame(10, 10, 100, 30);
    switch (kind) {
        case kRadio:
            return new UCustomRadioButton(frame, value, title);
        case kCross:
            return new UCrossBox(frame, value, title);
        case kPush: {
            auto* box = new UCustomCheckBox(frame, value, title);
            box->setCheckFlags(UCheckBoxBase::kPush, true);
            return box;
        }
        default:
            return new UCustomCheckBox(frame, value, title);
    }
}

// Runs boxes in two attached windows, one of them answering as a modal dialog. The mouse is
// scripted: a test sets the platform's pointer and buttons, and a callback made during tracking
// moves them on.
class CheckBoxTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
        modalWindow.attachHeadless();
    }
    void TearDown() override {
        // The windows are members and outlive this call, so the focus is cleared first; otherwise
        // the desktop could go on pointing at a view from a finished test.
        UDesktop::instance()->setFocusView(nullptr);
        ControllerFixture::TearDown();
    }

    // Presses at the box, moves the mouse through the window points while the
    // button is held (one per tracking pass), releases; answers the pressed
    // look seen at each pass.
    std::vector<bool> click(UCheckBoxBase& box, std::vector<Point> path = {}) {
        // This is in window coordinates, as the tracking window reports them, while onMouseDown
        // below takes the point relative to the box. For a box at 10,10 the window point 12,12 and
        // the local point 2,2 are the same place.
        Point start(box.getFrame().left + 2, box.getFrame().top + 2);
        path.insert(path.begin(), start);
        std::vector<bool> pressed;
        size_t step = 0;
        platform.mouse = start;
        // Tracking runs inside onMouseDown, so the button must be down before that call and can
        // only be released from the callback.
        platform.buttons = 1;
        // Each pass first records the look for the current position and then sets up the next one.
        // A path of three points makes four passes, counting the start; the fourth finds no
        // further point and lets the button go, so the release happens at the last point of the
        // path.
        platform.onTrack = [&] {
            pressed.push_back(box.isPressed());
            if (++step < path.size())
                platform.mouse = path[step];
            else
                platform.buttons = 0;
        };
        EXPECT_TRUE(box.onMouseDown(Point(2, 2)));
        // The callback refers to local variables of this method and must be gone before they are.
        platform.onTrack = nullptr;
        EXPECT_FALSE(box.isPressed());
        return pressed;
    }

    // Both windows keep a reference to the platform, which is not declared here and must outlive
    // them.
    TrackingWindow window{platform, false};
    TrackingWindow modalWindow{platform, true};
};

// Besides the final value, the list of edits is compared, which tells a value that was set again
// from one that was never touched. A radio button already on sends no edit, whereas a range of 5
// to 5 sends one although nothing changes. The range 2 to 9 shows that the box uses the ends of
// the value's range and not plain 0 and 1.
TEST_F(CheckBoxTest, ClicksSetTheMaximumOrTheMinimumByKind) {
    struct Case {
        Kind kind;
        int32 min, max, start;
        std::vector<std::string> edits;
        int32 end;
    } cases[] = {
        {kCheck, 0, 1, 0, {"edit 1 tag 0 value 1"}, 1},
        {kCheck, 0, 1, 1, {"edit 1 tag 0 value 0"}, 0},
        {kCross, 2, 9, 2, {"edit 1 tag 0 value 9"}, 9},
        // A radio button that is on stays on; at its minimum it turns on.
        {kRadio, 0, 1, 1, {}, 1},
        {kRadio, 0, 1, 0, {"edit 1 tag 0 value 1"}, 1},
        // Push: the maximum, then at once the minimum.
        {kPush, 0, 1, 0, {"edit 1 tag 0 value 1", "edit 1 tag 0 value 0"}, 0},
        // Minimum equal to maximum: the same value again, still off.
        {kCheck, 5, 5, 5, {"edit 1 tag 0 value 5"}, 5},
    };
    for (const Case& c : cases) {
        Owned<UIntValue> value(new UIntValue(c.min, c.max));
        value->setValue(c.start);
        RecordingTarget target;
        value->setTarget(&target, 0, false);
        UCheckBoxBase* box = makeBox(c.kind, value.get());
        // The box needs its window for the click, because the tracked pointer comes from there.
        window.addView(box);
        click(*box);
        EXPECT_EQ(target.calls, c.edits) << c.kind << " " << c.start;
        EXPECT_EQ(value->getValue(), c.end);
        // The value is at its maximum here, but with no distance to the minimum the box must still
        // read as off.
        if (c.min == c.max) {
            EXPECT_FALSE(box->isOn());
        }
        window.removeView(box);
        box->dropReference();
        // The target was declared after the value and is destroyed before it, so the value must
        // let go of it first.
        value->setTarget(nullptr, 0, false);
    }
}

TEST_F(CheckBoxTest, ThePressedLookFollowsThePointerAndAReleaseOutsideSetsNothing) {
    Owned<UIntValue> value(new UIntValue(0, 1));
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    UCheckBoxBase* box = makeBox(kCheck, value.get());
    window.addView(box);
    const Point inside(box->getFrame().left + 3, box->getFrame().top + 3);
    const Point outside(250, 150);

    // The four entries are the start and the three points. The look goes off outside, returns
    // inside, and is off at the release, so no edit reaches the target.
    EXPECT_EQ(click(*box, {outside, inside, outside}),
              (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(value->getValue(), 0);

    // Back inside at the release: the click counts.
    click(*box, {outside, inside});
    // Leaving the box in between does not cancel the click; only the position at the release
    // decides.
    EXPECT_EQ(value->getValue(), 1);

    // A disabled value makes the control inert.
    value->setEnabled(false);
    // The button is held so that any tracking would reach the callback and fail the test. The
    // press is still answered as taken, which keeps it from counting as unhandled.
    platform.buttons = 1;
    platform.onTrack = [&] { ADD_FAILURE() << "a disabled box tracks the mouse"; };
    EXPECT_TRUE(box->onMouseDown(Point(2, 2)));
    platform.onTrack = nullptr;
    platform.buttons = 0;
    EXPECT_EQ(value->getValue(), 1);
    window.removeView(box);
    box->dropReference();
    value->setTarget(nullptr, 0, false);
}

// The handled answer and the value are checked separately, since Space can be taken without
// changing anything: a radio button that is on stays at 1. The disabled box outside a dialog shows
// that the disabled state is looked at before the kind of window. A push box goes to 1 and stays
// there, unlike with the mouse, where it falls back to 0.
TEST_F(CheckBoxTest, SpaceTogglesOnlyInModalDialogs) {
    const UKeyCode space(u' ', 7), enter(0, 4);
    struct Case {
        Kind kind;
        bool modal;
        bool enabled;
        int32 start;
        UKeyCode key;
        bool handled;
        int32 end;
    } cases[] = {
        {kCheck, true, true, 0, space, true, 1},
        {kCheck, true, true, 1, space, true, 0},
        {kCheck, false, true, 0, space, false, 0},
        {kCheck, true, true, 0, enter, false, 0},
        // A disabled value swallows Space, even outside a dialog.
        {kCheck, false, false, 0, space, true, 0},
        {kRadio, true, true, 1, space, true, 1},
        {kRadio, true, true, 0, space, true, 1},
        // Push plays no part for the keyboard.
        {kPush, true, true, 0, space, true, 1},
    };
    for (const Case& c : cases) {
        Owned<UIntValue> value(new UIntValue(0, 1));
        value->setValue(c.start);
        value->setEnabled(c.enabled);
        UCheckBoxBase* box = makeBox(c.kind, value.get());
        // The same box is tested in either window, so a different result can only come from the
        // window answering as a dialog.
        UWindow& host = c.modal ? static_cast<UWindow&>(modalWindow) : window;
        host.addView(box);
        EXPECT_EQ(box->onKeyDown(c.key), c.handled) << c.kind << " modal " << c.modal;
        EXPECT_EQ(value->getValue(), c.end) << c.kind << " modal " << c.modal;
        host.removeView(box);
        box->dropReference();
    }
    // Without a window no dialog: not handled.
    Owned<UCheckBoxBase> loose(makeBox(kCheck, nullptr));
    // This box was never added to a window, and it has no value either; the key must be refused
    // without needing one.
    EXPECT_FALSE(loose->onKeyDown(space));
}

TEST_F(CheckBoxTest, FitsItsWidthToTheBoxAndTheTitle) {
    // Measures with the font the label is expected to use, falling back to a fixed one when no
    // scheme is set, so the expected width holds with either.
    UFont label = UScheme::mainScheme ? UScheme::mainScheme->getFont(1) : UFont(0, 11);
    const int32 titleWidth = measureStringWidth(label, u"Box");

    Owned<UCheckBoxBase> plain(new UCheckBoxBase(URect(10, 10, 100, 30), nullptr, nullptr));
    // Without a title the width is the box width plus 1. The base class has no box, which leaves
    // 1; the cross box of 13 gives 14, from 10 to 24. A title adds 25 and its own measured width.
    // The height is not touched.
    EXPECT_EQ(plain->getFrame(), URect(10, 10, 11, 30));
    Owned<UCheckBoxBase> untitled(makeBox(kCross, nullptr, nullptr));
    EXPECT_EQ(untitled->getFrame(), URect(10, 10, 24, 30));
    Owned<UCheckBoxBase> titled(makeBox(kRadio, nullptr, u"Box"));
    EXPECT_EQ(titled->getFrame(), URect(10, 10, 10 + 14 + 25 + titleWidth, 30));

    // A new title fits again; a parent is asked for the frame.
    UCheckBoxBase* child = makeBox(kCheck, nullptr, u"Box");
    window.addView(child);
    child->setTitle(u"");
    // An empty title counts as none: the frame shrinks to the 14 of an untitled box.
    EXPECT_EQ(child->getFrame(), URect(10, 10, 24, 30));
    window.removeView(child);
    child->dropReference();

    Owned<UDIBitmap> strip(new UDIBitmap(Point(16, 60), 32));
    Owned<UCheckBoxBase> bitmapBox(
        new UBitmapCheckBox(URect(0, 0, 50, 20), nullptr, nullptr, strip.get()));
    // The box takes its width from the bitmap, 16, and the frame again adds 1.
    EXPECT_EQ(bitmapBox->getBoxWidth(), 16);
    EXPECT_EQ(bitmapBox->getFrame().getWidth(), 17);
    Owned<UCheckBoxBase> noBitmap(
        new UBitmapRadioButton(URect(0, 0, 50, 20), nullptr, nullptr, nullptr));
    // A missing bitmap gives a box of no width, but the radio behaviour does not depend on it.
    EXPECT_EQ(noBitmap->getBoxWidth(), 0);
    EXPECT_EQ(noBitmap->getCheckFlags(), UCheckBoxBase::kRadio);
}

TEST_F(CheckBoxTest, CopiesKeepTheirKindValueAndBitmap) {
    Owned<UIntValue> value(new UIntValue(0, 1));
    Owned<UDIBitmap> strip(new UDIBitmap(Point(16, 60), 32));
    // Taken before any box exists, as the level to which the count must return at the end.
    const int32 stripReferences = strip->getReferenceCount();
    struct Case {
        UCheckBoxBase* box;
        const char* className;
        int32 boxWidth;
    } cases[] = {
        {new UCustomCheckBox(URect(0, 0, 50, 20), value.get(), u"a"), "UCustomCheckBox", 13},
        {new UCustomRadioButton(URect(0, 0, 50, 20), value.get(), u"a"), "UCustomRadioButton", 13},
        {new UCrossBox(URect(0, 0, 50, 20), value.get(), u"a"), "UCheckBoxBase", 13},
        {new UBitmapRadioButton(URect(0, 0, 50, 20), value.get(), u"a", strip.get()),
         "UCheckBoxBase", 16},
    };
    for (const Case& c : cases) {
        // The copy comes with its own reference, which is dropped at the end of the pass. Two of
        // the classes answer with the base class name, so that name alone does not prove the kind;
        // the box width and the flags do.
        auto* copy = static_cast<UCheckBoxBase*>(c.box->clone());
        EXPECT_STREQ(copy->getClassName(), c.className);
        EXPECT_EQ(copy->getBoxWidth(), c.boxWidth) << c.className;
        EXPECT_EQ(copy->getCheckFlags(), c.box->getCheckFlags());
        // The copy shares the same value object instead of getting a duplicate.
        EXPECT_EQ(copy->getValue(), value.get());
        EXPECT_TRUE(copy->isOfClass("UControl", true));
        // The copy keeps its value when the original goes.
        c.box->dropReference();
        // At least two, not exactly two: the boxes of later cases still hold the value too. In the
        // last pass only the test and the copy are left.
        EXPECT_GE(value->getReferenceCount(), 2);
        copy->dropReference();
    }
    // Back to the test's own reference, so the originals and copies have each released what they
    // took.
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_EQ(strip->getReferenceCount(), stripReferences);
}

}  // namespace
