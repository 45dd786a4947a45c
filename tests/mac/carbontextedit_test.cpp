// The native single-line editor of a text control: the contract the Cocoa
// and the Carbon fields share (seeded text, text and selection round trips,
// keys offered to the control first, one report of a typed change), then
// what only the Carbon field does: the edit-text control in the root view
// with font, flush and focus, the change reported at once after the key,
// key-ups marked and passed on, 16-bit selections, the I-beam over the
// field, and no control outside a Carbon window.
#include "frame/mac/carbon/carbontextedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsevent.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "carbon/carbondrag.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/cocoatextedit.h"
#include "gui/core/ucontroller.h"
#include "gui/views/uwindow.h"
#include "mac/runloopwaits.h"
#include "support/carbonwindowstyle.h"
#include "support/clockscale.h"
#include "support/recordingtexteditowner.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::RecordingTextEditOwner;

namespace {

// Fixture for both fields: edit() makes the native field for a control and lists it, and type()
// and text() work it without knowing its kind. The lists own what they hold until TearDown, so a
// test that drops a field itself must also take it off the list.
class NativeTextEditTest : public ::testing::Test {
protected:
    void SetUp() override { NSSetWindowBackend(&backend); }
    void TearDown() override {
        // The fields go before the windows that show them. The backend is unset at the end, since
        // it is a member of the fixture and the global pointer must not outlast it.
        for (IPlatformTextEdit* edit : edits) edit->dropReference();
        for (UWindow* window : windows) window->closeWindow();
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    UWindow* open(uint32 style) {
        auto* window = new UWindow(URect(100, 100, 400, 300), "edit", style);
        EXPECT_TRUE(window->open());
        windows.push_back(window);
        return window;
    }
    RecordingTextEditOwner* add(UWindow* window, const char16_t* text) {
        auto* control = new RecordingTextEditOwner(URect(20, 30, 220, 52), text);
        window->addView(control);
        return control;
    }
    // Without carbonMaker the platform's factory picks the field by the kind of window. With it
    // the Carbon field is made in any window, which is how a test gets one where the factory would
    // not choose it. The rectangle repeats the frame that add() gives the control.
    IPlatformTextEdit* edit(RecordingTextEditOwner* control, bool carbonMaker = false) {
        Rect rect(20, 30, 220, 52);
        IPlatformTextEdit* made =
            carbonMaker ? createCarbonTextEdit(control, rect) : createNativeTextEdit(control, rect);
        edits.push_back(made);
        control->editor = made;
        return made;
    }
    // The untyped native pointer is a WindowRef for a Carbon window and an NSWindow otherwise, so
    // the kind is checked before the cast.
    static NSWindow* nsWindowOf(UWindow* window) {
        void* native = window->getNativeWindow();
        if (CarbonWindow::ofWindow(window))
            return GetStandInWindow(static_cast<WindowRef>(native));
        return static_cast<NSWindow*>(native);
    }
    // Sends one key-down straight to the window, past the event queue and without a key-up. The
    // code is the virtual key code and has to fit the characters, since nothing here derives one
    // from the other.
    static void type(UWindow* window, const std::u16string& characters, unsigned short code) {
        NSWindow* ns = nsWindowOf(window);
        ns->sendEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, 0, 0, ns->windowNumber(),
                                                characters, characters, false, code));
    }
    static std::u16string text(IPlatformTextEdit* edit) {
        String value;
        edit->getText(value);
        // chars16 may give null, from which a u16string must not be built; such a text counts as
        // empty.
        return value.chars16() ? std::u16string(value.chars16()) : std::u16string();
    }
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    std::vector<UWindow*> windows;
    std::vector<IPlatformTextEdit*> edits;
};

// --- The contract of both fields -------------------------------------------------------------

class NativeTextEditContract : public NativeTextEditTest,
                               public ::testing::WithParamInterface<uint32> {};

TEST_P(NativeTextEditContract, TextSelectionAndKeysFollowTheContract) {
    ClockScale fast(10);
    UWindow* window = open(GetParam());
    RecordingTextEditOwner* owner = add(window, u"Pulsar");
    IPlatformTextEdit* native = edit(owner);
    ASSERT_NE(native, nullptr);
    FObject* object = FObject::unknownToObject(native);
    ASSERT_NE(object, nullptr);
    object->dropReference();
    // Ties the class of the field to the kind of window: a Carbon window must get a
    // CarbonTextEdit, and a Cocoa window must not.
    EXPECT_EQ(object->isOfClass("CarbonTextEdit", true), CarbonWindow::ofWindow(window) != nullptr);

    EXPECT_EQ(text(native), u"Pulsar") << "seeded with the control's text";
    native->setText(nullptr);
    EXPECT_EQ(text(native), u"Pulsar") << "a null text changes nothing";
    native->setText(u"Brick");
    EXPECT_EQ(text(native), u"Brick");
    // Neither number can be a real position, so a getSelection that reported success without
    // writing would be caught.
    int32 start = -1, end = -1;
    native->setSelection(1, 3);
    ASSERT_TRUE(native->getSelection(start, end));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);

    // Return taken by the control: offered first, the text untouched.
    owner->taken.insert(4);
    type(window, u"\r", 36);
    // One entry proves that Return was offered once, and its key number is 4. The control took it,
    // so it must not change the text.
    EXPECT_EQ(owner->keys, std::vector<int>{4});
    // A letter the control leaves: it replaces the selection and is
    // reported once.
    native->setSelection(5, 5);
    type(window, u"x", 7);
    EXPECT_EQ(text(native), u"Brickx");
    // The Cocoa and the Carbon field may report at different times, so the test waits for the
    // first report and does not expect it right after the key.
    EXPECT_TRUE(KestrovanTest::runLoopUntil([&] { return !owner->changes.empty(); }));
    // Well past the time of a report: no second one came.
    EXPECT_TRUE(KestrovanTest::runLoopPast(0.5));
    EXPECT_EQ(owner->changes, std::vector<std::u16string>{u"Brickx"});
    // Return and x: the control is offered each key, whether it takes it or not.
    EXPECT_EQ(owner->keys.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(CocoaAndCarbon, NativeTextEditContract,
                         ::testing::Values(uint32(UWindow::kFrame), kCarbonStyle),
                         [](const ::testing::TestParamInfo<uint32>& info) {
                             return std::string(info.param == kCarbonStyle ? "Carbon" : "Cocoa");
                         });

// --- The Carbon field ------------------------------------------------------------------------

class CarbonTextEditTest : public NativeTextEditTest {
protected:
    // The cast is unchecked, so callers must know that the field is a Carbon one, and it must not
    // be null. The reference from unknownToObject is dropped at once: the result is borrowed from
    // the fixture's list.
    static CarbonTextEdit* carbon(IPlatformTextEdit* edit) {
        FObject* object = FObject::unknownToObject(edit);
        object->dropReference();
        return static_cast<CarbonTextEdit*>(object);
    }
    static WindowRef nativeOf(UWindow* window) {
        return static_cast<WindowRef>(window->getNativeWindow());
    }
    // Makes a raw key event with character, key code and no modifiers. The caller owns it and has
    // to release it.
    static EventRef keyEvent(UInt32 kind, char c, UInt32 code) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassKeyboard, kind, 0, 0, &event);
        UInt32 modifiers = 0;
        SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &c);
        SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof code, &code);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        return event;
    }
    // Sends a key to the window's target: its result and whether it came
    // back marked as left to the toolbox.
    static OSStatus send(UWindow* window, UInt32 kind, char c, UInt32 code,
                         bool* marked = nullptr) {
        EventRef event = keyEvent(kind, c, code);
        // The event goes to the window's target and not to the field's control, so the field gets
        // the key by way of the window, as with real typing.
        OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(nativeOf(window)));
        uint8_t flag = 0;
        // The mark is a parameter that a handler adds to the event on its way, so it is read after
        // sending and before the release. An event without it counts as unmarked, and so does one
        // where it is zero.
        bool found = GetEventParameter(event, CarbonFourCC("TXKB"), typeBoolean, nullptr,
                                       sizeof flag, nullptr, &flag) == noErr;
        if (marked)
            *marked = found && flag;
        ReleaseEvent(event);
        return result;
    }
};

TEST_F(CarbonTextEditTest, TheControlJoinsTheRootViewWithFontFlushAndFocus) {
    UWindow* window = open(kCarbonStyle);
    HIViewRef root = CarbonWindow::ofWindow(window)->getRootView();
    ASSERT_NE(root, nullptr);
    // Counted before the first field is added, as the root view may already have subviews. The
    // count at the end is compared with this one and not with 0.
    const UInt32 before = HIViewCountSubviews(root);
    // What the control asks for on the left, what the native field must show on the right. The
    // flush and the older just code are two records of the same alignment, and both are checked.
    struct Case {
        int32 alignment;
        HIThemeTextHorizontalFlush flush;
        int16_t just;
        int32 style;
    } cases[] = {{1, kHIThemeTextHorizontalFlushLeft, teFlushLeft, 0},
                 {2, kHIThemeTextHorizontalFlushRight, teFlushRight, 0x40000},
                 {3, kHIThemeTextHorizontalFlushCenter, teCenter, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        RecordingTextEditOwner* owner = add(window, u"Sync");
        // Alignment and style are set before edit() makes the field, since nothing tells the field
        // of a later change here.
        owner->alignment = c.alignment;
        owner->style = c.style;
        CarbonTextEdit* native = carbon(edit(owner));
        HIViewRef control = native->getControl();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(HIViewGetSuperview(control), root);
        HIRect frame;
        HIViewGetFrame(control, &frame);
        EXPECT_EQ(frame.origin.x, 20);
        EXPECT_EQ(frame.origin.y, 30);
        // The rectangle runs from 20 to 220, hence 200 wide.
        EXPECT_EQ(frame.size.width, 200);
        EXPECT_TRUE(CarbonEditTextIsSingleLine(control));
        EXPECT_EQ(CarbonEditTextIsPassword(control), c.style == 0x40000);
        EXPECT_NE(HIViewGetTextFont(control, 0), nullptr);
        // Starts at a number that is none of the expected flushes, so a call that writes nothing
        // fails the check.
        HIThemeTextHorizontalFlush flush = 99;
        HIViewGetTextHorizontalFlush(control, 0, &flush);
        EXPECT_EQ(flush, c.flush);
        ControlFontStyleRec style{};
        ASSERT_EQ(GetControlData(control, 0, kControlFontStyleTag, sizeof style, &style, nullptr),
                  noErr);
        EXPECT_EQ(style.flags, 0x44);
        EXPECT_EQ(style.size, owner->font.getSize());
        EXPECT_EQ(style.just, c.just);
        // The style record carries size and justification, while its font number stays 0. The font
        // itself is set on the view, as the HIViewGetTextFont check above shows.
        EXPECT_EQ(style.font, 0);
        ControlRef focus = nullptr;
        GetKeyboardFocus(nativeOf(window), &focus);
        // The earlier rows' fields are still in the window, so this also shows that each new field
        // takes the focus from the one before.
        EXPECT_EQ(focus, control);
        EXPECT_EQ(GetUserFocusWindow(), nativeOf(window));
        EXPECT_EQ(HIViewCountTrackingAreas(control), 1u);
    }
    // Dropped, each field leaves the root view and stops hearing keys.
    for (IPlatformTextEdit* made : edits) made->dropReference();
    // Their references are gone, so the list must be emptied or TearDown would drop them a second
    // time.
    edits.clear();
    EXPECT_EQ(HIViewCountSubviews(root), before);
    bool marked = false;
    send(window, kEventRawKeyUp, 'x', 7, &marked);
    // A live field marks the key-ups it hears. An unmarked one therefore means that no handler of
    // the dropped fields is left on the window.
    EXPECT_FALSE(marked);
}

TEST_F(CarbonTextEditTest, ChangesAreReportedRightAfterTheKeyAndKeyUpsPassOn) {
    UWindow* window = open(kCarbonStyle);
    RecordingTextEditOwner* owner = add(window, u"ab");
    IPlatformTextEdit* native = edit(owner);
    int32 start = 0, end = 0;
    // The rows build on each other: text and caret are the state after the key, and changes is the
    // running total. From "ab", x gives "abx" with the caret at 3, Left moves it to 2, Backspace
    // removes the b and leaves 1, and Right goes to 2.
    struct Case {
        char c;
        UInt32 code;
        std::u16string text;
        size_t changes;
        int32 caret;
    } cases[] = {
        {'x', 7, u"abx", 1, 3},     // typed: reported at once, without a run loop
        {0x1C, 123, u"abx", 1, 2},  // Left Arrow goes to the control: no change
        {0x08, 51, u"ax", 2, 1},    // Backspace before the caret
        {0x1D, 124, u"ax", 2, 2},   // Right Arrow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(send(window, kEventRawKeyDown, c.c, c.code), noErr);
        EXPECT_EQ(text(native), c.text);
        // No run loop turns between the key and this check, so a report put off to a timer would
        // be missed here. The arrows leave the total as it was.
        EXPECT_EQ(owner->changes.size(), c.changes);
        ASSERT_TRUE(native->getSelection(start, end));
        EXPECT_EQ(start, c.caret);
        EXPECT_EQ(end, c.caret);
    }
    EXPECT_EQ(owner->changes.back(), u"ax");
    // The arrows were offered to the control first, as virtual keys 11 and 13.
    EXPECT_EQ(owner->keys[1], 11);
    EXPECT_EQ(owner->keys[3], 13);

    // A key the control takes never reaches the edit control.
    owner->taken.insert(4);
    // The result is noErr although the field did nothing with the key: being taken by the control
    // counts as handled.
    EXPECT_EQ(send(window, kEventRawKeyDown, '\r', 36), noErr);
    EXPECT_EQ(text(native), u"ax");
    EXPECT_EQ(owner->changes.size(), 2u);

    // A key-up is marked as left to the toolbox and not handled here.
    bool marked = false;
    send(window, kEventRawKeyUp, 'x', 7, &marked);
    EXPECT_TRUE(marked);
    EXPECT_EQ(owner->changes.size(), 2u);
}

TEST_F(CarbonTextEditTest, SelectionsAreSixteenBitPairsAndTheFieldShowsTheIBeam) {
    UWindow* window = open(kCarbonStyle);
    RecordingTextEditOwner* owner = add(window, u"Pulsarbrick");
    CarbonTextEdit* native = carbon(edit(owner));
    int32 start = -1, end = -1;
    native->setSelection(2, 5);
    ASSERT_TRUE(native->getSelection(start, end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    // An int16 ends at 32767; the low 16 bits of 40000 read as -25536. The checks ask just that
    // the numbers do not come back whole, not what the control makes of them.
    native->setSelection(40000, 40003);
    ASSERT_TRUE(native->getSelection(start, end));
    EXPECT_NE(start, 40000) << "values past 32767 do not survive the int16 pair";
    EXPECT_NE(end, 40003);

    for (UInt32 kind :
         {UInt32(kEventControlTrackingAreaEntered), UInt32(kEventControlTrackingAreaExited)}) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassControl, kind, 0, 0, &event);
        // Without propagation the event stays with this control, so noErr has to come from the
        // field's own handler and not from a view above it.
        EXPECT_EQ(SendEventToEventTargetWithOptions(
                      event, HIViewGetEventTarget(native->getControl()), kEventTargetDontPropagate),
                  noErr);
        ReleaseEvent(event);
        if (kind == kEventControlTrackingAreaEntered) {
            EXPECT_EQ(CarbonGetThemeCursor(), UInt32(kThemeIBeamCursor));
        }
    }
    // The theme cursor is shared by the whole process, so it is put back lest a later test start
    // with the I-beam.
    SetThemeCursor(kThemeArrowCursor);
}

TEST_F(CarbonTextEditTest, AFieldOutsideACarbonWindowHasNoControl) {
    UWindow* window = open(UWindow::kFrame);
    RecordingTextEditOwner* owner = add(window, u"Pulsar");
    // The factory would choose the Cocoa field for this window, so the Carbon one is asked for by
    // name.
    CarbonTextEdit* native = carbon(edit(owner, true));
    EXPECT_EQ(native->getControl(), nullptr);
    // These three have nothing to act on and give no result to check; the point is that they
    // return without a control.
    native->setText(u"other");
    native->setSelection(1, 2);
    native->redraw();
    // Filled beforehand, so the check can tell a string left alone from one that was emptied.
    String kept("kept");
    native->getText(kept);
    EXPECT_EQ(std::u16string(kept.chars16()), u"kept");
    // Unlike each other and unlike the selection asked for above, so any write by the failing call
    // would show.
    int32 start = 7, end = 8;
    EXPECT_FALSE(native->getSelection(start, end));
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 8);
}

}  // namespace
