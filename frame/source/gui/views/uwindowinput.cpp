// The input side of UWindow: mouse events of the platform window, the view
// under the mouse with its enter and exit calls, clicks into the view tree,
// right clicks and context menus, moving a window by its background, the
// keys that belong to the window and its keyboard-focus view.
#include <algorithm>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmdlinkedlist.h"
#include "gui/core/ucontroller.h"
#include "gui/values/fcontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/ueventhandler.h"
#include "gui/views/uieventcollection.h"
#include "gui/views/utooltip.h"
#include "gui/views/uviewfilter.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The window position minus the mouse position (screen) when a move began;
// one window moves at a time.
Point moveOffset;

constexpr const char* kMouseLoc = "mouseLoc";

// Holds the controller's mouse-handling guard word at 1 for a scope and
// puts the previous value back; claimed() is false when it was set already.
class ClickGuard {
public:
    ClickGuard() : controller(UController::peekInstance()) {
        if (controller)
            previous = controller->exchangeStateWord(1);
    }
    ~ClickGuard() {
        // A nested guard finds 1, answers claimed() false and puts 1 back here, so only the outer
        // guard brings back 0.
        if (controller)
            controller->exchangeStateWord(previous);
    }
    ClickGuard(const ClickGuard&) = delete;
    ClickGuard& operator=(const ClickGuard&) = delete;
    bool claimed() const { return previous == 0; }

private:
    UController* controller;
    int32 previous = 0;
};

bool guardWordSet() {
    UController* controller = UController::peekInstance();
    return controller && controller->getStateWord() != 0;
}

int16 currentButtons() {
    UController* controller = UController::peekInstance();
    return controller ? controller->getMouseButtons() : 0;
}

// Holds one reference on an object for a scope.
class Hold {
public:
    explicit Hold(CmObject* object) : object(object) { object->addReference(); }
    ~Hold() { object->dropReference(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    CmObject* object;
};

}  // namespace

// Takes the mouse events with where in window coordinates. The position is stored before the kind
// is looked at, so handlers called from here can already read it through getMousePosition.
bool UWindow::handleMouseEvent(int32 kind, const Point& where, int16 buttons, int32 modifiers) {
    UDesktop* desktop = UDesktop::instance();
    if (auto* loc = static_cast<UPoint*>(getObject(kMouseLoc, UPoint::kClassName)))
        *loc = where;
    else
        setObject(kMouseLoc, new UPoint(where), kOwn);

    auto becomeMouseWindow = [&] {
        UWindow* previous = desktop->getMouseWindow();
        if (previous == this)
            return;
        // The old window must hear the leave while the desktop still names it as mouse window,
        // because its kMouseLeave case returns at once otherwise. That case sets the mouse window
        // to null, so this window is entered afterwards.
        if (previous)
            previous->handleMouseEvent(kMouseLeave, Point(0, 0), 0, modifiers);
        desktop->setMouseWindow(this);
    };

    switch (kind) {
        case kMouseMove: {
            becomeMouseWindow();
            if (windowState & kMoving) {
                // The target is worked out in screen coordinates, since local ones shift with the
                // window as it moves. With an offset of (-30, -10) and the mouse at screen (150,
                // 95) the window goes to (120, 85), if the clamp to the desktop frame leaves that
                // as it is.
                Point screenPoint(where);
                localToScreenPoint(screenPoint);
                Point target(screenPoint.h + moveOffset.h, screenPoint.v + moveOffset.v);
                target.clampInto(desktop->getDesktopFrame());
                setPosition(UPoint(target));
                return true;
            }
            if (guardWordSet())
                return false;
            bool answer = trackMouseOver(where);
            if (UToolTipCollection::isEnabled() && !(flags & kDisabled) && isFrontWindow())
                UToolTipCollection::instance()->update(this, where);
            return answer;
        }
        case kMouseLeave: {
            if (desktop->getMouseWindow() != this)
                return false;
            if (UView* view = mouseView) {
                Point local(where);
                view->windowToLocalPoint(local);
                view->onMouseExit(local);
                mouseView = nullptr;
            }
            desktop->setMouseWindow(nullptr);
            UToolTipCollection::hide();
            setObject(kMouseLoc, nullptr, kBorrow);
            desktop->setCursor(nullptr, nullptr);
            return true;
        }
        case kMouseDown: {
            becomeMouseWindow();
            // The controller has to be told before onMouseDown runs, which asks it for the buttons
            // through currentButtons(). On release they are cleared only after onMouseUp for the
            // same reason.
            if (UController* controller = UController::peekInstance()) {
                Point screenPoint(where);
                localToScreenPoint(screenPoint);
                controller->setMouseEvent(screenPoint, buttons);
            }
            UController::setKeyModifiers(uint32(modifiers));
            // Handlers may close the window and drop its last other reference; the hold keeps this
            // object alive until the call is over.
            Hold hold(this);
            return onMouseDown(where);
        }
        case kMouseUp: {
            if (desktop->getMouseWindow() != this)
                return false;
            Hold hold(this);
            UController::setKeyModifiers(uint32(modifiers));
            bool answer = onMouseUp(where);
            if (UController* controller = UController::peekInstance())
                controller->setMouseEvent(Point(0, 0), 0);
            if (isOpen())
                trackMouseOver(where);
            return answer;
        }
        case kDragLeave:
            desktop->setMouseWindow(nullptr);
            setObject(kMouseLoc, nullptr, kBorrow);
            return false;
        default:
            return false;
    }
}

// Finds the view that takes the mouse and answers whether there is one. The present mouse view is
// asked first, then the window itself, then the views at the point; the first to answer true
// becomes or stays mouseView.
bool UWindow::trackMouseOver(const Point& where) {
    UDesktop* desktop = UDesktop::instance();
    bool disabled = (flags & kDisabled) != 0;
    if (UView* view = mouseView; view && view->isOpen()) {
        Point local(where);
        view->windowToLocalPoint(local);
        URect visible;
        bool inside = view->getVisibleRect(visible) && visible.containsPoint(local);
        auto keepOrForget = [&] {
            if (view->onMouseMove(local))
                return true;
            view->onMouseExit(local);
            mouseView = nullptr;
            return false;
        };
        if (inside && !disabled) {
            if (keepOrForget())
                return true;
        } else {
            // Outside its visible part a view can refuse the exit by answering false; it is then
            // offered the move and keeps the mouse if it takes it. In a disabled window the
            // refusal does not count.
            bool left = view->onMouseExit(local);
            if (left || disabled) {
                mouseView = nullptr;
                if (desktop->getCursorOwner() == view)
                    desktop->setCursor(nullptr, nullptr);
            } else if (keepOrForget()) {
                return true;
            }
        }
    }
    if (disabled)
        return false;
    if (onMouseEnter(where)) {
        mouseView = this;
        return true;
    }
    CmDLinkedList views;
    collectViewsAt(where, views, true, nullptr);
    // The list is walked from its end, so of several willing views the last one listed wins.
    for (int32 i = views.getCount() - 1; i >= 0; i--) {
        auto* view = static_cast<UView*>(views.at(i));
        if (view == this || (view->getFlags() & kDisabled))
            continue;
        Point local(where);
        view->windowToLocalPoint(local);
        if (view->onMouseEnter(local)) {
            mouseView = view;
            return true;
        }
    }
    // No view took the mouse, so the cursor is reset, but within a slightly smaller rectangle: for
    // a local rectangle of 0, 0, 200, 100 the test uses 0, 0, 199, 99.
    URect inner = getLocalRect();
    inner.right--;
    inner.bottom--;
    if (inner.containsPoint(where))
        desktop->setCursor(nullptr, nullptr);
    return false;
}

bool UWindow::onMouseMove(const Point& where) {
    if (UEventHandler* handler = UEventHandler::getGlobal())
        handler->onMouseMove(this);
    if (UIEventCollection* events = UIEventCollection::dispatching())
        events->onMouseMove(this, where);
    // With this answer a window that is its own mouseView gives the mouse up on a move in
    // trackMouseOver and is asked again through onMouseEnter.
    return false;
}

bool UWindow::onMouseDown(const Point& where) {
    if (UEventHandler* handler = UEventHandler::getGlobal())
        if (handler->onMouseDown(this, currentButtons()))
            return true;
    // The guard is held until the return, through the pending events, the controller message and
    // the context menu, so a press arriving meanwhile ends here with false. The global handler
    // above is asked even then.
    ClickGuard guard;
    if (!guard.claimed())
        return false;
    UDesktop* desktop = UDesktop::instance();
    if (UView* temporary = desktop->getTemporaryFocusView())
        if (temporary->getWindow() != this || findViewAt(where, true, nullptr) != temporary) {
            desktop->releaseTemporaryFocus();
            if (UController* controller = UController::peekInstance())
                controller->processPendingEvents();
        }
    if (UIEventCollection* events = UIEventCollection::dispatching())
        events->onMouseDown(this, where);

    bool handled = false;
    // A right click is the right button alone.
    if (currentButtons() == 4) {
        // The view tree gets the right click only if a view under the mouse passes this filter; if
        // none does, or the click stays unhandled, the controller is asked and then the context
        // menu shower.
        UWantRightMouseFilter wantsRight;
        if (findViewAt(where, true, &wantsRight))
            handled = UView::onMouseDown(where);
        if (!handled) {
            UView* hit = findViewAt(where, true, nullptr);
            if (!hit)
                hit = this;
            if (getController()) {
                auto* message = new FMessage("RightMouseClick");
                message->setObject("Window", this, FMessage::kBorrow);
                message->setObject("MouseView", hit, FMessage::kBorrow);
                message->setObject("Position", new UPoint(where), FMessage::kOwn);
                handled = notifyController(*message) == 1;
                message->dropReference();
            }
            if (!handled && contextMenuShower)
                handled = contextMenuShower(hit, where);
        }
    } else {
        handled = UView::onMouseDown(where);
    }
    // A press still unhandled starts the move, whichever button it was, and then counts as
    // handled.
    if (!handled && (style & kClientMovable)) {
        beginMoveTracking(where);
        handled = true;
    }
    return handled;
}

// Stores the window position minus the mouse position, which handleMouseEvent adds to each new
// mouse position: a window at (100, 80) pressed at screen (130, 90) gives (-30, -10).
void UWindow::beginMoveTracking(const Point& where) {
    UPoint position;
    getPosition(position);
    Point screenPoint(where);
    localToScreenPoint(screenPoint);
    moveOffset = Point(position.h - screenPoint.h, position.v - screenPoint.v);
    windowState |= kMoving;
    UDesktop::instance()->setCaptureWindow(this);
}

void UWindow::endMoveTracking() {
    UDesktop* desktop = UDesktop::instance();
    // The capture is given back only if this window still has it, so another window's capture is
    // left alone.
    if (desktop->getCaptureWindow() == this)
        desktop->setCaptureWindow(nullptr);
    windowState &= ~uint32(kMoving);
}

bool UWindow::onMouseUp(const Point& where) {
    if (UEventHandler* handler = UEventHandler::getGlobal())
        if (handler->onMouseUp(this, currentButtons()))
            return true;
    if (windowState & kMoving) {
        endMoveTracking();
        return true;
    }
    ClickGuard guard;
    if (!guard.claimed())
        return false;
    if (UIEventCollection* events = UIEventCollection::dispatching())
        events->onMouseUp(this, where);
    return UView::onMouseUp(where);
}

// Prefers the position stored by the last mouse event. Without one, the desktop's mouse window
// answers false; other windows convert the desktop's mouse position, which may then lie outside
// the window.
bool UWindow::getMousePosition(UPoint& point) {
    if (auto* loc = static_cast<UPoint*>(getObject(kMouseLoc, UPoint::kClassName))) {
        point = *loc;
        return true;
    }
    UDesktop* desktop = UDesktop::instance();
    if (desktop->getMouseWindow() == this)
        return false;
    Point screenPoint;
    if (!desktop->getMousePosition(screenPoint))
        return false;
    screenToLocalPoint(screenPoint);
    point = screenPoint;
    return true;
}

UView* UWindow::getFocusView() {
    // The focus view is looked up among the window's views on each read and forgotten when it is
    // no longer there; the window itself needs no lookup.
    if (focusView && focusView != this) {
        CmIdentityFilter same(focusView);
        if (!findFirstMatch(same))
            focusView = nullptr;
    }
    return focusView;
}

void UWindow::onViewMoved(UView* view) {
    // The mouse may now be over another view though it did not move, so a mouse move is posted as
    // a message instead of being handled inside the call that moved the view.
    if (view != mouseView || guardWordSet())
        return;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<CmObject*>(this), new FMessage("handleMouseMove"), true);
}

void UWindow::forgetView(UView* view) {
    if (mouseView == view)
        mouseView = nullptr;
    if (focusView == view)
        focusView = nullptr;
    UDesktop::instance()->releaseCursorOwner(view);
}

bool UWindow::onKeyDown(const UKeyCode& key) {
    IController* owner = getController();
    if ((style & kCloseWindowKeys) && owner && key.modifiers == 0) {
        const char* id = key.virtualKey == 6                             ? "MsgCloseEscape"
                         : (key.virtualKey == 4 || key.virtualKey == 19) ? "MsgCloseEnter"
                                                                         : nullptr;
        // The key is consumed whether or not the window closes. The controller is told first, and
        // its answer 1 stops the close; otherwise closing is posted, so that it does not happen in
        // the middle of this key handler.
        if (id) {
            if (notifyController(id, true) != 1)
                if (FMessenger* messenger = FMessenger::instance())
                    messenger->post(static_cast<CmObject*>(this), new FMessage("closeWindow"),
                                    true);
            return true;
        }
    }
    if (key.virtualKey == 40 && (key.modifiers == 0 || key.modifiers == 7) && helpShower &&
        !helpId.isEmpty()) {
        helpShower(helpId.chars8());
        return true;
    }
    if (UView* base = soleBaseView())
        return base->onKeyDown(key);
    return UView::onKeyDown(key);
}

bool UWindow::onKeyUp(const UKeyCode& key) {
    // Only a sole base view hears the release; there is no fallback to UView as in onKeyDown.
    if (UView* base = soleBaseView())
        return base->onKeyUp(key);
    return false;
}

}  // namespace Kestrovan
