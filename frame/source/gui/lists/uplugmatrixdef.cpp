/*
 * Draws and edits grid cells from a table model: the column index picks a UPlugColDef, whose name
 * and the row are what the model is asked with. Painting reads the model in drawCell. An edit
 * either flips a value in the model at once or opens a text edit whose result comes back through
 * objectUpdated. Without a model or a view, cells are neither drawn nor edited. A row selection
 * goes out through the owner, which is held without a reference.
 */
#include "gui/lists/uplugmatrixdef.h"

#include <cstring>

#include "gui/core/ucontroller.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ufont.h"
#include "gui/lists/umatrixvalue.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

constexpr int32 kDisabledColour = 14;  // scheme colour of disabled cells
constexpr int32 kCheckBoxSize = 13;
constexpr int32 kTextInset = 3;
constexpr int32 kModelOk = 0;

// Turns null into an empty string, because the result goes straight to strcmp and to the model.
const char* chars8(const String& text) {
    const char* chars = text.chars8();
    return chars ? chars : "";
}

}  // namespace

// --- UPlugColDef ----------------------------------------------------------------------

UPlugColDef::UPlugColDef(const char* name, uint32 flags, uint32 alignment, UBitmap* bitmap)
    : name(name ? name : ""), flags(flags), alignment(alignment), bitmap(bitmap) {
    if (bitmap)
        bitmap->addReference();
}

// The base is default-constructed, not copied, and the copy takes its own reference on the shared
// bitmap to match the drop in the destructor.
UPlugColDef::UPlugColDef(const UPlugColDef& other)
    : CmObject(),
      name(other.name),
      flags(other.flags),
      alignment(other.alignment),
      bitmap(other.bitmap) {
    if (bitmap)
        bitmap->addReference();
}

UPlugColDef::~UPlugColDef() {
    if (bitmap)
        bitmap->dropReference();
}

// --- UPlugMatrixDef -------------------------------------------------------------------

UPlugMatrixDef::UPlugMatrixDef(UMatrixValue* owner) : owner(owner) {}

UPlugMatrixDef::~UPlugMatrixDef() {
    // The list holds the reference each column got from new in addColumn, so columns are dropped
    // here, not deleted.
    for (UPlugColDef* column : columns) column->dropReference();
    if (tableModel)
        tableModel->dropReference();
}

void UPlugMatrixDef::addColumn(const char* name, uint32 flags, uint32 alignment, UBitmap* bitmap) {
    columns.push_back(new UPlugColDef(name, flags, alignment, bitmap));
}

UPlugColDef* UPlugMatrixDef::getColumn(int32 index) const {
    return index >= 0 && index < countColumns() ? columns[size_t(index)] : nullptr;
}

// Case matters, and among duplicate names the first column wins.
int32 UPlugMatrixDef::findColumn(const char* name) const {
    if (!name)
        return -1;
    for (int32 i = 0; i < countColumns(); i++)
        if (std::strcmp(chars8(columns[size_t(i)]->name), name) == 0)
            return i;
    return -1;
}

void UPlugMatrixDef::setTableModel(IPlugTableModel* model) {
    // Referencing the new model before dropping the old one keeps it alive when the current model
    // is set again.
    if (model)
        model->addReference();
    if (tableModel)
        tableModel->dropReference();
    tableModel = model;
}

void UPlugMatrixDef::setMatrixView(UMatrixView* view) {
    UMatrixDef::setMatrixView(view);
    // A null view reaches only the base; the kept count stays and goes to the next view.
    if (view)
        view->setRowCount(rowCount);
}

bool UPlugMatrixDef::selectRow(int32 row) {
    if (owner) {
        // The qualified call runs UIntValue's own setValue, bypassing any override in the owner's
        // class; performed() follows as a separate step.
        owner->UIntValue::setValue(row);
        owner->performed();
    }
    return true;
}

bool UPlugMatrixDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    UPlugColDef* def = getColumn(column);
    if (!tableModel || !matrixView || !def)
        return false;
    UScheme* scheme = matrixView->getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    const bool disabled = owner && !owner->isEnabled();
    UFont font(port.getFont());
    // This colours only the kinds drawn as text; the check box and mark branches pick the disabled
    // colour themselves.
    if (disabled && scheme) {
        font.setColor(scheme->getColor(kDisabledColour));
        port.setFont(font);
    }
    const char* name = chars8(def->name);
    const uint32 kind = def->getKind();
    if (kind == UPlugColDef::kText) {
        char16 text[IPlugTableModel::kTextSize] = {};
        if (tableModel->getText(row, name, text) == kModelOk) {
            // Guards against a model that fills the whole buffer: the last character is lost, but
            // the string stays terminated.
            text[IPlugTableModel::kTextSize - 1] = 0;
            port.drawStringInRect(text, cell, int32(def->alignment), kTextInset);
        }
        return true;
    }
    // Handled before the getValue call, as the number comes from the row alone: row 0 shows 1, row
    // 9 shows 10.
    if (kind == UPlugColDef::kRowNumber) {
        String number;
        number.format8("%d", int(row + 1));
        number.widen(65001);
        port.drawStringInRect(number.chars16(), cell, int32(def->alignment), kTextInset);
        return true;
    }
    int32 value = 0;
    // A cell the model has no value for stays blank but still counts as drawn.
    if (tableModel->getValue(row, name, &value) != kModelOk)
        return true;
    if (kind == UPlugColDef::kCheckBox) {
        if (scheme)
            scheme->drawCheckBoxCell(
                port, cell, value, UColor(int32(7)), getColor(0),
                disabled ? scheme->getColor(kDisabledColour) : UColor(int32(18)), kCheckBoxSize);
    } else if (kind == UPlugColDef::kMark) {
        if (value && scheme) {
            const UColor colour = disabled ? scheme->getColor(kDisabledColour)
                                           : getColor(matrixView->isRowSelected(row) ? 3 : 4);
            scheme->drawCheckMark(port, cell, colour);
        }
    } else if (kind == UPlugColDef::kBitmap) {
        if (value && def->bitmap) {
            // Centres the bitmap: a 20 pixel wide one in a 100 pixel cell starts 40 pixels from
            // the cell's left edge.
            const int32 left = cell.left + (cell.getWidth() - def->bitmap->getWidth()) / 2;
            const int32 top = cell.top + (cell.getHeight() - def->bitmap->getHeight()) / 2;
            port.drawBitmap(def->bitmap, UPoint(left, top), 4);
        }
    }
    return true;
}

bool UPlugMatrixDef::editCell(const URect& cell, int32 column, int32 row, bool) {
    UPlugColDef* def = getColumn(column);
    if (!owner || !owner->isEnabled() || !tableModel || !def || !matrixView ||
        !(def->flags & UPlugColDef::kEditable))
        return false;
    // This flag only narrows kEditable, which was already required above; a single click then
    // leaves the cell alone.
    if (def->flags & UPlugColDef::kDoubleClickEdit) {
        UController* controller = UController::peekInstance();
        if (!controller || !controller->isDoubleClick())
            return false;
    }
    const char* name = chars8(def->name);
    const uint32 kind = def->getKind();
    if (kind == UPlugColDef::kText) {
        char16 text[IPlugTableModel::kTextSize] = {};
        if (tableModel->getText(row, name, text) != kModelOk)
            return false;
        text[IPlugTableModel::kTextSize - 1] = 0;
        matrixView->createTextEditControl(cell, text, this, 0, def->alignment);
        return true;
    }
    if (kind == UPlugColDef::kRowNumber)
        return false;
    int32 value = 0;
    if (tableModel->getValue(row, name, &value) != kModelOk)
        return false;
    // Only the lowest bit flips, so 0 becomes 1 and 1 becomes 0. If the model refuses, the row is
    // not redrawn, but the result is still true.
    if (tableModel->setValue(row, name, value ^ 1) == kModelOk)
        matrixView->redrawRow(row);
    return true;
}

void UPlugMatrixDef::objectUpdated(CmObject* changed, int32 message) {
    if (message != UValue::kChanged || !changed || !changed->isOfClass("UStringValue", true) ||
        !matrixView || !tableModel)
        return;
    // The notification carries no cell, so the text goes to the focus cell, which must still be
    // the edited one when the change arrives.
    UPlugColDef* def = getColumn(matrixView->getFocusColumn());
    const int32 row = matrixView->getFocusRow();
    if (!def || def->getKind() != UPlugColDef::kText)
        return;
    String text;
    static_cast<UValue*>(changed)->toString(text);
    text.widen(65001);
    if (tableModel->setText(row, chars8(def->name), text.chars16() ? text.chars16() : u"") ==
        kModelOk)
        matrixView->redrawRow(row);
}

}  // namespace Kestrovan
