// Dates on the platform clock, timers and the main run loop by mode, with
// delayed performs: a perform with delay 0 runs on the next turn of the loop,
// never within the turn that scheduled it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "appkit/nsobject.h"

typedef const char* NSString;
extern NSString const NSDefaultRunLoopMode;
extern NSString const NSModalPanelRunLoopMode;
extern NSString const NSEventTrackingRunLoopMode;
extern NSString const NSRunLoopCommonModes;

// An instant on the platform clock, in seconds.
class NSDate : public NSObject {
public:
    explicit NSDate(double seconds) : when(seconds) {}
    const char* className() const override { return "NSDate"; }
    static double now();  // seconds of platform clock time
    // Autoreleased dates.
    static NSDate* date();
    static NSDate* dateWithTimeIntervalSinceNow(NSTimeInterval interval);
    static NSDate* distantFuture();
    static NSDate* distantPast();
    NSTimeInterval timeIntervalSinceNow() const { return when - now(); }
    double seconds() const { return when; }

private:
    double when;
};

class NSTimer : public NSObject {
public:
    const char* className() const override { return "NSTimer"; }
    // A timer firing after interval (and every interval when repeats),
    // scheduled in the default mode of the run loop; autoreleased, the run
    // loop holds it until it is invalidated.
    static NSTimer* scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats,
                                                   std::function<void(NSTimer*)> action);
    // A timer not yet added to a run loop; autoreleased.
    static NSTimer* timerWithTimeInterval(NSTimeInterval interval, bool repeats,
                                          std::function<void(NSTimer*)> action);
    void invalidate();
    bool isValid() const { return valid; }
    void fire();
    NSDate* fireDate() const;
    void setFireDate(double seconds) { next = seconds; }
    NSTimeInterval timeInterval() const { return interval; }

private:
    friend class NSRunLoop;
    double next = 0;
    NSTimeInterval interval = 0;
    bool repeats = false;
    bool valid = true;
    std::function<void(NSTimer*)> action;
};

class NSRunLoop {
public:
    // The main thread's run loop (the only one the window system runs).
    static NSRunLoop* currentRunLoop();
    static NSRunLoop* mainRunLoop() { return currentRunLoop(); }

    void addTimer(NSTimer* timer, NSString mode);
    // Lets go of the timer in every mode (an invalidated timer leaves this
    // way).
    void removeTimer(NSTimer* timer);
    NSString currentMode() const { return mode; }
    // One turn in mode: due timers and performs run, the windows are
    // displayed, and then the loop waits for an event until limit or the
    // next timer of the mode. False when mode has nothing to run.
    bool runModeBeforeDate(NSString mode, NSDate* limit);
    // Turns in the default mode until limit.
    void runUntilDate(NSDate* limit);

    // Runs action on a turn of one of modes (default: the default mode)
    // delay seconds from now; answers a token for cancelling.
    uint64_t performAfterDelay(std::function<void()> action, NSTimeInterval delay,
                               std::vector<NSString> modes = {});
    void cancelPerform(uint64_t token);
    void cancelAllPerforms();

    // What a turn of mode runs now: due timers, then the performs due at
    // the turn's start. Answers the instant (seconds) of the next timer or
    // perform of mode, or a negative number when there is none.
    double runDue(NSString mode);
    // The instant of the mode's next timer or perform; negative for none.
    double nextFire(NSString mode) const;
    // Timers and performs waiting in any mode.
    size_t timerCount() const { return timers.size(); }

private:
    struct Entry {
        NSTimer* timer;
        std::vector<std::string> modes;
    };
    struct Perform {
        uint64_t token;
        uint64_t turn;
        double when;
        std::function<void()> action;
        std::vector<std::string> modes;
    };
    static bool inMode(const std::vector<std::string>& modes, NSString mode);
    static std::vector<std::string> expand(NSString mode);

    std::vector<Entry> timers;
    std::vector<Perform> performs;
    uint64_t nextToken = 1;
    uint64_t turn = 0;
    NSString mode = nullptr;
};
