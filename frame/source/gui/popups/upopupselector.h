// Popup selectors: one entry of a list view (a matrix list, a tree, or
// another view holding one scroll view) picked the way a menu entry is
// picked. UPopupSelector::popup shows the list in a UPopupSelectorWindow
// under a point, runs the controller's nested loop until the window closes
// and answers whether a cell was chosen: the highlight follows the mouse, a
// click or a release on a cell chooses it, the mouse held above or below the
// list scrolls it (faster the farther away), Return or Enter choose the
// list's own selection, Escape or a click outside cancel. At most one
// selector is open in the process.
//
// The selector is a small object its user keeps on the stack; subclasses
// say how cells are found, highlighted and read (UMatrixPopupSelector for a
// matrix view).
#pragma once

#include "gui/views/upopupwindow.h"

namespace Kestrovan {

class IMessageReceiver;
class UMatrixView;
class UPopupSelectorWindow;
class UScrollView;
class UWindowShape;

class UPopupSelector {
public:
    // Holds a reference to the owner (whose window becomes the popup's
    // parent); the list view and the listener are not referenced. The
    // listener hears "Before Open" ("Window", "Owner") and "Before Close"
    // ("Window").
    UPopupSelector(UView* listView, UView* owner, IMessageReceiver* listener = nullptr);
    virtual ~UPopupSelector();
    UPopupSelector(const UPopupSelector&) = delete;
    UPopupSelector& operator=(const UPopupSelector&) = delete;

    // The cell under a point of the list view's coordinates.
    virtual bool findCell(const Point& where, int32* row, int32* column) = 0;
    // Highlights (on) or un-highlights a cell.
    virtual bool highlightCell(int32 row, int32 column, bool on) = 0;
    // The list's current selection; false when there is none.
    virtual bool getSelectedCell(int32* row, int32* column) = 0;
    // A click the list handles itself (the popup neither chooses nor
    // closes): none here.
    virtual bool handleClick(const Point&) { return false; }
    // The popup window's outline; null: rectangular.
    virtual UWindowShape* getWindowShape() { return nullptr; }

    // Shows the list with its top-left at the screen point (moved 8 pixels
    // inside the screen that holds the point when it fits) and runs until
    // the popup closes. 1 when a cell was chosen (row and column hold it), 0
    // when nothing was or another selector is open. The variables start as
    // the list's selection when the popup opens.
    int32 popup(const UPoint& where, int32* row, int32* column, int32 windowStyle);

    UView* getListView() const { return listView; }
    UView* getOwner() const { return owner; }
    // The open selector window of the process, or null.
    static UPopupSelectorWindow* getOpenWindow() { return openWindow(); }

private:
    static UPopupSelectorWindow*& openWindow() {
        static UPopupSelectorWindow* window = nullptr;
        return window;
    }

    UView* listView;
    UView* owner;
    IMessageReceiver* listener;
};

// A selector over a matrix view: cells are the view's cells, highlighting
// selects and deselects rows, the selection is its first selected row.
class UMatrixPopupSelector : public UPopupSelector {
public:
    UMatrixPopupSelector(UMatrixView* listView, UView* owner);

    bool findCell(const Point& where, int32* row, int32* column) override;
    bool highlightCell(int32 row, int32 column, bool on) override;
    bool getSelectedCell(int32* row, int32* column) override;

private:
    UMatrixView* matrix;
};

class UPopupSelectorWindow : public UPopupWindow {
    // Its class name and class tests are the popup window's.

public:
    // The window closes when it is deactivated (0x800); the list view
    // becomes its first child; row and column are filled with the list's
    // selection; result is 0.
    UPopupSelectorWindow(UPopupSelector* selector, int32 windowStyle, UView* listView,
                         const URect& frame, int32* row, int32* column, int32* result);

    // Selector windows are not copied.
    CmObject* clone() const override { return nullptr; }
    bool onMouseDown(const Point& where) override;
    bool onMouseUp(const Point&) override { return true; }
    // The highlight follows the mouse (window coordinates).
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point& where) override { return onMouseMove(where); }
    bool onMouseExit(const Point&) override { return true; }
    // Escape cancels, Return and Enter choose the selection; other keys go
    // to the views (the list moves its own selection). Always handled.
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode&) override { return true; }

    // After a click in the list: follows the mouse and scrolls while a
    // button is down, then chooses the cell under a release in the list.
    void trackSelection();

    UScrollView* getScrollView() const { return scrollView; }

    // The wait between two scroll steps for the mouse d pixels beyond the
    // list's edge: (7 - d / 10) x 15 ms, at least 5.
    static int32 scrollDelay(int32 distance);

private:
    bool dispatchKeyToViews(UView* view, const UKeyCode& key);

    UScrollView* scrollView = nullptr;
    UPopupSelector* selector;
    UView* listView;
    int32* row;
    int32* column;
    int32* result;
};

}  // namespace Kestrovan
