/*
 * Lends a caller's list view to a temporary popup window and blocks until a cell is chosen or the
 * popup is cancelled. UPopupSelector::popup places the list, opens the window and runs the
 * controller's modal loop, while the window turns mouse and key input into calls on the selector's
 * cell functions. Both work on the same row, column and result variables through pointers, so what
 * the window writes is what popup hands back. The window ends itself by writing the result and
 * then calling onActivate(false).
 */
#include "gui/popups/upopupselector.h"

#include <algorithm>

#include "components/fmessage.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/uscrollview.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ukeycode.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindowshape.h"
#include "storage/imessenger.h"

namespace Kestrovan {

namespace {

// The scroll view that shows the list: the only one among the list's
// descendants, else the list itself when it is one.
void collectScrollViews(UView* view, UScrollView*& found, int32& count) {
    for (UView* child = view->getFirstChild(); child; child = view->getChildAfter(child)) {
        if (child->isOfClass("UScrollView", true)) {
            found = static_cast<UScrollView*>(child);
            count++;
        }
        // The walk goes on after a hit and also inside a found scroll view, because the caller
        // needs the full count.
        collectScrollViews(child, found, count);
    }
}

UScrollView* findListScrollView(UView* listView) {
    UScrollView* found = nullptr;
    int32 count = 0;
    collectScrollViews(listView, found, count);
    // With two or more scroll views, found is merely the last one visited, so it counts only when
    // it is unique. A null result leaves trackSelection without scrolling.
    if (count == 1)
        return found;
    if (listView->isOfClass("UScrollView", true))
        return static_cast<UScrollView*>(listView);
    return nullptr;
}

void tellListener(IMessageReceiver* listener, const char* id, UWindow* window, UView* owner) {
    if (!listener)
        return;
    auto* message = new FMessage(id);
    message->setObject("Window", window, FMessage::kBorrow);
    if (owner)
        message->setObject("Owner", owner, FMessage::kBorrow);
    listener->receiveMessage(message);
    message->dropReference();
}

}  // namespace

// --- UPopupSelector ---------------------------------------------------------------------

UPopupSelector::UPopupSelector(UView* listView, UView* owner, IMessageReceiver* listener)
    : listView(listView), owner(owner), listener(listener) {
    if (owner)
        owner->addReference();
}

UPopupSelector::~UPopupSelector() {
    if (owner)
        owner->dropReference();
}

int32 UPopupSelector::popup(const UPoint& where, int32* row, int32* column, int32 windowStyle) {
    // A nested call made while a popup is open ends here and leaves row and column untouched.
    if (openWindow() || !listView)
        return 0;
    // The list moves to the origin because it becomes a child of the popup window. A list at (40,
    // 60, 240, 360) becomes (0, 0, 200, 300), and with where at (500, 400) popupRect is (500, 400,
    // 700, 700).
    const URect& listFrame = listView->getFrame();
    URect placed(0, 0, listFrame.getWidth(), listFrame.getHeight());
    listView->setFrame(placed, false);
    Rect popupRect(where.h, where.v, where.h + placed.getWidth(), where.v + placed.getHeight());
    UDesktop* desktop = UDesktop::instance();
    desktop->moveRectOntoScreen(Point(where.h, where.v), popupRect, 8);
    desktop->releaseTemporaryFocus();

    int32 result = 0;
    int32 ownRow = -1, ownColumn = -1;
    // The window writes through these pointers without a null check, so outputs the caller leaves
    // out are replaced by locals that live until the loop has ended.
    int32* rowOut = row ? row : &ownRow;
    int32* columnOut = column ? column : &ownColumn;
    auto* window = new UPopupSelectorWindow(this, windowStyle, listView, URect(popupRect), rowOut,
                                            columnOut, &result);
    // Set before the listener and the loop run, so that a popup call made from either of them is
    // refused.
    openWindow() = window;
    // Keeps the window object alive after it has closed, since the code after the loop still uses
    // it.
    window->addReference();
    UWindow* parent = owner ? owner->getWindow() : nullptr;
    if (parent)
        parent->addChildWindow(window);
    tellListener(listener, "Before Open", window, owner);
    window->open();
    window->takeFocus();
    UController* controller = UController::peekInstance();
    int32 oldState = controller ? controller->exchangeStateWord(0) : 0;
    // The popup takes the mouse: a click outside it closes it and is not
    // passed to the window under it.
    desktop->setCaptureWindow(window);
    tellListener(listener, "Before Close", window, nullptr);
    if (controller)
        controller->runModalLoop(window);
    else
        window->closeWindow();
    desktop->setCaptureWindow(nullptr);
    if (parent)
        parent->removeChildWindow(window);
    if (controller && oldState != 0)
        controller->exchangeStateWord(1);
    openWindow() = nullptr;
    // The list stays the caller's: it leaves the closed window.
    if (listView->getParent() == window) {
        window->removeView(listView);
        // Balances the addReference in the window's constructor.
        listView->dropReference();
    }
    window->dropReference();
    return result;
}

// --- UMatrixPopupSelector -------------------------------------------------------------------

UMatrixPopupSelector::UMatrixPopupSelector(UMatrixView* listView, UView* owner)
    : UPopupSelector(listView, owner, nullptr), matrix(listView) {}

// The matrix view takes the column before the row, the reverse of this interface.
bool UMatrixPopupSelector::findCell(const Point& where, int32* row, int32* column) {
    return matrix->getCellRect(where, column, row);
}

// The highlight is the list's real selection, so Return after a mouse move picks the row under the
// mouse, and finds none once the mouse has left the cells.
bool UMatrixPopupSelector::highlightCell(int32 row, int32, bool on) {
    if (on)
        matrix->selectRow(row);
    else
        matrix->deselectRow(row);
    return true;
}

// Only the row is written; the column variable keeps whatever it held.
bool UMatrixPopupSelector::getSelectedCell(int32* row, int32*) {
    *row = matrix->getFirstSelectedRow();
    return *row >= 0;
}

// --- UPopupSelectorWindow ----------------------------------------------------------------------

UPopupSelectorWindow::UPopupSelectorWindow(UPopupSelector* selector, int32 windowStyle,
                                           UView* listView, const URect& frame, int32* row,
                                           int32* column, int32* result)
    : UPopupWindow(frame, uint32(windowStyle), nullptr),
      selector(selector),
      listView(listView),
      row(row),
      column(column),
      result(result) {
    scrollView = findListScrollView(listView);
    if (UWindowShape* shape = selector->getWindowShape())
        setShape(shape);
    listView->addReference();
    addView(listView);
    *result = 0;
    setWantsFocus(true);
    setWindowState(kCloseOnDeactivate, true);
    // Starting from the list's selection lets the first move to another cell un-highlight the old
    // one.
    selector->getSelectedCell(row, column);
}

// The division is whole-numbered: 5 pixels give 7 x 15 = 105, 35 give 4 x 15 = 60, and from 70 on
// the product is zero or negative, so the minimum of 5 applies.
int32 UPopupSelectorWindow::scrollDelay(int32 distance) {
    return std::max(5, (7 - distance / 10) * 15);
}

// Row and column are written on each change of cell, -1 in both meaning no cell. After a cancel
// they may therefore hold the last cell passed, and only the result tells whether it was chosen.
bool UPopupSelectorWindow::onMouseMove(const Point& where) {
    Point local(where);
    listView->windowToLocalPoint(local);
    int32 newRow = -1, newColumn = -1;
    if (!listView->hitTest(local) || !selector->findCell(local, &newRow, &newColumn))
        newRow = newColumn = -1;
    if (newRow == *row && newColumn == *column)
        return true;
    if (*row != -1 || *column != -1)
        selector->highlightCell(*row, *column, false);
    *row = newRow;
    *column = newColumn;
    if (newRow != -1 || newColumn != -1)
        selector->highlightCell(newRow, newColumn, true);
    return true;
}

bool UPopupSelectorWindow::onMouseDown(const Point& where) {
    Point local(where);
    listView->windowToLocalPoint(local);
    if (listView->hitTest(local)) {
        if (selector->handleClick(local))
            return true;
        // The search takes window coordinates, whereas the list gets the click in its own. A
        // control under the mouse handles the click instead of starting a selection.
        UView* deepest = findViewAt(where, true, nullptr);
        if (deepest && deepest->isOfClass("UControl", true))
            return listView->onMouseDown(local);
        trackSelection();
        return true;
    }
    // A click in the window but beside the list is swallowed and leaves the popup open.
    if (hitTest(where))
        return true;
    *result = 0;
    // Deactivation closes the window because the constructor set kCloseOnDeactivate.
    onActivate(false);
    return true;
}

void UPopupSelectorWindow::trackSelection() {
    UController* controller = UController::peekInstance();
    if (!controller)
        return;
    // Event handling and onActivate may release the window while this method still uses its
    // fields; each way out below drops this reference.
    addReference();
    bool scrolled = false;
    uint32 lastStep = 0;
    while (controller->getCurrentMouseButtons() != 0) {
        if (scrollView) {
            UPoint mouse;
            if (listView->getMousePosition(mouse)) {
                const int32 height = listView->getFrame().getHeight();
                int32 distance = 0;
                // The position is relative to the list: with a height of 300, v = 325 gives 25 and
                // v = -12 gives 12, while 0 to 300 does not scroll.
                if (mouse.v < 0)
                    distance = -mouse.v;
                else if (mouse.v > height)
                    distance = mouse.v - height;
                if (distance > 0) {
                    // A vertical unit above 1 means steps of one position; otherwise the scheme's
                    // row height is the step, or 1 when that yields nothing positive.
                    int32 step = scrollView->getVerticalUnit() > 1 ? 1 : 0;
                    if (!step)
                        if (UScheme* scheme = getScheme())
                            step = scheme->getMetric(UScheme::findMetric("listrowheight"));
                    if (step <= 0)
                        step = 1;
                    const uint32 now = controller->getTicks();
                    // The first step comes at once, later ones after the delay. The unsigned
                    // difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is
                    // 32.
                    if (!scrolled || int32(now - lastStep) > scrollDelay(distance)) {
                        const int32 position = scrollView->getVerticalPosition();
                        scrollView->setVerticalPosition(mouse.v < 0 ? position - step
                                                                    : position + step);
                        lastStep = now;
                        scrolled = true;
                    }
                }
            }
        }
        UPoint inWindow;
        if (getWindowMousePosition(inWindow))
            onMouseMove(Point(inWindow.h, inWindow.v));
        controller->processPendingEvents();
        if (controller->isUserCancelPending()) {
            *result = 0;
            onActivate(false);
            dropReference();
            return;
        }
    }
    UPoint released;
    // A release outside the list leaves the popup open for another try. A release in the list but
    // on no cell closes it with result 0.
    if (listView->getMousePosition(released) && listView->hitTest(Point(released.h, released.v))) {
        *result = (*row >= 0 || *column >= 0) ? 1 : 0;
        onActivate(false);
    }
    dropReference();
}

// Does not ask the view itself, so the caller must have offered it the key first. Stops at the
// first view that takes the key.
bool UPopupSelectorWindow::dispatchKeyToViews(UView* view, const UKeyCode& key) {
    for (UView* child = view->getFirstChild(); child; child = view->getChildAfter(child)) {
        if (child->onKeyDown(key) || dispatchKeyToViews(child, key))
            return true;
    }
    return false;
}

bool UPopupSelectorWindow::onKeyDown(const UKeyCode& key) {
    switch (key.virtualKey) {
        case 6:  // Escape
            *result = 0;
            onActivate(false);
            break;
        case 4:   // Return
        case 19:  // Enter
            // Without a selection the key does nothing and the popup stays open.
            if (selector->getSelectedCell(row, column)) {
                *result = (*row >= 0 || *column >= 0) ? 1 : 0;
                onActivate(false);
            }
            break;
        default:
            // The first child first, then its descendants, depth first.
            if (UView* first = getFirstChild())
                if (!first->onKeyDown(key))
                    dispatchKeyToViews(first, key);
            break;
    }
    return true;
}

}  // namespace Kestrovan
