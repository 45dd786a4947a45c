// PlatformInfo: the process's answer to IPlatformInfo. Screens come from the
// window system's displays (the X server's monitors, or the screens
// configured offscreen), work areas from its visible frames (_NET_WORKAREA on
// X11); the names from the user database, the host name and uname.
#pragma once

#include "containers/cmobject.h"
#include "gui/core/iplatforminfo.h"

namespace Kestrovan {

class PlatformInfo : public CmObject, public IPlatformInfo {
    FCLASS(PlatformInfo, CmObject)

public:
    PlatformInfo() = default;
    PlatformInfo(const PlatformInfo&) = delete;
    PlatformInfo& operator=(const PlatformInfo&) = delete;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    // The process has one.
    CmObject* clone() const override { return nullptr; }

    int32 getScreenCount() override;
    int32 getMainScreenIndex() override { return 0; }
    bool getScreenRect(int32 index, bool workArea, Rect& rect) override;
    bool getDesktopRect(Rect& rect) override;
    bool getMainScreenWorkArea(Rect& rect) override;
    int32 getBitsPerPixel(int32 index) override;
    bool getUserName(String& name) override;
    bool getComputerName(String& name) override;
    bool getMachineName(String& name) override;
    // The system's name (uname), e.g. "Linux".
    bool getOSName(String& name) override;
    // The numbers of the system's release (uname), missing ones 0.
    bool getOSVersion(int32& major, int32& minor, int32& bugFix) override;
    void reserved() override {}
};

// The process's platform information, made on the first call; not counted
// for the caller.
IPlatformInfo* getPlatformInfo();

}  // namespace Kestrovan
