// What an offscreen needs of a view: the view's place in its window and the
// view's drawing device.
#include "gui/graphics/uoffscreen.h"
#include "gui/views/uview.h"

namespace Kestrovan {

namespace {

Point windowOrigin(CmObject* view) {
    Point origin;
    static_cast<UView*>(view)->localToWindowPoint(origin);
    return origin;
}

void setViewDevice(CmObject* view, UOffscreen* offscreen, bool set) {
    auto* owner = static_cast<UView*>(view);
    if (set)
        owner->setOffscreen(offscreen);
    else if (owner->getOffscreen() == offscreen)
        owner->setOffscreen(nullptr);
}

const bool windowOriginOfRegistered = [] {
    UOffscreen::windowOriginOf = &windowOrigin;
    return true;
}();
const bool viewDeviceRegistered = [] {
    UOffscreen::viewDevice = &setViewDevice;
    return true;
}();

}  // namespace

}  // namespace Kestrovan
