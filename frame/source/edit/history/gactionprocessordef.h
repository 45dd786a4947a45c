// GActionProcessorDef: the list of the Edit History dialog. One row per
// action of the branch the dialog shows (the selected branch, else the
// active one) in history order, leaving out what the dialog's filter
// rejects, and an empty row after the last. The columns are the dialog's:
// 0 "#", 1 "Action", 2 "Time", 3 "State", 4 "Details". A line with a small
// triangle marks the boundary between the last executed and the first
// undone action; a click undoes or redoes up to the clicked row (following
// the mouse while the button is held), a double click on "Details" edits the
// action's description, Up and Down Arrow undo and redo. Rows of another
// branch than the active one are for looking only.
#pragma once

#include "containers/cmarray.h"
#include "gui/lists/umatrixdef.h"

namespace Kestrovan {

class GActionProcessorController;

class GActionProcessorDef : public UMatrixDef {
    FCLASS(GActionProcessorDef, UMatrixDef)

public:
    enum Column : int32 { kNumber = 0, kAction = 1, kTime = 2, kState = 3, kDetails = 4 };
    // The tag of the "Details" cell's text edit.
    static constexpr int32 kDetailsTag = 4;

    // Holds the controller (may be null) and listens to it.
    explicit GActionProcessorDef(GActionProcessorController* controller);
    ~GActionProcessorDef() override;

    // Refills the rows; true when the row count, the current row or the
    // rows' actions changed.
    bool rebuildRows();
    int32 getCurrentRow() const { return currentRow; }
    int32 countActionRows() const { return rows.getCount(); }
    // The row's action, or null (the empty last row).
    class GAction* getActionAt(int32 row) const;
    GActionProcessorController* getController() const { return controller; }
    // The text of a cell and its alignment (1 left, 2 right); empty for the
    // last row.
    int32 getCellText(int32 column, int32 row, String& text) const;

    // --- UMatrixDef -------------------------------------------------------------

    void objectUpdated(CmObject* changed, int32 message) override;
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    bool editCell(const URect& cell, int32 column, int32 row, bool byKeyboard) override;
    bool onKeyDown(const UKeyCode& key) override;
    void setMatrixView(UMatrixView* view) override;
    void viewAttached(bool attached) override;
    void focusChanged(bool hasFocus) override;

private:
    // The position line of the row: at its bottom in the current row, at its
    // top in the row after it.
    void drawPosition(UDrawPort& port, const URect& cell, int32 column, int32 row);
    // Steps the processor until row r is the first undone row.
    void moveTo(int32 row);
    // The row the mouse points at while the button is held (-1 the last),
    // or the old target.
    int32 rowUnderMouse(int32 target);

    int32 currentRow = -1;
    GActionProcessorController* controller;
    CmArray rows;
};

}  // namespace Kestrovan
