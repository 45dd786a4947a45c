// The desktop's face and the tooltip collection. The desktop (UDesktop) is
// the root window of the user interface, one per process: the window order,
// the mouse, tracking and active windows, the keyboard focus, the cursor
// stack and the wait cursor, the modal count and the views that want idle
// calls. Being a window, its class is declared with the windows
// (gui/views/udesktop.h); here are the interfaces through which components
// that know only interfaces reach it (IDesktop, IDesktop2, IDesktop3) and
// what it needs of cursors.
#pragma once

#include <cstdint>
#include <vector>

#include "base/fstring.h"
#include "base/funknown.h"
#include "containers/cmobject.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/iplatforminfo.h"

namespace Kestrovan {

class IStringResult;
class IValue2;
class IWindow;
class UCursor;

// What the desktop needs of cursors: making one the platform's current
// cursor, finding one by name (no reference added) and counting references.
// The cursor library fills it when it loads; without it cursors are
// recorded but neither counted nor shown.
struct UDesktopCursorServices {
    void (*show)(UCursor* cursor) = nullptr;
    UCursor* (*find)(const char* name) = nullptr;
    void (*reference)(UCursor* cursor, bool add) = nullptr;
    // Shows (true) or hides the mouse pointer.
    void (*setVisible)(bool visible) = nullptr;
};

// The desktop to components: the value under the mouse and the front
// windows.
class IDesktop : public FUnknown {
public:
    static constexpr FUID iid{0x207C074C, 0x532441C3, 0x8979A6F7, 0x6DA5024D};
    // The value of the view under the mouse (one reference for the caller),
    // or null.
    virtual IValue2* getValueUnderMouse() = 0;
    // The front document window and the front panel, no reference added.
    virtual IWindow* getFrontDocumentWindow() = 0;
    virtual IWindow* getFrontPanelWindow() = 0;

protected:
    ~IDesktop() = default;
};

class IDesktop2 : public IDesktop {
public:
    static constexpr FUID iid{0x50D9A9D9, 0xA5904D19, 0xA15F7CC8, 0x69D6FCF0};
    // 0: out receives the value under the mouse (one reference) when there
    // is one, name (when given) its name; 1: nothing under the mouse.
    virtual int32 getValueUnderMouseEx(IValue2** out, IStringResult* name) = 0;

protected:
    ~IDesktop2() = default;
};

class IDesktop3 : public IDesktop2 {
public:
    static constexpr FUID iid{0x5EE0477C, 0xE17D4CEB, 0xBB19AEF5, 0xE66954B8};
    // The mouse in screen coordinates: 0, or 1 (x, y unchanged) when the
    // platform cannot tell.
    virtual int32 getMousePositionXY(int32& x, int32& y) = 0;
    // Moves the mouse pointer (screen coordinates); 0.
    virtual int32 setMousePosition(int32 x, int32 y) = 0;

protected:
    ~IDesktop3() = default;
};

}  // namespace Kestrovan
