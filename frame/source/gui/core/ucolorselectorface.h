// The colour selector's dialog lives in the application library; the
// drawing library below reaches it through ColorSelectorFace, whose entry
// the dialog's source sets during static initialisation.
#pragma once

#include "base/fslotregistry.h"

namespace Kestrovan {

class UColorSelector;

struct ColorSelectorFace {
    // Builds the colour selector dialog for the selector, runs it modally
    // and releases it. Null until the application library is loaded.
    static inline void (*runDialog)(UColorSelector& selector) = nullptr;
    static inline const FSlot runDialogSlot{&runDialog, "ColorSelectorFace::runDialog",
                                            "kestrovan_gui_core",
                                            FSlot::filledBy("kestrovan_gui_app")};
};

}  // namespace Kestrovan
