// UMatrixView: a matrix definition shown as a scrollable grid of rows and
// columns. A scroll view whose content is the grid (UMatrixClient) and
// whose optional header is a column header view over the same column list.
// The view keeps what does not depend on painting or input: the row count
// and row geometry (a row scale), the column list, the selection of rows
// with its rules, the size of the grid and the hand-over of the definition.
//
// The view takes over the caller's references to the definition and the
// column list it is handed (constructor, setMatrixDef, setColumnList),
// unlike ordinary setters.
#pragma once

#include "base/bitset.h"
#include "gui/controls/uscrollview.h"

namespace Kestrovan {

class UColumnList;
class UColumnView;
class UDIBitmap;
class UMatrixClient;
class UMatrixDef;
class UScale;

class UMatrixView : public UScrollView {
    FCLASS(UMatrixView, UScrollView)

public:
    // The matrix view's style bits above the scroll view's own.
    enum MatrixStyle : uint64 {
        kVLines = 0x80000,               // "vlines"
        kHLines = 0x100000,              // "hlines"
        kSelect = 0x200000,              // "select": clicks and keys select rows
        kExclusive = 0x400000,           // "exclusive": at most one row selected
        kSelectAlways = 0x800000,        // "selectAlways": never an empty selection
        kDefinitionSelects = 0x1000000,  // the definition keeps the selection
        kPlainClickSelectsOne = 0x2000000,
        kFocusCell = 0x4000000,      // a current cell that navigation moves
        kDropTarget = 0x8000000,     // drags are offered to the definition
        kClose = 0x10000000,         // "close": Return, Escape, double click close
        kKeySelection = 0x20000000,  // "keyselection": type-ahead
        kKeepMultipleOnClick = 0x40000000,
        kDoubleLines = 0x80000000ull,  // a second line in the second line colour
        kFocusWithoutKeyFocus = 0x100000000ull,
        kLinesToBottom = 0x200000000ull,  // vertical lines reach the grid's bottom
        kExtLastCol = 0x400000000ull,     // "extLastCol": the last column stretches
    };
    // View flags given to the constructor.
    enum ViewFlags : uint32 {
        kStateOnEnable = 0x001,
        kFillFocusCell = 0x002,
        kStripes = 0x004,
        kSelectionAboveBottom = 0x008,
        kSortedColumnColour = 0x010,
        kBoldFirstColumn = 0x020,
        kToggle = 0x040,
        kToggleClears = 0x080,
        kNoLeftWrap = 0x100,
        kNoRightWrap = 0x200,
    };
    // The scheme's metrics and font the view and its grid use.
    static constexpr int32 kScrollBarWidthMetric = 6;
    static constexpr int32 kRowHeightMetric = 7;
    static constexpr int32 kHeaderHeightMetric = 15;
    static constexpr int32 kListFont = 9;
    // The most rows createDragBitmap draws.
    static constexpr int32 kMaxDragRows = 20;

    // headerHeight -1: the scheme's "columnheaderheight". Without a column
    // list the view makes one (flags "move" and "size") of one column 100
    // pixels wide. With kFocusCell the definition must be given.
    UMatrixView(const URect& frame, uint64 style, UMatrixDef* definition, UColumnList* columns,
                int32 headerHeight = -1, uint32 viewFlags = 0);
    // For subclasses made by class name, which set up their grid, row scale
    // and column list themselves: no definition, list, scale or grid.
    UMatrixView();
    ~UMatrixView() override;

    // --- Overrides ------------------------------------------------------------------

    // Column list and row scale changes re-lay the grid; the definition
    // hears everything else after the scroll view.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A view of the same frame, style, flags and row count over a clone of
    // the column list; it shares the definition's model but holds none.
    CmObject* clone() const override;
    void setEnabled(bool enable) override;
    // With a header and exactly one column the title becomes its title.
    void setTitle(const char16* text) override;
    void onSizeChanged(const URect& oldBounds) override;

    // --- Rows and geometry ------------------------------------------------------------

    virtual int32 getColumnCount();
    virtual void setRowCount(int32 count);
    virtual int32 getRowCount() { return rowCount; }
    virtual void updateClientSize(int32 rowHeight);
    virtual int32 getRowHeight();
    virtual bool isRowSelected(int32 row);
    virtual void selectRow(int32 row);
    virtual void deselectRow(int32 row);
    virtual void selectAll();
    virtual void deselectAll();
    // The column by its place in the column list.
    virtual void scrollToCell(int32 column, int32 row);
    // -1 the whole list area; a row redraws that row; anything else nothing.
    virtual void redrawRow(int32 row);
    // The selected rows (at most kMaxDragRows) drawn one below the other by
    // the definition's column 0; null without a selection of the view's
    // own. The caller owns the bitmap.
    virtual UDIBitmap* createDragBitmap();
    virtual UScale* getRowScale() { return rowScale; }
    // Retains the new scale, releases the old; nothing is recomputed.
    virtual void setRowScale(UScale* scale);
    // Takes over the caller's reference; nothing for null or the current one.
    virtual void setMatrixDef(UMatrixDef* definition);
    virtual URect& calcClientRect(URect& rect);

    // The view's width less the scroll bar width with "vscroll".
    int32 getVisibleClientWidth();
    // "extLastCol", or exactly one visible column.
    bool isLastColumnStretched() const;
    void resizeClient();

    // --- Selection --------------------------------------------------------------------

    int32 getFirstSelectedRow();
    void setSelectionColumn(int32 number) { selectionColumn = number; }
    int32 getSelectionColumn() const { return selectionColumn; }
    const BitSet& getSelection() const { return selection; }

    // --- Focus cell and editing (kept by the grid) -------------------------------------

    int32 getFocusRow() const;
    int32 getFocusColumn() const;
    // Sets the anchor row too. Neither redraws.
    void setFocusRow(int32 row);
    void setFocusColumn(int32 number);
    int32 getAnchorRow() const;
    void setEditControl(UView* control, bool takeFocus);
    UView* getEditControl() const;
    // A text edit over the cell with the text, the list font and the grid's
    // background, whose value tells the target (with the tag) of edits;
    // installed as the edit control with the keyboard focus.
    void createTextEditControl(const URect& cell, const char16* text, CmObject* target, int32 tag,
                               uint32 displayFlags);
    // The cell under a point of the view's coordinates.
    bool getCellRect(const Point& point, int32* column, int32* row);

    // --- Parts ------------------------------------------------------------------------

    UMatrixDef* getMatrixDef() const { return definition; }
    UColumnList* getColumnList() const { return columnList; }
    // The definition the view holds; null for none.
    UMatrixDef* getDefinition() const { return definition; }
    // Takes over the caller's reference; nothing for null.
    void setColumnList(UColumnList* list);
    UMatrixClient* getGrid() const { return grid; }
    UColumnView* getColumnView() const;
    uint32 getViewFlags() const { return viewFlags; }
    void setViewFlags(uint32 flags) { viewFlags = flags; }
    bool hasStyle(uint64 bits) const { return (style & bits) != 0; }
    // Kept while the grid runs a drag selection with the mouse.
    int32 getTracking() const { return tracking; }
    void setTracking(int32 on) { tracking = on; }

protected:
    // The grid as content view, for subclasses that make their own.
    void installGrid(UMatrixClient* newGrid);
    // Sets the count and bit count and selects the row (the selectAlways
    // rules of setRowCount).
    void setCountSelecting(int32 count, int32 row);
    // The grid's new frame, scroll ranges and redraw after the rows changed.
    void rowsChanged();

    UScale* rowScale = nullptr;
    int32 rowCount = 0;
    int32 tracking = 0;
    int32 selectionColumn = -1;
    UMatrixDef* definition = nullptr;
    UColumnList* columnList = nullptr;
    BitSet selection;
    uint32 viewFlags = 0;
    UMatrixClient* grid = nullptr;
};

}  // namespace Kestrovan
