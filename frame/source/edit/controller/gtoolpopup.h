// GToolPopup: the toolbox popup of an edit controller, one tool button per
// visible tool (four or more in a row, in two balanced rows) opening under
// the mouse. A button's tag is its tool's index in the controller's tool
// list, hidden tools counted. The choice reaches the controller as the
// posted message "Select Tool" with "Index"; an option chosen in a button's
// menu as objectUpdated (tool, 1). Opened by a right click that is still
// held, releasing the button over a tool button chooses it. The popup
// closes on the first release inside it and when it loses activation.
#pragma once

#include "gui/views/upopupwindow.h"

namespace Kestrovan {

class GEditController;

class GToolPopup : public UPopupWindow {
    FCLASS(GToolPopup, UPopupWindow)

public:
    static constexpr uint32 kPopupStyle = 0x200;
    // The fewest buttons in a row.
    static constexpr int32 kRowMinimum = 4;

    // Builds, places and opens itself; without the skin's toolbox bitmap or
    // without a controller it stays closed.
    GToolPopup(GEditController* controller, bool fromRightClick);
    ~GToolPopup() override;
    CmObject* clone() const override;

    void objectUpdated(CmObject* changed, int32 message) override;
    // The button under the mouse shows pressed.
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point& where) override;
    bool onMouseExit(const Point& where) override;
    // After a right-click opening, a press at the release; then closes.
    bool onMouseUp(const Point& where) override;

    // Buttons per row for n visible tools.
    static int32 rowWidth(int32 n);

    GEditController* getController() const { return controller; }
    bool isFromRightClick() const { return fromRightClick != 0; }

protected:
    struct CopyTag {};
    GToolPopup(const GToolPopup& other, CopyTag);
    void build();
    void pressUnder(const Point& where, bool any);
    // Gives the mouse back when the popup holds it.
    void releaseMouse();

    GEditController* controller = nullptr;
    int32 fromRightClick = 0;
};

}  // namespace Kestrovan
