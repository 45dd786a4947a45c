/*
 * Routes a mouse click by what the bound value turns out to be. A value that is no preset list, or
 * a list without folders, goes to the base option menu. A double click renames before the folder
 * test, so it works for flat lists too.
 */
#include "gui/popups/upresetoptionmenu.h"

#include "containers/iptr.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/menus/upresetmenu.h"

namespace Kestrovan {

namespace {
// The style bit that opens the menu under the control.
constexpr int32 kMenuBelow = 0x10000;
}  // namespace

UPresetOptionMenu::UPresetOptionMenu(const URect& frame, int32 style, UValue* value)
    : UOptionMenu(frame, style | kMenuBelow, value, u"", 0) {}

CmObject* UPresetOptionMenu::clone() const {
    return new UPresetOptionMenu(*this, ControlCopyTag());
}

bool UPresetOptionMenu::onMouseDown(const Point& where) {
    UValue* bound = getValue();
    if (!bound || !bound->isOfClass(UPresetListValue::kClassName, true))
        return UOptionMenu::onMouseDown(where);
    auto* presets = static_cast<UPresetListValue*>(bound);
    UController* controller = UController::peekInstance();
    if (hitTest(where) && presets->canModifyCurrent() && controller &&
        controller->isDoubleClick()) {
        presets->renameCurrentPreset();
        return true;
    }
    FPresetList* root = presets->getPresetList();
    if (!root || root->countSubLists() <= 0)
        return UOptionMenu::onMouseDown(where);
    // The menu is built anew for each click from the list's folders and current value, and is
    // released when this method returns.
    Held<UMenu> menu(createPresetMenu(root, presets->getValue(), presets, nullptr, false));
    Point corner(0, 0);
    localToScreenPoint(corner);
    if (style & kMenuBelow)
        corner.v += getHeight();
    // Both references keep the control and its value alive while the popup runs, in case a choice
    // makes their owners let go of them.
    addReference();
    presets->addReference();
    menu->popup(corner, -1, nullptr, UMenu::kNoPreselection, nullptr);
    presets->dropReference();
    dropReference();
    return true;
}

}  // namespace Kestrovan
