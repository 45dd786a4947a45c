// The face through which libraries below the application library start and
// end the run-loop timers of the controller (UTimer): the application
// library registers the two functions. A timer made here sends "Timer" to
// its target every interval (milliseconds), on the main thread. Without a
// registered maker no timer is made (null). Main thread only.
#pragma once

#include "base/fslotregistry.h"
#include "base/ftypes.h"

namespace Kestrovan {

class CmObject;

struct UTimerFace {
    // A running timer (one reference for the caller), or null.
    typedef CmObject* (*Make)(CmObject* target, int32 tag, int32 interval);
    // Stops the timer and drops the caller's reference.
    typedef void (*Destroy)(CmObject* timer);
    static inline Make make = nullptr;
    static inline const FSlot makeSlot{&make, "UTimerFace::make", "kestrovan_gui_core",
                                       FSlot::filledBy("kestrovan_gui_app")};
    static inline Destroy destroy = nullptr;
    static inline const FSlot destroySlot{&destroy, "UTimerFace::destroy", "kestrovan_gui_core",
                                          FSlot::filledBy("kestrovan_gui_app")};

    static CmObject* start(CmObject* target, int32 tag, int32 interval) {
        return make ? make(target, tag, interval) : nullptr;
    }
    static void end(CmObject* timer) {
        if (timer && destroy)
            destroy(timer);
    }
};

}  // namespace Kestrovan
