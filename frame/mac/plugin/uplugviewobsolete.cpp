/*
 * Bridges the first plug-in view interface both ways: one class shows a plug-in's view inside a
 * framework view, the other offers a framework view to a host through that interface. On the first
 * side, attached gives the plug-in the native window, finds the HIView it adds, moves it into
 * place and registers for idle passes; keys, wheel, focus and size are then passed on until
 * removed undoes the connection. On the second side, attached puts the view in a child window,
 * which the later calls work on. Calls of the second interface are made only when the plug-in
 * supports it.
 */
#include "frame/mac/plugin/uplugviewobsolete.h"

#include "components/fmessage.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/plugin/plugextent.h"
#include "frame/mac/plugin/uplugview.h"
#include "gui/core/ucontroller.h"
#include "gui/views/uchildwindow.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Plug-in calls answer 0 for done or handled, so this is compared with, not tested as a truth
// value.
constexpr int32 kPlugYes = 0;

}  // namespace

struct UPlugViewObsolete::Second {
    explicit Second(IPlugViewObsolete* view) : face(queryInterface<IPlugView2Obsolete>(view)) {}
    ~Second() {
        if (face)
            face->dropReference();
    }
    // A copy would drop the one queried reference twice.
    Second(const Second&) = delete;
    Second& operator=(const Second&) = delete;
    IPlugView2Obsolete* operator->() const { return face; }
    explicit operator bool() const { return face != nullptr; }
    IPlugView2Obsolete* face;
};

// --- UPlugViewObsolete --------------------------------------------------------------

UPlugViewObsolete::UPlugViewObsolete(const URect& frame, const char* title,
                                     IPlugViewObsolete* plugView)
    : UView(frame, title), plugView(plugView) {
    setWantsFocus(true);
}

UPlugViewObsolete::~UPlugViewObsolete() {
    // The controller and the window's event target both hold a bare pointer to this view, so both
    // are disconnected before the plug-in view goes.
    if (idleReceiver)
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
    if (mouseHandler)
        RemoveEventHandler(mouseHandler);
    if (plugView)
        plugView->dropReference();
}

UView* UPlugViewObsolete::create(IPlugViewObsolete* plugView) {
    if (!plugView)
        return nullptr;
    if (FObject* object = FObject::unknownToObject(plugView)) {
        // The caller's reference to plugView still keeps the object alive after this one is
        // dropped.
        object->dropReference();
        if (object->isOfClass(UHostPlugViewObsolete::kClassName, true)) {
            // The view is taken out before the drop, because the host object's destructor drops a
            // view it still holds.
            UView* view =
                static_cast<UHostPlugViewObsolete*>(static_cast<CmObject*>(object))->takeView();
            plugView->dropReference();
            return view;
        }
    }
    URect frame;
    if (Second second(plugView); second) {
        Rect size;
        if (second->getSize(&size) == kPlugYes)
            frame = URect(plugRectAt(0, 0, size));
    }
    return new UPlugViewObsolete(frame, "", plugView);
}

int32 UPlugViewObsolete::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPlugFrameObsolete>(this, iid, obj))
        return kResultOk;
    return UView::getInterface(iid, obj);
}

int32 UPlugViewObsolete::handleMessage(FMessage& message) {
    if (message.isMessage("Idle")) {
        plugView->onIdle();
        return 1;
    }
    if (message.isMessage("Wheel"))
        return plugView->onWheel(float(message.getInt("Distance"))) == kPlugYes ? 1 : 0;
    return 0;
}

bool UPlugViewObsolete::onKeyDown(const UKeyCode& key) {
    // Only the low 8 bits of the character reach the plug-in: 0x20AC arrives as 0xAC.
    return plugView->onKeyDown(char(uint8(key.character)), key.virtualKey, key.modifiers) ==
           kPlugYes;
}

bool UPlugViewObsolete::onKeyUp(const UKeyCode& key) {
    Second second(plugView);
    return second &&
           second->onKeyUp(char(uint8(key.character)), key.virtualKey, key.modifiers) == kPlugYes;
}

void UPlugViewObsolete::onFocus() {
    if (Second second(plugView); second)
        second->onFocus(true);
}

void UPlugViewObsolete::onLooseFocus() {
    if (Second second(plugView); second)
        second->onFocus(false);
}

Point UPlugViewObsolete::windowOrigin() {
    Point origin(0, 0);
    viewToWindowPoint(origin);
    return origin;
}

// Runs while the plug-in's attached adds its control to the content view. If it adds several, the
// last one is kept as plugHIView.
OSStatus UPlugViewObsolete::subviewAdded(EventHandlerCallRef next, EventRef event, void* data) {
    auto* self = static_cast<UPlugViewObsolete*>(data);
    HIViewRef subview = nullptr;
    if (GetEventParameter(event, kEventParamControlSubview, typeControlRef, nullptr, sizeof subview,
                          nullptr, &subview) == noErr)
        self->plugHIView = subview;
    return CallNextEventHandler(next, event);
}

OSStatus UPlugViewObsolete::mouseDown(EventHandlerCallRef next, EventRef event, void* data) {
    auto* self = static_cast<UPlugViewObsolete*>(data);
    WindowRef window = nullptr;
    GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr,
                      &window);
    // An event without a window parameter falls back to the window the plug-in's HIView sits in.
    if (!window)
        window = HIViewGetWindow(self->plugHIView);
    HIViewRef hit = nullptr;
    if (window && HIViewGetViewForMouseEvent(HIViewGetRoot(window), event, &hit) == noErr && hit &&
        hit == self->plugHIView) {
        // A click on the plug-in's own HIView moves the framework focus here. The event is still
        // passed on below, so the plug-in gets its click too.
        UDesktop::instance()->releaseTemporaryFocus(self->getWindow());
        self->takeFocus();
    }
    return CallNextEventHandler(next, event);
}

void UPlugViewObsolete::attached(UView* newParent) {
    Second second(plugView);
    UWindow* window = getWindow();
    // The frame is set before plugView->attached, so the plug-in already has it when it builds its
    // view.
    if (second)
        second->setPlugFrame(this);
    // The plug-in's view takes the window's focus when nothing has it, for
    // either generation of plug-in.
    if (window && !window->getFocusView())
        window->setFocusView(this);
    void* native = window ? window->getNativeWindow() : nullptr;
    // The plug-in's HIView is looked for only in a Carbon window, whose
    // native window is a WindowRef.
    CarbonWindow* carbon = second ? CarbonWindow::ofWindow(window) : nullptr;
    if (!carbon) {
        plugView->attached(native);
    } else {
        const Point origin = windowOrigin();
        auto ref = static_cast<WindowRef>(native);
        HIViewRef content = nullptr;
        EventHandlerRef watching = nullptr;
        if (HIViewFindByID(HIViewGetRoot(ref), kHIViewWindowContentID, &content) == noErr) {
            static const EventTypeSpec added[] = {
                {kEventClassControl, kEventControlAddedSubControl}};
            // Listens only around the plug-in's attached call, so controls added to the content
            // view later are not mistaken for the plug-in's.
            InstallEventHandler(HIViewGetEventTarget(content), &UPlugViewObsolete::subviewAdded, 1,
                                added, this, &watching);
        }
        plugView->attached(native);
        if (watching)
            RemoveEventHandler(watching);
        if (plugHIView) {
            HIRect shown{};
            HIViewGetFrame(plugHIView, &shown);
            // Moves by the difference between where the view is and where the HIView landed: with
            // the view at (30, 40) and the HIView at (10, 10), by (20, 30).
            HIViewMoveBy(plugHIView, float(origin.h) - float(shown.origin.x),
                         float(origin.v) - float(shown.origin.y));
            if (!mouseHandler) {
                static const EventTypeSpec press[] = {{kEventClassMouse, kEventMouseDown}};
                InstallEventHandler(GetWindowEventTarget(ref), &UPlugViewObsolete::mouseDown, 1,
                                    press, this, &mouseHandler);
            }
        }
    }
    // A second-generation plug-in view gives its size in any window.
    Rect size;
    // The size is asked for after attaching. The view keeps its top-left; with a parent the new
    // frame goes to it as a request, without one it is set directly.
    if (second && second->getSize(&size) == kPlugYes) {
        URect wanted(plugRectAt(frame.left, frame.top, size));
        if (!parent)
            UView::setFrame(wanted, true);
        else
            parent->onChildSizeRequest(this, wanted, true);
    }
    if (!idleReceiver)
        if (UController* controller = UController::peekInstance()) {
            controller->addIdleReceiver(this);
            idleReceiver = true;
        }
    UView::attached(newParent);
}

void UPlugViewObsolete::removed(UView* oldParent) {
    // Idle passes end first, so that no "Idle" reaches the plug-in once it has been told it is
    // removed.
    if (idleReceiver) {
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
        idleReceiver = false;
    }
    plugView->removed();
    if (Second second(plugView); second)
        second->setPlugFrame(nullptr);
    // The handler compares clicks with plugHIView, so it goes before that is cleared; a later
    // attached installs it anew.
    if (mouseHandler && plugHIView) {
        RemoveEventHandler(mouseHandler);
        mouseHandler = nullptr;
    }
    plugHIView = nullptr;
    UView::removed(oldParent);
}

void UPlugViewObsolete::onSizeChanged(const URect& oldBounds) {
    UView::onSizeChanged(oldBounds);
    if (plugHIView && Second(plugView)) {
        const Point origin = windowOrigin();
        HIRect shown{};
        HIViewGetFrame(plugHIView, &shown);
        // The HIView is placed again only when its origin, cut to whole numbers, differs from the
        // view's. A change of size alone reaches the plug-in through onSize below.
        if (int32(shown.origin.x) != origin.h || int32(shown.origin.y) != origin.v) {
            HIRect placed = CGRectMake(origin.h, origin.v, frame.getWidth(), frame.getHeight());
            HIViewSetFrame(plugHIView, &placed);
        }
    }
    Rect size(bounds);
    plugView->onSize(&size);
}

bool UPlugViewObsolete::setFrame(const URect& newFrame, bool redraw) {
    if (resizing)
        return true;
    return UView::setFrame(newFrame, redraw);
}

int32 UPlugViewObsolete::resizePlugView(IPlugViewObsolete* view, const Rect* rect) {
    // Answers 1 for another view, a missing rect or a request made from within a running resize.
    // The flag is passed by reference, and setFrame ignores calls while it is set.
    if (view != plugView || !rect || resizing)
        return 1;
    return resizeForPlugIn(*this, *rect, resizing);
}

// --- UHostPlugViewObsolete ----------------------------------------------------------

UHostPlugViewObsolete::UHostPlugViewObsolete(UView* view) : view(view) {}

UHostPlugViewObsolete::~UHostPlugViewObsolete() {
    // Done while the view is still held, since removed takes it back out of the child window.
    if (childWindow)
        removed();
    if (frame)
        frame->dropReference();
    if (view)
        view->dropReference();
}

int32 UHostPlugViewObsolete::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPlugViewObsolete>(this, iid, obj) ||
        supplyInterface<IPlugView2Obsolete>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

UView* UHostPlugViewObsolete::takeView() {
    UView* taken = view;
    view = nullptr;
    return taken;
}

int32 UHostPlugViewObsolete::attached(void* nativeWindow) {
    // Answers 4 when already attached or when takeView has emptied the object.
    if (childWindow || !view)
        return 4;
    view->setAttachFlags(UView::kAttachAll);
    childWindow = new UChildWindow(nativeWindow, view->getFrame(), 0, "");
    // The child window gets a reference of its own, which removed drops once removeView has given
    // the view back; the object's own one stays for takeView or the destructor.
    view->addReference();
    childWindow->addView(view);
    // Kept for this object, so that the window can still be used in removed until the drop after
    // closeWindow.
    childWindow->addReference();
    childWindow->open();
    return 0;
}

int32 UHostPlugViewObsolete::removed() {
    if (!childWindow)
        return 4;
    UChildWindow* window = childWindow;
    // Cleared before the window closes, so that a call arriving meanwhile finds nothing attached
    // and answers 4.
    childWindow = nullptr;
    if (view && window->removeView(view))
        view->dropReference();
    window->closeWindow();
    window->dropReference();
    return 0;
}

int32 UHostPlugViewObsolete::onKeyDown(char character, uint8 virtualKey, uint8 modifiers) {
    if (!childWindow)
        return 1;
    // The cast through uint8 keeps characters above 127 from being sign-extended: a char of -23
    // becomes 0x00E9, not 0xFFE9.
    return childWindow->onKeyDown(UKeyCode(char16(uint8(character)), virtualKey, modifiers)) ? 0
                                                                                             : 1;
}

int32 UHostPlugViewObsolete::onKeyUp(char character, uint8 virtualKey, uint8 modifiers) {
    if (!childWindow)
        return 1;
    return childWindow->onKeyUp(UKeyCode(char16(uint8(character)), virtualKey, modifiers)) ? 0 : 1;
}

int32 UHostPlugViewObsolete::onSize(const Rect* rect) {
    if (!rect)
        return 2;
    if (!childWindow)
        return 4;
    // The rect is used with its position, so the host can move the child window as well as size
    // it.
    childWindow->setFrame(URect(*rect), true);
    return 0;
}

int32 UHostPlugViewObsolete::onFocus(bool state) {
    if (!childWindow)
        return 4;
    if (state)
        childWindow->onFocus();
    else
        childWindow->onLooseFocus();
    return 0;
}

int32 UHostPlugViewObsolete::getSize(Rect* size) {
    if (!childWindow && !view)
        return 4;
    if (!size)
        return 2;
    // After takeView the open child window still tells the size. Only the extent is reported: a
    // frame from (10, 20) to (310, 220) gives (0, 0, 300, 200).
    const URect& shown = view ? view->getFrame() : childWindow->getFrame();
    *size = Rect(0, 0, shown.getWidth(), shown.getHeight());
    return 0;
}

int32 UHostPlugViewObsolete::setPlugFrame(IPlugFrameObsolete* newFrame) {
    // The new frame is referenced before the old one is dropped, so setting the same frame again
    // cannot free it in between. Null just lets go of the old one.
    if (newFrame)
        newFrame->addReference();
    if (frame)
        frame->dropReference();
    frame = newFrame;
    return 0;
}

}  // namespace Kestrovan
