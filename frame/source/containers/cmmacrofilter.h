// CmMacroFilter: several filters taken as one. In the all mode an object
// passes when every filter passes it, tested in the order added and ending
// at the first refusal (no filters: everything passes); in the any mode it
// passes at the first filter that passes it (no filters: nothing passes).
// The filters belong to whoever made them; the macro filter only points to
// them, so they must outlive it.
#pragma once

#include "base/tarray.h"
#include "containers/cmobjectfilter.h"

namespace Kestrovan {

class CmMacroFilter : public CmObjectFilter {
public:
    enum Mode : int32 { kAll = 0, kAny = 1 };

    // 0 all; any other mode any.
    explicit CmMacroFilter(int32 mode = kAll) : filters(0, 10), mode(mode) {}

    // Appends the filter; a null filter is not added.
    void addFilter(CmObjectFilter* filter);
    int32 countFilters() const { return filters.getCount(); }
    int32 getMode() const { return mode; }

    bool accept(CmObject* object) override;

private:
    TArray<CmObjectFilter*> filters;
    int32 mode;
};

}  // namespace Kestrovan
