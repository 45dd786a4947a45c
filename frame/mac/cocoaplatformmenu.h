// CocoaPlatformMenu: the framework's menus and menu bar as window-system
// menus. The bar object works on the application's main menu (from the
// main-menu nib): its item 0 holds the application menu, item 1 the Help
// menu, and the bar's menus go in from index 1. A menu object owns an
// NSMenu of its own, except the menu named "Help", which uses the nib's Help
// menu. Each framework entry is carried by a DWQLCocoa1250611512_MenuItem,
// which asks the entry whether it can be chosen and hands choices back.
// Popups go through an NSPopUpButtonCell.
#pragma once

#include <string>

#include "appkit/nsmenu.h"
#include "containers/cmobject.h"
#include "gui/core/ukeycode.h"
#include "gui/menus/iplatformmenu.h"

namespace Kestrovan {

class UMenuItem;

// The native entry of a framework entry.
class DWQLCocoa1250611512_MenuItem : public NSMenuItem,
                                     public NSActionTarget,
                                     public NSMenuItemValidation {
public:
    // The native entry for the entry (autoreleased): for a separator the
    // standard separator instead.
    static NSMenuItem* initWithUMenuItem(UMenuItem* entry);
    const char* className() const override { return "DWQLCocoa1250611512_MenuItem"; }

    // The choice goes back to the framework (or to a popup on screen).
    void select(NSObject* sender);
    bool validateMenuItem(NSMenuItem* item) override;
    bool validateUMenuItem() { return validateMenuItem(this); }
    UMenuItem* uMenuItem() const { return entry; }
    void setUMenuItem(UMenuItem* newEntry) { entry = newEntry; }

    bool respondsToSelector(SEL action) const override;
    bool tryToPerform(SEL action, NSObject* sender) override;

private:
    explicit DWQLCocoa1250611512_MenuItem(const std::string& title);
    UMenuItem* entry = nullptr;
};

class CocoaPlatformMenu : public CmObject, public IPlatformMenu {
    FCLASS(CocoaPlatformMenu, CmObject)

public:
    enum Flags : uint32 { kMenuBar = 0x1, kPopupShown = 0x2, kHelpMenu = 0x4 };

    // For a UMenu (its title and name) or, with bar, for the menu bar.
    CocoaPlatformMenu(UMenuItem* menu, bool bar);
    ~CocoaPlatformMenu() override;
    CocoaPlatformMenu(const CocoaPlatformMenu&) = delete;
    CocoaPlatformMenu& operator=(const CocoaPlatformMenu&) = delete;
    // Not copied: a copy would share the native menu.
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    bool attach(CmObject*) override { return true; }
    bool reserved() override { return true; }
    void updateMenuBar(CmObject*) override {}
    void enableUpdates(bool) override {}
    int32 getNativeMenu() override { return 0; }
    void updateItemStates(UMenu*) override {}
    void updateSeparators() override;
    bool isNativeMenu(void* native) override { return native && native == nativeMenu; }
    bool insertItem(UMenuItem* entry, int32 index, UMenu* before) override;
    bool removeItem(UMenuItem* entry, int32 index) override;
    UMenuItem* popup(UMenu* menu, const Point& where, UView* view) override;
    void markSelectionPath(UMenuItem* entry, int32 index) override;
    bool disableApplicationCommands(bool) override { return false; }
    bool updateItem(UMenuItem* entry, int32 what) override;

    NSMenu* getNSMenu() const { return nativeMenu; }
    uint32 getFlags() const { return flags; }
    int32 getMarkedIndex() const { return markedIndex; }
    UMenuItem* getChosenItem() const { return chosenItem; }
    void setChosenItem(UMenuItem* entry) { chosenItem = entry; }

    // The Cocoa object behind a platform menu, or null.
    static CocoaPlatformMenu* fromPlatformMenu(IPlatformMenu* platform);
    // The application menu and the Help menu taken from the main menu.
    static NSMenu* applicationMenu();
    static NSMenu* helpMenu();
    // The application's name in the nib's titles: the bundle's name, else
    // its executable's.
    static std::string applicationName();

private:
    NSMenu* nativeMenu = nullptr;
    uint32 flags = 0;
    int32 markedIndex = -1;
    UMenuItem* chosenItem = nullptr;
    bool ownsMenu = false;
};

// The key equivalent of a framework key and its modifier mask.
std::u16string keyEquivalentOf(const UKeyCode& key);
NSUInteger keyEquivalentMaskOf(const UKeyCode& key);
// Brings one aspect of the entry to the native entry (0 title ... 5
// hidden); false for an unknown aspect.
bool applyMenuItemAspect(NSMenuItem* native, UMenuItem* entry, int32 what);
// The platform menu of a UMenu or UMenuBar; null for other owners.
IPlatformMenu* createCocoaPlatformMenu(CmObject* owner);

namespace PlatformChoice {
// Set: the menus are Cocoa menus (this program never clears it); cleared:
// the Carbon menus (UMacPlatformMenu) answer.
inline bool cocoaMenus = true;
}  // namespace PlatformChoice

// The factory the menus use: by the platform choice.
IPlatformMenu* createMacPlatformMenu(CmObject* owner);

}  // namespace Kestrovan
