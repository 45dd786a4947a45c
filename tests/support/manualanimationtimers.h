// Animation timers that tick only when the test says so: while one of these
// is alive, UAnimation makes its timers here, and tick sends the animation
// its "Timer" message as a running timer would.
#pragma once

#include <vector>

#include "components/fmessage.h"
#include "gui/graphics/uanimation.h"

namespace KestrovanTest {

class ManualAnimationTimers {
public:
    ManualAnimationTimers()
        : previousMake(Kestrovan::UAnimation::makeTimer),
          previousDestroy(Kestrovan::UAnimation::destroyTimer) {
        current() = this;
        Kestrovan::UAnimation::makeTimer = make;
        Kestrovan::UAnimation::destroyTimer = destroy;
    }
    ~ManualAnimationTimers() {
        Kestrovan::UAnimation::makeTimer = previousMake;
        Kestrovan::UAnimation::destroyTimer = previousDestroy;
        current() = nullptr;
    }
    ManualAnimationTimers(const ManualAnimationTimers&) = delete;
    ManualAnimationTimers& operator=(const ManualAnimationTimers&) = delete;

    // One firing of the animation's timer; the animation's answer, or -1
    // when it has no timer running.
    int32 tick(Kestrovan::UAnimation* animation) {
        Kestrovan::CmObject* timer = animation->getTimer();
        if (!timer)
            return -1;
        Kestrovan::FMessage message("Timer");
        message.setObject("Timer", timer, Kestrovan::FMessage::kBorrow);
        return animation->handleMessage(message);
    }

    int made = 0;
    int destroyed = 0;
    std::vector<int32> intervals;

private:
    static ManualAnimationTimers*& current() {
        static ManualAnimationTimers* timers = nullptr;
        return timers;
    }
    static Kestrovan::CmObject* make(Kestrovan::CmObject*, int32, int32 interval) {
        current()->made++;
        current()->intervals.push_back(interval);
        return new Kestrovan::CmObject;
    }
    static void destroy(Kestrovan::CmObject* timer) {
        current()->destroyed++;
        timer->dropReference();
    }

    Kestrovan::UAnimation::MakeTimer previousMake;
    Kestrovan::UAnimation::DestroyTimer previousDestroy;
};

}  // namespace KestrovanTest
