// Run loops and run-loop timers.
//
// Each thread has one run loop; the main run loop belongs to the process's
// main thread. A loop runs while a thread calls CFRunLoopRun or
// CFRunLoopRunInMode, nested calls included: every such call services the
// loop's timers (all modes are common modes here) and the blocks queued with
// CFRunLoopPerformBlock. Timers may be added, removed and invalidated from any
// thread; their callouts always run on the thread of the loop they are in.
#pragma once

#include <functional>

#include "corefoundation/cfdate.h"

struct CFRunLoopObject;
typedef CFRunLoopObject* CFRunLoopRef;
struct CFRunLoopTimerObject;
typedef CFRunLoopTimerObject* CFRunLoopTimerRef;

// Modes are names; every loop runs every mode's timers.
typedef const char* CFRunLoopMode;
extern const CFRunLoopMode kCFRunLoopCommonModes;
extern const CFRunLoopMode kCFRunLoopDefaultMode;

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

struct CFRunLoopTimerContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    void* copyDescription;
};

enum : int32_t {
    kCFRunLoopRunFinished = 1,
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4
};

CFRunLoopRef CFRunLoopGetMain();
CFRunLoopRef CFRunLoopGetCurrent();

// Runs the current thread's loop until CFRunLoopStop.
void CFRunLoopRun();
// Runs the current thread's loop for at most seconds; with
// returnAfterSourceHandled it returns after the first timer or block it
// handled.
int32_t CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                           Boolean returnAfterSourceHandled);
// Makes the innermost running CFRunLoopRun/CFRunLoopRunInMode of the loop
// return.
void CFRunLoopStop(CFRunLoopRef loop);
void CFRunLoopWakeUp(CFRunLoopRef loop);
// Queues work for the loop's thread; the next pass of the loop runs it.
void CFRunLoopPerformBlock(CFRunLoopRef loop, CFRunLoopMode mode, std::function<void()> block);

// A repeating timer when interval > 0, else a one-shot one. The context's info
// is copied; retain/release callbacks are honoured.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, uint32_t flags, CFIndex order,
                                       CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
// The loop keeps its own reference on a timer added to it.
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
// Stops the timer for good and removes it from its loop.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
// The earliest next firing of the loop's valid timers that are not firing
// now; 0 when it has none.
// A loop that another loop drives (the window system's event loop drives the
// main one) waits no longer than this.
CFAbsoluteTime CFRunLoopGetNextTimerFireDate(CFRunLoopRef loop, CFRunLoopMode mode);
