// IColorThemeDependent: what the colour theme manager tells when a theme
// changed (item null: any item of the theme may have changed). Theme bitmaps
// and the theme editor implement it.
//
// The manager lives in the menu library; the drawing library below reaches
// it through ColorThemeFace, whose entries the manager's source sets during
// static initialisation. Until then the entries are null and callers do
// without a theme.
#pragma once

#include "base/fslotregistry.h"
#include "base/ftypes.h"

namespace Kestrovan {

class UColorTheme;
class UColorThemeItem;

class IColorThemeDependent {
public:
    virtual ~IColorThemeDependent() = default;
    virtual void colorThemeChanged(UColorTheme* theme, UColorThemeItem* item) = 0;
};

struct ColorThemeFace {
    // Registers and unregisters a dependent with the manager.
    static inline void (*addDependent)(IColorThemeDependent* dependent, int16 order) = nullptr;
    static inline const FSlot addDependentSlot{&addDependent, "ColorThemeFace::addDependent",
                                               "kestrovan_gui_core",
                                               FSlot::filledBy("kestrovan_gui_menus")};
    static inline void (*removeDependent)(IColorThemeDependent* dependent) = nullptr;
    static inline const FSlot removeDependentSlot{
        &removeDependent, "ColorThemeFace::removeDependent", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_menus")};
    // The item of the id in the theme (the current one for null), made when
    // missing and create is set; null otherwise.
    static inline UColorThemeItem* (*getItem)(UColorTheme* theme, const char* id,
                                              bool create) = nullptr;
    static inline const FSlot getItemSlot{&getItem, "ColorThemeFace::getItem", "kestrovan_gui_core",
                                          FSlot::filledBy("kestrovan_gui_menus")};
    // The item's id (8-bit text) and its colour components (0.0 to 1.0, not
    // bounded).
    static inline const char* (*getItemId)(UColorThemeItem* item) = nullptr;
    static inline const FSlot getItemIdSlot{&getItemId, "ColorThemeFace::getItemId",
                                            "kestrovan_gui_core",
                                            FSlot::filledBy("kestrovan_gui_menus")};
    static inline void (*getItemComponents)(UColorThemeItem* item, float& red, float& green,
                                            float& blue) = nullptr;
    static inline const FSlot getItemComponentsSlot{
        &getItemComponents, "ColorThemeFace::getItemComponents", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_menus")};
};

}  // namespace Kestrovan
