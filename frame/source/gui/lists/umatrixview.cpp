/*
 * Keeps a scrolling matrix's row count, selection and layout, and connects the column list
 * (widths), the row scale (heights) and the definition (cell drawing, and with kDefinitionSelects
 * the selection too). The view holds a reference to all three and gives them up in its destructor.
 * Changes to list or scale arrive in objectUpdated, changes of the row count pass through
 * rowsChanged; both recompute the grid's frame with calcClientRect and then the scroll ranges.
 * Focus, anchor and edit control live in the grid, so those calls are passed on to it.
 */
#include "gui/lists/umatrixview.h"

#include <algorithm>

#include "components/fmessenger.h"
#include "gui/controls/utextedit.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixdef.h"
#include "gui/values/uscale.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udeferredupdates.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kChanged = 1;
// Without a scheme.
constexpr int32 kDefaultRowHeight = 16;

}  // namespace

// Takes over the caller's references to the definition and the column list. The definition is
// attached last, so that setMatrixView hands it a view whose grid, header and scroll ranges
// already exist.
UMatrixView::UMatrixView(const URect& frame, uint64 newStyle, UMatrixDef* newDefinition,
                         UColumnList* columns, int32 headerHeight, uint32 flags)
    : UScrollView(frame, newStyle, nullptr, headerHeight), columnList(columns), viewFlags(flags) {
    if (!columnList) {
        columnList = new UColumnList(UColumnList::kMove | UColumnList::kSize);
        columnList->addColumn(100, nullptr, -1, 0, nullptr);
    }
    columnList->attachDependent(this);
    updateBounds();
    rowScale = new UScale(1.0, 0.25, 4.0);
    UScheme* scheme = schemeOf(this);
    rowScale->setDefaultSize(scheme ? scheme->getMetric(kRowHeightMetric) : kDefaultRowHeight);
    rowScale->attachDependent(this);
    // The grid is at least as wide as the visible area: 180 of columns in a view 300 wide without
    // a vertical scroll bar give 300. The height of 100 is provisional and replaced by
    // calcClientRect below.
    int32 width = std::max(columnList->getVisibleWidth(), getVisibleClientWidth());
    installGrid(new UMatrixClient(URect(0, 0, width, 100), this, (style & kKeySelection) != 0));
    if (style & kLinesToBottom)
        style |= kVLines;
    if (style & kFocusCell) {
        // Asks the parameter, because the member is set only at the end of the constructor. A
        // first cell that cannot take the focus leaves row and column at -1.
        bool focusable = newDefinition && newDefinition->canFocusCell(0, 0);
        grid->setFocusColumn(focusable ? 0 : -1);
        grid->setFocusRow(focusable ? 0 : -1);
    } else if (!(style & kSelect)) {
        // With neither a focus cell nor selectable rows, the grid has no use for the keyboard
        // focus.
        grid->setWantsFocus(false);
    }
    if (style & kTitle) {
        style |= kMoveTitle;
        auto* columnView =
            new UColumnView(URect(0, 0, getWidth(), getHeaderHeight()), columnList, grid);
        if (style & kExtLastCol)
            columnView->setAttachFlags(kAttachLeft | kAttachTop | kAttachRight);
        setHeaderView(columnView);
    }
    URect rect;
    // The layout waits until the header is in place, since calcClientRect subtracts the header's
    // height.
    grid->setFrame(calcClientRect(rect), true);
    updateScrollRanges();
    if (newDefinition) {
        definition = newDefinition;
        definition->setMatrixView(this);
    }
}

UMatrixView::UMatrixView() = default;

UMatrixView::~UMatrixView() {
    if (definition) {
        // The definition may outlive this view through other references, so its pointer back to
        // the view is cleared before the reference is dropped.
        definition->setMatrixView(nullptr);
        definition->dropReference();
        definition = nullptr;
    }
    if (rowScale) {
        // Detached before being dropped, because another owner may keep the scale alive and its
        // next change would otherwise notify a destroyed view. The column list below needs the
        // same order.
        rowScale->detachDependent(this);
        rowScale->dropReference();
        rowScale = nullptr;
    }
    if (columnList) {
        columnList->detachDependent(this);
        columnList->dropReference();
        columnList = nullptr;
    }
    // A posted message still waiting for this object must not be delivered after it is gone.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
}

void UMatrixView::installGrid(UMatrixClient* newGrid) {
    grid = newGrid;
    setContentView(grid);
}

CmObject* UMatrixView::clone() const {
    // The copy gets a column list of its own and no definition, since a definition is told of one
    // view; setMatrixDef attaches one later. Selection bits are not copied.
    auto* list = columnList ? static_cast<UColumnList*>(columnList->clone()) : nullptr;
    // kMoveTitle is left out because the constructor sets it again for a view with a title.
    auto* copy = new UMatrixView(getFrame(), style & ~uint64(kMoveTitle), nullptr, list,
                                 getHeaderHeight(), viewFlags);
    copy->setRowCount(rowCount);
    copy->selectionColumn = selectionColumn;
    return copy;
}

// --- Rows and geometry ---------------------------------------------------------------

int32 UMatrixView::getColumnCount() {
    return columnList ? int16(columnList->getCount()) : 0;
}

int32 UMatrixView::getRowHeight() {
    return rowScale ? rowScale->getDefaultSize() : kDefaultRowHeight;
}

int32 UMatrixView::getVisibleClientWidth() {
    return getWidth() - ((style & kVScroll) ? getScrollBarWidth() : 0);
}

bool UMatrixView::isLastColumnStretched() const {
    if (!columnList)
        return false;
    // A single visible column fills the width even without the style.
    return (style & kExtLastCol) || columnList->countVisibleColumns() == 1;
}

URect& UMatrixView::calcClientRect(URect& rect) {
    // Starts from the current frame, so left and top, and with them the scroll position, are kept;
    // just right and bottom are recomputed.
    rect = grid ? grid->getFrame() : URect();
    int32 width = std::max(columnList ? columnList->getVisibleWidth() : 0, getVisibleClientWidth());
    rect.right = rect.left + width;
    int32 rowsHeight = 0;
    if (rowScale)
        rowScale->getPosition(rowCount, rowsHeight);
    // The minimum height is the visible height less one row. With a height of 200, rows of 16, a
    // header of 16 and no horizontal scroll bar it is 168: rows totalling 160 give a grid of 168,
    // rows totalling 320 give 320.
    int32 visible = getHeight() - getRowHeight();
    if (style & kHScroll)
        visible -= getScrollBarWidth();
    if (header)
        visible -= header->getHeight();
    rect.bottom = rect.top + std::max(rowsHeight, visible);
    return rect;
}

void UMatrixView::resizeClient() {
    if (!grid)
        return;
    URect rect;
    grid->setFrame(calcClientRect(rect), true);
    invalidate();
}

void UMatrixView::updateClientSize(int32 rowHeight) {
    // The scale is set first, because calcClientRect reads the row height from it.
    if (rowScale)
        rowScale->setDefaultSize(rowHeight);
    if (!grid)
        return;
    URect rect;
    grid->setFrame(calcClientRect(rect), true);
    updateScrollRanges();
    grid->invalidate();
}

void UMatrixView::rowsChanged() {
    if (grid) {
        URect rect;
        grid->setFrame(calcClientRect(rect), true);
        updateScrollRanges();
        if (client)
            client->invalidate();
    }
    deferChange(kChanged);
}

void UMatrixView::setCountSelecting(int32 count, int32 row) {
    // The count and the bits come before selectRow, which refuses rows at or beyond rowCount. The
    // focus is cleared because selectRow moves it only when it is -1.
    rowCount = count;
    selection.setBitCount(uint32(count));
    if (grid)
        grid->setFocusRow(-1);
    selectRow(row);
}

void UMatrixView::setRowCount(int32 count) {
    // A negative count is refused; an equal one returns without a redraw or change message.
    if (count < 0 || count == rowCount)
        return;
    int32 old = rowCount;
    bool done = false;
    if (count > 0) {
        if (style & kDefinitionSelects) {
            bool found = false;
            // When no row has the focus, it goes to the first row the definition reports as
            // selected. The new count is used as the limit, since rowCount still holds the old
            // one.
            if (grid && grid->getFocusRow() < 0 && definition) {
                for (int32 row = 0; row < count && !found; row++)
                    if (definition->isRowSelected(row)) {
                        grid->setFocusRow(row);
                        found = true;
                    }
            }
            // Filling an empty matrix selects row 0, unless the definition already had a selected
            // row.
            if ((style & kSelectAlways) && old == 0 && !found) {
                setCountSelecting(count, 0);
                done = true;
            }
        } else if (style & kSelectAlways) {
            if (old == 0) {
                setCountSelecting(count, 0);
                done = true;
            } else if (count < old) {
                int32 lowest = selection.firstSet();
                // Applies when every selected row is being cut off: going from 10 rows to 5 with
                // just row 7 selected selects row 4. With rows 2 and 7 selected, row 2 remains and
                // satisfies the rule, so nothing new is selected.
                if (lowest >= count) {
                    setCountSelecting(count, count - 1);
                    done = true;
                }
            }
        }
    }
    // setCountSelecting has already stored the count and resized the bits in the other cases.
    if (!done) {
        rowCount = count;
        selection.setBitCount(uint32(count));
    }
    rowsChanged();
}

// --- Selection --------------------------------------------------------------------

bool UMatrixView::isRowSelected(int32 row) {
    if (row < 0)
        return false;
    // In this mode the definition holds the selection, so the bits here are not consulted.
    if (style & kDefinitionSelects)
        return definition && definition->isRowSelected(row);
    return selection.test(row);
}

void UMatrixView::selectRow(int32 row) {
    if (row < 0 || row >= rowCount)
        return;
    // deselectAll also resets the focus row to -1, so the newly selected row receives the focus
    // further down.
    if (style & kExclusive)
        deselectAll();
    // The definition keeps the state here, so no bit is set, and no redraw or change message is
    // issued by this method.
    if (style & kDefinitionSelects) {
        if (definition)
            definition->selectRow(row);
        if (grid && grid->getFocusRow() == -1)
            grid->setFocusRow(row);
        return;
    }
    // Tested before the bit is set: the first row of a new selection becomes the anchor, and later
    // ones leave it where it is.
    if (selection.isAllClear() && grid)
        grid->setAnchorRow(row);
    selection.setBit(row);
    if (definition)
        definition->selectRow(row);
    if (grid) {
        if (grid->getFocusRow() == -1)
            grid->setFocusRow(row);
        grid->redrawRow(row);
    }
    deferChange(kChanged);
}

void UMatrixView::deselectRow(int32 row) {
    if (row < 0)
        return;
    if (style & kDefinitionSelects) {
        if (definition)
            definition->deselectRow(row);
        return;
    }
    selection.clearBit(row);
    // Giving up the focus along with the row lets the next selectRow claim it.
    if (grid && grid->getFocusRow() == row)
        grid->setFocusRow(-1);
    if (definition)
        definition->deselectRow(row);
    if (grid)
        grid->redrawRow(row);
    deferChange(kChanged);
}

void UMatrixView::selectAll() {
    // Holds back updates until the loop is done. With kExclusive, selectRow clears the other rows
    // first, so the last row is the one that stays selected.
    UDeferredUpdates deferred(this, false);
    for (int32 row = 0; row < rowCount; row++)
        if (!isRowSelected(row))
            selectRow(row);
}

void UMatrixView::deselectAll() {
    UDeferredUpdates deferred(this, false);
    for (int32 row = 0; row < rowCount; row++)
        if (isRowSelected(row))
            deselectRow(row);
    // deselectRow resets the focus only when it is on the row being deselected, and not at all
    // with kDefinitionSelects, so a remaining focus is cleared here. Its number is kept for the
    // redraw.
    if (grid && grid->getFocusRow() != -1) {
        int32 had = grid->getFocusRow();
        grid->setFocusRow(-1);
        grid->redrawRow(had);
    }
}

int32 UMatrixView::getFirstSelectedRow() {
    if (style & kDefinitionSelects) {
        for (int32 row = 0; row < rowCount; row++)
            if (definition && definition->isRowSelected(row))
                return row;
        return -1;
    }
    int32 first = selection.firstSet();
    return first >= 0 ? first : -1;
}

// --- Focus cell and editing ------------------------------------------------------------

int32 UMatrixView::getFocusRow() const {
    return grid ? grid->getFocusRow() : -1;
}

int32 UMatrixView::getFocusColumn() const {
    return grid ? grid->getFocusColumn() : -1;
}

void UMatrixView::setFocusRow(int32 row) {
    if (!grid)
        return;
    grid->setFocusRow(row);
    // The anchor follows the focus here, whereas selectRow sets it only when nothing was selected.
    grid->setAnchorRow(row);
}

void UMatrixView::setFocusColumn(int32 number) {
    if (grid)
        grid->setFocusColumn(number);
}

int32 UMatrixView::getAnchorRow() const {
    return grid ? grid->getAnchorRow() : -1;
}

void UMatrixView::setEditControl(UView* control, bool takeFocus) {
    if (grid)
        grid->setEditControl(control, takeFocus);
    else if (control)
        control->dropReference();
}

UView* UMatrixView::getEditControl() const {
    return grid ? grid->getEditControl() : nullptr;
}

void UMatrixView::createTextEditControl(const URect& cell, const char16* text, CmObject* target,
                                        int32 tag, uint32 displayFlags) {
    if (!grid)
        return;
    auto* value = new UStringValue(text);
    auto* edit = new UTextEdit(cell, 1, value, nullptr, -1);
    // The edit control keeps the value from here on, so the reference from the creation is given
    // up.
    value->dropReference();
    if (UScheme* scheme = schemeOf(this))
        edit->setFont(scheme->getFont(kListFont));
    edit->setBackground(UBrush(grid->getColor(0)));
    // Only the low 8 bits of the display flags reach the control as its justification.
    edit->setJustification(uint8(displayFlags));
    edit->setValueTarget(target, tag);
    // Font, colours and target are set before the grid takes the control over and gives it the
    // focus.
    grid->setEditControl(edit, true);
}

void UMatrixView::scrollToCell(int32 column, int32 row) {
    if (grid)
        grid->scrollToCell(column, row);
}

void UMatrixView::redrawRow(int32 row) {
    // -1 repaints the whole client area; other rows outside the count are ignored.
    if (row == -1) {
        if (client)
            client->invalidate();
    } else if (row >= 0 && row < rowCount && grid) {
        grid->redrawRow(row);
    }
}

bool UMatrixView::getCellRect(const Point& point, int32* column, int32* row) {
    if (!grid || !client)
        return false;
    // Into the grid's coordinates through the client.
    Point inClient = point;
    client->parentToLocalPoint(inClient);
    // Tested against the client first, so a point over the header or a scroll bar is no hit, even
    // where the scrolled grid extends beneath it.
    if (!client->getLocalRect().containsPoint(inClient))
        return false;
    Point inGrid = inClient;
    grid->parentToLocalPoint(inGrid);
    if (!grid->getLocalRect().containsPoint(inGrid))
        return false;
    URect cell;
    return grid->cellFromPoint(UPoint(inGrid.h, inGrid.v), column, row, &cell);
}

// --- Parts ---------------------------------------------------------------------------

UColumnView* UMatrixView::getColumnView() const {
    return header && header->isOfClass(UColumnView::kClassName, true)
               ? static_cast<UColumnView*>(header)
               : nullptr;
}

void UMatrixView::setMatrixDef(UMatrixDef* newDefinition) {
    if (!newDefinition || newDefinition == definition)
        return;
    // The old definition is told that it has no view before its reference goes, as others may
    // still hold it. The new one's reference is taken over from the caller.
    if (definition) {
        definition->setMatrixView(nullptr);
        definition->dropReference();
    }
    definition = newDefinition;
    definition->setMatrixView(this);
}

void UMatrixView::setColumnList(UColumnList* list) {
    if (!list)
        return;
    if (columnList) {
        columnList->detachDependent(this);
        // Setting the same list again must not drop the reference, which would release a list
        // still in use.
        if (columnList != list)
            columnList->dropReference();
    }
    columnList = list;
    columnList->attachDependent(this);
    // Called directly, because the new list has sent no change message; it adapts the grid and
    // scroll ranges to the new widths.
    objectUpdated(columnList, kChanged);
    if (UColumnView* columnView = getColumnView())
        columnView->setColumnList(columnList);
}

void UMatrixView::setRowScale(UScale* scale) {
    if (scale == rowScale)
        return;
    // Unlike setColumnList, this adds a reference of its own, so the caller keeps its own. Null is
    // accepted: getRowHeight then answers with the default height.
    if (scale) {
        scale->addReference();
        scale->attachDependent(this);
    }
    if (rowScale) {
        rowScale->detachDependent(this);
        rowScale->dropReference();
    }
    rowScale = scale;
}

// --- Overrides ---------------------------------------------------------------------------

void UMatrixView::setEnabled(bool enable) {
    UScrollView::setEnabled(enable);
    // The definition hears of enabling only when the view was made with this flag.
    if ((viewFlags & kStateOnEnable) && definition)
        definition->viewStateChanged();
}

void UMatrixView::setTitle(const char16* text) {
    // In a list of one column the view's title doubles as the column heading. The count includes
    // hidden columns, so the visible column may still be null.
    if (header && columnList && columnList->getCount() == 1) {
        if (UColumn* column = columnList->getVisibleColumn(0))
            column->setTitle(String(text ? text : u""));
        header->invalidate();
    }
    UScrollView::setTitle(text);
}

void UMatrixView::onSizeChanged(const URect& oldBounds) {
    UScrollView::onSizeChanged(oldBounds);
    if (!grid)
        return;
    UColumnView* columnView = getColumnView();
    if (isLastColumnStretched() && columnView && columnView->getColumnList()) {
        URect visible;
        columnView->getVisibleRect(visible);
        int32 headerWidth = columnView->getWidth();
        int32 columnsWidth = columnList->getVisibleWidth();
        // Adjusts the last column only while the header's full width is visible. With a header of
        // 300 and columns totalling 260, a last column of 80 grows to 120; with a header of 200 it
        // would shrink to 20, but stops at its minimum width.
        if (visible.getWidth() == headerWidth && columnsWidth != headerWidth) {
            UColumn* last = columnList->getVisibleColumn(columnList->countVisibleColumns() - 1);
            if (last && !last->hasFlag(UColumn::kFixedWidth)) {
                int32 width = last->getWidth() + headerWidth - columnsWidth;
                last->setWidth(std::max(width, last->getMinWidth()));
            }
            columnView->invalidate();
        }
    }
    URect rect;
    calcClientRect(rect);
    const URect& frame = grid->getFrame();
    // Comparing sizes is enough, as calcClientRect keeps the frame's left and top.
    if (rect.getWidth() != frame.getWidth() || rect.getHeight() != frame.getHeight()) {
        grid->setFrame(rect, true);
        updateScrollRanges();
        if (isOpen() && client)
            client->invalidate();
    }
}

void UMatrixView::objectUpdated(CmObject* changed, int32 message) {
    bool ours = changed && (changed == columnList || changed == rowScale);
    // Messages from anything but the list or the scale are for the base class and the definition,
    // and do not affect the layout.
    if (!ours) {
        UScrollView::objectUpdated(changed, message);
        if (definition)
            definition->objectUpdated(changed, message);
        return;
    }
    if (!grid)
        return;
    if (changed == columnList && columnList->hasFlag(UColumnList::kSortingChanged) && definition)
        definition->objectUpdated(changed, message);
    UWindow* window = isOpen() ? getWindow() : nullptr;
    // The earlier state is remembered, so that a deferral begun by a caller is not ended here.
    bool wasDeferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    URect rect;
    calcClientRect(rect);
    if (rect.isNotEqual(grid->getFrame())) {
        grid->setFrame(rect, true);
        updateScrollRanges();
    }
    bool visibleEmpty = false;
    // A transparent view invalidates its whole visible area, as what lies behind it has to be
    // repainted too; otherwise the grid decides what to redraw.
    if (style & kTransparent) {
        URect visible;
        visibleEmpty = !getVisibleRect(visible) || visible.isEmpty();
        if (!visibleEmpty)
            invalidRect(visible);
    } else {
        grid->objectUpdated(changed, message);
    }
    if (!window)
        return;
    // Paints at once only if this method started the deferral and there is something visible;
    // otherwise the earlier state is restored and painting is left for later.
    if (!wasDeferred && !visibleEmpty) {
        window->setUpdateDeferred(false);
        window->updateNow();
    } else {
        window->setUpdateDeferred(wasDeferred);
    }
}

UDIBitmap* UMatrixView::createDragBitmap() {
    // The cap limits the bitmap's height, however many rows are selected.
    int32 count = int32(std::min<uint32>(selection.countSet(BitSet::kAllBits), kMaxDragRows));
    if (count == 0 || !definition)
        return nullptr;
    int32 rowHeight = getRowHeight();
    int32 width = getWidth();
    auto* bitmap = new UDIBitmap(Point(width, count * rowHeight), 32);
    URect area(0, 0, width, count * rowHeight);
    {
        // The port lives in a block of its own, so drawing has ended before the bitmap is
        // returned.
        UDrawPort port(this, new UOffscreen(bitmap), &area, 0);
        port.getTransform().reset();
        port.setClipRect(area);
        int32 y = 0;
        // Selected rows are packed without gaps: rows 2 and 5 at a height of 16 land at y 0 and
        // 16. Reaching the bottom ends the loop when the count was capped. Column 0 alone is
        // drawn, across the full width.
        for (int32 row = 0; row < int32(selection.getBitCount()) && y < area.bottom; row++) {
            if (!selection.test(row))
                continue;
            definition->drawCell(port, URect(0, y, width, y + rowHeight), 0, row);
            y += rowHeight;
        }
    }
    return bitmap;
}

}  // namespace Kestrovan
