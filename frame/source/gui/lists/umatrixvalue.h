// UMatrixValue: the value that a description's "matrix" element binds to a
// matrix view: an integer value (the selected row) that owns the matrix
// definition the view shows. The view builder's matrix maker builds the
// view over that definition, with the columns of the element's
// description.
//
// Made without a definition, the value makes a UPlugMatrixDef: a table
// whose rows come from a plug-in, which the value offers the plug-in as
// IMatrix (row count, redraw, selection, reveal). It is registered in the
// class factory under a class ID of its own, without a class name, and
// handed out from there as its IValue2 interface, so that a plug-in can
// make one.
#pragma once

#include "gui/lists/imatrix.h"
#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class UMatrixDef;
class UMatrixView;
class UPlugMatrixDef;

class UMatrixValue : public UIntValue, public IMatrix {
    FCLASS(UMatrixValue, UIntValue)

public:
    // The class ID of the factory record.
    static constexpr FUID kClassID{0x6D3A9E41, 0xC7B54F28, 0x91E0A3D6, 0x5B7F2C08};

    // A plug-in table: a new UPlugMatrixDef owned by the value.
    UMatrixValue();
    // Takes over the caller's reference to the definition (may be null).
    explicit UMatrixValue(UMatrixDef* definition);
    ~UMatrixValue() override;
    UMatrixValue(const UMatrixValue&) = delete;
    UMatrixValue& operator=(const UMatrixValue&) = delete;
    // A plain integer value of the same range: the definition stays with
    // this value.
    UIntValue* clone() const override { return new UIntValue(*this); }

    // The factory's create function (under kClassID): a new value with a
    // table of its own.
    static FObject* createInstance();

    // FUnknown: IMatrix besides the value's interfaces.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UIntValue::addReference(); }
    int32 dropReference() override { return UIntValue::dropReference(); }

    // The view's first selected row (0 without a view); selecting a row.
    int32 getValue() const override;
    void setValue(int32 row) override;
    int32 getMin() const override { return 0; }
    void setMin(int32) override {}
    // The row count minus 1; setting it gives the view that many rows + 1.
    int32 getMax() const override;
    void setMax(int32 max) override;
    // A change redraws the view.
    void setEnabled(bool enabled) override;

    // The cells of the plug-in's table (null text or 0 when the model
    // fails), and setting them; true when the model took it.
    bool getCellText(int32 row, const char* column, String& text) const;
    int32 getCellValue(int32 row, const char* column) const;
    bool setCellText(int32 row, const char* column, const char16* text);
    bool setCellValue(int32 row, const char* column, int32 value);

    // IMatrix
    int32 setTableModel(IPlugTableModel* model) override;
    int32 setRowCount(int32 count) override;
    int32 refreshRow(int32 row) override;
    int32 selectRow(int32 row) override;
    int32 deselectRow(int32 row) override;
    int32 getRowCount() override;
    int32 isRowSelected(int32 row) override;
    int32 getFirstSelectedRow() override;
    int32 revealCell(const char* column, int32 row) override;

    UMatrixDef* getMatrixDef() const { return definition; }
    // The definition when it is a plug-in table's, else null.
    UPlugMatrixDef* getPlugMatrixDef() const;

private:
    UMatrixView* view() const;

    UMatrixDef* definition;
};

}  // namespace Kestrovan
