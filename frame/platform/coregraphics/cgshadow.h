// Blurred shadows of the CoreGraphics stand-in: how a shadow's blur becomes a
// Gaussian, and the blur of an 8-bit alpha mask. Shared by the sources of the
// stand-in; not for use elsewhere.
#pragma once

#include "coregraphics/cggeometry.h"

namespace CGStandIn {

// The standard deviation, in device pixels, of the Gaussian that softens a
// shadow of the given blur: half the blur, at most kMaxShadowDeviation; 0
// (a hard shadow) for a blur of 0, a negative one or one that is no number.
double shadowDeviation(CGFloat blur);
constexpr double kMaxShadowDeviation = 50;

// How many pixels past a mask's edges blurring with the deviation reaches; 0
// without a blur.
int blurReach(double deviation);

// Blurs an 8-bit alpha mask of width x height pixels in rows of stride bytes
// in place, taking everything outside it as transparent. A step from empty
// to full coverage becomes a ramp rising steadily over twice the reach.
void blurMask(unsigned char* pixels, int width, int height, int stride, double deviation);

}  // namespace CGStandIn
