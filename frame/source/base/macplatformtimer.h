// The run-loop timer behind Timer: scheduled on the main run loop in the
// common modes, whichever thread creates it.
#pragma once

#include "base/ftimer.h"
#include "corefoundation/cfrunloop.h"

namespace Kestrovan {

class MacPlatformTimer : public Timer {
public:
    MacPlatformTimer(ITimerCallback* callback, uint32 period);
    ~MacPlatformTimer() override;

    void stop() override;

    bool isScheduled() const { return timer != nullptr; }

private:
    static void fire(CFRunLoopTimerRef timer, void* info);

    CFRunLoopTimerRef timer;
    ITimerCallback* callback;
};

}  // namespace Kestrovan
