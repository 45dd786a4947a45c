/*
 * Keeps a native control in step with a view. The native control exists while the view is attached
 * to a window: attaching creates it and hands over the present state, and removal releases it. In
 * between, changes of value, frame, enabling, focus and title are forwarded, each behind a null
 * check because the view also works without a native control.
 */
#include "gui/controls/uplatformcontrol.h"

#include "gui/values/uvalue.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

UPlatformControl::UPlatformControl(const URect& frame, const char16* title, UValue* value,
                                   int32 style)
    : UControl(frame, title, value, style) {
    setRelayoutOnParentResize(true);
}

UPlatformControl::UPlatformControl() : UControl() {
    setRelayoutOnParentResize(true);
}

UPlatformControl::UPlatformControl(const UPlatformControl& source, ControlCopyTag tag)
    : UControl(source, tag) {}

UPlatformControl::~UPlatformControl() = default;

// The member is cleared before the reference is dropped, so a call back into this view during the
// drop finds no native control.
void UPlatformControl::releaseNative() {
    if (native) {
        IPlatformControl* old = native;
        native = nullptr;
        old->dropReference();
    }
}

// The native control is placed in window coordinates, not the parent's. A view of 80 by 20 whose
// origin lies at (30, 40) in the window gives 30, 40, 110, 60.
URect UPlatformControl::getWindowRect() {
    Point origin(0, 0);
    localToWindowPoint(origin);
    return URect(origin.h, origin.v, origin.h + getWidth(), origin.v + getHeight());
}

void UPlatformControl::attached(UView* parent) {
    UWindow* window = getWindow();
    if (!window)
        return;
    // Attaching again must not leave an earlier native control behind.
    releaseNative();
    native = createNativeControl(this, getWindowRect());
    if (!native)
        return;
    native->valueChanged(value);
    if (flags & kDisabled)
        native->setEnabled(false);
    // The native control does not move with the view's ancestors by itself, so each one up to the
    // window is marked for relayout too.
    for (UView* ancestor = getParent(); ancestor && ancestor != window;
         ancestor = ancestor->getParent())
        ancestor->setRelayoutOnParentResize(true);
    UControl::attached(parent);
}

void UPlatformControl::removed(UView* parent) {
    releaseNative();
    UControl::removed(parent);
}

void UPlatformControl::objectUpdated(CmObject* changed, int32 message) {
    UControl::objectUpdated(changed, message);
    if (native && changed && changed == value)
        native->valueChanged(value);
}

void UPlatformControl::onMoved() {
    if (native)
        native->setFrame(getWindowRect());
}

void UPlatformControl::onSizeChanged(const URect&) {
    if (native)
        native->setFrame(getWindowRect());
}

bool UPlatformControl::invalidRect(const URect& rect) {
    if (native)
        native->invalidRect(rect);
    return true;
}

void UPlatformControl::setViewEnabled(bool enable) {
    // Equal when the request matches the present state, so the native control hears of real
    // changes only.
    if (enable == !(flags & kDisabled))
        return;
    UControl::setViewEnabled(enable);
    if (native)
        native->setEnabled(enable);
}

void UPlatformControl::onFocus() {
    if (native && value->isEnabled())
        native->takeFocus();
}

void UPlatformControl::onLooseFocus() {
    if (native)
        native->releaseFocus();
}

void UPlatformControl::setTitle(const char16* text) {
    UControl::setTitle(text);
    if (native)
        native->setTitle(text);
}

}  // namespace Kestrovan
