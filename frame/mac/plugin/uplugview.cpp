/*
 * Hosts a plug-in's view inside a framework view. On attach, a wrapper supplies the platform
 * parent the plug-in view is put into; later size changes go to the wrapper and then to the
 * plug-in, and keys, focus and wheel are passed straight on. A resize the plug-in asks for takes
 * the other way, through resizePlugView to this view and its window, with the resizing flag
 * keeping the framework from answering with a resize of its own. The plug-in view's reference
 * belongs to this view until its destructor.
 */
#include "frame/mac/plugin/uplugview.h"

#include "components/fmessage.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/plugin/iplugviewwrapper.h"
#include "frame/mac/plugin/plugextent.h"
#include "frame/mac/plugin/uhostplugview.h"
#include "gui/app/ubaseview.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kPlugYes = 0;

Rect sizeRect(const URect& r) {
    return Rect(0, 0, r.getWidth(), r.getHeight());
}

// What a base view's window must be for the plug-in view it hosts: a Carbon
// window (0x100000) when the plug-in lives in an "HIView" parent but not in
// an "NSView" one, sizable and maximizable (0x5) when it can resize.
uint32 hostedPlugViewStyle(UView* view) {
    if (!view || !view->isOfClass(UPlugView::kClassName, true))
        return 0;
    IPlugView* plugView = static_cast<UPlugView*>(view)->getPlugView();
    if (!plugView)
        return 0;
    uint32 style = 0;
    if (plugView->acceptsParentType("NSView") != kPlugYes &&
        plugView->acceptsParentType("HIView") == kPlugYes)
        style |= 0x100000;
    if (plugView->isResizable() == kPlugYes)
        style |= 0x5;
    // A resizable plug-in that accepts only "HIView" gives 0x100005.
    return style;
}
const bool plugViewStyleRegistered = [] {
    UBaseView::plugViewStyle = &hostedPlugViewStyle;
    return true;
}();

}  // namespace

UPlugView::UPlugView(const URect& frame, const char* title, IPlugView* plugView)
    : UView(frame, title), plugView(plugView) {
    setWantsFocus(true);
}

UPlugView::~UPlugView() {
    if (wrapper)
        wrapper->dropReference();
    if (plugView)
        plugView->dropReference();
}

// Takes over the caller's reference: it goes to the new view or is dropped on every other path
// with a non-null plug-in view.
UView* UPlugView::create(IPlugView* plugView) {
    if (!plugView)
        return nullptr;
    if (FObject* object = FObject::unknownToObject(plugView)) {
        object->dropReference();
        if (object->isOfClass(UHostPlugView::kClassName, true)) {
            // The framework view is taken out first, since dropping the host may destroy it.
            UView* view = static_cast<UHostPlugView*>(static_cast<CmObject*>(object))->takeView();
            plugView->dropReference();
            return view;
        }
    }
    if (plugView->acceptsParentType("HIView") != kPlugYes &&
        plugView->acceptsParentType("NSView") != kPlugYes) {
        plugView->dropReference();
        return nullptr;
    }
    Rect size;
    plugView->getSize(&size);
    return new UPlugView(plugRectAt(0, 0, size), "", plugView);
}

int32 UPlugView::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPlugFrame>(this, iid, obj))
        return kResultOk;
    return UView::getInterface(iid, obj);
}

// --- Input --------------------------------------------------------------------------

int32 UPlugView::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel"))
        return plugView->onWheel(float(message.getInt("Distance"))) == kPlugYes ? 1 : 0;
    return 0;
}

bool UPlugView::onKeyDown(const UKeyCode& key) {
    return plugView->onKeyDown(int16(key.character), key.virtualKey, key.modifiers) == kPlugYes;
}

bool UPlugView::onKeyUp(const UKeyCode& key) {
    return plugView->onKeyUp(int16(key.character), key.virtualKey, key.modifiers) == kPlugYes;
}

void UPlugView::onFocus() {
    plugView->onFocus(true);
}

void UPlugView::onLooseFocus() {
    plugView->onFocus(false);
}

// --- Window -------------------------------------------------------------------------

Rect UPlugView::getWindowRect() {
    Point origin(0, 0);
    viewToWindowPoint(origin);
    return plugRectAt(origin.h, origin.v, frame);
}

void UPlugView::attached(UView* newParent) {
    // Set before the plug-in is attached, so that it can already ask for a size while attaching.
    plugView->setPlugFrame(this);
    UWindow* window = getWindow();
    if (window && !window->getFocusView())
        window->setFocusView(this);
    if (!wrapper)
        wrapper = createPlugViewWrapper(this);
    if (wrapper) {
        // The wrapper is placed before its state is read. The plug-in is attached here only when
        // the platform view is ready; in any other state this method leaves it unattached.
        Rect place = getWindowRect();
        wrapper->setViewRect(&place);
        if (wrapper->getEmbedState() == IPlugViewWrapperView::kEmbedReady)
            plugView->attached(wrapper->getPlatformView(), wrapper->getPlatformType());
    }
    UView::attached(newParent);
}

void UPlugView::removed(UView* oldParent) {
    {
        // The plug-in leaves while its frame and the wrapper's platform view still exist; only
        // then are both taken away. The pool ends with this block, before UView::removed runs.
        AutoreleasePool pool;
        plugView->removed();
        plugView->setPlugFrame(nullptr);
        if (wrapper) {
            wrapper->dropReference();
            wrapper = nullptr;
        }
    }
    UView::removed(oldParent);
}

void UPlugView::onSizeChanged(const URect& oldBounds) {
    UView::onSizeChanged(oldBounds);
    if (!wrapper)
        return;
    // The wrapper gets window coordinates, the plug-in its size at origin 0, 0.
    Rect place = getWindowRect();
    wrapper->setViewRect(&place);
    Rect shown = sizeRect(bounds);
    plugView->onSize(&shown);
}

bool UPlugView::setFrame(const URect& newFrame, bool redraw) {
    // While resizeForPlugIn resizes the window, layout may call back here; claiming success
    // without acting keeps the size the plug-in asked for.
    if (resizing)
        return true;
    return UView::setFrame(newFrame, redraw);
}

// --- Size ---------------------------------------------------------------------------

bool UPlugView::canResize(URect& size) {
    if (resizing)
        return true;
    Rect asked(size);
    if (plugView->isResizable() == kPlugYes) {
        Rect constrained = asked;
        plugView->constrainSize(&constrained);
        if (constrained == asked)
            return true;
        size = URect(constrained);
        return false;
    }
    Rect own;
    // A view of fixed size answers with its own extent at the asked position; without a known size
    // anything is accepted.
    if (plugView->getSize(&own) != kPlugYes)
        return true;
    const Rect answer = plugRectAt(asked.left, asked.top, own);
    if (answer == asked)
        return true;
    size = URect(answer);
    return false;
}

int32 UPlugView::resizePlugView(IPlugView* view, const Rect* rect) {
    // A nonzero result refuses: the request must concern the hosted view, and a request made
    // during a resize is turned down.
    if (view != plugView || !rect || resizing)
        return 1;
    return resizeForPlugIn(*this, *rect, resizing);
}

int32 resizeForPlugIn(UView& view, const Rect& rect, bool& resizing) {
    const URect frame = view.getFrame();
    const URect wanted(plugRectAt(frame.left, frame.top, rect));
    if (wanted == frame)
        return 0;
    // The window grows by what the view grew, within the coordinates.
    const int64 dh = int64(wanted.right) - frame.right;
    const int64 dv = int64(wanted.bottom) - frame.bottom;
    resizing = true;
    // Called on UView directly, because UPlugView::setFrame does nothing while the flag is set.
    view.UView::setFrame(wanted, true);
    if (UWindow* window = view.getWindow()) {
        const URect& outer = window->getFrame();
        // A view edge going from 300 to 340 moves a window edge at 500 to 540.
        window->setFrame(URect(outer.left, outer.top, saturatedSum(outer.right, dh),
                               saturatedSum(outer.bottom, dv)),
                         true);
    }
    resizing = false;
    return 0;
}

// --- Values under the mouse ---------------------------------------------------------

bool UPlugView::getValueAt(const Point& where, bool checkHit, UValue*& value, String& name) {
    for (UView* up = parent; up; up = up->getParent()) {
        IController* controller = nullptr;
        if (up->isOfClass(UBaseView::kClassName, true))
            controller = static_cast<UBaseView*>(up)->getController();
        else if (up->isOfClass(UWindow::kClassName, true))
            controller = static_cast<UWindow*>(up)->getController();
        if (!controller)
            continue;
        // An outer ancestor is asked only while the nearer controllers have no finder or answer 0.
        // Nonzero means found here, unlike the plug-in view calls, where 0 is yes.
        if (auto* finder = queryInterface<IPlugViewValueFinder>(controller)) {
            const int32 answer =
                finder->findValueAtPoint(plugView, where, checkHit ? 1 : 0, value, name);
            finder->dropReference();
            if (answer != 0)
                return true;
        }
    }
    return false;
}

}  // namespace Kestrovan
