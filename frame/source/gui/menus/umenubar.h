// UMenuBar: the top-level menus of the application or of one window. The
// platform-services controller installs the application's bar when the
// event loop starts (install) and takes it off (uninstall); installing makes
// the platform menu bar and the native menus of the visible menus, after
// which additions, removals and changes are mirrored. The bar routes key
// shortcuts to its menus in order and can be disabled as a whole.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "containers/cmobject.h"
#include "gui/menus/umenu.h"

namespace Kestrovan {

// The menu bar for plug-ins.
class IMenuBar : public FUnknown {
public:
    static constexpr FUID iid{0xD176AC71, 0x054647A3, 0x85B4951A, 0xC8F95AA8};
    virtual int32 getMenuCount() = 0;
    virtual IMenu* getMenu(int32 index) = 0;
    virtual IMenu* findMenu(const char* path) = 0;
    // 0 done, 1 not done.
    virtual int32 addMenu(IMenu* menu) = 0;
    virtual int32 removeMenu(IMenu* menu) = 0;
    virtual int32 hideRedundantSeparators() = 0;

protected:
    ~IMenuBar() = default;
};

class CmContainer;
class FMessage;
class UMenuBar;

// The Windows menu's work, done by the library that knows the windows and
// registered there (UMenuBar::windowsMenuService): building the menu and
// keeping its window entries, and the menu bar's window commands.
class IWindowsMenuService {
public:
    virtual bool addWindowsMenu(UMenuBar& bar) = 0;
    virtual void addWindowEntry(UMenuBar& bar, CmObject* window) = 0;
    virtual void updateWindowEntry(UMenuBar& bar, CmObject* window) = 0;
    virtual void removeWindowEntry(UMenuBar& bar, CmObject* window) = 0;
    virtual int32 handleMessage(UMenuBar& bar, FMessage& message) = 0;

protected:
    ~IWindowsMenuService() = default;
};

class UMenuBar : public CmObject, public IMenuBar {
    FCLASS(UMenuBar, CmObject)

public:
    enum BarFlags : uint32 { kInstalledBar = 0x1, kDisabledBar = 0x4, kNoPlatformBar = 0x8 };

    UMenuBar() = default;
    ~UMenuBar() override;
    UMenuBar(const UMenuBar&) = delete;
    UMenuBar& operator=(const UMenuBar&) = delete;
    // Bars are not copied: they would share their menus and platform bar.
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // The controller's calls: the application's bar (no owner).
    virtual void install() { install(nullptr); }
    virtual void uninstall() { uninstallBar(); }
    // For the owner (a window, or null for the application); true.
    bool install(CmObject* owner);
    bool uninstallBar();
    bool isInstalled() const { return (barFlags & kInstalledBar) != 0; }
    uint32 getBarFlags() const { return barFlags; }
    // The bar installs without a platform menu bar (flag 0x8).
    void setNoPlatformBar(bool on);

    // The bar takes over the caller's reference.
    void addMenu(UMenu* menu) { insertMenu(menu, nullptr); }
    void insertMenu(UMenu* menu, UMenu* before);
    void addFixedMenu(UMenu* menu);
    // The bar's reference passes to the caller; false when not a menu of
    // the bar.
    bool removeMenu(UMenu* menu);
    int32 countMenus() const { return static_cast<int32>(menus.size()); }
    UMenu* getUMenu(int32 index) const;
    const std::vector<UMenu*>& getMenus() const { return menus; }
    UMenu* findMenuByName(const char* name) const;
    UMenu* findMenuByPath(const char* path) const;
    UMenu* findMenuByNativeMenu(int32 native) const;

    // Adds (insert) or removes a top-level menu's native menu.
    void installMenu(UMenu* menu, bool insert);
    // The number of installed menus before the menu.
    int32 getNativePosition(const UMenu* menu) const;

    bool handleShortcut(const UKeyCode& key);
    bool setDisabled(bool disabled);
    bool updateForNativeMenu(void* nativeBar, int32 nativeMenu);
    bool selectByNativeId(int32 nativeMenu, int32 itemId);

    CmObject* getOwner() const { return owner; }
    IPlatformMenu* getPlatformMenu() const { return platformBar; }
    // The application menu a platform bar made for the bar (not counted:
    // it is one of the bar's menus), or null.
    UMenu* getApplicationMenu() const { return applicationMenu; }
    void setApplicationMenu(UMenu* menu) { applicationMenu = menu; }

    // --- The Windows menu ----------------------------------------------------------
    // The tag of a window's entry; its handler is the window.
    static constexpr int32 kWindowEntryTag = -996;
    static inline IWindowsMenuService* windowsMenuService = nullptr;
    static inline const FSlot windowsMenuServiceSlot{
        &windowsMenuService, "UMenuBar::windowsMenuService", "kestrovan_gui_menus",
        FSlot::filledBy("kestrovan_gui_app")};

    // Builds the Windows menu once; true. False without the service.
    // Inline, like the entry operations, so that the window layer calls
    // them without linking the menus.
    bool addWindowsMenu() {
        return windowsMenuService && windowsMenuService->addWindowsMenu(*this);
    }
    // Keep the window entries; nothing without a Windows menu.
    void addWindowEntry(CmObject* window) {
        if (windowsMenu && windowsMenuService && window)
            windowsMenuService->addWindowEntry(*this, window);
    }
    void updateWindowEntry(CmObject* window) {
        if (windowsMenu && windowsMenuService && window)
            windowsMenuService->updateWindowEntry(*this, window);
    }
    void removeWindowEntry(CmObject* window) {
        if (windowsMenu && windowsMenuService && window)
            windowsMenuService->removeWindowEntry(*this, window);
    }
    // Adds the window of every window entry to the container; false without
    // a Windows menu.
    bool collectWindows(CmContainer& container) const;
    UMenu* getWindowsMenu() const { return windowsMenu; }
    void setWindowsMenu(UMenu* menu) { windowsMenu = menu; }
    // The window commands ("Interpret" and "CanInterpret" of the category
    // "Windows", "MenuSelect" and "MenuCanSelect" of the Windows menu's
    // entries); 0 for the rest.
    int32 handleMessage(FMessage& message) override;

    // IMenuBar
    int32 getMenuCount() override { return countMenus(); }
    IMenu* getMenu(int32 index) override;
    IMenu* findMenu(const char* path) override;
    int32 addMenu(IMenu* menu) override;
    int32 removeMenu(IMenu* menu) override;
    int32 hideRedundantSeparators() override;

private:
    std::vector<UMenu*> menus;
    CmObject* owner = nullptr;
    IPlatformMenu* platformBar = nullptr;
    UMenu* applicationMenu = nullptr;
    UMenu* windowsMenu = nullptr;  // one of the menus
    uint32 barFlags = 0;
};

}  // namespace Kestrovan
