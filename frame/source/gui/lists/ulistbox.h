// UListBox: the control that shows the choices of its value as a scrolling
// list and selects one of them. A string list value shows its strings; any
// other value shows the texts of its states from the minimum to the maximum
// (at most kMaxRows of them). The list is a matrix view, the control's only
// child, over a UListBoxDef that reads everything from the control's value.
#pragma once

#include "gui/controls/ucontrol.h"
#include "gui/lists/umatrixdef.h"

namespace Kestrovan {

class UListBox;
class UMatrixView;

class UListBoxDef : public UMatrixDef {
public:
    explicit UListBoxDef(UListBox* control) : control(control) {}

    // The value's text for minimum + row; true when it is not empty.
    bool getRowText(int32 row, String& text) override;
    // Column 0 only: the row's text, 3 pixels in.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // A row chosen in the list sets the value to minimum + row and tells
    // its target.
    bool selectRow(int32 row) override;
    const MetaClass* getMetaClass() const override { return nullptr; }
    // The control goes away before its list.
    void forgetControl() { control = nullptr; }

private:
    UListBox* control;  // not owned
};

class UListBox : public UControl {
    FCLASS(UListBox, UControl)

public:
    // The most rows a value's range gives: an integer value over a huge
    // range would otherwise ask for a row (and a measured text) per state.
    static constexpr int32 kMaxRows = 10000;
    // The style bit that takes the value's row as the selection.
    static constexpr int32 kTakeSelection = 0x800000;

    // The style goes to the matrix view. With a title the list gets a
    // header column titled with it.
    UListBox(const URect& frame, int32 style, const char16* title, UValue* value);
    ~UListBox() override;

    // Changes of the value update the list; the whole control is redrawn
    // unless the change came from a click in the list.
    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override;

    // The rows, the selection (with takeSelection) and the column's width
    // from the value.
    virtual void updateList(bool takeSelection);
    // The number of rows the value gives (capped at kMaxRows).
    int32 countRows();

    UMatrixView* getMatrixView() const { return matrixView; }
    bool isSelecting() const { return selecting; }
    void setSelecting(bool on) { selecting = on; }
    // Set while updateList moves the list's selection itself.
    bool isUpdatingList() const { return updating; }

private:
    UMatrixView* matrixView = nullptr;  // the child view
    UListBoxDef* listDef = nullptr;     // the view's definition
    int32 listStyle = 0;
    bool selecting = false;
    bool updating = false;
};

}  // namespace Kestrovan
