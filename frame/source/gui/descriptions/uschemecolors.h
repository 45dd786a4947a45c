// What the description model asks the global scheme when it reads a colour:
// the current colour of a standard scheme colour name ("buttonface", ...)
// and a skin colour entry of the scheme; and the scheme's colours, metrics
// and fonts written, in that order, into a description's scheme section. Without a scheme
// a scheme colour name does not resolve and nothing is written.
#pragma once

#include "gui/descriptions/ftagnode.h"
#include "gui/graphics/ucolor.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

struct USchemeColors {
    // The scheme asked: the override while one is set, else the main scheme.
    static UScheme* current() { return UScheme::getCurrent(UScheme::mainScheme); }

    // A standard scheme colour of the global scheme, at the time of asking;
    // false when the name is none.
    static bool findColor(const char* name, UColor& out) {
        UScheme* scheme = current();
        int32 index = scheme && name ? UScheme::findColor(name) : -1;
        if (index < 0)
            return false;
        out = scheme->getColor(index);
        return true;
    }
    // A colour entry of a skin's scheme section, taken over by the scheme.
    static bool findSkinColor(const char* name, UColor& out) {
        UScheme* scheme = current();
        return scheme && name && scheme->findSkinColor(name, out) == 1;
    }

    // Writes the scheme's colours, then its metrics, then its fonts (null:
    // the global scheme) into the section, replacing its 'color', 'size' and
    // 'font' entries.
    static bool saveToSection(void* scheme, FTagNode* section) {
        auto* saved = scheme ? static_cast<UScheme*>(scheme) : current();
        if (!saved || !section)
            return false;
        saved->saveColors(*section, true);
        saved->saveMetrics(*section, true);
        saved->saveFonts(*section, true);
        return true;
    }
};

}  // namespace Kestrovan
