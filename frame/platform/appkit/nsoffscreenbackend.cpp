/*
 * Stands in for a display: it answers screen queries from a configured list and mouse, button and
 * modifier queries from state guarded by one mutex. Injected events are noted there first, then
 * posted to the application.
 */
#include "appkit/nsoffscreenbackend.h"

#include <utility>

#include "appkit/nsapplication.h"

NSScreenInfo NSOffscreenBackend::screenOfSize(CGFloat x, CGFloat y, CGFloat width, CGFloat height,
                                              CGFloat menuBar) {
    // The menu bar comes off the top, as y runs up: 900 high with a bar of 22 leaves 878 from the
    // same origin.
    return {CGRectMake(x, y, width, height), CGRectMake(x, y, width, height - menuBar)};
}

NSOffscreenBackend::NSOffscreenBackend() {
    configured.push_back(screenOfSize(0, 0, 1440, 900, 22));
}

void NSOffscreenBackend::setScreens(std::vector<NSScreenInfo> newScreens) {
    // An empty list is ignored, so the earlier screens stay.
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
    // Posted after the lock is released, so the queue never runs under it.
    NSApplication::sharedApplication()->postEvent(event, false);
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
