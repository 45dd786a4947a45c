/*
 * Hosts a plug-in's HIView inside a Carbon window. A new wrapper waits with a handler on the
 * content view. The first subview added there is taken as the plug-in's, and handleEvent then
 * replaces that handler with one for the window showing and enters the wrapper in gInstances. The
 * first wrapper in that list installs the shared mouse handler, and the last to leave removes it.
 * setViewRect may come before the plug-in's view does, since the rectangle is kept and applied
 * when the window is about to be shown.
 */
#include "frame/mac/plugin/carbonplugviewwrapper.h"

#include <algorithm>

#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/plugin/umacpoint.h"
#include "frame/mac/plugin/uplugview.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Built at start-up, gone at exit; main thread only.
std::vector<CarbonPlugViewWrapper*> gInstances;
// Set only while gInstances has entries. handleEvent and the destructor keep the two in step.
EventHandlerRef gMouseHandler = nullptr;

// Edges become origin and size: (10, 20, 110, 70) gives origin (10, 20) and size 100 x 50.
HIRect hiRect(const URect& r) {
    return CGRectMake(r.left, r.top, r.getWidth(), r.getHeight());
}

}  // namespace

const std::vector<CarbonPlugViewWrapper*>& CarbonPlugViewWrapper::getInstances() {
    return gInstances;
}

bool CarbonPlugViewWrapper::hasMouseHandler() {
    return gMouseHandler != nullptr;
}

CarbonPlugViewWrapper::CarbonPlugViewWrapper(UPlugView* view) : hostView(view) {
    UWindow* frameworkWindow = view ? view->getWindow() : nullptr;
    window = frameworkWindow ? static_cast<WindowRef>(frameworkWindow->getNativeWindow()) : nullptr;
    HIViewRef content = nullptr;
    // Without a window or content view no handler is installed. controlHandler stays null, so
    // isWaiting is false and the wrapper never enters gInstances.
    if (!window ||
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content) != noErr ||
        !content)
        return;
    static const EventTypeSpec added[] = {{kEventClassControl, kEventControlAddedSubControl}};
    // The handler gets this as a plain pointer without a reference, so it must be removed before
    // the wrapper is gone.
    InstallEventHandler(HIViewGetEventTarget(content), &CarbonPlugViewWrapper::handleEvent, 1,
                        added, this, &controlHandler);
}

// Reached through dropReference. Both event handlers hold a pointer to this object and have to go
// first.
CarbonPlugViewWrapper::~CarbonPlugViewWrapper() {
    if (controlHandler)
        RemoveEventHandler(controlHandler);
    if (showingHandler)
        RemoveEventHandler(showingHandler);
    auto found = std::find(gInstances.begin(), gInstances.end(), this);
    // A wrapper whose subview never came is not in the list, and it must not touch the shared
    // handler.
    if (found != gInstances.end()) {
        gInstances.erase(found);
        if (gInstances.empty() && gMouseHandler) {
            RemoveEventHandler(gMouseHandler);
            // Cleared so that hasMouseHandler answers correctly and a later first wrapper starts
            // from null.
            gMouseHandler = nullptr;
        }
    }
}

int32 CarbonPlugViewWrapper::getInterface(const FUID& iid, void** obj) {
    if (iid == FUnknown::iid) {
        addReference();
        *obj = static_cast<FUnknown*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32 CarbonPlugViewWrapper::addReference() {
    return ++references;
}

int32 CarbonPlugViewWrapper::dropReference() {
    // The count is kept in a local because the member is gone after the delete.
    const int32 left = --references;
    if (left == 0)
        delete this;
    return left;
}

int32 CarbonPlugViewWrapper::setViewRect(const Rect* r) {
    // A null rectangle is refused with 2, and the stored one stays in force.
    if (!r)
        return 2;
    rect = URect(*r);
    applyRect();
    return 0;
}

void CarbonPlugViewWrapper::applyRect() {
    // The plug-in's view is not known yet. The rectangle waits in rect for the window-showing
    // event or the next setViewRect.
    if (!plugHIView)
        return;
    HIRect frame = hiRect(rect);
    HIViewSetFrame(plugHIView, &frame);
}

// Serves both handlers of a wrapper, telling them apart by event class and kind.
OSStatus CarbonPlugViewWrapper::handleEvent(EventHandlerCallRef, EventRef event, void* data) {
    auto* self = static_cast<CarbonPlugViewWrapper*>(data);
    if (GetEventClass(event) == kEventClassControl &&
        GetEventKind(event) == kEventControlAddedSubControl) {
        HIViewRef subview = nullptr;
        if (GetEventParameter(event, kEventParamControlSubview, typeControlRef, nullptr,
                              sizeof subview, nullptr, &subview) != noErr ||
            !subview)
            return noErr;
        self->plugHIView = subview;
        // Watching ends with the first subview, so one added later is not mistaken for the
        // plug-in's view. Clearing the field also keeps the destructor from removing the handler
        // twice.
        RemoveEventHandler(self->controlHandler);
        self->controlHandler = nullptr;
        static const EventTypeSpec showing[] = {{kEventClassWindow, kEventWindowShowing}};
        if (WindowRef subviewWindow = HIViewGetWindow(subview))
            InstallEventHandler(GetWindowEventTarget(subviewWindow),
                                &CarbonPlugViewWrapper::handleEvent, 1, showing, self,
                                &self->showingHandler);
        gInstances.push_back(self);
        // A size of 1 right after the push means the list was empty, so the mouse handler is
        // installed once however many wrappers follow.
        if (gInstances.size() == 1) {
            static const EventTypeSpec mouse[] = {{kEventClassMouse, kEventMouseDown},
                                                  {kEventClassMouse, kEventMouseMoved},
                                                  {kEventClassMouse, kEventMouseDragged}};
            InstallEventHandler(GetEventDispatcherTarget(), &CarbonPlugViewWrapper::handleMouse, 3,
                                mouse, nullptr, &gMouseHandler);
        }
    } else if (GetEventClass(event) == kEventClassWindow &&
               GetEventKind(event) == kEventWindowShowing) {
        // Puts the view at the stored rectangle, whatever frame it has by now.
        self->applyRect();
    }
    return noErr;
}

// Watches mouse events for all wrappers at once. It ends in CallNextEventHandler on every path, so
// the event still takes its normal course.
OSStatus CarbonPlugViewWrapper::handleMouse(EventHandlerCallRef next, EventRef event, void*) {
    const UInt32 kind = GetEventKind(event);
    WindowRef eventWindow = nullptr;
    GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof eventWindow,
                      nullptr, &eventWindow);
    CarbonPlugViewWrapper* hitWrapper = nullptr;
    HIViewRef hit = nullptr;
    for (CarbonPlugViewWrapper* wrapper : gInstances) {
        // An event without a window leaves eventWindow null and matches no wrapper, not even one
        // whose own window is null.
        if (!eventWindow || wrapper->window != eventWindow)
            continue;
        if (HIViewGetViewForMouseEvent(HIViewGetRoot(eventWindow), event, &hit) == noErr && hit) {
            hitWrapper = wrapper;
            break;
        }
    }
    UWindow* frameworkWindow = hitWrapper ? hitWrapper->hostView->getWindow() : nullptr;
    CarbonWindow* carbon = CarbonWindow::ofWindow(frameworkWindow);
    HIViewRef ownView = carbon ? carbon->getRootView() : nullptr;
    // A hit on the framework window's own root view is not over a foreign view, so nothing is
    // forwarded for it.
    if (hitWrapper && hit && hit != ownView) {
        if (kind == kEventMouseDown) {
            // The press may land on a control nested in the plug-in's view, so the walk goes up
            // the superviews until it meets that view. Ending at null means the press was
            // elsewhere, and the focus stays where it is.
            HIViewRef inside = hit;
            while (inside && inside != hitWrapper->plugHIView) inside = HIViewGetSuperview(inside);
            if (inside) {
                UDesktop::instance()->releaseTemporaryFocus(frameworkWindow);
                hitWrapper->hostView->takeFocus();
            }
        } else if (frameworkWindow) {
            HIPoint where{0, 0};
            GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where,
                              nullptr, &where);
            // Into the framework window's own view; a window without one
            // (not compositing) counts from its content area.
            if (ownView)
                HIPointConvert(&where, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceView,
                               ownView);
            else
                HIPointConvert(&where, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceWindow,
                               eventWindow);
            // Stays 0 when the event carries no button, as in a plain move, and buttons is then 0
            // too.
            uint16_t button = 0;
            GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr,
                              sizeof button, nullptr, &button);
            UInt32 keys = 0;
            GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof keys,
                              nullptr, &keys);
            int16 buttons = 0;
            // Carbon numbers the buttons primary 1, secondary 2, tertiary 3, which become the bits
            // 1, 4 and 2. Control with the primary button counts as the secondary one and gives 4.
            if (button == 1)
                buttons = (keys & controlKey) ? 4 : 1;
            else if (button == 2)
                buttons = 4;
            else if (button == 3)
                buttons = 2;
            // The keys add up as bits: shift with command gives 1 + 4 = 5. A control-click has
            // buttons 4 and still carries the control bit 8.
            int32 modifiers = 0;
            if (keys & shiftKey)
                modifiers |= 1;
            if (keys & optionKey)
                modifiers |= 2;
            if (keys & cmdKey)
                modifiers |= 4;
            if (keys & controlKey)
                modifiers |= 8;
            UMacPoint point(int32(where.x), int32(where.y));
            frameworkWindow->handleMouseEvent(0, point, buttons, modifiers);
        }
    }
    return CallNextEventHandler(next, event);
}

}  // namespace Kestrovan
