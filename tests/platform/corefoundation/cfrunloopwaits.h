// Waits of the tests on the current thread's run loop: until a condition
// holds, or until everything due up to a moment of the loop's clock has run.
// Both are bounded in real time by a limit that only a fault reaches, so a
// loaded machine makes them slower but does not fail them.
#pragma once

#include <chrono>

#include "corefoundation/cfrunloop.h"

namespace KestrovanTest {

constexpr std::chrono::seconds kRunLoopWaitLimit{30};

// Turns a loop (turn ()) until the condition holds: true then; false when it
// still does not after the limit.
template <class Condition, class Turn>
bool turnUntil(Condition&& condition, Turn&& turn) {
    const auto deadline = std::chrono::steady_clock::now() + kRunLoopWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        turn();
    }
    return true;
}

// Runs the current thread's run loop until the condition holds.
template <class Condition>
bool cfRunLoopUntil(Condition&& condition) {
    return turnUntil(condition, [] { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true); });
}

// Runs the loop until a one-shot timer due `seconds` from now has fired. A
// timer due earlier fires in an earlier turn of the loop or in the same one,
// and the timers of one turn fire in the order they were added: every timer
// added before and due by then has fired too, so what has not happened by
// then would not have happened in time.
inline bool cfRunLoopPast(double seconds) {
    bool fired = false;
    CFRunLoopTimerContext context{0, &fired, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef marker = CFRunLoopTimerCreate(
        nullptr, CFAbsoluteTimeGetCurrent() + seconds, 0, 0, 0,
        [](CFRunLoopTimerRef, void* info) { *static_cast<bool*>(info) = true; }, &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), marker, kCFRunLoopCommonModes);
    const bool done = cfRunLoopUntil([&fired] { return fired; });
    CFRunLoopTimerInvalidate(marker);
    CFRelease(marker);
    return done;
}

}  // namespace KestrovanTest
