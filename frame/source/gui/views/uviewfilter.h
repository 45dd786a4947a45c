// UViewFilter: the base of filters that test views. It passes only objects
// that are views on to its own test.
#pragma once

#include "containers/cmobjectfilter.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UViewFilter : public CmObjectFilter {
public:
    // Objects that are not a "UView" are refused.
    bool accept(CmObject* object) override {
        return object && object->isOfClass(UView::kClassName, true) &&
               acceptView(static_cast<UView*>(object));
    }

    virtual bool acceptView(UView* view) = 0;
};

}  // namespace Kestrovan
