// UMatrixDef: the model side of a matrix view. It knows what the rows and
// columns of a grid show and what its cells do; the grid calls it back cell
// by cell to draw, asks it whether a cell may take the focus or be edited,
// and tells it of clicks, keys, mouse movement, drags, focus and selection.
// Every operation answers a harmless default, so a definition overrides only
// what it needs. Columns are passed by their column number, not their place.
//
// The selection is kept by the view and only told to the definition, unless
// the view's style says the definition keeps it (UMatrixView::kDefSelection):
// then isRowSelected is asked for every query and selectRow and deselectRow
// are the requests that change it.
#pragma once

#include "containers/cmstring.h"

namespace Kestrovan {

class UColor;
class UDragPack;
class UDrawPort;
class UKeyCode;
class UMatrixView;
class URect;

class UMatrixDef : public CmObject {
    FCLASS(UMatrixDef, CmObject)

public:
    UMatrixDef() = default;
    ~UMatrixDef() override = default;
    UMatrixDef(const UMatrixDef&) = delete;
    UMatrixDef& operator=(const UMatrixDef&) = delete;

    // Once per grid, the first time it is attached to an open window.
    virtual bool onFirstAttach() { return true; }
    // Every visible cell of a drawn row, after the grid painted the row's
    // background, stripes and selection and set the font and text colour.
    virtual bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row);
    // Right after drawCell for the focus cell; false lets the grid lay its
    // focus veil over the cell.
    virtual bool drawFocusCell(UDrawPort& port, const URect& cell, int32 column, int32 row);
    // Before the cells of a selected row; false lets the grid fill the row.
    virtual bool drawRowSelection(UDrawPort& port, const URect& rowRect, int32 row);
    // A click on a cell (row -1 off the rows), Return on the focus cell, or
    // moving on while editing; true when the definition handled it.
    virtual bool editCell(const URect& cell, int32 column, int32 row, bool byKeyboard);
    virtual bool canFocusCell(int32 column, int32 row);
    virtual bool cellFocused(int32 row, int32 column, bool byClick);
    // The width of the text in the scheme's "list" font with the style bits
    // (bit 0 bold); 0 before the definition is handed to a view with a
    // scheme.
    virtual int32 getTextWidth(const String& text, int16 style);
    // When the grid enters an open window and, with view flag 0x001,
    // whenever the view is enabled or disabled.
    virtual void viewStateChanged() {}
    // Notifications, or requests when the definition keeps the selection.
    virtual bool selectRow(int32 row);
    virtual bool deselectRow(int32 row);
    // Asked only when the definition keeps the selection.
    virtual bool isRowSelected(int32 row);
    // Before keyboard navigation selects a row that is not selected yet.
    virtual void willSelectRow(int32 row);
    // With the view's drop style: the answer to a drag over the cell (-1, -1
    // off the cells), and a drop.
    virtual int32 dragEnter(UDragPack* data, int32 column, int32 row);
    virtual int32 drop(UDragPack* data, int32 column, int32 row);
    // First, for every key while the grid has the focus; true ends the
    // grid's own handling.
    virtual bool onKeyDown(const UKeyCode& key);
    virtual bool mouseOverCell(int32 column, int32 row);
    // The text typed characters are matched against.
    virtual bool getRowText(int32 row, String& text);
    // Around every full drawing pass, and once for each row it passes.
    virtual void beginDraw() {}
    virtual void nextRow() {}
    virtual void endDraw() {}
    // When handed to a view (null when the view lets it go); overrides bind
    // their data and call this.
    virtual void setMatrixView(UMatrixView* view) { matrixView = view; }
    virtual void viewAttached(bool) {}
    virtual void focusChanged(bool) {}

    UMatrixView* getMatrixView() const { return matrixView; }

    // The grid's colour table (see UMatrixClient): set from a colour, read,
    // or set from the scheme's skin colour of the name (unchanged when the
    // scheme does not know it). Need a view.
    void setColor(int32 index, const UColor& colour);
    UColor& getColor(int32 index);
    void setColorByName(int32 index, const char* name);

protected:
    UMatrixView* matrixView = nullptr;  // no reference
};

}  // namespace Kestrovan
