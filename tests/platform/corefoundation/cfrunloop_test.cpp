#include "corefoundation/cfrunloop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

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

CFRunLoopTimerRef makeTimer(Counter& counter, double period, double interval) {
    CFRunLoopTimerContext context = {0, &counter, nullptr, nullptr, nullptr};
    return CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + period, interval,
                                0, 0, &count, &context);
}

}  // namespace

TEST(CFRunLoop, RepeatingTimerFiresEveryPeriodWhileTheLoopRuns) {
    Counter counter;
    CFRunLoopTimerRef timer = makeTimer(counter, 0.01, 0.01);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    EXPECT_EQ(kCFRunLoopRunTimedOut, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false));
    EXPECT_GE(counter.fired, 3);  // 20 ideally; a loaded machine fires fewer
    EXPECT_LE(counter.fired, 21);
    EXPECT_TRUE(counter.onCreatorThread);
    CFRunLoopTimerInvalidate(timer);
    int after = counter.fired;
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
    EXPECT_EQ(after, counter.fired);
    EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
    CFRelease(timer);
}

TEST(CFRunLoop, OneShotTimerFiresOnceAndReturnsAfterHandling) {
    Counter counter;
    CFRunLoopTimerRef timer = makeTimer(counter, 0.005, 0);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    EXPECT_EQ(kCFRunLoopRunHandledSource, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, true));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.03, false);
    EXPECT_EQ(1, counter.fired);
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
            n->maxDepth = std::max(n->maxDepth, ++n->depth);
            if (n->outerCalls == 1)  // a modal loop inside the callout
                CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
            n->depth--;
        },
        &outerContext);
    CFRunLoopTimerRef inner = CFRunLoopTimerCreate(
        kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.01, 0.01, 0, 0,
        [](CFRunLoopTimerRef, void* info) { static_cast<Nest*>(info)->innerCalls++; },
        &outerContext);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), outer, kCFRunLoopCommonModes);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), inner, kCFRunLoopCommonModes);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.15, false);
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
    ASSERT_EQ(loop, CFRunLoopGetCurrent());  // tests run on the main thread
    CFRunLoopTimerRef timer = makeTimer(counter, 0.01, 0.01);
    std::thread adder([&] { CFRunLoopAddTimer(loop, timer, kCFRunLoopCommonModes); });
    adder.join();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
    EXPECT_GE(counter.fired, 3);
    EXPECT_TRUE(counter.onCreatorThread);
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
}

TEST(CFRunLoop, RemovingFromAnotherThreadWaitsForARunningCallout) {
    struct Slow {
        std::atomic<bool> inCallout{false};
        std::atomic<bool> finished{false};
        std::atomic<int> calls{0};
    } slow;
    CFRunLoopTimerContext context = {0, &slow, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.005, 0.005, 0, 0,
        [](CFRunLoopTimerRef, void* info) {
            Slow* s = static_cast<Slow*>(info);
            s->calls++;
            s->inCallout = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            s->finished = true;
            s->inCallout = false;
        },
        &context);
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddTimer(loop, timer, kCFRunLoopCommonModes);
    bool calloutDoneWhenRemoved = false;
    std::thread remover([&] {
        while (!slow.inCallout) std::this_thread::yield();
        CFRunLoopRemoveTimer(loop, timer, kCFRunLoopCommonModes);
        calloutDoneWhenRemoved = slow.finished;
    });
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false);
    remover.join();
    EXPECT_TRUE(calloutDoneWhenRemoved);
    EXPECT_EQ(1, slow.calls);
    CFRelease(timer);
}
