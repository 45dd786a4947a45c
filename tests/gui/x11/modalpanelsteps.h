// The X11 tests that operate a panel of the window-system stand-in while it
// runs modally (the open and save panels, the colour panel): the test's
// steps run in turn on the main thread, from a timer of the modal loop,
// each once the panel is up and what the step before did has been handled
// and drawn; clicks at points of the panel's content and keys go through
// XTest. A fixture mixes this in and answers its X display.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nsview.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "x11pump.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {

template <class Panel>
class ModalPanelX11Steps {
protected:
    virtual ~ModalPanelX11Steps() = default;
    virtual NSX11Backend* x11() const = 0;

    // While the next panel of the class runs modally: each step in turn. A
    // panel that does not settle in 30 s fails the test, and the step runs
    // all the same.
    void whilePanelRuns(std::vector<std::function<void(Panel*)>> steps) {
        ticks = 0;
        next = 0;
        timer = NSTimer::timerWithTimeInterval(0.05, true, [this, steps](NSTimer* fired) {
            auto* panel = dynamic_cast<Panel*>(app->modalWindow());
            if (!panel || !panel->isVisible())
                return;
            if (!x11WindowSettled(app, x11(), panel) && ++ticks < 600)
                return;
            if (ticks >= 600)
                ADD_FAILURE() << "the panel did not settle in 30 s";
            ticks = 0;
            steps[next++](panel);
            if (next == steps.size()) {
                fired->invalidate();
                timer = nullptr;
            }
        });
        NSRunLoop* loop = NSRunLoop::currentRunLoop();
        loop->addTimer(timer, NSModalPanelRunLoopMode);
        loop->addTimer(timer, NSRunLoopCommonModes);
    }
    // For the fixture's tear-down: steps left over run no more.
    void stopSteps() {
        if (timer)
            timer->invalidate();
        timer = nullptr;
    }
    // A click at a point of the panel's content (top-left origin).
    void clickAt(NSWindow* panel, NSPoint where) {
        Display* x = x11()->display();
        ::Window child;
        int ox = 0, oy = 0;
        XTranslateCoordinates(x, x11()->xwindow(panel), DefaultRootWindow(x), 0, 0, &ox, &oy,
                              &child);
        XTestFakeMotionEvent(x, -1, ox + int(where.x), oy + int(where.y), CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    }
    // The centre of a view of the panel (flipped content coordinates).
    static NSPoint centreOf(NSView* view) {
        NSRect frame = view->frame();
        return NSPoint{frame.origin.x + frame.size.width / 2,
                       frame.origin.y + frame.size.height / 2};
    }
    // Each key pressed and released.
    void type(const std::vector<KeySym>& keys) {
        Display* x = x11()->display();
        for (KeySym sym : keys) {
            KeyCode code = XKeysymToKeycode(x, sym);
            XTestFakeKeyEvent(x, code, True, CurrentTime);
            XTestFakeKeyEvent(x, code, False, CurrentTime);
        }
        XSync(x, False);
    }

    NSApplication* app = NSApplication::sharedApplication();
    NSTimer* timer = nullptr;
    int ticks = 0;
    size_t next = 0;
};

}  // namespace Kestrovan
