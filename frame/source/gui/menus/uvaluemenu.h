// Menus of a value's states: a menu built from a ranged value (one entry per
// state, titled with the value's text for it), a value's menu popped up
// anywhere with the choice made one user edit, and the interface through
// which a menu value shows a popup of its own in place of an option menu's
// list.
#pragma once

#include "base/rect.h"
#include "gui/graphics/ugeometry.h"
#include "gui/menus/umenu.h"

namespace Kestrovan {

class UValue;
class UView;

// A menu value that shows its own popup (a list of its states) when a
// list-mode option menu is clicked: at the screen point, for the option
// menu (the view); the answer is not used.
class IMenuPopupSelector : public FUnknown {
public:
    static constexpr FUID iid{0x5D3C2A71, 0x8E4B4F06, 0xA1C9B27E, 0x40F6D853};
    virtual int32 popup(const UPoint& where, UView* optionMenu) = 0;

protected:
    ~IMenuPopupSelector() = default;
};

// The value's menu (a menu value with a menu: its own, prepared and held)
// or a new menu of its states popped up at the point; unless noChecks the
// current entry is checked meanwhile. A chosen entry becomes the value (its
// tag in tag mode, else minimum + index) as one bracketed user edit. The
// chosen index, negative when nothing was chosen.
int32 popupValueMenu(UValue* value, const UPoint& where, bool menuFlag, bool noChecks);

}  // namespace Kestrovan
