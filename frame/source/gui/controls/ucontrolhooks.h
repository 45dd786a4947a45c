// The hooks through which libraries above the controls complete what the
// controls ask of them.
#pragma once

#include "base/fslotregistry.h"

namespace Kestrovan {

class UView;

struct UControlHooks {
    // Asks a base view (class "UBaseView") to update its window title;
    // true when it did. Registered by the library of the base view.
    typedef bool (*WindowTitleUpdater)(UView* baseView);
    static inline WindowTitleUpdater windowTitleUpdater = nullptr;
    static inline const FSlot windowTitleUpdaterSlot{
        &windowTitleUpdater, "UControlHooks::windowTitleUpdater", "kestrovan_gui_controls",
        FSlot::filledBy("kestrovan_gui_app")};
};

}  // namespace Kestrovan
