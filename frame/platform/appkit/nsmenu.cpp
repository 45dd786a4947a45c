/*
 * Builds trees of menus, decides which entries are enabled and sends their actions. A menu retains
 * its entries and an entry retains its submenu, while the links upward (an entry's menu, a menu's
 * supermenu) are reset by hand whenever something is attached, detached or destroyed. Searches for
 * a parent entry depend on both directions agreeing. Key presses go down the tree through
 * performKeyEquivalent, which validates a matching entry before it sends the action.
 */
#include "appkit/nsmenu.h"

#include <algorithm>

#include "appkit/nsexception.h"

// Entries

NSMenuItem::NSMenuItem(const std::string& title, SEL action, const std::u16string& keyEquivalent)
    : text(title), actionName(action), key(keyEquivalent) {}

NSMenuItem::~NSMenuItem() {
    if (sub) {
        // The submenu may live on through another reference, so it must not keep a link to the
        // menu this entry was in.
        sub->setSupermenu(nullptr);
        sub->release();
    }
    if (represented)
        represented->release();
    if (picture)
        picture->release();
}

NSMenuItem* NSMenuItem::separatorItem() {
    auto* item = new NSMenuItem(std::string(), nullptr, std::u16string());
    item->separator = true;
    item->enabled = false;
    item->autorelease();
    return item;
}

void NSMenuItem::setAttributedTitle(const std::string& title, bool boldFont) {
    text = title;
    bold = boldFont;
}

bool NSMenuItem::isHiddenOrHasHiddenAncestor() const {
    if (hidden)
        return true;
    // Climbs from the entry's own menu to the root. parentItem gives the entry that opens each
    // menu, so a hidden entry two levels up counts too; the root has none and ends the walk.
    for (NSMenu* menu = owner; menu; menu = menu->supermenu()) {
        NSMenuItem* holder = menu->parentItem();
        if (holder && holder->isHidden())
            return true;
    }
    return false;
}

void NSMenuItem::setSubmenu(NSMenu* menu) {
    // This test has to come first: the present submenu may already have a supermenu, and setting
    // it again would raise below. The raise itself comes before any change, so a refused menu
    // leaves the entry as it was.
    if (menu == sub)
        return;
    if (menu && menu->supermenu())
        NSException::raise("NSInvalidArgumentException",
                           "the menu is already another entry's submenu");
    if (menu)
        menu->retain();
    if (sub) {
        sub->setSupermenu(nullptr);
        sub->release();
    }
    sub = menu;
    // The owner is null while the entry is in no menu; insertItem makes the link later.
    if (sub)
        sub->setSupermenu(owner);
}

void NSMenuItem::setRepresentedObject(NSObject* object) {
    // Retaining the new object before releasing the old one keeps it alive when both are the same.
    if (object)
        object->retain();
    if (represented)
        represented->release();
    represented = object;
}

void NSMenuItem::setImage(NSImage* image) {
    // The same order as in setRepresentedObject, for the same reason.
    if (image)
        image->retain();
    if (picture)
        picture->release();
    picture = image;
}

// Menus

NSMenu::NSMenu(const std::string& title) : text(title) {}

NSMenu::~NSMenu() {
    // Entries and submenus can outlive the menu through other references, so their links to it are
    // cleared before the release.
    for (NSMenuItem* item : entries) {
        item->setMenu(nullptr);
        if (NSMenu* sub = item->submenu())
            sub->setSupermenu(nullptr);
        item->release();
    }
}

void NSMenu::insertItem(NSMenuItem* item, NSInteger index) {
    if (!item)
        NSException::raise("NSInvalidArgumentException", "no entry to insert");
    if (item->menu())
        NSException::raise("NSInternalInconsistencyException",
                           "the entry \"" + item->title() + "\" is already in a menu");
    // An index equal to the count appends: with 3 entries, 0 to 3 are valid. The checks all come
    // before the first change, so a raise leaves the menu as it was.
    if (index < 0 || index > numberOfItems())
        NSException::raise("NSRangeException", "index " + std::to_string(index) + " outside 0..." +
                                                   std::to_string(numberOfItems()));
    item->retain();
    entries.insert(entries.begin() + index, item);
    item->setMenu(this);
    if (NSMenu* sub = item->submenu())
        sub->setSupermenu(this);
}

NSMenuItem* NSMenu::addItemWithTitle(const std::string& title, SEL action,
                                     const std::u16string& keyEquivalent) {
    return insertItemWithTitle(title, action, keyEquivalent, numberOfItems());
}

NSMenuItem* NSMenu::insertItemWithTitle(const std::string& title, SEL action,
                                        const std::u16string& keyEquivalent, NSInteger index) {
    auto* item = new NSMenuItem(title, action, keyEquivalent);
    try {
        insertItem(item, index);
    } catch (...) {
        // insertItem raises before it retains, so this gives up the sole reference and frees the
        // entry.
        item->release();
        throw;
    }
    // The menu now holds the entry, so the reference from new is dropped. The caller gets a
    // pointer it does not own.
    item->release();
    return item;
}

void NSMenu::removeItemAtIndex(NSInteger index) {
    if (index < 0 || index >= numberOfItems())
        NSException::raise("NSRangeException", "index " + std::to_string(index) +
                                                   " outside the menu's " +
                                                   std::to_string(numberOfItems()) + " entries");
    NSMenuItem* item = entries[static_cast<size_t>(index)];
    entries.erase(entries.begin() + index);
    // The highlight must not point to an entry that the release below may free.
    if (highlighted == item)
        highlighted = nullptr;
    item->setMenu(nullptr);
    if (NSMenu* sub = item->submenu())
        sub->setSupermenu(nullptr);
    item->release();
}

// An entry that is not in this menu is ignored, whereas removeItemAtIndex raises on a bad index.
void NSMenu::removeItem(NSMenuItem* item) {
    NSInteger index = indexOfItem(item);
    if (index >= 0)
        removeItemAtIndex(index);
}

void NSMenu::removeAllItems() {
    while (!entries.empty()) removeItemAtIndex(numberOfItems() - 1);
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const {
    // Answers null where the changing methods raise; parentItem relies on this when its search
    // gives -1.
    if (index < 0 || index >= numberOfItems())
        return nullptr;
    return entries[static_cast<size_t>(index)];
}

NSInteger NSMenu::indexOfItem(const NSMenuItem* item) const {
    auto found = std::find(entries.begin(), entries.end(), item);
    return found == entries.end() ? -1 : found - entries.begin();
}

NSInteger NSMenu::indexOfItemWithTag(NSInteger tag) const {
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i]->tag() == tag)
            return static_cast<NSInteger>(i);
    return -1;
}

NSInteger NSMenu::indexOfItemWithTitle(const std::string& title) const {
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i]->title() == title)
            return static_cast<NSInteger>(i);
    return -1;
}

NSInteger NSMenu::indexOfItemWithSubmenu(const NSMenu* submenu) const {
    // The null test matters because entries without a submenu hold null and would otherwise match.
    for (size_t i = 0; i < entries.size(); i++)
        if (submenu && entries[i]->submenu() == submenu)
            return static_cast<NSInteger>(i);
    return -1;
}

NSInteger NSMenu::indexOfItemWithRepresentedObject(const NSObject* object) const {
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i]->representedObject() == object)
            return static_cast<NSInteger>(i);
    return -1;
}

NSMenuItem* NSMenu::parentItem() const {
    // Finds the entry by searching the supermenu for this menu, so nothing has to be stored and
    // kept in step. A root menu, or one its supermenu does not list, gives null.
    return parent ? parent->itemAtIndex(parent->indexOfItemWithSubmenu(this)) : nullptr;
}

// Works out whether an entry is enabled and stores the answer. With automatic enabling off, and
// for separators, the stored state stands. Otherwise an entry without an action is on if it has a
// submenu, and one with an action needs a receiver for it.
bool NSMenu::validateItem(NSMenuItem* item) {
    if (!item)
        return false;
    if (!autoenables || item->isSeparatorItem())
        return item->isEnabled();
    bool on;
    if (!item->action()) {
        on = item->hasSubmenu();
    } else {
        NSActionTarget* receiver = NSTargetForAction(item->action(), item->target());
        on = receiver != nullptr;
        // A receiver that can validate has the last word. The cast gives null for a null receiver,
        // so the entry then stays off.
        if (auto* validator = dynamic_cast<NSMenuItemValidation*>(receiver))
            on = validator->validateMenuItem(item);
    }
    item->setEnabled(on);
    return on;
}

void NSMenu::update() {
    if (menuDelegate)
        menuDelegate->menuNeedsUpdate(this);
    // An entry's validation may change the menu: walk a retained copy.
    std::vector<NSMenuItem*> items = entries;
    for (NSMenuItem* item : items) item->retain();
    for (NSMenuItem* item : items) {
        // An entry that an earlier validation took out is skipped, but still gives back its
        // reference.
        if (item->menu() == this)
            validateItem(item);
        item->release();
    }
}

namespace {

// Folds the letters A to Z alone; other characters compare exactly.
char16_t lowered(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Caps lock, keypad and function flags are left out, so they do not prevent a match.
constexpr NSUInteger keyModifiers =
    NSShiftKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask;

}  // namespace

bool NSKeyEquivalentMatches(NSEvent* event, const std::u16string& keyEquivalent, NSUInteger mask) {
    if (!event || event->type() != NSKeyDown || keyEquivalent.empty())
        return false;
    const std::u16string& typed = event->charactersIgnoringModifiers();
    if (typed.size() != keyEquivalent.size())
        return false;
    NSUInteger wanted = mask & keyModifiers;
    // A capital letter implies Shift: "S" with the Command mask needs Command and Shift, while "s"
    // with the same mask is refused if Shift is held. The letters are then compared without case,
    // as Shift is already settled by the modifiers.
    bool upperLetter =
        keyEquivalent.size() == 1 && keyEquivalent[0] >= u'A' && keyEquivalent[0] <= u'Z';
    if (upperLetter)
        wanted |= NSShiftKeyMask;
    if ((event->modifierFlags() & keyModifiers) != wanted)
        return false;
    for (size_t i = 0; i < typed.size(); i++)
        if (lowered(typed[i]) != lowered(keyEquivalent[i]))
            return false;
    return true;
}

// Searches depth first in menu order and answers the first match without validating or running it,
// so a disabled entry can be found.
NSMenuItem* NSMenu::itemForKeyEquivalent(NSEvent* event) {
    for (NSMenuItem* item : entries) {
        if (item->isSeparatorItem() || item->isHidden())
            continue;
        if (NSKeyEquivalentMatches(event, item->keyEquivalent(), item->keyEquivalentModifierMask()))
            return item;
        if (NSMenu* sub = item->submenu())
            if (NSMenuItem* found = sub->itemForKeyEquivalent(event))
                return found;
    }
    return nullptr;
}

bool NSMenu::performKeyEquivalent(NSEvent* event) {
    if (!event || event->type() != NSKeyDown)
        return false;
    std::vector<NSMenuItem*> items = entries;
    for (NSMenuItem* item : items) {
        if (item->isSeparatorItem() || item->isHidden())
            continue;
        if (NSKeyEquivalentMatches(event, item->keyEquivalent(),
                                   item->keyEquivalentModifierMask())) {
            // The action may remove the entry from its menu, and this reference keeps it alive
            // until the call returns.
            item->retain();
            bool done = validateItem(item) && NSSendAction(item->action(), item->target(), item);
            item->release();
            if (done)
                return true;
            // A match that is disabled or whose action was not taken does not end the search: a
            // later entry with the same key still gets its turn, though this entry's own submenu
            // is passed over.
            continue;
        }
        if (NSMenu* sub = item->submenu())
            if (sub->performKeyEquivalent(event))
                return true;
    }
    return false;
}

bool NSMenu::performActionForItemAtIndex(NSInteger index) {
    NSMenuItem* item = itemAtIndex(index);
    // Goes by the stored enabled state and does not validate again, so the result depends on the
    // last update or setEnabled.
    if (!item || !item->isEnabled() || item->isSeparatorItem())
        return false;
    item->retain();
    bool done = NSSendAction(item->action(), item->target(), item);
    item->release();
    return done;
}
