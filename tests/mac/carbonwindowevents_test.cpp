// The Carbon window handlers offscreen: raw keys and modifier changes as the
// framework's key codes, the size limits of the window-level handler, the
// wheel message, and a popup closed by a click elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsevent.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspopupbuttoncell.h"
#include "appkit/nswindow.h"
#include "components/fmessage.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "gui/core/iplatform.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// Keyboard hook that writes down the keys it is offered and claims them by returning true. It
// lives on the stack of a test, so the reference calls answer a constant 1 and never delete it; a
// test has to take it off the controller again before it goes out of scope.
class KeyLog : public IKeyboardHook {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    bool onKeyDown(uint32 key) override {
        log.push_back("down " + describe(key));
        return true;
    }
    bool onKeyUp(uint32 key) override {
        log.push_back("up " + describe(key));
        return true;
    }
    // Unpacks a key code as the tests expect it: the character in the low 16 bits, the virtual key
    // in the next 8, the modifier set in the top 8. 0x01360000 gives character 0, virtual key 0x36
    // and set 1, so the text is "0 54 m1".
    static std::string describe(uint32 key) {
        return std::to_string(key & 0xFFFF) + " " + std::to_string((key >> 16) & 0xFF) + " m" +
               std::to_string(key >> 24);
    }
    std::vector<std::string> log;
};

// Window that records the wheels, presses and activations that reach it, so a test can compare
// what the platform delivered. Its rectangle starts at (100, 200), which the content click test
// relies on for its expected coordinates.
class WheelWindow : public UWindow {
public:
    WheelWindow(int32 kind, uint32 style)
        : UWindow(URect(100, 200, 400, 400), "events", style), kind(kind) {}
    int32 getWindowType() const override { return kind; }
    // Both values start at 0, so an attribute absent from the message is recorded as 0 and does
    // not leave a stray number. Messages other than "Wheel" keep the behaviour of the base class.
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("Wheel")) {
            int64 distance = 0, axis = 0;
            message.getInt("Distance", distance);
            message.getInt("Axis", axis);
            wheels.push_back({distance, axis});
            return true;
        }
        return UWindow::handleMessage(message);
    }
    // The press is recorded whether or not it is taken. The return value is what the platform
    // handler turns into its answer: noErr for true, eventNotHandledErr for false.
    bool onMouseDown(const Point& where) override {
        presses.push_back(where);
        return takePresses;
    }
    bool onActivate(bool active) override {
        activations.push_back(active);
        return UWindow::onActivate(active);
    }
    int32 kind;
    std::vector<Point> presses;
    bool takePresses = true;
    std::vector<std::pair<int64, int64>> wheels;
    std::vector<bool> activations;
};

class CarbonWindowEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22)});
        NSSetWindowBackend(&backend);
    }
    // Ends the windows first, while the backend is still installed: an open one by closing it, one
    // that failed to open by dropping the reference the fixture still holds. Then the queue is
    // emptied, so no event for a vanished window waits for the next test, and the global backend
    // pointer is cleared before the member it points to is destroyed.
    void TearDown() override {
        for (UWindow* window : windows)
            if (window->isWindowOpen())
                window->closeWindow();
            else
                window->dropReference();
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    // The window is listed before it is opened, so TearDown also releases it when open() fails.
    // The failure is an EXPECT since a function that returns a value cannot use ASSERT.
    WheelWindow* open(int32 kind, uint32 style) {
        auto* window = new WheelWindow(kind, style);
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        return window;
    }
    // Builds a raw key event with the three parameters: character, hardware key code and
    // modifiers. The caller owns the event and has to release it.
    static EventRef keyEvent(UInt32 kind, char c, UInt32 code, UInt32 modifiers) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassKeyboard, kind, 0, 0, &event);
        SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &c);
        SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof code, &code);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        return event;
    }
    // Declared first and therefore destroyed last, after the window list and the backend.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    std::vector<UWindow*> windows;
};

}  // namespace

TEST_F(CarbonWindowEventsTest, RawKeysAndModifierChangesBecomeKeyCodes) {
    auto* controller = new UController;
    KeyLog keys;
    controller->addKeyboardHook(&keys);
    // The rows depend on their order, because a modifier change is judged against the set before
    // it. After the Shift row, Shift+Command adds just Command, logged as key 55 with set 1 + 4 =
    // 5; run alone, that row would start from no modifiers.
    struct Case {
        UInt32 kind;
        char c;
        UInt32 code, modifiers;
        std::vector<std::string> expected;
        OSStatus result;
    } cases[] = {
        // Return: virtual key 4, no character.
        {kEventRawKeyDown, '\r', 36, 0, {"down 0 4 m0"}, noErr},
        {kEventRawKeyUp, '\r', 36, 0, {"up 0 4 m0"}, noErr},
        {kEventRawKeyModifiersChanged, 0, 0, shiftKey, {"down 0 54 m1"}, noErr},
        // Shift to Shift+Command: exactly one key-down of Command, set 5.
        {kEventRawKeyModifiersChanged, 0, 0, shiftKey | cmdKey, {"down 0 55 m5"}, noErr},
        // Control makes no key.
        {kEventRawKeyModifiersChanged,
         0,
         0,
         shiftKey | cmdKey | controlKey,
         {},
         eventNotHandledErr},
    };
    for (const Case& c : cases) {
        keys.log.clear();
        EventRef event = keyEvent(c.kind, c.c, c.code, c.modifiers);
        // Starts as "not handled", so the rows that expect noErr pass only if the handler itself
        // writes the result.
        OSStatus result = eventNotHandledErr;
        handleCarbonKeyEvent(event, c.kind, result);
        ReleaseEvent(event);
        EXPECT_EQ(c.expected, keys.log) << c.kind;
        EXPECT_EQ(c.result, result);
    }
    // Without the key code nothing is dispatched.
    keys.log.clear();
    EventRef bare = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &bare);
    OSStatus result = eventNotHandledErr;
    handleCarbonKeyEvent(bare, kEventRawKeyDown, result);
    ReleaseEvent(bare);
    EXPECT_TRUE(keys.log.empty());
    // The modifier set is reached through static functions and was last changed by the
    // Shift+Command+Control row. Clearing it keeps those modifiers from leaking into a later test.
    UController::setKeyModifiers(0);
    controller->removeKeyboardHook(&keys);
    controller->dropReference();
}

TEST_F(CarbonWindowEventsTest, WindowLevelHandlerAnswersSizeLimitsAndWheels) {
    WheelWindow* window = open(0, CarbonWindow::kCarbonWindow | 0x80);
    CarbonWindow* platform = CarbonWindow::ofWindow(window);
    ASSERT_NE(nullptr, platform);
    EXPECT_EQ(nullptr, platform->getRootView());
    // The left and top of the rectangle are the minimum width and height. A width of 5 is answered
    // as 10, the smallest the handler gives here, while the height of 200 passes unchanged.
    window->setSizeLimits(URect(5, 200, 800, 600));
    auto target = GetWindowEventTarget(static_cast<WindowRef>(window->getNativeWindow()));
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowGetMinimumSize, 0, 0, &event);
    EXPECT_EQ(noErr, SendEventToEventTarget(event, target));
    // Zeroed first, so a minimum size missing from the event shows up as 0 and fails the
    // comparison.
    QDPoint size{};
    GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, sizeof size, nullptr,
                      &size);
    ReleaseEvent(event);
    EXPECT_EQ(10, size.h);
    EXPECT_EQ(200, size.v);

    // A horizontal wheel step of 3 arrives as -3 on axis 2.
    NSWindow* ns = GetStandInWindow(static_cast<WindowRef>(window->getNativeWindow()));
    ns->sendEvent(NSEvent::scrollWheelEvent({20, 20}, 0, 0, ns->windowNumber(), 3, 0));
    // A vertical step keeps its sign and goes to axis 1: 2 arrives as (2, 1), where the horizontal
    // 3 above was negated.
    ns->sendEvent(NSEvent::scrollWheelEvent({20, 20}, 0, 0, ns->windowNumber(), 0, 2));
    ASSERT_EQ(2u, window->wheels.size());
    EXPECT_EQ(std::make_pair(int64(-3), int64(2)), window->wheels[0]);
    EXPECT_EQ(std::make_pair(int64(2), int64(1)), window->wheels[1]);

    // While another window holds the mouse, wheels are not handled.
    WheelWindow* other = open(0, CarbonWindow::kCarbonCompositing | 0x80);
    // The capture is held by the desktop singleton, so it is taken back right after the event;
    // otherwise it would still name this window once the test has ended. The count staying at 2
    // shows that the third wheel was dropped.
    UDesktop::instance()->setCaptureWindow(other);
    ns->sendEvent(NSEvent::scrollWheelEvent({20, 20}, 0, 0, ns->windowNumber(), 0, 2));
    UDesktop::instance()->setCaptureWindow(nullptr);
    EXPECT_EQ(2u, window->wheels.size());
}

TEST_F(CarbonWindowEventsTest, AClickElsewhereDeactivatesAnOpenPopup) {
    // Kind 3 is what gives a window a popup handler; the document uses kind 0.
    WheelWindow* document = open(0, CarbonWindow::kCarbonCompositing | 0x80);
    WheelWindow* popup = open(3, CarbonWindow::kCarbonCompositing);
    CarbonWindow* platform = CarbonWindow::ofWindow(popup);
    ASSERT_NE(nullptr, platform->getPopupHandler());
    // Both windows are created at the same origin. Without the move, a click near the document's
    // corner would also lie on the popup and could not count as a click elsewhere.
    CarbonWindow::ofWindow(document)->moveTo(Point(600, 300));
    ShowWindow(static_cast<WindowRef>(document->getNativeWindow()));
    ShowWindow(static_cast<WindowRef>(popup->getNativeWindow()));
    // Forgets activations from opening and showing, so that the checks below see just what the
    // clicks cause.
    popup->activations.clear();

    // Sends a mouse-down to the dispatcher target, not to a window, since a click elsewhere has to
    // be noticed whichever window it hits. eventNotHandledErr means that the click goes on to its
    // window, noErr that it was used up.
    auto click = [](double h, double v) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 0, 0, &event);
        HIPoint where{h, v};
        SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
        OSStatus status = SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
        return status;
    };
    // A click on the popup itself goes on.
    QDRect r;
    GetWindowBounds(static_cast<WindowRef>(popup->getNativeWindow()), kWindowStructureRgn, &r);
    EXPECT_EQ(eventNotHandledErr, click(r.left + 5, r.top + 5));
    EXPECT_TRUE(popup->activations.empty());
    // From here on r holds the document's bounds, and both remaining clicks use them.
    GetWindowBounds(static_cast<WindowRef>(document->getNativeWindow()), kWindowStructureRgn, &r);
    // While a popup menu of the program is open, a click elsewhere is the
    // menu's: the popup stays.
    auto* controller = new UController;
    auto* menu = new UMenu(u"Choices");
    menu->addCommandItem(u"One", 1);
    OSStatus duringMenu = noErr;
    int32 menusShown = 0;
    // Plays the user while the menu is open: it clicks on the document and then chooses nothing.
    // The function captures locals by reference, so it is removed again right after the popup
    // returns. menusShown proves that it ran, as otherwise the check for an untouched popup would
    // mean nothing.
    NSPopUpButtonCell::scriptedChoice() = [&](NSMenu*, NSPoint) -> NSMenuItem* {
        menusShown++;
        duringMenu = click(r.left + 5, r.top + 5);
        return nullptr;
    };
    menu->popup(Point(0, 0), -1, nullptr, UMenu::kNoPreselection, nullptr, document);
    NSPopUpButtonCell::scriptedChoice() = nullptr;
    EXPECT_EQ(menusShown, 1);
    EXPECT_EQ(eventNotHandledErr, duringMenu);
    EXPECT_TRUE(popup->activations.empty());
    menu->dropReference();
    controller->dropReference();

    // The same click with no menu open is used up and deactivates the popup exactly once.
    EXPECT_EQ(noErr, click(r.left + 5, r.top + 5));
    EXPECT_EQ(std::vector<bool>{false}, popup->activations);
}

TEST_F(CarbonWindowEventsTest, WindowLevelContentClicksAndTextInputReachTheFramework) {
    auto* controller = new UController;
    KeyLog keys;
    controller->addKeyboardHook(&keys);
    WheelWindow* window = open(0, CarbonWindow::kCarbonWindow | 0x80);
    auto target = GetWindowEventTarget(static_cast<WindowRef>(window->getNativeWindow()));

    // A content click: the press in window coordinates, the modifiers and
    // the click recorded first.
    for (bool taken : {true, false}) {
        window->takePresses = taken;
        window->presses.clear();
        EventRef click = nullptr;
        CreateEvent(nullptr, kEventClassWindow, kEventWindowHandleContentClick, 0, 0, &click);
        // With the window's origin at (100, 200), the global point (130, 240) becomes (30, 40) in
        // the window.
        HIPoint global{130, 240};
        uint16_t button = 1;
        UInt32 modifiers = shiftKey;
        SetEventParameter(click, kEventParamMouseLocation, typeHIPoint, sizeof global, &global);
        SetEventParameter(click, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
        SetEventParameter(click, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        EXPECT_EQ(taken ? OSStatus(noErr) : OSStatus(eventNotHandledErr),
                  SendEventToEventTarget(click, target));
        ReleaseEvent(click);
        ASSERT_EQ(1u, window->presses.size());
        EXPECT_EQ(30, window->presses[0].h);
        EXPECT_EQ(40, window->presses[0].v);
        EXPECT_EQ(1u, UController::getKeyModifiers());
    }

    // Text input carries its raw key: Return reaches the framework as a key
    // press; without a raw key nothing is dispatched.
    EventRef raw = keyEvent(kEventRawKeyDown, '\r', 36, 0);
    EventRef input = nullptr;
    CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, 0, &input);
    // The text input event carries the raw key as a nested event. The test keeps its own reference
    // to raw and releases it separately below.
    SetEventParameter(input, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw);
    EXPECT_EQ(noErr, SendEventToEventTarget(input, target));
    // The set is m0 although the clicks above left Shift recorded, so the modifiers come from the
    // raw key event.
    EXPECT_EQ(std::vector<std::string>{"down 0 4 m0"}, keys.log);
    ReleaseEvent(input);
    ReleaseEvent(raw);
    keys.log.clear();
    CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, 0, &input);
    EXPECT_EQ(eventNotHandledErr, SendEventToEventTarget(input, target));
    ReleaseEvent(input);
    EXPECT_TRUE(keys.log.empty());
    controller->removeKeyboardHook(&keys);
    controller->dropReference();
}
