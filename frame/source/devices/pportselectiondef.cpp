/*
 * Draws a port value's menu as a list of up to two columns and keeps its separator rows from being
 * picked. A row number is the index of a menu entry, and the entry's tag is a port number that is
 * looked up in the registry at each drawing. The menu therefore has to be filled before the view
 * is attached and stay filled while the list is shown. The selector reaches the definition through
 * the matrix view and asks it whether a row may be selected.
 */
#include "devices/pportselectiondef.h"

#include "devices/pport.h"
#include "devices/pportregistry.h"
#include "devices/pportvalue.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/upen.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/umenu.h"
#include "gui/views/udrawport.h"

using namespace Kestrovan;

namespace {

const uint8 selectionDefClassID[16] = {0xA4, 0x0D, 0x5E, 0x21, 0x6B, 0xF8, 0x43, 0x90,
                                       0x9E, 0x17, 0x2C, 0x84, 0x5A, 0x3B, 0xE7, 0x06};

// Alignment flags: left-aligned, vertically centred.
constexpr int32 kLeftCentred = 1;

UMenuItem* entryOfRow(PPortValue* value, int32 row) {
    UMenu* menu = value ? value->getUMenu() : nullptr;
    return menu && row >= 0 ? menu->getItem(row) : nullptr;
}

// Number 0 stands for no port and is not looked up; a number that no registered port has gives
// null too.
PPort* portOfNumber(int32 number) {
    PPortRegistry* registry = PPortRegistry::peekInstance();
    return registry && number != 0 ? registry->findPortByNumber(number) : nullptr;
}

}  // namespace

MetaClass PPortSelectionDef::metaClass("PPortSelectionDef", &PPortSelectionDef::create,
                                       selectionDefClassID, &UMatrixDef::metaClass);

FObject* PPortSelectionDef::create() {
    return new PPortSelectionDef(nullptr);
}

PPortSelectionDef::PPortSelectionDef(PPortValue* givenValue) : value(givenValue) {}

CmObject* PPortSelectionDef::clone() const {
    auto* copy = new PPortSelectionDef(value);
    copy->matrixView = matrixView;
    return copy;
}

// The row count is taken from the menu at the moment of attaching, so entries added afterwards are
// not counted.
void PPortSelectionDef::setMatrixView(UMatrixView* view) {
    if (view && value && value->getUMenu())
        view->setRowCount(value->getUMenu()->getItemCount());
    UMatrixDef::setMatrixView(view);
}

bool PPortSelectionDef::canSelectRow(int32 row) const {
    UMenuItem* entry = entryOfRow(value, row);
    return entry && !entry->isSeparator();
}

bool PPortSelectionDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    UMenuItem* entry = entryOfRow(value, row);
    if (!entry)
        return false;
    if (entry->isSeparator()) {
        port.resetPen(0);
        int32 middle = cell.top + (cell.bottom - cell.top) / 2;
        port.moveTo(UPoint(cell.left - 1, middle));
        port.lineTo(UPoint(cell.right + 1, middle));
        return true;
    }
    PPort* listed = portOfNumber(entry->getItemTag());
    // Ports are compared, not numbers: the entry with tag 0 gives null, so it is also marked
    // current when the value's number belongs to no registered port.
    const bool current = listed == portOfNumber(value->getValue());
    if (column == 0) {
        // The check mark's square, as wide as the row is high, is kept free in unmarked rows too,
        // so the names line up.
        int32 height = cell.bottom - cell.top;
        if (current)
            drawCheckMark(port, URect(cell.left, cell.top, cell.left + height, cell.bottom));
        // The font is put back after the name, so bold does not carry over into cells drawn later.
        UFont saved(port.getFont());
        UFont font(saved);
        if (current)
            font.setStyleBits(UFont::kBold);
        port.setFont(font);
        port.drawStringInRect(entry->getTitle(),
                              URect(cell.left + height, cell.top, cell.right, cell.bottom),
                              kLeftCentred, 0);
        port.setFont(saved);
    } else if (column == 1 && listed) {
        String connections;
        if (PPortValue::getConnectionText(listed, connections)) {
            connections.widen(0);
            port.drawStringInRect(connections.chars16(), cell, kLeftCentred, 0);
        }
    }
    return true;
}

void PPortSelectionDef::drawCheckMark(UDrawPort& port, const URect& rect) {
    // For a rectangle of 0, 0, 20, 20 the side is 18 and the square becomes 1, 1, 19, 19; the
    // strokes run from 3, 11 to 7, 15 and from 6, 15 to 13, 8.
    URect square(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    int32 side = square.bottom - square.top;
    square.right = square.left + side;
    // Centred in the given rectangle.
    int32 left = rect.left + ((rect.right - rect.left) - side) / 2;
    int32 top = rect.top + ((rect.bottom - rect.top) - side) / 2;
    square = URect(left, top, left + side, top + side);
    UPen pen(0);
    pen.width = 2;
    port.setPen(pen);
    port.moveTo(UPoint(square.left + 2, square.bottom - 8));
    port.lineTo(UPoint(square.left + 6, square.bottom - 4));
    port.moveTo(UPoint(square.left + 5, square.bottom - 4));
    port.lineTo(UPoint(square.left + 12, square.bottom - 11));
}

PPortPopupSelector::PPortPopupSelector(UMatrixView* listView, UView* owner)
    : UMatrixPopupSelector(listView, owner), matrix(listView) {}

bool PPortPopupSelector::findCell(const Point& where, int32* row, int32* column) {
    if (!UMatrixPopupSelector::findCell(where, row, column))
        return false;
    UMatrixDef* definition = matrix ? matrix->getMatrixDef() : nullptr;
    // The class is checked before the cast; with another definition the base's cell stands as
    // found.
    if (definition && definition->isOfClass("PPortSelectionDef", true))
        return static_cast<PPortSelectionDef*>(definition)->canSelectRow(*row);
    return true;
}
