// The animations of the drawing library run on the main thread's timers.
#include "gui/app/utimer.h"
#include "gui/graphics/uanimation.h"

namespace Kestrovan {

namespace {

CmObject* makeAnimationTimer(CmObject* target, int32 tag, int32 interval) {
    return new UTimer(target, tag, interval);
}

void destroyAnimationTimer(CmObject* timer) {
    UTimer::destroy(static_cast<UTimer*>(timer));
}

struct AnimationTimers {
    AnimationTimers() {
        UAnimation::makeTimer = makeAnimationTimer;
        UAnimation::destroyTimer = destroyAnimationTimer;
    }
} animationTimers;

}  // namespace

}  // namespace Kestrovan
