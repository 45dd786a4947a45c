/*
 * Picks out open controls by the identity of their bound value, not its content.
 */
#include "gui/controls/uviewfromvaluefilter.h"

#include "gui/controls/ucontrol.h"

namespace Kestrovan {

bool UViewFromValueFilter::acceptView(UView* view) {
    // The class test must precede the cast below.
    if (!view->isOpen() || !view->isOfClass(UControl::kClassName, true))
        return false;
    if (wantsFocus && !view->wantsFocus())
        return false;
    return static_cast<UControl*>(view)->getValue() == value;
}

}  // namespace Kestrovan
