// Framework windows on their Cocoa platform windows under X, driven through
// XTest: enter and exit between two windows, the kinds as a window manager
// sees them, moves and resizes, mouse, wheel, modifier and key input, a text
// field typed into (with undo and the delayed change report), and a modal
// dialog that refuses the window manager's close request.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appkit/nsaction.h"
#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "components/fmessage.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/utextedit.h"
#include "gui/core/iplatform.h"
#include "gui/core/ucontroller.h"
#include "gui/values/fcontroller.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/clockscale.h"
#include "support/recordingtexteditowner.h"
#include "x11display.h"
#include "x11pump.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace Kestrovan;

namespace {

// Input is made as real X events, through XTest or XSendEvent on the back end's own display, and
// comes back through the application's queue to framework windows, whose state, log lines or
// pixels are then checked. Nothing is delivered until a test pumps, so input is made first, pumped
// next and checked last. The views and hooks here write what reached them to one log through this
// pointer, so that the order across several objects can be compared. The fixture points it at its
// own vector for the length of a test and closes the windows that were opened through it.
std::vector<std::string>* gLog = nullptr;

// Without a log the line is dropped, so a view that is called outside a test does not write to a
// vector that is gone.
void note(const std::string& line) {
    if (gLog)
        gLog->push_back(line);
}

// A view that takes the mouse, clicks and the wheel, and logs them.
class Pad : public UView {
public:
    Pad(const URect& frame, const char* name) : UView(frame, name), name(name) {}
    bool onMouseEnter(const Point&) override {
        note(name + " enter");
        return true;
    }
    bool onMouseExit(const Point&) override {
        note(name + " exit");
        return true;
    }
    // The pads sit at 0,0 of their windows, so the numbers logged are the same as those given to
    // moveTo: a click at 30,40 gives "pad down 30,40".
    bool onMouseDown(const Point& p) override {
        note(name + " down " + std::to_string(p.h) + "," + std::to_string(p.v));
        return true;
    }
    // The wheel comes as a message and not through a method of its own; whatever else arrives goes
    // on to the base class.
    int32 handleMessage(FMessage& message) override {
        if (!message.isMessage("Wheel"))
            return UView::handleMessage(message);
        note(name + " wheel " + std::to_string(message.getInt("Axis")) + " " +
             std::to_string(message.getInt("Distance")));
        return 1;
    }
    std::string name;
};

// A window of whatever type number the test passes. With the styles used in the kinds test, 0
// comes out under X as a normal window, 2 as a dialog and 3 as a popup menu.
class KindWindow : public UWindow {
public:
    KindWindow(int32 kind, const URect& frame, uint32 style)
        : UWindow(frame, "x11", style), kind(kind) {}
    int32 getWindowType() const override { return kind; }
    int32 kind;
};

// Answers the close request with -1 and counts it, so that a test can tell a refusal from a
// request that never arrived.
class Refusing : public FController {
    FCLASS(Refusing, FController)

public:
    int32 notify(FMessage& message) override {
        if (!message.isMessage("MsgCloseRequest"))
            return 0;
        asked++;
        return -1;
    }
    int asked = 0;
};

// Lives on the test's stack: its reference count is a constant 1 and nothing deletes it, so it
// must be taken off the controller before it goes out of scope.
class KeyLog : public IKeyboardHook {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    bool onKeyDown(uint32 key) override {
        // The key is packed: one number in bits 16 to 23, the character in the low 16 bits. The A
        // key gives "0 97", left Shift, which has no character, "54 0".
        note("key down " + std::to_string((key >> 16) & 0xFF) + " " + std::to_string(key & 0xFFFF));
        return false;
    }
    bool onKeyUp(uint32 key) override {
        note("key up " + std::to_string((key >> 16) & 0xFF));
        return false;
    }
};

class CocoaWindowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // The application is shared by the tests, so events left over from an earlier one would
        // otherwise reach this test's windows at the first pump.
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        gLog = &log;
    }
    void TearDown() override {
        // The windows close while the back end is still installed and the log still set. A test
        // must not destroy a window it opened here, since its pointer is used again.
        for (UWindow* window : windows)
            if (window->isWindowOpen())
                window->closeWindow();
        gLog = nullptr;
        // The desktop outlives the test and would go on naming a window that has been closed.
        UDesktop::instance()->setMouseWindow(nullptr);
        // Empty when SetUp got no display; then there is nothing to detach.
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    UWindow* open(int32 kind, const URect& frame, uint32 style) {
        auto* window = new KindWindow(kind, frame, style);
        windows.push_back(window);
        // An ASSERT cannot stand in a function that returns a value, so a failed open is reported
        // and the test runs on.
        EXPECT_TRUE(window->open());
        return window;
    }
    Display* x() { return backend->display(); }
    ::Window xwindow(UWindow* window) {
        return backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow()));
    }
    // The window's content origin on the X screen.
    void origin(UWindow* window, int& ox, int& oy) {
        ::Window child;
        // Asked of the server relative to the root window, so it holds even when a window manager
        // has put the window inside a frame of its own.
        XTranslateCoordinates(x(), xwindow(window), DefaultRootWindow(x()), 0, 0, &ox, &oy, &child);
    }
    // The point counts from the window's content: with the content at 50,50, a move to 40,40 puts
    // the pointer at 90,90. The sync makes the server handle the motion before the next pump looks
    // for events.
    void moveTo(UWindow* window, int h, int v) {
        int ox, oy;
        origin(window, ox, oy);
        XTestFakeMotionEvent(x(), -1, ox + h, oy + v, CurrentTime);
        XSync(x(), False);
    }
    // Presses the key alone, without modifiers, so a symbol that needs Shift would come out as the
    // key's plain one. The release must follow, or the server holds the key down and repeats it.
    void tap(KeySym sym) {
        KeyCode code = XKeysymToKeycode(x(), sym);
        XTestFakeKeyEvent(x(), code, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, False, CurrentTime);
        XSync(x(), False);
    }
    // Hands queued events to their windows (timers run meanwhile) until
    // none comes for a moment.
    void pump(double seconds = 0.3) {
        backend->sync();
        // The time limit is set anew for each event, so the loop ends after that many seconds of
        // quiet, not that many in all.
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    // The name of the first atom in a property that holds atoms; further ones are ignored. Empty
    // when the property is missing, empty or of another type.
    std::string property(UWindow* window, const char* name) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(x(), xwindow(window), XInternAtom(x(), name, False), 0, 4, False,
                               XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data && count > 0) {
            // Xlib hands out 32-bit items as an array of longs, which is what Atom is, so the cast
            // also holds where a long has 64 bits.
            char* text = XGetAtomName(x(), reinterpret_cast<Atom*>(data)[0]);
            value = text;
            XFree(text);
        }
        // Xlib may allocate the buffer even for an empty value, so it is freed whether or not a
        // name was read.
        if (data)
            XFree(data);
        return value;
    }

    // Declared before the back end and so destroyed after it, as members go in reverse order.
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    std::vector<UWindow*> windows;
    std::vector<std::string> log;
};

TEST_F(CocoaWindowX11Test, MovingThePointerLeavesOneWindowBeforeEnteringTheOther) {
    // The pointer starts below both windows, wherever an earlier test left it.
    XTestFakeMotionEvent(x(), -1, 700, 700, CurrentTime);
    XSync(x(), False);
    UWindow* left = open(0, URect(50, 50, 250, 200), UWindow::kPanelStyle);
    UWindow* right = open(0, URect(300, 50, 500, 200), UWindow::kPanelStyle);
    for (auto [window, name] : {std::pair{left, "A"}, std::pair{right, "B"}}) {
        auto* pad = new Pad(URect(0, 0, 200, 150), name);
        window->addView(pad);
    }
    pump();
    // The windows lie 50 pixels apart, and the pointer jumps from 90,90 to 340,90 in one motion,
    // never resting in the gap. The exit from A must therefore come from the same move that enters
    // B.
    moveTo(left, 40, 40);
    pump();
    // Guards front(), which is undefined on an empty vector.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "A enter");
    log.clear();
    moveTo(right, 40, 40);
    pump();
    EXPECT_EQ(log, (std::vector<std::string>{"A exit", "B enter"}));
    EXPECT_EQ(UDesktop::instance()->getMouseWindow(), right);
}

TEST_F(CocoaWindowX11Test, KindsAreDescribedAndMovesAndResizesReachX) {
    UWindow* document = open(0, URect(60, 60, 360, 260), UWindow::kWindowStyle);
    UWindow* dialog = open(2, URect(400, 60, 640, 220), UWindow::kDialogStyle);
    UWindow* popup = open(3, URect(100, 300, 220, 400), UWindow::kFrame);
    pump();
    EXPECT_EQ(property(document, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_EQ(property(dialog, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(property(popup, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    EXPECT_EQ(property(popup, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE");

    // Position and size are read back from the server as well as from the framework, so both sides
    // must agree: 120,140 with 210 by 130 gives the frame 120,140,330,270.
    for (UWindow* window : {document, dialog, popup}) {
        window->setPosition(UPoint(120, 140));
        window->setSize(UPoint(210, 130));
        pump(0.1);
        int ox, oy;
        origin(window, ox, oy);
        XWindowAttributes attributes;
        XGetWindowAttributes(x(), xwindow(window), &attributes);
        EXPECT_EQ(ox, 120) << window->getWindowType();
        EXPECT_EQ(oy, 140) << window->getWindowType();
        EXPECT_EQ(attributes.width, 210);
        EXPECT_EQ(attributes.height, 130);
        EXPECT_TRUE(window->getFrame().isEqual(Rect(120, 140, 330, 270)));
    }
    // The popup stays above the others.
    NSWindow* front = NSWindow::orderedWindows().front();
    EXPECT_EQ(front, popup->getNativeWindow());
}

TEST_F(CocoaWindowX11Test, MouseWheelModifierAndKeyInputReachTheFramework) {
    auto* controller = new UController;
    KeyLog keys;
    controller->addKeyboardHook(&keys);
    UWindow* window = open(0, URect(80, 80, 380, 280), UWindow::kPanelStyle);
    auto* pad = new Pad(URect(0, 0, 300, 200), "pad");
    window->addView(pad);
    pump();
    moveTo(window, 30, 40);
    XTestFakeButtonEvent(x(), 1, True, CurrentTime);
    XTestFakeButtonEvent(x(), 1, False, CurrentTime);
    // X reports the wheel as buttons: a press and release of button 4 is one notch, and must give
    // one line, not two.
    XTestFakeButtonEvent(x(), 4, True, CurrentTime);
    XTestFakeButtonEvent(x(), 4, False, CurrentTime);
    pump();
    tap(XK_Shift_L);
    tap(XK_a);
    pump();
    controller->removeKeyboardHook(&keys);
    // Shift is released before the A key, hence 97 and not 65. The pad logs no mouse release, so
    // the click leaves one line.
    std::vector<std::string> expected{"pad down 30,40", "pad wheel 1 1", "key down 54 0",
                                      "key up 54",      "key down 0 97", "key up 0"};
    std::vector<std::string> seen;
    for (const std::string& line : log)
        if (line != "pad enter")
            seen.push_back(line);
    EXPECT_EQ(seen, expected);
    controller->dropReference();
}

TEST_F(CocoaWindowX11Test, ATextFieldIsTypedIntoUndoneAndReportedOnce) {
    UWindow* window = open(0, URect(100, 100, 400, 220), UWindow::kPanelStyle);
    // A colour unlike the field's white, so that the screenshot can tell the two apart.
    window->setBackgroundColor(UBrush(UColor(uint32(0xd0d8e0))));
    auto* owner = new KestrovanTest::RecordingTextEditOwner(URect(20, 40, 280, 64), u"Pulsar");
    window->addView(owner);
    pump();
    IPlatformTextEdit* edit = createNativeTextEdit(owner, Rect(20, 40, 280, 64));
    ASSERT_NE(edit, nullptr);
    owner->editor = edit;
    // Puts the caret behind the six letters of "Pulsar", so that the keys append.
    edit->setSelection(6, 6);
    pump(0.1);
    {
        // The clock a hundred times slower while the keys are handled: the
        // report, 0.3 s of it after the last key, cannot come before the
        // check, however slow the machine (outside CTest it keeps real time).
        ClockScale slow(0.01);
        tap(XK_space);
        tap(XK_b);
        tap(XK_r);
        tap(XK_i);
        drainX11Events(app, backend.get());
        EXPECT_TRUE(owner->changes.empty()) << "reported only 0.3 s after the last key";
    }
    // The block has ended and the clock is back at its pace, so the delayed report can now come.
    EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&] { return !owner->changes.empty(); }));
    // Well past the time of a report: no second one came.
    EXPECT_TRUE(pumpX11EventsPast(app, backend.get(), 0.5));
    EXPECT_EQ(owner->changes, std::vector<std::u16string>{u"Pulsar bri"});

    // Without a target, the action goes along the responder chain to whoever has the keyboard. One
    // undo takes back all four typed characters.
    EXPECT_TRUE(NSSendAction("undo:", nullptr, nullptr));
    String text;
    edit->getText(text);
    EXPECT_EQ(std::u16string(text.chars16()), u"Pulsar");
    EXPECT_TRUE(NSSendAction("redo:", nullptr, nullptr));
    tap(XK_c);
    tap(XK_k);
    EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&] { return owner->changes.size() > 1; }));
    EXPECT_TRUE(pumpX11EventsPast(app, backend.get(), 0.5));
    // Undo, redo and the two new keys follow each other without a pump between them, so together
    // they make one more report.
    ASSERT_EQ(owner->changes.size(), 2u);
    EXPECT_EQ(owner->changes.back(), u"Pulsar brick");

    window->updateNow();
    pump(0.1);
    backend->sync();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    // The surface belongs to the test, which destroys it after the last pixel is read.
    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_text_field.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(shot);
    auto pixelAt = [&](int px, int py) {
        // The stride counts bytes and may exceed the width of a row, so the row is found in bytes
        // first and only then read as 32-bit pixels. The mask drops the top byte, which is no
        // colour.
        const unsigned char* row = cairo_image_surface_get_data(shot) +
                                   size_t(py) * size_t(cairo_image_surface_get_stride(shot));
        return reinterpret_cast<const uint32_t*>(row)[px] & 0xffffffu;
    };
    // The window's background outside the field, white inside it, and dark
    // text pixels on the field's line.
    EXPECT_EQ(pixelAt(5, 5), 0xd0d8e0u);
    // The area stays inside the field's frame, 2 pixels in from its left, top and bottom edges:
    // 248 by 20, or 4960 pixels. Dark means all three channels below 0x60, which leaves out the
    // paler edges of smoothed letters.
    int dark = 0, white = 0;
    for (int px = 22; px < 270; px++)
        for (int py = 42; py < 62; py++) {
            uint32_t p = pixelAt(px, py);
            dark += ((p >> 16) & 0xff) < 0x60 && ((p >> 8) & 0xff) < 0x60 && (p & 0xff) < 0x60;
            white += p == 0xffffffu;
        }
    EXPECT_GT(dark, 20) << "the field shows its text";
    EXPECT_GT(white, 1000);
    cairo_surface_destroy(shot);
    // Cleared before the reference is dropped, so that the owner keeps no pointer to an editor
    // that may be gone.
    owner->editor = nullptr;
    edit->dropReference();
}

// In a window that does not move the focus on, Return commits the typed
// number and takes the focus from the field: the desktop no longer names it,
// and Up Arrow, which steps a focused number field, no longer reaches it.
TEST_F(CocoaWindowX11Test, ReturnInAFieldOfAWindowWithoutFocusNavigationTakesTheFocusFromIt) {
    auto* controller = new UController;
    UWindow* window = open(0, URect(100, 100, 400, 220), UWindow::kPanelStyle);
    // The test only means something without this style, so it stops here if the panel style ever
    // includes it.
    ASSERT_EQ(window->getStyle() & UWindow::kFocusNavigation, 0u);
    auto* number = new UIntValue(0, 100);
    auto* field = new UTextEdit(URect(20, 40, 280, 64), UTextDisplay::kBorder, number, nullptr, 0);
    window->addView(field);
    pump();
    // Half way down the field, which spans 40 to 64, and well within its width.
    moveTo(window, 100, 52);
    XTestFakeButtonEvent(x(), 1, True, CurrentTime);
    XTestFakeButtonEvent(x(), 1, False, CurrentTime);
    // The keys wait until the field is editing; sent earlier, they could arrive before there is an
    // editor to take them.
    ASSERT_TRUE(pumpX11EventsUntil(app, backend.get(), [&] { return field->isEditing(); }));
    EXPECT_TRUE(field->hasFocus());
    for (KeySym key : {XK_4, XK_2, XK_Return}) tap(key);
    ASSERT_TRUE(pumpX11EventsUntil(app, backend.get(), [&] { return number->getValue() == 42; }));
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(UDesktop::instance()->getFocusView(), nullptr);
    EXPECT_EQ(window->getFocusView(), nullptr);

    // Had the field kept the focus, this would step the value away from 42.
    tap(XK_Up);
    drainX11Events(app, backend.get());
    EXPECT_EQ(number->getValue(), 42) << "the key went to the field";
    number->dropReference();
    controller->dropReference();
}

TEST_F(CocoaWindowX11Test, AModalDialogThatRefusesStaysOpenAfterTheCloseRequest) {
    auto* controller = new Refusing;
    UWindow* dialog = open(2, URect(150, 150, 400, 300), UWindow::kDialogStyle);
    dialog->setController(controller);
    pump();
    // The message a window manager sends for its close button: type WM_PROTOCOLS, format 32, the
    // protocol's atom in the first long.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = xwindow(dialog);
    close.xclient.message_type = XInternAtom(x(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x(), "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, so the
    // request arrives with no window manager running.
    XSendEvent(x(), xwindow(dialog), False, NoEventMask, &close);
    XSync(x(), False);
    pump();
    EXPECT_EQ(controller->asked, 1);
    EXPECT_TRUE(dialog->isOpen());
    XWindowAttributes attributes;
    XGetWindowAttributes(x(), xwindow(dialog), &attributes);
    // isOpen gives the framework's view; this asks the server whether the window is still on the
    // screen.
    EXPECT_EQ(attributes.map_state, IsViewable);
    // TearDown still has to close the dialog, which must not hold a controller that has been
    // released.
    dialog->setController(nullptr);
    controller->dropReference();
}

}  // namespace
