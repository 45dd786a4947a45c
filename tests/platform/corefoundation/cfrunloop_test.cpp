/*
 * Checks the run loop's timers, nested runs, posted blocks and calls from other threads. A timer
 * gets its test's state as the info pointer of its context, and the test turns the loop on its own
 * thread until that state shows what it waits for. State touched by two threads is atomic or is
 * read only after a join. The waits are for conditions or for marker timers, not for fixed sleeps,
 * so a slow machine does not change the outcome.
 */
#include "corefoundation/cfrunloop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/blockedthread.h"
#include "platform/corefoundation/cfrunloopwaits.h"

namespace {

// Made on the thread that is to run the loop, whose id it keeps. onCreatorThread starts true and
// is only ever cleared, so one firing on a wrong thread is enough to show.
struct Counter {
    std::atomic<int> fired{0};
    std::atomic<bool> onCreatorThread{true};
    std::thread::id thread = std::this_thread::get_id();
};

void count(CFRunLoopTimerRef, void* info) {
    Counter* counter = static_cast<Counter*>(info);
    counter->fired++;
    if (std::this_thread::get_id() != counter->thread)
        counter->onCreatorThread = false;
}

// The first firing is due period seconds from now, later ones every interval seconds; an interval
// of 0 makes a one-shot timer. The context has no retain callback, so the counter must outlive the
// timer's last firing.
CFRunLoopTimerRef makeTimer(Counter& counter, double period, double interval) {
    CFRunLoopTimerContext context = {0, &counter, nullptr, nullptr, nullptr};
    return CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + period, interval,
                                0, 0, &count, &context);
}

}  // namespace

TEST(CFRunLoop, RepeatingTimerFiresEveryPeriodWhileTheLoopRuns) {
    Counter counter;
    // Read before the timer takes its first date, which counts from its own
    // reading of the clock.
    const CFAbsoluteTime added = CFAbsoluteTimeGetCurrent();
    CFRunLoopTimerRef timer = makeTimer(counter, 0.01, 0.01);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    // With false as the last argument, handled timers do not end the run: it lasts its 0.02
    // seconds and reports the timeout.
    EXPECT_EQ(kCFRunLoopRunTimedOut, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false));
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return counter.fired >= 3; }));
    // Never more than one firing a period (a loaded machine fires fewer).
    EXPECT_LE(counter.fired * 0.01, CFAbsoluteTimeGetCurrent() - added + 0.001);
    EXPECT_TRUE(counter.onCreatorThread);
    CFRunLoopTimerInvalidate(timer);
    // Taken after the invalidation, on the thread that runs the callouts, so no firing can slip in
    // between.
    int after = counter.fired;
    // A timer due after five more periods fires without another firing.
    EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.05));
    EXPECT_EQ(after, counter.fired);
    // The test still holds its reference, so the invalidated timer can be asked.
    EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
    CFRelease(timer);
}

TEST(CFRunLoop, OneShotTimerFiresOnceAndReturnsAfterHandling) {
    Counter counter;
    CFRunLoopTimerRef timer = makeTimer(counter, 0.005, 0);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    // With true the run ends after the first handled timer. The 30 seconds are only a limit; the
    // timer is due after 0.005.
    EXPECT_EQ(kCFRunLoopRunHandledSource, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30, true));
    EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.03));
    EXPECT_EQ(1, counter.fired);
    // A one-shot timer leaves the loop by itself once it has fired.
    EXPECT_FALSE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes));
    CFRelease(timer);
}

TEST(CFRunLoop, NestedLoopsServiceTimersWithoutReenteringOne) {
    struct Nest {
        int outerCalls = 0;
        int innerCalls = 0;
        int depth = 0;
        int maxDepth = 0;
    } nest;
    CFRunLoopTimerContext outerContext = {0, &nest, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef outer = CFRunLoopTimerCreate(
        kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.01, 0.01, 0, 0,
        [](CFRunLoopTimerRef, void* info) {
            Nest* n = static_cast<Nest*>(info);
            n->outerCalls++;
            // The depth is raised before it is compared, so a plain call gives 1 and a call from
            // inside the nested loop would give 2.
            n->maxDepth = std::max(n->maxDepth, ++n->depth);
            // Only the first call nests. It returns after two inner firings, while the outer timer
            // also comes due and has to be held back.
            if (n->outerCalls == 1)  // a modal loop inside the callout
                KestrovanTest::cfRunLoopUntil([n] { return n->innerCalls >= 2; });
            n->depth--;
        },
        &outerContext);
    // Shares the outer timer's context, so both callouts count in the same Nest.
    CFRunLoopTimerRef inner = CFRunLoopTimerCreate(
        kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.01, 0.01, 0, 0,
        [](CFRunLoopTimerRef, void* info) { static_cast<Nest*>(info)->innerCalls++; },
        &outerContext);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), outer, kCFRunLoopCommonModes);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), inner, kCFRunLoopCommonModes);
    // The outer timer fires again once its nested loop has ended.
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return nest.outerCalls >= 2; }));
    EXPECT_EQ(1, nest.maxDepth);
    EXPECT_GE(nest.innerCalls, 2);  // kept firing inside the nested loop
    CFRunLoopTimerInvalidate(outer);
    CFRunLoopTimerInvalidate(inner);
    CFRelease(outer);
    CFRelease(inner);
}

TEST(CFRunLoop, OtherThreadsPostWorkAndStopTheLoop) {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    std::thread::id ranOn;
    // Nothing orders this thread against CFRunLoopRun below: the block and the stop may arrive
    // before the loop has begun to run.
    std::thread poster([&] {
        CFRunLoopPerformBlock(loop, kCFRunLoopCommonModes,
                              [&] { ranOn = std::this_thread::get_id(); });
        CFRunLoopStop(loop);
    });
    CFRunLoopRun();  // returns once stopped
    poster.join();
    // The block may run in the pass that sees the stop or in a later one.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
}

TEST(CFRunLoop, TimerAddedFromAnotherThreadFiresOnTheLoopsThread) {
    Counter counter;
    CFRunLoopRef loop = CFRunLoopGetMain();
    // The timer goes to the main loop, but the counter and the waits use the current thread; the
    // test makes sense only if they are the same.
    ASSERT_EQ(loop, CFRunLoopGetCurrent());  // tests run on the main thread
    CFRunLoopTimerRef timer = makeTimer(counter, 0.01, 0.01);
    std::thread adder([&] { CFRunLoopAddTimer(loop, timer, kCFRunLoopCommonModes); });
    // Joined before the loop turns, so the timer is already in the loop when the wait begins.
    adder.join();
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return counter.fired >= 3; }));
    EXPECT_TRUE(counter.onCreatorThread);
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
}

TEST(CFRunLoop, RemovingFromAnotherThreadWaitsForARunningCallout) {
    // The two threads meet through these: inCallout lets the remover start, remover tells the
    // callout which thread to watch, and finished shows whether the callout had ended when the
    // removal returned.
    struct Slow {
        std::atomic<bool> inCallout{false};
        std::atomic<bool> finished{false};
        std::atomic<int> calls{0};
        std::atomic<pid_t> remover{0};
    } slow;
    CFRunLoopTimerContext context = {0, &slow, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.005, 0.5, 0, 0,
        [](CFRunLoopTimerRef, void* info) {
            Slow* s = static_cast<Slow*>(info);
            s->calls++;
            s->inCallout = true;
            // The callout ends only while the removal waits for it.
            EXPECT_TRUE(KestrovanTest::waitUntilBlockedOnLock(s->remover));
            s->finished = true;
            s->inCallout = false;
        },
        &context);
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddTimer(loop, timer, kCFRunLoopCommonModes);
    bool calloutDoneWhenRemoved = false;
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        while (!slow.inCallout) std::this_thread::yield();
        // Stored before the removal, since this thread can tell nothing more once it is blocked.
        slow.remover = KestrovanTest::currentThreadId();
        CFRunLoopRemoveTimer(loop, timer, kCFRunLoopCommonModes);
        // Read as soon as the removal returns: a removal that did not wait would still find false
        // here.
        calloutDoneWhenRemoved = slow.finished;
        removed = true;
    });
    // The loop has to turn before the join. The remover spins until the callout starts, and the
    // callout runs only on this thread.
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return removed.load(); }));
    remover.join();
    // Past the time of a second firing: the removed timer stays quiet.
    EXPECT_TRUE(KestrovanTest::cfRunLoopPast(0.6));
    EXPECT_TRUE(calloutDoneWhenRemoved);
    EXPECT_EQ(1, slow.calls);
    CFRelease(timer);
}
