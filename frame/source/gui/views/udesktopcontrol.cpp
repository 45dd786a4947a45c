// The desktop and the windows as the platform-services controller sees them:
// the process's desktop answers, and this library fills the controller's
// slot when it loads.
#include "base/fobject.h"
#include "gui/core/idesktopcontrol.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/ueventhandler.h"
#include "gui/views/utooltip.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

static_assert(int32(IDesktopControl::kDocumentWindow) == int32(UWindow::kDocumentWindow) &&
              int32(IDesktopControl::kModalDialog) == int32(UWindow::kModalDialog) &&
              int32(IDesktopControl::kPopup) == int32(UWindow::kPopup) &&
              int32(IDesktopControl::kDocumentLikeWindow) == int32(UWindow::kDocumentLikeWindow));

class DesktopControl final : public IDesktopControl {
public:
    void onIdle() override { UDesktop::instance()->onIdle(); }
    void onActivate(bool active) override { UDesktop::instance()->onActivate(active); }
    bool isClosingAllWindows() override { return UDesktop::instance()->isClosingAllWindows(); }
    bool closeAllWindows() override { return UDesktop::instance()->closeAllWindows(); }
    int32 getModalCount() override { return UDesktop::instance()->getModalCount(); }
    void setWaitCursor(bool on) override { UDesktop::instance()->setWaitCursor(on); }
    bool isWaitCursor() override { return UDesktop::instance()->isWaitCursor(); }
    void showMouseCursor(bool show) override { UDesktop::instance()->showMouseCursor(show); }
    void hideToolTips() override { UToolTipCollection::hide(); }

    bool keyToEventHandler(const UKeyCode& code, bool down) override {
        UEventHandler* handler = UEventHandler::getGlobal();
        if (!handler)
            return false;
        return down ? handler->onKeyDown(code) : handler->onKeyUp(code);
    }

    bool keyUnderMouse(const UKeyCode& code, bool down) override {
        UWindow* window = UDesktop::instance()->getMouseWindow();
        UPoint where;
        if (!window || !window->getMousePosition(where))
            return false;
        // Each view is held across its handler, which may close its window
        // and release it; its parent is read, and held, before it goes.
        UView* view = window->findViewAt(where, true, nullptr);
        if (view)
            view->addReference();
        while (view) {
            const bool taken = down ? view->onKeyDown(code) : view->onKeyUp(code);
            UView* parent = taken ? nullptr : view->getParent();
            if (parent)
                parent->addReference();
            view->dropReference();
            if (taken)
                return true;
            view = parent;
        }
        return false;
    }

    bool keyToFocus(const UKeyCode& code, bool down) override {
        UView* focus = UDesktop::instance()->getFocusView();
        if (!focus || focus == UDesktop::noFocus())
            return false;
        return down ? focus->onKeyDown(code) : focus->onKeyUp(code);
    }

    bool keyToFocusNavigation(const UKeyCode& code) override {
        return UDesktop::instance()->handleFocusKey(code);
    }

    UWindow* findWindowByType(WindowType type) override {
        return UDesktop::instance()->findWindowByType(type);
    }
    bool keyToWindow(UWindow* window, const UKeyCode& code, bool down) override {
        return down ? window->onKeyDown(code) : window->onKeyUp(code);
    }
    UMenuBar* getMenuBar(UWindow* window) override { return window->getMenuBar(); }

    UWindow* asWindow(FObject* object) override {
        return object && object->isOfClass(UWindow::kClassName, true)
                   ? static_cast<UWindow*>(object)
                   : nullptr;
    }
    // Opened, then shown with activation: a modal session, so that the
    // window is the one the user works with while the application is busy.
    // A window opened here is released by its own closing: its opening
    // gets the reference that closing drops.
    void openWindow(UWindow* window) override {
        if (!(window->getWindowState() & UWindow::kOpened))
            window->addReference();
        window->open();
        window->show(true);
    }
    void closeWindow(UWindow* window) override { window->closeWindow(); }
    bool isWindowClosed(UWindow* window) override {
        return (window->getWindowState() & UController::kWindowClosed) != 0;
    }
    void addReference(UWindow* window) override { window->addReference(); }
    void dropReference(UWindow* window) override { window->dropReference(); }
};

IDesktopControl* desktopControl() {
    static DesktopControl control;
    return &control;
}

const bool desktopControlRegistered = [] {
    UController::desktopControl = &desktopControl;
    return true;
}();

}  // namespace

}  // namespace Kestrovan
