// Colour spaces and colours of the CoreGraphics stand-in. Only RGB exists:
// every colour space is RGB and a colour is four components (red, green,
// blue, alpha) from 0 to 1.
#pragma once

#include "corefoundation/cfstring.h"
#include "coregraphics/cggeometry.h"

struct CGColorSpaceObject;
typedef CGColorSpaceObject* CGColorSpaceRef;
struct CGColorObject;
typedef CGColorObject* CGColorRef;

extern const CFStringRef kCGColorSpaceGenericRGB;

// The names of RGB spaces (any string) give an RGB space; null for null.
CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name);
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);

// A colour of the space's components followed by alpha; each clamped to 0..1.
CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components);
CGColorRef CGColorRetain(CGColorRef color);
void CGColorRelease(CGColorRef color);
// Red, green, blue, alpha.
const CGFloat* CGColorGetComponents(CGColorRef color);
size_t CGColorGetNumberOfComponents(CGColorRef color);
CGFloat CGColorGetAlpha(CGColorRef color);
