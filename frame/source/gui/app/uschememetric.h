// The dialogs' sizes from a scheme: a metric looked up by its name, with the
// dialog's own size where there is no scheme or the name is not a metric.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class UScheme;

int32 schemeMetric(UScheme* scheme, const char* name, int32 fallback);

}  // namespace Kestrovan
