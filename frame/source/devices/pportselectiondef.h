// The popup list of a port value: PPortSelectionDef draws one row per entry
// of the value's menu (a check mark and the name, bold, in the current row;
// the ports the listed port is connected to in a second column; separator
// rows as lines); PPortPopupSelector never stops on a separator row. Both
// live only during one popup (PPortValue::popup).
#pragma once

#include "gui/lists/umatrixdef.h"
#include "gui/popups/upopupselector.h"

class PPort;
class PPortValue;

class PPortSelectionDef : public Kestrovan::UMatrixDef {
    CMCLASS(PPortSelectionDef, Kestrovan::UMatrixDef)

public:
    // The value is not referenced.
    explicit PPortSelectionDef(PPortValue* value);
    ~PPortSelectionDef() override = default;
    // The same value and matrix view.
    Kestrovan::CmObject* clone() const override;
    static Kestrovan::FObject* create();

    // Tells the view the number of menu entries (separators included).
    void setMatrixView(Kestrovan::UMatrixView* view) override;
    // False when the row has no entry.
    bool drawCell(Kestrovan::UDrawPort& port, const Kestrovan::URect& cell, int32 column,
                  int32 row) override;
    // True for a row whose entry is not a separator.
    bool canSelectRow(int32 row) const;
    // A check mark of width 2 in black, centred in the square of the
    // rectangle's height.
    void drawCheckMark(Kestrovan::UDrawPort& port, const Kestrovan::URect& rect);

    PPortValue* getPortValue() const { return value; }

private:
    PPortValue* value;
};

class PPortPopupSelector : public Kestrovan::UMatrixPopupSelector {
public:
    PPortPopupSelector(Kestrovan::UMatrixView* listView, Kestrovan::UView* owner);

    // The matrix selector's cell, refused on a separator or past the
    // entries when the list shows a port value.
    bool findCell(const Kestrovan::Point& where, int32* row, int32* column) override;

private:
    Kestrovan::UMatrixView* matrix;
};
