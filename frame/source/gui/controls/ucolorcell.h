// UColorCell: a small control that shows the colour of its colour value and
// tells the value's target when it is clicked ("ColorCell Selected").
// UColorCellArray: the 33 named colours as framed cells in two rows; its
// integer value becomes the index of the cell clicked.
#pragma once

#include "gui/controls/ucontrol.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UColorValue;
class UDrawPort;

class UColorCell : public UControl {
    FCLASS(UColorCell, UControl)

public:
    // Style bits (the words of the "colorcell" element).
    enum Style : int32 {
        kOffscreen = 0x1,     // "offscreen": accepted, no effect
        kBorder = 0x2,        // "border": two-pixel sunken frame
        kOutline = 0x4,       // "outline": one-pixel black frame
        kSelection = 0x8,     // "selection": dialog background, frame when selected
        kClick = 0x10,        // "click": accepted, no effect
        kDblClick = 0x20,     // "dblclick": the message carries "Dbl Click"
        kClickThrough = 0x40  // "clickthrough": clicks go to the views below
    };
    static constexpr const char* kSelectedMessage = "ColorCell Selected";

    // Binds the value (a reference of its own); wants the keyboard focus.
    UColorCell(const URect& frame, UColorValue* value, int32 style, int32 radius);
    // Makes its own colour value set to the colour.
    UColorCell(const URect& frame, const UColor& colour, int32 style, int32 radius);

    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    // The drawing of drawContent, through the port given.
    void draw(UDrawPort& port);
    bool onMouseDown(const Point& where) override;
    bool isUserEditable() override { return false; }

    int32 isSelected() const { return selected; }
    void setSelected(int32 on) { selected = on; }
    int32 getRadius() const { return radius; }
    // The colour of the bound value.
    UColor getColor() const;

    // The background of cells with the style "selection" (black until the
    // description's scheme colour "dialogback" is taken at start-up).
    static UColor& selectionBackground();

private:
    UColorCell(const UColorCell& source, ControlCopyTag tag);

    int32 selected = 0;
    int32 radius = 0;
};

class UColorCellArray : public UControl {
    FCLASS(UColorCellArray, UControl)

public:
    static constexpr int32 kColorCount = 33;
    static constexpr int32 kFirstRowCount = 16;

    // One framed cell per named colour; the value (a reference of its own)
    // takes the index clicked.
    UColorCellArray(const URect& frame, UValue* value);

    CmObject* clone() const override;
    // The index under the point (16 and up in the lower half), set and
    // performed; true.
    bool onMouseDown(const Point& where) override;
    bool isUserEditable() override { return false; }

    int32 getCellWidth() const { return cellWidth; }
    // The index a click at the point chooses.
    int32 indexAt(const Point& where) const;

private:
    UColorCellArray(const UColorCellArray& source, ControlCopyTag tag);

    int32 cellWidth = 0;
};

}  // namespace Kestrovan
