// UPresetOptionMenu: the option menu of a preset list value. When the list
// has folders (sub-lists) a click opens the nested preset menu; a double
// click on the control renames the current preset when it may be changed.
// Bound to another value it is a plain option menu.
#pragma once

#include "gui/popups/uoptionmenu.h"

namespace Kestrovan {

class UPresetOptionMenu : public UOptionMenu {
    FCLASS(UPresetOptionMenu, UOptionMenu)

public:
    // The option menu with the style | 0x10000, the value and no title.
    UPresetOptionMenu(const URect& frame, int32 style, UValue* value);

    bool onMouseDown(const Point& where) override;
    CmObject* clone() const override;

protected:
    UPresetOptionMenu(const UPresetOptionMenu& source, ControlCopyTag tag)
        : UOptionMenu(source, tag) {}
};

}  // namespace Kestrovan
