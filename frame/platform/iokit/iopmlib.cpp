#include "iokit/iopmlib.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

IOPMAssertionType const kIOPMAssertionTypeNoDisplaySleep = "NoDisplaySleepAssertion";

namespace {

struct Record {
    std::mutex lock;
    std::vector<IOPMHeldAssertion> held;
    IOPMAssertionID nextID = 1;
    // The display whose screen saver is suspended; null when none is.
    Display* suspended = nullptr;
};

// Suspends the screen saver while an assertion at level on is held (the
// record's lock is held).
void followScreenSaver(Record& r) {
    bool wanted = std::any_of(r.held.begin(), r.held.end(), [](const IOPMHeldAssertion& a) {
        return a.level == kIOPMAssertionLevelOn;
    });
    if (wanted && !r.suspended) {
        const char* backend = std::getenv("KESTROVAN_WINDOW_BACKEND");
        const char* name = std::getenv("DISPLAY");
        if ((backend && std::strcmp(backend, "offscreen") == 0) || !name || !*name)
            return;
        Display* display = XOpenDisplay(nullptr);
        int event = 0, error = 0;
        if (!display)
            return;
        // A broken connection leaves this one dead (its requests do nothing)
        // instead of ending the process: the loss of the display is the
        // window system's to answer, on the main thread.
        XSetIOErrorExitHandler(
            display, [](Display*, void*) {}, nullptr);
        if (!XScreenSaverQueryExtension(display, &event, &error)) {
            XCloseDisplay(display);
            return;
        }
        XScreenSaverSuspend(display, True);
        XFlush(display);
        r.suspended = display;
    } else if (!wanted && r.suspended) {
        XScreenSaverSuspend(r.suspended, False);
        XCloseDisplay(r.suspended);
        r.suspended = nullptr;
    }
}

Record& record() {
    static Record* shared = new Record;  // used until the very end
    return *shared;
}

}  // namespace

IOReturn IOPMAssertionCreate(IOPMAssertionType type, IOPMAssertionLevel level,
                             IOPMAssertionID* assertionID) {
    if (!assertionID)
        return kIOReturnBadArgument;
    *assertionID = kIOPMNullAssertionID;
    if (!type || std::strcmp(type, kIOPMAssertionTypeNoDisplaySleep) != 0 ||
        (level != kIOPMAssertionLevelOn && level != kIOPMAssertionLevelOff))
        return kIOReturnBadArgument;
    Record& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    IOPMAssertionID id = r.nextID++;
    if (id == kIOPMNullAssertionID)
        id = r.nextID++;
    r.held.push_back({id, type, level});
    *assertionID = id;
    followScreenSaver(r);
    return kIOReturnSuccess;
}

IOReturn IOPMAssertionRelease(IOPMAssertionID assertionID) {
    Record& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = std::find_if(r.held.begin(), r.held.end(), [assertionID](const IOPMHeldAssertion& a) {
        return a.id == assertionID;
    });
    if (it == r.held.end())
        return kIOReturnNotFound;
    r.held.erase(it);
    followScreenSaver(r);
    return kIOReturnSuccess;
}

std::vector<IOPMHeldAssertion> IOPMHeldAssertions() {
    Record& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.held;
}

bool IOPMScreenSaverSuspended() {
    Record& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.suspended != nullptr;
}
