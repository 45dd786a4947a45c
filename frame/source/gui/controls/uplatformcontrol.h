// UPlatformControl: a control drawn and operated by a native control of the
// platform (push buttons, check boxes, radio buttons, scroll bars, progress
// bars). The native control is made when the view is attached to an open
// window, kept in step with the view (title, enabled state, value, frame,
// focus) and released when the view is removed. Without one the control
// draws nothing but keeps working on its value.
#pragma once

#include "gui/controls/iplatformcontrol.h"
#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UPlatformControl : public UControl {
    FCLASS(UPlatformControl, UControl)

public:
    UPlatformControl(const URect& frame, const char16* title, UValue* value, int32 style);
    UPlatformControl();
    // The native control is released in removed, which the tree calls
    // before an attached view goes.
    ~UPlatformControl() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    bool drawBackground(const URect&) override { return true; }
    // To the native control instead of the window.
    bool invalidRect(const URect& rect) override;
    bool redrawRect(const URect&) override { return true; }
    void setViewEnabled(bool enable) override;
    void onFocus() override;
    void onLooseFocus() override;
    void setTitle(const char16* text) override;
    void onMoved() override;
    void onSizeChanged(const URect& oldBounds) override;
    void removed(UView* parent) override;
    // Makes the native control; without one the view is not attached.
    void attached(UView* parent) override;

    // The native control, no reference added; null while detached.
    IPlatformControl* getNativeControl() const { return native; }
    // The view's rectangle (0, 0, width, height) in window coordinates.
    URect getWindowRect();

protected:
    UPlatformControl(const UPlatformControl& source, ControlCopyTag);
    void releaseNative();

    IPlatformControl* native = nullptr;
};

}  // namespace Kestrovan
