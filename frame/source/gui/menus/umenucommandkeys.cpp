// The command manager's menu services: the keys in force shown on the command
// entries of every menu bar (the application's and each window's), and the
// "Macros" menus made and filled with the macros of the category "Macro".
#include <deque>
#include <vector>

#include "containers/cmarray.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// A lower-case letter of a shown key is shown upper-case.
UKeyCode shownKey(UKeyCode key) {
    key.character = toUpperChar16(key.character);
    return key;
}

// The first key bound to the command, or the empty key.
UKeyCode firstKey(GCommandManager& manager, GCommand* command) {
    CmArray keys;
    if (manager.collectKeys(command->getCategory().chars8(), command->getName().chars8(), keys) &&
        keys.getCount() > 0)
        return shownKey(static_cast<GKeyCommand*>(keys.at(0))->getKey());
    return UKeyCode();
}

// Every menu bar: the controller's, then each window's.
std::vector<UMenuBar*> collectMenuBars() {
    std::vector<UMenuBar*> bars;
    if (UController* controller = UController::peekInstance())
        if (UMenuBar* bar = controller->getMenuBar())
            bars.push_back(bar);
    for (UView* view : UDesktop::instance()->getWindows())
        if (view && view->isOfClass(UWindow::kClassName, true))
            if (UMenuBar* bar = static_cast<UWindow*>(view)->getMenuBar())
                bars.push_back(bar);
    return bars;
}

// Shows the key on every command entry of the command (null: every command
// entry shows its command's first key).
void updateMenuKeys(GCommandManager& manager, GCommand* command, const UKeyCode* key) {
    std::deque<UMenu*> work;
    for (UMenuBar* bar : collectMenuBars())
        for (UMenu* menu : bar->getMenus()) work.push_back(menu);
    while (!work.empty()) {
        UMenu* menu = work.front();
        work.pop_front();
        for (int32 i = 0; i < menu->countItems(); i++) {
            UMenuItem* entry = menu->getItem(i);
            if (UMenu* sub = entry->getSubMenu()) {
                work.push_back(sub);
                continue;
            }
            CmObject* handler = entry->getHandler();
            if (command) {
                if (handler == command && key)
                    entry->setKey(shownKey(*key));
            } else if (handler && handler->isOfClass(GCommand::kClassName, true))
                entry->setKey(firstKey(manager, static_cast<GCommand*>(handler)));
        }
    }
}

CmObject* makeMacroMenu(const char16* title) {
    return new UMenu(title, 0x400);
}

void fillMacroMenu(GCommandManager& manager, CmObject* object) {
    if (!object->isOfClass(UMenu::kClassName, true))
        return;
    auto* menu = static_cast<UMenu*>(object);
    menu->removeAllItems();
    GCommandCategory* macros = manager.findCategory("Macro");
    if (!(manager.getFlags() & GCommandManager::kMacrosEnabled) || !macros)
        return;
    for (int32 i = 0; i < macros->countCommands(); i++) {
        GCommand* macro = macros->getCommand(i);
        UMenuItem* entry = menu->addCommandItem(macro->getTitle().chars16(), -1, macro);
        if (entry &&
            manager.hasKeyCommand(macro->getCategory().chars8(), macro->getName().chars8()))
            entry->setKey(firstKey(manager, macro));
    }
}

const bool servicesSet = [] {
    GCommandManager::setMenuKeyUpdater(&updateMenuKeys);
    GCommandManager::setMacroMenuServices(&makeMacroMenu, &fillMacroMenu);
    return true;
}();

}  // namespace

}  // namespace Kestrovan
