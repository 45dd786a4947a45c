/*
 * Fills a matrix view from the bound value and turns a chosen row back into a change of that
 * value. Rows and states differ by the value's minimum: row = state - minimum. A choice reaches
 * the definition's selectRow, which sets the value; the change message comes back through
 * objectUpdated to updateList. Two flags keep this circle in order: updating stops the list's own
 * selection from setting the value again, and selecting spares the full redraw after a choice in
 * the list.
 */
#include "gui/lists/ulistbox.h"

#include <algorithm>

#include "gui/core/uelementmakers.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

constexpr int32 kChanged = 1;
constexpr int32 kHeaderHeight = 16;
constexpr int32 kTitleColumnWidth = 100;
constexpr int32 kFitSlack = 6;
constexpr int32 kTextInset = 3;
constexpr int32 kDefaultRowHeight = 16;

// The initialiser runs with the program's static initialisation and stores the maker, so list
// boxes can be made through UElementMakers without this class's header. The bool only gives the
// lambda a place to run.
const bool makerRegistered = [] {
    UElementMakers::listBox = [](const URect& rect, int32 style, const char16* title,
                                 UValue* value) -> UView* {
        return new UListBox(rect, style, title, value);
    };
    return true;
}();

}  // namespace

// --- UListBoxDef ----------------------------------------------------------------------------

bool UListBoxDef::getRowText(int32 row, String& text) {
    if (!control || row < 0 || row >= control->countRows())
        return false;
    UValue* value = control->getValue();
    // Emptied first, so that a value that writes nothing gives false instead of the caller's old
    // text.
    text = String();
    value->valueToString(value->getMin() + row, text);
    return !text.isEmpty();
}

bool UListBoxDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    if (column != 0)
        return false;
    String text;
    if (getRowText(row, text))
        port.drawStringInRect(text.chars16(), cell, 1, kTextInset);
    return true;
}

bool UListBoxDef::selectRow(int32 row) {
    if (!control || control->isUpdatingList())
        return true;
    // Must be set before the value changes: objectUpdated reads the flag on the change message and
    // then clears it.
    control->setSelecting(true);
    UValue* value = control->getValue();
    value->setValueAndPerform(value->getMin() + row);
    return true;
}

// --- UListBox -------------------------------------------------------------------------------

UListBox::UListBox(const URect& frame, int32 style, const char16* title, UValue* value)
    : UControl(frame, title, value, 0), listStyle(style) {
    UColumnList* columns = nullptr;
    if (title) {
        columns = new UColumnList(UColumnList::kMove | UColumnList::kSize);
        columns->addColumn(kTitleColumnWidth, title, -1, 0, nullptr);
    }
    listDef = new UListBoxDef(this);
    matrixView = new UMatrixView(URect(0, 0, frame.getWidth(), frame.getHeight()),
                                 uint64(uint32(style)), listDef, columns, kHeaderHeight, 0);
    addView(matrixView);
    matrixView->setAttachFlags(kAttachAll);
    UScheme* scheme = schemeOf(this);
    // No scheme counts as a metric of 0, which leads to the default height below.
    int32 rowHeight = scheme ? scheme->getMetric(UMatrixView::kRowHeightMetric) : 0;
    if (rowHeight <= 0)
        rowHeight = kDefaultRowHeight;
    matrixView->updateClientSize(rowHeight);
    matrixView->setWheelSteps(-1, rowHeight);
    updateList((style & kTakeSelection) != 0);
    // Brings the value's row into view even when the style does not select it: value 7 with
    // minimum 5 scrolls to row 2.
    matrixView->scrollToCell(0, getValue()->getValue() - getValue()->getMin());
}

UListBox::~UListBox() {
    // Whoever still holds the list finds a definition without control.
    if (listDef)
        listDef->forgetControl();
}

int32 UListBox::countRows() {
    UValue* bound = getValue();
    int64 count;
    if (bound->isOfClass("UStringListValue", false))
        count = static_cast<UStringListValue*>(bound)->getCount();
    else
        count = int64(bound->getMax()) + 1 - bound->getMin();
    return int32(std::clamp<int64>(count, 0, kMaxRows));
}

void UListBox::updateList(bool takeSelection) {
    if (!matrixView)
        return;
    UValue* bound = getValue();
    const int32 rows = countRows();
    updating = true;
    matrixView->setRowCount(rows);
    if (takeSelection) {
        const int32 row = bound->getValue() - bound->getMin();
        // A row that is already the first selected one is left alone, which avoids a needless
        // deselect and select.
        if (matrixView->getFirstSelectedRow() != row) {
            matrixView->deselectAll();
            matrixView->selectRow(row);
        }
    }
    updating = false;
    UScheme* scheme = schemeOf(this);
    UFont font = scheme ? UFont(scheme->getFont(UMatrixView::kListFont)) : UFont();
    int32 widest = 0;
    for (int32 row = 0; row < rows; row++) {
        String text;
        bound->valueToString(bound->getMin() + row, text);
        widest = std::max(widest, measureStringWidth(font, text.chars16()));
    }
    UColumnList* columns = matrixView->getColumnList();
    // The column is widened but not narrowed: with a widest text of 120 a width of 100 becomes
    // 126, while a width of 200 stays.
    if (columns && columns->getVisibleWidth() < widest + kFitSlack)
        if (UColumn* first = columns->getColumnAt(0))
            columns->setColumnWidth(first->getNumber(), widest + kFitSlack);
}

void UListBox::objectUpdated(CmObject* changed, int32 message) {
    if (changed == getValue() && message == kChanged) {
        updateList(true);
        if (!selecting)
            redrawRect(getLocalRect());
        selecting = false;
        signalChange(kChanged);
        return;
    }
    UControl::objectUpdated(changed, message);
}

CmObject* UListBox::clone() const {
    // The copy is bound to the same value and builds a matrix view and definition of its own.
    return new UListBox(getFrame(), listStyle, getTitle(), getValue());
}

}  // namespace Kestrovan
