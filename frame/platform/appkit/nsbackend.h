// The interface between the window-system stand-in and what shows its
// windows: the offscreen back end (configured screens, injected events) or
// a real window system.
#pragma once

#include <vector>

#include "appkit/nsevent.h"

struct NSScreenInfo {
    NSRect frame;         // y up, the primary screen's bottom-left at (0, 0)
    NSRect visibleFrame;  // without the menu bar (and dock)
};

class NSWindowBackend {
public:
    virtual ~NSWindowBackend() = default;
    // The screens; the first is the primary screen.
    virtual std::vector<NSScreenInfo> screens() = 0;
    virtual void windowCreated(NSWindow*) {}
    virtual void windowClosed(NSWindow*) {}
    virtual void windowFrameChanged(NSWindow*) {}
    virtual void windowOrdered(NSWindow*) {}
    // The window's buffer changed within rect (window coordinates, y up).
    virtual void windowFlushed(NSWindow*, NSRect) {}
    // Waits until the instant (platform clock seconds; negative: no limit)
    // for native events, which it posts to the application, or until woken.
    virtual void waitForEvents(double until) = 0;
    virtual void wake() = 0;
};

// The back end in use; the offscreen one with a single 1440 x 900 screen
// (a 22-pixel menu bar) until another is set. The stand-in does not own it.
NSWindowBackend* NSGetWindowBackend();
void NSSetWindowBackend(NSWindowBackend* backend);
