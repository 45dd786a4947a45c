// Waits of the tests on the window system's loop of the main thread, as
// those on the run loop under it: until a condition holds, or until
// everything due up to a moment of the loop's clock has run.
#pragma once

#include "appkit/nsrunloop.h"
#include "platform/corefoundation/cfrunloopwaits.h"

namespace KestrovanTest {

// Runs the window system's loop until the condition holds.
template <class Condition>
bool runLoopUntil(Condition&& condition) {
    return turnUntil(condition, [] {
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode,
                                                       NSDate::dateWithTimeIntervalSinceNow(0.01));
    });
}

// Runs the window system's loop until a timer due the given seconds of its
// clock from now has fired (as cfRunLoopPast does for the run loop under it).
inline bool runLoopPast(double seconds) {
    bool fired = false;
    NSTimer* marker =
        NSTimer::scheduledTimerWithTimeInterval(seconds, false, [&fired](NSTimer*) { fired = true; });
    marker->retain();
    const bool done = runLoopUntil([&fired] { return fired; });
    marker->invalidate();
    marker->release();
    return done;
}

}  // namespace KestrovanTest
