// The window manager's commands, the tags of its menu items, the workspaces
// menus and the window menu's title.
#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "gui/app/uwindowlayout.h"
#include "gui/app/uwindowlayouttexts.h"
#include "gui/app/uwindowmanager.h"
#include "gui/app/uwindowmanagercontroller.h"
#include "gui/core/ucontroller.h"
#include "gui/core/umenucommandbinder.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

namespace {

// The menu flags of a workspaces menu.
constexpr uint32 kWorkspacesMenuFlags = 0x40 | 0x100;

// The number after the prefix (read from the position on, later positions
// tried too); false when the name does not start with the prefix or no
// number follows.
bool numberAfter(const FString& name, const char* prefix, int32 position, int64& number) {
    const int32 length = static_cast<int32>(std::strlen(prefix));
    if (name.length() < length || name.compareFrom(0, ConstString(prefix), length) != 0)
        return false;
    // The caller gives the reading position itself: in "Layout 3" the digit stands at index 7,
    // after six letters and a space, and in "Workspace 12" the number starts at index 10. A
    // changed prefix needs a changed position.
    return name.readInt64At(&number, position, true);
}

// The first menu of the bar that is a Windows menu, or null.
UMenu* windowMenuOf(UMenuBar* bar) {
    // A null bar is accepted, so callers can pass on what getMenuBar() returned without testing
    // it.
    if (!bar)
        return nullptr;
    for (UMenu* menu : bar->getMenus())
        if (menu && menu->isOfClass("UWindowsMenu", true))
            return menu;
    return nullptr;
}

// The views compare the characters, not the pointers, so setTitle() runs just when the text
// differs.
void retitle(UMenuBar* bar, const String& title) {
    UMenu* menu = windowMenuOf(bar);
    if (menu && std::u16string_view(menu->getTitle()) != std::u16string_view(title.chars16()))
        menu->setTitle(title.chars16());
}

}  // namespace

// Entry for commands ("Interpret", an action with category and name) and for menu choices
// ("MenuSelect", a tag). Before initialisation the answer is -1 for every message. With workspaces
// disabled the two differ: a command gets 0, a menu choice -1.
int32 UWindowManager::handleMessage(FMessage& message) {
    if (!initialized)
        return -1;
    if (message.isMessage("Interpret")) {
        if (!areWorkspacesEnabled())
            return 0;
        return interpret(message.getObject("Action"));
    }
    if (message.isMessage("MenuSelect")) {
        if (!areWorkspacesEnabled())
            return -1;
        selectTag(static_cast<int32>(message.getInt("Tag")));
        return 1;
    }
    return 0;
}

// Returns -1 for anything but an action, 0 for a foreign category, and 1 once the category
// matches, even if the name is unknown or its number leads to no layout.
int32 UWindowManager::interpret(CmObject* actionObject) {
    if (!actionObject || !actionObject->isOfClass("GAction", true))
        return -1;
    auto* action = static_cast<GAction*>(actionObject);
    const FString& category = action->getCategory();
    const FString& name = action->getName();
    auto is = [](const FString& text, const char* wanted) {
        return text.compareFrom(0, ConstString(wanted)) == 0;
    };
    if (is(category, "Window Layout")) {
        if (is(name, "New")) {
            newLayout(true);
        } else if (is(name, "Recapture")) {
            recaptureLayout();
        } else if (is(name, "Organize")) {
            UWindowManagerController::openOrganizer();
        } else {
            int64 n = 0;
            if (numberAfter(name, "Layout", 7, n) && n >= 1) {
                // With layout IDs in use "Layout 3" means the layout whose ID is 3; otherwise it
                // means the third in the list, index 2.
                const int32 index = usesLayoutIDs() ? findIndexByID(static_cast<int32>(n), false)
                                                    : static_cast<int32>(n - 1);
                activateLayout(index);
            }
        }
        return 1;
    }
    if (is(category, "Workspaces")) {
        if (is(name, "New")) {
            newWorkspace(true);
        } else if (is(name, "Lock/Unlock Active Workspace")) {
            toggleWorkspaceLock(getActiveWorkspaceIndex());
        } else if (is(name, "Organize")) {
            UWindowManagerController::openOrganizer();
        } else {
            // The index is handed on even when the name holds no number, so it stays 0 then. The
            // layout branch above does nothing in that case.
            int32 index = 0;
            int64 n = 0;
            if (numberAfter(name, "Workspace", 10, n)) {
                if (n < 1)
                    index = static_cast<int32>(n);
                else
                    index = usesLayoutIDs() ? findIndexByID(static_cast<int32>(n), true)
                                            : static_cast<int32>(n - 1);
            }
            activateWorkspace(index);
        }
        return 1;
    }
    return 0;
}

// Turns a tag back into an action. Layout tags count from zero, so kFirstLayoutTag is index 0;
// workspace tags count from one, because kNewWorkspaceTag itself is the "new" item, so
// kNewWorkspaceTag + 3 is index 2. Tags outside these values are ignored.
void UWindowManager::selectTag(int32 tag) {
    if (tag == kNewLayoutTag)
        newLayout(true);
    else if (tag == kOrganizeTag || tag == kMoreTag)
        UWindowManagerController::openOrganizer();
    else if (tag >= kFirstLayoutTag && tag <= kLastLayoutTag)
        activateLayout(tag - kFirstLayoutTag);
    else if (tag == kRecaptureTag)
        recaptureLayout();
    else if (tag == kNewWorkspaceTag)
        newWorkspace(true);
    else if (tag > kNewWorkspaceTag && tag <= kLastWorkspaceTag)
        activateWorkspace(tag - kNewWorkspaceTag - 1);
    else if (tag == kLockTag)
        toggleWorkspaceLock(getActiveWorkspaceIndex());
}

// The menu is entered in workspaceMenus so that updateMenus() refills it later. It has to leave
// that list through removeWorkspaceMenu() before it goes away, as updateMenus() calls into each
// menu listed.
UMenu* UWindowManager::createWorkspacesMenu() {
    auto* menu = new UMenu(WindowLayoutTexts::get(WindowLayoutTexts::workspaces));
    menu->changeFlags(kWorkspacesMenuFlags, true);
    buildWorkspacesMenu(menu);
    workspaceMenus.append(menu);
    return menu;
}

// Appends to whatever the menu holds, so a menu that is filled again must be emptied first, as
// updateMenus() does.
void UWindowManager::buildWorkspacesMenu(UMenu* menu) {
    if (!menu)
        return;
    namespace T = WindowLayoutTexts;
    const bool lockedActive = activeWorkspace && activeWorkspace->isLocked();
    UMenuItem* lock = menu->addCommandItem(T::get(lockedActive ? T::unlockActive : T::lockActive),
                                           kLockTag, this);
    // Without an active workspace the item stays in the menu, but cannot be chosen.
    if (lock && !activeWorkspace)
        lock->setEnabled(false);
    UMenuItem* add = menu->addCommandItem(T::get(T::newWorkspace), kNewWorkspaceTag, this);
    UMenuItem* organizeItem = menu->addCommandItem(T::get(T::organizeMenu), kMoreTag, this);
    const bool binding = UMenuCommandBinding::isAvailable();
    if (binding) {
        // Category and name must match the strings that interpret() compares; change both sides
        // together.
        if (lock)
            UMenuCommandBinding::bind(lock, "Workspaces", "Lock/Unlock Active Workspace");
        UMenuCommandBinding::bind(add, "Workspaces", "New");
        UMenuCommandBinding::bind(organizeItem, "Workspaces", "Organize");
    }
    menu->addSeparator();
    // Counts from 1 because i serves as the visible number and as the tag offset that selectTag()
    // undoes. Past kMaxMenuWorkspaces a single item with kMoreTag, which opens the organizer,
    // stands for the rest.
    for (int32 i = 1; i <= workspaces.getCount(); i++) {
        if (i > kMaxMenuWorkspaces) {
            menu->addCommandItem(T::get(T::more), kMoreTag, this);
            break;
        }
        UWindowLayout* workspace = getWorkspace(i - 1);
        String title;
        // A dot after the number marks a locked workspace: the second one reads "(2.) - Name" when
        // locked and "(2) - Name" otherwise.
        title.format8(workspace->isLocked() ? "(%d.) - " : "(%d) - ", i);
        title.appendString(workspace->getName());
        UMenuItem* item = menu->addCommandItem(title.chars16(), kNewWorkspaceTag + i, this);
        if (!item)
            continue;
        if (workspace == activeWorkspace)
            item->setChecked(true);
        // The number in the command has to be the one interpret() will resolve: the ID when IDs
        // are in use, else the position. Numbers outside 1 to kMaxMenuWorkspaces get no command,
        // but the item still works by its tag.
        const int32 k = usesLayoutIDs() ? workspace->getID() : i;
        if (binding && k >= 1 && k <= kMaxMenuWorkspaces) {
            String command;
            command.format8("Workspace %d", k);
            UMenuCommandBinding::bind(item, "Workspaces", command.chars8());
        }
    }
}

// Adds the active workspace's number, counted from one: index 1 gives "Window (2)", or "Window
// (2.)" when it is locked.
String UWindowManager::getWindowMenuTitle() {
    String title(WindowLayoutTexts::get(WindowLayoutTexts::window));
    if (areWorkspacesEnabled() && activeWorkspace) {
        String number;
        number.format8(activeWorkspace->isLocked() ? " (%d.)" : " (%d)",
                       getActiveWorkspaceIndex() + 1);
        title.appendString(number);
    }
    return title;
}

// Brings the workspaces menus and the window menu titles in line with the manager's state, then
// signals the change, so listeners find the menus already current.
void UWindowManager::updateMenus() {
    if (!initialized)
        return;
    for (int32 i = 0; i < workspaceMenus.getCount(); i++) {
        auto* menu = static_cast<UMenu*>(workspaceMenus.at(i));
        // Emptied in either case, so a menu is left blank and disabled while workspaces are off.
        menu->removeAllItems();
        menu->setEnabled(areWorkspacesEnabled());
        if (areWorkspacesEnabled())
            buildWorkspacesMenu(menu);
    }
    const String title = getWindowMenuTitle();
    UController* controller = UController::peekInstance();
    // A menu bar of the controller takes precedence; the bars of the single windows are retitled
    // just when there is none.
    if (UMenuBar* bar = controller ? controller->getMenuBar() : nullptr) {
        retitle(bar, title);
    } else if (UDesktop* desktop = UDesktop::peekInstance()) {
        for (UWindow* window : desktop->getWindows())
            if (window)
                retitle(window->getMenuBar(), title);
    }
    signalChange(1);
}

// Takes the menu off the list that updateMenus() walks and does nothing else to it.
void UWindowManager::removeWorkspaceMenu(UMenu* menu) {
    if (menu)
        workspaceMenus.remove(menu);
}

}  // namespace Kestrovan
