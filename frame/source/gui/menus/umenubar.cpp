/*
 * Keeps an ordered list of top-level menus and mirrors it in a platform menu bar while one exists.
 * Windows and the controller reach the bar through handler pointers filled at static
 * initialisation, so they need no direct call into this code. Installing builds the native menus
 * first and then attaches the bar; later insertions and removals go through one routine that finds
 * native positions by counting installed menus. Native choices and shortcuts travel the other way,
 * from the bar to its menus in order. Window bookkeeping is passed on to a registered service.
 */
#include "gui/menus/umenubar.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "base/classfactory.h"
#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "containers/cmcontainer.h"
#include "containers/cmstring.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/iplatformmenu.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The tags of the Edit entries, Undo to Select None.
constexpr int32 kFirstEditTag = 8;
constexpr int32 kLastEditTag = 15;

// Plug-ins reach the installed application bar by the interface ID.
FObject* installedBar() {
    UController* controller = UController::peekInstance();
    UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
    // The caller receives a reference of its own, so the controller's bar outlives any use made
    // through the interface.
    if (bar)
        bar->addReference();
    return bar;
}
MetaClass barClass(nullptr, &installedBar, &IMenuBar::iid);

// What windows ask of their menu bars.
void answerWindow(UMenuBar* bar, UWindow::MenuBarRequest request, UWindow* window) {
    switch (request) {
        case UWindow::MenuBarRequest::kInstall:
            bar->install();
            break;
        case UWindow::MenuBarRequest::kUninstall:
            bar->uninstall();
            break;
        case UWindow::MenuBarRequest::kAddReference:
            bar->addReference();
            break;
        case UWindow::MenuBarRequest::kDropReference:
            bar->dropReference();
            break;
        case UWindow::MenuBarRequest::kAddWindowEntry:
            bar->addWindowEntry(window);
            break;
        case UWindow::MenuBarRequest::kUpdateWindowEntry:
            bar->updateWindowEntry(window);
            break;
        case UWindow::MenuBarRequest::kRemoveWindowEntry:
            bar->removeWindowEntry(window);
            break;
    }
}
// The constant exists for its side effect: initialising it sets the handler before windows ask for
// anything.
const bool menuBarHandlerRegistered = [] {
    UWindow::menuBarHandler = &answerWindow;
    return true;
}();

// What the controller asks of its menu bar: the same as a window asks.
void answerController(UMenuBar* bar, UController::MenuBarRequest request) {
    // The controller's request value is used as an index here, so the order of this table must
    // match the order of its enumeration. Request 0, for example, becomes kInstall. The null
    // window is harmless because none of these four requests reads it.
    static constexpr UWindow::MenuBarRequest asked[] = {
        UWindow::MenuBarRequest::kInstall, UWindow::MenuBarRequest::kUninstall,
        UWindow::MenuBarRequest::kAddReference, UWindow::MenuBarRequest::kDropReference};
    answerWindow(bar, asked[int(request)], nullptr);
}
const bool controllerMenuBarRegistered = [] {
    UController::menuBarHandler = &answerController;
    return true;
}();

bool takeShortcut(UMenuBar* bar, const UKeyCode& code) {
    return bar->handleShortcut(code);
}
const bool menuShortcutRegistered = [] {
    UController::menuShortcutHandler = &takeShortcut;
    return true;
}();

}  // namespace

UMenuBar::~UMenuBar() {
    uninstallBar();
    // The parent is cleared before the reference is dropped: a menu that someone else still holds
    // would otherwise point to a destroyed bar.
    for (UMenu* menu : menus) {
        menu->setParent(nullptr);
        menu->dropReference();
    }
}

int32 UMenuBar::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IMenuBar>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

void UMenuBar::setNoPlatformBar(bool on) {
    barFlags = on ? barFlags | kNoPlatformBar : barFlags & ~kNoPlatformBar;
}

bool UMenuBar::install(CmObject* newOwner) {
    owner = newOwner;
    // With a platform bar already in place, the native menus are not built a second time; only the
    // owner and the flag change.
    if (platformBar) {
        barFlags |= kInstalledBar;
        return true;
    }
    assignMnemonics(std::vector<UMenuItem*>(menus.begin(), menus.end()));
    if (!(barFlags & kNoPlatformBar))
        platformBar = createPlatformMenu(this);
    if (platformBar) {
        for (UMenu* menu : menus) {
            // Hidden menus stay in the list without the installed flag, so they take up no native
            // position.
            if (menu->isHidden())
                continue;
            menu->install();
            // The native menu must exist before it is inserted, hence install first. The installed
            // flag follows only on success, because getNativePosition counts flagged menus and a
            // refused one must not shift those after it.
            if (platformBar->insertItem(menu, getNativePosition(menu), nullptr))
                menu->changeFlags(UMenuItem::kInstalled, true);
        }
        platformBar->attach(owner);
        platformBar->updateMenuBar(owner);
    }
    // The flag is set even without a platform bar, so isInstalled tells whether install ran, not
    // whether native menus exist.
    barFlags |= kInstalledBar;
    return true;
}

bool UMenuBar::uninstallBar() {
    if (platformBar) {
        for (UMenu* menu : menus) {
            menu->uninstall();
            menu->changeFlags(UMenuItem::kInstalled, false);
        }
        // The member is cleared before the deletion, so code reached from the destructor finds no
        // platform bar instead of a dying one.
        IPlatformMenu* gone = platformBar;
        platformBar = nullptr;
        delete gone;
    }
    barFlags &= ~kInstalledBar;
    return true;
}

void UMenuBar::insertMenu(UMenu* menu, UMenu* before) {
    // A menu belongs to one parent at a time; one that already has a parent is left alone and its
    // reference is not taken over.
    if (!menu || menu->getParent())
        return;
    // A menu to insert before that is not in the bar also yields the end, so the new menu is then
    // appended.
    auto place = std::find(menus.begin(), menus.end(), before);
    if (!before)
        place = menus.end();
    menus.insert(place, menu);
    menu->setParent(this);
    // A menu joining a disabled bar takes on that state before its native menu is made.
    if (barFlags & kDisabledBar)
        menu->changeFlags(UMenuItem::kBarDisabled, true);
    if (platformBar && !menu->isHidden())
        installMenu(menu, true);
}

void UMenuBar::addFixedMenu(UMenu* menu) {
    if (!menu)
        return;
    menu->changeFlags(UMenuItem::kFixedState, true);
    addMenu(menu);
}

bool UMenuBar::removeMenu(UMenu* menu) {
    auto found = std::find(menus.begin(), menus.end(), menu);
    if (found == menus.end())
        return false;
    // This must come before the erase, since the native position is looked up in the list.
    if (platformBar)
        installMenu(menu, false);
    menus.erase(std::find(menus.begin(), menus.end(), menu));
    menu->setParent(nullptr);
    if (menu == applicationMenu)
        applicationMenu = nullptr;
    if (menu == windowsMenu)
        windowsMenu = nullptr;
    return true;
}

// --- The Windows menu ----------------------------------------------------------------

bool UMenuBar::collectWindows(CmContainer& container) const {
    if (!windowsMenu)
        return false;
    // The tag alone is not enough: an entry without a handler has no window to hand out.
    for (UMenuItem* entry : windowsMenu->getItemArray())
        if (entry->getItemTag() == kWindowEntryTag && entry->getHandler())
            container.add(entry->getHandler());
    return true;
}

int32 UMenuBar::handleMessage(FMessage& message) {
    return windowsMenuService ? windowsMenuService->handleMessage(*this, message) : 0;
}

UMenu* UMenuBar::getUMenu(int32 index) const {
    return index >= 0 && index < countMenus() ? menus[size_t(index)] : nullptr;
}

UMenu* UMenuBar::findMenuByName(const char* text) const {
    if (!text)
        return nullptr;
    for (UMenu* menu : menus)
        if (strcasecmp(menu->getName().c_str(), text) == 0)
            return menu;
    return nullptr;
}

UMenu* UMenuBar::findMenuByPath(const char* path) const {
    // The parts between the separators, blanks around each trimmed ("File /
    // Recent"), empty ones dropped.
    CmArray parts;
    if (!path || CmString::splitToArray(path, &parts, '/', true, true) == 0)
        return nullptr;
    auto part = [&parts](int32 i) { return static_cast<CmString*>(parts.at(i))->chars8(); };
    UMenu* menu = findMenuByName(part(0));
    // Each further part must name an entry with a submenu. For "File/Recent", File is found among
    // the top-level menus and Recent among its entries; a missing or plain entry ends the walk
    // with null.
    for (int32 i = 1; menu && i < parts.getCount(); i++) {
        UMenuItem* entry = menu->findItemByName(part(i));
        menu = entry ? entry->getSubMenu() : nullptr;
    }
    return menu;
}

UMenu* UMenuBar::findMenuByNativeMenu(int32 native) const {
    for (UMenu* menu : menus)
        if (menu->getPlatformMenu() && menu->getNativeMenu() == native)
            return menu;
    return nullptr;
}

// With File installed, Edit hidden and View next, View gets position 1, although its index in the
// list is 2. The menu's own flag plays no part, so this works both before insertion and during
// removal.
int32 UMenuBar::getNativePosition(const UMenu* menu) const {
    int32 position = 0;
    for (UMenu* each : menus) {
        if (each == menu)
            return position;
        if (each->isInstalled())
            position++;
    }
    return -1;
}

void UMenuBar::installMenu(UMenu* menu, bool insert) {
    if (!platformBar || !menu)
        return;
    if (insert) {
        // Mnemonics are given out in list order, so a new menu can change the letters of those
        // after it.
        assignMnemonics(std::vector<UMenuItem*>(menus.begin(), menus.end()));
        menu->install();
        UMenu* successor = nullptr;
        auto at = std::find(menus.begin(), menus.end(), menu);
        // Menus that are not installed cannot serve as the native neighbour, so the search skips
        // them; null means nothing installed follows.
        for (auto next = at == menus.end() ? at : at + 1; next != menus.end(); ++next)
            if ((*next)->isInstalled()) {
                successor = *next;
                break;
            }
        if (platformBar->insertItem(menu, getNativePosition(menu), successor))
            menu->changeFlags(UMenuItem::kInstalled, true);
    } else {
        // The native entry leaves the bar before the menu destroys its platform menu.
        if (menu->isInstalled() && platformBar->removeItem(menu, getNativePosition(menu)))
            menu->changeFlags(UMenuItem::kInstalled, false);
        menu->uninstall();
    }
    platformBar->updateMenuBar(owner);
}

bool UMenuBar::handleShortcut(const UKeyCode& key) {
    // The loop runs over a copy because a chosen command may add or remove menus, which would
    // invalidate iterators into the list.
    for (UMenu* menu : std::vector<UMenu*>(menus))
        if (menu->handleShortcut(key))
            return true;
    return false;
}

bool UMenuBar::setDisabled(bool disabled) {
    if (bool(barFlags & kDisabledBar) == disabled)
        return true;
    barFlags = disabled ? barFlags | kDisabledBar : barFlags & ~kDisabledBar;
    if (platformBar)
        platformBar->disableApplicationCommands(disabled);
    for (UMenu* menu : menus) {
        menu->changeFlags(UMenuItem::kBarDisabled, disabled);
        // Only enabling makes the menus announce a change; disabling relies on the flag and the
        // platform call above.
        if (!disabled)
            menu->notifyMenuChanged();
    }
    if (platformBar)
        platformBar->updateMenuBar(owner);
    return true;
}

bool UMenuBar::updateForNativeMenu(void* nativeBar, int32 nativeMenu) {
    if (!platformBar || !platformBar->isNativeMenu(nativeBar))
        return false;
    if (UMenu* menu = findMenuByNativeMenu(nativeMenu)) {
        // Called for its effect, the state update before showing; the result is not needed.
        menu->canSelect();
        return true;
    }
    return false;
}

bool UMenuBar::selectByNativeId(int32 nativeMenu, int32 itemId) {
    if (!isInstalled())
        return false;
    for (UMenu* menu : menus)
        if (UMenuItem* entry = menu->findItemByNativeMenuAndId(nativeMenu, itemId)) {
            // The Edit entries (Undo to Select None) go first to a view that
            // holds the temporary focus, such as a text field being edited.
            const int32 tag = entry->getItemTag();
            UDesktop* desktop = UDesktop::peekInstance();
            UView* focus = desktop ? desktop->getTemporaryFocusView() : nullptr;
            if (focus && tag >= kFirstEditTag && tag <= kLastEditTag) {
                FMessage message(kMenuSelect);
                message.setInt(kTagAttribute, tag);
                // A non-zero answer means the view dealt with the command, so the entry is not
                // chosen as well. On 0 the entry is selected as usual.
                if (focus->handleMessage(message) != 0)
                    return true;
            }
            entry->select();
            return true;
        }
    return false;
}

IMenu* UMenuBar::getMenu(int32 index) {
    UMenu* menu = getUMenu(index);
    return menu ? menu->asIMenu() : nullptr;
}

IMenu* UMenuBar::findMenu(const char* path) {
    UMenu* menu = findMenuByPath(path);
    return menu ? menu->asIMenu() : nullptr;
}

int32 UMenuBar::addMenu(IMenu* menu) {
    UMenu* own = UMenu::fromIMenu(menu);
    // The parent is checked here because insertMenu refuses silently, and the plug-in needs to be
    // told.
    if (!own || own->getParent())
        return 1;
    addMenu(own);
    return 0;
}

int32 UMenuBar::removeMenu(IMenu* menu) {
    UMenu* own = UMenu::fromIMenu(menu);
    return own && removeMenu(own) ? 0 : 1;
}

int32 UMenuBar::hideRedundantSeparators() {
    // Updates are held back while separators change, then the bar is refreshed once for all menus.
    if (platformBar)
        platformBar->enableUpdates(false);
    for (UMenu* menu : menus)
        if (!menu->hasFlag(UMenuItem::kKeepSeparators))
            menu->hideRedundantSeparators();
    if (platformBar) {
        platformBar->enableUpdates(true);
        platformBar->updateMenuBar(owner);
    }
    return true;
}

}  // namespace Kestrovan
