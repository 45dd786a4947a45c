// UMatrixClient: the grid inside a matrix view, the scroll view's content.
// It is as wide as the visible columns (or the visible area) and as high as
// the rows (or the visible area). It keeps the focus cell, the anchor row,
// the inline edit control and a table of nine colours, and paints the rows:
// grid lines, stripes, selection, the cells (drawn by the definition) and
// the marking of the focus cell with a translucent light-blue veil.
//
// Colour table (GUI description property, scheme colour by default):
//   0 "backColor" listback         background of the list and inline edits
//   1 "foreColor" listfore         text outside the sorted column
//   2 "selectColor" listselect     fill of selected rows
//   3 "selectTextColor"            text of selected rows
//   4 "sortedTextColor" listfore   text of unselected cells
//   5 "lineColor1" framebottom     grid lines
//   6 "lineColor2" frametop        second grid lines (kDoubleLines)
//   7 "focusColor" focus           fill of the focus cell
//   8 "stripedRowColor" framebottom stripes (kStripes)
//
// Input (umatrixclientmouse.cpp, umatrixclientkeys.cpp): clicks select
// rows with an anchor (plain, Shift, Command, toggle, drag selection with
// auto-scroll), move the focus cell and open inline editing through the
// definition; keys navigate the focus cell or the selection, move between
// edited cells and feed type-ahead; "ContextMenu", "MenuSelect" and
// "Navigate" actions reach the definition.
#pragma once

#include "base/bitset.h"
#include "gui/core/ukeyselector.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/udibitmap.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UDrawPort;
class UFont;
class UMatrixDef;
class UMatrixView;

class UMatrixClient : public UView, public IKeySelector {
    FCLASS(UMatrixClient, UView)

public:
    static constexpr int32 kColorCount = 9;
    // The scheme colours of the table's entries, in index order.
    static constexpr int32 kSchemeColors[kColorCount] = {28, 29, 30, 31, 29, 8, 7, 24, 8};
    // The names of the GUI description properties of the entries.
    static const char* const kColorProperties[kColorCount];

    // The veil laid over the focus cell: 256 x 24 pixels of "Light Blue",
    // drawn at an alpha of 96.
    class FocusBitmap : public UDIBitmap {
    public:
        static constexpr int32 kWidth = 256;
        static constexpr int32 kHeight = 24;
        static constexpr uint8 kAlpha = 96;
        FocusBitmap();
        ~FocusBitmap() override = default;
        void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                  int16 mode) override;
    };

    // The remembered screen row position of keyboard navigation (-1 none),
    // one for all grids; every grid construction resets it.
    static inline int32 rememberedRowPosition = -1;

    UMatrixClient(const URect& frame, UMatrixView* view, bool withKeySelector);
    // Nine entries of "Black"; no view.
    UMatrixClient();
    ~UMatrixClient() override;

    // --- Overrides ------------------------------------------------------------------

    // The grid drawn through the definition: see the class comment.
    void drawContent(const URect& update) override;
    // Redraws the focus row so that the marking follows the keyboard focus.
    bool drawFocus(bool hasFocus) override;
    bool onMouseEnter(const Point&) override { return true; }
    // A changed column list removes the edit control and redraws.
    void objectUpdated(CmObject* changed, int32 message) override;
    // Scrolling ends inline editing unless "keepeditcontrol".
    void onMoved() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    void onFocus() override;
    void onLooseFocus() override;

    // --- Input ------------------------------------------------------------------------

    // Clicks, Shift/Command selection, drag selection and inline editing.
    bool onMouseDown(const Point& where) override;
    // The definition's mouseOverCell on a cell; true while disabled.
    bool onMouseMove(const Point& where) override;
    // With the drop style the definition answers drags; else all refused.
    bool onDragEnter(const Point& where, UDragPack* data) override;
    bool onDragOver(const Point& where, UDragPack* data) override;
    bool onDragLeave(const Point& where, UDragPack* data) override;
    int32 onDrop(const Point& where, UDragPack* data) override;
    // "ResetEditControl", "RequestFocus", "ContextMenu", "MenuSelect" and
    // "Interpret" (the "Navigate" actions).
    int32 handleMessage(FMessage& message) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;

    // Type-ahead: rows from the first selected one, wrapping.
    bool getCurrentItem(int32& index, int32& cookie, String& text) override;
    bool getNextItem(int32& index, int32 cookie, String& text) override;
    void selectItem(int32 index, int32 cookie) override;
    UKeySelector* getKeySelector() const { return keySelector; }

    // Remembers the focus row's screen height for a neighbouring grid.
    void saveFocusRowPosition();
    // A grid of the same frame and colours for the same view, without an
    // edit control.
    CmObject* clone() const override;

    // --- Geometry ------------------------------------------------------------------

    // The cell under the point (grid coordinates): its column number, row
    // and rect cut to the visible width; false (all zero) off the cells.
    virtual bool cellFromPoint(const UPoint& point, int32* column, int32* row, URect* cell);
    // Paints one row at once (or invalidates it while updates are deferred).
    virtual void redrawRow(int32 row);
    // The cell of a visible column index and row; false when it lies
    // outside the visible width.
    bool calcCellRect(int32 visibleIndex, int32 row, URect& cell);
    // Reveals the cell of the list position and row in the scroll view.
    virtual void scrollToCell(int32 position, int32 row);

    // --- State ------------------------------------------------------------------

    UMatrixView* getMatrixView() const { return matrixView; }
    int32 getFocusRow() const { return focusRow; }
    void setFocusRow(int32 row) { focusRow = row; }
    int32 getFocusColumn() const { return focusColumn; }
    void setFocusColumn(int32 number) { focusColumn = number; }
    int32 getAnchorRow() const { return anchorRow; }
    void setAnchorRow(int32 row) { anchorRow = row; }
    bool hasKeySelector() const { return withKeySelector; }
    // The previous control is removed completely; the new one (whose
    // reference the grid takes over) becomes a child, with the keyboard
    // focus when asked. Null removes the control.
    virtual void setEditControl(UView* control, bool takeFocus, bool full = true);
    UView* getEditControl() const { return editControl; }
    bool isEditing() const { return editing != 0; }
    int32 getDragAnswer() const { return dragAnswer; }

    void setColor(int32 index, const UColor& colour);
    UColor& getColor(int32 index);

protected:
    struct RowPaint;
    // The focus row kept in range (and 0 in toggle mode with rows).
    void clampFocusRow();
    URect rowRect(int32 row);
    bool lastStretches() const;
    int32 rowTop(int32 row);
    // The row's cells from x = 0, column by column, each clipped to its
    // cell: for every row of a drawing pass (drawContent), or for the one
    // row redrawn alone (redrawRow, singleRow: with its vertical lines).
    void drawRowCells(UDrawPort& port, const UFont& listFont, int32 row, const URect& rowArea,
                      const URect& limit, bool singleRow, bool selected);
    void fillSelection(UDrawPort& port, URect rowArea, int32 row);
    void layFocusVeil(UDrawPort& port, const URect& rect, bool singleRow);
    // Removes the edit control; with moveFocus the grid takes the focus back.
    void removeEditControl(bool moveFocus);
    UMatrixDef* definition() const;
    // Input helpers.
    void dragSelect(int32 clickedRow, bool wasSelected, uint32 modifiers, int32& endRow,
                    int32& endColumn, URect& endCell);
    bool closeWindowWithTag(int32 tag);
    int32 visiblePosition(int32 number);
    int32 numberAtVisible(int32 position);
    void pageRows(int32& first, int32& perPage);
    bool navigateEditing(const UKeyCode& key);
    bool navigateFocusCell(const UKeyCode& key);
    bool navigateRows(const UKeyCode& key);
    void restoreRememberedRow();

    UMatrixView* matrixView = nullptr;
    UView* editControl = nullptr;
    bool withKeySelector = false;
    int32 dragAnswer = 0;
    int32 editing = 0;
    int32 focusColumn = -1;
    int32 focusRow = -1;
    int32 anchorRow = -1;
    UColor colors[kColorCount];
    UKeySelector* keySelector = nullptr;
    BitSet dragSnapshot;
};

}  // namespace Kestrovan
