/*
 * Answers questions about the displays, the user and the machine by asking CoreGraphics, NSScreen,
 * the user database, gethostname and uname afresh on each call, with nothing cached here. A screen
 * index is a position in the active display list, so it holds only until the display arrangement
 * changes. Rectangles are left, top, right, bottom with y growing downwards, and the y-up visible
 * frames pass through visibleRect to get there. The getters that return false leave their out
 * argument untouched.
 */
#include "frame/mac/platforminfo.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "appkit/cgdirectdisplay.h"
#include "appkit/nsscreen.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/cocoaconversions.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// The active displays; false when they cannot be had or there are none.
bool activeDisplays(std::vector<CGDirectDisplayID>& displays) {
    uint32_t count = 0;
    // With no room offered, the call only reports how many displays there are, which sizes the
    // vector for the second call.
    if (CGGetActiveDisplayList(0, nullptr, &count) != kCGErrorSuccess || count == 0)
        return false;
    displays.resize(count);
    if (CGGetActiveDisplayList(count, displays.data(), &count) != kCGErrorSuccess)
        return false;
    // The second call writes back how many IDs it filled in. If a display went away in between,
    // this trims the zero entries left at the end.
    displays.resize(count);
    return count > 0;
}

// Display bounds are already y down, so only the size has to become a far corner: origin (1920, 0)
// with size 1280 x 1024 gives (1920, 0, 3200, 1024).
Rect displayRect(CGDirectDisplayID display) {
    CGRect bounds = CGDisplayBounds(display);
    int32 left = int32(bounds.origin.x);
    int32 top = int32(bounds.origin.y);
    return Rect(left, top, left + int32(bounds.size.width), top + int32(bounds.size.height));
}

// A visible frame (y up) in screen coordinates (y down) by the primary
// screen's height.
Rect visibleRect(const NSRect& visible, CGFloat primaryHeight) {
    int32 left = int32(visible.origin.x);
    // The top edge is what remains of the height above the frame. With a primary height of 1080
    // and a frame at y 40 that is 1015 high, top is 1080 - 1015 - 40 = 25 and bottom is 1040.
    int32 top = int32(primaryHeight - visible.size.height - visible.origin.y);
    return Rect(left, top, left + int32(visible.size.width), top + int32(visible.size.height));
}

}  // namespace

int32 PlatformInfo::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPlatformInfo>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

int32 PlatformInfo::getScreenCount() {
    uint32_t count = 0;
    if (CGGetActiveDisplayList(0, nullptr, &count) != kCGErrorSuccess)
        return 0;
    return int32(count);
}

bool PlatformInfo::getScreenRect(int32 index, bool workArea, Rect& rect) {
    std::vector<CGDirectDisplayID> displays;
    // The cast turns a negative index into a huge unsigned number, so -1 fails the same range
    // check as an index past the end.
    if (!activeDisplays(displays) || uint32(index) >= displays.size())
        return false;
    if (!workArea) {
        rect = displayRect(displays[size_t(index)]);
        return true;
    }
    AutoreleasePool pool;
    std::vector<NSScreen*> screens = NSScreen::screens();
    // Screens are matched by display ID and not by index, so the two lists need not have the same
    // order. The first NSScreen is the primary one, whose height the conversion needs.
    for (NSScreen* screen : screens)
        if (screen->screenNumber() == NSInteger(displays[size_t(index)])) {
            // In screen coordinates like every other rectangle here, not the
            // window system's y-up ones.
            rect = visibleRect(screen->visibleFrame(), screens.front()->frame().size.height);
            return true;
        }
    return false;
}

// Joins the rectangles of the active displays. It returns true even when there are none, and the
// result is then (0, 0, 0, 0).
bool PlatformInfo::getDesktopRect(Rect& rect) {
    Rect desktop(0, 0, 0, 0);
    std::vector<CGDirectDisplayID> displays;
    if (activeDisplays(displays))
        for (CGDirectDisplayID display : displays) desktop.join(displayRect(display));
    rect = desktop;
    return true;
}

bool PlatformInfo::getMainScreenWorkArea(Rect& rect) {
    AutoreleasePool pool;
    NSScreen* screen = getMainScreen();
    if (!screen)
        return false;
    rect = visibleRect(screen->visibleFrame(), screen->frame().size.height);
    return true;
}

int32 PlatformInfo::getBitsPerPixel(int32 index) {
    std::vector<CGDirectDisplayID> displays;
    if (!activeDisplays(displays))
        return 0;
    // Index -1 asks for the deepest display: depths of 24 and 32 give 32. Other negative indices
    // give 0 below.
    if (index == -1) {
        int32 deepest = 0;
        for (CGDirectDisplayID display : displays)
            deepest = std::max(deepest, int32(CGDisplayBitsPerPixel(display)));
        return deepest;
    }
    if (index < 0 || uint32(index) >= displays.size())
        return 0;
    return int32(CGDisplayBitsPerPixel(displays[size_t(index)]));
}

bool PlatformInfo::getUserName(String& name) {
    passwd entry;
    passwd* found = nullptr;
    // The strings of the entry point into this buffer, so it must live until the name is decoded.
    // A record that does not fit makes getpwuid_r fail, and the method returns false.
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return false;
    // The full name is the first field of the comment; without one, the
    // login name.
    std::string full = found->pw_gecos ? found->pw_gecos : "";
    // "Full Name,Room 4,555" becomes "Full Name". Without a comma find returns npos and substr
    // keeps the whole text.
    full = full.substr(0, full.find(','));
    if (full.empty())
        full = found->pw_name ? found->pw_name : "";
    if (full.empty())
        return false;
    FNPath::decodeNativeText(full.c_str(), name);
    return true;
}

bool PlatformInfo::getComputerName(String& name) {
    char buffer[256] = {};
    // One byte less than the buffer is offered, so the last zero stays as the terminator even when
    // a long host name is cut off.
    if (gethostname(buffer, sizeof buffer - 1) != 0 || !buffer[0])
        return false;
    FNPath::decodeNativeText(buffer, name);
    return true;
}

bool PlatformInfo::getMachineName(String& name) {
    utsname system;
    if (uname(&system) != 0)
        return false;
    name.assignText8(system.machine);
    return true;
}

bool PlatformInfo::getOSName(String& name) {
    utsname system;
    if (uname(&system) != 0)
        return false;
    name.assignText8(system.sysname);
    return true;
}

bool PlatformInfo::getOSVersion(int32& major, int32& minor, int32& bugFix) {
    utsname system;
    // Numbers that are not read stay 0, also when uname fails, as the method returns true either
    // way.
    int32 numbers[3] = {0, 0, 0};
    if (uname(&system) == 0) {
        // "6.1.0-13-amd64": the leading numbers separated by dots.
        const char* text = system.release;
        for (int32& number : numbers) {
            char* end = nullptr;
            long value = std::strtol(text, &end, 10);
            // No digits here, so this number and the ones after it stay 0: "6.x" gives 6, 0, 0.
            if (end == text)
                break;
            number = int32(value);
            // Only a dot leads on to the next number. In "6.1.0-13-amd64" the dash after the third
            // number ends the reading at 6, 1, 0, and "5.15" ends with 5, 15, 0.
            if (*end != '.')
                break;
            text = end + 1;
        }
    }
    major = numbers[0];
    minor = numbers[1];
    bugFix = numbers[2];
    return true;
}

// A function-local static is constructed once even when several threads make the first call
// together.
IPlatformInfo* getPlatformInfo() {
    static PlatformInfo info;
    return &info;
}

}  // namespace Kestrovan
