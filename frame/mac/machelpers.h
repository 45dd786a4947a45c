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

// A Carbon key: a special key (the table of named keys) gives its virtual key
// and no character; any other gives the character (a control letter 1 to 26
// as "a" to "z") and, through the current keyboard layout, the virtual key
// of a digit or letter key. True when either came out non-zero.
bool translateKey(char16 character, int32 keyCode, int16& outCharacter, int16& outVirtualKey);

}  // namespace Kestrovan
