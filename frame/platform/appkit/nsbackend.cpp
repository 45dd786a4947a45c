#include "appkit/nsbackend.h"

#include <cerrno>
#include <cstdio>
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

// A program without its display shows nothing and cannot be answered: it
// says which display it tried and ends at once, before it has read or
// written anything more.
[[noreturn]] void endWithoutDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (name && *name)
        std::fprintf(stderr,
                     "%s: cannot open the X display \"%s\"; start it on an X display, or under "
                     "xvfb-run\n",
                     program_invocation_short_name, name);
    else
        std::fprintf(stderr,
                     "%s: cannot open an X display: DISPLAY is not set; start it on an X display, "
                     "or under xvfb-run\n",
                     program_invocation_short_name);
    std::fflush(stderr);
    // No exit handlers: nothing the program made so far is saved.
    std::_Exit(1);
}

NSWindowBackend* chooseBackend() {
    // The offscreen back end is for tests, and only when asked for.
    const char* choice = std::getenv("KESTROVAN_WINDOW_BACKEND");
    if (choice && std::strcmp(choice, "offscreen") == 0) {
        static NSOffscreenBackend offscreen;
        return &offscreen;
    }
    static std::unique_ptr<NSX11Backend> x11(NSX11Backend::open(nullptr));
    if (!x11)
        endWithoutDisplay();
    return x11.get();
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
