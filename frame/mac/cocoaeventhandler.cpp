#include "frame/mac/cocoaeventhandler.h"

#include "appkit/nsapplication.h"
#include "components/fmessage.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/cocoawindowflush.h"
#include "gui/app/utimer.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "iokit/iopmlib.h"

namespace Kestrovan {

namespace {
constexpr uint32 kIdlePeriod = 16;       // ms
constexpr int32 kHostedIdlePeriod = 20;  // ms
}  // namespace

CocoaEventHandler& CocoaEventHandler::instance() {
    static CocoaEventHandler handler;
    return handler;
}

CocoaEventHandler::CocoaEventHandler() : startupPool(new AutoreleasePool) {
    // The application object exists before any framework object.
    NSApplication::sharedApplication();
    setPlatformEventHandler(this);
}

CocoaEventHandler::~CocoaEventHandler() {
    // At process exit: timers still stacked and the hosted timer are left to
    // the exit; only the stack's storage goes with the array.
    if (getPlatformEventHandler() == this)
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

bool CocoaEventHandler::initialize(int32 mode) {
    if (mode == 3) {
        hostTimer = new UTimer(this, 0, kHostedIdlePeriod);
        releaseStartupPool();
    }
    return true;
}

bool CocoaEventHandler::terminate(bool) {
    if (hostTimer) {
        UTimer::destroy(hostTimer);
        hostTimer = nullptr;
    }
    return true;
}

void CocoaEventHandler::applicationStarted(UApplication*) {}

void CocoaEventHandler::run() {
    running = 1;
    if (Timer* timer = Timer::create(this, kIdlePeriod))
        idleTimers.add(timer);
    releaseStartupPool();
    NSApp->run();
}

void CocoaEventHandler::quit() {
    popIdleTimer();
    running = 0;
    // The clipboard's data package would be emptied here; the framework has
    // no clipboard yet.
    // The application object is the process's only owner of itself: it goes
    // now, and with it the framework (it takes itself off the global pointer).
    if (UApplication* application = getApplication())
        delete application;
    NSApp->terminate();
}

void CocoaEventHandler::releaseStartupPool() {
    delete startupPool;
    startupPool = nullptr;
}

void CocoaEventHandler::onTimer(Timer*) {
    AutoreleasePool pool;
    idlePass();
}

void CocoaEventHandler::runIdlePass(CocoaEventHandler* handler) {
    if (handler)
        handler->idlePass();
}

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
    Timer* timer = *idleTimers.at(last);
    idleTimers.removeAt(last);
    timer->stop();
    timer->dropReference();
}

bool CocoaEventHandler::preventDisplaySleep(bool prevent) {
    // Holds the assertion while the display must stay awake, releases it
    // otherwise.
    if (prevent) {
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
    displaySleepAssertion = 0;
    return released;
}

// Event tracking and input state: not built yet. The pumps take and
// dispatch nothing and the input state answers "nothing held".
void CocoaEventHandler::trackEvents() {}
void CocoaEventHandler::dispatchPendingEvents() {}
bool CocoaEventHandler::waitForKeyRelease(uint32) {
    return false;
}
bool CocoaEventHandler::isDoubleClick() {
    return false;
}
bool CocoaEventHandler::detectDrag() {
    return false;
}
bool CocoaEventHandler::getMouseLocation(Point&) {
    return false;
}
int32 CocoaEventHandler::setMouseLocation(const Point&) {
    return 0;
}
int32 CocoaEventHandler::getMouseButtons() {
    return 0;
}
int32 CocoaEventHandler::getModifiers() {
    return 0;
}

}  // namespace Kestrovan
