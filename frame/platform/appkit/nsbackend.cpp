#include "appkit/nsbackend.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"

void NSWindowBackend::noteEvent(NSEvent* event) {
    if (!event)
        return;
    NSUInteger bit = 0;
    switch (event->type()) {
        case NSLeftMouseDown:
        case NSLeftMouseUp:
            bit = 1;
            break;
        case NSRightMouseDown:
        case NSRightMouseUp:
            bit = 2;
            break;
        case NSOtherMouseDown:
        case NSOtherMouseUp:
            bit = NSUInteger(1) << (event->buttonNumber() < 63 ? event->buttonNumber() : 2);
            break;
        default:
            break;
    }
    switch (event->type()) {
        case NSLeftMouseDown:
        case NSRightMouseDown:
        case NSOtherMouseDown:
            buttons |= bit;
            break;
        case NSLeftMouseUp:
        case NSRightMouseUp:
        case NSOtherMouseUp:
            buttons &= ~bit;
            break;
        default:
            break;
    }
    switch (event->type()) {
        case NSApplicationDefined:
        case NSSystemDefined:
        case NSAppKitDefined:
        case NSPeriodic:
            return;
        case NSKeyDown:
        case NSKeyUp:
        case NSFlagsChanged:
            break;
        default: {
            // Mouse events: their place on the screen.
            NSPoint p = event->locationInWindow();
            if (NSWindow* window = event->window())
                p = window->convertBaseToScreen(p);
            mouse = p;
        }
    }
    modifiers = event->modifierFlags() & NSDeviceIndependentModifierFlagsMask;
}

namespace {

NSWindowBackend*& currentBackend() {
    static NSWindowBackend* backend = nullptr;
    return backend;
}

NSWindowBackend* chooseBackend() {
    const char* choice = std::getenv("KESTROVAN_WINDOW_BACKEND");
    bool offscreenOnly = choice && std::strcmp(choice, "offscreen") == 0;
    if (!offscreenOnly) {
        static std::unique_ptr<NSX11Backend> x11(NSX11Backend::open(nullptr));
        if (x11)
            return x11.get();
    }
    static NSOffscreenBackend offscreen;
    return &offscreen;
}

}  // namespace

NSWindowBackend* NSGetWindowBackend() {
    if (!currentBackend())
        currentBackend() = chooseBackend();
    return currentBackend();
}

void NSSetWindowBackend(NSWindowBackend* backend) {
    currentBackend() = backend;
}
