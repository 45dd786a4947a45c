// The folder viewer's drawing, mouse and keys, and the moves of its cell
// editor.
#include <algorithm>
#include <cstring>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gfolderviewer.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeviewerinput.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/uscrollview.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/upen.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Colour numbers count from 1, so 2 reads colors[1]; a number of 0 would index before the array.
// Without an informer the result is the colour built from 0.
UColor folderStyleColor(GTreeInformer* informer, int32 number) {
    return informer ? informer->getStyle().colors[number - 1] : UColor(int32(0));
}

bool isText(const FString& text, const char* expected) {
    const char* chars = text.chars8();
    return chars && std::strcmp(chars, expected) == 0;
}

void deliverQueuedChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(true))
        handler->deliverDeferredChanges(nullptr);
}

}  // namespace

// --- Drawing ---------------------------------------------------------------------------------

void GFolderViewer::drawContent(const URect& region) {
    {
        UDrawPort port(this);
        if (!hasStyle(kTransparent) && informer) {
            port.setBrush(*informer->getStyle().getBrush());
            port.paintRect(region);
        }
        drawColumnLines(region);
        drawRowLines(region);
        // The iterator may be null, and then no rows are drawn; otherwise it is deleted here. y
        // counts from the top of the view, so rows above the region are still walked, just not
        // drawn.
        if (GTreeIterator* walk = newRowIterator()) {
            const int32 rightLimit = std::min(getWidth(), region.right);
            int32 y = 0;
            while (!walk->isDone()) {
                GTreeEntry* entry = walk->next();
                // With rows of 20 and region.top at 50, the rows at 0 and 20 are skipped and the
                // one at 40 is the first drawn, since 40 + 20 > 50.
                if (y + rowHeight > region.top)
                    drawRow(port, entry, y, rightLimit, false);
                if (y - rowHeight > region.bottom)
                    break;
                y += rowHeight;
            }
            delete walk;
        }
    }
    GTreeDrawStyle::highlightedDrawing = false;
    UView::drawContent(region);
}

// Draws the highlight, then the cells, then the focus frame. The clip is changed on the way, so
// the caller's is saved first and restored at the end. highlightedDrawing is static state, so it
// is set or cleared before a cell is drawn and cleared again on leaving.
void GFolderViewer::drawRow(UDrawPort& port, GTreeEntry* entry, int32 y, int32 rightLimit,
                            bool plain) {
    URect saved;
    port.getClipRect(saved);
    URect rowRect(0, y, rightLimit, y + rowHeight);
    port.setClipRect(rowRect);
    const int32 row = getRowAt(y);
    GTreeSelection* selection = getTreeSelection();
    const bool fullWidth = (viewerFlags & kFullWidthHighlight) != 0;
    if (!plain && fullWidth && selection && selection->holdsEntry(entry)) {
        GTreeDrawStyle::highlightedDrawing = true;
        port.setBrush(UBrush(folderStyleColor(informer, 2)));
        port.paintRect(URect(0, y, getWidth(), y + rowHeight));
    } else {
        GTreeDrawStyle::highlightedDrawing = false;
    }
    if (!columnList || columnList->getCount() < 2) {
        URect whole(0, y, getWidth(), y + rowHeight);
        port.setClipRect(whole);
        rowRect.left = leftMargin;
        const int32 drawn = drawEntryTitle(port, rowRect, entry, plain, false);
        // The title's result moves the start of the informer's part: a leftMargin of 4 and 60
        // drawn give 64, and the gap of 11 added below makes it 75.
        rowRect.left = leftMargin + drawn;
        if (entry == focusEntry && hasFocus()) {
            port.setPen(UPen(folderStyleColor(informer, 1)));
            port.frameRect(whole);
        }
        rowRect.left += 11;
        if (informer)
            informer->drawCell(entry, port, rowRect, -1, row);
    } else {
        const int32 treeColumn = informer ? informer->getTreeColumn() : 0;
        int32 x = 0;
        for (int32 i = 0; i < columnList->getCount(); i++) {
            UColumn* column = columnList->getColumnAt(i);
            if (!column->isVisible())
                continue;
            if (x > rightLimit)
                break;
            const int32 number = column->getNumber();
            // The cell ends one short of its column: at x = 0 with a width of 100 it reaches 99,
            // while the next column starts at 100.
            URect cell(x, y, x + column->getWidth() - 1, y + rowHeight);
            port.setClipRect(cell);
            // An open editor draws itself in place of the cell. It is found by its column and by
            // the row that onMouseDown stored in pendingClickRow.
            if (editControl && number == editColumn && row == pendingClickRow) {
                editControl->drawRect(cell);
            } else if (number == treeColumn) {
                bool drawn = false;
                // The informer may draw the tree column itself. An icon of width 16 becomes 19
                // with its gap, and the content then starts at x + leftMargin + 19; without an
                // icon it starts at x, with no margin.
                if (entry->getData() && informer) {
                    int32 icon = getIconWidth(entry);
                    int32 left = x;
                    if (icon > 0) {
                        icon += 3;
                        left += leftMargin;
                    }
                    drawn = informer->drawCell(
                        entry, port, URect(left + icon, y, cell.right, y + rowHeight), number, row);
                    if (drawn && icon > 0)
                        drawEntryIcon(port, UPoint(left, y), entry);
                }
                if (!drawn) {
                    URect titleRect = cell;
                    titleRect.left += leftMargin;
                    drawEntryTitle(port, titleRect, entry, plain || !fullWidth, false);
                }
            } else if (informer) {
                informer->drawCell(entry, port, cell, number, row);
            }
            // Among several columns only one cell is framed: editColumn serves as the focus column
            // too, and stepIntoOrOut moves it.
            if (entry == focusEntry && hasFocus() && number == editColumn) {
                port.setPen(UPen(folderStyleColor(informer, 1)));
                port.frameRect(cell);
            }
            x += column->getWidth();
        }
    }
    GTreeDrawStyle::highlightedDrawing = false;
    port.setClipRect(saved);
}

// --- Mouse -----------------------------------------------------------------------------------

URect GFolderViewer::columnCell(int32 column, const URect& rowRect) {
    URect cell(0, rowRect.top, getWidth(), rowRect.bottom);
    int32 left = 0, right = 0;
    if (columnList && columnList->getColumnExtent(column, left, right)) {
        cell.left = left;
        cell.right = right;
    }
    return cell;
}

// A click passes through stages, and most can end it: base class, selection with Shift or Command,
// a pending cell, drag, plain selection, message to the window, cell action, rename, reveal in the
// master. The open editor is closed right after the first, so no later stage meets it.
bool GFolderViewer::onMouseDown(const Point& where) {
    if (UView::onMouseDown(where))
        return true;
    setEditControl(nullptr);
    const UPoint point(where.h, where.v);
    const uint32 modifiers = TreeViewerInput::modifiers();
    if (modifiers & (UKeyCode::kShift | UKeyCode::kCommand)) {
        trackSelection(point, false);
        return true;
    }
    GTreeSelection* selection = getTreeSelection();
    GTreeRowInfo info;
    info.row = getRowAt(point.v);
    // The pending row is forgotten whichever way the test goes. If the one selected entry is on
    // another row, the click ends here: with 3 pending and row 5 selected, this click does nothing
    // more, and the next one passes because the value is then -1.
    if (selection && selection->getCount() == 1 && pendingClickRow >= 0) {
        const int32 selectedRow = rowOfEntry(selection->getFirstEntry());
        const int32 pending = pendingClickRow;
        pendingClickRow = -1;
        if (selectedRow >= 0 && selectedRow != pending)
            return true;
    }
    URect rowRect;
    if (info.row < 0 || !locateRow(info) || !getRowRect(info, rowRect))
        return true;
    GTreeEntry* entry = info.entry;
    const uint32 informerFlags = informer ? informer->getFlags() : 0;
    const bool renaming = !(informerFlags & GTreeInformer::kNoRenaming);
    // Where renaming is allowed only the icon counts as a hit, which leaves the title to the
    // rename further down. Where it is not, the whole row is a hit.
    URect hitArea = rowRect;
    if (renaming)
        hitArea.right = hitArea.left + getIconWidth(entry);
    const bool hit = hitArea.containsPoint(where) || hasStyle(kDragAnywhere);
    const bool wasSelected = selection && selection->holdsEntry(entry);
    if (hit && entry->hasFlag(GTreeEntry::kMayDrag) &&
        !(informerFlags & GTreeInformer::kNoMoving)) {
        // Selecting comes before the drag, so startDrag runs after the selection has been changed.
        // An entry already selected skips this and leaves the selection as it stands.
        if (!wasSelected)
            selectRow(info, rowRect, true);
        if (TreeViewerInput::detectDrag()) {
            startDrag();
            return true;
        }
    }
    if (trackSelection(point, false))
        return true;
    const bool doubleClick = TreeViewerInput::isDoubleClick();
    if (hasStyle(kReturnToWindow) && doubleClick) {
        sendValueToWindow(kOpenTag);
        return true;
    }
    bool dbl = false;
    if (!(informerFlags & GTreeInformer::kNoCellEditing) && informer) {
        const int32 treeColumn = informer->getTreeColumn();
        int32 col = 0;
        if (columnList) {
            col = columnList->getColumnNumberAt(point.h);
            if (col < 0)
                col = treeColumn;
        }
        dbl = doubleClick && ((col == treeColumn && hit) || hasStyle(kDragAnywhere));
        GTreeEntry* parent = entry->getParentEntry();
        if (parent && parent->hasFlag(GTreeEntry::kLoaded)) {
            // Clearing the entry makes locateRow go by the row number again, so the code below
            // works with whatever entry holds that row after the tracking above. wasSelected still
            // describes the moment before it.
            info.entry = nullptr;
            if (!locateRow(info))
                return true;
            entry = info.entry;
        }
        if (entry->getData() && (!hasStyle(kDragAnywhere) || wasSelected || dbl)) {
            URect cell = columnCell(col, rowRect);
            // Set before the call because the informer is handed this viewer and can look at them
            // while it handles the click. They are not reset when it declines.
            editEntry = entry;
            editColumn = col;
            editMode = -1;
            const int32 icon = getIconWidth(entry);
            if (col == treeColumn && icon > 0)
                cell.left = rowRect.left + 3 + icon;
            // The last argument tells how the cell was reached: 1 for a double click, 0 for a
            // single click or openFocusEntry, 2 for a move by moveEditCell.
            if (informer->onEntryClick(entry, cell, col, this, dbl ? 1 : 0)) {
                pendingClickRow = info.row;
                return true;
            }
        }
    }
    if (renaming && !hit && (!hasStyle(kDragAnywhere) || wasSelected) &&
        rowRect.containsPoint(where) && startRename(entry, rowRect))
        return true;
    if (dbl && entry->hasFlag(GTreeEntry::kMayHaveChildren))
        revealInMaster(entry);
    return true;
}

// Scrolls the master to the entry and selects it there. Nothing is selected without a master, or
// if the entry has no row in it even after its parent was expanded.
void GFolderViewer::revealInMaster(GTreeEntry* entry) {
    GTree* tree = getTree();
    if (!master || !entry || !tree)
        return;
    GTreeEntry* parent = entry->getParentEntry();
    // An entry under a closed parent has no row to select, so the parent is expanded first,
    // provided the master shows it. updateSize has to come before the entry's row is looked up
    // below.
    if (parent && !parent->hasFlag(GTreeEntry::kExpanded) && master->rowOfEntry(parent) >= 0) {
        tree->setExpanded(parent, true);
        master->updateSize(true, true);
        master->redraw();
    }
    GTreeRowInfo info;
    info.entry = entry;
    URect rect;
    if (master->getEntryRowRect(info, rect)) {
        master->scrollToRow(info.row);
        master->selectRow(info, rect, true);
    }
}

// --- Keys and the cell editor --------------------------------------------------------------

bool GFolderViewer::openFocusEntry() {
    // The keyboard's way into a cell: the informer is asked first, then a rename is tried in the
    // tree column, then the entry is shown in the master. A rename attempt counts as handled
    // whatever startRename returns.
    const uint32 informerFlags = informer ? informer->getFlags() : 0;
    GTreeRowInfo info;
    info.entry = focusEntry;
    URect rowRect;
    // This test covers renaming as well, so kNoCellEditing or an open editor leads straight to the
    // master.
    if (!editControl && informer && !(informerFlags & GTreeInformer::kNoCellEditing) &&
        focusEntry && getEntryRowRect(info, rowRect)) {
        URect cell = columnList ? columnCell(editColumn, rowRect) : rowRect;
        editEntry = focusEntry;
        if (informer->onEntryClick(focusEntry, cell, editColumn, this, 0))
            return true;
        if (editColumn == informer->getTreeColumn() &&
            !(informerFlags & GTreeInformer::kNoRenaming)) {
            startRename(focusEntry, rowRect);
            return true;
        }
    }
    if (focusEntry && focusEntry->hasFlag(GTreeEntry::kMayHaveChildren)) {
        revealInMaster(focusEntry);
        return true;
    }
    return false;
}

// Moves the focus cell sideways and over the edge of the row. With four visible columns, left from
// index 0 gives index 3 plus an Up key, and right from index 3 gives index 0 plus a Down key. With
// one column the index stays and only the key is sent.
void GFolderViewer::stepIntoOrOut(bool left) {
    if (editControl || !columnList || !focusEntry)
        return;
    const int32 count = columnList->countVisibleColumns();
    if (count <= 0)
        return;
    const int32 index = columnList->getVisibleIndex(editColumn);
    int32 next = 0;
    uint8 follow = 0;
    if (left) {
        next = index - 1;
        if (index <= 0) {
            next = count - 1;
            follow = kUpArrowKey;
        }
    } else {
        next = index + 1;
        if (index >= count - 1) {
            next = 0;
            follow = kDownArrowKey;
        }
    }
    const int32 number = columnList->getVisibleColumnNumber(next);
    if (number != editColumn) {
        editColumn = number;
        redrawEntry(focusEntry);
        scrollColumnIntoView(next);
    }
    if (follow)
        GTreeViewerBase::onKeyDown(UKeyCode(0, follow, 0));
}

bool GFolderViewer::onKeyDown(const UKeyCode& key) {
    const uint8 virtualKey = key.virtualKey;
    const bool moving = virtualKey == kTabKey || virtualKey == kUpArrowKey ||
                        virtualKey == kDownArrowKey || virtualKey == kPageUpKey ||
                        virtualKey == kPageDownKey;
    if (moving && editControl) {
        const uint32 before = style;
        style |= kMovingEditor;
        setEditControl(nullptr);
        // Changes queued while the editor closed are delivered before the next cell is chosen, so
        // that the move works with the rows as they are afterwards.
        deliverQueuedChanges();
        int32 direction = 1;
        switch (virtualKey) {
            case kDownArrowKey:
                direction = 3;
                break;
            case kUpArrowKey:
                direction = 2;
                break;
            case kPageUpKey:
                direction = 4;
                break;
            case kPageDownKey:
                direction = 5;
                break;
            default:
                direction = (key.modifiers & UKeyCode::kShift) ? 0 : 1;
                break;
        }
        moveEditCell(direction);
        // Only this bit gets its former value back; other style bits changed during the move are
        // kept.
        style = (style & ~uint32(kMovingEditor)) | (before & kMovingEditor);
        return true;
    }
    if (virtualKey == kTabKey)
        return false;
    return GTreeViewerBase::onKeyDown(key);
}

// Looks for the next cell that accepts an editor, starting at the focus entry and editColumn and
// wrapping at the edges. When a cell declines, the one after it in the same direction is tried.
// Focus, editColumn and scroll position move along, so they may have changed even if no editor
// opens.
void GFolderViewer::moveEditCell(int32 direction) {
    GTreeRowInfo info;
    info.entry = focusEntry;
    URect rowRect;
    if (!focusEntry || !getEntryRowRect(info, rowRect))
        return;
    const int32 columns = columnList ? std::max(1, columnList->countVisibleColumns()) : 1;
    const int32 startColumn = editColumn;
    int32 k = columnList ? std::max(0, columnList->getVisibleIndex(editColumn)) : 0;
    int32 row = info.row;
    const int32 lastRow = countRows() - 1;
    const uint32 informerFlags = informer ? informer->getFlags() : 0;
    // Each cell is tried once at most.
    for (int32 tries = columns * (lastRow + 1); tries > 0; tries--) {
        int32 newK = k, newRow = row;
        switch (direction) {
            case 0:
                // With 3 columns and 5 rows, going back from column 0 of row 0 leads to column 2
                // of row 4; going forward from there leads to the start again.
                if (--newK < 0) {
                    newK = columns - 1;
                    newRow = row > 0 ? row - 1 : lastRow;
                }
                break;
            case 1:
                if (++newK >= columns) {
                    newK = 0;
                    newRow = row < lastRow ? row + 1 : 0;
                }
                break;
            case 2:
                newRow = row > 0 ? row - 1 : lastRow;
                break;
            case 3:
                newRow = row < lastRow ? row + 1 : 0;
                break;
            case 4:
            case 5:
                break;
            default:
                return;
        }
        // The step led back to the same cell, as with one column and one row, so there is nothing
        // to try.
        if (newK == k && newRow == row) {
            editColumn = startColumn;
            return;
        }
        // Later moves start from focusEntry, so the focus has to reach the new row before its cell
        // is tried.
        if (newRow != row) {
            GTreeRowInfo target;
            target.row = newRow;
            if (!locateRow(target))
                return;
            focusRow(target, true, true);
        }
        // Taken over before the cell is tried: if it declines, the next pass goes on from here.
        k = newK;
        row = newRow;
        editColumn = columnList ? columnList->getVisibleColumnNumber(k) : 0;
        if (!scrollColumnIntoView(k))
            return;
        // The row is looked up afresh because scrolling may just have delivered queued changes
        // that altered the rows.
        GTreeRowInfo cellRow;
        cellRow.row = row;
        URect cellRowRect;
        if (!locateRow(cellRow) || !getRowRect(cellRow, cellRowRect))
            return;
        editEntry = cellRow.entry;
        URect cell = columnCell(editColumn, cellRowRect);
        if (!(informerFlags & GTreeInformer::kNoCellEditing) && informer &&
            informer->onEntryClick(cellRow.entry, cell, editColumn, this, 2))
            return;
        if (informer && editColumn == informer->getTreeColumn() &&
            !(informerFlags & GTreeInformer::kNoRenaming)) {
            URect renameRect = cell;
            renameRect.left += leftMargin;
            if (startRename(cellRow.entry, renameRect))
                return;
        }
    }
}

// True means that the column fits the visible width, not that anything scrolled. With 0 to 300
// visible, a column from 200 to 320 sets the value to 200 and returns true, as 120 <= 300. A false
// result makes moveEditCell give up.
bool GFolderViewer::scrollColumnIntoView(int32 visibleIndex) {
    if (!columnList)
        return true;
    int32 left = 0, right = 0;
    if (!columnList->getColumnExtentAt(visibleIndex, left, right))
        return false;
    URect visible;
    getVisibleRect(visible);
    if ((left < visible.left || right > visible.right) && getParent()) {
        UView* scroller = findScrollView();
        if (scroller && scroller->isOfClass(UScrollView::kClassName, true))
            if (UValue* horizontal = static_cast<UScrollView*>(scroller)->getHorizontalValue()) {
                horizontal->setValue(left);
                deliverQueuedChanges();
            }
    }
    return right - left <= visible.getWidth();
}

bool GFolderViewer::scrollRowIntoView(int32 row) {
    UView* scroller = findScrollView();
    if (!scroller || !scroller->isOfClass(UScrollView::kClassName, true))
        return false;
    const int32 top = getRowTop(row), bottom = top + rowHeight;
    URect visible;
    getVisibleRect(visible);
    // The vertical value can be set from the row's own top only if this viewer is the content view
    // itself. Otherwise the general scrolling takes over with a band one row high.
    if (static_cast<UScrollView*>(scroller)->getContentView() != this) {
        URect band(visible.left, top, visible.right, bottom);
        return scrollRectIntoView(band, false);
    }
    auto* scrollView = static_cast<UScrollView*>(scroller);
    UValue* vertical = scrollView->getVerticalValue();
    if (!vertical)
        return false;
    // Scrolls no further than needed. With 100 to 200 visible and rows of 20, a row at 80 gives
    // target 80, a row at 190 gives 210 - 100 = 110, and a row at 150 needs nothing. A row taller
    // than the visible part is aligned at its top.
    int32 target = 0;
    if (top < visible.top || rowHeight > visible.getHeight())
        target = top;
    else if (bottom > visible.bottom)
        target = bottom - visible.getHeight();
    else
        return false;
    // The scroll value counts in units: a target of 80 with a unit of 20 is stored as 4. Without a
    // positive unit the target is used as it is.
    const int32 unit = scrollView->getVerticalUnit();
    if (unit > 0)
        target /= unit;
    // Reading the value back shows whether the target had an effect; if not, the redraw is
    // skipped.
    const int32 before = vertical->getValue();
    vertical->setValue(target);
    if (vertical->getValue() == before)
        return false;
    if (UWindow* window = getWindow())
        window->updateNow();
    return true;
}

// For Select All in the Edit category, Interpret selects everything and returns 1, while
// CanInterpret is passed to GViewer. A message whose Action is missing or no GAction goes to
// GViewer too, past GTreeViewerBase. Other actions and messages go to GTreeViewerBase.
int32 GFolderViewer::handleMessage(FMessage& message) {
    const bool interpret = message.isMessage("Interpret");
    if (interpret || message.isMessage("CanInterpret")) {
        CmObject* object = message.getObject("Action");
        if (!object || !object->isOfClass(GAction::kClassName, true))
            return GViewer::handleMessage(message);
        auto* action = static_cast<GAction*>(object);
        if (isText(action->getCategory(), "Edit") && isText(action->getName(), "Select All")) {
            if (!interpret)
                return GViewer::handleMessage(message);
            selectAll(true);
            return 1;
        }
    }
    return GTreeViewerBase::handleMessage(message);
}

}  // namespace Kestrovan
