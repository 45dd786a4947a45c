// The scheme metrics the preference pages are laid out with ("margin",
// "buttonheight", "buttonwidth", "datafieldheight", "checkboxheight"): the
// current scheme's, or the fallback without a scheme.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

int32 preferenceMetric(const char* name, int32 fallback);

}  // namespace Kestrovan
