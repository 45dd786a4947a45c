// USkinBitmaps: the lookup of a bitmap resource by name in the default view
// builder's description, for the libraries below the descriptions (tools,
// their buttons and panels). The descriptions library fills in the slot
// from a static initialiser; until then, and without a description, every
// name answers null. The description keeps the bitmap: no reference passes.
// Main thread only.
#pragma once

#include "base/fslotregistry.h"

namespace Kestrovan {

class UBitmap;

struct USkinBitmaps {
    typedef UBitmap* (*Finder)(const char* name);
    static inline Finder finder = nullptr;
    static inline const FSlot finderSlot{&finder, "USkinBitmaps::finder", "kestrovan_gui_core",
                                         FSlot::filledBy("kestrovan_gui_descriptions")};

    static UBitmap* find(const char* name) {
        return finder && name && *name ? finder(name) : nullptr;
    }
};

}  // namespace Kestrovan
