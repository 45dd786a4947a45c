/*
 * Holds the state of menu entries and carries it both ways: changes go out to the platform menu,
 * choices go to a handler. The setters that report a change drop requests that change nothing,
 * store the new value and call notifyChanged, which does nothing for an entry that is not
 * installed. A command entry turns canSelect and select into messages for its handler, and
 * UPluginMenuTarget turns those messages into calls of a plug-in's target. Live command entries
 * register themselves in one shared set, so that forgetHandler can clear borrowed handler pointers
 * when a command is released.
 */
#include "gui/menus/umenuitem.h"

#include <unordered_set>

#include "base/bitset.h"
#include "components/fmessage.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/utranslator.h"
#include "gui/menus/iplatformmenu.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"

namespace Kestrovan {

const char* const kHelpItemName = "help item";
const char* const kQuitItemName = "quit item";
const char* const kAboutItemName = "about item";
const char* const kPreferencesItemName = "preferences item";
const char* const kNewMenuItem = "kNewMenuItem";
const char* const kOpenMenuItem = "kOpenMenuItem";
const char* const kCloseMenuItem = "kCloseMenuItem";
const char* const kSaveMenuItem = "kSaveMenuItem";
const char* const kSaveAsMenuItem = "kSaveAsMenuItem";
const char* const kRevertMenuItem = "kRevertMenuItem";
const char* const kUndoMenuItem = "kUndoMenuItem";
const char* const kRedoMenuItem = "kRedoMenuItem";
const char* const kCutMenuItem = "kCutMenuItem";
const char* const kCopyMenuItem = "kCopyMenuItem";
const char* const kPasteMenuItem = "kPasteMenuItem";
const char* const kDeleteMenuItem = "kDeleteMenuItem";
const char* const kSelectAllMenuItem = "kSelectAllMenuItem";
const char* const kSelectNoneMenuItem = "kSelectNoneMenuItem";
const char* const kHelpMenuName = "Help";
const char16* const kSeparatorTitle = u"~-~";
const char* const kMenuSelect = "MenuSelect";
const char* const kMenuCanSelect = "MenuCanSelect";
const char* const kMenuItemAttribute = "MenuItem";
const char* const kTagAttribute = "Tag";

namespace {

// The item ids of the live entries (main thread).
IDSet& itemIds() {
    // Built at first use, so entries constructed during the static initialization of other source
    // files already find it.
    static IDSet ids(0x41303030, 256);
    return ids;
}

// The live command entries, for forgetHandler.
std::unordered_set<UCommandMenuItem*>& commandEntries() {
    // Plain pointers without references: the constructor inserts the entry and the destructor
    // erases it.
    static std::unordered_set<UCommandMenuItem*> entries;
    return entries;
}

}  // namespace

// UMenuItem

UMenuItem::UMenuItem(const char16* text, uint32 newFlags, CmObject* newIcon)
    : flags(newFlags | kEnabled), icon(newIcon) {
    // The icon is shared: the entry takes its own reference here and gives it back in the
    // destructor.
    if (icon)
        icon->addReference();
    setTitle(text ? text : u"");
    itemId = itemIds().allocateID();
}

UMenuItem::~UMenuItem() {
    if (icon)
        icon->dropReference();
    itemIds().releaseID(itemId);
}

int32 UMenuItem::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IMenuItem>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

// Null counts as an empty title. A title of 120 characters is stored as 96 plus three dots, 99 in
// all, while one of exactly 100 stays whole. The comparison comes after the shortening, so setting
// the same long title twice reports only once.
void UMenuItem::setTitle(const char16* text) {
    std::u16string wanted = text ? text : u"";
    if (wanted.size() > size_t(kMaxTitle))
        wanted = wanted.substr(0, size_t(kMaxTitle - 4)) + u"...";
    if (wanted == title)
        return;
    title = wanted;
    notifyChanged(kTitle);
}

// An entry with kCannotDisable can be disabled only while kBarDisabled is set on it. Enabling is
// not restricted.
void UMenuItem::setEnabled(bool enabled) {
    if (!enabled && hasFlag(kCannotDisable) && !hasFlag(kBarDisabled))
        return;
    if (enabled == isEnabled())
        return;
    changeFlags(kEnabled, enabled);
    notifyChanged(kEnabledState);
}

void UMenuItem::setMnemonic(char16 character) {
    if (hasFlag(kFixedMnemonic) || character == mnemonic)
        return;
    mnemonic = character;
    notifyChanged(kMnemonic);
}

// The flag changes first, so the platform menu sees the new state when it is asked to update the
// entry. If it cannot do that, the entry is taken out of its parent or put back instead.
void UMenuItem::setHidden(bool hidden) {
    if (hasFlag(kCannotHide) || hidden == isHidden())
        return;
    changeFlags(kHidden, hidden);
    if (isInstalled()) {
        IPlatformMenu* platform = nullptr;
        if (UMenu* menu = getParentUMenu())
            platform = menu->getPlatformMenu();
        else if (UMenuBar* bar = getParentUMenuBar())
            platform = bar->getPlatformMenu();
        if (platform && platform->updateItem(this, kHiddenState))
            return;
    }
    // Hiding goes on only for an installed entry, showing only for one that is not installed;
    // otherwise there is nothing to remove or insert.
    if (hidden != isInstalled())
        return;
    if (UMenu* menu = getParentUMenu())
        menu->installItem(this, !hidden);
    else if (UMenuBar* bar = getParentUMenuBar())
        if (UMenu* self = getSubMenu())
            bar->installMenu(self, !hidden);
}

// The submenu is tested first, so an entry that has one is type 1 whatever isSeparator says.
int32 UMenuItem::getType() {
    if (getSubMenu())
        return 1;
    return isSeparator() ? 2 : 0;
}

IMenu* UMenuItem::getParentMenu() {
    UMenu* menu = getParentUMenu();
    return menu ? menu->asIMenu() : nullptr;
}

int32 UMenuItem::getState() {
    return (isEnabled() ? 1 : 0) | (isChecked() ? 2 : 0);
}

// Both bits are applied: state 2 on an enabled, unchecked entry disables it and checks it. The
// setters may still refuse, for example for an entry with kCannotDisable.
void UMenuItem::setState(int32 state) {
    if (bool(state & 1) != isEnabled())
        setEnabled(state & 1);
    if (bool(state & 2) != isChecked())
        setChecked(state & 2);
}

void UMenuItem::setPluginTarget(IPlugMenuTarget* target) {
    if (!target) {
        setHandler(nullptr, false);
        return;
    }
    // The entry takes over the new adapter's reference as its owned handler. Entry types that
    // accept no handler return false, and the adapter is then released here so that it does not
    // leak.
    auto* handler = new UPluginMenuTarget(target);
    if (!setHandler(handler, true))
        handler->dropReference();
}

IPlugMenuTarget* UMenuItem::getPluginTarget() {
    CmObject* handler = getHandler();
    // Any other kind of handler gives null, so the cast is made only on the adapter class. The
    // target comes back without an added reference.
    if (handler && handler->isOfClass("UPluginMenuTarget", true))
        return static_cast<UPluginMenuTarget*>(handler)->getTarget();
    return nullptr;
}

UMenu* UMenuItem::getParentUMenu() const {
    return parent && parent->isOfClass("UMenu", true) ? static_cast<UMenu*>(parent) : nullptr;
}

UMenuBar* UMenuItem::getParentUMenuBar() const {
    return parent && parent->isOfClass("UMenuBar", true) ? static_cast<UMenuBar*>(parent) : nullptr;
}

int32 UMenuItem::getIndexInParent() const {
    UMenu* menu = getParentUMenu();
    return menu ? menu->indexOfItem(this) : -1;
}

bool UMenuItem::hasFixedState() const {
    // The walk ends at the menu bar or at a menu without a parent, because getParentUMenu gives
    // null there.
    for (const UMenuItem* entry = this; entry; entry = entry->getParentUMenu())
        if (entry->hasFlag(kFixedState))
            return true;
    return false;
}

void UMenuItem::setCheckedExclusive() {
    UMenu* menu = getParentUMenu();
    if (!menu)
        return;
    // This entry is cleared along with the others and checked again afterwards, so an already
    // checked entry reports two changes.
    for (int32 i = 0; i < menu->getItemCount(); i++) menu->getItem(i)->setChecked(false);
    setChecked(true);
}

// True also means that there was nobody to tell: the entry is not installed, or its parent has no
// platform menu.
bool UMenuItem::notifyChanged(int32 what) {
    if (!isInstalled())
        return true;
    if (UMenu* menu = getParentUMenu()) {
        if (IPlatformMenu* platform = menu->getPlatformMenu())
            return platform->updateItem(this, what);
        return true;
    }
    if (UMenuBar* bar = getParentUMenuBar()) {
        if (IPlatformMenu* platform = bar->getPlatformMenu()) {
            bool answer = platform->updateItem(this, what);
            // A change to an entry directly on the bar also needs the bar itself refreshed, after
            // the entry's own update.
            platform->updateMenuBar(bar->getOwner());
            return answer;
        }
    }
    return true;
}

bool UMenuItem::getMenuPath(String& path) {
    // The name is filled once and kept, so a path does not follow later changes of the title. A
    // missing or empty untranslated text falls back to the title as shown.
    if (name.empty()) {
        const char16* untranslated = nullptr;
        if (auto* translator = dynamic_cast<UTranslator*>(TranslatorGlobals::translator))
            untranslated = translator->untranslate(title.c_str());
        String text(untranslated && *untranslated ? untranslated : title.c_str());
        text.narrow(0);
        name = text.chars8() ? text.chars8() : "";
    }
    // The path is built from the end by inserting at the front, so the caller passes an empty
    // string. For Open in File: "Open", "/Open", "File/Open", then "/MainMenu/File/Open".
    path.insertText8(0, name.c_str());
    if (UMenu* menu = getParentUMenu()) {
        path.insertText8(0, "/");
        return menu->getMenuPath(path);
    }
    if (getParentUMenuBar()) {
        path.insertText8(0, "/MainMenu/");
        return true;
    }
    return false;
}

void UMenuItem::forgetHandler(CmObject* handler) {
    if (!handler)
        return;
    // Only the pointers are compared and nothing is released, since a borrowed handler was never
    // referenced by the entry.
    for (UCommandMenuItem* entry : commandEntries())
        if (entry->handler == handler && !entry->hasFlag(kOwnsHandler))
            entry->handler = nullptr;
}

void UMenuItem::forgetRemovedCommand(GCommand* command) {
    forgetHandler(command);
}

namespace {

// The command manager tells the entries about every command it releases.
struct RemovedCommandHook {
    // Runs during static initialization; the destructor takes the hook out again at exit.
    RemovedCommandHook() {
        GCommandManager::addCommandRemovedHook(&UMenuItem::forgetRemovedCommand);
    }
    ~RemovedCommandHook() {
        GCommandManager::removeCommandRemovedHook(&UMenuItem::forgetRemovedCommand);
    }
} removedCommandHook;

}  // namespace

// UCommandMenuItem

UCommandMenuItem::UCommandMenuItem(const char16* text, int32 newTag, CmObject* newHandler,
                                   CmObject* newIcon, uint32 newFlags)
    : UMenuItem(text, newFlags & ~kOwnsHandler, newIcon), handler(newHandler), tag(newTag) {
    commandEntries().insert(this);
}

UCommandMenuItem::~UCommandMenuItem() {
    // Leaves the set before the handler is released, so that a forgetHandler call during that
    // release no longer meets this entry.
    commandEntries().erase(this);
    if (handler && hasFlag(kOwnsHandler))
        handler->dropReference();
}

void UCommandMenuItem::setChecked(bool checked) {
    if (checked == isChecked())
        return;
    changeFlags(kChecked, checked);
    notifyChanged(kCheckedState);
}

bool UCommandMenuItem::setHandler(CmObject* newHandler, bool owned) {
    // An owned handler is released only when another object replaces it; releasing the one being
    // set again could destroy it. An owned handler arrives with its reference, so none is added,
    // and null is never marked as owned.
    if (handler && hasFlag(kOwnsHandler) && handler != newHandler)
        handler->dropReference();
    handler = newHandler;
    changeFlags(kOwnsHandler, owned && newHandler);
    return true;
}

void UCommandMenuItem::setKey(const UKeyCode& newKey) {
    if (newKey.character == key.character && newKey.virtualKey == key.virtualKey &&
        newKey.modifiers == key.modifiers)
        return;
    key = newKey;
    notifyChanged(kKey);
}

bool UCommandMenuItem::getKey(UKeyCode& out) const {
    // A key with neither character nor virtual key means no shortcut, and out is left untouched.
    if (!key.character && !key.virtualKey)
        return false;
    out = key;
    return true;
}

// Needs a handler; canSelect and select test for null before they call it.
int32 UCommandMenuItem::tell(const char* id) {
    FMessage message(id);
    message.setObject(kMenuItemAttribute, this, 0);
    message.setInt(kTagAttribute, int64(tag));
    return handler->handleMessage(message);
}

// With kFixedState the enabled flag decides and the handler is not asked. Otherwise 1 means yes,
// 100 means keep the present enabled state, and other answers mean no. The flag itself is not
// changed here.
bool UCommandMenuItem::canSelect() {
    if (hasFlag(kFixedState))
        return isEnabled();
    if (!handler)
        return false;
    int32 answer = tell(kMenuCanSelect);
    if (answer == 100)
        return isEnabled();
    return answer == 1;
}

int32 UCommandMenuItem::select() {
    if (!handler)
        return 0;
    // The handler may drop the menu that holds the entry.
    addReference();
    tell(kMenuSelect);
    // This may release the last reference, so no member is read after it. The result is 1 whatever
    // the handler answered.
    dropReference();
    return 1;
}

// UPluginMenuTarget

UPluginMenuTarget::UPluginMenuTarget(IPlugMenuTarget* newTarget) : target(newTarget) {
    if (target)
        target->addReference();
}

UPluginMenuTarget::~UPluginMenuTarget() {
    if (target)
        target->dropReference();
}

// Other messages answer 0 and a missing target answers -1. A choice answers 1 even when the
// message carries no usable entry.
int32 UPluginMenuTarget::handleMessage(FMessage& message) {
    bool choose = message.isMessage(kMenuSelect);
    if (!choose && !message.isMessage(kMenuCanSelect))
        return 0;
    if (!target)
        return -1;
    CmObject* object = message.getObject(kMenuItemAttribute);
    UMenuItem* entry =
        object && object->isOfClass("UMenuItem", true) ? static_cast<UMenuItem*>(object) : nullptr;
    if (choose) {
        if (entry)
            target->execute(entry);
        return 1;
    }
    if (!entry)
        return 0;
    int32 state = target->queryState(entry);
    // Translates the target's state into the answers canSelect expects: 0 becomes 1, 3 becomes 100
    // and the rest become 0.
    return state == 0 ? 1 : state == 3 ? 100 : 0;
}

// Keys

bool isSameKey(const UKeyCode& a, const UKeyCode& b) {
    if (a.modifiers != b.modifiers)
        return false;
    // Letters and digits as keys: the upper-case character + 80.
    auto asKey = [](const UKeyCode& key) -> int32 {
        char16 c = key.character;
        if (c >= u'a' && c <= u'z')
            c = char16(c - u'a' + u'A');
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return int32(c) + 80;
        return -1;
    };
    // A virtual key takes precedence over the character. The letter a without one becomes 65 + 80
    // = 145 and so equals a key whose virtual key is 145.
    int32 keyA = a.virtualKey ? a.virtualKey : asKey(a);
    int32 keyB = b.virtualKey ? b.virtualKey : asKey(b);
    // Other characters give -1, which must not count as a match, or any two punctuation keys would
    // be equal. They are compared field by field below.
    if (keyA >= 0 && keyA == keyB)
        return true;
    return a.virtualKey == b.virtualKey && a.character == b.character;
}

}  // namespace Kestrovan
