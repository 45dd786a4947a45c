/*
 * Lets a plug-in host a framework view by wrapping it in a child window under the plug-in's native
 * parent. A static initialiser hands create to the description service; attached then builds the
 * window, the key, focus and size calls are passed to it, and removed takes it down again. In the
 * answers 4 means the call is not possible in the present state, 2 a missing argument and 1 not
 * handled.
 */
#include "frame/mac/plugin/uhostplugview.h"

#include <cstring>

#include "frame/mac/plugin/uplugviewobsolete.h"
#include "gui/descriptions/uguidescription.h"
#include "gui/views/uchildwindow.h"

namespace Kestrovan {

namespace {

constexpr uint32 kCarbonChildStyle = 0x100000;

// The description service offers its views through these classes.
[[maybe_unused]] const bool gRegistered =
    (UGuiDescription::plugViewWrapper = &UHostPlugView::create, true);

}  // namespace

UHostPlugView::UHostPlugView(UView* view) : view(view) {}

UHostPlugView::~UHostPlugView() {
    // Closing comes first because removed() needs the view pointer to take the view out of the
    // window.
    if (childWindow)
        removed();
    if (frame)
        frame->dropReference();
    if (view)
        view->dropReference();
}

int32 UHostPlugView::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPlugView>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

// The reference count does not change: clearing the pointer passes this object's reference on, and
// the destructor then has no view to drop.
UView* UHostPlugView::takeView() {
    UView* taken = view;
    view = nullptr;
    return taken;
}

// --- IPlugView ----------------------------------------------------------------------

int32 UHostPlugView::acceptsParentType(const char*) {
    return 0;
}

int32 UHostPlugView::attached(void* parent, const char* type) {
    // A second attach without removed() in between is refused, so an open window is never
    // overwritten.
    if (childWindow || !view)
        return 4;
    view->setAttachFlags(UView::kAttachAll);
    // Only the exact type "HIView" selects the Carbon style; a null or any other type gets style
    // 0.
    const bool carbon = type && std::strcmp(type, "HIView") == 0;
    childWindow = new UChildWindow(parent, view->getFrame(), carbon ? kCarbonChildStyle : 0, "");
    // This extra reference belongs to the window, and removed() drops it once removeView succeeds.
    // The object's own reference stays, so the view can be attached again.
    view->addReference();
    childWindow->addView(view);
    // The window holds itself while it is open; this object holds it too.
    childWindow->addReference();
    childWindow->open();
    return 0;
}

int32 UHostPlugView::removed() {
    if (!childWindow)
        return 4;
    UChildWindow* window = childWindow;
    // Clearing the member before the window closes means that a call arriving during the close
    // finds no window, and a repeated removed() answers 4.
    childWindow = nullptr;
    // The window gives back the reference it held.
    if (view && window->removeView(view))
        view->dropReference();
    window->closeWindow();
    // This gives back the reference added in attached, which kept the window valid through
    // closeWindow.
    window->dropReference();
    return 0;
}

int32 UHostPlugView::onWheel(float) {
    return 0;
}

int32 UHostPlugView::onKeyDown(int16 character, uint8 virtualKey, uint8 modifiers) {
    if (!childWindow)
        return 1;
    return childWindow->onKeyDown(UKeyCode(char16(character), virtualKey, modifiers)) ? 0 : 1;
}

int32 UHostPlugView::onKeyUp(int16 character, uint8 virtualKey, uint8 modifiers) {
    if (!childWindow)
        return 1;
    return childWindow->onKeyUp(UKeyCode(char16(character), virtualKey, modifiers)) ? 0 : 1;
}

int32 UHostPlugView::getSize(Rect* size) {
    if (!childWindow && !view)
        return 4;
    if (!size)
        return 2;
    // The view is preferred, so the size is known even before attaching. The origin is dropped: a
    // view from (10, 20) to (110, 70) reports (0, 0, 100, 50).
    if (view)
        *size = Rect(0, 0, view->getFrame().getWidth(), view->getFrame().getHeight());
    else
        *size = Rect(0, 0, childWindow->getFrame().getWidth(), childWindow->getFrame().getHeight());
    return 0;
}

int32 UHostPlugView::onSize(const Rect* rect) {
    if (!childWindow)
        return 4;
    if (!rect)
        return 2;
    childWindow->setFrame(URect(*rect), true);
    return 0;
}

int32 UHostPlugView::onFocus(bool state) {
    if (!childWindow)
        return 4;
    if (state)
        childWindow->onFocus();
    else
        childWindow->onLooseFocus();
    return 0;
}

int32 UHostPlugView::setPlugFrame(IPlugFrame* newFrame) {
    // Adding before dropping keeps the frame alive when the same one is set again. Null just
    // releases the old frame.
    if (newFrame)
        newFrame->addReference();
    if (frame)
        frame->dropReference();
    frame = newFrame;
    return 0;
}

int32 UHostPlugView::requestResize(const Rect* rect) {
    if (!frame)
        return 1;
    return frame->resizePlugView(this, rect);
}

FUnknown* UHostPlugView::create(UView* view, bool obsolete) {
    if (!view)
        return nullptr;
    // Both wrapper classes receive a reference along with the view, so one is added here and the
    // caller keeps its own.
    view->addReference();
    if (obsolete)
        return static_cast<IPlugView2Obsolete*>(new UHostPlugViewObsolete(view));
    return static_cast<IPlugView*>(new UHostPlugView(view));
}

}  // namespace Kestrovan
