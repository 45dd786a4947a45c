// The platform layer's colour and key helpers: framework colours from
// CGColors, and the framework's modifier bits from the Carbon ones.
#pragma once

#include "base/ftypes.h"
#include "frame/mac/cgcolorsupport.h"

namespace Kestrovan {

// The colour of a CGColor's gray or RGB components (each × 65534,
// truncated) and, when asked, its alpha (1 when it has none).
UColor colorFromCGColor(CGColorRef color, float* alpha);

// Shift 0x200 gives 1, Option 0x800 2, Command 0x100 4, Control 0x1000 8;
// other bits are ignored.
int32 convertCarbonModifiers(uint32 modifiers);

}  // namespace Kestrovan
