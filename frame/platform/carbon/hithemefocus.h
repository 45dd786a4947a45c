// The theme's keyboard focus ring: a soft blue ring drawn around a
// rectangle, outside it, in the context's user space (v growing downwards as
// in a view's context). The look is this stand-in's own.
#pragma once

#include "coregraphics/hitheme.h"

// Draws the ring when hasFocus (nothing otherwise) and leaves the context's
// state as it found it; kHIThemeParamErr for a null rectangle or context.
OSStatus HIThemeDrawFocusRect(const HIRect* rect, bool hasFocus, CGContextRef context,
                              HIThemeOrientation orientation);
