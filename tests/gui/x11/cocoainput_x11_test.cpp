// The platform layer's input on a real X server: keys and clicks made with
// XTest come through the stand-in's X event translation as the framework's
// key codes and mouse-button codes, the pointer moves where the event
// handler puts it, and a wait for a key release ends when the keyboard goes
// to another window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nscursor.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoaplatformcursor.h"
#include "frame/mac/platforminfo.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ugeometry.h"
#include "iokit/iopmlib.h"
#include "x11display.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace Kestrovan {
namespace {

// Makes keys, clicks and pointer moves in the X server through XTest and checks what the
// framework's event handler and conversions report for them. The small helpers send one input and
// sync the backend; a test then fetches the resulting event with next() or asks the handler for
// the current state. Between cases settle() empties the queue, so that a leftover event is not
// taken for the answer to the next input. The server keeps keys and buttons down until they are
// released, so each press needs its release.
class CocoaInputX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(display(), &event, &error, &major, &minor))
            << "the X server has no XTest";
        // NSApp is shared by the tests of the process, so events left by an earlier one are
        // dropped first.
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        handler = new CocoaEventHandler;
        window = new NSWindow(CGRectMake(100, 300, 300, 200), NSTitledWindowMask);
        window->makeKeyAndOrderFront();
        backend->sync();
        settle();
    }
    void TearDown() override {
        if (!backend)
            return;
        // The window and the handler go while the backend is still installed; the backend is taken
        // out last.
        window->orderOut();
        window->release();
        handler->dropReference();
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        backend->sync();
        NSSetWindowBackend(nullptr);
    }
    Display* display() { return backend->display(); }
    // Lets the server's answers arrive and drops the events they made.
    void settle() {
        // Ends when 50 ms pass without an event. The events are fetched but not passed to
        // sendEvent, so the window does not act on them.
        backend->sync();
        while (NSApp->nextEventMatchingMask(NSAnyEventMask,
                                            NSDate::dateWithTimeIntervalSinceNow(0.05),
                                            NSDefaultRunLoopMode, true)) {
        }
    }
    // Presses a physical key: XK_a and XK_A lie on the same one, so a capital needs Shift pressed
    // as well.
    void key(KeySym symbol, bool down) {
        XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), symbol), down, CurrentTime);
        backend->sync();
    }
    void pointerTo(int x, int y) {
        XTestFakeMotionEvent(display(), DefaultScreen(display()), x, y, CurrentTime);
        backend->sync();
    }
    void button(unsigned int which, bool down) {
        XTestFakeButtonEvent(display(), which, down, CurrentTime);
        backend->sync();
    }
    // Gives null when no matching event comes within two seconds, so callers assert on the result
    // before using it.
    NSEvent* next(unsigned long long mask) {
        return NSApp->nextEventMatchingMask(mask, NSDate::dateWithTimeIntervalSinceNow(2),
                                            NSDefaultRunLoopMode, true);
    }
    // The window's top-left corner on the X screen.
    void origin(int& x, int& y) {
        ::Window child;
        // Translates the window's own 0,0 to root coordinates, which XTest motion uses. Cocoa
        // frames count from the bottom of the screen, so the frame given in SetUp cannot be used
        // directly.
        XTranslateCoordinates(display(), backend->xwindow(window), DefaultRootWindow(display()), 0,
                              0, &x, &y, &child);
    }

    std::unique_ptr<NSX11Backend> backend;
    CocoaEventHandler* handler = nullptr;
    NSWindow* window = nullptr;
};

TEST_F(CocoaInputX11Test, KeysArriveAsTheFrameworksKeyCodes) {
    struct Case {
        KeySym symbol;
        bool shift;
        UKeyCode expected;
    };
    // Each expected code is made of character, virtual key and modifiers. Plain letters have
    // virtual key 0, while the 5 of the keypad has both a character and a key.
    const Case cases[] = {
        {XK_a, false, UKeyCode(u'a', 0, 0)},
        {XK_a, true, UKeyCode(u'A', 0, UKeyCode::kShift)},
        {XK_Return, false, UKeyCode(0x0D, 4, 0)},
        {XK_Tab, false, UKeyCode(0x09, 2, 0)},
        {XK_Escape, false, UKeyCode(0x1B, 6, 0)},
        {XK_F1, false, UKeyCode(0xF704, 40, 0)},
        {XK_Left, false, UKeyCode(0xF702, 11, 0)},
        {XK_Delete, false, UKeyCode(0xF728, 22, 0)},
        {XK_KP_5, false, UKeyCode(u'5', 29, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.symbol));
        if (c.shift)
            key(XK_Shift_L, true);
        key(c.symbol, true);
        key(c.symbol, false);
        if (c.shift)
            key(XK_Shift_L, false);
        // Shift is already up again by now, so the expected kShift has to come from the event and
        // not from the present state of the keyboard.
        NSEvent* down = next(NSKeyDownMask);
        ASSERT_NE(down, nullptr);
        UKeyCode code;
        makeKeyCode(code, down);
        EXPECT_EQ(code.toInt(), c.expected.toInt())
            << std::hex << int(code.character) << " " << int(code.virtualKey) << " "
            << int(code.modifiers);
        settle();
    }
}

TEST_F(CocoaInputX11Test, ButtonsAndModifiersHeldAreReadInFrameworkCodes) {
    int x, y;
    origin(x, y);
    pointerTo(x + 20, y + 30);
    struct Case {
        unsigned int xbutton;
        NSEventType down;
        int32 code;
    };
    // X numbers the buttons left 1, middle 2, right 3, while the framework's codes are the bits 1,
    // 2 and 4 in that order; X button 3 therefore becomes 4.
    const Case cases[] = {
        {1, NSLeftMouseDown, 1}, {3, NSRightMouseDown, 4}, {2, NSOtherMouseDown, 2}};
    for (const Case& c : cases) {
        button(c.xbutton, true);
        // The state is asked for before the event is fetched from the queue.
        EXPECT_EQ(handler->getMouseButtons(), c.code);
        NSEvent* down = next(NSEventMaskFromType(c.down));
        ASSERT_NE(down, nullptr) << c.xbutton;
        EXPECT_EQ(down->window(), window);
        EXPECT_EQ(down->locationInWindow().x, 20);
        button(c.xbutton, false);
        EXPECT_EQ(handler->getMouseButtons(), 0);
        settle();
    }

    key(XK_Shift_L, true);
    key(XK_Control_L, true);
    // The Control key is expected as the framework's kCommand.
    EXPECT_EQ(handler->getModifiers(), UKeyCode::kShift | UKeyCode::kCommand);
    key(XK_Control_L, false);
    key(XK_Shift_L, false);
    EXPECT_EQ(handler->getModifiers(), 0);
    settle();
}

TEST_F(CocoaInputX11Test, ThePointerGoesWhereTheHandlerPutsIt) {
    EXPECT_EQ(handler->setMouseLocation(Point(321, 123)), 0);
    backend->sync();
    Point at;
    EXPECT_TRUE(handler->getMouseLocation(at));
    EXPECT_EQ(at.h, 321);
    EXPECT_EQ(at.v, 123);
    ::Window root, child;
    int rootX, rootY, winX, winY;
    unsigned int mask;
    // Asks the server directly as well, since a setter and a getter with the same mistake would
    // agree with each other.
    XQueryPointer(display(), DefaultRootWindow(display()), &root, &child, &rootX, &rootY, &winX,
                  &winY, &mask);
    EXPECT_EQ(rootX, 321);
    EXPECT_EQ(rootY, 123);
}

TEST_F(CocoaInputX11Test, AWaitForAKeyReleaseEndsWhenTheKeyboardGoesElsewhere) {
    key(XK_b, true);
    NSEvent* down = next(NSKeyDownMask);
    ASSERT_NE(down, nullptr);
    UKeyCode pressed;
    makeKeyCode(pressed, down);
    // The release is made before the wait begins, so the wait is expected to find it and return
    // true.
    key(XK_b, false);
    EXPECT_TRUE(handler->waitForKeyRelease(pressed.toInt()));

    // The key is held while the focus moves to a window of another client:
    // the release goes there, and the wait ends at the focus change.
    key(XK_b, true);
    // Drops the key-down event, so that the second wait does not start with it in the queue.
    settle();
    // A connection of its own makes this another client to the server.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    ::Window thief =
        XCreateSimpleWindow(other, DefaultRootWindow(other), 600, 100, 50, 50, 0, 0, 0);
    // Mapped before it gets the focus: X refuses the focus to a window that is not viewable.
    XMapWindow(other, thief);
    XSync(other, False);
    XSetInputFocus(other, thief, RevertToParent, CurrentTime);
    XSync(other, False);
    key(XK_b, false);
    // False means that the wait ended without seeing the release.
    EXPECT_FALSE(handler->waitForKeyRelease(pressed.toInt()));
    XDestroyWindow(other, thief);
    XCloseDisplay(other);
}

TEST_F(CocoaInputX11Test, TheScreensAreTheXScreen) {
    IPlatformInfo* info = getPlatformInfo();
    const int screen = DefaultScreen(display());
    EXPECT_EQ(info->getScreenCount(), 1);
    Rect r;
    ASSERT_TRUE(info->getScreenRect(0, false, r));
    // The right and bottom edges equal the width and height because the screen's rectangle starts
    // at 0,0.
    EXPECT_EQ(r.right, DisplayWidth(display(), screen));
    EXPECT_EQ(r.bottom, DisplayHeight(display(), screen));
    // No window manager announces a work area: the whole screen.
    ASSERT_TRUE(info->getScreenRect(0, true, r));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, DisplayHeight(display(), screen));
    EXPECT_EQ(info->getBitsPerPixel(0), 32);  // a 24-bit screen keeps 32 bits a pixel
}

TEST_F(CocoaInputX11Test, TheKeyGridReadsTheDisplaysKeymapAndKeepsTabAndReturn) {
    // Printing keys come from the X keymap; Tab and Return, which the keymap
    // gives no character, still type their control characters.
    const struct {
        // The expected characters need a keymap with q next to Tab, as on a US keyboard; a French
        // one has a there.
        uint32 row, column;
        char16 character;
    } cases[] = {{2, 1, u'q'}, {1, 1, u'1'}, {2, 0, u'\t'}};
    for (const auto& c : cases)
        EXPECT_EQ(UKeyCode::getGridKeyChar(c.row, c.column), c.character)
            << c.row << "," << c.column;
    // 0x24 is the Mac virtual key code of Return.
    EXPECT_EQ(UKeyCode::translatePlatformKey(0x24), '\r');
}

TEST_F(CocoaInputX11Test, ABitPlaneCursorShowsOverTheWindowWithItsHotSpot) {
    int x, y;
    origin(x, y);
    // The cursor is set for the window, so the pointer has to be inside it for the server to show
    // it.
    pointerTo(x + 40, y + 40);
    // 16 x 16: a white left half and a black right half, the top row clear.
    std::vector<uint8> mask(32, 0x00), data(32, 0x00);
    // A row is two bytes, one bit a pixel, so this sets the whole top row of the mask. A set mask
    // bit is expected to give a clear pixel even where the data bit is set, as at 3,0. Where the
    // mask is 0, a data bit of 1 is white and 0 is black.
    mask[0] = mask[1] = 0xFF;
    for (int row = 0; row < 16; row++) data[size_t(row) * 2] = 0xFF;
    IPlatformCursor* cursor =
        createCursorFromMasks(UPoint(16, 16), mask.data(), data.data(), UPoint(2, 5));
    ASSERT_NE(cursor, nullptr);
    cursor->set();
    settle();
    XFixesCursorImage* image = XFixesGetCursorImage(display());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 16);
    EXPECT_EQ(image->xhot, 2);
    EXPECT_EQ(image->yhot, 5);
    // XFixes hands out each pixel as an unsigned long with the ARGB value in its low 32 bits,
    // hence the cast. Pixel 12,8 is entry 8 * 16 + 12 = 140.
    auto pixel = [&](int px, int py) { return uint32_t(image->pixels[py * image->width + px]); };
    EXPECT_EQ(pixel(3, 0) >> 24, 0u);      // clear
    EXPECT_EQ(pixel(3, 8), 0xFFFFFFFFu);   // white
    EXPECT_EQ(pixel(12, 8), 0xFF000000u);  // black
    // Kept as a picture beside the other screenshots.
    cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    auto* rows = cairo_image_surface_get_data(shot);
    for (int py = 0; py < 16; py++)
        for (int px = 0; px < 16; px++)
            reinterpret_cast<uint32_t*>(rows + py * cairo_image_surface_get_stride(shot))[px] =
                pixel(px, py);
    // Cairo has to be told about pixels written straight into the surface's memory before it uses
    // them again.
    cairo_surface_mark_dirty(shot);
    EXPECT_EQ(cairo_surface_write_to_png(shot, SCREENSHOT_FOLDER "/cursor_x11.png"),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    XFree(image);
    cursor->dropReference();
    // Puts the arrow back, so that the test's cursor does not stay the current one.
    NSCursor::arrowCursor()->set();
    settle();
}

TEST_F(CocoaInputX11Test, PreventingDisplaySleepSuspendsTheScreenSaver) {
    // The state is checked before, during and after, so the test also shows that the suspension is
    // lifted again and not left on for later tests.
    EXPECT_FALSE(IOPMScreenSaverSuspended());
    EXPECT_TRUE(handler->preventDisplaySleep(true));
    EXPECT_TRUE(IOPMScreenSaverSuspended());
    EXPECT_TRUE(handler->preventDisplaySleep(false));
    EXPECT_FALSE(IOPMScreenSaverSuspended());
}

}  // namespace
}  // namespace Kestrovan
