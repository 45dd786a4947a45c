// CocoaEventHandler: the process's platform event handler. It starts the
// window system's application, runs its loop with a 16 ms idle timer that
// drives the controller's idle passes and flushes window drawing after each,
// and ends the process on quit.
#pragma once

#include "base/ftimer.h"
#include "base/tarray.h"
#include "containers/cmobject.h"
#include "gui/core/iplatformeventhandler.h"

namespace Kestrovan {

class AutoreleasePool;
class UTimer;

class CocoaEventHandler : public CmObject, public IPlatformEventHandler, public ITimerCallback {
    FCLASS(CocoaEventHandler, CmObject)

public:
    // The process's handler, built on the first call (and installed as
    // getPlatformEventHandler's answer).
    static CocoaEventHandler& instance();

    CocoaEventHandler();
    ~CocoaEventHandler() override;
    CocoaEventHandler(const CocoaEventHandler&) = delete;
    CocoaEventHandler& operator=(const CocoaEventHandler&) = delete;

    // FUnknown: IPlatformEventHandler answers the handler's interface part.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // "Timer" (from the hosted-mode timer) runs an idle pass.
    int32 handleMessage(FMessage& message) override;
    // The handler is the process's one: no copy.
    CmObject* clone() const override { return nullptr; }

    // IPlatformEventHandler
    bool initialize(int32 mode) override;
    bool terminate(bool startupFailed) override;
    void applicationStarted(UApplication* application) override;
    void run() override;
    void quit() override;
    void trackEvents(double wait) override;
    void dispatchPendingEvents() override;
    int32 countPendingEvents() override { return 0; }
    bool waitForKeyRelease(uint32 key) override;
    bool isDoubleClick() override;
    bool detectDrag() override;
    bool getMouseLocation(Point& point) override;
    int32 setMouseLocation(const Point& point) override;
    int32 getMouseButtons() override;
    int32 getModifiers() override;
    bool isUserCancelPending() override { return false; }
    bool preventDisplaySleep(bool prevent) override;
    void reserved() override {}
    void nestIdleTimer(bool push) override;

    // The idle pass of a timer of the window code's modal loop (no pool of
    // its own).
    static void runIdlePass(CocoaEventHandler* handler);
    // Flushes each window on the flush list (over a copy: a flushed window
    // leaves the list).
    static void flushPendingWindows();

    bool isRunning() const { return running != 0; }
    bool isInIdlePass() const { return inIdlePass != 0; }
    int32 countIdleTimers() const { return idleTimers.getCount(); }
    bool isHosted() const { return hostTimer != nullptr; }
    bool hasStartupPool() const { return startupPool != nullptr; }
    uint32 getDisplaySleepAssertion() const { return displaySleepAssertion; }

private:
    // The 16 ms idle timer's firing: an idle pass in a pool of its own.
    void onTimer(Timer* timer) override;
    void idlePass();
    void pushIdleTimer();
    void popIdleTimer();
    void releaseStartupPool();

    int32 running = 0;
    int32 inIdlePass = 0;
    uint32 displaySleepAssertion = 0;
    UTimer* hostTimer = nullptr;
    AutoreleasePool* startupPool = nullptr;
    TArray<Timer*> idleTimers{0, 10};
};

}  // namespace Kestrovan
