// Screens as the back end reports them, in y-up screen space.
#pragma once

#include <vector>

#include "appkit/nsbackend.h"

class NSScreen : public NSObject {
public:
    explicit NSScreen(const NSScreenInfo& info) : info(info) {}
    const char* className() const override { return "NSScreen"; }
    // Autoreleased screens; the primary one first.
    static std::vector<NSScreen*> screens();
    static NSScreen* mainScreen();
    NSRect frame() const { return info.frame; }
    NSRect visibleFrame() const { return info.visibleFrame; }
    // The display's number (deviceDescription's "NSScreenNumber").
    NSInteger screenNumber() const { return NSInteger(info.displayID); }
    int bitsPerPixel() const { return info.bitsPerPixel; }
    // The primary screen's height, by which y-up and v-down screen
    // coordinates convert.
    static CGFloat primaryHeight();

private:
    NSScreenInfo info;
};
