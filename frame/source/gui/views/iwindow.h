// IWindow: what components and plug-in hosts use of a framework window, and
// ICloseWindowNotification, the listener told once when a window closes.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IValue2;
class IWindow;

class ICloseWindowNotification {
public:
    virtual ~ICloseWindowNotification() = default;
    virtual void windowClosed(IWindow* window) = 0;
};

class IWindow : public FUnknown {
public:
    static constexpr FUID iid{0x3D8C6E17, 0xA5F24B90, 0x8E4D1C27, 0x6B0A93F5};

    virtual void attachToDesktop() = 0;
    virtual void setParentWindow(IWindow* parent) = 0;
    virtual void setOpen(bool open) = 0;
    virtual void setWindowState(int32 state) = 0;
    virtual void bringToFront() = 0;
    virtual const char16* getWindowTitle() = 0;
    virtual void setWindowTitle(const char16* title) = 0;
    virtual bool askToClose() = 0;
    virtual void redrawWindow() = 0;
    virtual void addCloseListener(ICloseWindowNotification* listener) = 0;
    virtual void removeCloseListener(ICloseWindowNotification* listener) = 0;
    // The controller's value of the name, one reference added; null when
    // there is none.
    virtual IValue2* getValueInterface(const char* name) = 0;

protected:
    ~IWindow() = default;
};

}  // namespace Kestrovan
