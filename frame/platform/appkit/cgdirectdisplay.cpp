/*
 * Answers display queries from the back end's screen list, which is fetched again on every lookup,
 * so nothing about the displays is cached here. The display functions build that list with
 * displays(), and those given an ID pick their entry with find(). The first entry stands for the
 * primary display: its height turns the back end's y-up coordinates into y-down global ones and
 * back again. Hiding the pointer goes to NSCursor, and the click time comes from the back end.
 */
#include "appkit/cgdirectdisplay.h"

#include <vector>

#include "appkit/nsbackend.h"
#include "appkit/nscursor.h"

namespace {

// The screens with their numbers (a screen without one is numbered by its
// place, from 1).
std::vector<NSScreenInfo> displays() {
    std::vector<NSScreenInfo> list = NSGetWindowBackend()->screens();
    uint32_t place = 0;
    for (NSScreenInfo& info : list) {
        // Counts screens that bring their own ID as well, so IDs 7, 0, 0 become 7, 2, 3.
        ++place;
        if (!info.displayID)
            info.displayID = place;
    }
    return list;
}

// The result points into list, so the caller must keep that list alive and unchanged while using
// it.
const NSScreenInfo* find(const std::vector<NSScreenInfo>& list, CGDirectDisplayID display) {
    for (const NSScreenInfo& info : list)
        if (info.displayID == display)
            return &info;
    return nullptr;
}

}  // namespace

struct NXEventStatusObject {};

CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               uint32_t* displayCount) {
    if (!displayCount)
        return kCGErrorIllegalArgument;
    std::vector<NSScreenInfo> list = displays();
    if (!activeDisplays) {
        *displayCount = static_cast<uint32_t>(list.size());
        return kCGErrorSuccess;
    }
    uint32_t count = 0;
    for (const NSScreenInfo& info : list) {
        // Tested before the write, so a maxDisplays of 0 stores nothing and reports 0.
        if (count >= maxDisplays)
            break;
        activeDisplays[count++] = info.displayID;
    }
    *displayCount = count;
    return kCGErrorSuccess;
}

CGDirectDisplayID CGMainDisplayID() {
    std::vector<NSScreenInfo> list = displays();
    return list.empty() ? 0 : list.front().displayID;
}

CGRect CGDisplayBounds(CGDirectDisplayID display) {
    std::vector<NSScreenInfo> list = displays();
    const NSScreenInfo* info = find(list, display);
    if (!info || list.empty())
        return CGRectMake(0, 0, 0, 0);
    // From y-up screen space to y-down global space.
    CGFloat primaryHeight = list.front().frame.size.height;
    const CGRect& frame = info->frame;
    // With a primary 1080 high, a screen 800 high at y-up origin 0 gets its top edge at 1080 - 0 -
    // 800 = 280.
    return CGRectMake(frame.origin.x, primaryHeight - frame.origin.y - frame.size.height,
                      frame.size.width, frame.size.height);
}

size_t CGDisplayBitsPerPixel(CGDirectDisplayID display) {
    std::vector<NSScreenInfo> list = displays();
    const NSScreenInfo* info = find(list, display);
    return info ? static_cast<size_t>(info->bitsPerPixel) : 0;
}

CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID display, CGPoint point) {
    std::vector<NSScreenInfo> list = displays();
    const NSScreenInfo* info = find(list, display);
    if (!info || list.empty())
        return kCGErrorIllegalArgument;
    CGRect bounds = CGDisplayBounds(display);
    CGFloat globalX = bounds.origin.x + point.x;
    // Continuing with that screen, point y 20 gives 280 + 20 = 300, which the warp flips to 1080 -
    // 300 = 780.
    CGFloat globalY = bounds.origin.y + point.y;
    // The back end takes y-up screen points.
    int status =
        NSGetWindowBackend()->warpMouse({globalX, list.front().frame.size.height - globalY});
    return status == 0 ? kCGErrorSuccess : kCGErrorFailure;
}

CGError CGDisplayHideCursor(CGDirectDisplayID) {
    NSCursor::hide();
    return kCGErrorSuccess;
}

CGError CGDisplayShowCursor(CGDirectDisplayID) {
    NSCursor::unhide();
    return kCGErrorSuccess;
}

NXEventHandle NXOpenEventStatus() {
    // One static object serves every caller, so closing a handle has nothing to free.
    static NXEventStatusObject status;
    return &status;
}

double NXClickTime(NXEventHandle handle) {
    return handle ? NSGetWindowBackend()->doubleClickInterval() : 0;
}

void NXCloseEventStatus(NXEventHandle) {}
