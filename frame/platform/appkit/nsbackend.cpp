/*
 * Tracks the input state a back end last saw, lets a thread sleep until an instant or a wake, and
 * picks the back end in use. Events pass through noteEvent, which updates the held buttons, the
 * mouse's place and the modifiers. waitForEvents and wake meet in one flag under a mutex.
 * NSGetWindowBackend makes its choice when no back end is stored, and returns the stored pointer
 * after that.
 */
#include "appkit/nsbackend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "mach/platformclock.h"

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
            // The button number is the bit's place: button 3 gives 8. Numbers from 63 up share bit
            // 2 with the middle button, which keeps the shift within the word.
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
    // The application, system and periodic types return here, so they leave both the mouse's place
    // and the modifiers as they were. Key events update the modifiers alone.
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

void NSWindowBackend::waitForEvents(double until) {
    std::unique_lock<std::mutex> guard(wakeLock);
    // The loop checks the flag and the clock again after waking, because a condition variable can
    // wake for no reason and a long wait is cut into pieces of at most an hour.
    while (!wakePending) {
        double now = NSDate::now();
        if (until >= 0 && now >= until)
            break;
        if (until < 0) {
            woken.wait(guard);
        } else {
            // With a scale of 4, an instant 2 clock seconds away is 0.5 real seconds of sleep.
            double real = (until - now) / PlatformClock::getScale();
            woken.wait_for(guard, std::chrono::duration<double>(std::min(real, 3600.0)));
        }
    }
    // Uses up the wake. One that came before the wait is still pending, so it ends that wait at
    // once instead of being lost.
    wakePending = false;
}

void NSWindowBackend::wake() {
    {
        std::lock_guard<std::mutex> guard(wakeLock);
        wakePending = true;
    }
    woken.notify_all();
}

namespace {

NSWindowBackend*& currentBackend() {
    static NSWindowBackend* backend = nullptr;
    return backend;
}

// The answer where the window system could not be opened: no screens, no
// window shown, no input; it tells why.
class NSUnopenedBackend : public NSWindowBackend {
public:
    explicit NSUnopenedBackend(std::string reason) : reason(std::move(reason)) {}
    std::string failure() const override { return reason; }
    std::vector<NSScreenInfo> screens() override { return {}; }

private:
    std::string reason;
};

std::string displayFailure() {
    const char* name = std::getenv("DISPLAY");
    if (name && *name)
        return std::string("cannot open the X display \"") + name + "\"";
    return "cannot open an X display: DISPLAY is not set";
}

NSWindowBackend* chooseBackend() {
    // The offscreen back end is for tests and benchmarks, and only when
    // asked for.
    const char* choice = std::getenv("KESTROVAN_WINDOW_BACKEND");
    if (choice && std::strcmp(choice, "offscreen") == 0) {
        static NSOffscreenBackend offscreen;
        return &offscreen;
    }
    // The static keeps the result of the one attempt to open the display. If
    // NSSetWindowBackend(nullptr) makes the choice run again, the same back end, or the same
    // failure, comes back.
    static std::unique_ptr<NSX11Backend> x11(NSX11Backend::open(nullptr));
    if (x11)
        return x11.get();
    static NSUnopenedBackend unopened(displayFailure());
    return &unopened;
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
