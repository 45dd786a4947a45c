// UCarbonEventHandler: the platform event handler on the Carbon event loop:
// a 40 ms idle timer whose users nest, tracking passes that only let windows
// and controls draw (at most one every 20 ms), key waits that swallow other
// releases and flush auto-repeat, drag detection by time, double clicks
// counted from the queue, and the Apple events open application, open and
// print documents, quit and preferences. Nothing in the program makes one;
// the Carbon controls ask for it by class name.
#pragma once

#include "base/flock.h"
#include "carbon/carbonapplication.h"
#include "containers/cmobject.h"
#include "gui/core/iplatformeventhandler.h"

namespace Kestrovan {

class CmLinkedList;

class UCarbonEventHandler : public CmObject, public IPlatformEventHandler {
    FCLASS(UCarbonEventHandler, CmObject)

public:
    UCarbonEventHandler() = default;
    ~UCarbonEventHandler() override;
    UCarbonEventHandler(const UCarbonEventHandler&) = delete;
    UCarbonEventHandler& operator=(const UCarbonEventHandler&) = delete;
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    bool initialize(int32 mode) override;
    bool terminate(bool) override { return true; }
    void applicationStarted(UApplication* application) override;
    void run() override;
    void quit() override;
    // Never waits, whatever the wait given.
    void trackEvents(double wait) override;
    void dispatchPendingEvents() override;
    int32 countPendingEvents() override;
    bool waitForKeyRelease(uint32 key) override;
    bool isDoubleClick() override;
    bool detectDrag() override;
    bool getMouseLocation(Point& point) override;
    int32 setMouseLocation(const Point& point) override;
    int32 getMouseButtons() override;
    int32 getModifiers() override;
    bool isUserCancelPending() override;
    bool preventDisplaySleep(bool) override { return true; }
    void reserved() override {}
    void nestIdleTimer(bool) override {}

    void startIdleTimer();
    void stopIdleTimer();
    int32 getIdleNesting() const { return idleNesting; }
    // A hook of the Carbon text editor; it changes nothing.
    void setEditingFocus(bool on);
    // 1 while the idle timer's pass runs.
    static int32 isInIdleTimer();
    // The process's platform event handler when it is a Carbon one, else
    // null.
    static UCarbonEventHandler* fromPlatform();
    // The Carbon event the window-level handler is handling, or null.
    EventRef getCurrentEvent() const { return currentEvent; }
    void setCurrentEvent(EventRef event) { currentEvent = event; }

    // Whether a pass at now comes at least 20 ms after the last one (ticks
    // of the 32-bit millisecond clock, across its wrap).
    static bool isTrackDue(uint32 now, uint32 last);
    // The documents the Apple events delivered before start-up (or null).
    static CmLinkedList* getPendingDocuments();
    // The application-level handler on the application target (and the
    // dispatcher for keys); a hosted application gets the small set.
    void installHandlers();
    void removeHandlers();
    EventHandlerRef getApplicationHandler() const { return appHandler; }
    // Apple-event handlers (in-process events).
    static OSStatus handlePreferences(const AppleEvent*, AppleEvent*, void*);
    static OSStatus handleOpenApplication(const AppleEvent*, AppleEvent*, void*);
    static OSStatus handleDocuments(const AppleEvent*, AppleEvent*, void*);
    static OSStatus handleQuit(const AppleEvent*, AppleEvent*, void*);
    static OSStatus handleConfigure(const AppleEvent*, AppleEvent*, void*);

private:
    bool installAppleEventHandlers();

    EventHandlerRef appHandler = nullptr;
    EventHandlerRef dispatcherHandler = nullptr;
    EventLoopTimerRef idleTimer = nullptr;
    int32 idleNesting = 0;
    FLock idleLock{"FLock"};
    EventRef currentEvent = nullptr;
};

// A further idle timer for a loop nested inside an idle pass: made while the
// Carbon idle pass runs (and the platform event handler is a
// UCarbonEventHandler), it keeps the idle passes going until it goes.
class CarbonNestedIdleTimer {
public:
    CarbonNestedIdleTimer();
    ~CarbonNestedIdleTimer();
    CarbonNestedIdleTimer(const CarbonNestedIdleTimer&) = delete;
    CarbonNestedIdleTimer& operator=(const CarbonNestedIdleTimer&) = delete;

    EventLoopTimerRef getTimer() const { return timer; }

private:
    EventLoopTimerRef timer = nullptr;
};

// The application-level Carbon event handler (no user data).
OSStatus handleApplicationEvent(EventHandlerCallRef next, EventRef event, void* data);

}  // namespace Kestrovan
