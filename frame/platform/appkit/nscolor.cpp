/*
 * Builds colours through one factory, make, which the public constructors reach directly or
 * through one another, and converts between named spaces by building a new object. A white colour
 * is stored as three equal components, so it is read like an RGB one. A pattern is known by its
 * space name and may hold a retained image, released with the colour.
 */
#include "appkit/nscolor.h"

#include <algorithm>
#include <cstring>

#include "appkit/nsimage.h"
#include "appkit/nsview.h"

NSString const NSCalibratedRGBColorSpace = "NSCalibratedRGBColorSpace";
NSString const NSDeviceRGBColorSpace = "NSDeviceRGBColorSpace";
NSString const NSDeviceWhiteColorSpace = "NSDeviceWhiteColorSpace";
NSString const NSPatternColorSpace = "NSPatternColorSpace";

namespace {

CGFloat clamped(CGFloat value) {
    return std::clamp<CGFloat>(value, 0, 1);
}

// Compares the characters, not the pointers, so an equal name held elsewhere still matches; a null
// name matches nothing.
bool sameSpace(NSString a, NSString b) {
    return a && b && std::strcmp(a, b) == 0;
}

}  // namespace

// The result belongs to the autorelease pool, so a caller that keeps it must retain it.
NSColor* NSColor::make(NSString space, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    auto* colour = new NSColor;
    colour->space = space;
    colour->red = clamped(red);
    colour->green = clamped(green);
    colour->blue = clamped(blue);
    colour->alpha = clamped(alpha);
    return static_cast<NSColor*>(colour->autorelease());
}

NSColor* NSColor::colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return make(NSCalibratedRGBColorSpace, red, green, blue, alpha);
}

NSColor* NSColor::colorWithDeviceRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return make(NSDeviceRGBColorSpace, red, green, blue, alpha);
}

NSColor* NSColor::colorWithDeviceWhite(CGFloat white, CGFloat alpha) {
    return make(NSDeviceWhiteColorSpace, white, white, white, alpha);
}

NSColor* NSColor::patternColor() {
    return make(NSPatternColorSpace, 0, 0, 0, 1);
}

NSColor* NSColor::colorWithPatternImage(NSImage* image) {
    NSColor* colour = patternColor();
    if (image)
        colour->pattern = static_cast<NSImage*>(image->retain());
    return colour;
}

NSColor::~NSColor() {
    if (pattern)
        pattern->release();
}

NSColor* NSColor::colorUsingColorSpaceName(NSString target) const {
    if (sameSpace(space, NSPatternColorSpace) || sameSpace(target, NSPatternColorSpace))
        return nullptr;
    // White is the plain average of the components: red 1, green 0.5 and blue 0 give 0.5. A null
    // target falls through to device RGB below.
    if (sameSpace(target, NSDeviceWhiteColorSpace)) {
        CGFloat white = (red + green + blue) / 3;
        return make(target, white, white, white, alpha);
    }
    return make(target ? target : NSDeviceRGBColorSpace, red, green, blue, alpha);
}

NSColor* NSColor::windowBackgroundColor() {
    return colorWithCalibratedRed(237 / 255.0, 237 / 255.0, 237 / 255.0, 1);
}

NSColor* NSColor::clearColor() {
    return colorWithCalibratedRed(0, 0, 0, 0);
}
