// USkinColors: the lookup of a colour by name in the scheme section of the
// default view builder's description, for the libraries below the
// descriptions (colours made by name). The descriptions library fills in
// the slot from a static initialiser; until then, and without a
// description, every name answers false. Main thread only.
#pragma once

#include "base/fslotregistry.h"

namespace Kestrovan {

class UColor;

struct USkinColors {
    // Copies the colour of the name into out and answers true; false with
    // out unchanged when the description defines none.
    typedef bool (*Finder)(const char* name, UColor& out);
    static inline Finder finder = nullptr;
    static inline const FSlot finderSlot{&finder, "USkinColors::finder", "kestrovan_gui_core",
                                         FSlot::filledBy("kestrovan_gui_descriptions")};

    static bool find(const char* name, UColor& out) {
        return finder && name && *name && finder(name, out);
    }
};

}  // namespace Kestrovan
