// The application-wide knob mode that every knob's mouse tracking reads:
// 0 circular, 1 relative circular, 2 linear (the value at start). Reading a
// description's 'knob' element with a "knobmode" sets it, as does the "Knob
// Mode" preference; it changes the behaviour of every knob, also of those
// built earlier. Main thread only.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

namespace KnobGlobals {
// Inline, so one per process across the libraries.
inline int16 knobMode = 2;
}  // namespace KnobGlobals

}  // namespace Kestrovan
