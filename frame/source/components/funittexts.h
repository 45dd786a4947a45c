// The unit texts: a channel count and a byte count as display text, with the
// unit words translated ("Mono", "Stereo", "3 Channels"; "1024 Bytes",
// "1.50 KB", "5120.00 GB").
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

// 1 "Mono", 2 "Stereo", any other number "<n> Channels".
String& formatChannelsText(String& out, int32 channels);
// Up to 1024 bytes as whole bytes, then in KB, MB and GB with two decimals,
// each unit up to 1024 inclusive (GB however large).
String& formatByteSizeText(String& out, double bytes);

}  // namespace Kestrovan
