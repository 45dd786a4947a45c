// The fixture of the X11 tests that drive a dialog while it runs modally: an
// X display with the Cocoa platform windows, a controller, a main (system)
// and a dialog scheme of the test's own, and a timer on the modal loop that
// hands the running dialog to the test's step. Clicks and keys go through
// XTest.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "x11display.h"
#include "x11pump.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {

class ModalDialogX11Fixture : public ::testing::Test {
protected:
    // A fixture that derives returns at once when this one failed or
    // skipped (HasFatalFailure, IsSkipped).
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        controller = new UController;
        for (UScheme* scheme : {static_cast<UScheme*>(&mainScheme), &dialogScheme}) {
            scheme->initColors();
            scheme->initFonts();
        }
        savedMain = UScheme::mainScheme;
        savedDialog = UScheme::dialogScheme;
        UScheme::mainScheme = &mainScheme;
        UScheme::dialogScheme = &dialogScheme;
    }
    void TearDown() override {
        UScheme::mainScheme = savedMain;
        UScheme::dialogScheme = savedDialog;
        if (timer)
            timer->invalidate();
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // While the next dialog runs modally: once its window is up and drawn
    // (x11WindowSettled), the step runs with it on the main thread, from the modal
    // loop's timer; first a click into the window's margin makes its
    // content the receiver of the keys, unless clickIn is false.
    void whileRunning(std::function<void(UWindow*)> step, bool clickIn = true) {
        ticks = 0;
        timer = NSTimer::timerWithTimeInterval(0.05, true, [this, step, clickIn](NSTimer* fired) {
            UWindow* dialog = UDesktop::instance()->findWindowByType(UWindow::kModalDialog);
            if (!dialog || !readyForStep(dialog))
                return;
            fired->invalidate();
            timer = nullptr;
            if (clickIn)
                pointAt(dialog);
            step(dialog);
        });
        schedule(timer);
    }
    // Whether a step may run on the timer's tick: the window has settled,
    // or (a fault) it has not after 30 s of ticks, which fails the test.
    bool readyForStep(UWindow* window) {
        if (x11WindowSettled(app, backend.get(),
                             static_cast<NSWindow*>(window->getNativeWindow()))) {
            ticks = 0;
            return true;
        }
        if (++ticks < kSettleTicks)
            return false;
        ADD_FAILURE() << "the dialog's window did not settle in 30 s";
        ticks = 0;
        return true;
    }
    // The timer runs in the modal loop as well as in the ordinary one.
    static void schedule(NSTimer* timer) {
        NSRunLoop* loop = NSRunLoop::currentRunLoop();
        loop->addTimer(timer, NSModalPanelRunLoopMode);
        loop->addTimer(timer, NSRunLoopCommonModes);
    }
    // A click at a point of the window (window coordinates).
    void clickAt(UWindow* window, const Point& at) {
        Display* x = backend->display();
        ::Window child;
        int ox = 0, oy = 0;
        ::Window xwindow = backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow()));
        XTranslateCoordinates(x, xwindow, DefaultRootWindow(x), 0, 0, &ox, &oy, &child);
        XTestFakeMotionEvent(x, -1, ox + at.h, oy + at.v, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    }
    // A click into the window's margin.
    void pointAt(UWindow* window) { clickAt(window, Point(3, 3)); }
    void tap(KeySym sym) {
        Display* x = backend->display();
        KeyCode code = XKeysymToKeycode(x, sym);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        XSync(x, False);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    NSTimer* timer = nullptr;
    // The timer's ticks (50 ms) while waiting for a window to settle.
    static constexpr int kSettleTicks = 600;
    int ticks = 0;
    USystemScheme mainScheme;
    UScheme dialogScheme;
    UScheme* savedMain = nullptr;
    UScheme* savedDialog = nullptr;
};

}  // namespace Kestrovan
