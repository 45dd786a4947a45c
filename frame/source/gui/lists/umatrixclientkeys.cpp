// The grid's keyboard: Return, Enter, Escape and Command+Space, navigation
// of the focus cell or of the row selection (Shift ranges from the anchor
// row), moving between edited cells, leaving a grid sideways with its row
// height remembered for the neighbour, and type-ahead.
#include <algorithm>

#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/uscale.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Turns key presses on the grid into movement of the focus cell, changes of the row selection or
// the opening of an inline editor. A key runs down a fixed chain: the definition, type-ahead, the
// closing, editing and toggling keys, then one of three navigators chosen by the open edit control
// and the view's styles. The navigators share focusRow and focusColumn; focusColumn holds a column
// number while they step through visible positions, so they convert both ways. When Left or Right
// is stopped at a side edge, the row's screen height goes into a static shared by the grids, and
// restoreRememberedRow turns it back into a row.
enum VirtualKey : uint8 {
    kTab = 2,
    kReturn = 4,
    kEscape = 6,
    kSpace = 7,
    kEnd = 9,
    kHome = 10,
    kLeft = 11,
    kUp = 12,
    kRight = 13,
    kDown = 14,
    kPageUp = 15,
    kPageDown = 16,
    kEnter = 19,
};

// Handed to deferChange when Command+Space has taken rows out of the selection.
constexpr int32 kChanged = 1;

}  // namespace

// --- Helpers ----------------------------------------------------------------------------

int32 UMatrixClient::visiblePosition(int32 number) {
    // A missing list or a negative index from the list ends up as position 0, so callers can step
    // from the result without testing it. It therefore does not tell whether the column is
    // visible.
    UColumnList* list = matrixView ? matrixView->getColumnList() : nullptr;
    int32 position = list ? list->getVisibleIndex(number) : -1;
    return std::max(position, 0);
}

// The way back from visiblePosition, but without its clamping: without a column list the result is
// -1.
int32 UMatrixClient::numberAtVisible(int32 position) {
    UColumnList* list = matrixView ? matrixView->getColumnList() : nullptr;
    return list ? list->getVisibleColumnNumber(position) : -1;
}

// Needs a matrix view, which is not tested here. Both results stay 0 when nothing of the grid is
// visible.
void UMatrixClient::pageRows(int32& first, int32& perPage) {
    URect visible;
    first = 0;
    perPage = 0;
    if (!getVisibleRect(visible))
        return;
    if (UScale* scale = matrixView->getRowScale())
        scale->positionToIndex(visible.top, first);
    int32 height = matrixView->getRowHeight();
    // Rounds down, so a partly visible row does not count: a visible height of 170 with rows of 20
    // gives 8. The test keeps a row height of 0 from dividing.
    perPage = height > 0 ? visible.getHeight() / height : 0;
}

void UMatrixClient::saveFocusRowPosition() {
    // Screen coordinates are used because the grid that reads the value back has its own origin
    // and scroll offset.
    Point point(getBounds().left, rowTop(focusRow));
    localToScreenPoint(point);
    rememberedRowPosition = point.v;
}

// --- Keys -------------------------------------------------------------------------------

bool UMatrixClient::onKeyUp(const UKeyCode& key) {
    return matrixView ? matrixView->onKeyUp(key) : false;
}

// The definition sees each key first and type-ahead second, so a key taken by either never reaches
// navigation. The result is true when the key was used.
bool UMatrixClient::onKeyDown(const UKeyCode& key) {
    UMatrixDef* def = definition();
    if (def && def->onKeyDown(key))
        return true;
    if (keySelector && keySelector->addKey(key))
        return true;
    // Passing a key on: the base handling pages the matrix view.
    auto passOn = [&] { return UView::onKeyDown(key); };
    if (!matrixView)
        return passOn();
    const uint8 vk = key.virtualKey;
    const uint8 modifiers = key.modifiers;
    const uint32 viewFlags = matrixView->getViewFlags();
    const bool close = matrixView->hasStyle(UMatrixView::kClose);

    if (vk == kReturn || vk == kEnter) {
        // In a view with the close style, Return and Enter end the window and never open an
        // editor.
        if (close) {
            closeWindowWithTag(1);
            return true;
        }
        UColumnList* list = matrixView->getColumnList();
        // editCell is reached only with a focus cell that lies inside the rows and columns.
        // Otherwise the key is reported as unused and does not go to the base handling.
        if (!matrixView->hasStyle(UMatrixView::kFocusCell) || !def || !list || focusRow < 0 ||
            focusRow >= matrixView->getRowCount() || focusColumn < 0 ||
            focusColumn >= list->getCount())
            return false;
        URect cell;
        calcCellRect(visiblePosition(focusColumn), focusRow, cell);
        return def->editCell(cell, focusColumn, focusRow, true);
    }
    if (vk == kSpace && modifiers == UKeyCode::kCommand) {
        if (!(viewFlags & UMatrixView::kToggle))
            return passOn();
        if (!matrixView->isRowSelected(focusRow)) {
            // Selecting the focus row first clears the other rows if only one may be selected or
            // the view asks for it. The change is deferred once after the loop, and only if a row
            // was really cleared.
            if (matrixView->hasStyle(UMatrixView::kExclusive) ||
                (viewFlags & UMatrixView::kToggleClears)) {
                bool any = false;
                // Deselecting must not move the focus: the row is kept here and written back after
                // the loop, before it is selected.
                int32 keep = focusRow;
                for (int32 row = 0; row < matrixView->getRowCount(); row++)
                    if (matrixView->isRowSelected(row)) {
                        matrixView->deselectRow(row);
                        any = true;
                    }
                focusRow = keep;
                if (any)
                    matrixView->deferChange(kChanged);
            }
            matrixView->selectRow(focusRow);
        } else {
            int32 keep = focusRow;
            matrixView->deselectRow(focusRow);
            focusRow = keep;
            redrawRow(focusRow);
            matrixView->deferChange(kChanged);
        }
        scrollToCell(-1, focusRow);
        return true;
    }
    if (vk == kEscape) {
        if (!close)
            return passOn();
        closeWindowWithTag(-1);
        return true;
    }
    // From here on only plain keys and Shift alone count. Command+Space has to be handled above
    // this test or it would be passed on.
    if (modifiers != 0 && modifiers != UKeyCode::kShift)
        return passOn();
    // While an edit control is open, Left and Right are not navigation keys and go to the base
    // handling.
    bool navigation = vk == kTab || vk == kUp || vk == kDown || vk == kPageUp || vk == kPageDown ||
                      vk == kHome || vk == kEnd || (!editControl && (vk == kLeft || vk == kRight));
    if (!navigation)
        return passOn();
    // The navigators rely on this test: they use row count - 1 as the last row, which needs at
    // least one row. In an empty grid Left and Right are reported as unused if wrapping is off on
    // their side; the other navigation keys are swallowed.
    if (matrixView->getRowCount() <= 0) {
        if (vk == kLeft)
            return !(viewFlags & UMatrixView::kNoLeftWrap);
        if (vk == kRight)
            return !(viewFlags & UMatrixView::kNoRightWrap);
        return true;
    }
    if (editControl)
        return navigateEditing(key);
    // In toggle mode the keys move only the focus cell even if rows can be selected, because there
    // the selection is changed by Command+Space.
    if (!matrixView->hasStyle(UMatrixView::kSelect) || (viewFlags & UMatrixView::kToggle)) {
        if (!matrixView->hasStyle(UMatrixView::kFocusCell))
            return passOn();
        return navigateFocusCell(key);
    }
    return navigateRows(key);
}

// Closes the open editor and steps in the key's direction until the definition agrees to edit a
// cell. If none does, the key still counts as used and the grid is left without an edit control.
bool UMatrixClient::navigateEditing(const UKeyCode& key) {
    setEditControl(nullptr, false, true);
    if (isOpen())
        takeFocus();
    UMatrixDef* def = definition();
    UColumnList* list = matrixView->getColumnList();
    const int32 n = matrixView->getRowCount();
    const int32 k = list ? list->getCount() : 0;
    const int32 startRow = focusRow, startColumn = focusColumn;
    int32 j = visiblePosition(focusColumn), r = focusRow;
    int32 first = 0, perPage = 0;
    // Measured once, before any scrolling. A page key whose target cell is refused therefore
    // computes the same row again, and the loop ends.
    pageRows(first, perPage);
    for (;;) {
        int32 lastJ = j, lastR = r;
        switch (key.virtualKey) {
            case kDown:
                if (r < n - 1)
                    r++;
                break;
            case kUp:
                if (r > 0)
                    r--;
                break;
            case kPageUp:
                if (r != 0)
                    r = std::max(first + 1 - perPage, 0);
                break;
            case kPageDown:
                if (r != n - 1)
                    r = std::min(first + perPage, n - 1);
                break;
            default:
                // Tab runs through the cells in reading order: with 3 columns it goes from
                // position 2 of row 4 to position 0 of row 5, and Shift takes the same way back.
                if (!(key.modifiers & UKeyCode::kShift)) {
                    if (j < k - 1)
                        j++;
                    else if (r < n - 1) {
                        j = 0;
                        r++;
                    }
                } else {
                    if (j >= 1)
                        j--;
                    else if (r > 0) {
                        j = k - 1;
                        r--;
                    }
                }
                break;
        }
        // No step was possible, so the first or last cell is reached or a page key repeats itself.
        // The focus fields go back to where they started.
        if (j == lastJ && r == lastR) {
            focusRow = startRow;
            focusColumn = startColumn;
            return true;
        }
        int32 number = numberAtVisible(j);
        if (number == startColumn && r == focusRow)
            return true;
        focusColumn = number;
        // In a selecting view the selection moves along with the edited row. Otherwise only the
        // focus marking moves, and focusRow is set before both rows are redrawn so that the old
        // one is painted without it.
        if (r != focusRow) {
            if (!matrixView->hasStyle(UMatrixView::kSelect)) {
                if (matrixView->hasStyle(UMatrixView::kFocusCell)) {
                    int32 old = focusRow;
                    focusRow = r;
                    redrawRow(old);
                    redrawRow(r);
                }
            } else {
                matrixView->deselectRow(focusRow);
                matrixView->selectRow(r);
            }
        }
        focusRow = r;
        // Scroll before taking the rect and opening the editor: calcCellRect fails for a cell
        // outside the visible width, and scrolling can end inline editing.
        scrollToCell(j, r);
        URect cell;
        calcCellRect(j, r, cell);
        if (def && def->editCell(cell, focusColumn, r, true))
            return true;
    }
}

// Steps in the key's direction over cells the definition refuses and stops at the first it
// accepts. It needs at least one row. The focus may start at -1; Down then leads to row 0.
bool UMatrixClient::navigateFocusCell(const UKeyCode& key) {
    UMatrixDef* def = definition();
    UColumnList* list = matrixView->getColumnList();
    const int32 n = matrixView->getRowCount();
    const int32 k = list ? list->getCount() : 0;
    const uint32 viewFlags = matrixView->getViewFlags();
    const int32 startRow = focusRow, startColumn = focusColumn;
    int32 r = focusRow, j = visiblePosition(focusColumn);
    int32 first = 0, perPage = 0;
    pageRows(first, perPage);
    bool stopped = false;
    int32 lastR = r, lastJ = j;
    for (;;) {
        switch (key.virtualKey) {
            case kEnd:
                r = n - 1;
                break;
            case kHome:
                r = 0;
                break;
            case kUp:
                r--;
                break;
            case kDown:
                r++;
                break;
            case kPageUp:
                r = std::max(first + 1 - perPage, 0);
                break;
            case kPageDown:
                r = first + perPage >= n ? n - 1 : first + perPage;
                break;
            case kLeft:
                // Left of the first column the focus goes to the last column of the row above:
                // with 4 columns, from position 0 of row 5 to position 3 of row 4. With wrapping
                // off, or in a grid of a single column, it stays at 0.
                if (--j < 0) {
                    if (viewFlags & UMatrixView::kNoLeftWrap) {
                        j = 0;
                        stopped = true;
                    } else if (r > 0 && k >= 2) {
                        r--;
                        j = k - 1;
                    } else
                        j = 0;
                }
                break;
            case kRight:
                if (++j >= k) {
                    if (viewFlags & UMatrixView::kNoRightWrap) {
                        j = k - 1;
                        stopped = true;
                    } else if (r < n - 1 && k >= 2) {
                        r++;
                        j = 0;
                    } else
                        j = k - 1;
                }
                break;
            default:
                return false;
        }
        // The inner max keeps the upper bound at 0 when there are no columns, as clamp needs
        // bounds in order.
        j = std::clamp(j, 0, std::max(k - 1, 0));
        r = std::clamp(r, 0, n - 1);
        // After clamping nothing has moved, so no acceptable cell is left in this direction. Home,
        // End and the page keys come here on their second round, since they compute the same row
        // again. The starting cell is put back, also for the row height saved below.
        if (r == lastR && j == lastJ) {
            focusRow = startRow;
            focusColumn = startColumn;
            break;
        }
        if (r == startRow && numberAtVisible(j) == startColumn) {
            focusRow = startRow;
            focusColumn = startColumn;
            break;
        }
        lastR = r;
        lastJ = j;
        focusRow = r;
        focusColumn = numberAtVisible(j);
        // The focus fields already name the candidate while the definition is asked. Scrolling and
        // redrawing wait for its consent, so skipped cells are never painted as focused.
        if (!def || def->canFocusCell(focusColumn, r)) {
            scrollToCell(j, r);
            if (startRow >= 0)
                redrawRow(startRow);
            if (r != startRow)
                redrawRow(r);
            break;
        }
    }
    // Returning false reports the key as unused, after the row height has been stored for the grid
    // that takes the focus next.
    if (stopped) {
        saveFocusRowPosition();
        return false;
    }
    return true;
}

// Moves the selection, not just the focus. The vertical keys compute a target row, which is then
// selected alone or, with Shift, as a range from the anchor; Left and Right change only the focus
// column.
bool UMatrixClient::navigateRows(const UKeyCode& key) {
    UMatrixDef* def = definition();
    UColumnList* list = matrixView->getColumnList();
    const int32 n = matrixView->getRowCount();
    const int32 k = list ? list->getCount() : 0;
    const uint32 viewFlags = matrixView->getViewFlags();
    const bool shift = (key.modifiers & UKeyCode::kShift) != 0;
    int32 firstSelected = -1, lastSelected = -1;
    for (int32 row = 0; row < n; row++)
        if (matrixView->isRowSelected(row)) {
            if (firstSelected < 0)
                firstSelected = row;
            lastSelected = row;
        }
    // The end away from the anchor is the one that moves. With rows 3 to 6 selected and anchor 3,
    // Down aims at row 7; with anchor 6, Up aims at row 2.
    int32 movingEnd = firstSelected == anchorRow ? lastSelected : firstSelected;
    int32 first = 0, perPage = 0;
    pageRows(first, perPage);
    // Stays -1 when there is nowhere to go, for example Home with row 0 already selected. The
    // selection is then left alone and the focus row is only scrolled into view.
    int32 target = -1;
    bool stopped = false;
    switch (key.virtualKey) {
        case kUp:
            if (firstSelected < 0)
                target = 0;
            else if (movingEnd > 0)
                target = movingEnd - 1;
            break;
        case kDown:
            if (firstSelected < 0)
                target = 0;
            else if (movingEnd < n - 1)
                target = movingEnd + 1;
            break;
        case kHome:
            if (!matrixView->isRowSelected(0))
                target = 0;
            break;
        case kEnd:
            if (!matrixView->isRowSelected(n - 1))
                target = n - 1;
            break;
        case kPageUp:
            target = std::max(first + 1 - perPage, 0);
            break;
        case kPageDown:
            target = std::min(first + perPage, n - 1);
            break;
        case kLeft:
        case kRight: {
            int32 j = visiblePosition(focusColumn), was = j;
            if (key.virtualKey == kLeft) {
                // Unlike in navigateFocusCell, wrapping stays in the same row: with 4 columns,
                // Left from position 0 leads to position 3. With wrapping off the position stays 0
                // and the key is reported as unused.
                if (--j < 0) {
                    j = (viewFlags & UMatrixView::kNoLeftWrap) ? 0 : k - 1;
                    stopped = (viewFlags & UMatrixView::kNoLeftWrap) != 0;
                }
            } else if (++j >= k) {
                j = (viewFlags & UMatrixView::kNoRightWrap) ? k - 1 : 0;
                stopped = (viewFlags & UMatrixView::kNoRightWrap) != 0;
            }
            if (j != was) {
                focusColumn = numberAtVisible(j);
                if (def)
                    def->canFocusCell(focusColumn, focusRow);
                redrawRow(focusRow);
            }
            scrollToCell(visiblePosition(focusColumn), focusRow);
            if (stopped) {
                saveFocusRowPosition();
                return false;
            }
            return true;
        }
        default:
            return UView::onKeyDown(key);
    }
    if (target >= 0) {
        // Taken before the selection calls below and written back after the range is built, so
        // that successive Shift steps grow or shrink from the same row.
        int32 anchor = anchorRow;
        if (target != focusRow) {
            focusRow = target;
            if (def)
                def->cellFocused(focusRow, -1, false);
        }
        // The definition hears of a new row before the selection changes.
        if (!matrixView->isRowSelected(target) && def)
            def->willSelectRow(target);
        if (!shift || matrixView->hasStyle(UMatrixView::kExclusive))
            matrixView->deselectAll();
        if (shift && anchor >= 0) {
            // The anchor may lie on either side: anchor 5 and target 2 give rows 2 to 5. Only rows
            // whose state differs are touched, so the rest of the range is not selected anew.
            int32 low = std::min(anchor, target), high = std::max(anchor, target);
            for (int32 row = 0; row < n; row++) {
                bool inside = row >= low && row <= high;
                if (inside && !matrixView->isRowSelected(row))
                    matrixView->selectRow(row);
                else if (!inside && matrixView->isRowSelected(row))
                    matrixView->deselectRow(row);
            }
            anchorRow = anchor;
        } else
            matrixView->selectRow(target);
        focusRow = target;
    }
    scrollToCell(visiblePosition(focusColumn), focusRow);
    return true;
}

// --- Focus from a neighbour -------------------------------------------------------------

void UMatrixClient::restoreRememberedRow() {
    if (rememberedRowPosition == -1 || !matrixView ||
        !(matrixView->getViewFlags() & (UMatrixView::kNoLeftWrap | UMatrixView::kNoRightWrap)))
        return;
    Point point(0, rememberedRowPosition);
    // The value is used up at once, even if no row is found below, so a later call does not jump
    // to an old height.
    rememberedRowPosition = -1;
    screenToLocalPoint(point);
    int32 row = -1;
    if (UScale* scale = matrixView->getRowScale())
        scale->positionToIndex(point.v, row);
    const int32 n = matrixView->getRowCount();
    const uint32 viewFlags = matrixView->getViewFlags();
    // No row at that height: a toggle view with rows falls back to row 0, others keep their focus
    // and selection.
    if (row < 0) {
        if (!(viewFlags & UMatrixView::kToggle) || n <= 0)
            return;
        row = 0;
    }
    if (row >= n)
        row = n - 1;
    // Catches the empty grid, where cutting the row to n - 1 has just produced -1.
    if (row < 0)
        return;
    if (matrixView->hasStyle(UMatrixView::kSelect) && !(viewFlags & UMatrixView::kToggle)) {
        if (!matrixView->isRowSelected(row))
            if (UMatrixDef* def = definition())
                def->willSelectRow(row);
        matrixView->deselectAll();
        matrixView->selectRow(row);
    }
    focusRow = row;
    scrollToCell(visiblePosition(focusColumn), row);
    redrawRow(row);
}

// --- Type-ahead -------------------------------------------------------------------------

bool UMatrixClient::getFirstItem(int32& index, void*, String& text) {
    if (!matrixView || matrixView->getRowCount() <= 0)
        return false;
    // Starts at the first selected row, or at row 0 when nothing is selected.
    index = std::max(matrixView->getFirstSelectedRow(), 0);
    UMatrixDef* def = definition();
    return def && def->getRowText(index, text);
}

bool UMatrixClient::getNextItem(int32& index, void*, String& text) {
    if (!matrixView || matrixView->getRowCount() <= 0)
        return false;
    // After the last row comes row 0 again, so the end of the list is never reported and the
    // caller must notice when it has been round.
    index = index + 1 >= matrixView->getRowCount() ? 0 : index + 1;
    UMatrixDef* def = definition();
    return def && def->getRowText(index, text);
}

void UMatrixClient::selectItem(int32 index, void*) {
    // Tested before anything is deselected, so an index out of range leaves the selection as it
    // is.
    if (!matrixView || index < 0 || index >= matrixView->getRowCount())
        return;
    matrixView->deselectAll();
    scrollToCell(0, index);
    matrixView->selectRow(index);
}

}  // namespace Kestrovan
