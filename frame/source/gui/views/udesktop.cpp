/*
 * Keeps the windows in front-to-back order, tracks which view has the focus, which window has the
 * mouse and which cursor shows, and answers questions about screens. Windows report opening,
 * activation and closing here, and searches walk the order from the front. Windows, views and
 * cursor owners are followed by bare pointers, so they must be reported through windowClosed,
 * forgetWindow or forgetView before they are destroyed. Since a call into one window may close
 * another, broadcasts, close requests and idle calls work on copies and check membership again.
 * Screens and cursors are reached through services, with fallbacks where none is installed.
 */
#include "gui/views/udesktop.h"

#include <algorithm>

#include "base/classfactory.h"
#include "base/istring.h"
#include "components/fmessage.h"
#include "containers/cmassociation.h"
#include "containers/cmdlinkedlist.h"
#include "containers/cmmacrofilter.h"
#include "containers/cmstack.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/values/idatasource.h"
#include "gui/values/ivalue.h"
#include "gui/values/uvalue.h"
#include "gui/values/uvalueguard.h"
#include "gui/views/ucursor.h"
#include "gui/views/udragpack.h"
#include "gui/views/ufocusnavigator.h"
#include "gui/views/upopupwindow.h"
#include "gui/views/uscreen.h"
#include "gui/views/utooltip.h"
#include "gui/views/uwindowfilters.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// A component obtains the desktop from the class factory by any of its three
// interface identifiers.
MetaClass gDesktopClass(nullptr, &UDesktop::createDesktopInterface, IDesktop::iid.bytes());
MetaClass gDesktop2Class(nullptr, &UDesktop::createDesktopInterface, IDesktop2::iid.bytes());
MetaClass gDesktop3Class(nullptr, &UDesktop::createDesktopInterface, IDesktop3::iid.bytes());

// The order stores windows as CmObject pointers. Both helpers go through UView, so the same window
// gives the same pointer each time and can be compared by identity.
UWindow* asWindow(CmObject* object) {
    return static_cast<UWindow*>(static_cast<UView*>(object));
}

CmObject* asObject(UWindow* window) {
    return static_cast<CmObject*>(static_cast<UView*>(window));
}

// Each remove() takes out one occurrence; the loop ends when none is left.
void removeEvery(CmLinkedList& list, CmObject* element) {
    while (list.remove(element)) {
    }
}

}  // namespace

// --- Life ------------------------------------------------------------------------------

UDesktop::UDesktop(CloneTag) {
    // Neither list holds references while the desktop lives. The destructor turns the window order
    // into an owner just before emptying it.
    windowOrder.setOwnership(CmContainer::kPointsOnly);
    idleViews.setOwnership(CmContainer::kPointsOnly);
}

// Unlike a clone, a desktop made this way becomes the current one at once, and takes its frame
// from the platform if that can tell it.
UDesktop::UDesktop() : UDesktop(CloneTag{}) {
    updateFrame();
    current = this;
}

UDesktop::~UDesktop() {
    // Both pointers are cleared first, so that instance() does not hand out this desktop while its
    // windows go.
    if (current == this)
        current = nullptr;
    if (made == this)
        made = nullptr;
    // The windows still open go with the desktop.
    windowOrder.setOwnership(CmContainer::kOwns);
    windowOrder.removeAll();
    // The stacked entries, the cursor and the wait cursor each hold a reference of their own, so
    // each is released separately.
    dropCursorStack();
    release(cursor);
    cursor = nullptr;
    cursorOwner = nullptr;
    release(waitCursor);
    waitCursor = nullptr;
    idleViews.removeAll();
}

// current is the desktop in use, made the one created here on demand. Suppose instance() makes A,
// and then a desktop B is constructed and becomes current: when B goes, current is null, and the
// next call returns A instead of making a third.
UDesktop* UDesktop::instance() {
    if (current)
        return current;
    // The desktop made here comes back when one made meanwhile went.
    if (made)
        current = made;
    else
        made = new UDesktop;
    // After a creation above, the constructor has already set current.
    return current;
}

// Drops one reference only. The destructor clears the pointers, so a desktop still held elsewhere
// stays current.
void UDesktop::releaseInstance() {
    if (current)
        current->dropReference();
}

// Hands out the existing desktop with a reference for the caller. It never creates one, so a
// component gets null while there is no current desktop.
FObject* UDesktop::createDesktopInterface() {
    if (!current)
        return nullptr;
    current->addReference();
    return current;
}

CmObject* UDesktop::clone() const {
    // The tag constructor keeps the copy from becoming the current desktop and from asking the
    // platform for a frame.
    auto* copy = new UDesktop(CloneTag{});
    copy->setWindowState(getWindowState(), true);
    // Views and windows that the desktop follows without holding them (the
    // focus views, the active, mouse and tracking windows, the idle views,
    // the cursor's owner) tell only this desktop when they go: the copy
    // starts without them, so it never calls one that is gone.
    //
    // The copy releases the windows of its order when it goes: it holds
    // references of its own, and so to its cursors.
    for (int32 i = 0; i < windowOrder.getCount(); i++) {
        CmObject* window = windowOrder.at(i);
        window->addReference();
        copy->windowOrder.append(window);
    }
    copy->modalCount = modalCount;
    hold(cursor);
    copy->cursor = cursor;
    hold(waitCursor);
    copy->waitCursor = waitCursor;
    copy->desktopFrame = desktopFrame;
    copy->frame = frame;
    copy->bounds = bounds;
    copy->mouseCursorShown = mouseCursorShown;
    copy->active = active;
    copy->windowChanges = windowChanges;
    return asObject(copy);
}

int32 UDesktop::getInterface(const FUID& iid, void** obj) {
    // All three identifiers are answered with the same IDesktop3 pointer, and the reference added
    // belongs to the caller.
    if (iid == IDesktop::iid || iid == IDesktop2::iid || iid == IDesktop3::iid) {
        addReference();
        *obj = static_cast<IDesktop3*>(this);
        return kResultOk;
    }
    return FObject::getInterface(iid, obj);
}

UScreen* UDesktop::getScreen(Point& offset) {
    offset = Point(0, 0);
    return new UScreen(static_cast<UView*>(this));
}

// --- Broadcast --------------------------------------------------------------------------

int32 UDesktop::handleMessage(FMessage& message) {
    // Iterates over a copy because a receiver may open, close or reorder windows. A window opened
    // during the broadcast does not get the message.
    std::vector<UWindow*> copy = getWindows();
    for (UWindow* window : copy) {
        if (!windowOrder.containsIdentical(asObject(window)))
            continue;  // closed by an earlier receiver
        // Keeps the window alive if its own handler closes it.
        window->addReference();
        window->handleMessage(message);
        window->dropReference();
    }
    return 1;
}

// --- Window order ------------------------------------------------------------------------

std::vector<UWindow*> UDesktop::getWindows() const {
    // These are bare pointers without references: a caller that calls into windows must check that
    // the next one is still in the order before using it.
    std::vector<UWindow*> windows;
    windows.reserve(size_t(windowOrder.getCount()));
    for (int32 i = 0; i < windowOrder.getCount(); i++)
        windows.push_back(asWindow(windowOrder.at(i)));
    return windows;
}

void UDesktop::addWindow(UWindow* window) {
    if (!window)
        return;
    // A document or document-like window coming to the front takes the focus from the front
    // document window. Other types, such as panels, leave it alone.
    int32 type = window->getWindowType();
    if (type == kDocumentWindow || type == kDocumentLikeWindow)
        if (UWindow* front = findWindowByType(kDocumentWindow); front && front != window) {
            UToolTipCollection::hide();
            front->onLooseFocus();
        }
    // A window is in the order once: a second report moves it to the front.
    removeEvery(windowOrder, asObject(window));
    windowOrder.prepend(asObject(window));
}

bool UDesktop::windowClosed(UWindow* window) {
    if (!window)
        return true;
    // The window is still in the order while it gives up the focus.
    window->onLooseFocus();
    removeEvery(windowOrder, asObject(window));
    // While closeAllWindows runs, only the order is kept up and the steps below are skipped.
    if (isClosingAllWindows())
        return true;
    // Only noted here; the next onIdle reads the flag and brings the front document window
    // forward.
    if (window->getWindowType() == kDocumentWindow)
        setWindowState(kDocumentWindowClosed, true);
    if (mouseWindow == window)
        mouseWindow = nullptr;
    if (trackingWindow == window)
        trackingWindow = nullptr;
    // The focus views are bare pointers, so those inside the closing window are forgotten with it.
    if (appFocusView && inWindow(appFocusView, window))
        appFocusView = nullptr;
    if (temporaryFocusView && inWindow(temporaryFocusView, window))
        temporaryFocusView = nullptr;
    return true;
}

// Calls nothing on the window itself, unlike windowClosed, which makes it lose the focus and asks
// for its type.
void UDesktop::forgetWindow(UWindow* window) {
    if (!window)
        return;
    removeEvery(windowOrder, asObject(window));
    if (activeWindow == window)
        activeWindow = nullptr;
    if (mouseWindow == window)
        mouseWindow = nullptr;
    if (trackingWindow == window)
        trackingWindow = nullptr;
}

// A window not yet in the order is entered by this as well; one already at the front is left as it
// is.
void UDesktop::bringWindowToFront(UWindow* window) {
    if (!window || windowOrder.at(0) == asObject(window))
        return;
    removeEvery(windowOrder, asObject(window));
    windowOrder.prepend(asObject(window));
}

void UDesktop::sendWindowToBack(UWindow* window) {
    int32 count = windowOrder.getCount();
    // The count is checked first because the last index of an empty order would be -1.
    if (!window || (count > 0 && windowOrder.at(count - 1) == asObject(window)))
        return;
    removeEvery(windowOrder, asObject(window));
    windowOrder.append(asObject(window));
}

bool UDesktop::isWindowInFrontList(UWindow* window) const {
    return window && windowOrder.containsIdentical(asObject(window));
}

// Asks the window itself, then its controller, then its child windows in the same way. The first
// refusal ends the asking, so the windows after it are not asked. A controller refuses by
// answering MsgCloseRequest with -1.
bool UDesktop::asksToClose(UWindow* window) {
    if (!window->canClose())
        return false;
    if (window->getController() && window->notifyController("MsgCloseRequest", true) == -1)
        return false;
    std::vector<UWindow*> children = window->getChildWindows();
    return std::all_of(children.begin(), children.end(), asksToClose);
}

// Only asks; the closing is up to the caller. A single refusal makes the whole request fail.
bool UDesktop::requestClose() {
    if (!canClose())
        return false;
    if (getController() && notifyController("MsgCloseRequest", true) == -1)
        return false;
    // The desktop's child windows, then every window of the order.
    std::vector<UWindow*> asked = getChildWindows();
    for (UWindow* window : getWindows()) asked.push_back(window);
    for (UWindow* window : asked) {
        // Answering may close other windows. Until a pointer is found again among the children or
        // in the order, it is only compared, not used.
        const std::vector<UWindow*>& children = getChildWindows();
        if (!isWindowInFrontList(window) &&
            std::find(children.begin(), children.end(), window) == children.end())
            continue;  // closed meanwhile
        // The window may close during its own question; the reference keeps it valid until the
        // answer is in.
        window->addReference();
        bool agrees = asksToClose(window);
        window->dropReference();
        if (!agrees)
            return false;
    }
    return true;
}

bool UDesktop::closeAllWindows() {
    // Set before the asking, so windowClosed already sees it for windows that close while being
    // asked. It is taken back on a refusal only; after success it stays set.
    setWindowState(kClosingAllWindows, true);
    if (!requestClose()) {
        setWindowState(kClosingAllWindows, false);
        return false;
    }
    while (!windowOrder.isEmpty()) {
        // After closeWindow() this pointer is only compared, since the window may be gone by then.
        CmObject* front = windowOrder.at(0);
        asWindow(front)->closeWindow();
        // A window that stayed at the head is taken out, so the loop ends.
        if (!windowOrder.isEmpty() && windowOrder.at(0) == front)
            windowOrder.removeFirst();
    }
    return true;
}

bool UDesktop::closeWindowsOfClass(const char* className) {
    bool closed = false;
    // The limit ends the loop when a window does not close and is found again each time. The
    // search starts afresh every turn because closing one window may change the order.
    for (int32 i = 0; i < kMaxClassCloses; i++) {
        UWindow* window = findWindowByModel(className, nullptr);
        if (!window)
            break;
        window->closeWindow();
        closed = true;
    }
    return closed;
}

void UDesktop::setMouseWindow(UWindow* window) {
    mouseWindow = window;
}

void UDesktop::setTrackingWindow(UWindow* window) {
    if (window == trackingWindow)
        return;
    // The old window gives up the capture before the new one takes it, so the release cannot undo
    // the new capture.
    if (trackingWindow && trackingWindow->getPlatformWindow())
        trackingWindow->getPlatformWindow()->setMouseCapture(false);
    if (window && window->getPlatformWindow())
        window->getPlatformWindow()->setMouseCapture(true);
    trackingWindow = window;
    if (window && mouseWindow && mouseWindow != window) {
        // The window the mouse is in gets its mouse-leave event.
        UWindow* left = mouseWindow;
        left->handleMouseEvent(UWindow::kMouseLeave, Point(0, 0), 0, UController::getKeyModifiers());
        // The handler may itself have set another mouse window, which must be kept.
        if (mouseWindow == left)
            mouseWindow = nullptr;
    }
}

// The order of steps matters: a popup holding the mouse loses activation first, then the focus
// moves, and only then is the active window recorded. Popup and full-screen windows can take the
// focus but are not recorded as active.
void UDesktop::setActiveWindowEx(UWindow* window, bool activate) {
    if (!window)
        return;
    if (activate)
        captureLosesActivation(window);
    if (activate && !(getWindowState() & kFocusSuspended))
        updateFocus(window);
    if (window->isOfClass("UPopupWindow", true) || window->isOfClass("UFullScreenWindow", true))
        return;
    activeWindow = activate ? window : nullptr;
}

void UDesktop::captureLosesActivation(UWindow* activated) {
    // A popup that holds the mouse is the window the user works in, though
    // the platform never activated it: it loses activation when another
    // window of the program, or another program, is activated.
    UWindow* popup = trackingWindow;
    if (!popup || !popup->isOfClass(UPopupWindow::kClassName, true) ||
        !(popup->getWindowState() & UPopupWindow::kCloseOnDeactivate))
        return;
    // Walks from the activated window up through its parents. Activating the popup itself or a
    // window nested in it leaves the popup alone; with null, as when the whole program loses
    // activation, the loop does not run and the popup is told.
    for (UWindow* inside = activated; inside; inside = inside->getParentWindow())
        if (inside == popup)
            return;
    popup->onActivate(false);
}

// --- Searches ------------------------------------------------------------------------------

UWindow* UDesktop::findWindow(CmObjectFilter& filter) const {
    // Goes front to back, so of several matches the frontmost wins; the searches built on this
    // rely on it to find the front window of a type.
    for (int32 i = 0; i < windowOrder.getCount(); i++)
        if (CmObject* window = windowOrder.at(i); filter.accept(window))
            return asWindow(window);
    return nullptr;
}

bool UDesktop::collectWindows(CmObjectFilter& filter, CmContainer& container) const {
    bool added = false;
    // add() stands left of the ||, so it still runs for each match once something was added.
    for (UWindow* window : getWindows())
        if (filter.accept(asObject(window)))
            added = container.add(asObject(window)) || added;
    return added;
}

UWindow* UDesktop::findWindowByType(int32 type) const {
    UWindowTypeFilter filter(type);
    return findWindow(filter);
}

UWindow* UDesktop::findWindowByTitle(const ConstString& title) const {
    if (!title.chars16())
        return nullptr;
    UViewTitleFilter filter(title.chars16());
    return findWindow(filter);
}

UWindow* UDesktop::findWindowByController(IController* controller) const {
    UWindowControllerFilter filter(controller);
    return findWindow(filter);
}

UWindow* UDesktop::findWindowByControllerId(const char* className) const {
    UControllerIdFilter filter(className);
    return findWindow(filter);
}

bool UDesktop::collectWindowsByControllerId(const char* className, CmContainer& container) const {
    UControllerIdFilter filter(className);
    return collectWindows(filter, container);
}

bool UDesktop::collectWindowsByClass(const char* className, CmContainer& container) const {
    UWindowClassFilter filter(className);
    return collectWindows(filter, container);
}

namespace {

// The windows of the class whose model is the object (kModel), or whose
// models hold it (kModels).
class ClassAndModelFilter : public CmObjectFilter {
public:
    ClassAndModelFilter(const char* className, CmObject* model, const char* attribute)
        : byClass(className), byModel(model, attribute) {}
    bool accept(CmObject* object) override {
        // The class is tested first, so the model filter is asked only about windows of that
        // class.
        return byClass.accept(object) && byModel.accept(object);
    }

private:
    UWindowClassFilter byClass;
    UWindowModelFilter byModel;
};

}  // namespace

UWindow* UDesktop::findWindowByModel(const char* className, CmObject* model) const {
    ClassAndModelFilter filter(className, model, UWindowModelFilter::kModel);
    return findWindow(filter);
}

UWindow* UDesktop::findWindowByModels(const char* className, CmObject* models) const {
    ClassAndModelFilter filter(className, models, UWindowModelFilter::kModels);
    return findWindow(filter);
}

bool UDesktop::collectWindowsByModel(const char* className, CmObject* model,
                                     CmContainer& container) const {
    ClassAndModelFilter filter(className, model, UWindowModelFilter::kModel);
    return collectWindows(filter, container);
}

bool UDesktop::collectWindowsByModels(const char* className, CmObject* models,
                                      CmContainer& container) const {
    ClassAndModelFilter filter(className, models, UWindowModelFilter::kModels);
    return collectWindows(filter, container);
}

UWindow* UDesktop::findWindowByDefaultIdAndModel(const char* identifier, CmObject* model) const {
    UWindowDefaultIdFilter byId(identifier);
    UWindowModelFilter byModel(model, UWindowModelFilter::kModel);
    // The two filters are handed over by address. They are declared before the combination and so
    // outlive it.
    CmMacroFilter both(CmMacroFilter::kAll);
    both.addFilter(&byId);
    both.addFilter(&byModel);
    return findWindow(both);
}

// True for the frontmost window of its own type, even if windows of other types lie in front of
// it.
bool UDesktop::isFrontWindowOfType(UWindow* window) const {
    return window && findWindowByType(window->getWindowType()) == window;
}

IWindow* UDesktop::getFrontDocumentWindow() {
    UWindow* window = findWindowByType(kDocumentWindow);
    return window ? window->asIWindow() : nullptr;
}

IWindow* UDesktop::getFrontPanelWindow() {
    UWindow* window = findWindowByType(kPanel);
    return window ? window->asIWindow() : nullptr;
}

bool UDesktop::collectViewsOfClass(const char* className, CmDLinkedList& container,
                                   bool deep) const {
    // As in collectWindows, the call stands left of the ||, so every window is asked even after
    // one has found something.
    bool found = false;
    for (UWindow* window : getWindows())
        found = window->collectChildrenOfClass(className, container, deep) || found;
    return found;
}

// --- Focus ------------------------------------------------------------------------------------

bool UDesktop::inWindow(UView* view, UWindow* window) {
    return view->getWindow() == window;
}

// Moves the focus to the window's own focus view. The view that had it is undrawn and told first,
// then the new one is told and drawn. Each change is also sent as a message to the window passed
// in, with the view attached as "View".
void UDesktop::updateFocus(UWindow* window) {
    if ((getWindowState() & kFocusSuspended) || !window)
        return;
    window->onFocus();
    UView* newView = window->getFocusView();
    // window->onFocus() has run even so, but no view is told and no message sent when the focus
    // view stays the same.
    if (newView == appFocusView)
        return;
    UView* old = appFocusView;
    if (old && old->isWindowOpen()) {
        // Cleared before the old view is told, so code run from there no longer sees it as the
        // focus view.
        appFocusView = nullptr;
        old->drawFocus(false);
        old->onLooseFocus();
        FMessage lost("OnViewLooseFocus");
        lost.setObject("View", old, FMessage::kBorrow);
        window->handleMessage(lost);
    }
    // Set before the calls below, so the new view already counts as focused when it is told. A
    // window without a focus view leaves the desktop without one too.
    appFocusView = newView;
    if (!newView)
        return;
    newView->onFocus();
    FMessage taken("OnViewTakeFocus");
    taken.setObject("View", newView, FMessage::kBorrow);
    window->handleMessage(taken);
    if (!newView->isUpdateDeferred())
        newView->drawFocus(true);
}

void UDesktop::setFocusView(UView* view) {
    if (!view)
        return;
    // noFocus() is a marker that is compared and not used as a view: it clears the focus without
    // telling the view that had it. Null, by contrast, changes nothing.
    if (view == noFocus()) {
        if (temporaryFocusView == appFocusView)
            temporaryFocusView = nullptr;
        appFocusView = nullptr;
        return;
    }
    UWindow* window = view->getWindow();
    // The desktop is itself a window, and a view directly on it does not take the focus this way.
    if (!window || window == this)
        return;
    window->setFocusView(view);
    updateFocus(window);
}

void UDesktop::getCurrentPlatformCursor() {
    if (cursor)
        cursor->activate();
    else if (waitCursor)
        waitCursor->activate();
    else
        UCursor::setCursorByName("arrow");
}

// A null window releases the temporary focus wherever it is; otherwise the view must lie in that
// window.
void UDesktop::releaseTemporaryFocus(UWindow* window) {
    UView* view = temporaryFocusView;
    if (!view || (window && !inWindow(view, window)))
        return;
    view->onLooseFocus();
    if (appFocusView == view)
        appFocusView = nullptr;
    temporaryFocusView = nullptr;
}

// On loss of activation the focus view is remembered and the focus taken away through updateFocus,
// so the view and its window hear of it as for any other change. On return it is put back the same
// way.
bool UDesktop::onActivate(bool activate) {
    active = activate;
    if (!activate) {
        captureLosesActivation(nullptr);
        savedFocusView = appFocusView;
        if (savedFocusView)
            if (UWindow* window = savedFocusView->getWindow(); window && window != this) {
                // The qualified call runs UWindow's own version, whatever the window's class
                // overrides.
                window->UWindow::setFocusView(nullptr);
                updateFocus(window);
            }
        appFocusView = nullptr;
        return true;
    }
    // Taken out of the member first, so a saved view is restored once at most. A view that went
    // meanwhile and was reported is no longer here, because releaseCursorOwner clears it.
    UView* saved = savedFocusView;
    savedFocusView = nullptr;
    if (saved && saved->isOpen())
        if (UWindow* window = saved->getWindow(); window && window != this) {
            window->UWindow::setFocusView(saved);
            updateFocus(window);
        }
    return true;
}

bool UDesktop::handleFocusKey(const UKeyCode& key) {
    return UFocusTraversal::handleFocusKey(key);
}

bool UDesktop::advanceFocus(bool forward, bool controlsOnly, int32 mode) {
    return UFocusTraversal::advanceFocus(forward, controlsOnly, mode);
}

// Besides the cursor it clears each focus pointer to the object, which is why forgetView ends
// here. The object is only compared, not called.
void UDesktop::releaseCursorOwner(const CmObject* object) {
    if (!object)
        return;
    if (object == cursorOwner) {
        // The members are cleared and the arrow is shown before the old cursor is released, so it
        // is not destroyed while still on screen. Under a wait cursor nothing needs to be shown.
        UCursor* old = cursor;
        cursor = nullptr;
        cursorOwner = nullptr;
        if (old && !waitCursor)
            show(find("arrow"));
        release(old);
    }
    if (object == appFocusView)
        appFocusView = nullptr;
    if (object == savedFocusView)
        savedFocusView = nullptr;
    if (object == temporaryFocusView)
        temporaryFocusView = nullptr;
}

void UDesktop::forgetView(UView* view) {
    if (!view)
        return;
    // Every occurrence: a view that asked twice must not stay behind.
    removeEvery(idleViews, view);
    releaseCursorOwner(view);
}

// --- Mouse ---------------------------------------------------------------------------------------

bool UDesktop::getMousePosition(UPoint& point) {
    Point where;
    if (!getMousePosition(where))
        return false;
    point.h = where.h;
    point.v = where.v;
    return true;
}

// Yields screen coordinates. The window under the mouse is asked first and its local answer
// converted; without one, or if it cannot tell, the platform's event handler answers. The point
// counts only when the result is true.
bool UDesktop::getMousePosition(Point& point) {
    if (mouseWindow) {
        UPoint inside;
        if (mouseWindow->getMousePosition(inside)) {
            Point screen(inside.h, inside.v);
            mouseWindow->localToScreenPoint(screen);
            point = screen;
            return true;
        }
    }
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->getMouseLocation(point);
}

int32 UDesktop::getMousePositionXY(int32& x, int32& y) {
    Point where;
    // x and y stay untouched on failure.
    if (!getMousePosition(where))
        return kResultFalse;
    x = where.h;
    y = where.v;
    return kResultOk;
}

int32 UDesktop::setMousePosition(int32 x, int32 y) {
    moveMouseTo(UPoint(x, y));
    return kResultOk;
}

void UDesktop::moveMouseTo(const UPoint& where) {
    if (IPlatformEventHandler* handler = getPlatformEventHandler())
        handler->setMouseLocation(Point(where.h, where.v));
}

void UDesktop::showMouseCursor(bool shown) {
    // Remembered even without a service to carry it out; clone() copies it.
    mouseCursorShown = shown;
    if (cursorServices.setVisible)
        cursorServices.setVisible(shown);
}

// Looks among the views under the mouse for one that answers for that point. Even a true result
// may carry a null value, so callers check for it.
bool UDesktop::findValueUnderMouse(UValue** value, String& name, bool checkHit) {
    UPoint where;
    if (!mouseWindow || !mouseWindow->getMousePosition(where))
        return false;
    CmDLinkedList views;
    views.setOwnership(CmContainer::kPointsOnly);
    mouseWindow->collectViewsAt(where, views, true, nullptr);
    // Runs from the last collected view back to the first, and the first view that answers wins.
    for (int32 i = views.getCount() - 1; i >= 0; i--) {
        auto* view = static_cast<UView*>(views.at(i));
        // Each view expects the point in its own coordinates, so every turn starts again from the
        // window's point.
        Point local(where.h, where.v);
        view->windowToLocalPoint(local);
        UValue* found = nullptr;
        if (view->getValueAt(local, checkHit, found, name)) {
            if (value)
                *value = found;
            return true;
        }
    }
    return false;
}

namespace {

// The guard starts with one reference and the query adds one for the interface; dropping the first
// leaves the caller's. If the query fails, the drop lets the guard go and null is returned.
IValue2* guardOf(UValue* value) {
    auto* guard = new UValueGuard(value);
    IValue2* face = queryInterface<IValue2>(static_cast<CmObject*>(guard));
    guard->dropReference();
    return face;
}

}  // namespace

IValue2* UDesktop::getValueUnderMouse() {
    UValue* value = nullptr;
    String name;
    if (!findValueUnderMouse(&value, name, true) || !value)
        return nullptr;
    return guardOf(value);
}

int32 UDesktop::getValueUnderMouseEx(IValue2** out, IStringResult* name) {
    UValue* value = nullptr;
    String found;
    // A view may answer with a name but no value. The call then still succeeds and leaves *out as
    // it was, so the caller must set it beforehand.
    if (!findValueUnderMouse(&value, found, true))
        return kResultFalse;
    if (value && out)
        *out = guardOf(value);
    if (name)
        name->setText(found.chars8());
    return kResultOk;
}

// --- Drops on the desktop
// -------------------------------------------------------------------------

bool UDesktop::canOpenDroppedPaths(std::vector<FNPath>& paths) {
    UApplication* application = getApplication();
    if (!application)
        return false;
    // One path that can be opened is enough to accept the drag; openDroppedPaths then tries each
    // of them.
    for (FNPath& path : paths)
        if (application->canOpenFile(&path))
            return true;
    return false;
}

int32 UDesktop::openDroppedPaths(std::vector<FNPath>& paths) {
    UApplication* application = getApplication();
    // openFile stands left of the ||, so the remaining paths are tried even after one has opened.
    bool opened = false;
    if (application)
        for (FNPath& path : paths) opened = application->openFile(&path, 0) || opened;
    return opened ? 2 : 0;
}

// Copies the paths out of the pack, so the caller's list does not depend on it afterwards. Paths
// of other classes are skipped, and a pack that has no others counts as having none.
bool UDesktop::dragPaths(UDragPack* pack, std::vector<FNPath>& paths) {
    IDataSource* data = pack ? pack->getData() : nullptr;
    int32 count = data ? data->countPaths() : 0;
    for (int32 index = 0; index < count; index++) {
        FPath* path = data->getPath(index);
        if (path && path->isOfClass(FNPath::kClassName, true))
            paths.push_back(*static_cast<FNPath*>(path));
    }
    return !paths.empty();
}

bool UDesktop::onDragOver(const Point&, UDragPack* pack) {
    std::vector<FNPath> paths;
    return dragPaths(pack, paths) && canOpenDroppedPaths(paths);
}

int32 UDesktop::onDrop(const Point&, UDragPack* pack) {
    std::vector<FNPath> paths;
    return dragPaths(pack, paths) ? openDroppedPaths(paths) : 0;
}

// --- Cursors
// -----------------------------------------------------------------------------------------

UCursor* UDesktop::find(const char* name) {
    return cursorServices.find ? cursorServices.find(name) : nullptr;
}

void UDesktop::show(UCursor* shown) {
    if (shown && cursorServices.show)
        cursorServices.show(shown);
}

void UDesktop::showOrArrow(UCursor* shown, bool arrowForNone) {
    if (shown)
        show(shown);
    else if (arrowForNone)
        show(find("arrow"));
}

// hold and release pass over null and keepCursor(), a marker for leaving the cursor as it is. Each
// hold needs one matching release, or a cursor leaks or goes too early.
void UDesktop::hold(UCursor* held) {
    if (held && held != keepCursor() && cursorServices.reference)
        cursorServices.reference(held, true);
}

void UDesktop::release(UCursor* held) {
    if (held && held != keepCursor() && cursorServices.reference)
        cursorServices.reference(held, false);
}

bool UDesktop::setCursor(UCursor* newCursor, CmObject* owner) {
    if (newCursor == keepCursor())
        return false;
    UCursor* old = cursor;
    // The new cursor is held before the old one is released, so setting the same cursor again
    // cannot destroy it between the two.
    hold(newCursor);
    cursor = newCursor;
    // An owner is recorded only with a cursor; releaseCursorOwner uses it to take the cursor back
    // when the owner goes.
    cursorOwner = newCursor ? owner : nullptr;
    // While a wait cursor is on, the change is recorded but not shown. With no new cursor, the
    // arrow appears only if one was set before.
    if (!waitCursor)
        showOrArrow(newCursor, old != nullptr);
    release(old);
    return true;
}

void UDesktop::setWaitCursor(bool on, UCursor* with) {
    // Switching on twice counts as once, so a single switching off ends it.
    if (on == (waitCursor != nullptr))
        return;
    if (on) {
        UCursor* wait = with ? with : find("wait");
        if (!wait)
            return;
        hold(wait);
        waitCursor = wait;
        show(wait);
        return;
    }
    // On this path the argument is the cursor to show next, or null for the arrow. It is shown but
    // neither held nor stored.
    UCursor* old = waitCursor;
    waitCursor = nullptr;
    release(old);
    showOrArrow(with, true);
}

bool UDesktop::pushCursor(UCursor* newCursor, CmObject* owner) {
    auto* stack = static_cast<CmStack*>(getObject(kCursorStack, CmStack::kClassName));
    if (!stack) {
        // Made on the first push and kept as an attribute of the desktop, where popCursor and
        // dropCursorStack find it.
        stack = new CmStack;
        stack->setOwnership(CmContainer::kOwns);
        setObject(kCursorStack, stack, kOwn);
    }
    // The entry holds its own reference to the cursor while it is stacked.
    hold(cursor);
    // With A current, pushing B leaves A with the entry's reference alone, as setCursor gives up
    // the desktop's. popCursor later makes that reference the desktop's again and releases B, so
    // the counts balance.
    stack->push(new CmAssociation(cursor, cursorOwner));
    if (newCursor != keepCursor())
        setCursor(newCursor, owner);
    return true;
}

bool UDesktop::popCursor() {
    auto* stack = static_cast<CmStack*>(getObject(kCursorStack, CmStack::kClassName));
    if (!stack || stack->isEmpty())
        return false;
    CmObject* top = stack->pop();
    if (!top->isOfClass(CmAssociation::kClassName, true)) {
        top->dropReference();
        return false;
    }
    auto* entry = static_cast<CmAssociation*>(top);
    auto* saved = static_cast<UCursor*>(entry->getKey());
    if (saved != keepCursor()) {
        // Released last, after the saved cursor has taken its place in the member and, without a
        // wait cursor, on screen.
        UCursor* old = cursor;
        cursor = saved;  // the entry's reference passes on
        cursorOwner = entry->getValue();
        if (!waitCursor)
            showOrArrow(cursor, old != nullptr);
        release(old);
    }
    entry->dropReference();
    return true;
}

void UDesktop::dropCursorStack() {
    auto* stack = static_cast<CmStack*>(getObject(kCursorStack, CmStack::kClassName));
    if (!stack)
        return;
    // Relies on pop() returning null once the stack is empty. The cursor reference taken by
    // pushCursor is given back here, apart from the reference to the entry itself.
    while (CmObject* top = stack->pop()) {
        if (top->isOfClass(CmAssociation::kClassName, true))
            release(static_cast<UCursor*>(static_cast<CmAssociation*>(top)->getKey()));
        top->dropReference();
    }
}

int32 UDesktop::getCursorStackDepth() const {
    auto* stack = static_cast<CmStack*>(getObject(kCursorStack, CmStack::kClassName));
    return stack ? stack->getCount() : 0;
}

void UDesktop::restoreCursor() {
    if (cursor)
        show(cursor);
    else if (waitCursor)
        show(waitCursor);
    else
        show(find("arrow"));
}

// --- Idle
// ----------------------------------------------------------------------------------------------

void UDesktop::setIdleView(UView* view, bool wants) {
    if (!view)
        return;
    // A request appends an entry and a withdrawal removes one, so a view that asked twice must
    // withdraw twice; forgetView takes out all of them.
    if (wants)
        idleViews.append(view);
    else
        idleViews.remove(view);
}

bool UDesktop::wantsIdle(const UView* view) const {
    return idleViews.containsIdentical(view);
}

void UDesktop::onIdle() {
    // Over a copy: a view may ask or stop asking for idle calls meanwhile;
    // each one still asking when its turn comes gets its call.
    std::vector<UView*> views;
    for (int32 i = 0; i < idleViews.getCount(); i++)
        views.push_back(static_cast<UView*>(idleViews.at(i)));
    for (UView* view : views)
        if (idleViews.containsIdentical(view))
            view->onIdle();
    if (getWindowState() & kDocumentWindowClosed) {
        // Cleared before toFront() is called, and also in a modal session, where no document
        // window is brought forward.
        setWindowState(kDocumentWindowClosed, false);
        if (!isInModalSession())
            if (UWindow* front = findWindowByType(kDocumentWindow))
                front->toFront();
    }
}

// --- Screens
// ----------------------------------------------------------------------------------------------

void UDesktop::setDesktopFrame(int32 left, int32 top, int32 right, int32 bottom) {
    desktopFrame = Rect(left, top, right, bottom);
}

void UDesktop::updateFrame() {
    IPlatformInfo* info = platformInfo ? platformInfo() : nullptr;
    Rect covering;
    // Without an answer from the platform the previous frame and bounds stay.
    if (info && info->getDesktopRect(covering)) {
        desktopFrame = covering;
        frame = covering;
        // The same size with its origin at zero: a covering rectangle from -1920 to 1920 across
        // gives bounds from 0 to 3840.
        bounds = Rect(0, 0, covering.getWidth(), covering.getHeight());
    }
}

int32 UDesktop::getScreenCount() {
    // Without platform information the desktop counts as one screen with index 0, whose rectangle
    // is the desktop frame; getMainScreenIndex and getScreenRect keep to the same picture.
    IPlatformInfo* info = platformInfo ? platformInfo() : nullptr;
    return info ? info->getScreenCount() : 1;
}

int32 UDesktop::getMainScreenIndex() {
    IPlatformInfo* info = platformInfo ? platformInfo() : nullptr;
    return info ? info->getMainScreenIndex() : 0;
}

bool UDesktop::getScreenRect(int32 index, Rect& rect, bool workArea) {
    IPlatformInfo* info = platformInfo ? platformInfo() : nullptr;
    if (!info) {
        rect = getDesktopFrame();
        return true;
    }
    return info->getScreenRect(index, workArea, rect);
}

const Rect& UDesktop::getMainScreenRect() {
    // The caller gets a reference to this static rectangle, which the next call overwrites; copy
    // it to keep it.
    static Rect mainRect;
    if (!getScreenRect(getMainScreenIndex(), mainRect, false))
        mainRect = getDesktopFrame();
    return mainRect;
}

const Rect& UDesktop::getMainScreenArea() {
    static Rect area;
    area = getMainScreenRect();
    Rect screen;
    if (getScreenCount() >= 2 && getScreenRect(getMainScreenIndex(), screen, false)) {
        Rect shared;
        // An overlap less than 100 wide is ignored, and the rectangle from getMainScreenRect
        // stands.
        if (area.intersectInto(screen, shared) && shared.getWidth() >= 100)
            area = shared;
    }
    return area;
}

Rect& UDesktop::centerRectOnScreen(Rect& rect) {
    Rect screen = getMainScreenRect();
    if (getScreenCount() >= 2)
        getScreenRect(getMainScreenIndex(), screen, false);
    rect.center(screen);
    return rect;
}

// Centres the rectangle on the screen it overlaps most. With screens from 0 to 1920 and 1920 to
// 3840, one 400 wide and 300 high starting at 1800 shares 120 * 300 = 36000 with the first and 280
// * 300 = 84000 with the second, so it is centred on the second.
Rect& UDesktop::getScreenRectFor(Rect& rect) {
    Rect screen = getMainScreenRect();
    const int32 count = getScreenCount();
    if (count >= 2) {
        int64 largest = 0;
        bool holdsCorner = false;
        for (int32 i = 0; i < count; i++) {
            Rect candidate, shared;
            if (!getScreenRect(i, candidate, false))
                continue;
            if (rect.intersectInto(candidate, shared)) {
                // Multiplied in 64 bits, as the product of two large 32-bit sides could overflow.
                const int64 area = int64(shared.getWidth()) * int64(shared.getHeight());
                if (area > largest) {
                    largest = area;
                    screen = candidate;
                }
            } else if (largest == 0 && !holdsCorner &&
                       candidate.containsPoint(Point(rect.left, rect.top))) {
                // A rectangle without overlap so far, such as an empty one, goes by its top left
                // corner. The first screen containing it counts, and an overlap found later still
                // replaces it.
                holdsCorner = true;
                screen = candidate;
            }
        }
    }
    // Without a screen the rectangle stays where it is.
    if (screen.getWidth() > 0 && screen.getHeight() > 0)
        rect.center(screen);
    return rect;
}

// Falls back to 0, so the result does not tell whether a screen holds the point.
int32 UDesktop::findScreenIndex(const Point& point) {
    int32 count = getScreenCount();
    for (int32 i = 0; i < count; i++) {
        Rect screen;
        if (getScreenRect(i, screen, false) && screen.containsPoint(point))
            return i;
    }
    return 0;
}

// The point chooses the screen, even if the rectangle lies on another one. When no screen holds
// the point, the rectangle is left unchanged and the result is false.
bool UDesktop::moveRectOntoScreen(const Point& point, Rect& rect, int32 inset) {
    int32 count = getScreenCount();
    for (int32 i = 0; i < count; i++) {
        Rect screen;
        if (!getScreenRect(i, screen, false) || !screen.containsPoint(point))
            continue;
        // Shrinking this local copy first keeps the rectangle at a margin from the screen's edges.
        screen.inset(inset);
        rect.moveInside(screen);
        return true;
    }
    return false;
}

}  // namespace Kestrovan
