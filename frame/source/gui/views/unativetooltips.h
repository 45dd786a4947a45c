// The native tooltips of windows on the window-system stand-in: a view's
// tooltip appears in the stand-in's tooltip window, below and to the right
// of the mouse, and goes when it is removed. One tooltip is shown at a time.
// The tooltip collection reaches them through its finder, which the view
// library sets when it loads (for windows that have a platform window).
#pragma once

#include "base/fobject.h"
#include "gui/core/udesktop.h"

namespace Kestrovan {

class UNativeToolTips : public FObject, public IPlatformToolTips {
    FCLASS(UNativeToolTips, FObject)

public:
    explicit UNativeToolTips(UWindow* window) : window(window) {}

    // The native tooltips of a window that has a platform window (one
    // reference for the caller), else null.
    static IPlatformToolTips* toolTipsOf(UWindow* window);
    // The view whose tooltip is on the screen, or null.
    static UView* getShownView() { return shownView; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    // Shows the text as the view's tooltip at the mouse; an empty text
    // removes it.
    void updateToolTips(UView* view, const char16* text) override;
    // Removes the tooltip when it is the view's.
    void removeToolTips(UView* view) override;

    UWindow* getWindow() const { return window; }

private:
    UWindow* window;
    static inline UView* shownView = nullptr;
};

}  // namespace Kestrovan
