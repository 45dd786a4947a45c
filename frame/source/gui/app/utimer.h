// UTimer: a periodic timer of the main thread's run loop that sends the
// message "Timer" (object "Timer": the timer) to its target at every
// period. The target is not counted: it destroys the timer before it goes.
#pragma once

#include "base/ftimer.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UTimer : public CmObject, public ITimerCallback {
    FCLASS(UTimer, CmObject)

public:
    // Runs at once, first one interval (milliseconds) from now. The tag is
    // kept for the caller. Without a positive interval no platform timer is
    // made and the timer never fires.
    UTimer(CmObject* target, int32 tag, int32 interval);
    ~UTimer() override;

    UTimer(const UTimer&) = delete;
    UTimer& operator=(const UTimer&) = delete;

    // The normal end of a timer: stops it, then drops one reference.
    static void destroy(UTimer* timer);
    // A new platform timer with the same interval; true when one was made.
    bool restart();
    // True when there was a platform timer to stop.
    bool stop();
    bool isRunning() const { return platformTimer != nullptr; }

    CmObject* getTarget() const { return target; }
    int32 getTag() const { return tag; }
    int32 getInterval() const { return interval; }

    // At each firing, on the main thread.
    virtual void onTimer();
    // A new timer with the same target, tag and interval and a platform
    // timer of its own.
    CmObject* clone() const override;

private:
    void onTimer(Timer* timer) override;
    void startPlatformTimer();

    CmObject* target;
    int32 tag;
    int32 interval;
    Timer* platformTimer = nullptr;
};

}  // namespace Kestrovan
