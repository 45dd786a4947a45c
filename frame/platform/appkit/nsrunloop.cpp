/*
 * Implements time on the platform clock and one process-wide loop that fires timers and delayed
 * actions by mode. Timers enter through addTimer(), which retains them, and leave through
 * removeTimer(); performs wait in a queue until their time. runDue() does one turn's work and
 * answers when the next is due. The turn counter and the current mode are kept so that callbacks
 * may add or cancel work, or run the loop again, while a turn is under way.
 */
#include "appkit/nsrunloop.h"

#include <algorithm>
#include <cstring>

#include "appkit/nsapplication.h"
#include "mach/platformclock.h"

NSString const NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
NSString const NSModalPanelRunLoopMode = "NSModalPanelRunLoopMode";
NSString const NSEventTrackingRunLoopMode = "NSEventTrackingRunLoopMode";
NSString const NSRunLoopCommonModes = "kCFRunLoopCommonModes";

double NSDate::now() {
    return double(PlatformClock::now()) / 1e9;
}

NSDate* NSDate::date() {
    return static_cast<NSDate*>((new NSDate(now()))->autorelease());
}

NSDate* NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval interval) {
    return static_cast<NSDate*>((new NSDate(now() + interval))->autorelease());
}

NSDate* NSDate::distantFuture() {
    return static_cast<NSDate*>((new NSDate(1e15))->autorelease());
}

NSDate* NSDate::distantPast() {
    return static_cast<NSDate*>((new NSDate(-1e15))->autorelease());
}

NSTimer* NSTimer::timerWithTimeInterval(NSTimeInterval interval, bool repeats,
                                        std::function<void(NSTimer*)> action) {
    auto* timer = new NSTimer;
    // A negative interval counts as 0; the first firing is one interval from now.
    timer->interval = interval < 0 ? 0 : interval;
    timer->repeats = repeats;
    timer->action = std::move(action);
    timer->next = NSDate::now() + timer->interval;
    return static_cast<NSTimer*>(timer->autorelease());
}

NSTimer* NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats,
                                                 std::function<void(NSTimer*)> action) {
    NSTimer* timer = timerWithTimeInterval(interval, repeats, std::move(action));
    NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

void NSTimer::invalidate() {
    if (!valid)
        return;
    // Cleared first: the removal below may drop the last reference, after which no member may be
    // touched.
    valid = false;
    // The run loop lets go of it now, not only at its next turn.
    NSRunLoop::currentRunLoop()->removeTimer(this);
}

void NSTimer::fire() {
    if (!valid)
        return;
    // Held because the action may invalidate the timer, and that releases the loop's reference
    // while this method still reads repeats.
    retain();
    if (action)
        action(this);
    if (!repeats)
        invalidate();
    release();
}

NSDate* NSTimer::fireDate() const {
    return static_cast<NSDate*>((new NSDate(next))->autorelease());
}

NSRunLoop* NSRunLoop::currentRunLoop() {
    static NSRunLoop loop;
    return &loop;
}

std::vector<std::string> NSRunLoop::expand(NSString mode) {
    // A null mode counts as the common modes, which stand for three real ones.
    if (!mode || std::strcmp(mode, NSRunLoopCommonModes) == 0)
        return {NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode};
    return {mode};
}

bool NSRunLoop::inMode(const std::vector<std::string>& modes, NSString mode) {
    // Compares the text, not the pointers, so equal names from different places match.
    return std::find(modes.begin(), modes.end(), std::string(mode)) != modes.end();
}

void NSRunLoop::addTimer(NSTimer* timer, NSString mode) {
    if (!timer || !timer->valid)
        return;
    for (Entry& entry : timers)
        if (entry.timer == timer) {
            // A timer added again gains the missing modes without a second retain, matching the
            // single release in removeTimer().
            for (const std::string& m : expand(mode))
                if (!inMode(entry.modes, m.c_str()))
                    entry.modes.push_back(m);
            return;
        }
    timer->retain();
    timers.push_back({timer, expand(mode)});
}

void NSRunLoop::removeTimer(NSTimer* timer) {
    for (size_t i = 0; i < timers.size(); i++)
        if (timers[i].timer == timer) {
            // Erased before the release, so the list holds no dead pointer if this was the last
            // reference.
            timers.erase(timers.begin() + long(i));
            timer->release();
            return;
        }
}

uint64_t NSRunLoop::performAfterDelay(std::function<void()> action, NSTimeInterval delay,
                                      std::vector<NSString> modes) {
    // Stamped with the current turn so runDue() can hold it back until a later one; a negative
    // delay counts as 0.
    Perform perform{
        nextToken++, turn, NSDate::now() + (delay > 0 ? delay : 0), std::move(action), {}};
    if (modes.empty())
        modes.push_back(NSDefaultRunLoopMode);
    for (NSString m : modes)
        for (const std::string& e : expand(m)) perform.modes.push_back(e);
    performs.push_back(std::move(perform));
    NSApplication::sharedApplication()->wakeUp();
    return perform.token;
}

void NSRunLoop::cancelPerform(uint64_t token) {
    std::erase_if(performs, [token](const Perform& p) { return p.token == token; });
}

void NSRunLoop::cancelAllPerforms() {
    performs.clear();
}

double NSRunLoop::runDue(NSString runMode) {
    // The caller's mode is put back at the end, which lets a callback run a nested turn.
    NSString outer = mode;
    mode = runMode;
    const uint64_t thisTurn = ++turn;
    const double now = NSDate::now();
    // Timers: each fires at most once per turn; a repeating timer that fell
    // behind skips the missed firings.
    std::vector<NSTimer*> due;
    // Collected and retained first, because firing may add or remove timers and so change the list
    // being walked.
    for (Entry& entry : timers)
        if (entry.timer->valid && entry.timer->next <= now && inMode(entry.modes, runMode))
            due.push_back(entry.timer->retain() ? entry.timer : nullptr);
    for (NSTimer* timer : due) {
        timer->fire();
        if (timer->repeats && timer->valid) {
            // Due at 10.0 with interval 0.5 and now 11.2: next becomes 11.5. The least step of
            // 0.0001 keeps an interval of 0 from looping forever.
            double step = timer->interval > 0.0001 ? timer->interval : 0.0001;
            while (timer->next <= now) timer->next += step;
        }
        timer->release();
    }
    for (size_t i = 0; i < timers.size();) {
        if (!timers[i].timer->valid) {
            timers[i].timer->release();
            timers.erase(timers.begin() + long(i));
        } else {
            i++;
        }
    }
    // Performs scheduled before this turn that are due.
    std::vector<std::function<void()>> actions;
    for (size_t i = 0; i < performs.size();) {
        Perform& p = performs[i];
        if (p.turn < thisTurn && p.when <= now && inMode(p.modes, runMode)) {
            // Moved out before running, so actions may queue or cancel others without disturbing
            // this loop.
            actions.push_back(std::move(p.action));
            performs.erase(performs.begin() + long(i));
        } else {
            i++;
        }
    }
    for (auto& action : actions) action();
    mode = outer;
    return nextFire(runMode);
}

double NSRunLoop::nextFire(NSString runMode) const {
    double next = -1;
    auto consider = [&next](double when) {
        if (next < 0 || when < next)
            next = when;
    };
    for (const Entry& entry : timers)
        if (entry.timer->valid && inMode(entry.modes, runMode))
            consider(entry.timer->next);
    for (const Perform& p : performs)
        if (inMode(p.modes, runMode))
            consider(p.when);
    return next;
}

bool NSRunLoop::runModeBeforeDate(NSString runMode, NSDate* limit) {
    NSApplication* app = NSApplication::sharedApplication();
    NSEvent* event = app->nextEventMatchingMask(NSAnyEventMask, limit, runMode, true);
    if (event)
        app->sendEvent(event);
    return true;
}

void NSRunLoop::runUntilDate(NSDate* limit) {
    // Without a limit the end is now, which gives one turn; the pool in the loop frees each turn's
    // temporary objects.
    double end = limit ? limit->seconds() : NSDate::now();
    do {
        NSAutoreleasePool pool;
        runModeBeforeDate(NSDefaultRunLoopMode,
                          NSDate::dateWithTimeIntervalSinceNow(end - NSDate::now()));
    } while (NSDate::now() < end);
}
