/*
 * Holds a menu as an ordered list of entries, some of them submenus, and mirrors it in a native
 * menu while one is installed. The entry list is the master: insertion and removal change it and
 * pass the change on to the native menu, whose positions count installed entries alone. Most
 * searches and counts descend through submenus, and leaf numbers run through the whole tree. A
 * popup installs the menu if needed, runs it, selects the chosen entry or hands it back, and takes
 * down what it installed. The menu owns one reference on each entry, and plug-ins work through
 * Face, which adjusts the references.
 */
#include "gui/menus/umenu.h"

#include <strings.h>

#include <algorithm>

#include "base/bitset.h"
#include "base/classfactory.h"
#include "components/umenumaker.h"
#include "containers/cmarray.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gkeycommand.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ulanguage.h"
#include "gui/core/utranslator.h"
#include "gui/menus/iplatformmenu.h"
#include "gui/values/ustringvalue.h"

namespace Kestrovan {

namespace {

// The maker through which the lower libraries build menus.
UMenu* makeMenu(const char16* title, const MenuMaker::Entry* list, int32 count, CmObject* handler) {
    auto* menu = new UMenu(title);
    for (int32 i = 0; i < count; i++) {
        UMenuItem* entry = menu->addCommandItem(list[i].title, list[i].tag, handler);
        // addCommandItem returns null for a null title, hence the test on entry.
        if (entry && list[i].text)
            entry->setString8(MenuMaker::kTextAttribute, list[i].text);
    }
    return menu;
}

// The comma expression runs the installation during static initialisation; the value itself is
// just true.
const bool makerInstalled = (MenuMaker::install(&makeMenu), true);

// Plug-ins create menus and entries by the interface IDs.
FObject* createMenu() {
    return new UMenu;
}
FObject* createEntry() {
    return new UCommandMenuItem;
}
MetaClass menuClass(nullptr, &createMenu, &IMenu::iid);
MetaClass entryClass(nullptr, &createEntry, &IMenuItem::iid);

bool isLetter(char16 c) {
    return ConstString::isLetterChar(c);
}

}  // namespace

// Construction

UMenu::UMenu(const char16* text, uint32 newFlags, CmObject* newIcon)
    : UMenuItem(text, newFlags, newIcon) {
    // Room for ten entries spares small menus the regrowth; it is no limit.
    entries.reserve(10);
}

UMenu::UMenu(const char16* text, const char16* const* titles, uint32 newFlags, CmObject* newIcon)
    : UMenu(text, newFlags, newIcon) {
    // The title array ends with a null pointer; a null array gives an empty menu.
    for (; titles && *titles; titles++) addCommandItem(*titles);
}

UMenu::~UMenu() {
    // The lists of menus the application keeps (recent documents, macros,
    // workspaces) forget this one first.
    if (UApplication* application = getApplication())
        application->unregisterObject(this);
    // Must come before the entries are released, because uninstall still walks them.
    uninstall();
    for (UMenuItem* entry : entries) {
        // An entry that someone else still holds outlives the menu, so it must not keep pointing
        // to it as its parent.
        entry->setParent(nullptr);
        entry->dropReference();
    }
}

int32 UMenu::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IMenu>(&face, iid, obj) || supplyInterface<IMenu2>(&face, iid, obj))
        return kResultOk;
    return UMenuItem::getInterface(iid, obj);
}

// Gives a borrowed pointer, or null when the interface belongs to an object that isn't a UMenu.
UMenu* UMenu::fromIMenu(IMenu* menu) {
    FObject* object = menu ? FObject::unknownToObject(menu) : nullptr;
    if (!object)
        return nullptr;
    object->dropReference();  // the caller holds the menu
    return object->isOfClass("UMenu", true) ? static_cast<UMenu*>(object) : nullptr;
}

UMenuItem* UMenu::entryOf(FUnknown* item) {
    FObject* object = item ? FObject::unknownToObject(item) : nullptr;
    if (!object)
        return nullptr;
    object->dropReference();  // the caller holds the entry
    return object->isOfClass("UMenuItem", true) ? static_cast<UMenuItem*>(object) : nullptr;
}

// Each entry's tag is its index in the value, so a handler can take the tag as the new value. With
// three strings and a value of 1, the tags are 0, 1, 2 and the second entry is checked. A null
// value gives an empty menu.
UMenu* UMenu::createFromValue(UStringListValue* value, CmObject* handler, const char16* text) {
    auto* menu = new UMenu(text);
    for (int32 i = 0; value && i < value->getCount(); i++) {
        UMenuItem* entry = menu->addCommandItem(value->getString(i), i, handler);
        if (entry)
            entry->setChecked(value->getValue() == i);
    }
    return menu;
}

// Insertion and removal

UMenuItem* UMenu::insertItem(UMenuItem* entry, int32 index) {
    // Refuses null, the menu itself, an index past the end and an entry that already has a parent.
    // On success the menu takes over the caller's reference; on refusal the caller keeps it and
    // has to release it. With three entries, 3 and any negative index append, while 4 is refused.
    if (!entry || entry == this || index > getItemCount() || entry->getParent())
        return nullptr;
    // A submenu takes on this menu's fixed-mnemonic setting, whether set or clear.
    if (UMenu* sub = entry->getSubMenu())
        sub->changeFlags(kFixedMnemonic, hasFlag(kFixedMnemonic));
    if (index < 0)
        index = getItemCount();
    entries.insert(entries.begin() + index, entry);
    entry->setParent(this);
    // Comes after the insertion, since the native position is worked out from the entry's place in
    // the list. A hidden entry stays out of the native menu.
    if (platformMenu && !entry->isHidden())
        installItem(entry, true);
    return entry;
}

UMenuItem* UMenu::addCommandItem(const char16* text, int32 tag, CmObject* handler,
                                 CmObject* newIcon, uint32 itemFlags) {
    return insertItemAt(-1, text, tag, handler, newIcon, itemFlags);
}

UMenuItem* UMenu::insertItemAt(int32 index, const char16* text, int32 tag, CmObject* handler,
                               CmObject* newIcon, uint32 itemFlags) {
    // Checked before the entry is made: insertItem doesn't release what it refuses, so a bad index
    // would leave the new entry without an owner.
    if (!text || index > getItemCount())
        return nullptr;
    return insertItem(new UCommandMenuItem(text, tag, handler, newIcon, itemFlags), index);
}

UMenuItem* UMenu::insertCommandItem(const char* category, const char* name, const char16* text,
                                    int32 index, int32 tag, CmObject* newIcon) {
    // As in insertItemAt, the index is tested before anything is made or registered.
    if (index > getItemCount())
        return nullptr;
    GCommandManager* manager = GCommandManager::instance();
    GCommand* command = manager ? manager->registerCommand(category, name, text) : nullptr;
    if (!command)
        return nullptr;
    // The text is the one given, else the command's title, else its name.
    if (!text)
        text = command->getTitle().chars16();
    // Declared outside the block because text points into it until the entry has been constructed.
    String fallback;
    if (!text || !*text) {
        fallback.assignText8(name);
        fallback.widen(0);
        text = fallback.chars16();
    }
    // A standard command's entry can never be hidden; another's is hidden
    // while nothing implements it.
    uint32 itemFlags = !command->isHideable()  ? uint32(0x200)
                       : command->isImplemented() ? uint32(0)
                                                  : uint32(UMenuItem::kHidden);
    auto* entry = new UCommandMenuItem(text, tag, command, newIcon, itemFlags);
    CmArray keys;
    // The manager can't be null here, as there would be no command without it. Just the first key
    // found is shown, with its character in upper case.
    if (manager->collectKeys(category, name, keys) && keys.getCount() > 0) {
        UKeyCode key = static_cast<GKeyCommand*>(keys.at(0))->getKey();
        key.character = toUpperChar16(key.character);
        entry->setKey(key);
    }
    // The name under which findItemByName finds the entry, whatever its title.
    entry->setName(name);
    return insertItem(entry, index);
}

void UMenu::removeItem(UMenuItem* entry) {
    auto found = std::find(entries.begin(), entries.end(), entry);
    if (found == entries.end())
        return;
    // The entry must still be in the list here, because getNativePosition looks it up there.
    if (platformMenu)
        installItem(entry, false);
    // Searched afresh, since the earlier iterator would not survive a change to the list during
    // installItem.
    entries.erase(std::find(entries.begin(), entries.end(), entry));
    entry->setParent(nullptr);
    // Last, because this may destroy the entry.
    entry->dropReference();
}

void UMenu::removeAllItems() {
    while (!entries.empty()) removeItem(entries.front());
}

// Access

UMenuItem* UMenu::getItem(int32 index) const {
    return index >= 0 && index < getItemCount() ? entries[size_t(index)] : nullptr;
}

int32 UMenu::indexOfItem(const UMenuItem* entry) const {
    auto found = std::find(entries.begin(), entries.end(), entry);
    return found == entries.end() ? -1 : int32(found - entries.begin());
}

// Looks through this menu's own entries before going into any submenu, so a tag on this level wins
// over the same tag further down. Separators are passed over, as their tags mean nothing to a
// caller.
UMenuItem* UMenu::findItemByTag(int32 tag) const {
    for (UMenuItem* entry : entries)
        if (entry->getItemTag() == tag && !entry->isSeparator())
            return entry;
    for (UMenuItem* entry : entries)
        if (UMenu* sub = entry->getSubMenu())
            if (UMenuItem* found = sub->findItemByTag(tag))
                return found;
    return nullptr;
}

// Unlike findItemByTag this goes strictly in order: a match inside an early submenu comes before a
// later entry of this level.
UMenuItem* UMenu::findItemById(int32 itemId) const {
    for (UMenuItem* entry : entries) {
        if (entry->getItemId() == itemId)
            return entry;
        if (UMenu* sub = entry->getSubMenu())
            if (UMenuItem* found = sub->findItemById(itemId))
                return found;
    }
    return nullptr;
}

// Searches this level alone and ignores case; findItemByTitle also stays on this level but
// compares exactly.
UMenuItem* UMenu::findItemByName(const char* text) const {
    if (!text)
        return nullptr;
    for (UMenuItem* entry : entries)
        if (strcasecmp(entry->getName().c_str(), text) == 0)
            return entry;
    return nullptr;
}

UMenuItem* UMenu::findItemByTitle(const char16* text) const {
    for (UMenuItem* entry : entries)
        if (text && entry->getTitleText() == text)
            return entry;
    return nullptr;
}

int32 UMenu::getNativeMenu() const {
    return platformMenu ? platformMenu->getNativeMenu() : 0;
}

UMenu* UMenu::findMenuByNativeMenu(int32 native) {
    if (platformMenu && platformMenu->getNativeMenu() == native)
        return this;
    for (UMenuItem* entry : entries)
        if (UMenu* sub = entry->getSubMenu())
            if (UMenu* found = sub->findMenuByNativeMenu(native))
                return found;
    return nullptr;
}

// An id counts only together with the native menu that holds it. Hidden entries are skipped with
// all they contain, and an entry that opens a submenu is never the answer itself.
UMenuItem* UMenu::findItemByNativeMenuAndId(int32 native, int32 itemId) {
    for (UMenuItem* entry : entries) {
        if (entry->isHidden())
            continue;
        if (UMenu* sub = entry->getSubMenu()) {
            if (UMenuItem* found = sub->findItemByNativeMenuAndId(native, itemId))
                return found;
        } else if (entry->getItemId() == itemId && getNativeMenu() == native) {
            return entry;
        }
    }
    return nullptr;
}

void UMenu::notifyMenuChanged() {
    if (platformMenu)
        platformMenu->updateItemStates(this);
}

// Leaves

int32 UMenu::countLeafItems() const {
    int32 count = 0;
    for (UMenuItem* entry : entries)
        count += entry->getSubMenu() ? entry->getSubMenu()->countLeafItems() : 1;
    return count;
}

// Leaves are numbered depth first. In A, Sub(B, C), D leaf 2 is C: A takes 0, so Sub is asked for
// 2 - 1 = 1. For leaf 3 Sub finds nothing and adds its 2 leaves, and D matches.
UMenuItem* UMenu::getLeafItem(int32 n) const {
    int32 counter = 0;
    for (UMenuItem* entry : entries) {
        if (UMenu* sub = entry->getSubMenu()) {
            if (UMenuItem* found = sub->getLeafItem(n - counter))
                return found;
            counter += sub->countLeafItems();
        } else {
            if (counter == n)
                return entry;
            counter++;
        }
    }
    return nullptr;
}

// The inverse of getLeafItem, and both must count alike. In A, Sub(B, C), D the entry C gives 1 +
// 1 = 2, while Sub itself is no leaf and gives -1.
int32 UMenu::getLeafIndex(const UMenuItem* wanted) const {
    int32 counter = 0;
    for (UMenuItem* entry : entries) {
        if (UMenu* sub = entry->getSubMenu()) {
            int32 inner = sub->getLeafIndex(wanted);
            if (inner >= 0)
                return counter + inner;
            counter += sub->countLeafItems();
        } else {
            if (entry == wanted)
                return counter;
            counter++;
        }
    }
    return -1;
}

// Counts submenu entries as well as their contents: A, Sub(B, C), D gives 3 + 2 = 5.
int32 UMenu::countAllEntries() const {
    int32 count = getItemCount();
    for (UMenuItem* entry : entries)
        if (UMenu* sub = entry->getSubMenu())
            count += sub->countAllEntries();
    return count;
}

// The hidden flag of a submenu isn't looked at, just those of its leaves. Visible separators count
// as leaves.
int32 UMenu::countVisibleLeaves() const {
    int32 count = 0;
    for (UMenuItem* entry : entries) {
        if (UMenu* sub = entry->getSubMenu())
            count += sub->countVisibleLeaves();
        else if (!entry->isHidden())
            count++;
    }
    return count;
}

// States, shortcuts, separators

bool UMenu::canSelect() {
    if (hasFlag(kBarDisabled))
        return false;
    if (hasFixedState())
        return isEnabled();
    // Walked over a copy, so that an entry changing the list while it is asked doesn't upset the
    // loop.
    std::vector<UMenuItem*> list = entries;
    for (UMenuItem* entry : list) {
        if (entry->canSelect())
            entry->setEnabled(true);
        else if (!entry->getSubMenu())
            entry->setEnabled(false);
    }
    // Having entries is enough: the menu stays enabled even if all of them are disabled, so it can
    // still be opened. One with a parent menu bar keeps the state it has.
    if (!getParentUMenuBar())
        setEnabled(!entries.empty());
    return isEnabled();
}

// Searches in order and stops at the first match. An entry with a key of its own is compared by
// that key alone; submenus are searched when they have none.
bool UMenu::handleShortcut(const UKeyCode& key) {
    for (size_t i = 0; i < entries.size(); i++) {
        UMenuItem* entry = entries[i];
        UKeyCode own;
        if (entry->getKey(own)) {
            if (isSameKey(own, key)) {
                entry->select();
                // Nothing of the menu is touched after select, whose handler may have changed the
                // entries.
                return true;
            }
        } else if (UMenu* sub = entry->getSubMenu()) {
            if (sub->handleShortcut(key))
                return true;
        }
    }
    return false;
}

bool UMenu::hideRedundantSeparators() {
    if (hasFlag(kKeepSeparators))
        return false;
    for (UMenuItem* entry : std::vector<UMenuItem*>(entries)) {
        UMenu* sub = entry->getSubMenu();
        if (!sub || sub->hasFlag(kKeepSeparators))
            continue;
        // The submenu's separators are dealt with first, so one that holds nothing but separators
        // then counts 0 visible leaves and is hidden as a whole.
        sub->hideRedundantSeparators();
        if (sub->countVisibleLeaves() == 0)
            sub->setHidden(true);
    }
    UMenuItem* lastVisible = nullptr;
    for (UMenuItem* entry : std::vector<UMenuItem*>(entries)) {
        if (entry->isSeparator()) {
            // Redundant means nothing visible comes before it, or just another separator. With "-"
            // for a separator, the list -, A, -, -, B, - ends up showing A, -, B: the first and
            // third go here, the last one after the loop. A hidden separator comes back once it
            // divides something again.
            bool redundant = !lastVisible || lastVisible->isSeparator();
            if (!entry->isHidden() && redundant)
                entry->setHidden(true);
            else if (entry->isHidden() && !redundant)
                entry->setHidden(false);
        }
        if (!entry->isHidden())
            lastVisible = entry;
    }
    // One step is enough, since the loop leaves no two visible separators in a row.
    if (lastVisible && lastVisible->isSeparator())
        lastVisible->setHidden(true);
    return true;
}

// Native menus

int32 UMenu::getNativePosition(const UMenuItem* entry) const {
    int32 position = 0;
    for (UMenuItem* each : entries) {
        if (each == entry)
            return position;
        if (each->isInstalled())
            position++;
    }
    return -1;
}

void UMenu::installItem(UMenuItem* entry, bool insert) {
    if (!platformMenu || !entry)
        return;
    if (insert) {
        // The whole list is done again, because a new entry can take a letter that a later one
        // had.
        assignMnemonics(entries);
        entry->install();
        // The flag is set only when the native menu accepted the entry, so getNativePosition
        // counts what is really there.
        if (platformMenu->insertItem(entry, getNativePosition(entry), nullptr))
            entry->changeFlags(kInstalled, true);
        return;
    }
    if (entry->isInstalled() && platformMenu->removeItem(entry, getNativePosition(entry)))
        entry->changeFlags(kInstalled, false);
    entry->uninstall();
}

void UMenu::install() {
    // Calling this again while installed does nothing. If no native menu can be made, platformMenu
    // stays null, which popup tests for.
    if (platformMenu)
        return;
    assignMnemonics(entries);
    platformMenu = createPlatformMenu(this);
    if (!platformMenu)
        return;
    for (UMenuItem* entry : entries) {
        if (entry->isHidden())
            continue;
        entry->install();
        // Entries go in from first to last, and each flag set here moves the next position on by
        // one.
        if (platformMenu->insertItem(entry, getNativePosition(entry), nullptr))
            entry->changeFlags(kInstalled, true);
    }
    platformMenu->updateSeparators();
}

void UMenu::uninstall() {
    if (!platformMenu)
        return;
    for (UMenuItem* entry : entries) {
        entry->uninstall();
        // With the flags cleared, the next install counts its positions from 0 again.
        entry->changeFlags(kInstalled, false);
    }
    IPlatformMenu* gone = platformMenu;
    // Cleared before the delete, so a call that comes back during it sees a menu that isn't
    // installed.
    platformMenu = nullptr;
    delete gone;
}

// Popups

int32 UMenu::popup(const Point& where, int32 checkIndex, int32* tag, int32 preselectedTag,
                   UMenuItem** chosenOut, UView* view) {
    if (entries.empty())
        return -1;
    if (checkIndex != -1)
        if (UMenuItem* checked = getItem(checkIndex))
            checked->setChecked(true);
    // Keeps the menu alive through the popup, as the chosen entry's handler may release it.
    addReference();
    // A menu that was installed before stays so; just an installation made by this call is undone
    // at the end.
    bool ownInstall = !platformMenu;
    if (ownInstall)
        install();
    int32 answer = -1;
    if (platformMenu) {
        if (preselectedTag != kNoPreselection) {
            UMenuItem* below = findItemByTag(preselectedTag);
            // Climbs from the preselected entry to the root, marking at each level the entry that
            // leads down. For a tag inside Sub, first the entry is marked in Sub, then Sub in its
            // parent.
            for (UMenu* menu = below ? below->getParentUMenu() : nullptr; menu && below;
                 below = menu, menu = menu->getParentUMenu()) {
                if (IPlatformMenu* platform = menu->getPlatformMenu())
                    platform->markSelectionPath(below, menu->getNativePosition(below));
            }
        }
        UController* controller = UController::peekInstance();
        if (controller)
            controller->setPopupMenuFlag(1);
        UMenuItem* chosen = platformMenu->popup(this, where, view);
        if (controller)
            controller->setPopupMenuFlag(0);
        if (chosen) {
            // Held while its handler runs, because the handler may remove the entry from the menu.
            chosen->addReference();
            // The chosen entry's handler reads the modifiers held now.
            if (controller)
                controller->refreshKeyModifiers();
            // Written only when something was chosen, so a caller sees its own value after a
            // cancelled popup.
            if (tag)
                *tag = chosen->getItemTag();
            // A caller that asks for the entry gets it instead of having it selected. The pointer
            // is borrowed, as the reference taken above is dropped below.
            if (chosenOut)
                *chosenOut = chosen;
            else
                chosen->select();
            // The answer is a leaf number across submenus, not a position in this menu.
            answer = getLeafIndex(chosen);
            chosen->dropReference();
        }
    }
    if (ownInstall)
        uninstall();
    // This may destroy the menu, so nothing but the local answer is used afterwards.
    dropReference();
    return answer;
}

int32 UMenu::popupAt(int32 x, int32 y, int32 checkIndex, int32* tag, int32 preselectedTag) {
    // Turns the popup's answer into a status: 0 when it gave a leaf number, 1 when it gave -1.
    return popup(Point(x, y), checkIndex, tag, preselectedTag) == -1 ? 1 : 0;
}

// The plug-in face

int32 UMenu::Face::addItem(IMenuItem* item, int32 index) {
    // A null item asks for a separator. The index is tested here so that a bad one can be reported
    // with 2.
    if (!item) {
        if (index > menu.getItemCount())
            return 2;
        menu.insertItemAt(index, kSeparatorTitle);
        return 0;
    }
    UMenuItem* entry = entryOf(item);
    if (!entry)
        return 2;
    // The menu needs a reference of its own, since the plug-in keeps the one it has; it is taken
    // back if the insertion is refused.
    entry->addReference();
    if (!menu.insertItem(entry, index)) {
        entry->dropReference();
        return 2;
    }
    return 0;
}

IMenuItem* UMenu::Face::addCommand(const char* category, const char* name, int32 index) {
    // Without a text the entry shows the command's title or name. The menu owns the entry, and no
    // extra reference is added for the plug-in.
    return menu.insertCommandItem(category, name, nullptr, index);
}

// The result is 2 only when the item isn't a menu entry; an entry of another menu is left alone
// and still gives 0.
int32 UMenu::Face::removeItem(IMenuItem* item) {
    UMenuItem* entry = entryOf(item);
    if (!entry)
        return 2;
    menu.removeItem(entry);
    return 0;
}

int32 UMenu::Face::removeAll() {
    menu.removeAllItems();
    return 0;
}

int32 UMenu::Face::getLeafIndex(IMenuItem* item) {
    UMenuItem* entry = entryOf(item);
    return entry ? menu.getLeafIndex(entry) : -1;
}

// Mnemonics

void assignMnemonics(const std::vector<UMenuItem*>& list) {
    BitSet taken(256);
    ULanguage& language = ULanguage::instance();
    bool asian = ULanguage::isAsianLanguage(language.getLanguage());
    auto* translator = dynamic_cast<UTranslator*>(TranslatorGlobals::translator);
    for (UMenuItem* entry : list) {
        std::u16string source;
        if (!asian) {
            source = entry->getTitleText();
        } else {
            // For these languages the letter comes from the title before translation, else from
            // the name of the handling command. With neither, the source stays empty and no letter
            // is found.
            const char16* untranslated =
                translator ? translator->untranslate(entry->getTitle()) : nullptr;
            if (untranslated && *untranslated) {
                source = untranslated;
            } else if (CmObject* handler = entry->getHandler();
                       handler && handler->isOfClass("GCommand", true)) {
                String name(static_cast<GCommand*>(handler)->getName());
                name.widen(0);
                if (name.chars16())
                    source = name.chars16();
            }
        }
        char16 chosen = 0;
        for (char16 c : source) {
            if (!isLetter(c))
                continue;
            // Letters are folded to upper case in this branch, so "a" and "A" count as the same
            // one.
            if (asian)
                c = toUpperChar16(c);
            // A character beyond the set's size can't have been taken, as the set grows whenever
            // such a one is chosen: 1046 extends it to 1047 bits.
            if (uint32(c) < taken.getBitCount() && taken.test(int32(c)))
                continue;
            chosen = c;
            break;
        }
        if (chosen) {
            // An entry with a fixed mnemonic keeps it, yet the letter found in its title is still
            // marked as taken.
            if (!entry->hasFlag(UMenuItem::kFixedMnemonic))
                entry->setMnemonic(chosen);
            if (uint32(chosen) >= taken.getBitCount())
                taken.setBitCount(uint32(chosen) + 1);
            taken.setBit(int32(chosen));
        } else if (!entry->hasFlag(UMenuItem::kFixedMnemonic)) {
            // Clears a letter left from an earlier run, which another entry may hold by now.
            entry->setMnemonic(0);
        }
    }
}

}  // namespace Kestrovan
