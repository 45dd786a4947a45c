// The application-wide slider mode that every slider's mouse press reads
// when its own style names no mode: 0 jump, 1 touch, 2 ramp, 3 relative (0
// at start). The "Slider Mode" preference writes it; its list entries
// "Jump (Control)", "Touch (Control)", "Ramp" and "Relative" are the modes
// in that order. Main thread only.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

namespace SliderGlobals {
// Inline, so one per process across the libraries.
inline int16 sliderMode = 0;
}  // namespace SliderGlobals

}  // namespace Kestrovan
