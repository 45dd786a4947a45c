// UMainSchemeColors: what the graphics library asks of the main scheme (the
// look-and-feel table the views library keeps): the key colour that keyed
// bitmap drawing leaves out, and the colours a skin defines under names of
// its own. The views library fills the slots when it loads; until then, and
// while there is no main scheme, there is no key colour and no skin colour.
#pragma once

#include "base/fslotregistry.h"

namespace Kestrovan {

class UColor;

class UMainSchemeColors {
public:
    // The main scheme's key colour (it stays valid while that scheme
    // lives), or null without a main scheme.
    using KeyColorGetter = const UColor* (*)();
    // Copies the main scheme's skin colour of the name (case-sensitive)
    // into out and answers true; false with out unchanged when there is
    // none.
    using SkinColorFinder = bool (*)(const char* name, UColor& out);

    static inline KeyColorGetter keyColorGetter = nullptr;
    static inline const FSlot keyColorGetterSlot{
        &keyColorGetter, "UMainSchemeColors::keyColorGetter", "kestrovan_gui_graphics",
        FSlot::filledBy("kestrovan_gui_views")};
    static inline SkinColorFinder skinColorFinder = nullptr;
    static inline const FSlot skinColorFinderSlot{
        &skinColorFinder, "UMainSchemeColors::skinColorFinder", "kestrovan_gui_graphics",
        FSlot::filledBy("kestrovan_gui_views")};

    static const UColor* getKeyColor() { return keyColorGetter ? keyColorGetter() : nullptr; }
    static bool findSkinColor(const char* name, UColor& out) {
        return skinColorFinder && name && skinColorFinder(name, out);
    }
};

}  // namespace Kestrovan
