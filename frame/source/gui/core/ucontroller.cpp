// The controller's life, its platform interfaces, its idle pass, the event
// loop and its nested loops, the posted notifications, the quit protocol and
// the clock.
#include "gui/core/ucontroller.h"

#include "base/flock.h"
#include "base/fthread.h"
#include "base/onetimeprocedure.h"
#include "base/updatehandler.h"
#include "components/fmessenger.h"
#include "containers/cmstring.h"
#include "gui/core/idesktopcontrol.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontrollerstate.h"
#include "mach/platformclock.h"
#include "storage/fnfilesystem.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// Long searches of the native file system keep the user interface alive.
const bool fileSearchIdlePassRegistered = [] {
    FNFileSystem::idlePass = [] {
        if (UController* controller = UController::peekInstance())
            controller->processPendingEvents();
    };
    return true;
}();

// An idle pass runs at most this often; a pass asked for sooner than the
// gap (of at most 10 ms) allows is skipped.
constexpr int32 kIdleSpacing = 10;
// With these values a pass at tick 1000 sets the next to 1010. A call at 1004 is 6 ahead and is
// skipped; one at 1005 is 5 ahead and runs.
constexpr int32 kIdleSlack = 5;
// Long work is serviced at most every 50 ms; the platform's own dispatch
// comes at least every 250 ms.
constexpr uint32 kServiceSpacing = 50;
constexpr uint32 kFullPassSpacing = 250;

void deliverDeferredChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(true))
        handler->deliverDeferredChanges(nullptr);
}

}  // namespace

// --- Life ------------------------------------------------------------------------

UController::UController(int32 applicationKind)
    : idleLock(new FLock("FLock")), releaseLock(new FLock("FLock")) {
    current = this;
    mainThread = pthread_self();
    ControllerState& state = ControllerState::get();
    // The first call runs a pass whatever the clock reads.
    state.nextIdle = readTicks();
    state.startupFailed = false;
    // A failed start still leaves a complete object, only already quitting: run returns at once.
    // The state keeps the failure for terminatePlatform, which hands it to the platform.
    if (!locateApplicationFolders(applicationKind)) {
        quitting = 1;
        state.startupFailed = true;
        OneTimeProcedure::deleteLists();
    }
    // Told on both paths: a controller that starts well passes false, also after an earlier one
    // passed true in quit.
    if (workerRequestsEnd)
        workerRequestsEnd(quitting != 0);
}

UController::~UController() {
    // Comes first, so that the terminate procedures still find the menu bar, the platform handler
    // and the messenger in use.
    OneTimeProcedure::terminateAll();
    if (menuBar) {
        askMenuBar(menuBar, MenuBarRequest::kUninstall);
        askMenuBar(menuBar, MenuBarRequest::kDropReference);
        menuBar = nullptr;
    }
    terminatePlatform();
    // The messenger holds no reference on receivers: what is posted to the
    // controller goes with it.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    keyboardHooks.clear();
    // The objects still queued lose their references here, while this controller is current and
    // its locks exist. The locks are deleted last for that reason.
    emptyReleaseList();
    {
        FGuard guard(*idleLock);
        idleReceivers.clear();
    }
    if (current == this)
        current = nullptr;
    delete idleLock;
    delete releaseLock;
}

// Receives what postNotification and postQuit post. The alert and the quit thus run where the
// messenger dispatches, not inside the call that posted them. A notification without a usable text
// counts as handled.
int32 UController::handleMessage(FMessage& message) {
    if (message.isMessage("Notification")) {
        CmObject* text = message.getObject("Text");
        if (text && text->isOfClass(CmString::kClassName, true))
            showAlert(static_cast<CmString*>(text)->chars16(), 0);
        return 1;
    }
    if (message.isMessage("Quit")) {
        quit();
        return 1;
    }
    return 0;
}

IPlatform2* UController::getPlatform() {
    if (!current)
        return nullptr;
    // The reference is the caller's to drop.
    current->addReference();
    return static_cast<IPlatform2*>(current);
}

int32 UController::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatform::iid || iid == IPlatform2::iid) {
        // One pointer serves both ids, with a reference for the caller. The cast picks the base's
        // address before the pointer becomes void*, as it may differ from this.
        addReference();
        *obj = static_cast<IPlatform2*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

// --- The event loop --------------------------------------------------------------

void UController::run(UApplication* application) {
    if (quitting)
        return;
    askMenuBar(menuBar, MenuBarRequest::kInstall);
    if (IPlatformEventHandler* handler = getPlatformEventHandler()) {
        handler->applicationStarted(application);
        // Asked again because applicationStarted may have led to a quit, and the loop must not
        // start after the platform was told to end.
        if (!quitting)
            handler->run();
    }
    if (IDesktopControl* control = desktop())
        control->hideToolTips();
    // No idle pass follows the loop, so what was queued during its last events is released here.
    emptyReleaseList();
    askMenuBar(menuBar, MenuBarRequest::kUninstall);
}

// The new bar gets its reference before the old one loses its own, so installing the same bar
// again does not destroy it. Only a replacement is installed at once; the first bar waits for run
// to install it.
int32 UController::installMenuBar(UMenuBar* newBar) {
    UMenuBar* old = menuBar;
    askMenuBar(old, MenuBarRequest::kUninstall);
    menuBar = newBar;
    askMenuBar(newBar, MenuBarRequest::kAddReference);
    if (old)
        askMenuBar(newBar, MenuBarRequest::kInstall);
    askMenuBar(old, MenuBarRequest::kDropReference);
    return 1;
}

// --- The idle pass ---------------------------------------------------------------

int32 UController::onIdle() {
    ControllerState& state = ControllerState::get();
    // A call from inside a pass skips the receivers and handlers, but still empties the release
    // list and delivers the posted work below.
    if (!inIdle) {
        inIdle = 1;
        uint32 now = readTicks();
        // The signed difference stays right when the clock wraps: with nextIdle 4 and now
        // 4294967290 it is 10.
        int32 ahead = int32(state.nextIdle - now);
        if (ahead > kIdleSlack) {
            // Further ahead than one spacing: the clock went back. The next
            // call runs a pass.
            if (ahead > kIdleSpacing)
                state.nextIdle = now;
            inIdle = 0;
            return 1;
        }
        // Counted from now and not from the old mark, so a late pass is not followed by a burst of
        // passes catching up.
        state.nextIdle = now + uint32(kIdleSpacing);

        if (IDesktopControl* control = desktop())
            control->onIdle();

        // Held while the receivers and handlers run, so an add or remove from another thread waits
        // for the pass to end. One made by a receiver enters the lock again on this thread, which
        // FLock must allow. The lock is given back before the posted work is delivered.
        FGuard guard(*idleLock);
        dispatching = 1;
        if (!idleReceivers.empty()) {
            FMessage* idle = new FMessage("Idle");
            // The ticks travel as a signed 32-bit value: 3000000000 arrives as -1294967296.
            // Receivers should compare readings by their wrapped difference.
            idle->setInt("CurrentTicks", int64(int32(now)));
            // The count is read before each step: a receiver added meanwhile
            // is called in this pass; one that went is not skipped over.
            for (size_t i = 0; i < idleReceivers.size();) {
                CmObject* receiver = idleReceivers[i];
                receiver->handleMessage(*idle);
                // Steps on only when the receiver is still in its place. If A of A, B, C removes
                // itself, B moves to position 0 and is called next.
                if (i < idleReceivers.size() && idleReceivers[i] == receiver)
                    i++;
            }
            idle->dropReference();
        }
        std::vector<IIdleHandler*>& handlers = state.idleHandlers;
        for (size_t i = 0; i < handlers.size();) {
            IIdleHandler* handler = handlers[i];
            handler->onIdle();
            if (i < handlers.size() && handlers[i] == handler)
                i++;
        }
        dispatching = 0;
        inIdle = 0;
    }
    // Emptied before the delivery and again after it, since the delivered messages and changes may
    // queue further objects.
    emptyReleaseList();
    deliverPostedWork();
    emptyReleaseList();
    if (state.busyWindow) {
        if (IPlatformEventHandler* handler = getPlatformEventHandler())
            handler->dispatchPendingEvents();
        // Read after the dispatch, so a cancel that arrives with those events takes effect in this
        // same pass.
        if (state.busyCancel)
            enableApplication();
    }
    return 1;
}

void UController::deliverPostedWork() {
    deliverDeferredChanges();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
    // The second delivery takes the changes that the messages' receivers have just deferred.
    deliverDeferredChanges();
}

void UController::emptyReleaseList() {
    FGuard guard(*releaseLock);
    if (releaseList.empty())
        return;
    std::vector<CmObject*> taken;
    // A destructor run by the loop may call releaseLater. Its object goes into the emptied member
    // list, not into the one being walked, and waits for the next call.
    taken.swap(releaseList);
    for (CmObject* object : taken) object->dropReference();
}

int32 UController::processPendingEvents() {
    updateWithin(IPlatformEventHandler::kTrackingWait);
    return 1;
}

void UController::updateNow() {
    updateWithin(0);
}

void UController::updateWithin(double wait) {
    // Even when onIdle skips its pass as too early, the key modifiers and the events are still
    // brought up to date.
    onIdle();
    refreshKeyModifiers();
    if (IPlatformEventHandler* handler = getPlatformEventHandler())
        handler->trackEvents(wait);
}

void UController::serviceDuringWork() {
    ControllerState& state = ControllerState::get();
    uint32 now = readTicks();
    if (now - state.lastService < kServiceSpacing)
        return;
    IPlatformEventHandler* handler = getPlatformEventHandler();
    int32 buttons = handler ? handler->getMouseButtons() : 0;
    int32 savedInIdle = inIdle;
    // Makes the onIdle inside processPendingEvents leave out the receivers and handlers while work
    // is under way. The old value is put back afterwards, since the work may itself run within an
    // idle pass.
    inIdle = 1;
    // A held mouse button asks for the full dispatch at once. Otherwise the gap must exceed 250
    // ms: after a full pass at 1000, a call at 1250 takes the lighter branch and one at 1251 the
    // full one.
    if (now - state.lastFullPass > kFullPassSpacing || buttons != 0) {
        if (handler)
            handler->dispatchPendingEvents();
        // The clock is read again, so the spacing counts from the end of the dispatch; a slow one
        // does not use up the time left for the work.
        state.lastFullPass = state.lastService = readTicks();
    } else {
        deliverDeferredChanges();
        processPendingEvents();
        state.lastService = readTicks();
    }
    inIdle = savedInIdle;
}

void UController::flushPendingWork() {
    // The platform's events go first, until none is left, because handling them may post messages
    // and defer changes, which the two steps below then deliver.
    if (IPlatformEventHandler* handler = getPlatformEventHandler()) {
        while (handler->countPendingEvents() > 0) handler->dispatchPendingEvents();
    }
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
    deliverDeferredChanges();
}

int32 UController::serviceOnce() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    // Platform events take precedence: posted messages and deferred changes are delivered only by
    // a call that finds no event waiting.
    if (handler && handler->countPendingEvents() > 0) {
        handler->dispatchPendingEvents();
        return quitting ? 0 : 1;
    }
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
    deliverDeferredChanges();
    return 1;
}

void UController::runModalLoop(UWindow* window) {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    IDesktopControl* control = desktop();
    if (!window || !handler || !control)
        return;
    handler->nestIdleTimer(true);
    // Keeps the window object alive after it closes, since the loop condition still asks about it.
    // The idle timer's nesting is undone before the reference goes.
    control->addReference(window);
    while (!control->isWindowClosed(window)) handler->dispatchPendingEvents();
    handler->nestIdleTimer(false);
    control->dropReference(window);
}

// --- Idle receivers and handlers ---------------------------------------------------

void UController::addIdleReceiver(CmObject* object) {
    if (!object)
        return;
    FGuard guard(*idleLock);
    // No reference is taken, so a receiver must be removed before it is destroyed. One added twice
    // is called twice in a pass, and each removal takes out one entry.
    idleReceivers.push_back(object);
}

void UController::removeIdleReceiver(CmObject* object) {
    FGuard guard(*idleLock);
    for (auto it = idleReceivers.begin(); it != idleReceivers.end(); ++it) {
        if (*it == object) {
            idleReceivers.erase(it);
            return;
        }
    }
}

std::vector<CmObject*> UController::getIdleReceivers() const {
    FGuard guard(*idleLock);
    // A copy made under the lock, which the caller can walk without holding it. The pointers in it
    // carry no references.
    return idleReceivers;
}

std::vector<IIdleHandler*> UController::getIdleHandlers() const {
    FGuard guard(*idleLock);
    return ControllerState::get().idleHandlers;
}

int32 UController::addIdleHandler(IIdleHandler* handler) {
    FGuard guard(*idleLock);
    // The handlers are kept in the controller state, not in this object, and the destructor clears
    // only the receivers. A handler therefore has to be removed by whoever added it.
    ControllerState::get().idleHandlers.push_back(handler);
    return kResultOk;
}

int32 UController::removeIdleHandler(IIdleHandler* handler) {
    FGuard guard(*idleLock);
    std::vector<IIdleHandler*>& handlers = ControllerState::get().idleHandlers;
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (*it == handler) {
            handlers.erase(it);
            return kResultOk;
        }
    }
    return kInvalidArgument;
}

void UController::releaseLater(CmObject* object) {
    if (!object)
        return;
    FGuard guard(*releaseLock);
    // Takes over one reference of the caller, which emptyReleaseList drops; none is added here.
    // Queueing an object twice therefore gives up two references.
    releaseList.push_back(object);
}

// --- Posting and quitting ------------------------------------------------------------

void UController::postNotification(const char16* text) {
    // The call returns before the text is shown, as the alert comes from handleMessage once the
    // messenger dispatches. Without a messenger the text is dropped.
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return;
    FMessage* message = new FMessage("Notification");
    message->setObject("Text", new CmString(text ? text : u""), FMessage::kOwn);
    messenger->post(static_cast<CmObject*>(this), message);
}

void UController::postQuit() {
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<CmObject*>(this), new FMessage("Quit"));
}

bool UController::quit(int32) {
    if (quitting)
        return true;
    if (UApplication* application = getApplication(); application && !application->canQuit())
        return false;
    // A quit asked for while the windows are already being closed does not start closing them
    // again. A refusal here or by the application leaves the controller running, with neither the
    // workers nor the platform told.
    if (IDesktopControl* control = desktop();
        control && !control->isClosingAllWindows() && !control->closeAllWindows())
        return false;
    // Set before the platform is told, so a further quit made during that call returns true at the
    // top.
    quitting = 1;
    // No loop answers a worker's request from here on; a worker the
    // shutdown joins must not wait for one.
    if (workerRequestsEnd)
        workerRequestsEnd(true);
    if (IPlatformEventHandler* handler = getPlatformEventHandler())
        handler->quit();
    return true;
}

// --- Platform pass-throughs ------------------------------------------------------------

bool UController::preventDisplaySleep(bool prevent) {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->preventDisplaySleep(prevent);
}

int32 UController::countPendingEvents() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler ? handler->countPendingEvents() : 0;
}

bool UController::dispatchPendingEvents() {
    if (IPlatformEventHandler* handler = getPlatformEventHandler())
        handler->dispatchPendingEvents();
    return !quitting;
}

void UController::terminatePlatform() {
    if (IPlatformEventHandler* handler = getPlatformEventHandler())
        handler->terminate(ControllerState::get().startupFailed);
}

bool UController::isUserCancelPending() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->isUserCancelPending();
}

void UController::callPlatformReserved() {
    if (IPlatformEventHandler* handler = getPlatformEventHandler())
        handler->reserved();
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
    // The signed difference works across the wrap: with ticks 20 and a clock at 4294967286, 30 ms
    // are left. A time already past gives zero or less and returns at once. The target must lie
    // less than 2^31 ms ahead, about 24 days, or it counts as past.
    int32 left = int32(ticks - readTicks());
    if (left > 0)
        FThread::sleep(left);
}

}  // namespace Kestrovan
