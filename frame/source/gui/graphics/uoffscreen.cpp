/*
 * Moves a view's rectangle into window coordinates, so origin (20, 30) takes a corner at (5, 5) to
 * (25, 35), and registers the offscreen with its view at most once.
 */
#include "gui/graphics/uoffscreen.h"

namespace Kestrovan {

UOffscreen::UOffscreen(CmObject* view, const URect& rect) : area(rect) {
    owner = view;
    if (view && windowOriginOf) {
        Point origin = windowOriginOf(view);
        area.offset(origin.h, origin.v);
    }
    viewFormCount()++;
}

bool UOffscreen::attachToView(bool attach) {
    if (viewFormCount() > 1)
        return false;
    if (owner && attach && !attached && viewDevice && owner->isOfClass("UView", true)) {
        attached = 1;
        viewDevice(owner, this, true);
    }
    return context != nullptr;
}

}  // namespace Kestrovan
