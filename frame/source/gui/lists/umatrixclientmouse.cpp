// The grid's answers to the mouse and to messages: clicks and selection,
// the drag selection with auto-scroll, inline editing, double clicks in
// "close" lists, drags and drops, context menus and "Navigate" actions.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "edit/commands/gaction.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ugeometry.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/uscale.h"
#include "gui/values/uvalue.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kLeftButton = 1;
constexpr int32 kRightButton = 4;
// At most one auto-scroll step per this many milliseconds.
constexpr int32 kScrollStepMs = 100;

IPlatformEventHandler* handler() {
    return getPlatformEventHandler();
}

// The buttons of the current event: the controller's, else those the
// platform holds now (left when it cannot tell).
int32 eventButtons() {
    if (UController* controller = UController::peekInstance())
        return controller->getMouseButtons();
    return handler() ? handler()->getMouseButtons() : kLeftButton;
}

// The buttons held now.
int32 heldButtons() {
    return handler() ? handler()->getMouseButtons() : 0;
}

bool isDoubleClick() {
    if (UController* controller = UController::peekInstance())
        return controller->isDoubleClick();
    return handler() && handler()->isDoubleClick();
}

// One idle pass with the pending events; false when the loop must end.
bool flushEvents() {
    if (UController* controller = UController::peekInstance())
        return controller->processPendingEvents() != 0;
    if (!handler())
        return false;
    handler()->trackEvents(IPlatformEventHandler::kTrackingWait);
    return true;
}

// The platform's millisecond clock (a steady clock without a controller).
uint32 ticks() {
    if (UController* controller = UController::peekInstance())
        return controller->getTicks();
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so this clock wraps. Compare two readings only by their
    // difference, as sleepUntil does.
    return uint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleepUntil(uint32 until) {
    // The unsigned difference read as signed stays right across a wrap of the clock: with until =
    // 50 and a clock at 4294967266, which is 30 before the wrap, left is 80. A moment already past
    // gives a negative number and no sleep.
    int32 left = int32(until - ticks());
    if (left <= 0)
        return;
    if (UController* controller = UController::peekInstance())
        controller->sleep(left);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

bool textIs(const String& text, const char* expected) {
    const char* chars = text.chars8();
    // A string without characters matches nothing, not even an empty expected text.
    return chars && std::strcmp(chars, expected) == 0;
}

}  // namespace

// --- Edit control ------------------------------------------------------------------------

void UMatrixClient::setEditControl(UView* control, bool takeFocus, bool full) {
    // Ends the running edit before a new control comes in, so the grid holds one edit control at a
    // time. The grid stops listening to the old control first. With full set, a focused control is
    // then told that it loses the focus while it is still in place, and pending events run once it
    // is gone.
    if (editControl) {
        UView* old = editControl;
        old->detachDependent(this);
        if (full && old->hasFocus())
            old->onLooseFocus();
        removeEditControl(false);
        if (full)
            if (UController* controller = UController::peekInstance())
                controller->processPendingEvents();
    }
    // A null control means editing just ends; the whole grid is redrawn, even if nothing was being
    // edited.
    if (!control) {
        invalidate();
        return;
    }
    editControl = control;
    editing = 1;
    control->attachDependent(this);
    addView(control);
    if (takeFocus && control->isOpen())
        control->takeFocus();
}

// --- Mouse ------------------------------------------------------------------------------

bool UMatrixClient::onMouseDown(const Point& where) {
    // The base class gets the click first. If it takes it, selection, focus and a running edit
    // stay untouched.
    if (UView::onMouseDown(where))
        return true;
    if (!matrixView)
        return false;
    if (matrixView->getFlags() & kDisabled)
        return true;
    UMatrixDef* def = definition();
    int32 column = -1, row = -1;
    URect cell(0, 0, 0, 0);
    if (!cellFromPoint(UPoint(where.h, where.v), &column, &row, &cell)) {
        // A click off the cells still ends editing and tells the definition that no cell has the
        // focus. The definition may then take the click itself, with row -1; if it does, the
        // selection is not cleared.
        setEditControl(nullptr, false, true);
        if (def) {
            def->cellFocused(-1, -1, false);
            if (def->editCell(cell, column, -1, false))
                return true;
        }
        if (matrixView->hasStyle(UMatrixView::kKeepMultipleOnClick) &&
            !matrixView->hasStyle(UMatrixView::kSelectAlways))
            matrixView->deselectAll();
        return false;
    }
    if (def)
        def->cellFocused(row, column, true);
    // Editing ends before the selection changes. This call also runs pending events, so selection
    // state must be read after it, as the code below does.
    setEditControl(nullptr, false, true);

    bool keepMulti = false;
    int32 selectionColumn = matrixView->getSelectionColumn();
    // A selection column of -1 lets a click in any column select. Otherwise clicks in other
    // columns leave the selection alone and may only move the focus cell in the branch further
    // down.
    if (matrixView->hasStyle(UMatrixView::kSelect) &&
        (selectionColumn == -1 || selectionColumn == column)) {
        uint32 modifiers =
            UController::getKeyModifiers() & (UController::kShift | UController::kCommand);
        bool right = eventButtons() == kRightButton;
        bool wasSelected = false, skipPlain = false;
        // Only a row that is already selected gets here. wasSelected keeps the code below from
        // collapsing the selection at once. keepMulti remembers that several rows were selected,
        // so that the collapse to one row can wait until the double click and editCell have had
        // their turn with the whole selection.
        if (matrixView->isRowSelected(row)) {
            if (matrixView->hasStyle(UMatrixView::kKeepMultipleOnClick) ||
                (right && matrixView->hasStyle(UMatrixView::kPlainClickSelectsOne))) {
                wasSelected = true;
                keepMulti = matrixView->getSelection().countSet(BitSet::kAllBits) > 1;
            } else if (right) {
                wasSelected = true;
                skipPlain = true;
            }
        }
        bool exclusive = matrixView->hasStyle(UMatrixView::kExclusive);
        bool selected = matrixView->isRowSelected(row);
        int32 endRow = row;
        if (matrixView->hasStyle(UMatrixView::kPlainClickSelectsOne) && modifiers == 0 &&
            !skipPlain) {
            if (!wasSelected) {
                matrixView->deselectAll();
                matrixView->selectRow(row);
            }
        } else if (matrixView->getViewFlags() & UMatrixView::kToggle) {
            // In toggle mode a click on a selected row only deselects that row. Selecting another
            // row first clears the rest if the list is exclusive, or if kToggleClears is set and
            // Command is not held.
            if (selected)
                matrixView->deselectRow(row);
            else {
                if (exclusive || (!(modifiers & UController::kCommand) &&
                                  (matrixView->getViewFlags() & UMatrixView::kToggleClears)))
                    matrixView->deselectAll();
                matrixView->selectRow(row);
            }
        } else if (modifiers & UController::kCommand) {
            if (selected) {
                // An exclusive list that must always have a selection ignores a Command click on
                // its selected row, which would leave it empty.
                if (!(exclusive && matrixView->hasStyle(UMatrixView::kSelectAlways)))
                    matrixView->deselectRow(row);
            } else {
                if (exclusive)
                    matrixView->deselectAll();
                matrixView->selectRow(row);
            }
        } else {
            // Runs until the buttons are released. It changes endRow, column and cell to those
            // last under the mouse, so the steps below work with the end of the drag, not its
            // start.
            dragSelect(row, wasSelected, modifiers, endRow, column, cell);
        }
        // A drag to another row or a click with Shift or Command ends here: it must not close the
        // window, move the focus cell or start editing.
        if (endRow != row || modifiers != 0)
            return true;
        row = endRow;
    } else if (matrixView->hasStyle(UMatrixView::kFocusCell) &&
               (row != focusRow || column != focusColumn)) {
        // A cell that refuses the focus swallows the click, so it starts no editing either.
        if (def && !def->canFocusCell(column, row))
            return true;
        int32 oldRow = focusRow;
        focusRow = row;
        focusColumn = column;
        // Both rows are redrawn, the old one to lose the focus mark and the new one to gain it; a
        // move within one row needs a single redraw.
        if (oldRow >= 0)
            redrawRow(oldRow);
        if (oldRow != row)
            redrawRow(row);
    }

    // The tail of a plain click.
    if (matrixView->hasStyle(UMatrixView::kClose) && isDoubleClick() && getWindow() &&
        closeWindowWithTag(1))
        return true;
    int32 oldColumn = focusColumn;
    focusRow = row;
    focusColumn = column;
    if (oldColumn != column)
        redrawRow(row);
    // The definition may have put an edit control under the mouse while handling this. The second
    // call of the base handling passes it the same click.
    if (def && def->editCell(cell, column, row, false)) {
        UView::onMouseDown(where);
        return true;
    }
    // The postponed collapse: a plain click on one of several selected rows ends with that row
    // alone, but only if nothing above took the click.
    if (keepMulti) {
        matrixView->deselectAll();
        matrixView->selectRow(row);
    }
    return false;
}

// Tracks the mouse in a loop of its own, selecting rows until the buttons are up. The first pass
// treats the clicked row as a click; later passes extend or shrink the selection between the
// anchor and the row under the mouse. The three reference arguments come in describing the clicked
// cell and leave describing the last one.
void UMatrixClient::dragSelect(int32 clickedRow, bool wasSelected, uint32 modifiers, int32& endRow,
                               int32& endColumn, URect& endCell) {
    UMatrixView* view = matrixView;
    view->setTracking(1);
    UWindow* window = getWindow();
    bool deferredBefore = isUpdateDeferred();
    bool exclusive = view->hasStyle(UMatrixView::kExclusive);
    // -1 marks the first pass, where no row has been left yet.
    int32 previous = -1;
    int32 row = clickedRow;
    uint32 scrolledAt = 0;
    auto select = [view](int32 r) {
        if (!view->isRowSelected(r))
            view->selectRow(r);
    };
    // Rows in the snapshot were selected before a Shift click began, so a shrinking drag leaves
    // them selected.
    auto deselect = [view, this](int32 r) {
        if (view->isRowSelected(r) && !dragSnapshot.test(r))
            view->deselectRow(r);
    };
    for (;;) {
        // Updates are held back while rows change, so that one pass shows as one redraw. They are
        // released further down only if they were not already deferred on entry.
        if (window)
            window->setUpdateDeferred(true);
        bool scrolled = false;
        if (row != previous) {
            if (previous >= 0) {
                // endCell already belongs to the new row. Dragging down asks for a point just
                // below its bottom right corner, dragging up for its top left corner, so the list
                // scrolls in the direction of the drag.
                URect current(endCell);
                Point target = row > previous ? Point(current.right, current.bottom + 2)
                                              : Point(current.left, current.top);
                if (scrollPointIntoView(target)) {
                    scrolled = true;
                    scrolledAt = ticks();
                }
            }
            int32 anchor = anchorRow;
            if (exclusive) {
                if (!view->isRowSelected(row)) {
                    if (previous >= 0)
                        view->deselectRow(previous);
                    else
                        view->deselectAll();
                }
                view->selectRow(row);
            } else if (previous < 0) {
                if ((modifiers & UController::kShift) && anchor >= 0) {
                    // A Shift click selects exactly the rows from anchor to clicked row and drops
                    // those outside. With anchor 3, row 6 and row 5 already selected, rows 4 and 6
                    // are newly selected and 5 goes into the snapshot. Dragging back to row 4 then
                    // deselects 6 but keeps 5.
                    int32 low = std::min(anchor, row), high = std::max(anchor, row);
                    dragSnapshot.setBitCount(uint32(view->getRowCount()));
                    dragSnapshot.clearAll();
                    for (int32 i = 0; i < view->getRowCount(); i++) {
                        if (i >= low && i <= high) {
                            if (view->isRowSelected(i))
                                dragSnapshot.setBit(i);
                            else
                                view->selectRow(i);
                        } else if (view->isRowSelected(i))
                            view->deselectRow(i);
                    }
                    // The selection's own rules may have moved the anchor.
                    anchorRow = anchor;
                } else if (!wasSelected) {
                    view->deselectAll();
                    view->selectRow(row);
                }
            } else {
                bool down = row > previous;
                int32 low = std::min(previous, row), high = std::max(previous, row);
                // The mouse can skip rows between passes, so the whole stretch is walked. Rows the
                // drag moves away from are deselected, rows it reaches are selected, and the
                // anchor itself is left alone. With anchor 5 and a move from 7 to 3, rows 6 and 7
                // are deselected and 3 and 4 selected.
                for (int32 i = low; i <= high; i++) {
                    if (i < anchor) {
                        if (down && i < row)
                            deselect(i);
                        else if (!down && i < previous)
                            select(i);
                    } else if (i > anchor) {
                        if (down && i > previous)
                            select(i);
                        else if (!down && i > row)
                            deselect(i);
                    }
                }
            }
        }
        if (window && !deferredBefore) {
            window->setUpdateDeferred(false);
            window->updateNow();
        }
        // Waits only after a scroll, and counts from the scroll itself: if drawing took 30 ms, 70
        // ms remain. Without this the list would race past the mouse.
        if (scrolled)
            sleepUntil(scrolledAt + kScrollStepMs);
        previous = row;
        UPoint mouse;
        if (getMousePosition(mouse)) {
            int32 c = -1, r = -1;
            URect at;
            // With the mouse off the cells, row and endCell keep their last values, so the next
            // pass changes nothing.
            if (cellFromPoint(mouse, &c, &r, &at)) {
                row = r;
                endColumn = c;
                endCell = at;
            }
        }
        // The buttons are checked before more events are handled. Without a platform handler
        // heldButtons gives 0, and the loop ends after one pass like a simple click.
        if (heldButtons() == 0 || !flushEvents())
            break;
    }
    view->setTracking(0);
    // The snapshot holds for one drag only; kept rows must not carry over into the next.
    dragSnapshot.setBitCount(0);
    endRow = row;
}

bool UMatrixClient::closeWindowWithTag(int32 tag) {
    UWindow* window = getWindow();
    if (!window)
        return false;
    // Tag 1 (OK) reaches a modal dialog and closes a popup; tag -1 (Cancel)
    // reaches any window, as its button would.
    bool modal = window->isOfClass("UModalDialog", true);
    if (tag == 1 && !modal) {
        // For tag 1, a window that is neither modal nor a popup gives false, and onMouseDown goes
        // on with the click as usual.
        if (!window->isOfClass("UPopupWindow", true))
            return false;
        window->postClose();
        return true;
    }
    // This value stands in for the pressed button. It lives on the stack, so it is valid only
    // during the objectUpdated call.
    UValue button;
    button.setTag(tag);
    button.setValue(1);
    window->objectUpdated(&button, 1);
    return true;
}

bool UMatrixClient::onMouseMove(const Point& where) {
    if (!matrixView)
        return false;
    // A disabled view takes the movement without telling the definition.
    if (matrixView->getFlags() & kDisabled)
        return true;
    int32 column = -1, row = -1;
    URect cell;
    if (cellFromPoint(UPoint(where.h, where.v), &column, &row, &cell))
        if (UMatrixDef* def = definition())
            return def->mouseOverCell(column, row);
    return false;
}

// --- Drag and drop ----------------------------------------------------------------------

bool UMatrixClient::onDragEnter(const Point& where, UDragPack* data) {
    // Cleared first, so an answer from an earlier drag cannot survive an early return. onDragOver
    // and onDragLeave reuse this answer instead of asking the definition again.
    dragAnswer = 0;
    UMatrixDef* def = definition();
    if (!def || !matrixView->hasStyle(UMatrixView::kDropTarget))
        return false;
    int32 column = -1, row = -1;
    URect cell;
    if (!cellFromPoint(UPoint(where.h, where.v), &column, &row, &cell))
        column = row = -1;
    dragAnswer = def->dragEnter(data, column, row);
    return dragAnswer != 0;
}

bool UMatrixClient::onDragOver(const Point&, UDragPack*) {
    return matrixView && matrixView->hasStyle(UMatrixView::kDropTarget) && dragAnswer != 0;
}

bool UMatrixClient::onDragLeave(const Point&, UDragPack*) {
    return matrixView && matrixView->hasStyle(UMatrixView::kDropTarget) && dragAnswer != 0;
}

int32 UMatrixClient::onDrop(const Point& where, UDragPack* data) {
    UMatrixDef* def = definition();
    if (!def || !matrixView->hasStyle(UMatrixView::kDropTarget))
        return 0;
    int32 column = -1, row = -1;
    URect cell;
    if (!cellFromPoint(UPoint(where.h, where.v), &column, &row, &cell))
        column = row = -1;
    def->drop(data, column, row);
    // The definition's own result is not used; once the drop has been passed on, the answer is 2.
    return 2;
}

// --- Messages ---------------------------------------------------------------------------

int32 UMatrixClient::handleMessage(FMessage& message) {
    if (message.isMessage("ResetEditControl")) {
        setEditControl(nullptr, false, true);
        return 1;
    }
    if (message.isMessage("RequestFocus")) {
        takeFocus();
        return 1;
    }
    UMatrixDef* def = definition();
    if (message.isMessage("ContextMenu")) {
        auto* where = static_cast<UPoint*>(message.getObject("Where"));
        // The object's class is checked before its coordinates are read, as a message can carry
        // any object under this name.
        if (!where || !where->isOfClass(UPoint::kClassName, true) || !matrixView || !def)
            return 0;
        int32 column = -1, row = -1;
        URect cell;
        if (!cellFromPoint(*where, &column, &row, &cell))
            return 0;
        message.setInt("Column", column);
        message.setInt("Row", row);
        // The point relative to the cell's corner: a click at 130, 45 in a cell starting at 100,
        // 40 gives 30, 5. The message owns both new objects, so they must not be deleted here.
        auto* cellPoint = new UPoint(where->h - cell.left, where->v - cell.top);
        message.setObject("CellPoint", cellPoint, FMessage::kOwn);
        message.setObject("CellRect", new URect(cell), FMessage::kOwn);
        return def->handleMessage(message);
    }
    if (message.isMessage("MenuSelect"))
        return def ? def->handleMessage(message) : 0;
    if (message.isMessage("Interpret")) {
        auto* action = dynamic_cast<GAction*>(message.getObject("Action"));
        if (!action || !textIs(action->getCategory(), "Navigate"))
            return 0;
        // Navigate actions are turned into key presses and sent through onKeyDown, so a command
        // and its key behave alike. An action with another name gives 0.
        static const struct {
            const char* name;
            UKeyCode key;
        } keys[] = {{"Left", UKeyCode(0, 11)},
                    {"Right", UKeyCode(0, 13)},
                    {"Up", UKeyCode(0, 12)},
                    {"Down", UKeyCode(0, 14)},
                    {"Toggle Selection", UKeyCode(u' ', 7, UKeyCode::kCommand)}};
        for (const auto& each : keys)
            if (textIs(action->getName(), each.name))
                return onKeyDown(each.key) ? 1 : 0;
        return 0;
    }
    return 0;
}

}  // namespace Kestrovan
