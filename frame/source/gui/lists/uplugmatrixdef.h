// UPlugMatrixDef: the definition of a matrix view whose rows come from a
// plug-in's table model. It draws and edits cells by asking the model
// through the columns it was given (UPlugColDef: a name, a kind with flags,
// an alignment and a bitmap), keeps the row count while no view shows it,
// and tells its matrix value of the selected row.
#pragma once

#include <vector>

#include "containers/cmstring.h"
#include "gui/lists/imatrix.h"
#include "gui/lists/umatrixdef.h"

namespace Kestrovan {

class UBitmap;
class UMatrixValue;

class UPlugColDef : public CmObject {
    FCLASS(UPlugColDef, CmObject)

public:
    // Cell kinds (low 16 bits of the flags) and flags.
    enum : uint32 {
        kText = 1,
        kRowNumber = 2,
        kCheckBox = 4,
        kMark = 8,
        kBitmap = 0x10,
        kEditable = 0x10000,
        kDoubleClickEdit = 0x20000,
    };

    // Holds the bitmap (a reference), which may be null.
    UPlugColDef(const char* name, uint32 flags, uint32 alignment, UBitmap* bitmap);
    ~UPlugColDef() override;
    UPlugColDef(const UPlugColDef& other);
    UPlugColDef& operator=(const UPlugColDef&) = delete;
    CmObject* clone() const override { return new UPlugColDef(*this); }

    uint32 getKind() const { return flags & 0xFFFF; }

    String name;  // 8-bit
    uint32 flags;
    uint32 alignment;
    UBitmap* bitmap;
};

class UPlugMatrixDef : public UMatrixDef {
    FCLASS(UPlugMatrixDef, UMatrixDef)

public:
    // The owner is the matrix value (no reference).
    explicit UPlugMatrixDef(UMatrixValue* owner);
    ~UPlugMatrixDef() override;
    UPlugMatrixDef(const UPlugMatrixDef&) = delete;
    UPlugMatrixDef& operator=(const UPlugMatrixDef&) = delete;
    CmObject* clone() const override { return nullptr; }

    // A new column at the end.
    void addColumn(const char* name, uint32 flags, uint32 alignment, UBitmap* bitmap);
    int32 countColumns() const { return int32(columns.size()); }
    UPlugColDef* getColumn(int32 index) const;
    // The index of the column of that name, or -1.
    int32 findColumn(const char* name) const;

    // Held with a reference, the previous one dropped.
    void setTableModel(IPlugTableModel* model);
    IPlugTableModel* getTableModel() const { return tableModel; }
    void setKeptRowCount(int32 count) { rowCount = count; }
    int32 getKeptRowCount() const { return rowCount; }

    // The view then gets the kept row count.
    void setMatrixView(UMatrixView* view) override;
    // The owner's integer becomes the row and its target is told.
    bool selectRow(int32 row) override;
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    bool editCell(const URect& cell, int32 column, int32 row, bool byKeyboard) override;
    // The end of an inline text edit: the text goes to the model's focus
    // cell.
    void objectUpdated(CmObject* changed, int32 message) override;

private:
    IPlugTableModel* tableModel = nullptr;
    UMatrixValue* owner;
    std::vector<UPlugColDef*> columns;
    int32 rowCount = 0;
};

}  // namespace Kestrovan
