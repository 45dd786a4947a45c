// The controller's input and busy state: activation, the route of a key, the
// busy window and the cursor.
#include <cstring>

#include "base/fthread.h"
#include "containers/translatedstring.h"
#include "gui/app/ucontrollerstate.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Serves disableApplication twice: as the busy dialog's title, and as its text when the caller
// gives none.
TranslatedString kApplicationDisabled{u"Application Disabled", {}};

}  // namespace

// --- Application state --------------------------------------------------------------

void UController::setApplicationActive(bool isActive) {
    UApplication* application = getApplication();
    // active holds 0 or 1, so only a real change gets through; a repeated call tells neither the
    // application nor the desktop. Without an application the state stays as it was.
    if (!application || int32(isActive) == active)
        return;
    active = isActive ? 1 : 0;
    application->setActive(isActive);
    UDesktop::instance()->onActivate(isActive);
}

// --- Keys ----------------------------------------------------------------------------

bool UController::dispatchKeyDown(uint32 key) {
    // A hook may remove itself (or another) while it is asked.
    std::vector<IKeyboardHook*> hooks = keyboardHooks;
    // The first hook that returns true ends the key's way: later hooks and the whole of
    // routeKeyDown do not see it.
    for (IKeyboardHook* hook : hooks)
        if (hook->onKeyDown(key))
            return true;
    return routeKeyDown(key);
}

bool UController::routeKeyDown(uint32 key) {
    // The key packs three fields: the low 16 bits are the character, the next 8 the virtual key,
    // the top 8 the third argument. 0x01370000 gives character 0, virtual key 0x37 and 0x01, so it
    // takes the modifier branch below.
    UKeyCode code(char16(key & 0xFFFF), uint8(key >> 16), uint8(key >> 24));
    UDesktop* desktop = UDesktop::instance();
    // A modifier key alone goes to the view under the mouse and its
    // ancestors.
    if (code.character == 0 && code.virtualKey >= 0x36 && code.virtualKey <= 0x38)
        if (UWindow* window = desktop->getMouseWindow()) {
            UPoint where;
            if (window->getMousePosition(where))
                for (UView* view = window->findViewAt(where, true, nullptr); view;
                     view = view->getParent())
                    if (view->onKeyDown(code))
                        return true;
        }
    // Focus navigation only moves a focus there is: without one, a Tab is left
    // to the platform's own key-view loop.
    if (UView* focus = desktop->getFocusView(); focus && focus != UDesktop::noFocus()) {
        // The focus view is asked before the focus navigation, so a view that handles a navigation
        // key itself keeps it.
        if (focus->onKeyDown(code))
            return true;
        if (desktop->handleFocusKey(code))
            return true;
    }
    for (int32 type : {UWindow::kModalDialog, UWindow::kPopup})
        if (UWindow* window = desktop->findWindowByType(type))
            if (window->onKeyDown(code))
                return true;
    UApplication* application = getApplication();
    // With a modal window open the route ends here: the application's shortcuts are still tried,
    // but the document window, its menu bar and the document-like window must not react behind the
    // dialog.
    if (isModalActive() && application)
        return application->onKeyShortcut(key);
    if (UWindow* window = desktop->findWindowByType(UWindow::kDocumentWindow)) {
        if (window->onKeyDown(code))
            return true;
        // The menu bar comes after its window, so a key the window handles does not also fire a
        // menu shortcut.
        if (UMenuBar* bar = window->getMenuBar(); bar && bar->handleShortcut(code))
            return true;
    }
    if (UWindow* window = desktop->findWindowByType(UWindow::kDocumentLikeWindow))
        if (window->onKeyDown(code))
            return true;
    return application && application->onKeyShortcut(key);
}

bool UController::dispatchKeyUp(uint32 key) {
    std::vector<IKeyboardHook*> hooks = keyboardHooks;
    for (IKeyboardHook* hook : hooks)
        if (hook->onKeyUp(key))
            return true;
    // A key release takes a shorter way than a key press: the hooks, then the focus view. Windows,
    // menus and the application are not asked.
    if (UView* focus = UDesktop::instance()->getFocusView())
        if (focus->onKeyUp(UKeyCode(char16(key & 0xFFFF), uint8(key >> 16), uint8(key >> 24))))
            return true;
    return false;
}

bool UController::waitForKeyRelease(uint32 key) {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->waitForKeyRelease(key);
}

// --- Busy window and cursor ----------------------------------------------------------

void UController::setBusyDialogMaker(BusyDialogMaker maker) {
    ControllerState::get().busyDialogMaker = maker;
}

UWindow* UController::getBusyWindow() {
    return ControllerState::get().busyWindow;
}

int32 UController::disableApplication(const char16* text) {
    ControllerState& state = ControllerState::get();
    // There is one busy window at a time. A second request gets 4 and changes nothing;
    // enableApplication answers 4 in the opposite case, when there is none.
    if (state.busyWindow)
        return 4;
    // Cleared before the maker receives its address, so a cancel left from an earlier dialog does
    // not count for this one.
    state.busyCancel = 0;
    const char16* title = TranslatedString::get(kApplicationDisabled);
    UWindow* dialog = state.busyDialogMaker
                          ? state.busyDialogMaker(title, text ? text : title, &state.busyCancel)
                          : nullptr;
    if (!dialog)
        return kInvalidArgument;
    dialog->openWindow();
    state.busyWindow = dialog;
    state.busyIsDialog = true;
    return kResultOk;
}

int32 UController::disableApplicationWithWindow(FUnknown* window) {
    ControllerState& state = ControllerState::get();
    if (state.busyWindow)
        return 4;
    FObject* object = FObject::unknownToObject(window);
    if (!object)
        return kInvalidArgument;
    // unknownToObject has added a reference, so refusing an object of the wrong class has to give
    // it back.
    if (!object->isOfClass(UWindow::kClassName, true)) {
        object->dropReference();
        return kInvalidArgument;
    }
    // The busy window keeps the reference unknownToObject added.
    UWindow* busy = static_cast<UWindow*>(object);
    busy->openWindow();
    state.busyWindow = busy;
    state.busyIsDialog = false;
    return kResultOk;
}

int32 UController::enableApplication() {
    ControllerState& state = ControllerState::get();
    UWindow* busy = state.busyWindow;
    if (!busy)
        return 4;
    // Cleared before the window closes, so code that runs during close() already finds no busy
    // window.
    state.busyWindow = nullptr;
    busy->close();
    busy->setWindowState(UWindow::kClosed, true);
    if (state.busyIsDialog)
        state.busyCancel = 0;
    // Gives back the reference held since the window was made or handed in. It comes last because
    // the window may go away with it.
    busy->dropReference();
    return kResultOk;
}

bool UController::isModalActive() {
    return UDesktop::instance()->getModalCount() > 0;
}

void UController::setWaitCursor(bool on) {
    UDesktop::instance()->setWaitCursor(on);
}

bool UController::isWaitCursor() {
    return UDesktop::instance()->isWaitCursor();
}

void UController::showMouseCursor(bool show) {
    UDesktop::instance()->showMouseCursor(show);
}

}  // namespace Kestrovan
