// IPlatformMenu: a menu or the menu bar as the platform shows it. The menus
// keep one per installed UMenu and UMenuBar, made by the factory that the
// platform layer installs (createPlatformMenu) and deleted by the menus
// themselves. Positions are native positions: the number of installed
// entries before an entry.
#pragma once

#include "base/fslotregistry.h"
#include "base/funknown.h"
#include "base/rect.h"

namespace Kestrovan {

class CmObject;
class UMenu;
class UMenuItem;
class UView;

class IPlatformMenu : public FUnknown {
public:
    static constexpr FUID iid{0x5D3A61C2, 0x80E04B27, 0x9C4B1F02, 0x7E6AD913};

    // The menus delete platform menus they no longer need.
    virtual ~IPlatformMenu() = default;

    // Once all top-level menus of a bar are inserted, with the bar's owner.
    virtual bool attach(CmObject* owner) = 0;
    virtual bool reserved() = 0;
    // The bar changed: shown again for its owner.
    virtual void updateMenuBar(CmObject* owner) = 0;
    // Screen updates off (false) and on around the bar's separator pass.
    virtual void enableUpdates(bool enable) = 0;
    // The native menu's identifier, 0 where menus have none.
    virtual int32 getNativeMenu() = 0;
    // The enabled states of the menu's entries, brought to the native menu.
    virtual void updateItemStates(UMenu* menu) = 0;
    // Hides native separators that would show twice or last.
    virtual void updateSeparators() = 0;
    virtual bool isNativeMenu(void* native) = 0;
    // The native entry for the entry at the native position; before is the
    // next installed top-level menu of a bar, or null. True when done.
    virtual bool insertItem(UMenuItem* entry, int32 index, UMenu* before) = 0;
    virtual bool removeItem(UMenuItem* entry, int32 index) = 0;
    // Shows the menu at the point (or under the view) until the user chose
    // (the chosen entry) or cancelled (null).
    virtual UMenuItem* popup(UMenu* menu, const Point& where, UView* view) = 0;
    // The entry of this menu that leads to a preselected entry of a popup,
    // with its native position.
    virtual void markSelectionPath(UMenuItem* entry, int32 index) = 0;
    virtual bool disableApplicationCommands(bool disable) = 0;
    // One aspect of an entry changed: 0 title, 1 enabled, 2 checked,
    // 3 mnemonic, 4 key, 5 hidden. True when handled.
    virtual bool updateItem(UMenuItem* entry, int32 what) = 0;
};

namespace PlatformMenus {
// Makes the platform menu of a UMenu or a UMenuBar (the owner), with its
// first reference for the caller; null when the platform has none. Set by
// the platform layer; inline, so one per process across shared libraries.
typedef IPlatformMenu* (*Factory)(CmObject* owner);
inline Factory factory = nullptr;
inline const FSlot factorySlot{&factory, "PlatformMenus::factory", "kestrovan_gui_menus",
                               FSlot::filledBy("kestrovan_mac")};
}  // namespace PlatformMenus

// The platform menu for the owner, or null (no factory, or it made none).
inline IPlatformMenu* createPlatformMenu(CmObject* owner) {
    return PlatformMenus::factory && owner ? PlatformMenus::factory(owner) : nullptr;
}

}  // namespace Kestrovan
