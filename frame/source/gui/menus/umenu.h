// UMenu: a menu, itself an entry (UMenuItem), holding entries in order that
// may be further menus (submenus). While it is shown in the menu bar or
// popped up it has a platform menu (IPlatformMenu), and every insertion,
// removal and change of an entry is mirrored there. Menus index their leaves
// (the non-menu entries with submenus opened in place), give their entries
// mnemonics, hide redundant separators, answer shortcuts and pop up.
#pragma once

#include <vector>

#include "base/rect.h"
#include "gui/menus/umenuitem.h"

namespace Kestrovan {

class IPlatformMenu;
class UStringListValue;
class UValue;
class UView;

// A menu for plug-ins.
class IMenu : public FUnknown {
public:
    static constexpr FUID iid{0x12EF0904, 0x61EE43BC, 0x81EFD628, 0x3544BCB1};
    // An entry (null: a separator) at the index (negative: appended); 0
    // done, 2 not a menu entry.
    virtual int32 addItem(IMenuItem* item, int32 index) = 0;
    virtual IMenuItem* addCommand(const char* category, const char* name, int32 index) = 0;
    virtual int32 removeItem(IMenuItem* item) = 0;
    virtual int32 removeAll() = 0;
    virtual IMenuItem* findItemByTag(int32 tag) = 0;
    virtual int32 getItemCount() = 0;
    virtual IMenuItem* getItem(int32 index) = 0;
    virtual int32 countLeafItems() = 0;
    virtual IMenuItem* getLeafItem(int32 n) = 0;
    virtual int32 getLeafIndex(IMenuItem* item) = 0;

protected:
    ~IMenu() = default;
};

class IMenu2 : public FUnknown {
public:
    static constexpr FUID iid{0xCD7AA5E1, 0x8C7D4341, 0xAA35ED30, 0x19171C07};
    // 1 when nothing of this menu's leaves was chosen, 0 otherwise.
    virtual int32 popupAt(int32 x, int32 y, int32 checkIndex, int32* tag, int32 preselectedTag) = 0;

protected:
    ~IMenu2() = default;
};

class UMenu : public UMenuItem {
    FCLASS(UMenu, UMenuItem)

public:
    // The preselected tag that marks nothing.
    static constexpr int32 kNoPreselection = -99999999;

    explicit UMenu(const char16* title = nullptr, uint32 flags = 0, CmObject* icon = nullptr);
    // One command entry per title of the list (ending with null).
    UMenu(const char16* title, const char16* const* titles, uint32 flags = 0,
          CmObject* icon = nullptr);
    ~UMenu() override;

    // FUnknown: IMenu, IMenu2 and IMenuItem.
    int32 getInterface(const FUID& iid, void** obj) override;
    IMenu* asIMenu() { return &face; }
    // The menu behind a plug-in's IMenu, or null.
    static UMenu* fromIMenu(IMenu* menu);
    // The entry behind a plug-in's IMenuItem, or null.
    static UMenuItem* entryOf(FUnknown* item);

    UMenu* getSubMenu() override { return this; }
    // The state update before the menu is shown.
    bool canSelect() override;
    void install() override;
    void uninstall() override;

    // Insertion; each answers the inserted entry (the menu takes over the
    // caller's reference), or null when nothing was inserted: an index past
    // the count is refused, the entry keeping its reference.
    UMenuItem* insertItem(UMenuItem* entry, int32 index);
    UMenuItem* addItem(UMenuItem* entry) { return insertItem(entry, -1); }
    UMenuItem* addCommandItem(const char16* title, int32 tag = 0, CmObject* handler = nullptr,
                              CmObject* icon = nullptr, uint32 flags = 0);
    UMenuItem* insertItemAt(int32 index, const char16* title, int32 tag = 0,
                            CmObject* handler = nullptr, CmObject* icon = nullptr,
                            uint32 flags = 0);
    // An entry for a registered command (registered with the title when it
    // is new); null when there is no command.
    UMenuItem* insertCommandItem(const char* category, const char* name, const char16* title,
                                 int32 index, int32 tag = 0, CmObject* icon = nullptr);
    UMenuItem* addSeparator() { return addCommandItem(kSeparatorTitle); }
    void removeItem(UMenuItem* entry);
    void removeAllItems();

    int32 getItemCount() const { return static_cast<int32>(entries.size()); }
    int32 countItems() const { return getItemCount(); }
    // Null outside the entries.
    UMenuItem* getItem(int32 index) const;
    int32 indexOfItem(const UMenuItem* entry) const;
    const std::vector<UMenuItem*>& getItemArray() const { return entries; }
    // Direct entries first, then each submenu; never a separator.
    UMenuItem* findItemByTag(int32 tag) const;
    UMenuItem* findItemById(int32 itemId) const;
    UMenuItem* findItemByName(const char* name) const;
    UMenuItem* findItemByTitle(const char16* title) const;
    UMenu* findMenuByNativeMenu(int32 native);
    UMenuItem* findItemByNativeMenuAndId(int32 native, int32 itemId);
    int32 getNativeMenu() const;
    void notifyMenuChanged();

    // Leaves: non-menu entries in order with submenus opened in place.
    int32 countLeafItems() const;
    UMenuItem* getLeafItem(int32 n) const;
    int32 getLeafIndex(const UMenuItem* entry) const;
    int32 countAllEntries() const;
    int32 countVisibleLeaves() const;

    // Chooses the first entry whose shortcut is the key; true then.
    bool handleShortcut(const UKeyCode& key);
    bool hideRedundantSeparators();

    // Pops up at the point (or under the view); the chosen entry's leaf
    // index, or -1. With entry given the chosen entry is handed out and not
    // chosen here.
    int32 popup(const Point& where, int32 checkIndex = -1, int32* tag = nullptr,
                int32 preselectedTag = kNoPreselection, UMenuItem** entry = nullptr,
                UView* view = nullptr);
    int32 popupAt(int32 x, int32 y, int32 checkIndex, int32* tag, int32 preselectedTag);

    IPlatformMenu* getPlatformMenu() const { return platformMenu; }
    // Adds (insert) or removes the entry's native entry.
    void installItem(UMenuItem* entry, bool insert);
    // The number of installed entries before the entry; -1 when not found.
    int32 getNativePosition(const UMenuItem* entry) const;
    // Destroys the platform menu (as uninstall does).
    void removePlatformMenu() { uninstall(); }

    // One entry per string of the value, tag = index, the current checked.
    static UMenu* createFromValue(UStringListValue* value, CmObject* handler, const char16* title);
    // A new menu (flags 0x400; menu flag 0x4 when asked) of one entry per
    // state of the value from its minimum to its maximum, titled with the
    // value's text, tagged with the state and handled by the target; unless
    // noChecks the entry of the current state is checked. The value is put
    // back without notification.
    static UMenu* createFromValue(UValue* value, CmObject* target, bool menuFlag, bool noChecks);

private:
    class Face : public IMenu, public IMenu2 {
    public:
        explicit Face(UMenu& menu) : menu(menu) {}
        int32 getInterface(const FUID& iid, void** obj) override {
            return menu.getInterface(iid, obj);
        }
        int32 addReference() override { return menu.addReference(); }
        int32 dropReference() override { return menu.dropReference(); }
        int32 addItem(IMenuItem* item, int32 index) override;
        IMenuItem* addCommand(const char* category, const char* name, int32 index) override;
        int32 removeItem(IMenuItem* item) override;
        int32 removeAll() override;
        IMenuItem* findItemByTag(int32 tag) override { return menu.findItemByTag(tag); }
        int32 getItemCount() override { return menu.getItemCount(); }
        IMenuItem* getItem(int32 index) override { return menu.getItem(index); }
        int32 countLeafItems() override { return menu.countLeafItems(); }
        IMenuItem* getLeafItem(int32 n) override { return menu.getLeafItem(n); }
        int32 getLeafIndex(IMenuItem* item) override;
        int32 popupAt(int32 x, int32 y, int32 checkIndex, int32* tag,
                      int32 preselectedTag) override {
            return menu.popupAt(x, y, checkIndex, tag, preselectedTag);
        }
        UMenu& menu;
    };

    IPlatformMenu* platformMenu = nullptr;
    std::vector<UMenuItem*> entries;
    Face face{*this};
};

// Gives each entry of the list a mnemonic: the first letter of its title
// (in Japanese, Chinese and Korean of its untranslated title) not taken by
// an earlier entry.
void assignMnemonics(const std::vector<UMenuItem*>& entries);

}  // namespace Kestrovan
