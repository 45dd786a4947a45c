// The controller's input and busy state: activation, the current mouse
// event, the key modifiers and their names, the keyboard hooks, the route of
// a key, the busy window and the cursor.
#include <string>
#include <string_view>

#include "containers/translatedstring.h"
#include "gui/core/idesktopcontrol.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ucontrollerstate.h"

namespace Kestrovan {

namespace {

// Serves as the busy dialog's title and also as its message when the caller passes no text.
TranslatedString kApplicationDisabled{u"Application Disabled", {}};

// Case-sensitive substring search. Neither pointer may be null, so parseModifierText checks its
// text first.
bool contains(const char16* text, const char16* word) {
    std::u16string_view haystack(text);
    return haystack.find(word) != std::u16string_view::npos;
}

// Unpacks a key word: bits 0-15 hold the character, bits 16-23 the virtual key, and bits 24-31 go
// into the third argument. For example, 0x01370000 gives character 0, virtual key 0x37 and 1.
UKeyCode keyCodeOf(uint32 key) {
    return UKeyCode(char16(key & 0xFFFF), uint8(key >> 16), uint8(key >> 24));
}

// A modifier key pressed or released alone.
bool isModifierKeyAlone(const UKeyCode& code) {
    return code.character == 0 && code.virtualKey >= 0x36 && code.virtualKey <= 0x38;
}

}  // namespace

// --- Application state --------------------------------------------------------------

void UController::setApplicationActive(bool isActive) {
    // A repeated state is ignored, so the application and the desktop hear of changes only.
    // Without an application nothing is recorded, and a later call with the same state still takes
    // effect.
    UApplication* application = getApplication();
    if (!application || int32(isActive) == active)
        return;
    // Stored before the notifications, so a nested call with the same state returns at once.
    active = isActive ? 1 : 0;
    application->setActive(isActive);
    if (IDesktopControl* control = desktop())
        control->onActivate(isActive);
}

// Hands back the old word so that a caller can restore it later.
int32 UController::exchangeStateWord(int32 value) {
    int32 previous = stateWord;
    stateWord = value;
    return previous;
}

// Each new event discards the double-click and drag answers, which belong to the event before it.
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

// The platform is asked at most once per mouse event; the answer then holds until setMouseEvent
// resets it. A missing handler counts as no double click, and that is remembered too.
bool UController::isDoubleClick() {
    if (doubleClick == kNotAsked) {
        IPlatformEventHandler* handler = getPlatformEventHandler();
        doubleClick = handler && handler->isDoubleClick() ? kDoubleClick : kNoDoubleClick;
    }
    return doubleClick == kDoubleClick;
}

// Only a positive answer is kept. A negative one is asked again on the next call, because a drag
// may still begin during the same event.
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

// Asks the platform for the buttons at this moment, not those stored with the event by
// setMouseEvent.
int16 UController::getCurrentMouseButtons() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler ? int16(handler->getMouseButtons()) : 0;
}

// Without a platform handler the last known modifiers stay in force.
void UController::refreshKeyModifiers() {
    if (IPlatformEventHandler* handler = getPlatformEventHandler())
        setKeyModifiers(uint32(handler->getModifiers()));
}

// The result points into one static buffer that the next call overwrites, so a caller that keeps
// the text must copy it. Names come in a fixed order: kControl | kShift gives "Shift+Control", and
// 0 gives an empty text.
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

// Reads back what getModifierText writes and also accepts other spellings; words it does not know
// add nothing. "Ctrl+Alt" gives kCommand | kOption, while "Control" gives kControl alone, since
// "Ctrl" is not a substring of it.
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
    // Inserted at the front, so the newest hook is asked first. Adding a hook twice makes two
    // entries.
    if (hook)
        keyboardHooks.insert(keyboardHooks.begin(), hook);
}

void UController::removeKeyboardHook(IKeyboardHook* hook) {
    // Removes one entry per call, the most recently added; an unknown hook changes nothing. The
    // loop must end after the erase, which invalidates its iterator.
    for (auto it = keyboardHooks.begin(); it != keyboardHooks.end(); ++it) {
        if (*it == hook) {
            keyboardHooks.erase(it);
            return;
        }
    }
}

// --- Keys ----------------------------------------------------------------------------

bool UController::dispatchKeyDown(uint32 key) {
    // The desktop's event handler comes first, then the hooks, then the normal route; the first to
    // answer true ends the search.
    UKeyCode code = keyCodeOf(key);
    IDesktopControl* control = desktop();
    if (control && control->keyToEventHandler(code, true))
        return true;
    // A hook may remove itself (or another) while it is asked.
    std::vector<IKeyboardHook*> hooks = keyboardHooks;
    // The hooks receive the packed key, not the unpacked code. One added during this loop is first
    // asked for the next key.
    for (IKeyboardHook* hook : hooks)
        if (hook->onKeyDown(key))
            return true;
    return routeKeyDown(key);
}

bool UController::routeKeyDown(uint32 key) {
    UKeyCode code = keyCodeOf(key);
    IDesktopControl* control = desktop();
    UApplication* application = getApplication();
    // With no desktop there are no windows to ask, which leaves only the application's shortcuts.
    if (!control)
        return application && application->onKeyShortcut(key);
    // A modifier key alone goes to the view under the mouse and its
    // ancestors.
    if (isModifierKeyAlone(code) && control->keyUnderMouse(code, true))
        return true;
    // The focus view gets the key before focus navigation does, so a view can use a navigation key
    // for itself.
    if (control->keyToFocus(code, true) || control->keyToFocusNavigation(code))
        return true;
    for (IDesktopControl::WindowType type :
         {IDesktopControl::kModalDialog, IDesktopControl::kPopup})
        if (UWindow* window = control->findWindowByType(type))
            if (control->keyToWindow(window, code, true))
                return true;
    // While a modal window is open the route ends here, so document windows and their menu
    // shortcuts never see the key.
    if (isModalActive() && application)
        return application->onKeyShortcut(key);
    if (UWindow* window = control->findWindowByType(IDesktopControl::kDocumentWindow)) {
        if (control->keyToWindow(window, code, true))
            return true;
        // The window's own handling wins over its menu shortcuts. These are tried only when the
        // window has a menu bar and a shortcut handler is installed.
        if (UMenuBar* bar = control->getMenuBar(window);
            bar && menuShortcutHandler && menuShortcutHandler(bar, code))
            return true;
    }
    if (UWindow* window = control->findWindowByType(IDesktopControl::kDocumentLikeWindow))
        if (control->keyToWindow(window, code, true))
            return true;
    return application && application->onKeyShortcut(key);
}

bool UController::dispatchKeyUp(uint32 key) {
    // Follows the order of a key press, but without focus navigation, menu or application
    // shortcuts, which act on the press alone.
    UKeyCode code = keyCodeOf(key);
    IDesktopControl* control = desktop();
    if (control && control->keyToEventHandler(code, false))
        return true;
    std::vector<IKeyboardHook*> hooks = keyboardHooks;
    for (IKeyboardHook* hook : hooks)
        if (hook->onKeyUp(key))
            return true;
    // Checked only now because the hooks are asked even without a desktop.
    if (!control)
        return false;
    if (isModifierKeyAlone(code) && control->keyUnderMouse(code, false))
        return true;
    if (control->keyToFocus(code, false))
        return true;
    // An open modal window does not end this search, so a document window can still receive the
    // release.
    for (IDesktopControl::WindowType type :
         {IDesktopControl::kModalDialog, IDesktopControl::kPopup, IDesktopControl::kDocumentWindow})
        if (UWindow* window = control->findWindowByType(type))
            if (control->keyToWindow(window, code, false))
                return true;
    return false;
}

bool UController::waitForKeyRelease(uint32 key) {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->waitForKeyRelease(key);
}

// --- Busy window and cursor ----------------------------------------------------------

UWindow* UController::getBusyWindow() {
    return ControllerState::get().busyWindow;
}

int32 UController::disableApplication(const char16* text) {
    ControllerState& state = ControllerState::get();
    // Busy states do not nest: a second request is refused with 4, and one enableApplication ends
    // the first.
    if (state.busyWindow)
        return 4;
    // Cleared before the maker receives its address, so a cancel left from an earlier dialog
    // cannot affect this one. The flag lives in the process-wide state and so outlasts this
    // controller.
    state.busyCancel = 0;
    const char16* title = TranslatedString::get(kApplicationDisabled);
    IDesktopControl* control = desktop();
    UWindow* dialog = busyDialogMaker && control
                          ? busyDialogMaker(title, text ? text : title, &state.busyCancel)
                          : nullptr;
    if (!dialog)
        return kInvalidArgument;
    // The dialog's own reference went to its opening, which its closing
    // drops; the busy window holds one of its own.
    control->addReference(dialog);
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
    IDesktopControl* control = desktop();
    UWindow* busy = control ? control->asWindow(object) : nullptr;
    if (!busy) {
        // Gives back the reference unknownToObject added, since an object that is no window is not
        // kept.
        object->dropReference();
        return kInvalidArgument;
    }
    // The busy window keeps the reference unknownToObject added; the
    // window's opening gets one of its own, which its closing drops.
    control->openWindow(busy);
    state.busyWindow = busy;
    state.busyIsDialog = false;
    return kResultOk;
}

int32 UController::enableApplication() {
    ControllerState& state = ControllerState::get();
    UWindow* busy = state.busyWindow;
    if (!busy)
        return 4;
    // Cleared before closing, so code that runs during the close finds no busy window, and a
    // nested call returns 4 instead of closing it twice.
    state.busyWindow = nullptr;
    IDesktopControl* control = desktop();
    // Closed as every window closes: its controller and listeners hear of
    // it, it stores its state, leaves the desktop and loses its platform
    // window (nothing when the user closed it already).
    if (control)
        control->closeWindow(busy);
    if (state.busyIsDialog)
        state.busyCancel = 0;
    // Dropped last, so that the window stays alive throughout closeWindow.
    if (control)
        control->dropReference(busy);
    return kResultOk;
}

bool UController::isModalActive() {
    IDesktopControl* control = desktop();
    return control && control->getModalCount() > 0;
}

void UController::setWaitCursor(bool on) {
    if (IDesktopControl* control = desktop())
        control->setWaitCursor(on);
}

bool UController::isWaitCursor() {
    IDesktopControl* control = desktop();
    return control && control->isWaitCursor();
}

void UController::showMouseCursor(bool show) {
    if (IDesktopControl* control = desktop())
        control->showMouseCursor(show);
}

}  // namespace Kestrovan
