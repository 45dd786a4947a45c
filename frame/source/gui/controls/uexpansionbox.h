// UExpansionBox: the small plus/minus switch that opens and closes an
// expandable view bound to the same value. It draws a 9 x 9 box at its
// top-left with a minus sign while the value is above its minimum, a plus
// sign otherwise (or always the one its box style asks for); a click toggles
// the value between its minimum and maximum.
#pragma once

#include "gui/controls/uswitch.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UDrawPort;

class UExpansionBox : public USwitchBase {
    FCLASS(UExpansionBox, USwitchBase)

public:
    enum BoxStyle : uint32 {
        kOpaque = 0x1,       // filled and framed in its own colours
        kTransparent = 0x4,  // the scheme's standard box
        kAlwaysMinus = 0x8,  // always the minus sign
        kAlwaysPlus = 0x10,  // always the plus sign
    };
    static constexpr int32 kBoxSize = 9;

    // Background colour: named colour 1; pen colour: named colour 0. Without
    // a fixed sign the switch style gets bit 0, so a click toggles the value
    // between its minimum and maximum (a "push" style becomes "onoff").
    UExpansionBox(const URect& frame, UValue* value, uint32 boxStyle, int32 switchStyle);

    CmObject* clone() const override;
    void drawContent(const URect& region) override;

    // Draws a box with odd sides (an even width or height loses its last
    // pixel) and the sign in its middle.
    static void drawBox(UDrawPort& port, const URect& rect, bool minus, bool opaque,
                        const UColor& background, const UColor& pen);

    uint32 getBoxStyle() const { return boxStyle; }
    const UColor& getBoxBackground() const { return backColor; }
    const UColor& getPenColor() const { return penColor; }
    void setBackColor(const UColor& colour) { backColor = colour; }
    void setPenColor(const UColor& colour) { penColor = colour; }
    // Whether the box shows the minus sign now.
    bool showsMinus() const;

private:
    UExpansionBox(const UExpansionBox& source, ControlCopyTag tag);

    uint32 boxStyle;
    UColor backColor;
    UColor penColor;
};

}  // namespace Kestrovan
