// The platform layer's colour and key helpers: framework colours from
// CGColors, and the framework's modifier bits from the Carbon ones.
#pragma once

#include "base/ftypes.h"
#include "gui/graphics/cgcolorsupport.h"
#include "gui/views/uscheme.h"

class NSColor;
struct UTCDateTime;

namespace Kestrovan {

class CmTime;

// A colour of the window system with the channels / 65534 and the alpha,
// retained for the caller.
NSColor* makeNSColor(const UColor& colour, float alpha);
// The colour's device-RGB channels × 65534 (truncated) into out and, when
// asked, its alpha; false, with out unchanged, for a colour without an RGB
// form.
bool convertNSColor(NSColor* colour, UColor& out, float* alpha);
// Runs the colour panel modally from the colour until the user ends it: with
// OK the colour chosen is written back; Cancel, Escape and the close box
// answer false and leave the colour as it was (so does a chosen colour
// without an RGB form).
bool pickColor(UColor& colour);
// getSystemColor (the platform's system colours by index, one fixed light
// table, channels × 65534) is the scheme's, declared with it.

// A UTC moment as a local framework time (the daylight-saving step of CmTime
// applied); false, with out unchanged, when the moment cannot be converted.
bool convertUTCToCmTime(CmTime& out, const UTCDateTime& utc);
// The file's dates (the link itself, not what it points to) as framework
// times: its modification time for both, since the file system keeps no
// creation time that lstat reports. False when the file cannot be read.
bool getFileDates(const char* posixPath, CmTime* creation, CmTime* modification);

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
