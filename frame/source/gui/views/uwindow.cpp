/*
 * Implements a window that starts as a plain object with a frame and a style and gets its platform
 * window only in open(). While a platform window exists, setters such as setSize() and
 * setPosition() pass requests to it and updateFrameFromPlatform() writes the resulting geometry
 * back; without one, the fields are changed directly. Closing runs from requestClose(), which can
 * be refused, to closeWindow(), which stores the state, closes the children and drops a reference.
 * Parents hold one reference for each child window. The window list and the exclusive window are
 * shared by the windows, so the destructor has to take the object out of both.
 */
#include "gui/views/uwindow.h"

#include <algorithm>

#include "base/fslotregistry.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/fattributes.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ucolor.h"
#include "gui/values/fcontroller.h"
#include "gui/values/ivalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/iviewstorage.h"
#include "gui/views/udesktop.h"
#include "gui/views/ueventhandler.h"
#include "gui/views/uscheme.h"
#include "gui/views/uscreen.h"
#include "gui/views/uwindowshape.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

// Stays null until a maker is supplied. Until then createPlatformWindow() returns null, and open()
// fails for a window that has no platform window yet.
PlatformWindowMaker windowMaker = nullptr;
const FSlot windowMakerSlot{&windowMaker, "setPlatformWindowMaker", "kestrovan_gui_views",
                            FSlot::filledBy("kestrovan_mac")};

// The list lives on the heap and is not deleted, so a window destroyed during program exit can
// still erase itself from it.
std::vector<UWindow*>& windowList() {
    static std::vector<UWindow*>* list = new std::vector<UWindow*>;
    return *list;
}

// Gives null both for a null view and for a view of another class, so callers can test once. The
// class check has to come first, because static_cast checks nothing itself.
UWindow* asWindow(UView* view) {
    return view && view->isOfClass(UWindow::kClassName, true) ? static_cast<UWindow*>(view)
                                                              : nullptr;
}

}  // namespace

void setPlatformWindowMaker(PlatformWindowMaker maker) {
    windowMaker = maker;
}

PlatformWindowMaker getPlatformWindowMaker() {
    return windowMaker;
}

// The caller receives a reference with the result: open() drops it after setPlatformWindow() has
// taken one for the window.
IPlatformWindow* createPlatformWindow(UWindow* window, void* parent) {
    return windowMaker ? windowMaker(window, parent) : nullptr;
}

// --- Construction ----------------------------------------------------------

UWindow::UWindow(const URect& frame, const char* title, uint32 style)
    : UView(frame, title), style(style) {
    init();
    // The scheme current at construction is kept so that open() can make it the override scheme
    // before the platform window is made.
    if (UScheme* current = UScheme::getCurrent(nullptr))
        setObject("oldScheme", current, kShare);
}

// A window made this way remembers no scheme. Its zero limits make setSize() clamp to 0 by 0 until
// setSizeLimits() supplies positive ones.
UWindow::UWindow() : sizeLimits(0, 0, 0, 0) {
    init();
}

void UWindow::init() {
    // A window starts closed, whatever the base constructor left in the flags; open() sets the
    // bit.
    flags &= ~uint32(kOpen);
    windowList().push_back(this);
}

UWindow::~UWindow() {
    // Otherwise invalidRect() of the remaining windows would go on comparing with a dead pointer
    // and refuse to redraw.
    if (exclusiveWindow == this)
        exclusiveWindow = nullptr;
    if (menuBar) {
        // Uninstalling comes first, since the bar may not outlive the dropped reference.
        askMenuBar(menuBar, MenuBarRequest::kUninstall);
        askMenuBar(menuBar, MenuBarRequest::kDropReference);
        menuBar = nullptr;
    }
    // The child windows each hold one reference of this list.
    std::vector<UWindow*> children = std::move(childWindows);
    // The list was moved out beforehand, so nothing triggered by a dropped reference can change it
    // during the loop. The link to the parent is cleared before the drop, so a child destroyed
    // here does not reach back into this window.
    for (UWindow* child : children) {
        if (child->parentWindow == this)
            child->parentWindow = nullptr;
        child->dropReference();
    }
    // Only the entry goes. No reference is dropped for it, because this object is already being
    // destroyed.
    if (parentWindow)
        std::erase(parentWindow->childWindows, this);
    if (platformWindow)
        platformWindow->dropReference();
    platformWindow = nullptr;
    if (controller)
        controller->dropReference();
    controller = nullptr;
    if (shape)
        shape->dropReference();
    if (ownScheme)
        ownScheme->dropReference();
    if (UDesktop* desktop = UDesktop::peekInstance())
        desktop->forgetWindow(this);
    // A message still queued, such as the one from postClose(), would otherwise be delivered to a
    // destroyed object. The cast gives the same CmObject pointer that was used for posting.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    closeListeners.clear();
    std::erase(windowList(), this);
}

const std::vector<UWindow*>& UWindow::getWindowList() {
    return windowList();
}

// The copy runs through the normal constructor, so it enters the window list and picks up the
// current scheme by itself; the remaining fields follow in copyWindowFields().
CmObject* UWindow::clone() const {
    auto* copy = new UWindow(frame, "", style);
    copyWindowFields(copy);
    return copy;
}

void UWindow::copyWindowFields(UWindow* copy) const {
    copy->title = title;
    copy->tooltip = tooltip;
    // closeWindow() returns at once while either of these bits is set, so a copy that inherited
    // them could not be closed.
    copy->windowState = windowState & ~uint32(kClosed | kOpening);
    copy->savedRect = savedRect;
    copy->sizeLimits = sizeLimits;
    copy->background = background;
    copy->helpId = helpId;
    copy->identifier = identifier;
    copy->stateVersion = stateVersion;
    copy->opacity = opacity;
    copy->state = state;
    // Copied as a bare pointer without a reference, in the way setFocusController() keeps it.
    copy->focusController = focusController;
    // What the copy shares it holds with references of its own.
    if ((copy->platformWindow = platformWindow))
        platformWindow->addReference();
    if ((copy->controller = controller))
        controller->addReference();
    if ((copy->menuBar = menuBar))
        askMenuBar(menuBar, MenuBarRequest::kAddReference);
    if ((copy->shape = shape))
        shape->addReference();
    if ((copy->ownScheme = ownScheme))
        ownScheme->addReference();
    copy->closeListeners = closeListeners;
    // The copy's list shares the children and holds references to them, but each child's
    // parentWindow is left unchanged. This is why the destructor and removeChildWindow() compare
    // parentWindow before they clear it.
    for (UWindow* child : childWindows) {
        child->addReference();
        copy->childWindows.push_back(child);
    }
}

int32 UWindow::getInterface(const FUID& iid, void** obj) {
    // The interface handed out is the member object face, not the window pointer. The reference is
    // counted on the window because face lives inside it.
    if (iid == IWindow::iid) {
        addReference();
        *obj = &face;
        return kResultOk;
    }
    return UView::getInterface(iid, obj);
}

// --- Messages to the controller --------------------------------------------

int32 UWindow::notifyController(FMessage& message) {
    // The answer 0 without a controller is the same value storeStateBeforeClose() takes as not
    // handled, so the base view then gets its turn.
    return controller ? controller->notify(message) : 0;
}

int32 UWindow::notifyController(const char* id, bool withWindow) {
    if (!controller)
        return 0;
    // The message exists for this one call, so a controller that wants to keep it must add a
    // reference. The window inside is only borrowed.
    auto* message = new FMessage(id);
    if (withWindow)
        message->setObject("Window", this, FMessage::kBorrow);
    int32 answer = controller->notify(*message);
    message->dropReference();
    return answer;
}

// First and last child are the same view only when there is exactly one child; with two or more
// the result is null.
UView* UWindow::soleBaseView() {
    UView* first = getFirstChild();
    if (first && first == getLastChild() && first->isOfClass("UBaseView", true))
        return first;
    return nullptr;
}

// The window's own messages are tried by name first. The rest goes to the focus controller, where
// a non-zero answer ends the search, then to the controller, whose answer is final even when it is
// 0. The sole base view is reached only without a controller, and never with "ContextMenu". The
// result is 1 for a message handled here, 0 for one nobody took, and -1 for a "MenuSelect" meant
// for something else, which is not passed on to the controllers.
int32 UWindow::handleMessage(FMessage& message) {
    if (message.isMessage("MenuSelect")) {
        // The window's entry in a Windows menu: an item with a negative tag
        // whose handler is this window.
        int64 tag = 0;
        // All conditions are needed: tag -3 with this window as handler raises the window, while
        // tag 5, or tag -3 with another handler, gives -1.
        bool mine = message.getObject("MenuItem") && message.getInt("Tag", tag) == kResultOk &&
                    tag < 0 && message.getObject("Handler") == this;
        if (!mine)
            return -1;
        toFront();
        return 1;
    }
    if (message.isMessage("Activate")) {
        toFront();
        return 1;
    }
    if (message.isMessage("closeWindow")) {
        requestClose();
        return 1;
    }
    if (message.isMessage("redrawWindow")) {
        updateNow();
        return 1;
    }
    if (message.isMessage("handleMouseMove")) {
        // Views moved under the resting mouse: find the view under it anew.
        if (auto* where = static_cast<UPoint*>(getObject("mouseLoc", UPoint::kClassName)))
            trackMouseOver(Point(*where));
        return 1;
    }
    if (focusController)
        if (int32 answer = focusController->notify(message))
            return answer;
    if (controller)
        return controller->notify(message);
    if (!message.isMessage("ContextMenu"))
        if (UView* base = soleBaseView())
            return base->handleMessage(message);
    return 0;
}

// --- Drawing and invalidation ------------------------------------------------

void UWindow::drawRect(const URect& region) {
    // close() clears this bit again.
    windowState |= kDrawn;
    drawBackground(region);
    drawContent(region);
}

bool UWindow::drawBackground(const URect& region) {
    if (!platformWindow)
        return false;
    platformWindow->clearRect(region);
    return true;
}

bool UWindow::invalidRect(const URect& rect) {
    if (!platformWindow)
        return false;
    // While one window is exclusive, requests from the others are dropped, not queued.
    // setExclusiveWindow(nullptr) makes up for them by invalidating those windows completely.
    if (exclusiveWindow && exclusiveWindow != this)
        return false;
    platformWindow->invalidateRect(rect);
    return true;
}

void UWindow::updateNow() {
    // Nothing is remembered for later here; whoever ends the deferral has to call updateNow()
    // again, as the destructor of UpdateDeferral does.
    if (isUpdateDeferred())
        return;
    if (screen) {
        // A drawing pass holds the screen: draw the whole window now.
        URect local = getLocalRect();
        // Only the content is drawn on this path; drawBackground() is not called.
        drawContent(local);
        return;
    }
    if (platformWindow)
        platformWindow->updateNow();
}

void UWindow::setExclusiveWindow(UWindow* window) {
    UWindow* former = exclusiveWindow;
    // Has to be set before the loop below, because invalidRect() tests it and would still refuse
    // the other windows.
    exclusiveWindow = window;
    // Only the change from some window to none goes on: that is when windows were held back and
    // are now free. The former exclusive window is left out of the loop since its own requests
    // were not blocked.
    if (window || !former)
        return;
    for (UView* view : UDesktop::instance()->getWindows())
        if (UWindow* other = asWindow(view); other && other != former)
            other->invalidRect(other->getLocalRect());
    // One message to the desktop, which hands it to every window.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<CmObject*>(static_cast<UView*>(UDesktop::instance())),
                        new FMessage("redrawWindow"), true);
}

// --- Opening and closing -------------------------------------------------------

bool UWindow::open() {
    // close() only hides the platform window, so a later open() skips this block. After
    // closeWindow() the pointer is null.
    if (!platformWindow) {
        // The remembered scheme is used once and then removed. Without one the override is
        // cleared, so that a scheme set for another window does not apply to this one.
        if (CmObject* old = getObject("oldScheme", UScheme::kClassName)) {
            UScheme::overrideScheme = static_cast<UScheme*>(old);
            setObject("oldScheme", nullptr, kBorrow);
        } else {
            UScheme::overrideScheme = nullptr;
        }
        UPoint topLeft(frame.left, frame.top);
        // An off-desktop frame is corrected before the platform window is made, so that the maker
        // already sees the final position.
        if (constrainPosition(topLeft)) {
            URect moved(frame);
            moved.moveTo(topLeft);
            frame = static_cast<const Rect&>(moved);
        }
        IPlatformWindow* made = createPlatformWindow(this, nullptr);
        // No state bit has been set yet and the desktop does not know the window, so open() can be
        // tried again.
        if (!made)
            return false;
        setPlatformWindow(made);
        made->dropReference();  // the window holds its own
        platformWindow->setBackground(*getBackgroundColor());
        platformWindow->setTransparency(opacity);
        // A shape given before the window existed cuts it now.
        if (shape)
            shape->apply(this);
        askMenuBar(menuBar, MenuBarRequest::kInstall);
    }
    // While this bit is set closeWindow() returns at once, so code called from here, such as
    // attached() or the controller, cannot tear the window down halfway. Each return below has to
    // clear it.
    windowState |= kOpening;
    // kOpened stays set after close(), unlike kOpen. A hidden window that is opened again is
    // therefore neither added to the desktop a second time nor attached again.
    if (!(windowState & kOpened)) {
        UDesktop::instance()->addWindow(this);
        UDesktop::instance()->signalWindowsChanged();
    }
    // Must be read before the next line sets the bit.
    bool first = !(windowState & kOpened);
    windowState |= kOpened;
    // Child windows take a short way: no stored state, no "Before Open" message and no raising to
    // the front.
    if (getWindowType() == kChildWindow) {
        flags |= kOpen;
        if (first)
            attached(nullptr);
        platformWindow->setVisible(true);
        windowState &= ~uint32(kOpening);
        return true;
    }
    if (flags & kOpen) {
        windowState &= ~uint32(kOpening);
        return true;
    }
    // Done once, and before the window becomes visible, so that it appears at its stored place.
    // kPlaced records this, and runModal() checks it before centring.
    if (!(windowState & kPlaced))
        applyStoredState();
    windowState |= kPlaced;
    flags |= kOpen;
    if (first)
        attached(nullptr);
    notifyController("Before Open", true);
    if (platformWindow)
        platformWindow->setVisible(true);
    // While the desktop restores a layout the window is not raised, so the order in which windows
    // happen to open does not decide their stacking.
    if (getWindowType() == kDocumentWindow &&
        !(UDesktop::instance()->getWindowState() & UDesktop::kRestoringLayout))
        toFront();
    askMenuBar(menuBar, MenuBarRequest::kInstall);
    windowState &= ~uint32(kOpening);
    return true;
}

// Only hides the window. The platform window, the desktop's entry and the references stay, so
// open() can show it again; closeWindow() is the final step. False means it was not open.
bool UWindow::close() {
    if (!platformWindow || !(flags & kOpen))
        return false;
    windowState &= ~uint32(kDrawn);
    platformWindow->setVisible(false);
    updateBounds();
    flags &= ~uint32(kOpen);
    return true;
}

void UWindow::setOpen(bool on) {
    if (on)
        open();
    else
        close();
}

// The numbers match the states tested elsewhere: isInModalSession() looks for 1, isRunningModal()
// for 0, and closeWindow() passes 2 unless the state is 2 already. Document windows are ignored.
void UWindow::show(bool modalSession) {
    if (getWindowType() == kDocumentWindow)
        return;
    if (!isOpen())
        open();
    if (platformWindow)
        platformWindow->runModal(modalSession ? 1 : 2);
}

void UWindow::runModal() {
    if (getWindowType() == kDocumentWindow)
        return;
    // Centring is only the fallback. open() applies the stored state afterwards, so a remembered
    // position replaces the centred one.
    if (!(windowState & kPlaced))
        centerOnScreen();
    if (!isOpen())
        open();
    auto* message = new FMessage("Window beginModal");
    message->setObject("UWindow", this, FMessage::kBorrow);
    notifyController(*message);
    message->dropReference();
    // open() fails when no platform window can be made. Leaving before addReference() keeps the
    // count balanced, since no closeWindow() would follow a run that never began.
    if (!platformWindow)
        return;
    if (UController* c = UController::peekInstance())
        c->exchangeStateWord(0);
    addReference();  // dropped by closeWindow
    // The window may be closed during the run, which sets platformWindow to null and can even
    // destroy this object. The local pointer with its own reference keeps the platform window
    // alive, and nothing after the run touches a member.
    IPlatformWindow* held = platformWindow;
    held->addReference();
    // The platform window counts the run in and out of the desktop's modal
    // windows.
    held->runModal(0);
    held->dropReference();
}

// The closing happens when the message arrives at handleMessage(), which calls requestClose().
// Code running inside the window can therefore finish before the window goes away.
bool UWindow::postClose() {
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<CmObject*>(this), new FMessage("closeWindow"));
    return true;
}

bool UWindow::requestClose() {
    if (!canClose())
        return false;
    // Only the answer -1 refuses; 0 and other answers let the closing go on.
    if (controller && notifyController("MsgCloseRequest", true) == -1)
        return false;
    UWindow* previous = nullptr;
    // Each child that closes leaves the list, so the front is always the next one: A, B becomes B,
    // then empty. A child that is still opening answers true without leaving; it is then met at
    // the front a second time and the request fails. Children closed before a refusal stay closed.
    while (!childWindows.empty()) {
        UWindow* first = childWindows.front();
        if (first == previous)
            return false;  // it stayed in the list
        previous = first;
        // Closing drops references to the child, so one is held here until the call has returned.
        first->addReference();
        bool closed = first->requestClose();
        first->dropReference();
        if (!closed)
            return false;
    }
    // A window that holds one base view lets that view close it.
    UView* base = soleBaseView();
    if (base && baseViewCloser)
        baseViewCloser(base);
    else
        closeWindow();
    return true;
}

// Closes without asking. Setting kClosed before anything else makes a second call from a listener
// or the controller return at once.
void UWindow::closeWindow() {
    if (windowState & (kOpening | kClosed))
        return;
    windowState |= kClosed;
    // A modal run is ended while the platform window is still there to be told.
    if (platformWindow && platformWindow->getState() != 2)
        platformWindow->runModal(2);
    // Keeps updateNow() from drawing a window that is being taken apart.
    windowState |= kUpdatesDeferred;
    tellCloseListeners();
    // Tests kOpened rather than kOpen, so a window hidden by close() still stores its state. One
    // that was never opened reports "Window Canceled" instead.
    if (windowState & kOpened)
        storeStateBeforeClose();
    else
        notifyController("Window Canceled", false);
    // This also drops the parent's reference. It is separate from the one dropped at the end, so
    // the caller must still hold one across this call.
    if (parentWindow)
        parentWindow->removeChildWindow(this);
    // Over a copy: a child whose closing leaves it in the list (it is
    // itself still opening) is taken out here, so that the loop ends.
    std::vector<UWindow*> children = childWindows;
    for (UWindow* child : children) {
        // Normally the child's closeWindow() has already removed it from this list and dropped the
        // list's reference, and removeChildWindow() then finds nothing. The extra reference keeps
        // the pointer valid until both calls are done.
        child->addReference();
        child->closeWindow();
        removeChildWindow(child);
        child->dropReference();
    }
    // Balances the attached() call of the first open().
    if (windowState & kOpened)
        removed(nullptr);
    flags &= ~uint32(kOpen);
    headlessOpen = false;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    if (platformWindow) {
        platformWindow->setVisible(false);
        // The member is cleared before the reference goes, so code that runs during the drop
        // already sees a window without a platform window.
        IPlatformWindow* old = platformWindow;
        platformWindow = nullptr;
        old->dropReference();
    }
    UDesktop::instance()->forgetWindow(this);
    // Must stay the last statement, as this may be the final reference.
    dropReference();
}

void UWindow::storeStateBeforeClose() {
    auto* message = new FMessage("Before Close");
    message->setObject("Window", this, FMessage::kBorrow);
    int32 answer = notifyController(*message);
    // The base view gets the message when the controller answered 0, which includes having no
    // controller.
    if (answer == 0)
        if (UView* base = soleBaseView())
            base->handleMessage(*message);
    message->dropReference();

    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = nullptr;
    // applyStoredState() looks the group up by the same identifier and stateVersion, so both have
    // to stay the same between sessions for the values to be found.
    if (pool && (style & (kRememberSize | kRememberPosition | kRememberViews | kTransparent)))
        group = pool->getGroup(getIdentifier(), stateVersion, true);
    if (group) {
        // The size is taken from bounds and the position from frame, matching the readers:
        // setSize() compares with bounds and setPosition() moves the frame.
        if (style & kRememberSize)
            group->setObject("Size", new UPoint(bounds.getWidth(), bounds.getHeight()));
        if (style & kRememberPosition)
            group->setObject("Location", new UPoint(frame.left, frame.top));
        if ((style & kRememberViews) && getChildCount() > 0) {
            auto* views = new FAttributes;
            saveViewStates(*views);
            group->setObject("Subviews", views);
        }
        if (hasStyle(kTransparent | kMenu))
            group->setFloat("Opacity", double(opacity));
    }
    UDesktop::instance()->windowClosed(this);
    UDesktop::instance()->signalWindowsChanged();
}

void UWindow::applyStoredState() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool || !(style & (kRememberSize | kRememberPosition | kRememberViews | kTransparent)))
        return;
    FDefaults* group = pool->getGroup(getIdentifier(), stateVersion, false);
    if (!group)
        return;
    // The size goes first because constrainPosition() uses the frame's width and height to decide
    // whether the window lies off the desktop.
    if (style & kRememberSize)
        if (CmObject* size = group->getObject("Size", UPoint::kClassName))
            setSize(UPoint(*static_cast<UPoint*>(size)));
    if (style & kRememberPosition)
        if (CmObject* where = group->getObject("Location", UPoint::kClassName)) {
            UPoint topLeft(*static_cast<UPoint*>(where));
            constrainPosition(topLeft);
            setPosition(topLeft);
        }
    if (hasStyle(kTransparent | kMenu)) {
        double stored = 1.0;
        group->getFloat("Opacity", &stored);
        setOpacity(float(stored));
    }
    if ((style & kRememberViews) && getChildCount() > 0)
        if (CmObject* views = group->getObject("Subviews", FAttributes::kClassName))
            restoreViewStates(*static_cast<FAttributes*>(views));
}

// --- Stored state in an attribute tree ----------------------------------------

namespace {

// The controller's IViewStorage with a reference added, or null.
IViewStorage* viewStorageOf(IController* controller) {
    void* storage = nullptr;
    if (!controller || controller->getInterface(IViewStorage::iid, &storage) != kResultOk)
        return nullptr;
    return static_cast<IViewStorage*>(storage);
}

}  // namespace

// Writes the keys that loadAttributes() reads. A normal window writes neither "Minimized" nor
// "Maximized"; the reader starts both at 0, so absence means normal.
bool UWindow::saveAttributes(FAttributes& attributes) {
    UPoint position;
    getPosition(position);
    attributes.setObjectAttributes("Position", &position);
    if (style & kSizable) {
        UPoint size;
        getSize(size);
        attributes.setObjectAttributes("Size", &size);
    }
    if (state == kMinimized)
        attributes.setInt64("Minimized", 1);
    if (state == kMaximized)
        attributes.setInt64("Maximized", 1);
    if (hasStyle(kTransparent | kMenu))
        attributes.setFloat("Opacity", double(opacity));
    if (style & kRememberViews)
        saveViewStates(attributes);
    // A controller with a state of its own stores it with the window's.
    if (IViewStorage* storage = viewStorageOf(controller)) {
        storage->saveViewState(this, attributes);
        storage->dropReference();
    }
    return true;
}

bool UWindow::loadAttributes(FAttributes& attributes) {
    UDesktop* desktop = UDesktop::instance();
    // Both bits must be set, so a desktop with just one of them does not count as restoring.
    bool restoringLayout =
        (desktop->getWindowState() & (UDesktop::kRestoringLayout | UDesktop::kApplyingLayout)) ==
        (UDesktop::kRestoringLayout | UDesktop::kApplyingLayout);
    if (style & kMaximize) {
        int16 maximized = 0;
        attributes.getInt16("Maximized", maximized);
        // During a layout restore only the wish is noted in kMaximizeAfterLayout; the window state
        // itself does not change yet.
        if (restoringLayout)
            setWindowState(kMaximizeAfterLayout, maximized != 0);
        else if (maximized && state != kMaximized)
            setWindowState(int32(kMaximized));
        else if (!maximized && state == kMaximized)
            setWindowState(int32(kNormal));
    }
    if (style & kMinimize) {
        int16 minimized = 0;
        attributes.getInt16("Minimized", minimized);
        if (minimized && state != kMinimized)
            setWindowState(int32(kMinimized));
        else if (!minimized && state == kMinimized)
            setWindowState(int32(kNormal));
    }
    // Runs after the state was set above. Position and size are skipped only for a window that has
    // a platform window, is not open and is minimized or maximized.
    if (isOpen() || state == kNormal || !platformWindow) {
        if (FAttributes* where = attributes.getAttributes("Position")) {
            UPoint topLeft;
            topLeft.loadAttributes(*where);
            setPosition(topLeft);
        }
        if (style & kSizable)
            if (FAttributes* size = attributes.getAttributes("Size")) {
                UPoint wanted;
                wanted.loadAttributes(*size);
                setSize(wanted);
            }
    }
    if (hasStyle(kTransparent | kMenu)) {
        double stored = 1.0;
        attributes.getFloat64("Opacity", stored);
        setOpacity(float(stored));
    }
    if (style & kRememberViews)
        restoreViewStates(attributes);
    if (IViewStorage* storage = viewStorageOf(controller)) {
        storage->restoreViewState(this, attributes);
        storage->dropReference();
    }
    return true;
}

// --- Window state -----------------------------------------------------------------

void UWindow::setWindowState(int32 newState) {
    // Values outside kNormal to kMaximized and repeated values are ignored. This method passes the
    // state to the platform window but, unlike minimize() and maximize(), sends the controller no
    // message itself.
    if (newState < kNormal || newState > kMaximized || newState == state)
        return;
    state = newState;
    if (platformWindow)
        platformWindow->setWindowState(state);
}

void UWindow::setMinimized(bool on) {
    // Switching off affects only a window that is minimized: setMinimized(false) on a maximized
    // window leaves it maximized. setMaximized() works the same way round.
    if (on ? state == kMinimized : state != kMinimized)
        return;
    setWindowState(int32(on ? kMinimized : kNormal));
}

void UWindow::setMaximized(bool on) {
    if (on ? state == kMaximized : state != kMaximized)
        return;
    setWindowState(int32(on ? kMaximized : kNormal));
}

// Records the state and informs the children and the controller; it does not pass the state to
// this window's own platform window, which setWindowState() does.
bool UWindow::minimize(bool on) {
    UDesktop* desktop = UDesktop::instance();
    if (on) {
        state = kMinimized;
        // Only the first document window in the desktop's list is looked at. If it is this one it
        // goes to the back, so that another document can be in front.
        for (UView* view : desktop->getWindows()) {
            UWindow* window = asWindow(view);
            if (window && window->getWindowType() == kDocumentWindow) {
                if (window == this)
                    desktop->sendWindowToBack(this);
                break;
            }
        }
    } else {
        state = kNormal;
        updateBounds();
    }
    if (isOpen())
        for (UWindow* child : childWindows) {
            // Minimising leaves minimised children alone; restoring touches
            // only minimised ones (a maximised child stays maximised).
            bool follows = on ? child->state != kMinimized : child->state == kMinimized;
            // With following switched off, minimizing touches no child. Restoring then brings back
            // only minimized children whose style lacks kMinimize.
            if (!childWindowsFollowMinimize)
                follows = follows && !on && !(child->style & kMinimize);
            if (follows) {
                // The field and the platform window are set directly instead of calling minimize()
                // on the child, so from here no message is sent for it and its own children are
                // not visited.
                child->state = on ? kMinimized : kNormal;
                if (child->platformWindow)
                    child->platformWindow->setWindowState(child->state);
            }
        }
    auto* message = new FMessage("MsgWindowMinimized");
    message->setObject("Window", this, FMessage::kBorrow);
    message->setInt("state", on ? 1 : 0);
    notifyController(*message);
    message->dropReference();
    return true;
}

bool UWindow::maximize(bool on) {
    state = on ? kMaximized : kNormal;
    auto* message = new FMessage("MsgWindowMaximized");
    message->setObject("Window", this, FMessage::kBorrow);
    message->setInt("state", on ? 1 : 0);
    notifyController(*message);
    message->dropReference();
    return true;
}

// Changes between minimized and maximized pass through normal, so the controller hears both
// halves. Going from minimized to maximized sends "MsgWindowMinimized" with state 0 and then
// "MsgWindowMaximized" with state 1.
void UWindow::setState(int32 newState) {
    if (newState == state)
        return;
    if (newState == kNormal) {
        if (state == kMaximized)
            maximize(false);
        else if (state == kMinimized)
            minimize(false);
    } else if (newState == kMaximized) {
        if (state == kMinimized)
            minimize(false);
        maximize(true);
    } else if (newState == kMinimized) {
        if (state == kMaximized)
            maximize(false);
        minimize(true);
    }
}

bool UWindow::isRunningModal() {
    return platformWindow && platformWindow->getState() == 0;
}

bool UWindow::isInModalSession() {
    return platformWindow && platformWindow->getState() == 1;
}

void UWindow::setDocumentEdited(bool edited) {
    if (auto* addOns = queryInterface<IPlatformWindowAddOns>(platformWindow)) {
        addOns->setDocumentEdited(edited);
        addOns->dropReference();
    }
}

bool UWindow::setRepresentedFile(const FPath* path) {
    auto* addOns = queryInterface<IPlatformWindowAddOns>(platformWindow);
    if (!addOns)
        return false;
    bool done = addOns->setRepresentedFile(path);
    addOns->dropReference();
    return done;
}

// --- Size and position ---------------------------------------------------------------

bool UWindow::constrainPosition(UPoint& topLeft) {
    if (getWindowType() == kChildWindow)
        return false;
    const Rect& d = UDesktop::instance()->getDesktopFrame();
    if (d.right <= d.left || d.bottom <= d.top)
        return false;  // the platform has not told the desktop's area
    int32 w = frame.getWidth(), h = frame.getHeight();
    int32 bottom = d.bottom + h;
    Rect moved(topLeft.h, topLeft.v, topLeft.h + w, topLeft.v + h);
    // A window that still touches the area is left alone, even if it hangs over the edge. With a
    // desktop from 0 to 1000 and a window 200 wide, left 950 stays; left 1100 is outside and
    // becomes 1000 - 200 = 800; left -300 ends at -100 and becomes 0. True is returned only when
    // topLeft was corrected.
    if (moved.left <= d.right && d.left <= moved.right && moved.top <= bottom &&
        d.top <= moved.bottom)
        return false;
    topLeft.v = std::max(std::min(topLeft.v, int32(bottom)), int32(d.top));
    if (topLeft.h > d.right)
        topLeft.h = d.right - w;
    else if (topLeft.h < d.left)
        topLeft.h = d.left;
    return true;
}

void UWindow::setPosition(const UPoint& topLeft) {
    UPoint where(topLeft);
    constrainPosition(where);
    // With a platform window this is only a request; frame is not written here but in
    // updateFrameFromPlatform().
    if (platformWindow) {
        platformWindow->moveTo(where);
        return;
    }
    URect moved(frame);
    moved.moveTo(where);
    frame = static_cast<const Rect&>(moved);
}

void UWindow::setSize(const UPoint& wanted) {
    // The minimum is applied last, so it wins if the limits contradict each other. With a width
    // range of 100 to 400, a wish of 500 gives 400 and a wish of 50 gives 100.
    int32 w = std::max(std::min(wanted.h, sizeLimits.right), sizeLimits.left);
    int32 h = std::max(std::min(wanted.v, sizeLimits.bottom), sizeLimits.top);
    if (w == bounds.getWidth() && h == bounds.getHeight())
        return;
    if (platformWindow) {
        platformWindow->setSize(Point(w, h));
        return;
    }
    int32 dw = w - bounds.getWidth(), dh = h - bounds.getHeight();
    URect newFrame(frame.left, frame.top, frame.right + dw, frame.bottom + dh);
    URect newBounds(bounds.left, bounds.top, bounds.right + dw, bounds.bottom + dh);
    // Uses the same entry as a real platform change, so onSizeChanged() runs for a window without
    // a platform window too.
    updateFrameFromPlatform(newFrame, newBounds);
}

// In the rectangle left and right are the smallest and largest width, top and bottom the smallest
// and largest height. A value of 0 or less keeps the present limit, so a caller can change one
// alone. The current size is then set again to bring it inside the new limits.
void UWindow::setSizeLimits(const URect& limits) {
    if (limits.left > 0)
        sizeLimits.left = limits.left;
    if (limits.top > 0)
        sizeLimits.top = limits.top;
    if (limits.right > 0)
        sizeLimits.right = limits.right;
    if (limits.bottom > 0)
        sizeLimits.bottom = limits.bottom;
    UPoint size;
    getSize(size);
    setSize(size);
}

void UWindow::updateFrameFromPlatform(const URect& newFrame, const URect& newBounds) {
    // Unchanged geometry ends here, so a repeated report does not fire the hooks again.
    if (newFrame.isEqual(frame) && newBounds.isEqual(bounds))
        return;
    URect oldBounds(bounds);
    bool moved = newFrame.left != frame.left || newFrame.top != frame.top;
    // Both fields are written before either hook runs, so onSizeChanged() and onMoved() see the
    // new geometry; only the old bounds are handed on.
    frame = static_cast<const Rect&>(newFrame);
    bounds = static_cast<const Rect&>(newBounds);
    if (oldBounds.getWidth() != bounds.getWidth() || oldBounds.getHeight() != bounds.getHeight())
        onSizeChanged(oldBounds);
    if (moved)
        onMoved();
}

bool UWindow::setFrame(const URect& newFrame, bool) {
    // Both parts go through their setters, so the desktop check and the size limits apply. The
    // resulting frame can differ from newFrame although the answer is true.
    if (newFrame.left != frame.left || newFrame.top != frame.top)
        setPosition(UPoint(newFrame.left, newFrame.top));
    if (newFrame.getWidth() != frame.getWidth() || newFrame.getHeight() != frame.getHeight())
        setSize(UPoint(newFrame.getWidth(), newFrame.getHeight()));
    return true;
}

void UWindow::onMoved() {
    if (UEventHandler* handler = UEventHandler::getGlobal())
        handler->onWindowMoved(this);
}

void UWindow::onSizeChanged(const URect& oldBounds) {
    UDesktop::instance()->releaseTemporaryFocus(this);
    updateBounds();
    // Updates are deferred while the base class passes the new size on, so calls to updateNow() in
    // between draw nothing. The former value is put back instead of clearing the bit, so a
    // deferral begun outside stays in force.
    bool wasDeferred = isUpdateDeferred();
    windowState |= kUpdatesDeferred;
    UView::onSizeChanged(oldBounds);
    setWindowState(kUpdatesDeferred, wasDeferred);
    auto* message = new FMessage("MsgWindowSized");
    message->setObject("Window", this, FMessage::kBorrow);
    message->setObject("OldSize", new URect(oldBounds), FMessage::kOwn);
    notifyController(*message);
    message->dropReference();
    if (shape)
        shape->update(this);
    if (UEventHandler* handler = UEventHandler::getGlobal())
        handler->onWindowSized(this);
}

bool UWindow::canResize(URect& size) {
    URect asked(size);
    // A size outside the limits is corrected in place, keeping the top left corner, and refused.
    // With a largest width of 400, a rectangle from 0 to 500 gets right = 400 and the answer is
    // false. Inside the limits, the present size is accepted at once and other sizes are left to
    // the base class.
    int32 w = std::max(std::min(size.getWidth(), sizeLimits.right), sizeLimits.left);
    int32 h = std::max(std::min(size.getHeight(), sizeLimits.bottom), sizeLimits.top);
    if (w != size.getWidth() || h != size.getHeight()) {
        size.right = size.left + w;
        size.bottom = size.top + h;
        return false;
    }
    if (w == bounds.getWidth() && h == bounds.getHeight())
        return true;
    return UView::canResize(size);
}

void UWindow::updateBounds() {
    // With a platform window bounds come from updateFrameFromPlatform() and must not be
    // overwritten here.
    if (!platformWindow)
        bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
}

void UWindow::centerOnScreen() {
    UDesktop* desktop = UDesktop::instance();
    if (!desktop)
        return;
    Rect placed(frame);
    desktop->getScreenRectFor(placed);
    setPosition(UPoint(placed.left, placed.top));
}

Point& UWindow::windowToScreen(Point& p) {
    if (platformWindow) {
        platformWindow->localToScreen(p);
        return p;
    }
    // Without a platform window the point is shifted by the stored geometry: with frame.left 100
    // and bounds.left 0, h 20 becomes 120. The point is changed in place and also returned.
    p.h += frame.left + bounds.left;
    p.v += frame.top + bounds.top;
    return p;
}

bool UWindow::onSizeStart() {
    notifyController("MsgWindowSizeStart", false);
    return false;
}

bool UWindow::onSizeEnd() {
    notifyController("MsgWindowSizeEnd", false);
    return false;
}

void UWindow::toFront() {
    if (platformWindow)
        platformWindow->activate();
    UDesktop::instance()->bringWindowToFront(this);
    // A window with kKeepFocus is raised without updating the focus for it.
    if (!(style & kKeepFocus))
        UDesktop::instance()->updateFocus(this);
}

// Compares only with windows of the same type: the first one of that type in the desktop's list
// decides, so a window of another type lying in front does not matter.
bool UWindow::isFrontWindow() {
    for (UView* view : UDesktop::instance()->getWindows())
        if (UWindow* window = asWindow(view); window && window->getWindowType() == getWindowType())
            return window == this;
    return false;
}

// --- Appearance ----------------------------------------------------------------------

void UWindow::setShape(IWindowShape* newShape) {
    bool had = shape != nullptr;
    // The new reference is taken before the old one is dropped, so passing the current shape again
    // cannot destroy it in between.
    if (newShape)
        newShape->addReference();
    if (shape)
        shape->dropReference();
    shape = newShape;
    if (shape) {
        shape->apply(this);
    } else if (had) {
        // Removing a shape needs a plain one applied in its place, because the platform window
        // would otherwise keep the former cut.
        auto* rectangle = new UWindowShape;
        rectangle->apply(this);
        rectangle->dropReference();
    }
}

void UWindow::setBackgroundColor(const UBrush& brush) {
    background = brush;
    // From now on getBackgroundColor() returns this brush and no longer asks the scheme.
    windowState |= kOwnBackground;
    if (platformWindow)
        platformWindow->setBackground(background);
}

void UWindow::setBackgroundColorByName(const char* name) {
    UScheme* scheme = getDefaultScheme();
    UColor colour;
    if (!name || !scheme || scheme->findSkinColor(name, colour) != 1)
        return;
    // The colour goes to the platform window only. The background field is not changed, so a
    // platform window made later does not receive it.
    if (auto* platform2 = queryInterface<IPlatformWindow2>(platformWindow)) {
        platform2->setPlatformBackgroundColor(colour);
        platform2->dropReference();
    }
}

void UWindow::setOpacity(float value) {
    opacity = value;
    if (platformWindow)
        platformWindow->setTransparency(opacity);
}

UScheme* UWindow::getDefaultScheme() {
    return UScheme::getCurrent(UScheme::mainScheme);
}

UScheme* UWindow::getScheme() {
    return ownScheme ? ownScheme : getDefaultScheme();
}

// A brush set on the window comes first, then the scheme's, then the unset field as a last resort.
// The pointer refers into the window or the scheme, so it must not be kept beyond their life.
const UBrush* UWindow::getBackgroundColor() {
    if (windowState & kOwnBackground)
        return &background;
    if (UScheme* scheme = getScheme())
        return &scheme->getBrush(17);
    return &background;
}

void UWindow::setScheme(UScheme* scheme) {
    if (scheme == ownScheme)
        return;
    if (scheme)
        scheme->addReference();
    if (ownScheme)
        ownScheme->dropReference();
    ownScheme = scheme;
}

bool UWindow::setMenuBar(UMenuBar* bar) {
    if (bar == menuBar)
        return true;
    if (menuBar) {
        askMenuBar(menuBar, MenuBarRequest::kUninstall);
        askMenuBar(menuBar, MenuBarRequest::kDropReference);
    }
    menuBar = bar;
    if (menuBar) {
        askMenuBar(menuBar, MenuBarRequest::kAddReference);
        // Without a platform window the installation waits for open().
        if (platformWindow)
            askMenuBar(menuBar, MenuBarRequest::kInstall);
    }
    return true;
}

void UWindow::setEnabled(bool enable) {
    setFlag(kDisabled, !enable);
    if (platformWindow)
        platformWindow->updateEnabled();
}

void UWindow::setTitle(const char16* text) {
    UView::setTitle(text);
    if (platformWindow)
        platformWindow->setTitle(getTitle());
    // In window mode 1 a child window's entry is updated in its parent's menu bar. In the other
    // mode, or if the parent has no bar, the application's bar is used.
    UMenuBar* bar = parentWindow && isWindowMode1() ? parentWindow->getMenuBar() : nullptr;
    if (!bar)
        bar = applicationMenuBar();
    askMenuBar(bar, MenuBarRequest::kUpdateWindowEntry, this);
    notifyController("MsgWindowTitle", true);
    UDesktop::instance()->signalWindowsChanged();
}

void UWindow::setHelpId(const char* id) {
    helpId.assignText8(id ? id : "");
}

void UWindow::setStyleFlag(uint32 bit, bool on) {
    if (((style & bit) != 0) == on)
        return;
    // Once a platform window exists only kMaximize can still change, and the platform window is
    // told; requests for other bits are silently ignored.
    if (platformWindow) {
        if (bit != kMaximize)
            return;
        style = on ? style | bit : style & ~bit;
        platformWindow->updateStyle();
        return;
    }
    style = on ? style | bit : style & ~bit;
}

void UWindow::setStyleFlags(uint32 newStyle) {
    if (!platformWindow)
        style = newStyle;
}

void* UWindow::getNativeWindow() {
    return platformWindow ? platformWindow->getNativeWindow() : nullptr;
}

void UWindow::setPlatformWindow(IPlatformWindow* window) {
    if (window == platformWindow)
        return;
    // The window takes a reference of its own, so the caller keeps and must drop the one it came
    // with.
    if (window)
        window->addReference();
    if (platformWindow)
        platformWindow->dropReference();
    platformWindow = window;
}

// --- Activation, controllers, identifier -----------------------------------------------

bool UWindow::onActivate(bool active) {
    UDesktop::instance()->setActiveWindowEx(this, active);
    auto* message = new FMessage("MsgWindowOnActivate");
    message->setObject("Window", this, FMessage::kBorrow);
    message->setInt("State", active ? 1 : 0);
    notifyController(*message);
    message->dropReference();
    // A copy is walked because opening or closing a child can run code that changes childWindows.
    // Children are shown and hidden with open() and close(), not ended, so they come back on the
    // next activation.
    std::vector<UWindow*> children = childWindows;
    for (UWindow* child : children)
        if (child->style & kFollowsParentActivation) {
            if (active)
                child->open();
            else
                child->close();
        }
    return UView::onActivate(active);
}

void UWindow::setController(IController* newController) {
    if (newController == controller)
        return;
    if (newController) {
        // The comparison is made between objects, since an interface pointer can differ in address
        // from the window that implements it. A window holding a reference to itself would never
        // reach a count of zero, so itself is treated as no controller.
        FObject* object = FObject::unknownToObject(newController);
        bool isSelf = object == this;
        if (object)
            object->dropReference();
        if (isSelf)
            newController = nullptr;
        else
            newController->addReference();
    }
    IController* old = controller;
    controller = newController;
    if (old)
        old->dropReference();
}

void UWindow::setFocusController(IController* newFocus) {
    // The main controller needs no second role, so naming it means having no focus controller. The
    // former one is told first, then the new one, or the main controller if there is none. No
    // reference is taken, so a focus controller must be reset before it is destroyed.
    if (newFocus == controller)
        newFocus = nullptr;
    if (newFocus == focusController)
        return;
    if (focusController) {
        FMessage reset("ResetControllerFocus");
        focusController->notify(reset);
    }
    focusController = newFocus;
    FMessage set("SetControllerFocus");
    if (focusController)
        focusController->notify(set);
    else if (controller)
        controller->notify(set);
}

// The name is worked out once and then kept: a name already set, else the class of a first child
// derived from UBaseView, else the controller's class, else the window's own. A controller set
// later does not change it; setIdentifier() with null empties it, and the next call derives it
// anew. Stored state is filed under this name.
const char* UWindow::getIdentifier() {
    if (!identifier.isEmpty())
        return identifier.chars8();
    UView* first = getFirstChild();
    if (first && first->isOfClass("UBaseView", true) && !first->isExactClass("UBaseView")) {
        identifier.assignText8(first->getClassName());
    } else if (FObject* object = controller ? FObject::unknownToObject(controller) : nullptr) {
        // The window holds the controller: the reference of the request is
        // dropped at once.
        if (object->isOfClass(CmObject::kClassName, true))
            identifier.assignText8(object->getClassName());
        object->dropReference();
    }
    if (identifier.isEmpty())
        identifier.assignText8(getClassName());
    return identifier.chars8();
}

void UWindow::setIdentifier(const char* name) {
    identifier.assignText8(name ? name : "");
}

IValue2* UWindow::getValueInterface(const char* name) {
    UValue* value = controller ? controller->getValue(name) : nullptr;
    return value ? queryInterface<IValue2>(static_cast<CmObject*>(value)) : nullptr;
}

// --- Child windows and listeners ------------------------------------------------------------

bool UWindow::isWindowMode1() {
    UApplication* application = getApplication();
    return application && application->getApplicationKind() == 1;
}

UMenuBar* UWindow::applicationMenuBar() {
    UController* controller = UController::peekInstance();
    return controller ? controller->getMenuBar() : nullptr;
}

std::vector<UMenuBar*> UWindow::windowsMenuBars() {
    std::vector<UMenuBar*> bars;
    if (!isWindowMode1()) {
        if (UMenuBar* bar = applicationMenuBar())
            bars.push_back(bar);
        return bars;
    }
    if (menuBar)
        bars.push_back(menuBar);
    // Ancestors count only if they list their descendants. The search in bars keeps a menu bar
    // shared by several windows from getting the same entry twice.
    for (UWindow* up = parentWindow; up; up = up->parentWindow)
        if ((up->windowState & kMenuListsDescendants) && up->menuBar &&
            std::find(bars.begin(), bars.end(), up->menuBar) == bars.end())
            bars.push_back(up->menuBar);
    return bars;
}

void UWindow::addChildWindow(UWindow* child) {
    if (!child || child == this || child->parentWindow == this)
        return;
    // A window has one parent at a time, so the former one gives up its entry, menu items and
    // reference first.
    if (child->parentWindow)
        child->parentWindow->removeChildWindow(child);
    // The child can be listed although its parentWindow points elsewhere, as after clone(); a
    // second entry would hold a second reference.
    if (std::find(childWindows.begin(), childWindows.end(), child) != childWindows.end())
        return;
    child->addReference();
    childWindows.push_back(child);
    child->parentWindow = this;
    for (UMenuBar* bar : windowsMenuBars()) askMenuBar(bar, MenuBarRequest::kAddWindowEntry, child);
    UDesktop::instance()->signalWindowsChanged();
}

void UWindow::removeChildWindow(UWindow* child) {
    auto found = std::find(childWindows.begin(), childWindows.end(), child);
    if (found == childWindows.end())
        return;
    childWindows.erase(found);
    if (child->parentWindow == this)
        child->parentWindow = nullptr;
    for (UMenuBar* bar : windowsMenuBars())
        askMenuBar(bar, MenuBarRequest::kRemoveWindowEntry, child);
    UDesktop::instance()->signalWindowsChanged();
    // Comes last because it may be the child's final reference, and the menu bars above still need
    // the pointer.
    child->dropReference();
}

// Checks the whole tree below the window without closing anything. Unlike requestClose() it does
// not send the controllers "MsgCloseRequest". Null counts as a refusal.
bool UWindow::canCloseAll(UWindow* window) {
    if (!window || !window->canClose())
        return false;
    for (UWindow* child : window->childWindows)
        if (!canCloseAll(child))
            return false;
    return true;
}

void UWindow::attachToDesktop() {
    UDesktop::instance()->addChildWindow(this);
}

void UWindow::setParentWindow(IWindow* parent) {
    // A null parent, or one that is no UWindow, changes nothing, so this cannot be used to detach
    // a window. The request for the object brings a reference that is dropped at the end.
    FObject* object = parent ? FObject::unknownToObject(parent) : nullptr;
    if (!object)
        return;
    if (object->isOfClass(UWindow::kClassName, true))
        static_cast<UWindow*>(static_cast<UView*>(object))->addChildWindow(this);
    object->dropReference();
}

void UWindow::tellCloseListeners() {
    // The list is taken out first, so a listener that adds or removes listeners while being told
    // does not disturb the loop, and a second call does not tell the same ones again.
    std::vector<ICloseWindowNotification*> listeners = std::move(closeListeners);
    closeListeners.clear();
    for (ICloseWindowNotification* listener : listeners) listener->windowClosed(&face);
}

// Listeners are kept without a reference and must remove themselves before they are destroyed. One
// added twice is told twice, and removeCloseListener() takes out one entry per call.
void UWindow::addCloseListener(ICloseWindowNotification* listener) {
    if (listener)
        closeListeners.push_back(listener);
}

void UWindow::removeCloseListener(ICloseWindowNotification* listener) {
    auto found = std::find(closeListeners.begin(), closeListeners.end(), listener);
    if (found != closeListeners.end())
        closeListeners.erase(found);
}

// --- UpdateDeferral -----------------------------------------------------------------------------

UpdateDeferral::UpdateDeferral(UWindow* window) : window(window) {
    if (!window)
        return;
    // The former value is kept so that deferrals can be nested.
    wasDeferred = window->isUpdateDeferred();
    window->setUpdateDeferred(true);
}

// A null view, or one without a window, gives a deferral that does nothing.
UpdateDeferral::UpdateDeferral(UView* view) : UpdateDeferral(view ? view->getWindow() : nullptr) {}

UpdateDeferral::~UpdateDeferral() {
    if (!window)
        return;
    // With two nested deferrals the inner one finds the bit already set and leaves it; only the
    // outer one ends the deferral and draws, once.
    if (wasDeferred)
        return;
    // Must come before updateNow(), which returns at once while updates are deferred.
    window->setUpdateDeferred(false);
    window->updateNow();
}

}  // namespace Kestrovan
