// UPopupWindow: the transient top-level window (window type 3) in which
// popup selectors, popup sliders, cell grids and short notices are shown.
//
// Three bits of the window's state word belong to it: 0x400 the window has
// closed (ends its nested loop), 0x800 the next deactivation closes it,
// 0x1000 auto-close mode (it closes after a time-out without a restart, and
// a click outside deactivates it). A frame with no width or no height
// becomes (50, 50, 100, 100). The desktop never records a popup as its
// active window.
//
// runPopup runs one popup at a time in a nested event loop of the
// controller until it closes; a second request meanwhile closes both and
// answers false.
//
// The controls derive from it (the popup slider), so it is built in the
// views library, the lowest one holding its bases; the notice's text view
// (a label) comes from the controls library through noticeViewMaker.
#pragma once

#include "base/fslotregistry.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

class UFont;

class UPopupWindow : public UWindow {
    FCLASS(UPopupWindow, UWindow)

public:
    // Window state bits of a popup.
    enum PopupFlags : uint32 { kCloseOnDeactivate = 0x800, kAutoClose = 0x1000 };

    // The background is the scheme's brush 19 ("panelback").
    UPopupWindow(const URect& frame, uint32 style, const char16* title = nullptr);
    // For popups that set their frame themselves.
    UPopupWindow();

    // A copy of the window with the auto-close fields.
    CmObject* clone() const override;
    bool drawBackground(const URect& region) override { return UWindow::drawBackground(region); }
    // With 0x800 set, a deactivation clears it and closes the window (true);
    // otherwise as the window.
    bool onActivate(bool active) override;
    // In auto-close mode a click the window's hit test rejects deactivates
    // it and is consumed.
    bool onMouseDown(const Point& where) override;
    // In auto-close mode: closes once the time-out has passed since the
    // start. The controller's ticks are the clock; onIdle(ticks) takes them
    // from its caller.
    void onIdle() override;
    void onIdle(uint32 now);
    int32 getWindowType() const override { return kPopup; }
    bool canClose() override { return true; }

    // Milliseconds greater than 0: auto-close mode (idle calls wanted, the
    // start now); 0 or less: off.
    void setAutoClose(int32 milliseconds);
    // In auto-close mode the time-out counts from now again.
    void restartAutoClose();
    int32 getAutoCloseTimeout() const { return autoCloseTimeout; }
    uint32 getAutoCloseStart() const { return autoCloseStart; }
    bool isAutoClosing() const { return (getWindowState() & kAutoClose) != 0; }

    // Runs the popup in a nested loop until it has closed; false, with both
    // popups closed and no loop, when another popup runs.
    bool runPopup();
    // Closes the popup that runPopup runs; false when none does.
    static bool closeRunningPopup();
    static UPopupWindow* getRunningPopup() { return running(); }

    // A notice: the text in a framed popup centred on the screen, shown (not
    // activated) until the time-out closes it (none for 0 or less); every
    // open popup window of this class is closed first. Answers the popup
    // (the caller does not run it). Without a notice view maker nothing is
    // shown and the answer is null.
    static UPopupWindow* showMessage(const char16* text, int32 milliseconds);

    // Makes the notice's view: the text on one line at (0, 0), as wide as
    // the text, in the font when one is given (the caller owns the view).
    // The controls library fills it with its label.
    using NoticeViewMaker = UView* (*)(const char16* text, const UFont* font);
    static inline NoticeViewMaker noticeViewMaker = nullptr;
    static inline const FSlot noticeViewMakerSlot{&noticeViewMaker, "UPopupWindow::noticeViewMaker",
                                                  "kestrovan_gui_views",
                                                  FSlot::filledBy("kestrovan_gui_controls")};

    // The controller's clock in milliseconds (0 without a controller).
    static uint32 currentTicks();

private:
    static UPopupWindow*& running() {
        static UPopupWindow* popup = nullptr;
        return popup;
    }

    int32 autoCloseTimeout = 0;
    uint32 autoCloseStart = 0;
};

}  // namespace Kestrovan
