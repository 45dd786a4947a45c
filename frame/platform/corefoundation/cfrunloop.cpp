/*
 * Runs queued blocks and timer callouts on the thread that owns a loop. Each pass collects the
 * waiting blocks and due timers under the loop's mutex, runs them with the mutex released, and
 * then sleeps until the next known firing, the deadline or a wake-up. Other threads reach a loop
 * through that mutex and its condition variable. A timer's firing flag ties the two sides
 * together: while it is set, nested runs pass the timer over, and a removal from another thread
 * waits until the callout has returned.
 */
#include "corefoundation/cfrunloop.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

const CFRunLoopMode kCFRunLoopCommonModes = "kCFRunLoopCommonModes";
const CFRunLoopMode kCFRunLoopDefaultMode = "kCFRunLoopDefaultMode";

struct CFRunLoopTimerObject : CFTypeObject {
    ~CFRunLoopTimerObject() override {
        // Balances the retain made in CFRunLoopTimerCreate.
        if (context.release && context.info)
            context.release(context.info);
    }
    std::atomic<bool> valid{true};
    std::atomic<CFRunLoopObject*> loop{nullptr};
    // Guarded by the mutex of the loop the timer is in.
    CFAbsoluteTime nextFire = 0;
    bool firing = false;
    std::thread::id firingThread;
    CFTimeInterval interval = 0;
    CFRunLoopTimerCallBack callout = nullptr;
    CFRunLoopTimerContext context{};
};

struct CFRunLoopObject : CFTypeObject {
    ~CFRunLoopObject() override {
        for (CFRunLoopTimerObject* timer : timers) {
            // Someone else may still hold the timer, and it must not point to a loop that is gone.
            timer->loop = nullptr;
            CFRelease(timer);
        }
    }
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<CFRunLoopTimerObject*> timers;  // each retained by the loop
    std::deque<std::function<void()>> blocks;
    // Cleared by the first run that sees it, so one stop ends one run, the innermost; set while
    // nothing runs, it ends the next run at once.
    bool stopRequested = false;
    // Stays set until the next pass begins, so a wake-up sent during callouts still prevents the
    // sleep after them.
    bool woken = false;
};

namespace {

bool isMainThread() {
    // On Linux the main thread's id equals the process id.
    return syscall(SYS_gettid) == getpid();
}

CFRunLoopObject* mainLoop() {
    // Lives as long as the process: timers may be scheduled on it from any
    // thread until the very end.
    static CFRunLoopObject* loop = new CFRunLoopObject;
    return loop;
}

struct ThreadLoop {
    ~ThreadLoop() {
        if (loop)
            CFRelease(loop);
    }
    CFRunLoopObject* loop = nullptr;
};
thread_local ThreadLoop tThreadLoop;

// Detaches the timer from its loop; the caller holds the loop's mutex.
void detachLocked(CFRunLoopObject* loop, CFRunLoopTimerObject* timer) {
    auto it = std::find(loop->timers.begin(), loop->timers.end(), timer);
    if (it == loop->timers.end())
        return;
    // The loop's reference may be the last one; a caller that uses the timer afterwards needs its
    // own.
    loop->timers.erase(it);
    timer->loop = nullptr;
    CFRelease(timer);
}

// A timer taken out of its loop never calls out again: when its callout runs
// on another thread right now, wait until it has returned. A callout that
// removes its own timer goes on at once.
void waitForCallout(CFRunLoopObject* loop, CFRunLoopTimerObject* timer,
                    std::unique_lock<std::mutex>& lock) {
    // Waiting gives up the mutex, which the firing thread needs in order to clear the flag.
    loop->wake.wait(lock, [timer] {
        return !timer->firing || timer->firingThread == std::this_thread::get_id();
    });
}

}  // namespace

CFRunLoopRef CFRunLoopGetMain() {
    return mainLoop();
}

CFRunLoopRef CFRunLoopGetCurrent() {
    if (isMainThread())
        return mainLoop();
    if (!tThreadLoop.loop)
        tThreadLoop.loop = new CFRunLoopObject;
    return tThreadLoop.loop;
}

int32_t CFRunLoopRunInMode(CFRunLoopMode, CFTimeInterval seconds,
                           Boolean returnAfterSourceHandled) {
    CFRunLoopObject* loop = CFRunLoopGetCurrent();
    // Negative seconds count as zero. Unless a stop is pending, zero still gives one full pass, as
    // the deadline is tested only after the work.
    const CFAbsoluteTime deadline = CFAbsoluteTimeGetCurrent() + std::max(seconds, 0.0);
    for (;;) {
        std::deque<std::function<void()>> blocks;
        std::vector<CFRunLoopTimerObject*> due;
        CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
        {
            std::lock_guard<std::mutex> guard(loop->mutex);
            if (loop->stopRequested) {
                loop->stopRequested = false;
                return kCFRunLoopRunStopped;
            }
            loop->woken = false;
            // Blocks are swapped out and run without the mutex, so they may call into the loop; a
            // block queued by one of them waits for a later pass.
            blocks.swap(loop->blocks);
            for (CFRunLoopTimerObject* timer : loop->timers) {
                if (timer->valid && !timer->firing && timer->nextFire <= now) {
                    // An earlier block or callout of this pass may remove the timer; this
                    // reference keeps it alive until its turn.
                    CFRetain(timer);
                    due.push_back(timer);
                }
            }
        }
        bool handled = !blocks.empty();
        for (auto& block : blocks) block();

        for (CFRunLoopTimerObject* timer : due) {
            bool fire = false;
            {
                std::lock_guard<std::mutex> guard(loop->mutex);
                // Asked again, because the timer may have been invalidated or removed since it was
                // collected.
                if (timer->valid && timer->loop == loop && !timer->firing) {
                    fire = true;
                    timer->firing = true;
                    timer->firingThread = std::this_thread::get_id();
                    if (timer->interval > 0) {
                        // Missed periods are skipped, not made up.
                        timer->nextFire += timer->interval;
                        // With an interval of 10 and a firing due at 100, a pass at 103 gives 110;
                        // a pass at 125 finds 110 already past and gives 135.
                        if (timer->nextFire <= now)
                            timer->nextFire = now + timer->interval;
                    }
                }
            }
            if (fire) {
                handled = true;
                timer->callout(timer, timer->context.info);
                {
                    std::lock_guard<std::mutex> guard(loop->mutex);
                    timer->firing = false;
                    loop->wake.notify_all();  // an invalidation may wait for us
                }
                if (timer->interval <= 0)
                    CFRunLoopTimerInvalidate(timer);
            }
            CFRelease(timer);
        }

        // The whole pass is finished first: two timers due together both get their turn before the
        // return.
        if (handled && returnAfterSourceHandled)
            return kCFRunLoopRunHandledSource;
        now = CFAbsoluteTimeGetCurrent();
        if (now >= deadline)
            return kCFRunLoopRunTimedOut;

        std::unique_lock<std::mutex> lock(loop->mutex);
        CFAbsoluteTime wakeAt = deadline;
        for (CFRunLoopTimerObject* timer : loop->timers)
            if (timer->valid && !timer->firing)
                wakeAt = std::min(wakeAt, timer->nextFire);
        // Tested under the same mutex the senders take, so a block, stop or wake-up that came
        // during the callouts is not slept through.
        if (wakeAt > now && !loop->woken && !loop->stopRequested && loop->blocks.empty()) {
            // A sleep lasts an hour at most; the outer loop then works out the rest, so the 1.0e10
            // seconds of CFRunLoopRun are waited in slices.
            auto wait = std::chrono::duration<double>(std::min(wakeAt - now, 3600.0));
            loop->wake.wait_for(lock, wait, [loop] {
                return loop->woken || loop->stopRequested || !loop->blocks.empty();
            });
        }
    }
}

void CFRunLoopRun() {
    while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0e10, false) != kCFRunLoopRunStopped) {
    }
}

void CFRunLoopStop(CFRunLoopRef loop) {
    if (!loop)
        return;
    std::lock_guard<std::mutex> guard(loop->mutex);
    loop->stopRequested = true;
    loop->wake.notify_all();
}

void CFRunLoopWakeUp(CFRunLoopRef loop) {
    if (!loop)
        return;
    std::lock_guard<std::mutex> guard(loop->mutex);
    loop->woken = true;
    loop->wake.notify_all();
}

void CFRunLoopPerformBlock(CFRunLoopRef loop, CFRunLoopMode, std::function<void()> block) {
    if (!loop || !block)
        return;
    std::lock_guard<std::mutex> guard(loop->mutex);
    loop->blocks.push_back(std::move(block));
    loop->wake.notify_all();
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, uint32_t, CFIndex,
                                       CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
    if (!callout)
        return nullptr;
    CFRunLoopTimerObject* timer = new CFRunLoopTimerObject;
    timer->nextFire = fireDate;
    timer->interval = interval;
    timer->callout = callout;
    if (context) {
        timer->context = *context;
        // What the retain callback returns is what the callout and the release callback later get.
        if (timer->context.retain && timer->context.info)
            timer->context.info = const_cast<void*>(timer->context.retain(timer->context.info));
    }
    return timer;
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode) {
    if (!loop || !timer || !timer->valid)
        return;
    std::lock_guard<std::mutex> guard(loop->mutex);
    CFRunLoopObject* expected = nullptr;
    // Two loops have different mutexes, so the claim is one atomic step from null: one of two
    // simultaneous adds wins, and adding a timer again to its own loop changes nothing.
    if (!timer->loop.compare_exchange_strong(expected, loop))
        return;  // a timer is in one loop at a time
    CFRetain(timer);
    loop->timers.push_back(timer);
    loop->wake.notify_all();
}

void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode) {
    if (!loop || !timer)
        return;
    std::unique_lock<std::mutex> lock(loop->mutex);
    // Detaching comes first so that no later pass picks the timer up; then a callout already
    // running is waited for. The caller must hold its own reference, since the wait still reads
    // the timer after the loop's is released.
    detachLocked(loop, timer);
    waitForCallout(loop, timer, lock);
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode) {
    return loop && timer && timer->loop == loop;
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
    if (!timer)
        return;
    // Set before the loop is looked up, so that a pass that has already collected the timer skips
    // it when its turn comes.
    timer->valid = false;
    CFRunLoopObject* loop = timer->loop;
    if (loop) {
        CFRetain(timer);  // the loop's release must not end it under our feet
        {
            std::unique_lock<std::mutex> lock(loop->mutex);
            detachLocked(loop, timer);
            waitForCallout(loop, timer, lock);
        }
        CFRelease(timer);
    }
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
    return timer && timer->valid;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
    CFRunLoopObject* loop = timer ? timer->loop.load() : nullptr;
    if (!loop)
        return timer ? timer->nextFire : 0;
    std::lock_guard<std::mutex> guard(loop->mutex);
    return timer->nextFire;
}

CFAbsoluteTime CFRunLoopGetNextTimerFireDate(CFRunLoopRef loop, CFRunLoopMode) {
    if (!loop)
        return 0;
    std::lock_guard<std::mutex> guard(loop->mutex);
    CFAbsoluteTime next = 0;
    for (CFRunLoopTimerObject* timer : loop->timers)
        if (timer->valid && !timer->firing && (next == 0 || timer->nextFire < next))
            next = timer->nextFire;
    return next;
}
