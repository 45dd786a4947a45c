// The tree viewers' mouse and keyboard: selecting clicks and the selection
// drag, expand boxes, cell clicks and double clicks, hover, arrow keys and
// type-ahead, and the in-place editor of titles and cells.
#include "edit/treeviewer/gtreeviewerinput.h"

#include <algorithm>
#include <vector>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreecommands.h"
#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeviewer.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/utextedit.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/values/uvalue.h"
#include "gui/views/urubberband.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

TranslatedString newFolderName{u"New Folder", {}};
TranslatedString createFolderTitle{u"Create Folder", {}};

constexpr uint32 kShift = UKeyCode::kShift;
constexpr uint32 kCommand = UKeyCode::kCommand;
constexpr uint32 kControl = UKeyCode::kControl;

// The in-place editor is being opened or closed (a nested call does
// nothing), and the tag of the next one (-1000 down to -9999, then again).
bool editorGuard = false;
int32 nextEditTag = -1000;

// Hands out the current tag and then steps the counter. The first call gives -1000, the second
// -1001, and the call after the one that gave -9999 starts again at -1000, so 9000 editors pass
// before a tag repeats.
int32 takeEditTag() {
    int32 tag = nextEditTag;
    nextEditTag = nextEditTag <= -9999 ? -1000 : nextEditTag - 1;
    return tag;
}

}  // namespace

// --- Mouse ---------------------------------------------------------------------------------

bool GTreeViewer::onMouseDown(const Point& where) {
    if (UView::onMouseDown(where))
        return true;
    // The calls below run callbacks, drags and window messages that may drop other references to
    // this viewer. The local struct gives the reference back on whichever return path is taken, so
    // new early returns need no extra care.
    addReference();
    struct Release {
        GTreeViewer* viewer;
        ~Release() { viewer->dropReference(); }
    } release{this};
    const UPoint point(where.h, where.v);
    // An open editor is closed before any hit testing, because closing reports its value to the
    // informer with editEntry and editColumn, and a click further down overwrites both.
    setEditControl(nullptr);
    const uint32 modifiers = TreeViewerInput::modifiers();
    const uint32 informerFlags = informer ? informer->getFlags() : 0;
    // kForcedDrag wins over the informer's kNoMoving; without an informer the flags are 0 and
    // dragging is allowed.
    const bool mayDrag = hasStyle(kForcedDrag) || !(informerFlags & GTreeInformer::kNoMoving);
    bool dragging = false;
    if (hasStyle(kMultiSelect) && (modifiers & (kShift | kCommand))) {
        // The drag test runs only when dragModifier is also held. The result goes to
        // trackSelection, which then leaves an already selected entry selected, so that it can be
        // part of the drag; without a drag the click ends here.
        dragging = (modifiers & dragModifier) && mayDrag && TreeViewerInput::detectDrag();
        trackSelection(point, dragging);
        if (!dragging)
            return true;
    }
    GTreeRowInfo info;
    URect rowRect;
    // A click that hits no row clears the focus and the selection and is reported as unhandled.
    if (!locateRowAt(point, info) || !getRowRect(info, rowRect)) {
        focusEntry = nullptr;
        selectAll(false);
        return false;
    }
    if (clickExpandBox(point, info))
        return true;
    int32 column = 0;
    if (columnList) {
        column = columnList->getColumnNumberAt(point.h);
        // A negative number means the point lies in no column. The click then counts for column 0
        // with kLastColumnLine, and otherwise for the last visible column.
        if (column < 0)
            column =
                hasStyle(kLastColumnLine)
                    ? 0
                    : columnList->getVisibleColumnNumber(columnList->countVisibleColumns() - 1);
    }
    URect titleRect = rowRect;
    titleRect.left += getIconWidth(info.entry);
    // A column that cannot be selected goes straight to the cell, with multiple false so that
    // cellClick leaves the selection as it was.
    if (informer && !informer->canSelect(column))
        return cellClick(info, rowRect, column, true, false);
    GTreeSelection* selection = getTreeSelection();
    // Read before anything below changes the selection, so it tells whether the row was selected
    // when the button went down. That is why a first click selects and a later click on the title
    // can rename.
    const bool selected = selection && selection->holdsEntry(info.entry);
    if (info.entry->hasFlag(GTreeEntry::kMayDrag) && mayDrag &&
        (rowRect.containsPoint(point) || hasStyle(kDragAnywhere))) {
        // An unselected row is selected before the drag is detected, so the selection already
        // holds it when startDrag runs.
        if (!selected)
            selectRow(info, rowRect, true);
        if (dragging || TreeViewerInput::detectDrag()) {
            startDrag();
            return true;
        }
    }
    // True from trackSelection means the click is finished, for instance because the pointer ended
    // on another row. Only a press that ends on the row where it began goes on to the double click
    // and cell handling.
    if (!selected && trackSelection(point, false))
        return true;
    if (hasStyle(kReturnToWindow) && TreeViewerInput::isDoubleClick()) {
        sendValueToWindow(kOpenTag);
        return true;
    }
    // Selecting may have run callbacks that changed the tree. Under a loaded parent the row is
    // therefore looked up again by its number, which refreshes both entry and rectangle, and the
    // click ends if that row is gone.
    GTreeEntry* parent = info.entry->getParentEntry();
    if (parent && parent->hasFlag(GTreeEntry::kLoaded)) {
        GTreeRowInfo again;
        again.row = info.row;
        if (!locateRow(again))
            return true;
        info = again;
        getRowRect(info, rowRect);
    }
    if (!selected || !titleRect.containsPoint(point))
        return cellClick(info, rowRect, column, true, hasStyle(kMultiSelect));
    // With two or more entries selected, a click on the title of one of them narrows the selection
    // to that entry instead of renaming it. The selection pointer cannot be null here, since
    // selected is true.
    if ((informerFlags & GTreeInformer::kReselectOnClick) && selection->getCount() >= 2) {
        selectRow(info, rowRect, true);
        return true;
    }
    if (!(informerFlags & GTreeInformer::kNoRenaming))
        return startRename(info.entry, rowRect);
    // Renaming is forbidden here. Passing recheck as false makes cellClick offer the cell to the
    // informer even under kNoCellEditing.
    return cellClick(info, rowRect, column, false, hasStyle(kMultiSelect));
}

// Tries three things in turn: the informer's onEntryClick, opening or closing the focused entry on
// a double click in the tree column, and, if neither applied and multiple is set, selecting the
// row. A single click in the tree column skips the informer when cell editing is open to it,
// because that column needs a double click.
bool GTreeViewer::cellClick(const GTreeRowInfo& info, const URect& rowRect, int32 column,
                            bool recheck, bool multiple) {
    const uint32 informerFlags = informer ? informer->getFlags() : 0;
    const int32 treeColumn = informer ? informer->getTreeColumn() : 0;
    const bool doubleClick = TreeViewerInput::isDoubleClick();
    bool applied = false;
    if (!recheck || !(informerFlags & GTreeInformer::kNoCellEditing)) {
        if (column != treeColumn || doubleClick) {
            URect cell = rowRect;
            int32 left = 0, right = 0;
            if (columnList && columnList->getColumnExtent(column, left, right))
                cell.left = left, cell.right = right;
            // Set before onEntryClick, because the informer may open an editor on this viewer from
            // inside that call, and closing that editor later reports to editEntry and editColumn.
            editColumn = column;
            editMode = -1;
            editEntry = info.entry;
            applied = informer && informer->onEntryClick(info.entry, cell, column, this,
                                                         column == treeColumn ? 1 : 0);
            if (!applied && doubleClick && info.entry == focusEntry && column == treeColumn)
                applied = toggleFocusEntry();
        }
    } else if (doubleClick && info.entry == focusEntry && column == treeColumn) {
        applied = toggleFocusEntry();
    }
    if (!applied && multiple && (!informer || informer->canSelect(column)))
        selectRow(info, rowRect, true);
    return true;
}

void GTreeViewerBase::selectClickAt(const UPoint& point) {
    GTreeRowInfo info;
    URect rect;
    if (locateRowAt(point, info) && getRowRect(info, rect))
        selectRow(info, rect, true);
}

// Unlike the base version, a point outside the rows clears focus and selection, and a hit is also
// reported with sendEntrySelected when the viewer has kReportsSelection.
void GTreeViewer::selectClickAt(const UPoint& point) {
    GTreeRowInfo info;
    URect rect;
    if (!locateRowAt(point, info) || !getRowRect(info, rect)) {
        focusEntry = nullptr;
        selectAll(false);
        return;
    }
    selectRow(info, rect, true);
    if (viewerFlags & kReportsSelection)
        sendEntrySelected(info.entry);
}

// Selects from a press until the buttons are released. It returns true when the caller has nothing
// more to do: there is no selection or no row, Command or Control toggled one row, or the pointer
// ended on a row other than the clicked one. False means the press stayed on, or came back to, its
// first row.
bool GTreeViewerBase::trackSelection(const UPoint& point, bool dragging) {
    GTreeRowInfo clicked;
    URect clickedRect;
    GTreeSelection* selection = getTreeSelection();
    if (!selection || !locateRowAt(point, clicked))
        return true;
    getRowRect(clicked, clickedRect);
    if (columnList) {
        int32 column = columnList->getColumnNumberAt(point.h);
        if (column >= 0)
            editColumn = column;
    }
    const bool multiple = hasStyle(kMultiSelect);
    const uint32 modifiers = TreeViewerInput::modifiers();
    // Command or Control switches one row and does not follow the pointer. A row that is already
    // held keeps its place when a drag is starting; otherwise it is taken out.
    if (multiple && (modifiers & (kCommand | kControl))) {
        if (!selection->holdsEntry(clicked.entry)) {
            focusEntry = clicked.entry;
            selectRow(clicked, clickedRect, false);
            if (viewerFlags & kReportsSelection)
                sendEntrySelected(clicked.entry);
        } else {
            focusEntry = clicked.entry;
            if (!dragging)
                deselectRow(clicked, clickedRect);
        }
        redraw();
        return true;
    }
    const bool free = informer && (informer->getFlags() & GTreeInformer::kFreeSelections);
    // A range covers only rows at the clicked row's depth unless the informer sets
    // kFreeSelections. For example, with a clicked row at depth 2, rows at depth 1 or 3 inside the
    // range are passed over.
    auto eligible = [&](const GTreeRowInfo& info) { return free || info.depth == clicked.depth; };
    URubberBand* band = nullptr;
    if (hasStyle(kRubberSelect) && isWindowOpen()) {
        band = new URubberBand(this, URect(point.h, point.v, point.h, point.v), point,
                               URubberBand::kSelection);
        band->show();
    }
    int32 anchor = clicked.row;
    int32 previous = -1;
    int32 previousColumn = editColumn;
    // Marks, by row number, the rows of a Shift range that were selected before the click. It
    // stays empty for a drag without Shift, hence the size test where it is read.
    std::vector<bool> before;
    UPoint mouse = point;
    GTreeRowInfo current = clicked;
    bool first = true;
    auto rowInfo = [&](int32 row, GTreeRowInfo& info, URect& rect) {
        // Starts from an empty info, so that locateRow works from the row number and not from an
        // entry left over from an earlier pass.
        info = GTreeRowInfo();
        info.row = row;
        return locateRow(info) && getRowRect(info, rect);
    };
    for (;;) {
        // The selection is worked on when the pointer reaches a different row. Because previous
        // starts at -1, the first pass runs for the clicked row.
        if (current.row != previous) {
            if (!multiple) {
                URect rect;
                if (getRowRect(current, rect))
                    selectRow(current, rect, true);
            } else if (first && !(modifiers & kShift)) {
                URect rect;
                if (getRowRect(current, rect))
                    selectRow(current, rect, true);
                if (viewerFlags & kReportsSelection)
                    sendEntrySelected(current.entry);
            } else if (first) {
                // A Shift click extends from the row of the first selected entry, or from the
                // clicked row if there is none. With the anchor at row 2 and a click on row 5,
                // eligible rows 2 to 5 end up selected and the others are removed.
                int32 firstRow = rowOfEntry(selection->getFirstEntry());
                anchor = firstRow >= 0 ? firstRow : clicked.row;
                const int32 rows = countRows();
                before.assign(size_t(std::max(rows, 0)), false);
                // Notifications stay off while the range is rebuilt row by row; focus and redraw
                // are settled before they are switched on again.
                selection->setNotify(false);
                const int32 low = std::min(anchor, clicked.row),
                            high = std::max(anchor, clicked.row);
                for (int32 row = 0; row < rows; row++) {
                    GTreeRowInfo info;
                    URect rect;
                    if (!rowInfo(row, info, rect))
                        continue;
                    const bool held = selection->holdsEntry(info.entry);
                    if (row >= low && row <= high && eligible(info)) {
                        if (held)
                            before[size_t(row)] = true;
                        else
                            selection->add(info.entry);
                    } else if (held) {
                        selection->remove(info.entry);
                    }
                }
                focusEntry = clicked.entry;
                redraw();
                selection->setNotify(true);
            } else {
                // Only rows between the previous and the current pointer row can change state.
                // With anchor 3, previous 7 and current 5, rows 5 to 7 are visited: 5 stays, while
                // 6 and 7 are removed unless marked in before. If the pointer jumps from 7 to 1,
                // rows 1 to 3 are added and 4 to 7 removed.
                const int32 from = std::min(previous, current.row);
                const int32 to = std::max(previous, current.row);
                const int32 low = std::min(anchor, current.row),
                            high = std::max(anchor, current.row);
                for (int32 row = from; row <= to; row++) {
                    GTreeRowInfo info;
                    URect rect;
                    if (!rowInfo(row, info, rect))
                        continue;
                    const bool inside = row >= low && row <= high;
                    const bool held = selection->holdsEntry(info.entry);
                    if (inside && eligible(info) && !held) {
                        focusEntry = info.entry;
                        selection->add(info.entry);
                        redrawRow(info);
                    } else if (!inside && held &&
                               !(size_t(row) < before.size() && before[size_t(row)])) {
                        selection->remove(info.entry);
                        redrawRow(info);
                    }
                }
            }
            previous = current.row;
            // The pointer stayed on its row but moved to another column, so the focused row is
            // drawn again for the new editColumn.
            first = false;
        } else if (columnList && editColumn != previousColumn && current.entry == focusEntry) {
            redrawRow(current);
        }
        previousColumn = editColumn;
        // The order matters: trackEvents is called only while a button is held and tracking is
        // allowed, and a false result from it ends the loop like a release.
        if (hasStyle(kClickWithoutTracking) || TreeViewerInput::heldButtons() == 0 ||
            !TreeViewerInput::trackEvents())
            break;
        if (!getMousePosition(mouse))
            break;
        URect visible;
        getVisibleRect(visible);
        if (!visible.containsPoint(mouse)) {
            // The band is hidden while the view scrolls, so that it is not on screen while the
            // contents move beneath it.
            if (band)
                band->hide();
            scrollPointIntoView(mouse);
            if (band)
                band->show();
        }
        if (band)
            band->track(mouse);
        GTreeRowInfo moved;
        // Where the pointer hits no row, the last row reached stays current, and the selection
        // does not collapse.
        if (locateRowAt(mouse, moved))
            current = moved;
        if (columnList) {
            int32 column = columnList->getColumnNumberAt(mouse.h);
            if (column >= 0)
                editColumn = column;
        }
    }
    if (band) {
        band->hide();
        band->dropReference();
    }
    return current.row != clicked.row;
}

// Returns true when the click was on the box, whether the informer took it or the entry was
// toggled. The root level, kAlwaysExpanded viewers and entries without children have no box;
// leaves count as children only with kShowLeaves.
bool GTreeViewerBase::clickExpandBox(const UPoint& point, const GTreeRowInfo& info) {
    GTree* tree = getTree();
    GTreeEntry* entry = info.entry;
    if (!tree || !entry || info.depth == 0 || hasStyle(kAlwaysExpanded) ||
        !tree->hasChildren(entry, !hasStyle(kShowLeaves)))
        return false;
    URect box;
    // The box is computed from the entry's depth, enlarged by 2 on each side to make it easier to
    // hit, and then moved to where the tree column begins. With a left margin of 4 and an indent
    // of 16, an entry at depth 2 starts at 36 before that shift.
    getExpandBoxRect(UPoint(leftMargin + info.depth * indent, getRowTop(info.row)), box);
    box.inset(-2);
    box.offset(getTreeColumnOffset(), 0);
    if (!box.containsPoint(point))
        return false;
    if (informer && informer->onExpandBoxClick(entry))
        return true;
    const bool expanded = entry->hasFlag(GTreeEntry::kExpanded);
    // The entry has children but no descendants are counted yet, so expanding may first have to
    // load them; the wait cursor covers that case.
    const bool wait = !expanded && entry->countDescendants(false) == 0;
    if (wait)
        TreeViewerInput::setWaitCursor(true);
    // Collapsing hides the descendants. If the focus is among them, focus, opened entry and
    // selection move up to the collapsing entry first, so that none is left on a hidden row.
    if (expanded && focusEntry && entry->isDescendant(focusEntry, true)) {
        if (GTreeSelection* selection = getTreeSelection())
            selection->removeAll();
        focusEntry = entry;
        if (openedEntry)
            tree->setOpened(openedEntry, false);
        openedEntry = entry;
        tree->setOpened(entry, true);
        if (GTreeSelection* selection = getTreeSelection())
            selection->add(entry);
        signalChange(1);
    }
    tree->setExpanded(entry, !expanded);
    updateSize(true, true);
    redraw();
    if (wait)
        TreeViewerInput::setWaitCursor(false);
    return true;
}

bool GTreeViewerBase::clickExpandBoxAtPoint(const UPoint& point) {
    GTreeRowInfo info;
    return locateRowAt(point, info) && clickExpandBox(point, info);
}

bool GTreeViewerBase::onMouseMove(const Point& where) {
    if (hasStyle(kMouseOver) && informer) {
        const UPoint point(where.h, where.v);
        GTreeRowInfo info;
        const bool hit = locateRowAt(point, info);
        int32 column = columnList ? columnList->getColumnNumberAt(point.h) : -1;
        informer->mouseOverCell(hit ? info.entry : nullptr, getRowAt(point.v), column);
    }
    // With an open editor the move is reported as unhandled, although the informer has already
    // been told of it.
    return editControl == nullptr;
}

bool GTreeViewerBase::onMouseExit(const Point&) {
    if (hasStyle(kMouseOver) && informer)
        informer->mouseOverCell(nullptr, -1, -1);
    return true;
}

// --- Keys ------------------------------------------------------------------------------------

bool GTreeViewerBase::onKeyDown(const UKeyCode& key) {
    // The type-ahead selector sees the key first, and a key it takes does not reach the navigation
    // below.
    if (keySelector && keySelector->addKey(key))
        return true;
    const uint8 virtualKey = key.virtualKey;
    const uint8 modifiers = key.modifiers;
    auto focusFirstRow = [this]() {
        GTreeRowInfo info;
        info.row = 0;
        if (!locateRow(info))
            return false;
        focusRow(info, true, true);
        return true;
    };
    if ((virtualKey == kLeftArrowKey || virtualKey == kRightArrowKey) && modifiers == 0) {
        if (!focusEntry)
            return focusFirstRow();
        stepIntoOrOut(virtualKey == kLeftArrowKey);
        return true;
    }
    if (modifiers == 0 && (key.isEqual(UKeyCode(u'+')) || key.isEqual(UKeyCode(u'-')))) {
        if (focusEntry)
            expandOrCollapseFocus(key.isEqual(UKeyCode(u'+')));
        return true;
    }
    if ((virtualKey == kEndKey || virtualKey == kHomeKey) && modifiers == 0) {
        GTreeIterator* walk = newRowIterator();
        if (!walk || walk->isDone()) {
            delete walk;
            return false;
        }
        GTreeRowInfo info;
        if (virtualKey == kEndKey) {
            // last() places the walk at its end, so the step back yields the final row's entry.
            // Only the entry is filled in here; locateRow finds its row afterwards.
            walk->last();
            info.entry = walk->previous();
        } else {
            info.entry = walk->next();
        }
        delete walk;
        if (info.entry != focusEntry && locateRow(info))
            focusRow(info, true, true);
        return true;
    }
    const bool vertical = virtualKey == kUpArrowKey || virtualKey == kDownArrowKey ||
                          virtualKey == kPageUpKey || virtualKey == kPageDownKey;
    if (!vertical) {
        if (virtualKey == kReturnKey || virtualKey == kEnterKey) {
            // The value is sent to the window, yet the key is still reported as unhandled.
            if (hasStyle(kReturnToWindow)) {
                sendValueToWindow(kOpenTag);
                return false;
            }
            return focusEntry ? openFocusEntry() : false;
        }
        if (virtualKey == kEscapeKey) {
            UWindow* window = getWindow();
            if (window && window->isOfClass("UPopupWindow", true)) {
                window->closeWindow();
                return true;
            }
            return false;
        }
        return focusEntry && informer ? informer->onKey(focusEntry, this, int32(key.toInt()))
                                      : false;
    }
    const bool extend = (modifiers & (kShift | kCommand)) != 0;
    // Arrows and page keys work plain or with Shift or Command. A key with only other modifiers is
    // refused, and extending needs kMultiSelect.
    if (modifiers != 0 && !extend)
        return false;
    if (extend && !hasStyle(kMultiSelect))
        return false;
    setEditControl(nullptr);
    if (!focusEntry)
        return focusFirstRow();
    const int32 rows = countRows();
    const int32 focus = rowOfEntry(focusEntry);
    URect visible;
    getVisibleRect(visible);
    // A page is the number of whole rows in view, at least one: a height of 200 with rows of 18
    // gives 11. Arrow keys use the same arithmetic with a step of 1.
    const int32 page = (virtualKey == kPageUpKey || virtualKey == kPageDownKey)
                           ? std::max(visible.getHeight() / rowHeight, 1)
                           : 1;
    const bool down = virtualKey == kDownArrowKey || virtualKey == kPageDownKey;
    if (modifiers == 0) {
        int32 target = down ? focus + page : focus - page;
        // The inner max keeps the upper bound at 0 for an empty tree, because std::clamp requires
        // it not to be below the lower one. With 5 rows, focus 3 and a page of 11, the target 14
        // becomes row 4.
        target = std::clamp(target, 0, std::max(rows - 1, 0));
        GTreeRowInfo info;
        info.row = target;
        if (focus >= 0 && locateRow(info))
            focusRow(info, true, true);
        return true;
    }
    // Command without Shift moves the focus by one row for the arrows and adds or removes nothing
    // here; page keys just redraw.
    if (!(modifiers & kShift)) {
        if (virtualKey == kUpArrowKey || virtualKey == kDownArrowKey) {
            GTreeRowInfo info;
            info.row = std::clamp(down ? focus + 1 : focus - 1, 0, std::max(rows - 1, 0));
            if (locateRow(info))
                setFocusEntry(info.entry, false, false, false);
            focusEntry = info.entry ? info.entry : focusEntry;
        }
        redraw();
        return true;
    }
    GTreeSelection* selection = getTreeSelection();
    if (!selection)
        return true;
    const int32 anchor = rowOfEntry(selection->getFirstEntry());
    const int32 end = rowOfEntry(selection->getLastEntry());
    if (anchor < 0 || end < 0) {
        redraw();
        return true;
    }
    GTreeRowInfo info;
    URect rect;
    if (virtualKey == kPageUpKey || virtualKey == kPageDownKey) {
        info.row = end;
        if (locateRow(info) && getRowRect(info, rect))
            selectRow(info, rect, false);
        redraw();
        return true;
    }
    // The first selected entry is the fixed end and the last one the moving end. With the anchor
    // at 2 and the end at 5, Down adds row 6, while Up takes out row 5 and puts the focus on row
    // 4. With the anchor below the end row the directions swap.
    const bool grows = down ? anchor <= end : anchor >= end;
    if (grows) {
        info.row = down ? end + 1 : end - 1;
        if (info.row >= 0 && info.row < rows && locateRow(info) && getRowRect(info, rect)) {
            scrollToRow(info.row);
            selectRow(info, rect, false);
        }
    } else {
        info.row = end;
        if (locateRow(info) && getRowRect(info, rect)) {
            scrollToRow(info.row);
            deselectRow(info, rect);
            GTreeRowInfo next;
            next.row = down ? end + 1 : end - 1;
            if (locateRow(next))
                focusEntry = next.entry;
        }
    }
    redraw();
    return true;
}

// Offers column 0 of the focused entry to the informer, then tries to rename it, and finally
// toggles it. kNoCellEditing skips both the offer and the rename.
bool GTreeViewer::openFocusEntry() {
    const uint32 informerFlags = informer ? informer->getFlags() : 0;
    if (!focusEntry)
        return false;
    if (!(informerFlags & GTreeInformer::kNoCellEditing)) {
        editEntry = focusEntry;
        editColumn = 0;
        editMode = -1;
        GTreeRowInfo info;
        info.entry = focusEntry;
        URect rect;
        getEntryRowRect(info, rect);
        URect cell = rect;
        int32 left = 0, right = 0;
        if (columnList && columnList->getColumnExtent(0, left, right))
            cell.left = left, cell.right = right;
        if (informer && informer->onEntryClick(focusEntry, cell, 0, this, 0))
            return true;
        if (!(informerFlags & GTreeInformer::kNoRenaming) && startRename(focusEntry, rect))
            return true;
    }
    // Neither taken nor renamed: the entry opens or closes.
    return toggleFocusEntry();
}

// --- Type-ahead ----------------------------------------------------------------------------

bool GTreeViewerBase::restartKeyWalk(GTreeIterator* walk, int32& index, String& text) {
    // Goes back to the top of the rows, stepping over the root when it is hidden, and makes the
    // entry found there item 0. It leaves keyEntry null if there are no rows.
    walk->reset();
    if (hasStyle(kHideRoot) && !walk->isDone())
        walk->next();
    index = 0;
    keyEntry = walk->isDone() ? nullptr : walk->next();
    if (!keyEntry)
        return false;
    text = getTree()->getEntryTitle(keyEntry);
    return !text.isEmpty();
}

bool GTreeViewerBase::getFirstKeyItem(String& text, int32& index, GTreeIterator*& walk) {
    walk = getTree() ? newRowIterator() : nullptr;
    keyEntry = nullptr;
    if (!walk || walk->isDone()) {
        delete walk;
        walk = nullptr;
        return false;
    }
    index = 0;
    // The search begins at the focused entry, and index counts the entries passed on the way, so
    // the third entry of the walk gives 2. If the focus is not among the rows, the walk is used up
    // and has to be reset to the top.
    if (focusEntry) {
        while (!walk->isDone()) {
            GTreeEntry* entry = walk->next();
            if (entry == focusEntry) {
                keyEntry = entry;
                text = getTree()->getEntryTitle(entry);
                return !text.isEmpty();
            }
            index++;
        }
    }
    return restartKeyWalk(walk, index, text);
}

bool GTreeViewerBase::getNextKeyItem(int32& index, GTreeIterator* walk, String& text) {
    if (!walk || !getTree())
        return false;
    // At the end the walk starts over from the top, so a search begun in the middle also reaches
    // the rows above it. Nothing here stops it after one round; that is left to the caller.
    if (walk->isDone())
        return restartKeyWalk(walk, index, text);
    keyEntry = walk->next();
    index++;
    text = getTree()->getEntryTitle(keyEntry);
    return !text.isEmpty();
}

// Ends a search and takes ownership of the walk, deleting it whether or not an item was found. A
// negative index leaves the focus where it is.
void GTreeViewerBase::keyItemFound(int32 index, GTreeIterator* walk) {
    if (index >= 0 && walk && keyEntry) {
        GTreeRowInfo info;
        info.entry = keyEntry;
        if (locateRow(info))
            focusRow(info, true, true);
    }
    keyEntry = nullptr;
    delete walk;
}

// The key selector keeps an int32 cookie; the walk stays with the viewer.
bool GTreeViewerBase::getCurrentItem(int32& item, int32& cookie, String& text) {
    // A walk left over from a search that did not reach selectItem is freed here before a new one
    // is made.
    delete keyWalk;
    keyWalk = nullptr;
    cookie = 0;
    return getFirstKeyItem(text, item, keyWalk);
}

bool GTreeViewerBase::getNextItem(int32& item, int32, String& text) {
    return getNextKeyItem(item, keyWalk, text);
}

void GTreeViewerBase::selectItem(int32 item, int32) {
    // The member is cleared before the walk is handed on, because keyItemFound deletes it and
    // getCurrentItem would otherwise delete it a second time.
    GTreeIterator* walk = keyWalk;
    keyWalk = nullptr;
    keyItemFound(item, walk);
}

// --- The in-place editor -----------------------------------------------------------------

void GTreeViewerBase::setEditControl(UControl* control) {
    // Closing and opening call out to the control, the informer and the focus handling, any of
    // which may come back here. The guard keeps such a call from closing the same control twice,
    // but it also means that an editor passed in by that call is not opened.
    if (editorGuard)
        return;
    editorGuard = true;
    UpdateHandler* queue = UpdateHandler::instance(false);
    if (UControl* closing = editControl) {
        UValue* value = closing->getValue();
        // The value may belong to the control, so it is held until the control has been dropped
        // and the last use of the value is past.
        if (value)
            value->addReference();
        if (value && value->isEnabled()) {
            // Makes the control write its pending text into the value before the informer reads
            // it. A disabled value is neither synchronised nor reported.
            FMessage sync("SyncValue");
            closing->handleMessage(sync);
            if (informer)
                informer->cellEdited(editEntry, editColumn, value,
                                     editContext ? *editContext : URect());
        }
        // The frame is read while the control is still in the view, because the area must be
        // redrawn after its removal.
        URect area = closing->getFrame();
        removeView(closing);
        invalidRect(area);
        // Changes still queued for this value are cancelled, so that none is delivered after its
        // editor has gone.
        if (queue && value)
            queue->cancelDeferredChanges(static_cast<FObject*>(value));
        setWantsFocus(true);
        closing->detachDependent(this);
        // Cleared before the reference is dropped, so that the member does not point to a control
        // that may just have been destroyed.
        editControl = nullptr;
        closing->dropReference();
        if (value)
            value->dropReference();
        if (isWindowOpen())
            takeFocus();
    }
    if (control) {
        if (queue && control->getValue())
            queue->cancelDeferredChanges(static_cast<FObject*>(control->getValue()));
        // A text editor takes the tree style's brush and font to match the rows; its justification
        // is set to left only if it has none of its own.
        if (control->isOfClass(UTextDisplay::kClassName, true) && informer) {
            auto* display = static_cast<UTextDisplay*>(control);
            if (display->getJustification() == 0)
                display->setJustification(UTextDisplay::kLeft);
            display->setBackground(*informer->getStyle().getBrush());
            display->setFont(*informer->getStyle().getFont());
        }
        // This is the viewer's own reference, dropped on closing. The caller keeps its own and
        // must release it, as startRename does.
        control->addReference();
        editControl = control;
        addView(control);
        control->setValueTarget(this, takeEditTag());
        control->attachDependent(this);
        if (isWindowOpen())
            control->takeFocus();
        // While the editor is open the viewer does not want the focus itself; closing turns this
        // on again.
        setWantsFocus(false);
    }
    editorGuard = false;
}

bool GTreeViewerBase::startRename(GTreeEntry* entry, const URect& rowRect) {
    GTree* tree = getTree();
    if (!tree || !entry || !entry->hasFlag(GTreeEntry::kMayDrag))
        return false;
    // An entry with data needs the informer's consent, and without an informer it cannot be
    // renamed. An entry without data passes this test.
    if (entry->getData() && (!informer || !informer->canRename(entry->getData())))
        return false;
    String title = tree->getEntryTitle(entry);
    if (!title.chars16() || title.isEmpty())
        return false;
    editEntry = entry;
    editColumn = informer ? informer->getTreeColumn() : 0;
    editMode = -1;
    // The field starts after the icon and is slightly larger than the row. A row from 20,100 to
    // 120,118 with an icon width of 18 gives 36,98 to 125,120.
    URect rect(rowRect.left - 2 + getIconWidth(entry), rowRect.top - 2, rowRect.right + 5,
               rowRect.bottom + 2);
    if (isOfClass("GTreeViewer", false) && columnList) {
        int32 right = rect.right;
        // With fewer than two visible columns the field may reach the right edge of the visible
        // area, otherwise the right edge of column 0. It does not get narrower than the row plus
        // 5.
        if (columnList->countVisibleColumns() < 2) {
            URect visible;
            getVisibleRect(visible);
            right = visible.right;
        } else {
            int32 left = 0;
            columnList->getColumnExtent(0, left, right);
        }
        rect.right = std::max(right, rowRect.right + 5);
    }
    // Keeps short titles editable with a width of at least 60: a field from 36 to 80 is widened to
    // 96.
    rect.right = std::max(rect.right, rect.left + 60);
    auto* editor = new UTextEdit(rect, 3, nullptr, title.chars16(), 0);
    editor->setJustification(UTextDisplay::kLeft);
    // The editor covers the title, whatever width its own text would ask.
    editor->setFrame(rect, false);
    setEditControl(nullptr);
    // The old context may be freed only now, since closing the previous editor passes it to
    // cellEdited.
    delete editContext;
    editContext = new URect(rowRect);
    editMode = kRenameMode;
    editEntry = entry;
    editColumn = informer ? informer->getTreeColumn() : 0;
    if (UValue* value = editor->getValue())
        value->fromString(title.chars16());
    setEditControl(editor);
    editor->dropReference();
    return true;
}

// Needs a row for the entry: a null entry, or one whose row rectangle cannot be found, gives false
// and opens no editor.
bool GTreeViewerBase::renameEntry(GTreeEntry* entry) {
    GTreeRowInfo info;
    info.entry = entry;
    URect rect;
    return entry && getEntryRowRect(info, rect) && startRename(entry, rect);
}

void GTreeViewerBase::insertNewEntry(GTreeEntry* parent) {
    GTree* tree = getTree();
    if (!tree || !parent)
        return;
    auto* command =
        new GTreeInsertCommand(tree, parent, nullptr, TranslatedString::get(newFolderName), false);
    // Holds the command across the action processor's call, because it is asked for the inserted
    // entry afterwards.
    command->addReference();
    GActionProcessor::performTarget(command, TranslatedString::get(createFolderTitle),
                                    getActionProcessor());
    if (GTreeEntry* made = command->getInsertedEntry()) {
        // Pending change messages are delivered now, so that the viewer has taken in the new entry
        // before its row is looked up. Without a row, the entry stays in the tree but is neither
        // focused nor opened for renaming.
        if (UpdateHandler* queue = UpdateHandler::instance(false))
            queue->deliverDeferredChanges(nullptr);
        GTreeRowInfo info;
        info.entry = made;
        if (locateRow(info)) {
            focusRow(info, true, true);
            renameEntry(made);
        }
    }
    command->dropReference();
    command->dropReference();
}

// The viewer takes ownership of the context and deletes it when it is replaced, so callers must
// pass a heap object or null. The open editor is closed first because it still reports with the
// old context, and passing the current pointer again does not free it.
void GTreeViewerBase::setEditContext(URect* context, int32 mode) {
    setEditControl(nullptr);
    if (context != editContext)
        delete editContext;
    editContext = context;
    editMode = mode;
    setEditControl(nullptr);
}

}  // namespace Kestrovan
