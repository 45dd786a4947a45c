// The parts of the offscreen that need a view: the view form and attaching an
// offscreen to its view as the view's drawing device.
#include "gui/menus/uoffscreen.h"
#include "gui/views/uview.h"

namespace Kestrovan {

namespace {

void forgetOffscreen(CmObject* view, UOffscreen* offscreen) {
    auto* owner = static_cast<UView*>(view);
    if (owner->getOffscreen() == offscreen)
        owner->setOffscreen(nullptr);
}

}  // namespace

UOffscreen::UOffscreen(UView* view, const URect& rect) : area(rect) {
    owner = view;
    if (view) {
        Point origin;
        view->localToWindowPoint(origin);
        area.offset(origin.h, origin.v);
    }
    viewFormCount()++;
}

bool UOffscreen::attachToView(bool attach) {
    if (viewFormCount() > 1)
        return false;
    if (owner && attach && !attached && owner->isOfClass("UView", true)) {
        attached = 1;
        forgetView = forgetOffscreen;
        static_cast<UView*>(owner)->setOffscreen(this);
    }
    return context != nullptr;
}

}  // namespace Kestrovan
