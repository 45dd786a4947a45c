// What the description model asks the global scheme when it reads a colour:
// the current colour of a standard scheme colour name ("buttonface", ...)
// and a skin colour entry of the scheme; and the scheme writes its colours,
// metrics and fonts into a description's scheme section. The scheme fills
// the hooks when it is made; without them a scheme colour name does not
// resolve and nothing is written.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class FTagNode;
class UColor;

struct USchemeColors {
    // The colour of the name into out; false when the name is none.
    typedef bool (*FindColor)(const char* name, UColor& out);

    // A standard scheme colour of the global scheme, at the time of asking.
    static bool findColor(const char* name, UColor& out) {
        return findColorHook && name && findColorHook(name, out);
    }
    // A colour entry of a skin's scheme section, taken over by the scheme.
    static bool findSkinColor(const char* name, UColor& out) {
        return findSkinColorHook && name && findSkinColorHook(name, out);
    }

    // Writes the scheme's colours, metrics and fonts (null: the global
    // scheme) into the section, replacing its 'color', 'size' and 'font'
    // entries.
    typedef void (*SaveScheme)(void* scheme, FTagNode* section);
    static bool saveToSection(void* scheme, FTagNode* section) {
        if (!saveHook || !section)
            return false;
        saveHook(scheme, section);
        return true;
    }

    // Inline, so one set per process across the shared libraries.
    static inline FindColor findColorHook = nullptr;
    static inline FindColor findSkinColorHook = nullptr;
    static inline SaveScheme saveHook = nullptr;
};

}  // namespace Kestrovan
