// The desktop's face and the tooltip collection. The desktop (UDesktop) is
// the root window of the user interface, one per process: the window order,
// the mouse, tracking and active windows, the keyboard focus, the cursor
// stack and the wait cursor, the modal count and the views that want idle
// calls. Being a window, its class is declared with the windows
// (gui/views/udesktop.h); here are the interfaces through which components
// that know only interfaces reach it (IDesktop, IDesktop2, IDesktop3), what
// it needs of cursors, and the tooltip collection, whose forgetting of a view
// every view calls.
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
class UView;
class UCursor;
class UPoint;
class UWindow;
class FMessage;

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

// The tooltip collection: one per process; the view library implements it
// (gui/views/utooltip.cpp), where the tooltip displays live too.
// A window's native tooltips, as its platform window offers them.
class IPlatformToolTips : public FUnknown {
public:
    static constexpr FUID iid{0x3C7E21A4, 0x9B5D4F08, 0xA6E1730D, 0x52F8C4B9};

    virtual void updateToolTips(UView* view, const char16* text) = 0;
    virtual void removeToolTips(UView* view) = 0;

protected:
    ~IPlatformToolTips() = default;
};

class IToolTipDisplay {
public:
    virtual ~IToolTipDisplay() = default;
    // The point in the window's coordinates.
    virtual void show(UWindow* window, const Point& where, UView* view) = 0;
    virtual void hide() = 0;
};

class UToolTipCollection : public CmObject {
    FCLASS(UToolTipCollection, CmObject)

public:
    // Mode bits: the native tooltip, the displays.
    enum Mode : int32 { kNative = 1, kDisplays = 2 };

    UToolTipCollection() = default;
    UToolTipCollection(const UToolTipCollection&) = delete;
    UToolTipCollection& operator=(const UToolTipCollection&) = delete;

    // The one collection of the process.
    static UToolTipCollection* instance();

    static void setEnabled(bool enabled);
    static bool isEnabled();

    // Shows the tooltip of the view under the point (window coordinates).
    // 1.
    int32 update(UWindow* window, const Point& where);
    // Removes the tooltip shown (of the one collection). 1.
    static int32 hide();
    // A view goes away: its tooltip is hidden when shown, and displays
    // tracking it stop.
    static void forgetView(UView* view);
    // The innermost open view under the point that has a tooltip, or null.
    static UView* findToolTipView(UWindow* window, const Point& where);
    // The view's tooltip text at the point (window coordinates); empty
    // without a view.
    static void getToolTipText(UView* view, const Point& where, String& text);
    // Tells the displays about the tooltip view under the mouse.
    void notifyDisplaysAtMouse(UWindow* window);

    UView* getView() const { return view; }
    const String& getText() const { return text; }
    int32 getModes() const { return modes; }
    void setModes(int32 bits) { modes = bits; }
    void addDisplay(IToolTipDisplay* display) { displays.push_back(display); }
    void removeDisplay(IToolTipDisplay* display);

    // Answers 0 to every message.
    int32 handleMessage(FMessage&) override { return 0; }
    // The collection is one of a kind.
    CmObject* clone() const override { return nullptr; }

    // The native tooltips of a window (one reference for the caller), or
    // null; the platform layer sets the finder.
    static inline IPlatformToolTips* (*toolTipsOf)(UWindow* window) = nullptr;

private:
    UView* view = nullptr;
    String text;
    int32 modes = kNative | kDisplays;
    std::vector<IToolTipDisplay*> displays;
};

}  // namespace Kestrovan
