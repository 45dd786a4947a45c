// Registers the controller's run-loop timers with the face the lower
// libraries call.
#include "gui/core/utimerface.h"

#include "gui/app/utimer.h"

namespace Kestrovan {

namespace {

const bool registeredTimers = [] {
    UTimerFace::make = [](CmObject* target, int32 tag, int32 interval) -> CmObject* {
        return new UTimer(target, tag, interval);
    };
    UTimerFace::destroy = [](CmObject* timer) { UTimer::destroy(static_cast<UTimer*>(timer)); };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
