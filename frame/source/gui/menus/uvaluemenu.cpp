/*
 * Builds a menu from the states of a ranged value and runs a popup whose choice is written back to
 * the value. popupValueMenu prefers the menu that a menu value already has and falls back to
 * createFromValue; either way it holds one reference, which it drops at the end.
 */
#include "gui/menus/uvaluemenu.h"

#include "gui/menus/umenuvalue.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

namespace {

constexpr uint32 kMenuFlag = 0x4;

}  // namespace

UMenu* UMenu::createFromValue(UValue* value, CmObject* target, bool menuFlag, bool noChecks) {
    auto* menu = new UMenu(nullptr, 0x400 | (menuFlag ? kMenuFlag : 0));
    if (!value)
        return menu;
    const int32 current = value->getValue();
    // The text of a state can be had only by setting the value to it, so the loop walks the real
    // value through its range. Notification is off meanwhile, and the old state is put back before
    // it is turned on again.
    value->enableNotification(false);
    for (int32 state = value->getMin(); state <= value->getMax(); state++) {
        value->setValue(state);
        String text;
        value->toString(text);
        UMenuItem* entry = menu->addCommandItem(text.chars16(), state, target);
        if (!noChecks && entry && state == current)
            entry->setChecked(true);
    }
    value->setValue(current);
    value->enableNotification(true);
    return menu;
}

int32 popupValueMenu(UValue* value, const UPoint& where, bool menuFlag, bool noChecks) {
    if (!value)
        return -1;
    UMenuValue* menuValue =
        value->isOfClass("UMenuValue", true) ? static_cast<UMenuValue*>(value) : nullptr;
    UMenu* menu = nullptr;
    UMenuItem* checked = nullptr;
    int32 preselect = UMenu::kNoPreselection;
    const bool tagMode = menuValue && menuValue->isTagMode();
    if (menuValue && menuValue->getUMenu()) {
        menuValue->updateMenuState();
        menu = menuValue->getUMenu();
        menu->addReference();
        if (!noChecks) {
            if (tagMode) {
                checked = menu->findItemByTag(value->getValue());
                preselect = value->getValue();
            } else {
                checked = menu->getLeafItem(value->getValue());
            }
            // The pointer is kept only when the check mark was set here, so the clean-up after the
            // popup leaves a mark that was there before.
            if (checked && !checked->isChecked())
                checked->setChecked(true);
            else
                checked = nullptr;
        }
    } else {
        menu = UMenu::createFromValue(value, nullptr, menuFlag, noChecks);
    }
    UMenuItem* chosen = nullptr;
    int32 tag = 0;
    const int32 index = menu->popup(Point(where.h, where.v), -1, &tag, preselect, &chosen, nullptr);
    if (menuValue)
        menuValue->popupEnded();
    if (checked)
        checked->setChecked(false);
    if (index >= 0) {
        value->beginEdit();
        // With a minimum of 3, the entry at index 1 gives the value 4.
        value->setValueAndPerform(tagMode ? tag : value->getMin() + index);
        value->endEdit(true);
    }
    menu->dropReference();
    return index;
}

}  // namespace Kestrovan
