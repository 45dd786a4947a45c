/*
 * Runs the filters in one loop that stops at the first deciding result; if none decides, the mode
 * flag itself is the answer.
 */
#include "containers/cmmacrofilter.h"

namespace Kestrovan {

void CmMacroFilter::addFilter(CmObjectFilter* filter) {
    if (filter)
        filters.add(filter);
}

bool CmMacroFilter::accept(CmObject* object) {
    bool all = mode == kAll;
    for (int32 i = 0; i < filters.getCount(); i++) {
        bool passed = (*filters.at(i))->accept(object);
        if (all && !passed)
            return false;
        if (!all && passed)
            return true;
    }
    return all;
}

}  // namespace Kestrovan
