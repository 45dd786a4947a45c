// The fixture of the X11 tests that open a framework window and drive it
// through XTest: an X display, a scheme with its colours and fonts as the
// main scheme, the window (made and opened by the test, closed here), the
// pointer moved and clicked in window coordinates, and screenshots of the
// window kept in the build folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {

class ClickedWindowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        UScheme::mainScheme = saved;
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    }
    // The window's top-left corner on the screen.
    Point origin() {
        NSWindow* ns = static_cast<NSWindow*>(window->getNativeWindow());
        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
        return Point(x, y);
    }
    // The pointer to a point of the window.
    void moveTo(const Point& where) {
        const Point o = origin();
        XTestFakeMotionEvent(backend->display(), -1, o.h + where.h, o.v + where.v, CurrentTime);
        pump();
    }
    void clickAt(const Point& where) {
        moveTo(where);
        XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
        pump();
    }
    // The whole window drawn anew right before the picture (an expose from
    // another program's window going away may have cleared it meanwhile),
    // kept under the name; the picture read back, or null.
    cairo_surface_t* shoot(const char* name) {
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        pump();
        window->invalidate();
        window->updateNow();
        backend->sync();
        cairo_surface_t* shot =
            backend->screenshot(static_cast<NSWindow*>(window->getNativeWindow()));
        if (!shot)
            return nullptr;
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        return cairo_image_surface_create_from_png(file.c_str());
    }
    // The view's frame in window coordinates.
    static Rect inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        const URect& f = view->getFrame();
        return Rect(p.h, p.v, p.h + f.getWidth(), p.v + f.getHeight());
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
};

}  // namespace Kestrovan
