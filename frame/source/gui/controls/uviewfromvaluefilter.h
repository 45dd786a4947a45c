// UViewFromValueFilter: passes the open controls bound to one value (and,
// when asked, only those that want the focus), to find the control that
// shows a value in a view tree.
#pragma once

#include "gui/views/uviewfilter.h"

namespace Kestrovan {

class UValue;

class UViewFromValueFilter : public UViewFilter {
public:
    static constexpr const char* kClassName = "UViewFromValueFilter";
    UViewFromValueFilter(UValue* value, bool wantsFocus) : value(value), wantsFocus(wantsFocus) {}
    const char* getClassName() const { return kClassName; }
    bool acceptView(UView* view) override;

private:
    UValue* value;
    bool wantsFocus;
};

}  // namespace Kestrovan
