// The controller's input and busy state: activation, the current mouse
// event, key modifiers and their names, keyboard hooks and the route of a
// key, the busy window, the cursor, the clock and the threads.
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
#include "mach/platformclock.h"

namespace Kestrovan {

namespace {

TranslatedString kApplicationDisabled{u"Application Disabled", {}};

bool contains(const char16* text, const char16* word) {
    std::u16string_view haystack(text);
    return haystack.find(word) != std::u16string_view::npos;
}

}  // namespace

// --- Application state --------------------------------------------------------------

void UController::setApplicationActive(bool isActive) {
    UApplication* application = getApplication();
    if (!application || int32(isActive) == active)
        return;
    active = isActive ? 1 : 0;
    application->setActive(isActive);
    UDesktop::instance()->onActivate(isActive);
}

int32 UController::exchangeStateWord(int32 value) {
    int32 previous = stateWord;
    stateWord = value;
    return previous;
}

// --- Mouse ---------------------------------------------------------------------------

void UController::setMouseEvent(const Point& position, int16 buttons) {
    mousePosition = position;
    mouseButtons = buttons;
    doubleClick = kNotAsked;
    dragDetected = 0;
}

Point& UController::getMouseEventPosition(Point& point) const {
    point = mousePosition;
    return point;
}

bool UController::isDoubleClick() {
    if (doubleClick == kNotAsked) {
        IPlatformEventHandler* handler = getPlatformEventHandler();
        doubleClick = handler && handler->isDoubleClick() ? kDoubleClick : kNoDoubleClick;
    }
    return doubleClick == kDoubleClick;
}

bool UController::detectDrag() {
    if (dragDetected == 1)
        return true;
    IPlatformEventHandler* handler = getPlatformEventHandler();
    if (handler && handler->detectDrag()) {
        dragDetected = 1;
        return true;
    }
    return false;
}

int16 UController::getCurrentMouseButtons() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler ? int16(handler->getMouseButtons()) : 0;
}

// --- Keys ----------------------------------------------------------------------------

void UController::refreshKeyModifiers() {
    if (IPlatformEventHandler* handler = getPlatformEventHandler())
        setKeyModifiers(uint32(handler->getModifiers()));
}

const char16* UController::getModifierText(int32 bits) {
    static std::u16string text;
    text = (bits & kShift) ? u"Shift" : u"";
    const struct {
        int32 bit;
        const char16* name;
    } names[] = {{kCommand, u"Command"}, {kOption, u"Option"}, {kControl, u"Control"}};
    for (const auto& name : names) {
        if (!(bits & name.bit))
            continue;
        if (!text.empty())
            text += u'+';
        text += name.name;
    }
    return text.c_str();
}

int32 UController::parseModifierText(const char16* text) {
    if (!text)
        return 0;
    int32 bits = 0;
    if (contains(text, u"Shift"))
        bits |= kShift;
    if (contains(text, u"Alt") || contains(text, u"Option"))
        bits |= kOption;
    // "Ctrl" names the command bit.
    if (contains(text, u"Ctrl") || contains(text, u"Command"))
        bits |= kCommand;
    if (contains(text, u"Meta") || contains(text, u"Control"))
        bits |= kControl;
    return bits;
}

void UController::addKeyboardHook(IKeyboardHook* hook) {
    if (hook)
        keyboardHooks.insert(keyboardHooks.begin(), hook);
}

void UController::removeKeyboardHook(IKeyboardHook* hook) {
    for (auto it = keyboardHooks.begin(); it != keyboardHooks.end(); ++it) {
        if (*it == hook) {
            keyboardHooks.erase(it);
            return;
        }
    }
}

bool UController::dispatchKeyDown(uint32 key) {
    // A hook may remove itself (or another) while it is asked.
    std::vector<IKeyboardHook*> hooks = keyboardHooks;
    for (IKeyboardHook* hook : hooks)
        if (hook->onKeyDown(key))
            return true;
    return routeKeyDown(key);
}

bool UController::routeKeyDown(uint32 key) {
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
    if (isModalActive() && application)
        return application->onKeyShortcut(key);
    if (UWindow* window = desktop->findWindowByType(UWindow::kDocumentWindow)) {
        if (window->onKeyDown(code))
            return true;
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
    if (state.busyWindow)
        return 4;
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
    state.busyWindow = nullptr;
    busy->close();
    busy->setWindowState(UWindow::kClosed, true);
    if (state.busyIsDialog)
        state.busyCancel = 0;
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

// --- Clock and threads ----------------------------------------------------------------

uint32 UController::readTicks() {
    // Milliseconds in 64 bits, then the low 32 bits: the count wraps at
    // 2^32 ms, and readings are compared by their wrapped difference.
    return uint32(PlatformClock::now() / 1000000u);
}

void UController::sleep(int32 milliseconds) {
    FThread::sleep(milliseconds);
}

void UController::sleepUntil(uint32 ticks) {
    int32 left = int32(ticks - readTicks());
    if (left > 0)
        FThread::sleep(left);
}

}  // namespace Kestrovan
