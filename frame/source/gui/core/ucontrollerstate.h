// The process-wide state of the platform-services controller: what outlives
// one controller object or is shared by its source files.
#pragma once

#include <vector>

#include "base/fstring.h"
#include "gui/core/ucontroller.h"

namespace Kestrovan {

struct ControllerState {
    // The tick count at which the next idle pass may run.
    uint32 nextIdle = 0;
    // The last servicing during long work and the last platform dispatch
    // there.
    uint32 lastService = 0;
    uint32 lastFullPass = 0;
    bool startupFailed = false;
    // Idle handlers, under the controller's idle lock; not counted.
    std::vector<IIdleHandler*> idleHandlers;
    // The busy window (one reference), its cancel flag, and whether it is a
    // progress dialog of the busy-dialog maker.
    UWindow* busyWindow = nullptr;
    int32 busyCancel = 0;
    bool busyIsDialog = false;
    // The main bundle's file name.
    String bundleName;

    static ControllerState& get() {
        static ControllerState state;
        return state;
    }
};

}  // namespace Kestrovan
