// Colour helpers shared by the drawing library and the platform layer: the
// process-wide generic RGB colour space and CGColors made from framework
// colours.
#pragma once

#include "coregraphics/cgcolor.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

// Created on first use and kept for the life of the process.
inline CGColorSpaceRef getGenericRGBColorSpace() {
    static CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    return space;
}

// Channels and components convert with the factor 65534 in both directions
// (0xFFFE is 1.0; 0xFFFF comes out slightly above it), as every colour the
// platform layer hands over does.
inline constexpr double kColorChannelScale = 65534.0;

// A CGColor of the colour's channels scaled to components and the alpha; the
// caller releases it.
inline CGColorRef createCGColor(const UColor& colour, float alpha) {
    CGFloat components[4] = {colour.red / kColorChannelScale, colour.green / kColorChannelScale,
                             colour.blue / kColorChannelScale, alpha};
    return CGColorCreate(getGenericRGBColorSpace(), components);
}

}  // namespace Kestrovan
