// The conversions of a printf format: which arguments it takes, of which
// type and in which place. A translated text that is printed as a format must
// take the same arguments as its English key, or the arguments would be read
// as what they are not.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

namespace FormatConversions {

// True when both texts take the same arguments: for every argument place
// (counted in order, or given as "n$") the same type. Conversions that take
// the same type agree ("%d" and "%i", "%x" and "%u", "%f" and "%g"); flags,
// widths and precisions given as digits do not count, a "*" takes an int;
// "%%" takes nothing. A "%" without a known conversion after it counts as
// a conversion of its own, equal only to the same text. Null is no text.
bool sameArguments(const char16* a, const char16* b);

}  // namespace FormatConversions

}  // namespace Kestrovan
