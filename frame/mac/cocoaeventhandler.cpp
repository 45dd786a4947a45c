/*
 * Drives the process's event handling: idle passes run from a timer, window drawing is flushed
 * after each, and events are fetched from the window system and sent on. A single static instance
 * installs itself as the platform handler while it is being built. Standing alone, run starts the
 * timer and the application loop; in mode 3 a framework timer sends "Timer" messages instead, and
 * both routes end in idlePass. The tracking functions below pull events themselves, for callers
 * that wait inside a mouse or key action.
 */
#include "frame/mac/cocoaeventhandler.h"

#include <cmath>

#include "appkit/cgdirectdisplay.h"
#include "appkit/nsapplication.h"
#include "appkit/nsscreen.h"
#include "appkit/nswindow.h"
#include "carbon/carbonevents.h"
#include "components/fmessage.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/cocoaapplication.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoawindowflush.h"
#include "frame/mac/cursorservices.h"
#include "frame/mac/machelpers.h"
#include "frame/mac/platforminfo.h"
#include "gui/app/utimer.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "iokit/iopmlib.h"

namespace Kestrovan {

namespace {
constexpr uint32 kIdlePeriod = 16;       // ms
constexpr int32 kHostedIdlePeriod = 20;  // ms

// The handler instance built, and whether it went at exit: it is not built
// again then.
const CocoaEventHandler* processHandler = nullptr;
// Set by the destructor and read by makePlatformEventHandler, so a request late in the exit gets
// null rather than a reference to a destroyed static.
bool handlerGone = false;

IPlatformEventHandler* makePlatformEventHandler() {
    return handlerGone ? nullptr : &CocoaEventHandler::instance();
}

// Runs during static initialization and stores just the function pointer; the handler itself is
// built when the maker is first called.
const bool eventHandlerMakerRegistered = [] {
    PlatformGlobals::eventHandlerMaker = &makePlatformEventHandler;
    return true;
}();
}  // namespace

// The static is constructed on the first call and destroyed at exit. processHandler lets the
// destructor tell this instance from any other.
CocoaEventHandler& CocoaEventHandler::instance() {
    static CocoaEventHandler handler;
    processHandler = &handler;
    return handler;
}

// The pool is made in the initializer list, before the body, so that objects autoreleased during
// start-up already have a pool to go to.
CocoaEventHandler::CocoaEventHandler() : startupPool(new AutoreleasePool) {
    // Installed first: what the start-up below asks of the handler finds
    // this one rather than building another.
    setPlatformEventHandler(this);
    // The window system's application and its delegate exist before any
    // framework object (inside another program only the host's application).
    DWQLCocoa1250611512_AppDelegate::instance();
    NSApplication::sharedApplication();
    installCursorServices();
    UDesktop::platformInfo = getPlatformInfo;
}

CocoaEventHandler::~CocoaEventHandler() {
    // At process exit: timers still stacked and the hosted timer are left to
    // the exit; only the stack's storage goes with the array (and the
    // start-up pool when the loop never ran).
    releaseStartupPool();
    if (this == processHandler)
        handlerGone = true;
    // Clears the installed pointer just when it still points here, so another handler installed
    // meanwhile stays in place.
    if (peekPlatformEventHandler() == this)
        setPlatformEventHandler(nullptr);
}

int32 CocoaEventHandler::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPlatformEventHandler>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

int32 CocoaEventHandler::handleMessage(FMessage& message) {
    if (!message.isMessage("Timer"))
        return false;
    idlePass();
    return true;
}

// Mode 3 gets a 20 ms framework timer whose messages reach handleMessage. The start-up pool is
// dropped here in that mode, and in run otherwise.
bool CocoaEventHandler::initialize(int32 mode) {
    if (mode == 3) {
        hostTimer = new UTimer(this, 0, kHostedIdlePeriod);
        releaseStartupPool();
    }
    return true;
}

// Clearing the pointer makes a second call harmless and turns isHosted false.
bool CocoaEventHandler::terminate(bool) {
    if (hostTimer) {
        UTimer::destroy(hostTimer);
        hostTimer = nullptr;
    }
    return true;
}

void CocoaEventHandler::applicationStarted(UApplication*) {}

// If no timer can be made the loop still runs, but without idle passes from it. The start-up pool
// must go before the loop is entered, because NSApp->run normally does not come back: terminate
// ends the process.
void CocoaEventHandler::run() {
    running = 1;
    if (Timer* timer = Timer::create(this, kIdlePeriod))
        idleTimers.add(timer);
    releaseStartupPool();
    NSApp->run();
}

// The order matters: the top idle timer is stopped first, so it starts no idle pass while the
// application is being taken down. The clipboard data is cleared while the application object is
// still held, and terminate comes last because it normally does not return.
void CocoaEventHandler::quit() {
    popIdleTimer();
    running = 0;
    setClipboardData(nullptr);
    // The process's reference to the application object goes; with the last
    // one the application and the framework shut down (the controller last).
    if (UApplication* application = getApplication())
        application->dropReference();
    NSApp->terminate();
}

// Deleting null does nothing, so run, initialize and the destructor may each call this without
// checking who came first.
void CocoaEventHandler::releaseStartupPool() {
    delete startupPool;
    startupPool = nullptr;
}

// The pool takes whatever the pass autoreleases, so nothing piles up from one firing to the next.
void CocoaEventHandler::onTimer(Timer*) {
    AutoreleasePool pool;
    idlePass();
}

void CocoaEventHandler::runIdlePass(CocoaEventHandler* handler) {
    if (handler)
        handler->idlePass();
}

// The flag is saved and restored rather than cleared, because passes can nest: an inner pass
// started from onIdle saves 1 and puts 1 back, and the outer pass still counts as running. Without
// a controller the windows are flushed all the same.
void CocoaEventHandler::idlePass() {
    int32 saved = inIdlePass;
    inIdlePass = 1;
    if (UController* controller = UController::peekInstance())
        controller->onIdle();
    flushPendingWindows();
    inIdlePass = saved;
}

void CocoaEventHandler::flushPendingWindows() {
    // Over a copy: flushWindow takes a flushed window off the list.
    CmLinkedList pending(getWindowFlushList());
    CmIterator* iterator = pending.newIterator();
    while (!iterator->done()) flushWindow(static_cast<CocoaWindow*>(iterator->next()));
    delete iterator;
}

// Has an effect just inside an idle pass. Starting from the one timer that run added, a push makes
// two and the matching pop goes back to one; a further pop is ignored, which keeps the last timer
// on the stack.
void CocoaEventHandler::nestIdleTimer(bool push) {
    if (!inIdlePass)
        return;
    if (push) {
        pushIdleTimer();
    } else if (idleTimers.getCount() > 1) {
        popIdleTimer();
    }
}

void CocoaEventHandler::pushIdleTimer() {
    if (Timer* timer = Timer::create(this, kIdlePeriod))
        idleTimers.add(timer);
}

void CocoaEventHandler::popIdleTimer() {
    int32 last = idleTimers.getCount() - 1;
    if (last < 0)
        return;
    // Taken off the list before it is stopped, and stopped before the reference is dropped, since
    // the timer may be destroyed with that reference. An empty stack is left alone.
    Timer* timer = *idleTimers.at(last);
    idleTimers.removeAt(last);
    timer->stop();
    timer->dropReference();
}

bool CocoaEventHandler::preventDisplaySleep(bool prevent) {
    // Holds the assertion while the display must stay awake, releases it
    // otherwise.
    if (prevent) {
        // Zero means no assertion is held. Repeated requests share one assertion, so they are not
        // counted: a single call with false ends them all.
        if (displaySleepAssertion)
            return true;
        IOPMAssertionID id = 0;
        if (IOPMAssertionCreate(kIOPMAssertionTypeNoDisplaySleep, kIOPMAssertionLevelOn, &id) !=
            kIOReturnSuccess) {
            displaySleepAssertion = 0;
            return false;
        }
        displaySleepAssertion = id;
        return true;
    }
    if (!displaySleepAssertion)
        return true;
    bool released = IOPMAssertionRelease(displaySleepAssertion) == kIOReturnSuccess;
    // Forgotten even when the release fails, so the next request creates a new assertion; the
    // failure shows in the return value.
    displaySleepAssertion = 0;
    return released;
}

// --- Event tracking and input state --------------------------------------------

namespace {

// In these masks bit n stands for event type n: 0x80E0 has bits 5, 6, 7 and 15 set.
constexpr unsigned long long kTrackPeekMask = 0x80E0;  // moved, dragged, application defined
constexpr unsigned long long kTrackTakeMask = 0xE0;    // moved, left and right dragged
constexpr unsigned long long kKeyMask = 0xC00;         // key down, key up
constexpr unsigned long long kDoubleClickMask = 0x62;  // left down, moved, left dragged

// Types 1 to 12 are left and right mouse, movement, enter and exit, key and modifier events; 25 to
// 27 are the other mouse buttons. Scroll wheel events (22) fall outside, so dispatchPendingEvents
// sends them the normal way even during a capture.
bool isRoutedType(NSEventType type) {
    return (type >= 1 && type <= 12) || (type >= 25 && type <= 27);
}

bool isMouseDown(NSEventType type) {
    return type == NSLeftMouseDown || type == NSRightMouseDown || type == NSOtherMouseDown;
}

}  // namespace

// One turn of a tracking loop: draw what is pending, wait for mouse activity, pass on at most one
// event. A window-system exception is logged by the guard and ends just this turn.
void CocoaEventHandler::trackEvents(double wait) {
    AutoreleasePool pool;
    guardCocoaCall([wait] {
        flushPendingWindows();
        NSApp->updateWindows();
        // Leaves the event in the queue, so this call serves as the wait. An application defined
        // event can end it early without being taken by the next call, whose mask lacks that bit.
        // With a wait of 0.02 s the two calls together take at most about 0.03 s.
        NSApp->nextEventMatchingMask(kTrackPeekMask, NSDate::dateWithTimeIntervalSinceNow(wait),
                                     NSEventTrackingRunLoopMode, false);
        if (NSEvent* event = NSApp->nextEventMatchingMask(
                kTrackTakeMask, NSDate::dateWithTimeIntervalSinceNow(wait / 2),
                NSEventTrackingRunLoopMode, true)) {
            NSApp->sendEvent(event);
            return;
        }
        // Reached when no Cocoa event was taken: Carbon drawing and mouse events get their turn,
        // without waiting. The event is pulled off the queue here, so it has to be released after
        // it is sent.
        static const EventTypeSpec carbonTypes[5] = {{kEventClassWindow, kEventWindowUpdate},
                                                     {kEventClassWindow, kEventWindowDrawContent},
                                                     {kEventClassControl, kEventControlDraw},
                                                     {kEventClassMouse, kEventMouseDragged},
                                                     {kEventClassMouse, kEventMouseMoved}};
        EventRef carbonEvent = nullptr;
        if (ReceiveNextEvent(5, carbonTypes, kEventDurationNoWait, true, &carbonEvent) == noErr) {
            SendEventToEventTarget(carbonEvent, GetEventDispatcherTarget());
            ReleaseEvent(carbonEvent);
        }
    });
}

// Handles at most one event and waits up to 1/60 s for it. Mouse and key events go to the
// capturing window or, without one, to the modal window or a popup; the rest take the normal
// route.
void CocoaEventHandler::dispatchPendingEvents() {
    AutoreleasePool pool;
    guardCocoaCall([] {
        NSWindow* modal = NSApp->modalWindow();
        NSEvent* event = NSApp->nextEventMatchingMask(
            NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(1.0 / 60),
            modal ? NSModalPanelRunLoopMode : NSDefaultRunLoopMode, true);
        if (!event)
            return;
        UWindow* capture = UDesktop::instance()->getCaptureWindow();
        if ((!capture && !modal) || !isRoutedType(event->type())) {
            NSApp->sendEvent(event);
            return;
        }
        if (capture) {
            NSWindow* window = getCocoaNativeWindow(capture);
            if (!window)
                return;  // the capturing window has no Cocoa window: dropped
            // Just presses outside the capturing window take this path; other routed events, and
            // presses inside it, go straight to that window.
            if (isMouseDown(event->type()) && event->window() != window) {
                // The capturing window sees the click outside it first; a
                // click that ends the capture (a popup that closes) goes no
                // further, to the window under it.
                NSSend(window->contentView(), &NSResponder::mouseDown, event);
                if (UDesktop::instance()->getCaptureWindow() != capture)
                    return;
                // Asked again rather than reusing the earlier value, because the mouseDown just
                // sent may have opened or closed a modal window.
                if (NSWindow* modalNow = NSApp->modalWindow())
                    modalNow->sendEvent(event);
                else
                    NSApp->sendEvent(event);
            } else {
                window->sendEvent(event);
            }
            return;
        }
        // With no capture, modal is not null here, as the test above has already sent the other
        // cases on. A popup gets just the events of its own window; the modal window receives
        // everything else, including clicks that belong to other windows.
        NSWindow* popup =
            getCocoaNativeWindow(UDesktop::instance()->findWindowByType(UWindow::kPopup));
        if (popup && popup == event->window())
            popup->sendEvent(event);
        else
            modal->sendEvent(event);
    });
}

bool CocoaEventHandler::waitForKeyRelease(uint32 key) {
    // The argument packs the character in the low 16 bits, the virtual key in the next 8 and the
    // modifiers in the top 8: 0x0104000D is character 0x0D, virtual key 4, modifiers 1.
    const UKeyCode wanted(char16(key & 0xFFFF), uint8(key >> 16), uint8(key >> 24));
    for (;;) {
        // A new pool each turn, so that holding a key down for long does not pile up events.
        AutoreleasePool pool;
        // Besides the keys, the loss of the keyboard ends the wait: a release
        // delivered elsewhere never comes here.
        NSEvent* event =
            NSApp->nextEventMatchingMask(kKeyMask | NSAppKitDefinedMask, NSDate::distantFuture(),
                                         NSEventTrackingRunLoopMode, true);
        if (!event)
            continue;
        if (event->type() == NSAppKitDefined) {
            if (event->subtype() == NSApplicationDeactivatedEventType ||
                event->subtype() == NSWindowLostFocusEventType)
                return false;
            continue;
        }
        UKeyCode code;
        makeKeyCode(code, event);
        // Another key, pressed or released, gives the wait up. A further key down of the wanted
        // key, as auto-repeat sends, keeps it going, and its key up answers true.
        if (!UKeyCode::isEqual(code, wanted))
            return false;
        if (event->type() != NSKeyDown)
            return true;
    }
}

bool CocoaEventHandler::isDoubleClick() {
    UWindow* mouseWindow = UDesktop::instance()->getMouseWindow();
    if (mouseWindow && !getCocoaWindow(mouseWindow)) {
        // A window of another kind: the Carbon queue decides.
        const double timeout = GetDblTime() / 60.0;
        static const EventTypeSpec upOrDrag[2] = {{kEventClassMouse, kEventMouseUp},
                                                  {kEventClassMouse, kEventMouseDragged}};
        static const EventTypeSpec downOrMove[2] = {{kEventClassMouse, kEventMouseDown},
                                                    {kEventClassMouse, kEventMouseMoved}};
        EventRef event = nullptr;
        // Both calls leave the event in the queue. A drag before the release, or a movement before
        // the next press, ends the test with false and everything still queued.
        if (ReceiveNextEvent(2, upOrDrag, timeout, false, &event) != noErr ||
            GetEventKind(event) != kEventMouseUp)
            return false;
        if (ReceiveNextEvent(2, downOrMove, timeout, false, &event) != noErr ||
            GetEventKind(event) != kEventMouseDown)
            return false;
        uint16_t button = 0;
        if (GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr,
                              sizeof button, nullptr, &button) != noErr ||
            !(button & 1))
            return false;
        // Takes the second press away so that it is not handled again as a click of its own.
        RemoveEventFromQueue(GetCurrentEventQueue(), event);
        return true;
    }
    AutoreleasePool pool;
    NXEventHandle status = NXOpenEventStatus();
    const double interval = NXClickTime(status);
    NXCloseEventStatus(status);
    // Looked at first: only the second press of a double click or a
    // movement is taken; a fresh single click stays queued for its own
    // handling.
    NSEvent* event = NSApp->nextEventMatchingMask(kDoubleClickMask,
                                                  NSDate::dateWithTimeIntervalSinceNow(interval),
                                                  NSDefaultRunLoopMode, false);
    if (!event)
        return false;
    const NSEventType type = event->type();
    bool answer = false;
    // A movement counts as a double click when the click count is already above one and it went no
    // more than 2 units on each axis.
    if (type == NSMouseMoved)
        answer = event->clickCount() > 1 && std::fabs(event->deltaX()) <= 2 &&
                 std::fabs(event->deltaY()) <= 2 && std::fabs(event->deltaZ()) <= 2;
    else if (type == NSLeftMouseDown)
        answer = event->clickCount() > 1;
    if (type == NSLeftMouseDown && !answer)
        return false;
    // Removes the event that was looked at; the null date means no waiting. A movement or left
    // drag is removed even when the answer is false.
    NSApp->nextEventMatchingMask(NSEventMaskFromType(type), nullptr, NSDefaultRunLoopMode, true);
    return answer;
}

// Answers true when the pointer leaves the square around the press with the buttons unchanged, and
// false as soon as the buttons change. Until then it keeps events moving through trackEvents.
bool CocoaEventHandler::detectDrag() {
    UController* controller = UController::peekInstance();
    if (!controller)
        return false;
    const int32 delay = controller->getDragDelay();
    const uint32 start = controller->getTicks();
    const int32 buttons = controller->getMouseButtons();
    const NSPoint pressed = NSEvent::mouseLocation();
    // A negative inset enlarges: a press at (100, 100) gives a square from 96 to 104 on both axes.
    const NSRect square = NSInsetRect(CGRectMake(pressed.x, pressed.y, 0, 0), -4, -4);
    for (;;) {
        if (getMouseButtons() != buttons)
            return false;
        // While the delay runs, leaving the square does not count yet. With a delay of 10 and a
        // start at 1000, tick 1010 still waits and 1011 can answer true; a delay of 0 leaves the
        // position alone to decide. The int64 casts keep the difference signed.
        if (!(delay > 0 && int64(controller->getTicks()) - int64(start) <= delay) &&
            !NSPointInRect(NSEvent::mouseLocation(), square))
            return true;
        trackEvents(kTrackingWait);
    }
}

bool CocoaEventHandler::getMouseLocation(Point& point) {
    const NSPoint location = NSEvent::mouseLocation();
    NSScreen* screen = getMainScreen();
    // The window system measures upwards from the bottom of the first screen, the framework
    // downwards from its top: on a screen 900 high, y 880 becomes 20. Without a screen the height
    // counts as 0.
    const CGFloat height = screen ? screen->frame().size.height : 0;
    point.h = int32(location.x);
    point.v = int32(height - location.y);
    return true;
}

int32 CocoaEventHandler::setMouseLocation(const Point& point) {
    // No flipping here, since display coordinates already start at the top left. The result is the
    // system's error code, 0 for success.
    return CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(point.h, point.v));
}

int32 CocoaEventHandler::getMouseButtons() {
    const UInt32 state = GetCurrentButtonState();
    // Reorders the bits: the second button goes from 2 to 4 and the third from 4 to 2, so a state
    // of 3 (first and second) becomes 5.
    return ((state & 0x1) ? 1 : 0) | ((state & 0x2) ? 4 : 0) | ((state & 0x4) ? 2 : 0);
}

int32 CocoaEventHandler::getModifiers() {
    return convertCarbonModifiers(GetCurrentKeyModifiers());
}

}  // namespace Kestrovan
