/*
 * Draws the grid of a matrix view and translates between points, rows and columns. Row positions
 * come from the view's row scale, column extents from adding up the visible widths in the column
 * list, and cell contents from the definition. The full pass in drawContent and the immediate
 * repaint in redrawRow share drawRowCells, so a change of look usually concerns both. An edit
 * control may sit over the focus row; while it does, the focus mark is not drawn, and moves, focus
 * changes and column changes can end the editing.
 */
#include "gui/lists/umatrixclient.h"

#include <algorithm>
#include <string_view>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/uscale.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

// The order is fixed: the drawing code picks from colors by position, for example 2 for the
// selection, 5 and 6 for the lines and 8 for the stripes.
const char* const UMatrixClient::kColorProperties[kColorCount] = {
    "backColor",  "foreColor",  "selectColor", "selectTextColor", "sortedTextColor",
    "lineColor1", "lineColor2", "focusColor",  "stripedRowColor"};

namespace {

constexpr const char* kWasAttached = "kWasAttached";
// The views' size-change message.
constexpr int32 kSizeChangedMessage = 11;
// Named colours.
constexpr int32 kBlack = 0;

// Looks the colour up by its keyword; indices without a keyword are skipped and an unknown name
// gives black.
int32 namedColorIndex(const char* keyword) {
    for (int32 i = 0; i < UColor::kNamedColorCount; i++)
        if (const char* name = UColor::getKeyword(i); name && std::string_view(name) == keyword)
            return i;
    return kBlack;
}

// A one-pixel line as a filled rectangle, so that it covers exactly the
// pixels it names.
void hline(UDrawPort& port, const UColor& colour, int32 left, int32 right, int32 y) {
    port.setBrush(UBrush(colour));
    port.paintRect(URect(left, y, right, y + 1));
}

void vline(UDrawPort& port, const UColor& colour, int32 x, int32 top, int32 bottom) {
    port.setBrush(UBrush(colour));
    port.paintRect(URect(x, top, x + 1, bottom));
}

void fill(UDrawPort& port, const UColor& colour, const URect& rect) {
    port.setBrush(UBrush(colour));
    port.paintRect(rect);
}

}  // namespace

// --- FocusBitmap ---------------------------------------------------------------------

UMatrixClient::FocusBitmap::FocusBitmap() : UDIBitmap(Point(kWidth, kHeight), 32) {
    fill(UColor(namedColorIndex("lightblue")));
    setAlpha(255);
}

// The caller's mode argument is ignored: the veil is drawn with kAlpha whatever is passed.
void UMatrixClient::FocusBitmap::draw(UDrawDevice* device, const URect& sourceRect,
                                      const URect& destRect, int16) {
    drawImage(device, sourceRect, destRect, kAlpha, 6);
}

// --- Construction ---------------------------------------------------------------------

UMatrixClient::UMatrixClient(const URect& frame, UMatrixView* view, bool keySelector)
    : UView(frame, nullptr), matrixView(view), withKeySelector(keySelector) {
    setWantsFocus(true);
    UScheme* scheme = schemeOf(view);
    // Without a scheme all colours start black.
    for (int32 i = 0; i < kColorCount; i++)
        colors[i] = scheme ? scheme->getColor(kSchemeColors[i]) : UColor(int32(kBlack));
    rememberedRowPosition = -1;
    if (withKeySelector)
        this->keySelector = UKeySelector::create(this);
}

UMatrixClient::UMatrixClient() {
    for (UColor& colour : colors) colour = UColor(int32(kBlack));
}

UMatrixClient::~UMatrixClient() {
    // The edit control goes without a focus change, as this view is itself going away. Posted
    // messages are cancelled because objectUpdated may have left a "ResetEditControl" waiting that
    // would otherwise arrive at a deleted object.
    if (keySelector)
        keySelector->dropReference();
    removeEditControl(false);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
}

// The copy works on the same matrix view. The constructor loads the scheme's colours, which are
// then replaced by this client's own; focus and anchor are carried over, an open edit control is
// not.
CmObject* UMatrixClient::clone() const {
    auto* copy = new UMatrixClient(getFrame(), matrixView, withKeySelector);
    for (int32 i = 0; i < kColorCount; i++) copy->colors[i] = colors[i];
    copy->focusColumn = focusColumn;
    copy->focusRow = focusRow;
    copy->anchorRow = anchorRow;
    return copy;
}

// Asked for afresh at each use and null without a view, so callers test the result.
UMatrixDef* UMatrixClient::definition() const {
    return matrixView ? matrixView->getMatrixDef() : nullptr;
}

// An index out of range is ignored here, while getColor below clamps it: -1 changes nothing here
// but gives colors[0] there, since a reference has to refer to some entry.
void UMatrixClient::setColor(int32 index, const UColor& colour) {
    if (index >= 0 && index < kColorCount)
        colors[index].setChannels(colour.red, colour.green, colour.blue);
}

UColor& UMatrixClient::getColor(int32 index) {
    return colors[std::clamp(index, 0, kColorCount - 1)];
}

// --- Geometry ------------------------------------------------------------------------

bool UMatrixClient::lastStretches() const {
    // The methods that use this apply it to the column at the end of the list, counted with the
    // hidden ones. If that column is hidden, no other one stretches in its place.
    return matrixView && matrixView->isLastColumnStretched();
}

int32 UMatrixClient::rowTop(int32 row) {
    // Stays 0 when there is no row scale.
    int32 position = 0;
    if (UScale* scale = matrixView ? matrixView->getRowScale() : nullptr)
        scale->getPosition(row, position);
    return position;
}

URect UMatrixClient::rowRect(int32 row) {
    // The bottom is the top of the next row, so neighbouring rows share no pixel and leave no gap.
    // With rows of 16 pixels row 3 spans 48 to 64.
    return URect(0, rowTop(row), getWidth(), rowTop(row + 1));
}

// Focus row 9 in a list cut to 5 rows becomes 4, and an empty list gives -1, meaning no focus row.
// With kToggle a list that has rows does not stay at -1 but starts at row 0.
void UMatrixClient::clampFocusRow() {
    int32 rows = matrixView ? matrixView->getRowCount() : 0;
    if (focusRow >= rows)
        focusRow = rows - 1;
    if (matrixView && (matrixView->getViewFlags() & UMatrixView::kToggle) && rows > 0 &&
        focusRow == -1)
        focusRow = 0;
}

// Finds the cell under a point in client coordinates; each output may be null. Use the outputs
// only on true, because failures differ: without rows or columns they are untouched, off the rows
// just the row is written, and beside the columns all are zeroed.
bool UMatrixClient::cellFromPoint(const UPoint& point, int32* column, int32* row, URect* cell) {
    int32 rows = matrixView ? matrixView->getRowCount() : 0;
    UColumnList* list = matrixView ? matrixView->getColumnList() : nullptr;
    if (rows <= 0 || !list)
        return false;
    auto miss = [&] {
        if (column)
            *column = 0;
        if (row)
            *row = 0;
        if (cell)
            *cell = URect(0, 0, 0, 0);
        return false;
    };
    int32 hitRow = -1;
    UScale* scale = matrixView->getRowScale();
    if (point.v >= 0 && scale)
        scale->positionToIndex(point.v, hitRow);
    if (row)
        *row = hitRow;
    if (point.v < 0 || hitRow < 0 || hitRow >= rows)
        return false;
    int32 gridWidth = getWidth();
    bool stretch = lastStretches();
    int32 x = 0;
    for (int32 i = 0; i < list->getCount(); i++) {
        UColumn* each = list->getColumnAt(i);
        if (!each->isVisible())
            continue;
        bool last = i == list->getCount() - 1;
        int32 right = stretch && last ? gridWidth : x + each->getWidth();
        // A column of fixed width that would cross the grid's right edge is not hit, and nor is
        // anything after it.
        if (right > gridWidth && !(stretch && last))
            return miss();
        // Right edges are exclusive: with widths 50 and 80 a point at 49 hits the first column and
        // one at 50 the second.
        if (right > point.h) {
            // This is the column's number, as the definition gets it in drawCell, not its place in
            // the list, which changes when columns are reordered.
            if (column)
                *column = each->getNumber();
            if (cell) {
                // The visible width is turned into client coordinates. With 200 visible pixels and
                // a client scrolled to left = -50, the cell is cut at 250.
                int32 visibleRight = matrixView->getVisibleClientWidth() - getFrame().left;
                *cell = URect(x, rowTop(hitRow), std::min(right, visibleRight), rowTop(hitRow + 1));
            }
            return true;
        }
        x = right;
    }
    return miss();
}

// The index counts visible columns only: with A shown, B hidden and C shown, index 1 is C. The row
// is not checked against the row count.
bool UMatrixClient::calcCellRect(int32 visibleIndex, int32 row, URect& cell) {
    cell = URect(0, 0, 0, 0);
    UColumnList* list = matrixView ? matrixView->getColumnList() : nullptr;
    if (!list)
        return false;
    bool stretch = lastStretches();
    int32 x = 0, index = 0;
    bool found = false;
    for (int32 i = 0; i < list->getCount() && !found; i++) {
        UColumn* each = list->getColumnAt(i);
        if (!each->isVisible())
            continue;
        bool last = i == list->getCount() - 1;
        int32 right = stretch && last ? getWidth() : x + each->getWidth();
        if (index++ == visibleIndex) {
            cell.left = x;
            cell.right = right;
            found = true;
        }
        x = right;
    }
    if (!found)
        return false;
    int32 visibleRight = matrixView->getVisibleClientWidth() - getFrame().left;
    cell.right = std::min(cell.right, visibleRight);
    // A column that starts beyond the visible edge fails with left and right already filled in, so
    // the rectangle counts only on true.
    if (cell.left > cell.right)
        return false;
    cell.top = rowTop(row);
    cell.bottom = rowTop(row + 1);
    return true;
}

void UMatrixClient::scrollToCell(int32 position, int32 row) {
    if (!matrixView)
        return;
    UColumnList* list = matrixView->getColumnList();
    int32 left = 0, right = 0;
    // Without an extent the rectangle has no width and sits at the left edge, so just its vertical
    // position matters.
    if (!list || !list->getColumnExtentAt(std::max(position, 0), left, right))
        right = left = 0;
    URect cell(left, rowTop(row), right, rowTop(row + 1));
    // A row below the visible area comes into view as the top row.
    URect visible;
    // Moving the rectangle down by the rest of the visible height makes the row land on top. With
    // 100 visible pixels a row at 160 to 176 asks for 244 to 260; once 260 is the bottom edge, 160
    // is the top.
    if (getVisibleRect(visible) && cell.bottom > visible.bottom)
        cell.offset(0, visible.getHeight() - cell.getHeight());
    scrollRectIntoView(cell, false);
}

// --- Drawing ------------------------------------------------------------------------

void UMatrixClient::fillSelection(UDrawPort& port, URect rowArea, int32 row) {
    UMatrixDef* def = definition();
    // The definition comes first: when it returns true it has drawn the selection itself and the
    // plain fill is left out.
    if (def && def->drawRowSelection(port, rowArea, row))
        return;
    // rowArea is a copy, so cutting its bottom line does not affect the caller's cells.
    if (matrixView->getViewFlags() & UMatrixView::kSelectionAboveBottom)
        rowArea.bottom -= 1;
    fill(port, colors[2], rowArea);
}

void UMatrixClient::layFocusVeil(UDrawPort& port, const URect& rect, bool singleRow) {
    // One veil for the drawing pass and one for the single-row repaint, made
    // when first needed and kept for the life of the process.
    static FocusBitmap* passVeil = nullptr;
    static FocusBitmap* rowVeil = nullptr;
    FocusBitmap*& veil = singleRow ? rowVeil : passVeil;
    if (!veil) {
        // Constructed along with whichever veil is made first. At exit it drops both references
        // and passes over a veil that was never needed.
        static struct Release {
            ~Release() {
                if (passVeil)
                    passVeil->dropReference();
                if (rowVeil)
                    rowVeil->dropReference();
            }
        } release;
        veil = new FocusBitmap;
    }
    URect saved;
    port.getClipRect(saved);
    port.setClipRect(rect);
    // Tiles the rectangle with the bitmap. The source is cut to the size of each target piece, so
    // nothing is scaled: tiles 100 wide would cover 250 pixels as 100, 100 and 50. An empty
    // rectangle runs neither loop to a draw.
    for (int32 top = rect.top; top < rect.bottom; top += FocusBitmap::kHeight) {
        int32 bottom = std::min(top + FocusBitmap::kHeight, rect.bottom);
        int32 width = std::min(rect.getWidth(), FocusBitmap::kWidth);
        for (int32 left = rect.left; left < rect.right; left += width) {
            int32 right = std::min(left + width, rect.right);
            port.drawBitmapRect(veil, URect(0, 0, right - left, bottom - top),
                                URect(left, top, right, bottom), 0);
        }
    }
    port.setClipRect(saved);
}

// Draws one row's cells from left to right within limit. The clip is left on the last cell drawn,
// so the caller must save and restore it.
void UMatrixClient::drawRowCells(UDrawPort& port, const UFont& listFont, int32 row,
                                 const URect& rowArea, const URect& limit, bool singleRow,
                                 bool selected) {
    UColumnList* list = matrixView->getColumnList();
    UMatrixDef* def = definition();
    if (!list)
        return;
    uint64 style = matrixView->getStyle();
    uint32 viewFlags = matrixView->getViewFlags();
    bool stretch = lastStretches();
    bool hlines = (style & UMatrixView::kHLines) != 0;
    bool vlines = (style & UMatrixView::kVLines) != 0;
    bool doubled = (style & UMatrixView::kDoubleLines) != 0;
    bool sortsOnly =
        (viewFlags & UMatrixView::kSortedColumnColour) && list->hasFlag(UColumnList::kSort);
    // A negative sorting column is taken as column 0.
    int32 sortingColumn = list->getSortingColumn() < 0 ? 0 : list->getSortingColumn();
    bool keyFocus = hasFocus();
    // The focus cell is marked only with kFocusCell and no open edit control, and without the
    // keyboard focus only if kFocusWithoutKeyFocus is set.
    bool markFocus = !editControl && (style & UMatrixView::kFocusCell) && row == focusRow &&
                     (keyFocus || (style & UMatrixView::kFocusWithoutKeyFocus));
    int32 gridWidth = getWidth();
    int32 x = 0;
    for (int32 i = 0; i < list->getCount(); i++) {
        UColumn* column = list->getColumnAt(i);
        if (!column->isVisible())
            continue;
        if (x > limit.right)
            break;
        bool last = i == list->getCount() - 1;
        bool stretched = stretch && last;
        int32 number = column->getNumber();
        URect cell(x, rowArea.top, stretched ? gridWidth : x + column->getWidth(), rowArea.bottom);
        if (hlines && !stretched)
            cell.right -= 1;
        // Vertical lines are drawn here for a single-row repaint only; the full pass draws them in
        // one go after all rows.
        if (singleRow && vlines && !stretched) {
            vline(port, colors[5], cell.right, rowTop(row), rowArea.bottom);
            if (doubled)
                vline(port, colors[6], cell.right + 1, rowTop(row), rowArea.bottom);
        }
        // Must come before the test below, so that a column skipped on the left still shifts those
        // after it.
        x += column->getWidth();
        if (cell.right < limit.left)
            continue;
        port.setClipRect(cell);
        UFont font(listFont);
        // Each cell starts from a copy of the list font, so the bold of column 0 does not carry
        // over to the next column.
        font.setStyle((viewFlags & UMatrixView::kBoldFirstColumn) && number == 0 ? 1 : 0);
        // Unless the view colours its sorted column and the list can sort, every column counts as
        // sorted and unselected text takes colors[4]. Otherwise that colour is kept for the
        // sorting column and the rest take colors[1].
        bool sorted = !sortsOnly || number == sortingColumn;
        font.setColor(selected ? colors[3] : sorted ? colors[4] : colors[1]);
        port.setFont(font);
        if (!(markFocus && number == focusColumn)) {
            if (def)
                def->drawCell(port, cell, number, row);
            continue;
        }
        URect focusRect = cell;
        if (!stretched)
            focusRect.right += 1;
        // Green shows a focus cell without keyboard focus. Red steps in when the focus and
        // selection colours are equal, as the cell would not stand out on a selected row.
        const UColor& fillColour =
            !keyFocus ? UColor(namedColorIndex("green"))
                      : (colors[7] == colors[2] ? UColor(namedColorIndex("red")) : colors[7]);
        // The fill goes under the cell's content, so it has to be painted before drawCell. The
        // veil in the other branch lies over the content, so it comes last, and only if the
        // definition drew no focus of its own.
        if (viewFlags & UMatrixView::kFillFocusCell) {
            URect filled = cell;
            if (viewFlags & UMatrixView::kSelectionAboveBottom)
                filled.bottom -= 1;
            fill(port, fillColour, filled);
            port.resetBrush(0);
            if (def) {
                def->drawCell(port, cell, number, row);
                def->drawFocusCell(port, cell, number, row);
            }
        } else {
            bool drawn = false;
            if (def) {
                def->drawCell(port, cell, number, row);
                drawn = def->drawFocusCell(port, cell, number, row);
            }
            if (!drawn)
                layFocusVeil(port, focusRect, singleRow);
        }
    }
}

void UMatrixClient::drawContent(const URect& update) {
    if (!matrixView) {
        UView::drawContent(update);
        return;
    }
    UMatrixDef* def = definition();
    UScheme* scheme = schemeOf(this);
    UFont listFont = scheme ? UFont(scheme->getFont(UMatrixView::kListFont)) : UFont();
    uint64 style = matrixView->getStyle();
    uint32 viewFlags = matrixView->getViewFlags();
    bool hlines = (style & UMatrixView::kHLines) != 0;
    bool doubled = (style & UMatrixView::kDoubleLines) != 0;
    int32 rows = matrixView->getRowCount();
    int32 gridWidth = getWidth();
    {
        // The port lives in this block alone, so it is gone before the base class draws at the
        // end.
        UDrawPort port(this);
        clampFocusRow();
        if (def)
            def->beginDraw();
        for (int32 i = 0; i < rows; i++) {
            bool selected = matrixView->isRowSelected(i);
            URect area = rowRect(i);
            // Rows above the update area are not drawn but still reported with nextRow, so a
            // definition that steps through its data stays level with i.
            if (area.bottom <= update.top) {
                if (def)
                    def->nextRow();
                continue;
            }
            // Rows only go further down from here, so the rest need neither drawing nor nextRow.
            if (area.top >= update.bottom)
                break;
            if (hlines) {
                if (doubled) {
                    hline(port, colors[5], 0, gridWidth, area.top);
                    hline(port, colors[6], 0, gridWidth, area.bottom - 1);
                } else {
                    hline(port, colors[5], 0, gridWidth, area.bottom - 1);
                }
                // Keeps the fills and cells off the bottom line: a row from 16 to 32 has its line
                // at 31 and its content in 16 to 31.
                area.bottom -= 1;
            }
            // Rows count from 0, so the second, fourth and so on are striped. The selection is
            // painted after the stripe and covers it.
            if ((viewFlags & UMatrixView::kStripes) && (i & 1))
                fill(port, colors[8], area);
            if (selected)
                fillSelection(port, area, i);
            URect savedClip;
            port.getClipRect(savedClip);
            drawRowCells(port, listFont, i, area, update, false, selected);
            port.setClipRect(savedClip);
            if (def)
                def->nextRow();
        }
        if (def)
            def->endDraw();
        // Drawn after the rows, so that stripes and selections do not paint over the lines. They
        // end at the last row, or at the client's bottom with kLinesToBottom.
        if (style & UMatrixView::kVLines) {
            int32 y = (style & UMatrixView::kLinesToBottom) ? getHeight() : rowTop(rows);
            int32 bottom = std::min(y, update.bottom);
            if (update.top < y) {
                if (doubled && update.left <= 0)
                    vline(port, colors[6], 0, update.top, bottom);
                UColumnList* list = matrixView->getColumnList();
                bool stretch = lastStretches();
                int32 x = 0;
                for (int32 i = 0; list && i < list->getCount(); i++) {
                    UColumn* column = list->getColumnAt(i);
                    if (!column->isVisible())
                        continue;
                    // A stretched last column ends at the grid's edge and gets no line.
                    if (stretch && i == list->getCount() - 1)
                        break;
                    x += column->getWidth();
                    if (x >= update.left) {
                        // The line takes the column's last pixel: widths 50 and 80 give lines at
                        // 49 and 129, and the second lines at 50 and 130.
                        vline(port, colors[5], x - 1, update.top, bottom);
                        if (doubled)
                            vline(port, colors[6], x, update.top, bottom);
                    }
                    if (x > update.right)
                        break;
                }
            }
        }
    }
    UView::drawContent(update);
}

// Repaints one row at once instead of waiting for an update, where that is possible. The focus row
// is clamped first because the test for the edit control compares with it.
void UMatrixClient::redrawRow(int32 row) {
    if (!isOpen() || !matrixView)
        return;
    clampFocusRow();
    URect area = rowRect(row);
    // A row with the edit control in it is left to the normal update rather than painted over
    // directly.
    if (isUpdateDeferred() || (editControl && row == focusRow)) {
        invalidRect(area);
        return;
    }
    uint64 style = matrixView->getStyle();
    // A transparent view has no background of its own to erase with, so the row goes through a
    // window update.
    if (style & UScrollView::kTransparent) {
        invalidRect(area);
        if (UWindow* window = getWindow())
            window->updateNow();
        return;
    }
    UScheme* scheme = schemeOf(this);
    UFont listFont = scheme ? UFont(scheme->getFont(UMatrixView::kListFont)) : UFont();
    bool hlines = (style & UMatrixView::kHLines) != 0;
    bool doubled = (style & UMatrixView::kDoubleLines) != 0;
    int32 top = area.top;
    int32 fullBottom = area.bottom;
    UDrawPort port(this);
    if (hlines)
        area.bottom -= 1;
    bool selected = matrixView->isRowSelected(row);
    if (!selected) {
        // The old content has to be erased here, which drawContent does not do itself. The view's
        // background brush is preferred to colors[0].
        const UBrush* background = getBackgroundColor();
        port.setBrush(background ? *background : UBrush(colors[0]));
        port.paintRect(area);
        if ((matrixView->getViewFlags() & UMatrixView::kStripes) && (row & 1))
            fill(port, colors[8], area);
    } else {
        fillSelection(port, area, row);
    }
    URect visible;
    // Without a visible rectangle the whole client serves as the limit for the cells.
    if (!getVisibleRect(visible))
        visible = getLocalRect();
    URect savedClip;
    port.getClipRect(savedClip);
    drawRowCells(port, listFont, row, area, visible, true, selected);
    port.setClipRect(savedClip);
    if (hlines) {
        int32 width = getWidth();
        if (doubled) {
            hline(port, colors[5], 0, width, top);
            hline(port, colors[6], 0, width, fullBottom - 1);
        } else {
            hline(port, colors[5], 0, width, fullBottom - 1);
        }
    }
}

// The argument is not needed: the row is redrawn both ways, and drawRowCells asks hasFocus itself
// to choose the mark.
bool UMatrixClient::drawFocus(bool) {
    if (matrixView && (matrixView->getStyle() & UMatrixView::kFocusCell) && focusRow >= 0 &&
        !editControl)
        redrawRow(focusRow);
    return true;
}

// --- Life in a window ------------------------------------------------------------------

void UMatrixClient::attached(UView* parent) {
    UView::attached(parent);
    UMatrixDef* def = definition();
    // The marker stays on the view, so onFirstAttach runs once even if the client is removed and
    // attached again; viewStateChanged follows on every attach.
    if (!find(kWasAttached)) {
        if (def)
            def->onFirstAttach();
        setInt(kWasAttached, 1);
    }
    if (def)
        def->viewStateChanged();
    if (matrixView)
        matrixView->setBackgroundBrush(UBrush(colors[0]));
    // Takes the window's focus only when no other view has it.
    if (UWindow* window = getWindow())
        if (!window->getFocusView())
            window->setFocusView(this);
    if (def)
        def->viewAttached(true);
}

void UMatrixClient::removed(UView* parent) {
    UView::removed(parent);
    if (UMatrixDef* def = definition())
        def->viewAttached(false);
}

void UMatrixClient::onMoved() {
    // A move of the client, such as scrolling, ends the editing unless the style keeps the
    // control; the focus then returns to this view.
    if (editControl && matrixView && !(matrixView->getStyle() & UScrollView::kKeepEditControl))
        removeEditControl(true);
    UView::onMoved();
}

void UMatrixClient::onFocus() {
    UView::onFocus();
    // The edit control is given up before the definition hears of the focus and before the
    // remembered row comes back.
    setEditControl(nullptr, false, true);
    if (UMatrixDef* def = definition())
        def->focusChanged(true);
    restoreRememberedRow();
}

void UMatrixClient::onLooseFocus() {
    UView::onLooseFocus();
    if (UMatrixDef* def = definition())
        def->focusChanged(false);
}

void UMatrixClient::objectUpdated(CmObject* changed, int32 message) {
    if (matrixView && changed == matrixView->getColumnList()) {
        if (isWindowOpen()) {
            // The edited cell may have moved or been hidden by the column change, so editing ends
            // before the repaint. The parent is invalidated too.
            setEditControl(nullptr, false, true);
            if (UView* scrollClient = getParent())
                scrollClient->invalidate();
        }
        invalidate();
        return;
    }
    // The null test matters: with no edit control open, a null sender would otherwise compare
    // equal. A size change of the control does not end the editing.
    if (changed && changed == editControl) {
        // The control's change is taken first; the control goes at the next
        // idle pass.
        if (message != kSizeChangedMessage)
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(static_cast<CmObject*>(this), new FMessage("ResetEditControl"),
                                true);
        return;
    }
    UView::objectUpdated(changed, message);
}

// --- Edit control ---------------------------------------------------------------------

void UMatrixClient::removeEditControl(bool moveFocus) {
    if (!editControl)
        return;
    UView* control = editControl;
    // Cleared before anything else happens, so that a call back into this view during the removal,
    // or from takeFocus below, finds no control and does not remove it twice.
    editControl = nullptr;
    editing = 0;
    // Stops further change messages from the control to this view before it is let go.
    control->detachDependent(this);
    // The child list held the control's reference.
    if (indexOfChild(control) >= 0 && removeView(control))
        control->dropReference();
    if (moveFocus && isOpen())
        takeFocus();
}

}  // namespace Kestrovan
