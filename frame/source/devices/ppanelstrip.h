// PPanelStrip: the small floating panel "Devices" with one push button per
// device panel of the studio, stacked at equal width, hanging at the right
// edge of the desktop 100 pixels below its top. A button asks the studio to
// open, bring forward or close its panel. The buttons are made once: panels
// added later get a new strip from the studio.
#pragma once

#include "gui/popups/upanel.h"

class PPanelStrip : public Kestrovan::UPanel {
    FCLASS(PPanelStrip, Kestrovan::UPanel)

public:
    // The window style: "panelstyle" (close button, title, frame) and
    // "rememberpos".
    static constexpr uint32 kStyle = 0x20d0;
    // The tag of the first button's value.
    static constexpr int32 kFirstTag = 1000;
    static constexpr int32 kMargin = 2;
    // Below the desktop's top.
    static constexpr int32 kTopOffset = 100;

    // Builds the buttons of the studio's panels and opens the window.
    PPanelStrip();
    ~PPanelStrip() override;

    // A value of tag 1000 + i: the studio toggles panel i.
    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;
    // The window's fields, the close listeners among them; no new buttons.
    CmObject* clone() const override;

private:
    struct Copy {};
    explicit PPanelStrip(Copy);
};
