// Shortening a text with "..." so that it fits a width in a font.
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

class UFont;

// Leaves a text that fits alone; otherwise keeps as many leading characters
// as fit together with "..." (only "..." when none fit). False when the
// text was left unchanged.
bool truncateTextToWidth(String& text, const UFont& font, int32 width);

}  // namespace Kestrovan
