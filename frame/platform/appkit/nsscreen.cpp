/*
 * Wraps the screens reported by the window back end in autoreleased objects built anew on each
 * call, so what a caller holds is a snapshot.
 */
#include "appkit/nsscreen.h"

std::vector<NSScreen*> NSScreen::screens() {
    std::vector<NSScreen*> result;
    uint32_t place = 0;
    for (NSScreenInfo info : NSGetWindowBackend()->screens()) {
        ++place;
        // A zero number becomes the 1-based place: 2 for the second screen.
        if (!info.displayID)
            info.displayID = place;
        result.push_back(static_cast<NSScreen*>((new NSScreen(info))->autorelease()));
    }
    return result;
}

NSScreen* NSScreen::mainScreen() {
    auto all = screens();
    return all.empty() ? nullptr : all.front();
}

CGFloat NSScreen::primaryHeight() {
    auto all = NSGetWindowBackend()->screens();
    return all.empty() ? 0 : all.front().frame.size.height;
}
