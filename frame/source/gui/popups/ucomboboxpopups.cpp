// The combo box's drop-downs: a menu value's menu, or the popup string list
// in a popup selector.
#include <memory>

#include "gui/controls/ucombobox.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuvalue.h"
#include "gui/popups/upopupselector.h"
#include "gui/popups/upopupstringlist.h"

namespace Kestrovan {

namespace {

// False means that no menu was shown, because the choices are not a menu value or hold no menu. A
// dismissed menu still gives true, with a negative answer and the value untouched.
bool popupMenu(UComboBox& box, UValue* choices, const UPoint& where, int32& answer) {
    if (!choices || !choices->isOfClass(UMenuValue::kClassName, true))
        return false;
    auto* menuValue = static_cast<UMenuValue*>(choices);
    UMenu* menu = menuValue->getUMenu();
    if (!menu)
        return false;
    menuValue->updateMenuState();
    int32 tag = 0;
    answer = menu->popup(Point(where.h, where.v), -1, &tag, UMenu::kNoPreselection, nullptr, &box);
    if (answer >= 0) {
        // In tag mode the value takes the entry's tag, otherwise its index. The answer stays the
        // index in both modes.
        menuValue->setValue(menuValue->isTagMode() ? tag : answer);
        box.takeMenuChoice();
    }
    menuValue->popupEnded();
    return true;
}

// Gives the chosen row, or -1 both for a dismissed list and when no list could be made.
int32 popupList(UView* owner, const URect& frame, int32 style, const std::vector<String>& rows,
                int32 selected, const UPoint& where) {
    if (!UPopupStringList::maker)
        return -1;
    std::unique_ptr<UPopupStringList> list(UPopupStringList::maker(frame, style));
    if (!list)
        return -1;
    list->removeAll();
    for (const String& text : rows) list->addString(text.chars16());
    UMatrixView* view = list->getListView();
    // A selection outside the rows leaves the list unselected and unscrolled instead of addressing
    // a missing row.
    if (selected >= 0 && selected < int32(rows.size())) {
        list->selectRow(selected);
        view->scrollToCell(0, selected);
    }
    int32 row = selected, column = -1;
    UMatrixPopupSelector selector(view, owner);
    if (selector.popup(where, &row, &column, 0) && row >= 0)
        return row;
    return -1;
}

// The initialiser runs for its side effect, filling both hooks during static initialisation.
const bool installed = [] {
    UComboBox::Popups::menu = &popupMenu;
    UComboBox::Popups::list = &popupList;
    return true;
}();

}  // namespace

}  // namespace Kestrovan
