// FApplicationHooks: what the components library tells the application
// object (UApplication, of the user interface) while it finds, registers and
// loads components: the start-up status and each registered component. The
// library that implements the application object sets the hooks when it is
// loaded; while they are unset nothing is told.
#pragma once

#include "base/fslotregistry.h"
#include "base/ftypes.h"

namespace Kestrovan {

class FComponentDescription;

class FApplicationHooks {
public:
    // Shows the text as the start-up status when the application object
    // exists.
    using ShowStartupStatus = void (*)(const char16* text);
    // Tells the application object, when it exists, that the registry
    // registered a component.
    using ComponentAdded = void (*)(FComponentDescription* description);
    static inline ShowStartupStatus showStartupStatus = nullptr;
    static inline const FSlot showStartupStatusSlot{
        &showStartupStatus, "FApplicationHooks::showStartupStatus", "kestrovan_components",
        FSlot::filledBy("kestrovan_gui_core")};
    static inline ComponentAdded componentAdded = nullptr;
    static inline const FSlot componentAddedSlot{
        &componentAdded, "FApplicationHooks::componentAdded", "kestrovan_components",
        FSlot::filledBy("kestrovan_gui_core")};

    static void tellStartupStatus(const char16* text) {
        if (showStartupStatus)
            showStartupStatus(text);
    }
    static void tellComponentAdded(FComponentDescription* description) {
        if (componentAdded)
            componentAdded(description);
    }
};

}  // namespace Kestrovan
