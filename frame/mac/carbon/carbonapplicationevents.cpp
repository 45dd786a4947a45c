// The application-level Carbon event handler of UCarbonEventHandler: menu
// commands from menus only, Apple events, activation, the idle timer kept
// running while menus track, mouse recording with menu-bar clicks, volume
// mounts and unmounts, and raw keys of framework windows.
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/carbon/ucarboneventhandler.h"
#include "frame/mac/machelpers.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/core/ukeycode.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"
#include "gui/views/utooltip.h"
#include "gui/views/uwindow.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

UCarbonEventHandler* carbonHandler() {
    return UCarbonEventHandler::fromPlatform();
}

// Turns the controller's answer into a Carbon status: a consumed key stops the event, while an
// unused key, or a missing controller, lets it travel on.
OSStatus dispatchKey(const UKeyCode& key, bool down) {
    UController* controller = UController::peekInstance();
    bool consumed = controller && (down ? controller->dispatchKeyDown(key.toInt())
                                        : controller->dispatchKeyUp(key.toInt()));
    return consumed ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

OSStatus keyboardEvent(EventHandlerCallRef next, EventRef event, UInt32 kind) {
    // The handlers further along go first, so a focused control or a native window can take the
    // key. Any status other than "not handled", errors included, is final and leaves the stored
    // modifiers untouched.
    OSStatus status = CallNextEventHandler(next, event);
    if (status != eventNotHandledErr)
        return status;
    UController* controller = UController::peekInstance();
    UDesktop* desktop = UDesktop::peekInstance();
    if (!controller || !desktop)
        return eventNotHandledErr;
    // A front window that the desktop does not know keeps its keys out of the framework. With no
    // front window at all the key still goes to the controller.
    if (WindowRef front = FrontWindow()) {
        UPlatformWindowFilter filter(front);
        if (!desktop->findWindow(filter))
            return eventNotHandledErr;
    }
    char c = 0;
    UInt32 code = 0, modifiers = 0;
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                      nullptr, &modifiers);
    uint32 converted = uint32(convertCarbonModifiers(modifiers));
    // A modifier change carries no character, so the changed keys are worked out from the stored
    // state and the new one. The old state must be read before it is overwritten.
    if (kind == kEventRawKeyModifiersChanged) {
        uint32 old = UController::getKeyModifiers();
        UController::setKeyModifiers(converted);
        OSStatus result = eventNotHandledErr;
        static const struct {
            uint32 bit;
            uint8 key;
        } keys[] = {{1, 0x36}, {2, 0x38}, {4, 0x37}};
        // The exclusive-or leaves the bits that changed, and the new state tells down from up.
        // Going from 1 to 3 changes bit 2 alone and sends key 0x38 down; going from 3 to 2 sends
        // key 0x36 up. One consumed key is enough to report the whole event as handled.
        for (const auto& entry : keys)
            if ((old ^ converted) & entry.bit)
                if (dispatchKey(UKeyCode(0, entry.key, uint8(converted)),
                                (converted & entry.bit) != 0) == noErr)
                    result = noErr;
        return result;
    }
    UController::setKeyModifiers(converted);
    int16 character = 0, virtualKey = 0;
    // The cast through uint8_t stops sign extension where char is signed: 0xE9 must become 0x00E9
    // and not 0xFFE9. A key without a translation is left to others.
    if (!translateKey(char16(uint8_t(c)), int32(code), character, virtualKey))
        return eventNotHandledErr;
    // Everything but a key up counts as down, so auto-repeat arrives as further key downs.
    return dispatchKey(
        UKeyCode(char16(character), uint8(virtualKey), uint8(UController::getKeyModifiers())),
        kind != kEventRawKeyUp);
}

// Records modifiers, position and button with the controller, then either tracks the menu bar or
// passes the event on. An event without a location is left alone before any state changes.
OSStatus mouseEvent(EventHandlerCallRef next, EventRef event, UInt32 kind) {
    HIPoint location;
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof location,
                          nullptr, &location) != noErr)
        return eventNotHandledErr;
    UInt32 modifiers = 0;
    if (GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                          nullptr, &modifiers) == noErr)
        UController::setKeyModifiers(uint32(convertCarbonModifiers(modifiers)));
    uint16_t number = 0;
    int16 buttons = 0;
    // Button 1 gives 1, or 4 with Control held, so a Control-click equals button 2, which also
    // gives 4. Other numbers give 2, and an event without a button leaves 0. The modifiers must
    // therefore be read first.
    if (GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof number,
                          nullptr, &number) == noErr)
        buttons = number == 1 ? ((modifiers & controlKey) ? 4 : 1) : number == 2 ? 4 : 2;
    // A QuickDraw point stores the vertical coordinate first, hence y before x. Fractions are cut
    // off: 10.7 becomes 10.
    QDPoint point{int16_t(int32(location.y)), int16_t(int32(location.x))};
    // Moves and drags refresh the modifiers and nothing else; the position recorded below belongs
    // to presses and releases.
    if (kind == kEventMouseMoved || kind == kEventMouseDragged)
        return eventNotHandledErr;
    if (UController* controller = UController::peekInstance())
        controller->setMouseEvent(Point(point.h, point.v), buttons);
    // MenuSelect runs its own tracking loop until the menu is dismissed, so the click is recorded
    // and the tooltip hidden before it. The press is then used up and must not reach the next
    // handler.
    if (kind == kEventMouseDown && IsPointInMenuBar(point)) {
        UToolTipCollection::hide();
        MenuSelect(point);
        return noErr;
    }
    return CallNextEventHandler(next, event);
}

// Tells the file system's listeners about a mount or unmount. If the root path can't be read, the
// message still goes out, with a null path.
OSStatus volumeEvent(EventRef event, UInt32 kind) {
    FNFileSystem* fileSystem = FNFileSystem::instance();
    if (!fileSystem)
        return noErr;
    char root[1024] = {};
    size_t size = 0;
    FNPath* path = nullptr;
    // One byte less than the buffer is offered, so a path of up to 1023 bytes leaves room for the
    // terminating zero, which is added by hand.
    if (GetEventParameter(event, kEventParamDirectObject, typeVolumeRootPath, nullptr,
                          sizeof root - 1, &size, root) == noErr &&
        size < sizeof root) {
        root[size] = 0;
        path = new FNPath(FNPath::kFolder);
        path->setFromPosixPath(root);
    }
    // The message takes the path over.
    fileSystem->broadcastVolumeMessage(kind == kEventVolumeMounted ? "VolMount" : "VolUnmount",
                                       path);
    return noErr;
}

// Accepts a command only when both parameters can be read and its attributes say that it came from
// a menu; others stay unhandled for their own targets.
OSStatus commandEvent(EventRef event) {
    UInt32 context = 0;
    HICommand command{};
    if (GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof context,
                          nullptr, &context) != noErr ||
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) != noErr ||
        !(command.attributes & kHICommandFromMenu))
        return eventNotHandledErr;
    UController* controller = UController::peekInstance();
    UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
    // The controller's own menu bar wins; without one, the bar of the document window found by the
    // desktop is used.
    if (!bar)
        if (UDesktop* desktop = UDesktop::peekInstance())
            if (UWindow* front = desktop->findWindowByType(UWindow::kDocumentWindow))
                bar = front->getMenuBar();
    if (!bar)
        return eventNotHandledErr;
    return bar->selectByNativeId(GetMenuID(command.menu.menuRef), int32(command.commandID))
               ? OSStatus(noErr)
               : OSStatus(eventNotHandledErr);
}

}  // namespace

// Sorts events by class for both the application target and the event dispatcher. Most branches
// only observe and answer "not handled", so that the system's own handling still runs.
OSStatus handleApplicationEvent(EventHandlerCallRef next, EventRef event, void*) {
    OSType eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    UController* controller = UController::peekInstance();
    switch (eventClass) {
        case kEventClassCommand:
            return kind == kEventCommandProcess ? commandEvent(event) : eventNotHandledErr;
        case kEventClassAppleEvent: {
            const AppleEvent* apple = nullptr;
            if (kind != kEventAppleEvent ||
                GetEventParameter(event, kEventParamDirectObject, typeInProcessAppleEvent, nullptr,
                                  sizeof apple, nullptr, &apple) != noErr ||
                !apple)
                return eventNotHandledErr;
            // The answer is noErr whatever the sending returns, so the Apple event ends here once
            // its pointer has been read.
            AESendInProcess(*apple);
            return noErr;
        }
        case kEventClassApplication:
            if (!controller)
                return eventNotHandledErr;
            if (kind == kEventAppActivated) {
                // The state word is exchanged before the active flag is set, here with 0 and on
                // deactivation with 1.
                controller->exchangeStateWord(0);
                controller->setApplicationActive(true);
            } else if (kind == kEventAppDeactivated) {
                controller->exchangeStateWord(1);
                UToolTipCollection::hide();
                controller->setApplicationActive(false);
            }
            return eventNotHandledErr;
        case kEventClassMenu:
            // Answering that no item matches ends the system's search for a menu shortcut, so the
            // keystroke isn't taken by a menu and can arrive as a key event.
            if (kind == kEventMenuMatchKey)
                return menuItemNotFoundErr;
            if (kind == kEventMenuBeginTracking) {
                UToolTipCollection::hide();
                // Menu tracking runs in a loop of its own; the start here is paired with the stop
                // at the end of tracking.
                if (UCarbonEventHandler* handler = carbonHandler())
                    handler->startIdleTimer();
            } else if (kind == kEventMenuEndTracking) {
                if (UCarbonEventHandler* handler = carbonHandler())
                    handler->stopIdleTimer();
            }
            return eventNotHandledErr;
        case kEventClassMouse:
            return mouseEvent(next, event, kind);
        case kEventClassVolume:
            return kind == kEventVolumeMounted || kind == kEventVolumeUnmounted
                       ? volumeEvent(event, kind)
                       : eventNotHandledErr;
        case kEventClassKeyboard:
            return keyboardEvent(next, event, kind);
        default:
            return eventNotHandledErr;
    }
}

void UCarbonEventHandler::installHandlers() {
    // A second call does nothing while the application handler is installed, which prevents double
    // delivery.
    if (appHandler)
        return;
    static const EventTypeSpec full[] = {{kEventClassMenu, kEventMenuOpening},
                                         {kEventClassApplication, kEventAppActivated},
                                         {kEventClassApplication, kEventAppDeactivated},
                                         {kEventClassMenu, kEventMenuBeginTracking},
                                         {kEventClassMenu, kEventMenuEndTracking},
                                         {kEventClassMenu, kEventMenuMatchKey},
                                         {kEventClassMouse, kEventMouseDown},
                                         {kEventClassMouse, kEventMouseUp},
                                         {kEventClassMouse, kEventMouseMoved},
                                         {kEventClassMouse, kEventMouseDragged},
                                         {kEventClassCommand, kEventCommandProcess},
                                         {kEventClassVolume, kEventVolumeMounted},
                                         {kEventClassVolume, kEventVolumeUnmounted},
                                         {kEventClassAppleEvent, kEventAppleEvent}};
    // Keys have a table of their own because they are installed on a different target from the
    // rest.
    static const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                         {kEventClassKeyboard, kEventRawKeyRepeat},
                                         {kEventClassKeyboard, kEventRawKeyUp},
                                         {kEventClassKeyboard, kEventRawKeyModifiersChanged}};
    static const EventTypeSpec hosted[] = {{kEventClassMouse, kEventMouseDragged},
                                           {kEventClassVolume, kEventVolumeMounted},
                                           {kEventClassVolume, kEventVolumeUnmounted}};
    UApplication* application = getApplication();
    // The full set needs a controller and a mode word other than 3; a missing application object
    // also counts as full. Otherwise just drags and volume events are watched. The counts 14, 4
    // and 3 must follow the lengths of the tables.
    if (UController::peekInstance() && !(application && application->getModeWord() == 3)) {
        InstallEventHandler(GetApplicationEventTarget(), handleApplicationEvent, 14, full, nullptr,
                            &appHandler);
        // The dispatcher sees raw keys before they are routed to a window, which is why
        // keyboardEvent lets the next handler go first.
        if (EventTargetRef dispatcher = GetEventDispatcherTarget())
            InstallEventHandler(dispatcher, handleApplicationEvent, 4, keys, nullptr,
                                &dispatcherHandler);
    } else {
        InstallEventHandler(GetApplicationEventTarget(), handleApplicationEvent, 3, hosted, nullptr,
                            &appHandler);
    }
}

void UCarbonEventHandler::removeHandlers() {
    if (appHandler)
        RemoveEventHandler(appHandler);
    if (dispatcherHandler)
        RemoveEventHandler(dispatcherHandler);
    // Cleared so that installHandlers can run again and a repeated removal finds nothing to
    // remove.
    appHandler = nullptr;
    dispatcherHandler = nullptr;
    // Menu tracking may still be open here. Cutting the count to one lets a single stop stand for
    // all open starts: with three of them, one call is made instead of three.
    if (idleNesting != 0) {
        idleNesting = 1;
        stopIdleTimer();
    }
}

}  // namespace Kestrovan
