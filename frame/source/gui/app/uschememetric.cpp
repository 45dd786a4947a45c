/*
 * Turns a metric's name into a size, or the caller's fallback when either is missing.
 */
#include "gui/app/uschememetric.h"

#include "gui/views/uscheme.h"

namespace Kestrovan {

int32 schemeMetric(UScheme* scheme, const char* name, int32 fallback) {
    const int32 index = UScheme::findMetric(name);
    return scheme && index >= 0 ? scheme->getMetric(index) : fallback;
}

}  // namespace Kestrovan
