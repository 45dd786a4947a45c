// UWindowsMenu: the Windows menu of a menu bar. Fixed commands that act on
// windows (Minimize, Zoom, Close All, Minimize All, Restore All, the
// workspaces and "Windows...") are followed by one entry per open window
// (tag -996, the window as handler), at most ten; further windows wait in
// the overflow list and move in, oldest first, when a listed window goes.
// The application's bar of an application of kind 1 lists the windows
// flat; other bars list a window under its parent, indented by two spaces
// per level. The menu bar reaches this through its Windows menu service,
// which this file registers.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "gui/menus/umenu.h"

namespace Kestrovan {

class UMenuBar;
class UWindow;

class UWindowsMenu : public UMenu {
    FCLASS(UWindowsMenu, UMenu)

public:
    // The tags of the fixed entries.
    enum Tag : int32 {
        kMinimizeAllTag = -1000,
        kRestoreAllTag = -999,
        kCloseAllTag = -998,
        kBrowserTag = -997,
        kWindowTag = -996,
        kMinimizeTag = -995,
        kZoomTag = -994
    };
    // At most this many window entries are listed.
    static constexpr int32 kMaxWindowEntries = 10;

    explicit UWindowsMenu(const char16* title);
    // The overflow list is emptied; no window is released.
    ~UWindowsMenu() override;

    const std::vector<UWindow*>& getOverflow() const { return overflow; }
    int32 getFixedCount() const { return fixedCount; }

    // Shows the windows browser: the application kind is the one of the
    // application object. Registered by the windows browser's library;
    // without one, "Windows..." does nothing.
    static inline void (*browserOpener)(int32 applicationKind) = nullptr;
    static inline const FSlot browserOpenerSlot{&browserOpener, "UWindowsMenu::browserOpener",
                                                "kestrovan_gui_app",
                                                FSlot::filledBy("kestrovan_edit_windowsbrowser")};

private:
    friend class WindowsMenuService;

    std::vector<UWindow*> overflow;
    int32 fixedCount = 0;
};

}  // namespace Kestrovan
