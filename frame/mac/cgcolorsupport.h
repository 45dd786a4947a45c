// The platform layer's colour helpers: the process-wide generic RGB colour
// space and CGColors made from framework colours.
//
// Kept in this header so that the drawing library below the platform layer
// reaches them without linking it; the platform layer completes its other
// services beside them.
#pragma once

#include "coregraphics/cgcolor.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

// Created on first use and kept for the life of the process.
inline CGColorSpaceRef getGenericRGBColorSpace() {
    static CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    return space;
}

// A CGColor of the colour's channels scaled to 0..1 and the alpha; the caller
// releases it.
inline CGColorRef createCGColor(const UColor& colour, float alpha) {
    CGFloat components[4] = {colour.red / 65535.0, colour.green / 65535.0, colour.blue / 65535.0,
                             alpha};
    return CGColorCreate(getGenericRGBColorSpace(), components);
}

}  // namespace Kestrovan
