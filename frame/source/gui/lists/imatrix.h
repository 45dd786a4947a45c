// The faces between a plug-in's table and a matrix view: IMatrix, which
// the matrix value offers the plug-in (row count, redraw, selection,
// reveal), and IPlugTableModel, which the plug-in offers for the cells
// (texts and integers by row and 8-bit column name). Every model slot
// answers 0 on success.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IPlugTableModel : public FUnknown {
public:
    static constexpr FUID iid{0x1C8E6F3A, 0x7B2D4E90, 0xA4C15D82, 0x39F0E6B7};

    // The text into a buffer of kTextSize 16-bit characters.
    static constexpr int32 kTextSize = 256;
    virtual int32 getText(int32 row, const char* column, char16* text) = 0;
    virtual int32 setText(int32 row, const char* column, const char16* text) = 0;
    virtual int32 getValue(int32 row, const char* column, int32* value) = 0;
    virtual int32 setValue(int32 row, const char* column, int32 value) = 0;

protected:
    ~IPlugTableModel() = default;
};

class IMatrix : public FUnknown {
public:
    static constexpr FUID iid{0xE25B7C19, 0x4A6F4D38, 0x8E01B9C4, 0x76D2A5F3};

    // Held with a reference, the previous one dropped; null lets it go.
    virtual int32 setTableModel(IPlugTableModel* model) = 0;
    virtual int32 setRowCount(int32 count) = 0;
    // -1: every row.
    virtual int32 refreshRow(int32 row) = 0;
    virtual int32 selectRow(int32 row) = 0;
    virtual int32 deselectRow(int32 row) = 0;
    virtual int32 getRowCount() = 0;
    virtual int32 isRowSelected(int32 row) = 0;
    virtual int32 getFirstSelectedRow() = 0;
    // An unknown column name counts as column 0.
    virtual int32 revealCell(const char* column, int32 row) = 0;

protected:
    ~IMatrix() = default;
};

}  // namespace Kestrovan
