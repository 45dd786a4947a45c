/*
 * Shows one text tooltip at a time at the mouse position and remembers, in a static field shared
 * by the tooltip objects of all windows, which view it belongs to.
 */
#include "gui/views/unativetooltips.h"

#include <string>

#include "appkit/nsevent.h"
#include "appkit/nstooltipwindow.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

IPlatformToolTips* UNativeToolTips::toolTipsOf(UWindow* window) {
    if (!window || !window->getPlatformWindow())
        return nullptr;
    return new UNativeToolTips(window);
}

int32 UNativeToolTips::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformToolTips::iid) {
        addReference();
        *obj = static_cast<IPlatformToolTips*>(this);
        return kResultOk;
    }
    return FObject::getInterface(iid, obj);
}

void UNativeToolTips::updateToolTips(UView* view, const char16* text) {
    std::u16string shown = text ? text : u"";
    if (shown.empty()) {
        removeToolTips(view);
        return;
    }
    NSToolTipWindow::showToolTip(shown, NSEvent::mouseLocation());
    shownView = view;
}

void UNativeToolTips::removeToolTips(UView* view) {
    // A view whose tooltip has since been replaced by another view's must not hide the newer one.
    if (view != shownView)
        return;
    NSToolTipWindow::hideToolTip();
    shownView = nullptr;
}

}  // namespace Kestrovan
