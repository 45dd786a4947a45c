/*
 * Paints colour swatches and turns clicks on them into messages or index values. A cell reads its
 * colour from the bound value at each paint, and a click goes as a message to that value's target.
 * The array builds its grid of framed cells once, in the constructor, and later works out the
 * clicked index from the point alone, without asking the cells. Layout and index arithmetic share
 * the cell width and the row split, so they must change together.
 */
#include "gui/controls/ucolorcell.h"

#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ugeometry.h"
#include "gui/graphics/upen.h"
#include "gui/values/ufurthervalues.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"

namespace Kestrovan {

namespace {

UColorValue* valueOf(const UColor& colour) {
    auto* value = new UColorValue;
    value->setColor(colour);
    return value;
}

// Two lines around the rectangle's edge: top-left in one colour, bottom-right
// in the other.
void drawSunkenRing(UDrawPort& port, const Rect& r, int32 topLeft, int32 bottomRight) {
    // The two strokes share no pixel: for a 10 by 10 rectangle at 0,0 the first runs (0,9), (0,0),
    // (8,0) and the second (9,0), (9,9), (1,9).
    port.setPen(UPen(topLeft));
    port.moveTo(UPoint(r.left, r.bottom - 1));
    port.lineTo(UPoint(r.left, r.top));
    port.lineTo(UPoint(r.right - 2, r.top));
    port.setPen(UPen(bottomRight));
    port.moveTo(UPoint(r.right - 1, r.top));
    port.lineTo(UPoint(r.right - 1, r.bottom - 1));
    port.lineTo(UPoint(r.left + 1, r.bottom - 1));
}

}  // namespace

// --- UColorCell ----------------------------------------------------------------------

UColor& UColorCell::selectionBackground() {
    static UColor colour{int32(0)};
    return colour;
}

UColorCell::UColorCell(const URect& frame, UColorValue* value, int32 style, int32 radius)
    : UControl(frame, nullptr, value, style), radius(radius) {
    setWantsFocus(true);
}

UColorCell::UColorCell(const URect& frame, const UColor& colour, int32 style, int32 radius)
    : UControl(frame, nullptr, nullptr, style), radius(radius) {
    UColorValue* own = valueOf(colour);
    setValue(own);
    // The cell holds a reference of its own after setValue, so the creator's one is given up here;
    // otherwise the value would outlive the cell.
    own->dropReference();
    setWantsFocus(true);
}

UColorCell::UColorCell(const UColorCell& source, ControlCopyTag tag)
    : UControl(source, tag), selected(source.selected), radius(source.radius) {}

CmObject* UColorCell::clone() const {
    return new UColorCell(*this, ControlCopyTag());
}

UColor UColorCell::getColor() const {
    UColor colour;
    // A missing value or one of another class leaves the default colour, so painting needs no
    // check of its own.
    if (value && value->isOfClass(UColorValue::kClassName, true))
        static_cast<UColorValue*>(value)->getColor(colour);
    return colour;
}

int32 UColorCell::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel"))
        return -1;
    return UControl::handleMessage(message);
}

void UColorCell::drawContent(const URect&) {
    UDrawPort port(this);
    draw(port);
}

void UColorCell::draw(UDrawPort& port) {
    URect r(getBounds());
    if (style & kSelection) {
        port.setBrush(UBrush(selectionBackground()));
        port.paintRect(r);
        if (selected) {
            port.setPen(UPen(int32(0)));
            port.frameRect(r);
        }
        r.insetXY(1, 1);
    }
    if (style & kBorder) {
        drawSunkenRing(port, r, 9, 1);
        r.insetXY(1, 1);
        drawSunkenRing(port, r, 11, 5);
        r.insetXY(1, 1);
    } else if (radius == 0) {
        // With a radius this base is left out, so the corners outside the round shape keep what
        // was painted before.
        port.setBrush(UBrush(UColor(int32(6))));
        port.paintRect(r);
    }
    if (style & kOutline) {
        port.setPen(UPen(int32(0)));
        port.frameRect(r);
        r.insetXY(1, 1);
    }
    // Each layer shrinks the rectangle for the next. In a cell 20 wide, "selection" alone fills 2
    // to 18, since this step keeps a ring of the base colour visible; with "border" the two rings
    // have already taken that room and the fill is 3 to 17.
    if ((style & kSelection) && !(style & kBorder))
        r.insetXY(1, 1);
    port.setBrush(UBrush(getColor()));
    if (radius != 0)
        port.fillRoundRect(r, radius);
    else
        port.paintRect(r);
}

bool UColorCell::onMouseDown(const Point&) {
    if (style & kClickThrough)
        return false;
    CmObject* target = value ? value->getTarget() : nullptr;
    // Without a target the click is still used up and does not pass on.
    if (!target)
        return true;
    FMessage message(kSelectedMessage);
    message.setObject("ColorCell", this, FMessage::kBorrow);
    // The message carries the cell's bottom left corner in screen coordinates, not the clicked
    // point.
    Point corner(getBounds().left, getBounds().bottom);
    localToScreenPoint(corner);
    message.setObject("where", new UPoint(corner), FMessage::kOwn);
    if (style & kDblClick) {
        UController* controller = UController::peekInstance();
        message.setInt("Dbl Click", controller && controller->isDoubleClick() ? 1 : 0);
    }
    target->handleMessage(message);
    return true;
}

// --- UColorCellArray -----------------------------------------------------------------

UColorCellArray::UColorCellArray(const URect& frame, UValue* value)
    : UControl(frame, nullptr, value, 0), cellWidth((2 * frame.getWidth()) / kColorCount) {
    const int32 rowHeight = frame.getHeight() / 2;
    URect slot(0, 0, cellWidth, rowHeight);
    const URect cell(0, 0, cellWidth - 5, rowHeight - 5);
    for (int32 i = 0; i < kColorCount; i++) {
        auto* box = new UFrame(slot, UFrame::kGroupFrame);
        addView(box);
        slot.offset(cellWidth, 0);
        box->addView(new UColorCell(cell, UColor(i), 0, 0));
        // After index 15 the slot jumps back to the left edge of the lower row, replacing the
        // offset just made.
        if (i == kFirstRowCount - 1)
            slot = URect(0, rowHeight, cellWidth, 2 * rowHeight);
    }
}

UColorCellArray::UColorCellArray(const UColorCellArray& source, ControlCopyTag tag)
    : UControl(source, tag), cellWidth(source.cellWidth) {}

CmObject* UColorCellArray::clone() const {
    return new UColorCellArray(*this, ControlCopyTag());
}

int32 UColorCellArray::indexAt(const Point& where) const {
    const int32 height = getBounds().getHeight();
    // With cells 20 wide and a height of 40, the point (45, 30) gives 16 + 2 = 18; a v of exactly
    // 20 still counts as the upper row. The width is 0 for frames narrower than 17 pixels, hence
    // the guard against dividing by zero.
    return (where.v > height / 2 ? kFirstRowCount : 0) + (cellWidth > 0 ? where.h / cellWidth : 0);
}

bool UColorCellArray::onMouseDown(const Point& where) {
    value->setValueAndPerform(indexAt(where));
    return true;
}

}  // namespace Kestrovan
