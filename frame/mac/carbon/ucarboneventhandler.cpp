/*
 * Runs the program on the Carbon event loop and answers mouse, key and drag questions by taking
 * events from the queue or peeking at them. The Apple event handlers collect documents in a
 * process-wide list, which applicationStarted hands to the application and drops. run, quit and
 * waitForKeyRelease share one idle timer through a nesting count, so starts and stops must pair
 * up. A timer pass sets a process-wide flag around the controller's onIdle; isInIdleTimer reports
 * that flag and CarbonNestedIdleTimer depends on it.
 */
#include "frame/mac/carbon/ucarboneventhandler.h"

#include "appkit/cgdirectdisplay.h"
#include "base/fstring.h"
#include "containers/cmlinkedlist.h"
#include "edit/commands/gcommand.h"
#include "frame/mac/machelpers.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ukeycode.h"
#include "gui/views/uscreen.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

int32 inCarbonIdleTimer = 0;
uint32 lastTrackTime = 0;
int32 clickCount = 0;
// Null until a document arrives. The list owns its paths, and applicationStarted sets it back to
// null.
CmLinkedList* pendingDocuments = nullptr;

uint32 ticks() {
    return UController::readTicks();
}

void idleTimerFired(EventLoopTimerRef, void*) {
    UController* controller = UController::peekInstance();
    if (!controller)
        return;
    // A nested pass finds 1 here and puts 1 back, so the outer pass still counts as idle after the
    // inner one returns.
    int32 old = inCarbonIdleTimer;
    inCarbonIdleTimer = 1;
    controller->onIdle();
    inCarbonIdleTimer = old;
    // Screens opened on Carbon windows during the pass end their drawing.
    UScreen::releaseDeferredScreens();
}

// Screens ask whether a Carbon idle pass runs.
struct InstallIdleQuery {
    // The static object registers the query during static initialisation, so no caller has to set
    // it up.
    InstallIdleQuery() { UScreen::setCarbonIdleQuery(&UCarbonEventHandler::isInIdleTimer); }
} installIdleQuery;

bool platformHandlerIsCarbon() {
    return UCarbonEventHandler::fromPlatform() != nullptr;
}

}  // namespace

// Null without a platform handler or when it is of another class. The pointer is borrowed: the
// caller has no reference to drop.
UCarbonEventHandler* UCarbonEventHandler::fromPlatform() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    FObject* object = handler ? FObject::unknownToObject(handler) : nullptr;
    if (!object)
        return nullptr;
    object->dropReference();  // the process holds it
    return object->isOfClass("UCarbonEventHandler", false)
               ? static_cast<UCarbonEventHandler*>(object)
               : nullptr;
}

UCarbonEventHandler::~UCarbonEventHandler() {
    if (idleNesting > 0)
        stopIdleTimer();
    if (appHandler)
        RemoveEventHandler(appHandler);
    if (dispatcherHandler)
        RemoveEventHandler(dispatcherHandler);
}

int32 UCarbonEventHandler::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformEventHandler::iid) {
        addReference();
        *obj = static_cast<IPlatformEventHandler*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

bool UCarbonEventHandler::initialize(int32 mode) {
    // Mode 3 skips the Apple events and counts as installed. The application handlers go in even
    // after a failure, so false does not mean that nothing was installed.
    bool installed = mode == 3 || installAppleEventHandlers();
    installHandlers();
    return installed;
}

// Handlers go in one by one; the first failure returns at once and leaves the earlier ones
// installed.
bool UCarbonEventHandler::installAppleEventHandlers() {
    if (AEInstallEventHandler(kCoreEventClass, kAEShowPreferences, handlePreferences, nullptr,
                              false) != noErr)
        return false;
    EnableMenuCommand(nullptr, kHICommandPreferences);
    // Open and print share handleDocuments, so a document to print is queued just like one to
    // open.
    const struct {
        AEEventID id;
        AEEventHandlerUPP handler;
    } rest[] = {{kAEOpenApplication, handleOpenApplication},
                {kAEOpenDocuments, handleDocuments},
                {kAEPrintDocuments, handleDocuments},
                {kAEQuitApplication, handleQuit},
                {CarbonFourCC("cnfg"), handleConfigure}};
    for (const auto& entry : rest)
        if (AEInstallEventHandler(kCoreEventClass, entry.id, entry.handler, nullptr, false) !=
            noErr)
            return false;
    return true;
}

void UCarbonEventHandler::applicationStarted(UApplication* application) {
    // The list is dropped even without an application, so the same documents are never handed over
    // twice.
    if (pendingDocuments) {
        if (application && pendingDocuments->getSize() > 0)
            application->openFiles(pendingDocuments);
        pendingDocuments->dropReference();
        pendingDocuments = nullptr;
    }
    if (application)
        application->onLaunched();
}

void UCarbonEventHandler::run() {
    startIdleTimer();
    // Blocks until the loop is quit, so the idle timer has to be started first.
    RunApplicationEventLoop();
}

void UCarbonEventHandler::quit() {
    stopIdleTimer();
    QuitApplicationEventLoop();
}

bool UCarbonEventHandler::isTrackDue(uint32 now, uint32 last) {
    // Unsigned subtraction carries across the wrap: last 0xFFFFFFF6 and now 0x0000000A differ by
    // 20, so a pass is due. The signed compare treats a last that lies ahead of now as not due.
    return int32(now - last) >= 20;
}

void UCarbonEventHandler::trackEvents(double) {
    if (!isTrackDue(ticks(), lastTrackTime))
        return;
    // Only these kinds are taken, one event per pass; mouse and key events stay queued.
    static const EventTypeSpec drawing[] = {{kEventClassWindow, kEventWindowUpdate},
                                            {kEventClassWindow, kEventWindowDrawContent},
                                            {kEventClassControl, kEventControlDraw}};
    EventRef event = nullptr;
    if (ReceiveNextEvent(3, drawing, kEventDurationNoWait, true, &event) == noErr) {
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
    }
    // Read again after the dispatch, so the 20 ms count from the end of the drawing, however long
    // it took.
    lastTrackTime = ticks();
}

void UCarbonEventHandler::dispatchPendingEvents() {
    EventRef event = nullptr;
    // No kinds are listed, so the first event of whatever kind matches; the wait for it lasts at
    // most 50 ms.
    if (ReceiveNextEvent(0, nullptr, 0.05, true, &event) == noErr) {
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
    }
}

int32 UCarbonEventHandler::countPendingEvents() {
    return GetNumEventsInQueue(GetMainEventQueue()) > 0 ? 1 : 0;
}

bool UCarbonEventHandler::waitForKeyRelease(uint32 packed) {
    // The low 16 bits hold the character and the next 8 the virtual key: 0x00020041 gives
    // character 0x41 and virtual key 2.
    UKeyCode key(char16(packed & 0xFFFF), uint8((packed >> 16) & 0xFF), uint8(packed >> 24));
    // Timers fire while ReceiveNextEvent waits, so idle passes go on during the unlimited wait
    // below.
    startIdleTimer();
    static const EventTypeSpec kinds[] = {{kEventClassKeyboard, kEventRawKeyUp},
                                          {kEventClassKeyboard, kEventRawKeyRepeat}};
    static const EventTypeSpec repeats{kEventClassKeyboard, kEventRawKeyRepeat};
    for (;;) {
        EventRef event = nullptr;
        if (ReceiveNextEvent(2, kinds, kEventDurationForever, true, &event) != noErr)
            break;
        if (GetEventKind(event) == kEventRawKeyRepeat) {
            ReleaseEvent(event);
            // Repeats already queued go too, so a long hold does not cost one turn of the loop for
            // each.
            FlushEventsMatchingListFromQueue(GetMainEventQueue(), 1, &repeats);
            continue;
        }
        char c = 0;
        UInt32 code = 0;
        bool haveChar = GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1,
                                          nullptr, &c) == noErr;
        bool haveCode = GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr,
                                          sizeof code, nullptr, &code) == noErr;
        ReleaseEvent(event);
        int16 character = 0, virtualKey = 0;
        // A release that cannot be read or translated ends the wait instead of being skipped.
        if (!haveChar || !haveCode ||
            !translateKey(char16(uint8_t(c)), int32(code), character, virtualKey))
            break;
        if (virtualKey == key.virtualKey ||
            toUpperChar16(char16(character)) == toUpperChar16(key.character))
            break;
    }
    stopIdleTimer();
    return true;
}

bool UCarbonEventHandler::isDoubleClick() {
    // The first click is the press being handled: counted here, so the
    // second press within the double-click time makes it a double click.
    clickCount = 1;
    // GetDblTime counts sixtieths of a second, so 30 gives 0.5 s. Each of the two waits below gets
    // the full limit.
    double limit = GetDblTime() / 60.0;
    static const EventTypeSpec upOrDrag[] = {{kEventClassMouse, kEventMouseUp},
                                             {kEventClassMouse, kEventMouseDragged}};
    static const EventTypeSpec downOrMove[] = {{kEventClassMouse, kEventMouseDown},
                                               {kEventClassMouse, kEventMouseMoved}};
    EventRef event = nullptr;
    // Peeks only: the release stays in the queue for its normal handling. A drag or a timeout
    // means no double click.
    if (ReceiveNextEvent(2, upOrDrag, limit, false, &event) != noErr ||
        GetEventKind(event) != kEventMouseUp)
        return false;
    if (ReceiveNextEvent(2, downOrMove, limit, false, &event) != noErr ||
        GetEventKind(event) != kEventMouseDown)
        return false;
    uint16_t button = 0;
    GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof button,
                      nullptr, &button);
    if (button & 0x1) {
        ++clickCount;
        // The second press leaves the queue, so it is not delivered again as a fresh press.
        RemoveEventFromQueue(GetCurrentEventQueue(), event);
    }
    bool twice = clickCount == 2;
    clickCount = 0;
    return twice;
}

bool UCarbonEventHandler::detectDrag() {
    UController* controller = UController::peekInstance();
    int32 delay = controller ? controller->getDragDelay() : UController::kDragDelay;
    uint32 start = ticks();
    if (!(GetCurrentEventButtonState() & 0x1))
        return false;
    static const EventTypeSpec kinds[] = {{kEventClassMouse, kEventMouseUp},
                                          {kEventClassMouse, kEventMouseDown},
                                          {kEventClassMouse, kEventMouseDragged}};
    // The first wait has no limit: a press held still stays undecided until the mouse moves or a
    // button event comes.
    EventTimeout limit = kEventDurationForever;
    bool afterDrag = false;
    for (;;) {
        EventRef event = nullptr;
        // Silence for the rest of the delay counts as a drag once the mouse has moved; a failure
        // before that gives false.
        if (ReceiveNextEvent(3, kinds, limit, false, &event) != noErr)
            return afterDrag;
        if (GetEventKind(event) != kEventMouseDragged)
            return false;
        int32 passed = int32(ticks() - start);
        // The deciding drag stays in the queue, as does a release or press that ends the test
        // above.
        if (delay <= 0 || passed > delay)
            return true;
        RemoveEventFromQueue(GetCurrentEventQueue(), event);
        afterDrag = true;
        // With a delay of 200 and a drag after 150 ms, the next wait lasts 0.05 s.
        limit = (delay - passed) / 1000.0;
    }
}

bool UCarbonEventHandler::getMouseLocation(Point& point) {
    QDPoint p;
    GetGlobalMouse(&p);
    point = Point(p.h, p.v);
    return true;
}

int32 UCarbonEventHandler::setMouseLocation(const Point& point) {
    return CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(point.h, point.v));
}

int32 UCarbonEventHandler::getMouseButtons() {
    UInt32 state = GetCurrentButtonState();
    // Carbon's secondary bit 2 becomes 4 and its middle bit 4 becomes 2, so a state of 3 gives 5.
    return ((state & 0x1) ? 1 : 0) | ((state & 0x2) ? 4 : 0) | ((state & 0x4) ? 2 : 0);
}

int32 UCarbonEventHandler::getModifiers() {
    return convertCarbonModifiers(GetCurrentKeyModifiers());
}

bool UCarbonEventHandler::isUserCancelPending() {
    return CheckEventQueueForUserCancel();
}

void UCarbonEventHandler::startIdleTimer() {
    FGuard guard(idleLock);
    // Only the first user installs the timer, on the current event loop. A failed install still
    // counts the user, so the matching stop stays balanced.
    if (++idleNesting == 1 && InstallEventLoopTimer(GetCurrentEventLoop(), 0.04, 0.04,
                                                    idleTimerFired, nullptr, &idleTimer) != noErr)
        idleTimer = nullptr;
}

void UCarbonEventHandler::stopIdleTimer() {
    FGuard guard(idleLock);
    if (--idleNesting == 0 && idleTimer) {
        RemoveEventLoopTimer(idleTimer);
        idleTimer = nullptr;
    }
}

void UCarbonEventHandler::setEditingFocus(bool) {}

CarbonNestedIdleTimer::CarbonNestedIdleTimer() {
    if (inCarbonIdleTimer == 1 && platformHandlerIsCarbon() &&
        InstallEventLoopTimer(GetCurrentEventLoop(), 0.04, 0.04, idleTimerFired, nullptr, &timer) !=
            noErr)
        timer = nullptr;
}

CarbonNestedIdleTimer::~CarbonNestedIdleTimer() {
    // Null when the constructor made no timer, so only an installed one is removed.
    if (timer)
        RemoveEventLoopTimer(timer);
}

int32 UCarbonEventHandler::isInIdleTimer() {
    return inCarbonIdleTimer;
}

CmLinkedList* UCarbonEventHandler::getPendingDocuments() {
    return pendingDocuments;
}

OSStatus UCarbonEventHandler::handlePreferences(const AppleEvent*, AppleEvent*, void*) {
    HiliteMenu(0);
    GCommand command("File", "Preferences", static_cast<const char16*>(nullptr));
    command.fire(0);
    return noErr;
}

OSStatus UCarbonEventHandler::handleOpenApplication(const AppleEvent*, AppleEvent*, void*) {
    return noErr;
}

OSStatus UCarbonEventHandler::handleConfigure(const AppleEvent*, AppleEvent*, void*) {
    return noErr;
}

OSStatus UCarbonEventHandler::handleDocuments(const AppleEvent* event, AppleEvent*, void*) {
    std::vector<std::string> paths;
    if (AEGetDirectDocuments(event, &paths) != noErr)
        return errAEEventNotHandled;
    // An event with a required parameter left unread is refused as a whole, before a path is
    // queued.
    if (event->missedRequiredParameter)
        return errAEEventNotHandled;
    for (const std::string& text : paths) {
        // The first path that is not absolute ends the loop; those queued before it stay, and the
        // event still counts as handled.
        if (text.empty() || text[0] != '/')
            break;
        auto* path = new FNPath(FNPath::kFile);
        path->setFromPosixPath(text.c_str());
        if (!pendingDocuments) {
            pendingDocuments = new CmLinkedList;
            pendingDocuments->setOwnership(CmContainer::kOwns);
        }
        pendingDocuments->add(path);
    }
    return noErr;
}

OSStatus UCarbonEventHandler::handleQuit(const AppleEvent*, AppleEvent*, void*) {
    UController* controller = UController::peekInstance();
    if (!controller)
        return noErr;
    // userCanceledErr tells the sender that the controller declined to quit.
    return controller->quit() ? OSStatus(noErr) : OSStatus(userCanceledErr);
}

}  // namespace Kestrovan
