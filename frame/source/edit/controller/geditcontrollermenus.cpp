// The edit controller's context menus: the entries of the menu bar (or,
// without one, of the registered commands) that the editor can carry out
// now, then the active unit's own.
#include <cstring>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/controller/geditcontroller.h"
#include "edit/controller/ieditorapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/menus/umenuitem.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Fills a context menu with the commands the editor can carry out at that moment, found by sending
// a "CanInterpret" message for a command before it is offered. fillContextMenu picks the source, a
// menu bar or the registered command categories, and hands the bar's menus to
// addEditCommandsToMenu, which walks them recursively. One pending-separator flag travels by
// pointer through the whole walk, so a single separator divides what the menu already held from
// the copied entries. The active unit gets the message last, and its refusal decides the answer.
constexpr const char* kFileCategory = "File";
constexpr uint32 kSubmenuFlags = 0x400;

// "Menu - Entry".
std::u16string joinedTitle(const char16* menu, const char16* entry) {
    // A null title counts as empty text, because building or extending a string from a null
    // pointer is undefined.
    std::u16string text(menu ? menu : u"");
    text += u" - ";
    text += entry ? entry : u"";
    return text;
}

// Whether the controller, or else the registered command handlers for its
// window, can carry out the command now.
bool canInterpret(GEditController* controller, GCommand* command) {
    // The action lives on the stack and both messages only borrow it, so it has to outlive them.
    GAction action(command->getCategory().chars8(), command->getName().chars8());
    FMessage ask("CanInterpret");
    ask.setObject("Action", &action, FMessage::kBorrow);
    // Answers 1 and 2 both mean yes. 0 and the refusal -1 go on to the registered handlers, which
    // are asked only when there is a window to name.
    if (controller->handleMessage(ask) > 0)
        return true;
    GCommandManager* manager = GCommandManager::instance();
    UWindow* window = controller->findWindow();
    if (!manager || !window)
        return false;
    FMessage forWindow("CanInterpret");
    forWindow.setObject("Action", &action, FMessage::kBorrow);
    forWindow.setObject("Window", window, FMessage::kBorrow);
    return manager->dispatchToHandlers(forWindow) > 0;
}

GCommand* commandOf(UMenuItem* item) {
    CmObject* handler = item->getHandler();
    return handler && handler->isOfClass(GCommand::kClassName, true)
               ? static_cast<GCommand*>(handler)
               : nullptr;
}

// The copy shares the source's tag and handler, so it stands for the same command. The check mark
// is taken over once, as it is now, and does not follow the source later.
UMenuItem* addCopy(UMenu* into, const char16* title, UMenuItem* source) {
    UMenuItem* copy = into->addCommandItem(title, source->getItemTag(), source->getHandler());
    if (copy && source->isChecked())
        copy->setChecked(true);
    return copy;
}

// Clearing the caller's flag is what keeps later menus of the same walk from adding another
// separator. A null pointer means no separator is wanted.
void addSeparatorOnce(UMenu* menu, int32* needSeparator) {
    if (needSeparator && *needSeparator) {
        menu->addSeparator();
        *needSeparator = 0;
    }
}

}  // namespace

void GEditController::addEditCommandsToMenu(UMenu* menu, UMenuItem* source,
                                            GEditController* controller, int32* needSeparator,
                                            UMenu* target) {
    UMenu* sourceMenu = source ? source->getSubMenu() : nullptr;
    if (!menu || !sourceMenu || !controller)
        return;
    // Entries are gathered before anything is added because their number decides the form: an
    // "Edit" menu with only "Copy" usable gives "Edit - Copy", while two usable entries give a
    // submenu "Edit". Submenus wait until the entries of their own menu are placed.
    std::vector<UMenuItem*> collected, submenus;
    for (int32 i = 0; i < sourceMenu->getItemCount(); i++) {
        UMenuItem* item = sourceMenu->getItem(i);
        if (!item)
            continue;
        if (item->getSubMenu()) {
            submenus.push_back(item);
            continue;
        }
        GCommand* command = commandOf(item);
        if (!command || (item->getFlags() & UMenuItem::kHidden) ||
            std::strcmp(command->getCategory().chars8(), kFileCategory) == 0)
            continue;
        if (canInterpret(controller, command))
            collected.push_back(item);
    }
    if (!collected.empty())
        addSeparatorOnce(menu, needSeparator);
    // Counts the menus above the source menu. It is 0 for a menu that has no menu as its parent,
    // and 1 for a submenu of such a menu.
    int32 depth = 0;
    for (CmObject* up = sourceMenu->getParent(); up && up->isOfClass(UMenu::kClassName, true);
         up = static_cast<UMenu*>(up)->getParent())
        depth++;
    UMenu* into = target ? target : menu;
    UMenu* made = nullptr;
    if (collected.size() == 1) {
        std::u16string title = joinedTitle(sourceMenu->getTitle(), collected[0]->getTitle());
        addCopy(into, title.c_str(), collected[0]);
    } else if (collected.size() > 1 || depth > 0) {
        // Below the top level the submenu is made even when no entry was collected, so that deeper
        // submenus have a menu to go into.
        made = new UMenu(sourceMenu->getTitle(), kSubmenuFlags);
        for (UMenuItem* item : collected) addCopy(made, item->getTitle(), item);
        // When the menu does not accept the submenu, its reference is dropped here and the pointer
        // cleared, so the recursion below falls back to the target.
        if (!into->addItem(made)) {
            made->dropReference();
            made = nullptr;
        }
    }
    // Submenus of a top-level menu go to the same target as its entries, not into the submenu just
    // made. Only from depth 1 on does the nesting follow the source; a level that made no submenu
    // passes its own target down.
    for (UMenuItem* submenu : submenus)
        addEditCommandsToMenu(menu, submenu, controller, needSeparator,
                              depth == 0 ? target : (made ? made : target));
}

int32 GEditController::fillContextMenu(FMessage& message) {
    // While the tool popup is pending the request is refused before the menu is touched or the
    // active unit asked.
    if (toolPopupPending)
        return -1;
    CmObject* object = message.getObject("Menu");
    if (!(flags & kNoContextMenuEntries) && object && object->isOfClass(UMenu::kClassName, true)) {
        auto* menu = static_cast<UMenu*>(object);
        // An empty menu needs no separator, since the copied entries would be its first.
        int32 needSeparator = menu->getItemCount() > 0 ? 1 : 0;
        UMenuBar* bar = nullptr;
        UApplication* application = getApplication();
        // In mode 1 the bar belongs to the window named in the message; otherwise it is the
        // platform controller's. If neither yields a bar, the registered categories below serve as
        // the source.
        if (application && application->getModeWord() == 1) {
            CmObject* window = message.getObject("Window");
            if (window && window->isOfClass(UWindow::kClassName, true))
                bar = static_cast<UWindow*>(window)->getMenuBar();
        } else if (UController* platform = UController::peekInstance()) {
            bar = platform->getMenuBar();
        }
        if (bar) {
            for (UMenu* top : bar->getMenus())
                addEditCommandsToMenu(menu, top, this, &needSeparator, nullptr);
        } else if (GCommandManager* manager = GCommandManager::instance()) {
            CmLinkedList& categories = manager->getCategories();
            for (int32 i = 0; i < categories.getCount(); i++) {
                auto* category = static_cast<GCommandCategory*>(categories.at(i));
                if (std::strcmp(category->getName().chars8(), kFileCategory) == 0)
                    continue;
                std::vector<GCommand*> gathered;
                for (int32 j = 0; j < category->countCommands(); j++) {
                    GCommand* command = category->getCommand(j);
                    GAction action(category->getName().chars8(), command->getName().chars8());
                    FMessage ask("CanInterpret");
                    ask.setObject("Action", &action, FMessage::kBorrow);
                    // Here only the controller itself is asked, not the registered handlers that
                    // canInterpret also tries.
                    if (handleMessage(ask) > 0)
                        gathered.push_back(command);
                }
                if (gathered.empty())
                    continue;
                addSeparatorOnce(menu, &needSeparator);
                if (gathered.size() == 1) {
                    // The joined title is built from 16-bit text, so a local copy of the category
                    // name is widened first.
                    String categoryName(category->getName());
                    categoryName.widen(0);
                    std::u16string title =
                        joinedTitle(categoryName.chars16(), gathered[0]->getTitle().chars16());
                    menu->insertCommandItem(category->getName().chars8(),
                                            gathered[0]->getName().chars8(), title.c_str(), -1);
                } else if (IEditorApplication* editing = findEditorApplication()) {
                    auto* sub = new UMenu(category->getTitle().chars16(), uint32(0));
                    for (GCommand* command : gathered)
                        editing->insertCommandItem(sub, category->getName().chars8(),
                                                   command->getName().chars8(), nullptr, -1);
                    // The reference obtained with the lookup is given back once the last entry is
                    // inserted.
                    editing->dropReference();
                    if (!menu->addItem(sub))
                        sub->dropReference();
                }
            }
        }
    }
    // The unit is asked even when nothing was copied, so its entries follow the others. Only its
    // -1 is passed on; an unhandled 0 still ends as 1.
    if (activeUnit && activeUnit->handleMessage(message) == -1)
        return -1;
    return 1;
}

}  // namespace Kestrovan
