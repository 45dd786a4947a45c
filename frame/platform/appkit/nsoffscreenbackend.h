// The offscreen back end: no display; the test configures the screens and
// injects events, and reads window pixels from their buffers.
#pragma once

#include <mutex>

#include "appkit/nsbackend.h"

class NSOffscreenBackend : public NSWindowBackend {
public:
    NSOffscreenBackend();
    // Screens of the given sizes side by side, each with a menu bar of
    // menuBar pixels on the primary one.
    void setScreens(std::vector<NSScreenInfo> newScreens);
    static NSScreenInfo screenOfSize(CGFloat x, CGFloat y, CGFloat width, CGFloat height,
                                     CGFloat menuBar);
    // Posts an event to the application as a native one would arrive; safe
    // from any thread.
    void injectEvent(NSEvent* event);

    std::vector<NSScreenInfo> screens() override;
    void windowFlushed(NSWindow*, NSRect) override { flushes++; }
    NSPoint mouseLocation() override;
    NSUInteger pressedMouseButtons() override;
    NSUInteger modifierFlags() override;
    int warpMouse(NSPoint screenPoint) override;

    int flushes = 0;

private:
    std::vector<NSScreenInfo> configured;
    std::mutex lock;
};
