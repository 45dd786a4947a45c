// Timer: the periodic timer at the lowest level. Its callback runs on the main
// thread, inside whatever loop the main thread runs (nested ones included).
#pragma once

#include "base/fobject.h"

namespace Kestrovan {

class Timer;

// Told each time a timer fires. Holds no reference on anything.
class ITimerCallback {
public:
    virtual void onTimer(Timer* timer) = 0;

protected:
    ~ITimerCallback() = default;
};

class Timer : public FObject {
public:
    // A running timer with one reference that calls callback every period
    // milliseconds, first one period from now; null when callback is null or
    // no timer could be made. The callback must outlive the timer.
    static Timer* create(ITimerCallback* callback, uint32 period);

    // Stops for good; stopping twice is harmless. Dropping the last reference
    // stops the timer too.
    virtual void stop() = 0;
};

}  // namespace Kestrovan
