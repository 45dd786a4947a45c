/*
 * Creates, counts references to and reads RGB colour spaces and colours. A colour takes its values
 * from the caller's array at creation; the space is only tested for null and not retained, so it
 * may be released before the colour.
 */
#include "coregraphics/cgcolor.h"

#include <algorithm>

#include "coregraphics/cgobjects.h"

const CFStringRef kCGColorSpaceGenericRGB = CFStringCreateWithCString(
    kCFAllocatorDefault, "kCGColorSpaceGenericRGB", kCFStringEncodingASCII);

CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name) {
    return name ? new CGColorSpaceObject : nullptr;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() {
    return new CGColorSpaceObject;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
    CFRetain(space);
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
    CFRelease(space);
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) {
    // Alpha is not counted here, whereas a colour's own count of 4 includes it.
    return space ? 3 : 0;
}

CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components) {
    if (!space || !components)
        return nullptr;
    auto* color = new CGColorObject;
    // Four values are read, so the array must hold alpha too; 1.5 becomes 1 and -0.2 becomes 0.
    for (int i = 0; i < 4; i++) color->components[i] = std::clamp(components[i], 0.0, 1.0);
    return color;
}

CGColorRef CGColorRetain(CGColorRef color) {
    CFRetain(color);
    return color;
}

void CGColorRelease(CGColorRef color) {
    CFRelease(color);
}

const CGFloat* CGColorGetComponents(CGColorRef color) {
    // The pointer leads into the colour itself and is valid only while the colour lives.
    return color ? color->components : nullptr;
}

size_t CGColorGetNumberOfComponents(CGColorRef color) {
    return color ? 4 : 0;
}

CGFloat CGColorGetAlpha(CGColorRef color) {
    return color ? color->components[3] : 0;
}
