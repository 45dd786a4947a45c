// GToolButton: the icon switch of one tool, in the edit controller's tool
// group and in the toolbox popup. It shows the tool's icon (or its current
// option's) over a background bitmap of four states and follows the tool
// as its dependent. Pressing the button of the current tool when the tool
// has options opens a menu of them instead, with "Open as Palette" for
// tools that offer their option panel.
#pragma once

#include "gui/controls/uiconswitch.h"

namespace Kestrovan {

class GTool;

class GToolButton : public UIconSwitch {
    FCLASS(GToolButton, UIconSwitch)

public:
    // The title of the menu entry that opens the option panel.
    static constexpr const char* kOpenAsPalette = "Open as Palette";

    // The caller has added the reference to the tool that the button keeps.
    GToolButton(const URect& frame, UBitmap* bitmap, GTool* tool, int32 style = 0,
                UValue* value = nullptr);
    ~GToolButton() override;
    CmObject* clone() const override;

    // The tool's changes change the icon; the button's value tells the
    // tool's open panel whether the tool is on.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The switch, or the option menu of the current tool.
    bool onMouseDown(const Point& where) override;

    GTool* getTool() const { return tool; }
    // (0, 0, width, height / 4) of the four-state bitmap; 30 x 30 without.
    static void getButtonRect(UBitmap* bitmap, URect& rect);

protected:
    GToolButton(const GToolButton& source, ControlCopyTag tag);
    // The icon of the current option, else the tool's.
    void refreshIcon();
    bool popupOptionMenu();

    GTool* tool = nullptr;
};

}  // namespace Kestrovan
