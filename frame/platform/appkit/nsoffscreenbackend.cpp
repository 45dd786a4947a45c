#include "appkit/nsoffscreenbackend.h"

#include <chrono>
#include <cmath>

#include "appkit/nsapplication.h"
#include "mach/platformclock.h"

NSScreenInfo NSOffscreenBackend::screenOfSize(CGFloat x, CGFloat y, CGFloat width, CGFloat height,
                                              CGFloat menuBar) {
    return {CGRectMake(x, y, width, height), CGRectMake(x, y, width, height - menuBar)};
}

NSOffscreenBackend::NSOffscreenBackend() {
    configured.push_back(screenOfSize(0, 0, 1440, 900, 22));
}

void NSOffscreenBackend::setScreens(std::vector<NSScreenInfo> newScreens) {
    if (!newScreens.empty())
        configured = std::move(newScreens);
}

std::vector<NSScreenInfo> NSOffscreenBackend::screens() {
    return configured;
}

void NSOffscreenBackend::injectEvent(NSEvent* event) {
    {
        std::lock_guard<std::mutex> guard(lock);
        noteEvent(event);
    }
    NSApplication::sharedApplication()->postEvent(event, false);
}

void NSOffscreenBackend::waitForEvents(double until) {
    std::unique_lock<std::mutex> guard(lock);
    while (!pending) {
        double now = NSDate::now();
        if (until >= 0 && now >= until)
            break;
        if (until < 0) {
            woken.wait(guard);
        } else {
            // Real time to wait: the platform clock may run faster in tests.
            double real = (until - now) / PlatformClock::getScale();
            woken.wait_for(guard, std::chrono::duration<double>(std::min(real, 3600.0)));
        }
    }
    pending = false;
}

void NSOffscreenBackend::wake() {
    {
        std::lock_guard<std::mutex> guard(lock);
        pending = true;
    }
    woken.notify_all();
}

NSPoint NSOffscreenBackend::mouseLocation() {
    std::lock_guard<std::mutex> guard(lock);
    return mouse;
}

NSUInteger NSOffscreenBackend::pressedMouseButtons() {
    std::lock_guard<std::mutex> guard(lock);
    return buttons;
}

NSUInteger NSOffscreenBackend::modifierFlags() {
    std::lock_guard<std::mutex> guard(lock);
    return modifiers;
}

int NSOffscreenBackend::warpMouse(NSPoint screenPoint) {
    std::lock_guard<std::mutex> guard(lock);
    mouse = screenPoint;
    return 0;
}
