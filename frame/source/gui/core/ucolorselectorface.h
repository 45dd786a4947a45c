// The colour selector's dialog lives in the application library and the
// platform's colour panel in the platform layer; the drawing library below
// reaches them through ColorSelectorFace, whose entries their sources set
// during static initialisation.
#pragma once

#include "base/fslotregistry.h"

namespace Kestrovan {

class UColor;
class UColorSelector;

struct ColorSelectorFace {
    // Builds the colour selector dialog for the selector, runs it modally
    // and releases it. Null until the application library is loaded.
    static inline void (*runDialog)(UColorSelector& selector) = nullptr;
    static inline const FSlot runDialogSlot{&runDialog, "ColorSelectorFace::runDialog",
                                            "kestrovan_gui_core",
                                            FSlot::filledBy("kestrovan_gui_app")};
    // Runs the platform's colour panel modally from the colour and writes
    // the chosen one back; false when nothing was chosen. Null until the
    // platform layer is loaded.
    static inline bool (*pickColor)(UColor& colour) = nullptr;
    static inline const FSlot pickColorSlot{&pickColor, "ColorSelectorFace::pickColor",
                                            "kestrovan_gui_core", FSlot::filledBy("kestrovan_mac")};
};

}  // namespace Kestrovan
