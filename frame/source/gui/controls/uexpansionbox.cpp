/*
 * Paints a plus or minus sign for a bound value and, at static initialisation, gives UExpandView
 * the function that makes its title label. On a redraw drawContent asks showsMinus for the sign
 * and hands everything else to the static drawBox, which needs only a port and so also works
 * without a control.
 */
#include "gui/controls/uexpansionbox.h"

#include "gui/controls/ulabel.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/upen.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uexpandview.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

// The expand view's title label is a left-aligned label.
const bool registered = [] {
    UExpandView::titleLabelMaker = [](const URect& frame, const char16* text) -> UView* {
        return new ULabel(frame, text, ULabel::kLeft, 0);
    };
    return true;
}();

}  // namespace

UExpansionBox::UExpansionBox(const URect& frame, UValue* value, uint32 boxStyle, int32 switchStyle)
    : USwitchBase(frame, value, nullptr,
                  switchStyle | ((boxStyle & (kAlwaysMinus | kAlwaysPlus)) ? 0 : kOnOff)),
      boxStyle(boxStyle),
      backColor(int32(1)),
      penColor(int32(0)) {}

UExpansionBox::UExpansionBox(const UExpansionBox& source, ControlCopyTag tag)
    : USwitchBase(source, tag),
      boxStyle(source.boxStyle),
      backColor(source.backColor),
      penColor(source.penColor) {}

CmObject* UExpansionBox::clone() const {
    return new UExpansionBox(*this, ControlCopyTag());
}

// A fixed plus wins when both fixed-sign bits are set. Without a fixed sign, a missing value or
// one at its minimum shows plus; with minimum 0, a value of 1 shows minus.
bool UExpansionBox::showsMinus() const {
    if (boxStyle & kAlwaysPlus)
        return false;
    if (boxStyle & kAlwaysMinus)
        return true;
    return value && value->getValue() > value->getMin();
}

void UExpansionBox::drawContent(const URect&) {
    UDrawPort port(this);
    drawBox(port, URect(0, 0, kBoxSize, kBoxSize), showsMinus(), (boxStyle & kOpaque) != 0,
            backColor, penColor);
}

void UExpansionBox::drawBox(UDrawPort& port, const URect& rect, bool minus, bool opaque,
                            const UColor& background, const UColor& pen) {
    URect box(rect);
    // An odd side has one middle pixel for the sign: a width of 10 becomes 9.
    if (box.getWidth() % 2 == 0)
        box.right -= 1;
    if (box.getHeight() % 2 == 0)
        box.bottom -= 1;
    if (opaque) {
        port.setPen(UPen(pen));
        port.setBrush(UBrush(background));
        port.paintRect(box);
        port.frameRect(box);
    } else if (UScheme* scheme = schemeOf(port.getView())) {
        scheme->drawBox(port, box);
    }
    // Set here for both branches, because the scheme branch has not chosen this pen. In a 9 x 9
    // box at 0, 0 mid is 4, so the strokes run from 2 to 6 along row 4 and column 4.
    port.setPen(UPen(pen));
    const Rect& r = box;
    int32 mid = (r.right - r.left) / 2;
    port.moveTo(UPoint(r.left + 2, r.top + mid));
    port.lineTo(UPoint(r.right - 3, r.top + mid));
    if (!minus) {
        port.moveTo(UPoint(r.left + mid, r.top + 2));
        port.lineTo(UPoint(r.left + mid, r.bottom - 3));
    }
}

}  // namespace Kestrovan
