// UPresetView: a frame titled "Presets" around a preset option menu and the
// two buttons "Store" and "Remove", in one row (compact) or stacked. "Store"
// stores the current state as a new preset (asking for its name), "Remove"
// removes the current preset.
#pragma once

#include "base/rect.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UPresetListValue;
class UPresetOptionMenu;
class UScheme;

class UPresetView : public UView {
    FCLASS(UPresetView, UView)

public:
    // The tags of the buttons' values.
    static constexpr int32 kStoreTag = 1000, kRemoveTag = 1001;

    // An empty view without children.
    UPresetView();
    // Over a new value for the watched object and the preset pool's list
    // of the name (kind 0, made on first use), mode 0.
    UPresetView(const Point& origin, CmObject* watched, const char16* listName, bool compact);
    // Shows the given value.
    UPresetView(const Point& origin, UPresetListValue* value, bool compact);

    // The buttons' values: 1000 stores, 1001 removes.
    void objectUpdated(CmObject* changed, int32 message) override;

    // Sizes by the main scheme's metrics: compact 4 margins + 248 wide and
    // a button + a margin + 20 high; stacked 100 wide and a data field + a
    // margin + 2 buttons + 34 high.
    static int32 getPreferredWidth(bool compact);
    static int32 getPreferredHeight(bool compact);

    // The rectangles of the option menu and the buttons in the frame's
    // bounds, by the scheme's margin, button and data field heights.
    static void layoutControls(UScheme* scheme, bool compact, const URect& bounds, URect& menu,
                               URect& store, URect& remove);

    UPresetOptionMenu* getOptionMenu() const { return optionMenu; }

private:
    void createControls(CmObject* watched, const char16* listName, UPresetListValue* value,
                        bool compact);
    // The view's scheme, else the main one.
    UScheme* layoutScheme();

    UPresetOptionMenu* optionMenu = nullptr;  // held by the frame
};

}  // namespace Kestrovan
