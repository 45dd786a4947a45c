// The X11 tests' event pumping. One pass: the windows' pending drawing goes
// to the server, then every event that arrives within the time is handled,
// and the drawing it caused is flushed too. The waits: until everything the
// server has sent is handled, or until a condition holds.
#pragma once

#include <chrono>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoaeventhandler.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>

namespace Kestrovan {

inline void pumpX11Events(NSApplication* app, NSX11Backend* backend, double seconds) {
    CocoaEventHandler::flushPendingWindows();
    backend->sync();
    while (NSEvent* event = app->nextEventMatchingMask(
               NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds), NSDefaultRunLoopMode,
               true))
        app->sendEvent(event);
    CocoaEventHandler::flushPendingWindows();
    backend->sync();
}

// Handles, without waiting, every event the server has sent by now and
// those that handling them brings: each round starts with a round trip to
// the server, after which everything it made of earlier requests and input
// has come. Ends when a round finds nothing (or after 30 s of events).
inline void drainX11Events(NSApplication* app, NSX11Backend* backend) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool handled = true;
    while (handled && std::chrono::steady_clock::now() < deadline) {
        CocoaEventHandler::flushPendingWindows();
        backend->sync();
        handled = false;
        while (NSEvent* event = app->nextEventMatchingMask(NSAnyEventMask, nullptr,
                                                           NSDefaultRunLoopMode, true)) {
            app->sendEvent(event);
            handled = true;
        }
    }
    CocoaEventHandler::flushPendingWindows();
    backend->sync();
}

// Handles events as they come until the condition holds, then drains what
// has come by then. False when the condition still does not hold after 30 s,
// which only a fault takes.
template <class Condition>
bool pumpX11EventsUntil(NSApplication* app, NSX11Backend* backend, Condition&& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        pumpX11Events(app, backend, 0.02);
    drainX11Events(app, backend);
    return condition();
}

// Handles events as they come until a timer due the given seconds of the
// loop's clock from now has fired: every timer of the default mode due by
// then has fired too, so what has not happened by then would not have
// happened in time. False when the marker has not fired after 30 s.
inline bool pumpX11EventsPast(NSApplication* app, NSX11Backend* backend, double seconds) {
    bool fired = false;
    NSTimer* marker = NSTimer::scheduledTimerWithTimeInterval(seconds, false,
                                                              [&fired](NSTimer*) { fired = true; });
    marker->retain();
    const bool done = pumpX11EventsUntil(app, backend, [&fired] { return fired; });
    marker->invalidate();
    marker->release();
    return done;
}

// Whether the window shows on the server and every event the server has
// sent (its exposes among them) has been handled and the drawing flushed: for
// steps that run on a timer of a modal loop, which does the handling.
inline bool x11WindowSettled(NSApplication* app, NSX11Backend* backend, NSWindow* window) {
    if (!window)
        return false;
    CocoaEventHandler::flushPendingWindows();
    Display* x = backend->display();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, backend->xwindow(window), &attributes) ||
        attributes.map_state != IsViewable)
        return false;
    backend->sync();
    return XPending(x) == 0 && app->queuedCount() == 0;
}

// Handles what the server has sent (drainX11Events), then the values'
// deferred changes and the drawing they bring to the window.
inline void settleX11Window(NSApplication* app, NSX11Backend* backend, NSWindow* window) {
    drainX11Events(app, backend);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    window->displayIfNeeded();
    backend->sync();
}

}  // namespace Kestrovan
