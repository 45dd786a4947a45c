// The window-system stand-in on a real X server (CI runs these under
// xvfb-run, on a 1440 x 900 screen): windows placed, stacked and focused by
// the stand-in, X events translated to the stand-in's events, and views
// drawing through their drawing ports into an X window, checked on a
// screenshot of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "gui/standinwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscreen.h"
#include "gui/views/uwindow.h"
#include "x11display.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// Fontconfig and Xlib keep their caches and tables for the life of the
// process, and Cairo's X back end drops a few small blocks of its own when
// it first paints into a window: the leak check leaves those alone.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its name, so the name and the C linkage must stay; the
    // text holds one suppression a line.
    return "leak:libfontconfig.so\nleak:libX11.so\nleak:libcairo.so\n";
}

// Pango loads fonts on a thread of its own through GLib and fontconfig, which
// synchronise with futexes that ThreadSanitizer does not see: the races it
// reports inside those libraries are not ours.
extern "C" const char* __tsan_default_suppressions() {
    // ThreadSanitizer looks for this one by name in the same way. The two literals join into one
    // text, so each entry needs its own newline.
    return "race:libglib-2.0.so\nrace:libfontconfig.so\nrace:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n";
}

namespace Kestrovan {
namespace {

// Each test runs on a back end of its own, installed for the length of the test, while the
// application object and its event queue are shared by all tests. A test makes windows with
// makeWindow, puts X events in with send and reads what became of them with next.
class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // On a skip or a failure the macro returns from SetUp, so the lines below run only with an
        // open back end.
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // The queue outlives a test; what an earlier one left must not be read as this one's
        // events.
        app->discardEventsMatchingMask(NSAnyEventMask);
    }
    void TearDown() override {
        // The windows go first, while the back end they were shown through is still installed.
        for (NSWindow* window : windows) {
            window->orderOut();
            window->release();
        }
        windows.clear();
        // GoogleTest calls TearDown even when SetUp skipped or failed, and then there is no back
        // end to take down.
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // The fixture keeps the reference that new gives and releases it in TearDown, so tests must
    // not release the window themselves.
    NSWindow* makeWindow(NSRect frame, NSUInteger style = NSTitledWindowMask) {
        windows.push_back(new NSWindow(frame, style));
        return windows.back();
    }
    Display* display() { return backend->display(); }
    // The window's top-left corner on the X screen.
    void xOrigin(NSWindow* window, int& x, int& y) {
        ::Window child;
        // Maps the window's own (0, 0) to root coordinates, which count y downwards from the top
        // of the screen.
        XTranslateCoordinates(display(), backend->xwindow(window), DefaultRootWindow(display()), 0,
                              0, &x, &y, &child);
    }
    // Sends an event to the window as the server would deliver it.
    void send(NSWindow* window, XEvent event, long mask) {
        // The display and window are filled in here, so callers set only the fields that matter to
        // them. The server passes the event to clients that selected one of the mask's events on
        // the window; with an empty mask it goes to the client that created the window.
        event.xany.display = display();
        event.xany.window = backend->xwindow(window);
        XSendEvent(display(), backend->xwindow(window), False, mask, &event);
        // XSendEvent only queues the request in Xlib's buffer; without the flush it might not
        // leave before a test starts waiting.
        XFlush(display());
    }
    // As in X, `state` holds the buttons and modifiers down just before the event: 0 for a first
    // press, Button1Mask for its release. `time` is in milliseconds and is what click counting
    // goes by. The root position merely repeats the window position.
    XEvent button(int type, unsigned int which, int x, int y, unsigned int state, Time time) {
        XEvent event{};
        event.type = type;
        event.xbutton.root = DefaultRootWindow(display());
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = x;
        event.xbutton.y_root = y;
        event.xbutton.state = state;
        event.xbutton.button = which;
        event.xbutton.time = time;
        event.xbutton.same_screen = True;
        return event;
    }
    // The key code comes from the server's own keyboard map, so the test does not depend on how
    // that server numbers its keys.
    XEvent key(int type, KeySym keysym, unsigned int state) {
        XEvent event{};
        event.type = type;
        event.xkey.root = DefaultRootWindow(display());
        event.xkey.x = 5;
        event.xkey.y = 5;
        event.xkey.state = state;
        event.xkey.keycode = XKeysymToKeycode(display(), keysym);
        event.xkey.same_screen = True;
        return event;
    }
    // The next queued event of the stand-in, waiting up to 2 s.
    NSEvent* next() {
        // Entered and exited events are left out because they depend on where the server's pointer
        // happens to be, and would upset the order the tests expect. Callers check for null before
        // they use the event.
        return app->nextEventMatchingMask(
            NSAnyEventMask & ~(1ull << NSMouseEntered) & ~(1ull << NSMouseExited),
            NSDate::dateWithTimeIntervalSinceNow(2), NSDefaultRunLoopMode, true);
    }

    // Declared first and so destroyed last, after the back end.
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    std::vector<NSWindow*> windows;
};

TEST_F(X11Test, TheScreenIsTheDisplays) {
    auto screens = backend->screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame.size.width, DisplayWidth(display(), DefaultScreen(display())));
    EXPECT_EQ(screens[0].frame.size.height, DisplayHeight(display(), DefaultScreen(display())));
}

// Follows two overlapping windows through showing, restacking, moving and hiding, and asks the X
// server itself for the result each time.
TEST_F(X11Test, WindowsArePlacedStackedAndFocusedByTheStandIn) {
    const double height = backend->screens()[0].frame.size.height;
    // Frames count y upwards from the bottom. On a screen 900 high this origin is 500 and the top
    // edge 700, which X sees as y = 900 - 700 = 200.
    NSWindow* first = makeWindow(CGRectMake(100, height - 400, 300, 200));
    NSWindow* second = makeWindow(CGRectMake(150, height - 450, 300, 200));
    first->makeKeyAndOrderFront();
    second->makeKeyAndOrderFront();
    backend->sync();
    int x = 0, y = 0;
    xOrigin(first, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);  // 400 below the top, less the height
    ::Window focused;
    int revert;
    XGetInputFocus(display(), &focused, &revert);
    EXPECT_EQ(focused, backend->xwindow(second));
    // The root's children come bottom to top, so a larger index means nearer the viewer.
    auto stacking = [this] {
        ::Window root, parent, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display(), DefaultRootWindow(display()), &root, &parent, &children, &count);
        std::vector<::Window> order(children, children + count);  // bottom to top
        // The list is Xlib's memory and must be freed with XFree; it has been copied into the
        // vector by now.
        if (children)
            XFree(children);
        return order;
    };
    auto position = [](const std::vector<::Window>& order, ::Window w) {
        return std::find(order.begin(), order.end(), w) - order.begin();
    };
    auto order = stacking();
    EXPECT_GT(position(order, backend->xwindow(second)), position(order, backend->xwindow(first)));

    first->makeKeyAndOrderFront();
    // The top edge is now at height - 300 + 200, that is 100 below the top of the screen.
    first->setFrameOrigin({40, height - 300});
    backend->sync();
    XGetInputFocus(display(), &focused, &revert);
    EXPECT_EQ(focused, backend->xwindow(first));
    order = stacking();
    EXPECT_GT(position(order, backend->xwindow(first)), position(order, backend->xwindow(second)));
    xOrigin(first, x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 100);

    // Two quick moves: what the server reports of the first does not move
    // the window back.
    second->setFrameOrigin({500, height - 300});
    second->setFrameOrigin({600, height - 300});
    // Several rounds give the server's reports of both moves the chance to arrive and be handled
    // before the frame is read.
    for (int i = 0; i < 3; i++) {
        backend->sync();
        backend->pollEvents();
    }
    EXPECT_EQ(second->frame().origin.x, 600);
    xOrigin(second, x, y);
    EXPECT_EQ(x, 600);

    second->orderOut();
    backend->sync();
    XWindowAttributes attributes;
    // Hiding unmaps the X window but does not destroy it, so its attributes can still be read.
    XGetWindowAttributes(display(), backend->xwindow(second), &attributes);
    EXPECT_EQ(attributes.map_state, IsUnmapped);
}

// All the events are sent before the first is read, so the order in which they come out is checked
// too.
TEST_F(X11Test, MouseEventsBecomeTheStandInsWithClickCountsAndWheelDeltas) {
    NSWindow* window = makeWindow(CGRectMake(0, 0, 200, 100));
    window->makeKeyAndOrderFront();
    backend->sync();
    send(window, button(ButtonPress, 1, 10, 20, 0, 1000), ButtonPressMask);
    send(window, button(ButtonRelease, 1, 10, 20, Button1Mask, 1050), ButtonReleaseMask);
    // 200 ms after the first press and one pixel away, which still counts as a double click.
    send(window, button(ButtonPress, 1, 11, 21, 0, 1200), ButtonPressMask);
    // Only 100 ms later, but another button at another place, so its click count starts again at
    // 1.
    send(window, button(ButtonPress, 3, 50, 50, ShiftMask, 1300), ButtonPressMask);
    // X reports a turn of the wheel as a press of a button; button 4 is one notch up.
    send(window, button(ButtonPress, 4, 50, 50, 0, 1400), ButtonPressMask);

    NSEvent* down = next();
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->type(), NSLeftMouseDown);
    EXPECT_EQ(down->window(), window);
    EXPECT_EQ(down->locationInWindow().x, 10);
    EXPECT_EQ(down->locationInWindow().y, 80);  // y up from the bottom
    EXPECT_EQ(down->clickCount(), 1);
    NSEvent* up = next();
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->type(), NSLeftMouseUp);
    NSEvent* again = next();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->clickCount(), 2);
    NSEvent* right = next();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->type(), NSRightMouseDown);
    // X numbers the right button 3, whereas Cocoa counts left as 0 and right as 1.
    EXPECT_EQ(right->buttonNumber(), 1);
    EXPECT_EQ(right->clickCount(), 1);
    EXPECT_EQ(right->modifierFlags() & NSShiftKeyMask, NSUInteger(NSShiftKeyMask));
    NSEvent* wheel = next();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->type(), NSScrollWheel);
    EXPECT_EQ(wheel->deltaY(), 1);
    EXPECT_EQ(wheel->deltaX(), 0);
}

TEST_F(X11Test, KeysBecomeMacKeyCodesWithControlAsCommandAndSuperAsControl) {
    NSWindow* window = makeWindow(CGRectMake(0, 0, 200, 100));
    window->makeKeyAndOrderFront();
    backend->sync();
    // The state is 0 because X gives the modifiers from before the press, yet the resulting event
    // must already carry the Command flag.
    send(window, key(KeyPress, XK_Control_L, 0), KeyPressMask);
    send(window, key(KeyPress, XK_a, ControlMask), KeyPressMask);
    // A second press with no release between is how a held key looks, and must come out as a
    // repeat.
    send(window, key(KeyPress, XK_a, ControlMask), KeyPressMask);
    send(window, key(KeyRelease, XK_a, ControlMask), KeyReleaseMask);
    send(window, key(KeyPress, XK_b, Mod4Mask), KeyPressMask);
    send(window, key(KeyPress, XK_Tab, ShiftMask), KeyPressMask);
    send(window, key(KeyPress, XK_F1, Mod1Mask), KeyPressMask);
    send(window, key(KeyPress, XK_Left, 0), KeyPressMask);

    NSEvent* flags = next();
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->type(), NSFlagsChanged);
    EXPECT_EQ(flags->keyCode(), kVK_Command);
    EXPECT_EQ(flags->modifierFlags(), NSUInteger(NSCommandKeyMask));

    NSEvent* commandA = next();
    ASSERT_NE(commandA, nullptr);
    EXPECT_EQ(commandA->type(), NSKeyDown);
    EXPECT_EQ(commandA->keyCode(), kVK_ANSI_A);
    // Control stands for Command here, so the text stays a plain "a" and does not become a control
    // character.
    EXPECT_EQ(commandA->characters(), u"a");
    EXPECT_EQ(commandA->charactersIgnoringModifiers(), u"a");
    EXPECT_EQ(commandA->modifierFlags(), NSUInteger(NSCommandKeyMask));
    EXPECT_FALSE(commandA->isARepeat());
    NSEvent* repeated = next();
    ASSERT_NE(repeated, nullptr);
    EXPECT_TRUE(repeated->isARepeat());
    NSEvent* released = next();
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(released->type(), NSKeyUp);

    NSEvent* controlB = next();
    ASSERT_NE(controlB, nullptr);
    EXPECT_EQ(controlB->keyCode(), 0x0B);
    EXPECT_EQ(controlB->modifierFlags(), NSUInteger(NSControlKeyMask));
    // Real Control turns a letter into its place in the alphabet: b is the second, hence 0x02. The
    // text without modifiers keeps the letter.
    EXPECT_EQ(controlB->characters(), std::u16string(1, char16_t(0x02)));
    EXPECT_EQ(controlB->charactersIgnoringModifiers(), u"b");

    NSEvent* backTab = next();
    ASSERT_NE(backTab, nullptr);
    EXPECT_EQ(backTab->keyCode(), kVK_Tab);
    // Shift with Tab gives the back-tab character even in the text that otherwise ignores
    // modifiers.
    EXPECT_EQ(backTab->charactersIgnoringModifiers(), std::u16string(1, char16_t(0x19)));
    EXPECT_EQ(backTab->modifierFlags(), NSUInteger(NSShiftKeyMask));

    NSEvent* f1 = next();
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->keyCode(), kVK_F1);
    EXPECT_EQ(f1->characters(), std::u16string(1, char16_t(NSF1FunctionKey)));
    EXPECT_EQ(f1->modifierFlags(), NSUInteger(NSAlternateKeyMask | NSFunctionKeyMask));

    NSEvent* left = next();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->keyCode(), kVK_LeftArrow);
    // Arrow keys carry both flags with no modifier held, whereas F1 above has the function flag
    // without the keypad one.
    EXPECT_EQ(left->modifierFlags(), NSUInteger(NSFunctionKeyMask | NSNumericPadKeyMask));
}

// Tests the lookup functions directly, without the fixture, so it runs even where no X display is
// named.
TEST(NSX11KeyTable, MapsKeySymbolsToMacKeyCodes) {
    // A character of 0 means that the table supplies none, as for letters and modifier keys.
    // Letters are found in either case, and keypad 5 under both symbols it can send.
    struct Case {
        unsigned long keysym;
        unsigned short keyCode;
        char16_t character;
    };
    const Case cases[] = {
        {XK_A, kVK_ANSI_A, 0},
        {XK_z, 0x06, 0},
        {XK_Return, kVK_Return, 0x0D},
        {XK_BackSpace, kVK_Delete, 0x7F},
        {XK_Delete, kVK_ForwardDelete, 0xF728},
        {XK_Escape, kVK_Escape, 0x1B},
        {XK_Home, kVK_Home, 0xF729},
        {XK_Next, kVK_PageDown, 0xF72D},
        {XK_F12, 0x6F, 0xF70F},
        {XK_KP_5, 0x57, '5'},
        {XK_KP_Begin, 0x57, '5'},
        {XK_KP_Enter, kVK_ANSI_KeypadEnter, 0x03},
        {XK_Super_L, kVK_Control, 0},
        {XK_Alt_L, kVK_Option, 0},
    };
    for (const Case& c : cases) {
        // A fresh value for each case, so that nothing left by the one before can satisfy the
        // checks.
        NSX11KeyInfo info{};
        ASSERT_TRUE(NSX11LookupKey(c.keysym, info)) << std::hex << c.keysym;
        EXPECT_EQ(info.keyCode, c.keyCode) << std::hex << c.keysym;
        EXPECT_EQ(info.character, c.character) << std::hex << c.keysym;
    }
    // A key symbol without a Mac counterpart is refused with false.
    NSX11KeyInfo info{};
    EXPECT_FALSE(NSX11LookupKey(XK_Hyper_L, info));
    // Control becomes Command, Mod4 Control, Mod1 Option, and Shift stays. Comparing the whole
    // value also shows that no other flag is added.
    EXPECT_EQ(
        NSX11ModifierFlags(ControlMask | Mod4Mask | Mod1Mask | ShiftMask),
        NSUInteger(NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSShiftKeyMask));
}

// Refuses to close until `allow` is set, so one window can be tried with both answers.
class RefusingDelegate : public NSWindowDelegate {
public:
    bool windowShouldClose(NSWindow*) override { return allow; }
    bool allow = false;
};

TEST_F(X11Test, TheCloseBoxAsksTheDelegate) {
    NSWindow* window = makeWindow(CGRectMake(0, 0, 200, 100));
    RefusingDelegate delegate;
    window->setDelegate(&delegate);
    window->makeKeyAndOrderFront();
    backend->sync();
    XEvent close{};
    close.type = ClientMessage;
    // This is the message by which a window manager asks a window to close: the type is
    // WM_PROTOCOLS and the first item names the protocol. Format 32 makes the server treat the
    // data as the longs of `data.l`.
    close.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display(), "WM_DELETE_WINDOW", False));
    // An empty mask sends the request to the window's creator, as a window manager does.
    send(window, close, NoEventMask);
    backend->sync();
    backend->pollEvents();
    EXPECT_TRUE(window->isVisible());
    delegate.allow = true;
    send(window, close, NoEventMask);
    backend->sync();
    backend->pollEvents();
    EXPECT_FALSE(window->isVisible());
    // The delegate is a local, while the window lives until TearDown, so it is detached before it
    // goes out of scope.
    window->setDelegate(nullptr);
}

// Sizes below 150 x 80 give way to 150 x 80.
class LimitingDelegate : public NSWindowDelegate {
public:
    // Each side is limited on its own: 100 x 100 becomes 150 x 100.
    NSSize windowWillResizeToSize(NSWindow*, NSSize proposed) override {
        return {std::max(proposed.width, CGFloat(150)), std::max(proposed.height, CGFloat(80))};
    }
};

// Each time a window is shown the desktop is told its place and its limits
// once (WM_NORMAL_HINTS): shown as made, and shown again after a move while
// hidden, the place being where it was moved.
TEST_F(X11Test, AShownWindowGivesItsPlaceAndSizesOnce) {
    const double height = backend->screens()[0].frame.size.height;
    NSWindow* window = makeWindow(CGRectMake(100, height - 400, 300, 200));
    LimitingDelegate delegate;
    window->setDelegate(&delegate);
    // A second connection has its own event queue and its own event selection on the window, so
    // watching neither takes events from the back end nor changes what it receives.
    Display* watcher = XOpenDisplay(DisplayString(display()));
    ASSERT_NE(watcher, nullptr);
    const Atom normalHints = XInternAtom(watcher, "WM_NORMAL_HINTS", False);
    XSelectInput(watcher, backend->xwindow(window), PropertyChangeMask);
    XSync(watcher, False);
    // Counts the writes of the hints since the last call and empties the queue. XSync first brings
    // in whatever the server has already reported.
    auto writes = [&] {
        XSync(watcher, False);
        int count = 0;
        while (XPending(watcher)) {
            XEvent event;
            XNextEvent(watcher, &event);
            count += event.type == PropertyNotify && event.xproperty.atom == normalHints;
        }
        return count;
    };
    // The first pass shows the window where it was made, the second after a move while hidden.
    // Calling writes() before the showing drops anything written until then, so the count covers
    // the showing alone.
    for (int x : {100, 250}) {
        SCOPED_TRACE("shown at " + std::to_string(x));
        if (x != window->frame().origin.x)
            window->setFrameOrigin({double(x), height - 400});
        (void)writes();
        window->orderFront();
        // The back end's requests travel on another connection, so they must have reached the
        // server before the watcher counts.
        backend->sync();
        EXPECT_EQ(writes(), 1);
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(display(), backend->xwindow(window), &hints, &supplied));
        EXPECT_EQ(hints.x, x);
        EXPECT_EQ(hints.y, 200);
        EXPECT_TRUE(hints.flags & PMinSize);
        EXPECT_EQ(hints.min_width, 150);
        EXPECT_EQ(hints.min_height, 80);
        window->orderOut();
        backend->sync();
    }
    XCloseDisplay(watcher);
    window->setDelegate(nullptr);
}

// The pixel as 0xAARRGGBB with the alpha forced to full, since a surface without alpha leaves that
// byte undefined. The point must lie inside the image.
uint32_t opaquePixelOf(cairo_surface_t* image, int x, int y) {
    cairo_surface_flush(image);
    const unsigned char* row = cairo_image_surface_get_data(image) +
                               size_t(y) * size_t(cairo_image_surface_get_stride(image));
    return reinterpret_cast<const uint32_t*>(row)[x] | 0xff000000u;
}

TEST_F(X11Test, ViewsDrawThroughTheirPortsIntoTheXWindowAsTheScreenshotShows) {
    // Two views are painted side by side on white, and pixels at their edges show whether each
    // port offsets and clips to its own view.
    StandInNativeWindow native(CGRectMake(200, 300, 240, 160));
    UWindow window(URect(0, 0, 240, 160));
    window.setNativeObject(&native);
    window.attachHeadless();
    auto* left = new UView(URect(10, 20, 110, 80), "left");
    auto* right = new UView(URect(120, 40, 230, 150), "right");
    window.addView(left);
    window.addView(right);
    // The display pass has shown the window's white background.
    app->updateWindows();
    {
        // The port's scope ends before the back end is synced and the picture taken.
        UDrawPort port(left);
        port.setBrush(UBrush(UColor(uint32(0xff0000))));
        // Past the view's edges: the port clips at them.
        port.paintRect(URect(-10, -10, 200, 200));
    }
    {
        UDrawPort port(right);
        port.setBrush(UBrush(UColor(uint32(0x0000ff))));
        port.paintRect(URect(10, 10, 60, 40));  // window (130, 50) to (180, 80)
    }
    backend->sync();

    // Goes by way of a PNG file, so the kept picture is the one checked. A failed ASSERT leaves
    // only this lambda, and the test goes on after the call.
    auto check = [&](const char* name) {
        cairo_surface_t* shot = backend->screenshot(native.window);
        ASSERT_NE(shot, nullptr);
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        ASSERT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        // The pixels as the file holds them.
        cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(png), 240);
        // The left view covers x 10 to 109 and y 20 to 79, right and bottom edges excluded. Its
        // first and last pixels must be red, and those just outside still white.
        EXPECT_EQ(opaquePixelOf(png, 10, 20), 0xffff0000u);
        EXPECT_EQ(opaquePixelOf(png, 109, 79), 0xffff0000u);
        EXPECT_EQ(opaquePixelOf(png, 110, 79), 0xffffffffu);
        EXPECT_EQ(opaquePixelOf(png, 9, 20), 0xffffffffu);
        // The same for the blue rectangle, whose last pixel is (179, 79).
        EXPECT_EQ(opaquePixelOf(png, 130, 50), 0xff0000ffu);
        EXPECT_EQ(opaquePixelOf(png, 179, 79), 0xff0000ffu);
        EXPECT_EQ(opaquePixelOf(png, 180, 80), 0xffffffffu);
        cairo_surface_destroy(png);
    };
    check("x11_screenshot.png");
    // Hidden and shown again: the server exposes the window, which shows
    // its buffer again without the views drawing.
    native.window->orderOut();
    backend->sync();
    native.window->makeKeyAndOrderFront();
    backend->sync();
    // Handles the expose event that showing the window brought; the sync after it lets the
    // repainting reach the server before the second picture.
    backend->pollEvents();
    backend->sync();
    check("x11_screenshot_exposed.png");
}

}  // namespace
}  // namespace Kestrovan
