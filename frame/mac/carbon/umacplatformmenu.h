// UMacPlatformMenu: the framework's menus and menu bar as Carbon menus (the
// Menu Manager). Each menu becomes a Carbon menu with a menu ID (from the
// Menu Manager when the framework runs hosted, else from the process's ID
// set); entries become items whose command ID is the entry's unique ID.
// The bar object makes the application menu (an "About" entry and a
// separator) when the bar has none, switches the standard application
// commands (preferences, quit, about) on only for the framework entries of
// those names, which leave their menus, and puts the top-level menus into
// the Carbon menu bar. The menu named "Help" fills the system Help menu
// after its own items. Popups open at the point, kept on the screen: near
// the bottom they open higher. Key matching is left to the framework's own
// shortcuts.
//
// The Carbon menus are chosen when the process-wide platform choice
// (PlatformChoice::cocoaMenus, cocoaplatformmenu.h) is cleared; this
// program keeps it set.
#pragma once

#include "carbon/carbonmenus.h"
#include "containers/cmobject.h"
#include "gui/core/ukeycode.h"
#include "gui/menus/iplatformmenu.h"

namespace Kestrovan {

class UMenuBar;

class UMacPlatformMenu : public CmObject, public IPlatformMenu {
    FCLASS(UMacPlatformMenu, CmObject)

public:
    enum Flags : uint32 { kMenuBar = 0x1, kHelpMenu = 0x2, kOwnMenu = 0x4, kNewMenu = 0x8 };

    // For a UMenu, or (bar not null) for the menu bar.
    explicit UMacPlatformMenu(UMenu* menu);
    explicit UMacPlatformMenu(UMenuBar* bar);
    ~UMacPlatformMenu() override;
    UMacPlatformMenu(const UMacPlatformMenu&) = delete;
    UMacPlatformMenu& operator=(const UMacPlatformMenu&) = delete;
    // Not copied: a copy would share the Carbon menu and its ID.
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    bool attach(CmObject*) override { return true; }
    bool reserved() override { return true; }
    void updateMenuBar(CmObject*) override {}
    void enableUpdates(bool enable) override;
    void updateItemStates(UMenu* menu) override;
    int32 getNativeMenu() override { return menuId; }
    bool isNativeMenu(void* native) override { return native && native == menuRef; }
    bool insertItem(UMenuItem* entry, int32 index, UMenu* before) override;
    bool removeItem(UMenuItem* entry, int32 index) override;
    UMenuItem* popup(UMenu* menu, const Point& where, UView* view) override;
    bool updateItem(UMenuItem* entry, int32 what) override;
    void markSelectionPath(UMenuItem*, int32) override {}
    void updateSeparators() override {}
    bool disableApplicationCommands(bool disable) override;

    MenuRef getMenuRef() const { return menuRef; }
    uint32 getFlags() const { return flags; }

    // The Carbon object behind a platform menu, or null.
    static UMacPlatformMenu* fromPlatformMenu(IPlatformMenu* platform);
    // The Menu Manager's glyph for a key (0 for keys shown by their
    // character) and its modifier set.
    static int16 keyGlyphOf(const UKeyCode& key);
    static uint8 keyModifiersOf(const UKeyCode& key);
    // The ID set's first ID and growth.
    static constexpr int32 kFirstMenuID = 10;
    static constexpr uint32 kMenuIDStep = 256;

private:
    static OSStatus menuEvents(EventHandlerCallRef next, EventRef event, void* data);
    // One aspect of the entry's item (1-based) of this menu.
    void applyItemAspect(MenuItemIndex item, UMenuItem* entry, int32 what);
    // Items before the framework's first one (the system Help menu's own).
    int32 itemOffset() const;
    void makeApplicationMenu(UMenuBar* bar);

    MenuRef menuRef = nullptr;
    int32 menuId = 0;
    uint32 flags = 0;
    bool idFromSet = false;
    // The handler of the menu's events, installed when the bar took it.
    EventHandlerRef menuHandler = nullptr;
    // The items this object put into the system Help menu.
    int32 helpItems = 0;
};

// The Carbon factory: a UMacPlatformMenu for a UMenu or a UMenuBar (one
// reference), null for other owners.
IPlatformMenu* createCarbonPlatformMenu(CmObject* owner);

}  // namespace Kestrovan
