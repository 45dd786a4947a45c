// IPlatformInfo: what the machine is: its screens and their rectangles
// (screen coordinates, y downwards, origin at the primary screen's top-left
// corner), their depth, the user's and the computer's names, the machine and
// the operating system. The platform layer answers it (getPlatformInfo).
//
// Kept in this header so that the desktop and the controller reach it
// without linking the platform layer.
#pragma once

#include "base/fstring.h"
#include "base/funknown.h"
#include "base/rect.h"

namespace Kestrovan {

class IPlatformInfo : public FUnknown {
public:
    static constexpr FUID iid{0x6A1C5E92, 0x3F4B4D07, 0xB2E8917C, 0x05D36AF1};

    // The active displays; 0 when they cannot be had.
    virtual int32 getScreenCount() = 0;
    virtual int32 getMainScreenIndex() = 0;
    // One display's rectangle, or (workArea) the part of it that windows
    // may use; false for a display that does not exist.
    virtual bool getScreenRect(int32 index, bool workArea, Rect& rect) = 0;
    // The union of all displays (empty when they cannot be had); true.
    virtual bool getDesktopRect(Rect& rect) = 0;
    virtual bool getMainScreenWorkArea(Rect& rect) = 0;
    // One display's bits per pixel, the largest of all for -1; 0 otherwise.
    virtual int32 getBitsPerPixel(int32 index) = 0;
    virtual bool getUserName(String& name) = 0;
    virtual bool getComputerName(String& name) = 0;
    virtual bool getMachineName(String& name) = 0;
    virtual bool getOSName(String& name) = 0;
    virtual bool getOSVersion(int32& major, int32& minor, int32& bugFix) = 0;
    virtual void reserved() = 0;

protected:
    ~IPlatformInfo() = default;
};

}  // namespace Kestrovan
