/*
 * Runs a periodic callback from a CFRunLoopTimer on the main run loop: the constructor creates and
 * schedules it, fire passes each tick on, and stop, also called by the destructor, takes it down.
 */
#include "base/ftimer.h"

#include "base/macplatformtimer.h"

namespace Kestrovan {

Timer* Timer::create(ITimerCallback* callback, uint32 period) {
    MacPlatformTimer* timer = new MacPlatformTimer(callback, period);
    if (!timer->isScheduled()) {
        timer->dropReference();
        return nullptr;
    }
    return timer;
}

MacPlatformTimer::MacPlatformTimer(ITimerCallback* callback, uint32 period)
    : timer(nullptr), callback(callback) {
    if (!callback)
        return;
    // The context carries this without retain or release functions, so the run loop does not keep
    // the object alive; the destructor must stop the timer first.
    CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
    CFAbsoluteTime firstFire = CFAbsoluteTimeGetCurrent() + double(period) * 0.001;
    float interval = float(period) * 0.001f;
    timer = CFRunLoopTimerCreate(kCFAllocatorDefault, firstFire, interval, 0, 0, &fire, &context);
    if (timer)
        CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
}

MacPlatformTimer::~MacPlatformTimer() {
    stop();
}

void MacPlatformTimer::stop() {
    if (!timer)
        return;
    CFRunLoopRemoveTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
    // The null marks the timer as stopped, so a later stop returns early.
    timer = nullptr;
}

void MacPlatformTimer::fire(CFRunLoopTimerRef, void* info) {
    if (!info)
        return;
    MacPlatformTimer* self = static_cast<MacPlatformTimer*>(info);
    self->callback->onTimer(self);
}

}  // namespace Kestrovan
