// The fixture of the X11 tests that run framework windows through the Cocoa
// platform layer on a real X server: an X display as the window back end,
// Cocoa platform windows and menus, the controller and the event handler, a
// system scheme as the main scheme, and one panel window on a white
// background (made, not opened). Events are pumped by the test; screenshots
// go to the build folder.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoaplatformmenu.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {

// The pace of a user's hand between the input events that a player thread
// makes, so that they come at distinct moments; what the test checks it
// waits for itself (the player's end, a window, a changed value).
inline void pause(int milliseconds = 150) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A click of the first button at the screen point, as the user's, through
// XTest on the given connection.
inline void click(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
    XFlush(display);
    pause();
    XTestFakeButtonEvent(display, 1, True, 0);
    XFlush(display);
    pause();
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
}

class CocoaWindowX11Test : public ::testing::Test {
protected:
    CocoaWindowX11Test(const URect& frame, const char* name) : frame(frame), name(name) {}

    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        PlatformMenus::factory = &createCocoaPlatformMenu;
        controller = new UController;
        handler = new CocoaEventHandler;
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        window = new UWindow(frame, name, UWindow::kPanelStyle);
        window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        UScheme::mainScheme = saved;
        if (handler)
            handler->dropReference();
        if (controller)
            controller->dropReference();
        PlatformMenus::factory = nullptr;
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    NSWindow* nativeWindow() { return static_cast<NSWindow*>(window->getNativeWindow()); }
    // Sends the events that arrive within the time, then draws what is due.
    void pump(NSWindow* ns, double seconds = 0.2) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
        ns->displayIfNeeded();
        backend->sync();
    }
    static void save(cairo_surface_t* shot, const char* file) {
        const std::string path = std::string(SCREENSHOT_FOLDER) + "/" + file;
        EXPECT_EQ(cairo_surface_write_to_png(shot, path.c_str()), CAIRO_STATUS_SUCCESS);
    }
    // The window drawn anew, its screenshot saved under the name; null when
    // none could be taken.
    cairo_surface_t* shoot(const char* file) {
        window->updateNow();
        pump(nativeWindow());
        cairo_surface_t* shot = backend->screenshot(nativeWindow());
        if (shot)
            save(shot, file);
        return shot;
    }

    URect frame;
    const char* name;
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    CocoaEventHandler* handler = nullptr;
    USystemScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
};

}  // namespace Kestrovan
