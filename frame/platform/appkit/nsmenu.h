// Menus of the window-system stand-in: a menu holds entries in order; an
// entry has a title, an action sent to its target (or along the responder
// chain when it has none), a key equivalent with its modifier mask, a tag,
// a state (check mark), an enabled and a hidden flag, an optional submenu
// and a represented object; separators are entries of their own kind.
// Menus that enable their items automatically ask each entry's target
// (NSMenuItemValidation) when they are updated. The application's main
// menu answers key equivalents before the key window sees the key.
#pragma once

#include <string>
#include <vector>

#include "appkit/nsaction.h"
#include "appkit/nsevent.h"
#include "appkit/nsimage.h"

class NSMenu;

enum : NSInteger { NSMixedState = -1, NSOffState = 0, NSOnState = 1 };

class NSMenuItem : public NSObject {
public:
    // An entry with its title, action (may be null) and key equivalent
    // (empty: none); the modifier mask starts as the Command key.
    NSMenuItem(const std::string& title, SEL action, const std::u16string& keyEquivalent);
    ~NSMenuItem() override;
    const char* className() const override { return "NSMenuItem"; }
    // A new separator, autoreleased.
    static NSMenuItem* separatorItem();
    bool isSeparatorItem() const { return separator; }

    const std::string& title() const { return text; }
    void setTitle(const std::string& title) { text = title; }
    // A title drawn with a bold font in place of the menu's (the title's
    // text becomes the entry's title).
    void setAttributedTitle(const std::string& title, bool bold);
    bool hasBoldTitle() const { return bold; }

    SEL action() const { return actionName; }
    void setAction(SEL action) { actionName = action; }
    // Not retained (as the window system keeps targets).
    NSObject* target() const { return actionTarget; }
    void setTarget(NSObject* target) { actionTarget = target; }

    const std::u16string& keyEquivalent() const { return key; }
    void setKeyEquivalent(const std::u16string& keyEquivalent) { key = keyEquivalent; }
    NSUInteger keyEquivalentModifierMask() const { return keyMask; }
    void setKeyEquivalentModifierMask(NSUInteger mask) {
        keyMask = mask & NSDeviceIndependentModifierFlagsMask;
    }

    NSInteger tag() const { return itemTag; }
    void setTag(NSInteger tag) { itemTag = tag; }
    NSInteger state() const { return itemState; }
    void setState(NSInteger state) { itemState = state; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }
    bool isHidden() const { return hidden; }
    void setHidden(bool on) { hidden = on; }
    // Hidden itself or an entry on the way up to the top menu is.
    bool isHiddenOrHasHiddenAncestor() const;

    // The submenu is retained; the entry becomes its supermenu's entry.
    NSMenu* submenu() const { return sub; }
    void setSubmenu(NSMenu* menu);
    bool hasSubmenu() const { return sub != nullptr; }
    // The menu holding the entry (not retained); null while in none.
    NSMenu* menu() const { return owner; }
    void setMenu(NSMenu* menu) { owner = menu; }

    // Retained.
    NSObject* representedObject() const { return represented; }
    void setRepresentedObject(NSObject* object);
    // Retained; null: none.
    NSImage* image() const { return picture; }
    void setImage(NSImage* image);

private:
    std::string text;
    bool bold = false;
    SEL actionName = nullptr;
    NSObject* actionTarget = nullptr;
    std::u16string key;
    NSUInteger keyMask = NSCommandKeyMask;
    NSInteger itemTag = 0;
    NSInteger itemState = NSOffState;
    bool enabled = true;
    bool hidden = false;
    bool separator = false;
    NSMenu* sub = nullptr;
    NSMenu* owner = nullptr;
    NSObject* represented = nullptr;
    NSImage* picture = nullptr;
};

// Told when a menu opens, closes and is about to be shown; not retained.
class NSMenuDelegate {
public:
    virtual ~NSMenuDelegate() = default;
    virtual void menuNeedsUpdate(NSMenu*) {}
    virtual void menuWillOpen(NSMenu*) {}
    virtual void menuDidClose(NSMenu*) {}
};

class NSMenu : public NSObject {
public:
    explicit NSMenu(const std::string& title = std::string());
    ~NSMenu() override;
    const char* className() const override { return "NSMenu"; }

    const std::string& title() const { return text; }
    void setTitle(const std::string& title) { text = title; }

    // The entries; the menu retains each. An entry already in a menu, a
    // null entry or an index past the count raises NSInvalidArgumentException
    // or NSRangeException (NSException), changing nothing.
    void insertItem(NSMenuItem* item, NSInteger index);
    void addItem(NSMenuItem* item) { insertItem(item, numberOfItems()); }
    // Makes, adds and answers an entry (owned by the menu).
    NSMenuItem* addItemWithTitle(const std::string& title, SEL action,
                                 const std::u16string& keyEquivalent);
    NSMenuItem* insertItemWithTitle(const std::string& title, SEL action,
                                    const std::u16string& keyEquivalent, NSInteger index);
    // Raises NSRangeException for an index outside the entries.
    void removeItemAtIndex(NSInteger index);
    void removeItem(NSMenuItem* item);
    void removeAllItems();
    NSInteger numberOfItems() const { return static_cast<NSInteger>(entries.size()); }
    const std::vector<NSMenuItem*>& itemArray() const { return entries; }
    // Null outside the entries.
    NSMenuItem* itemAtIndex(NSInteger index) const;
    // -1 when not found.
    NSInteger indexOfItem(const NSMenuItem* item) const;
    NSInteger indexOfItemWithTag(NSInteger tag) const;
    NSInteger indexOfItemWithTitle(const std::string& title) const;
    NSInteger indexOfItemWithSubmenu(const NSMenu* submenu) const;
    NSInteger indexOfItemWithRepresentedObject(const NSObject* object) const;
    NSMenuItem* itemWithTag(NSInteger tag) const { return itemAtIndex(indexOfItemWithTag(tag)); }
    NSMenuItem* itemWithTitle(const std::string& title) const {
        return itemAtIndex(indexOfItemWithTitle(title));
    }
    void setSubmenu(NSMenu* menu, NSMenuItem* item) { NSSend(item, &NSMenuItem::setSubmenu, menu); }

    // The menu whose entry holds this one as its submenu (null: a top menu)
    // and that entry.
    NSMenu* supermenu() const { return parent; }
    NSMenuItem* parentItem() const;
    void setSupermenu(NSMenu* menu) { parent = menu; }

    // With automatic enabling (the default), update gives every entry the
    // answer of its target: an entry with an action is enabled when an
    // object answers the action and, when that object validates menu
    // entries, agrees; an entry without an action is enabled when it has
    // a submenu. Without it the entries keep their own flags.
    bool autoenablesItems() const { return autoenables; }
    void setAutoenablesItems(bool on) { autoenables = on; }
    void update();
    // Brings one entry up to date as update does; answers its flag.
    bool validateItem(NSMenuItem* item);

    // The entry (here or in a submenu, in order) whose key equivalent and
    // modifier mask the key-down event matches and that is enabled (after
    // validation) has its action performed; true then. Hidden entries and
    // separators never match.
    bool performKeyEquivalent(NSEvent* event);
    // The first matching entry, enabled or not (null: none).
    NSMenuItem* itemForKeyEquivalent(NSEvent* event);
    // Sends the entry's action (the entry is the sender); false when the
    // index is outside, the entry is disabled or nothing answered.
    bool performActionForItemAtIndex(NSInteger index);

    NSMenuDelegate* delegate() const { return menuDelegate; }
    void setDelegate(NSMenuDelegate* delegate) { menuDelegate = delegate; }

    // The entry highlighted while the menu is tracked (null: none).
    NSMenuItem* highlightedItem() const { return highlighted; }
    void setHighlightedItem(NSMenuItem* item) { highlighted = item; }

private:
    std::string text;
    std::vector<NSMenuItem*> entries;
    NSMenu* parent = nullptr;
    bool autoenables = true;
    NSMenuDelegate* menuDelegate = nullptr;
    NSMenuItem* highlighted = nullptr;
};

// Whether the key-down event's characters (without modifiers) and modifier
// keys (Shift, Control, Option, Command) match the key equivalent and mask;
// an upper-case letter as key equivalent also asks for Shift.
bool NSKeyEquivalentMatches(NSEvent* event, const std::u16string& keyEquivalent, NSUInteger mask);
