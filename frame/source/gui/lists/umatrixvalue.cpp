/*
 * Answers integer-value and IMatrix calls by asking the definition for its current view and
 * passing them on, so the value itself stores no selected row. Without a view, selection calls do
 * nothing and the row count comes from the plug-in definition's kept count. Cell calls go past the
 * view, straight to the table model. The builder part turns an element into a column list, fills
 * the plug-in definition from the same nodes and creates a view; value and view then each hold a
 * reference to the definition.
 */
#include "gui/lists/umatrixvalue.h"

#include "base/classfactory.h"
#include "gui/core/uelementmakers.h"
#include "gui/descriptions/fdisplaynodes.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ucolor.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/lists/uplugmatrixdef.h"

namespace Kestrovan {

namespace {

MetaClass gMatrixValueByID(nullptr, &UMatrixValue::createInstance, UMatrixValue::kClassID.bytes());

}  // namespace

UMatrixValue::UMatrixValue() : UIntValue(0, 0x7fffffff), definition(new UPlugMatrixDef(this)) {}

UMatrixValue::UMatrixValue(UMatrixDef* definition)
    : UIntValue(0, 0x7fffffff), definition(definition) {}

UMatrixValue::~UMatrixValue() {
    // The model is taken out before the reference is dropped: a view that still holds its own
    // reference keeps the definition alive after this value, and it must not go on using the
    // plug-in's model.
    if (UPlugMatrixDef* table = getPlugMatrixDef())
        table->setTableModel(nullptr);
    if (definition)
        definition->dropReference();
}

FObject* UMatrixValue::createInstance() {
    return new UMatrixValue;
}

int32 UMatrixValue::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IMatrix>(this, iid, obj))
        return kResultOk;
    return UIntValue::getInterface(iid, obj);
}

// The constructor accepts any UMatrixDef, so the class is checked before the cast, and callers
// have to handle null.
UPlugMatrixDef* UMatrixValue::getPlugMatrixDef() const {
    return definition && definition->isOfClass(UPlugMatrixDef::kClassName, true)
               ? static_cast<UPlugMatrixDef*>(definition)
               : nullptr;
}

// Asked anew on each call instead of being stored: the view removes itself from the definition
// when it is destroyed or given another definition, so the result can become null between two
// calls.
UMatrixView* UMatrixValue::view() const {
    return definition ? definition->getMatrixView() : nullptr;
}

// --- The value ------------------------------------------------------------------------

int32 UMatrixValue::getValue() const {
    // A view with no selected row gives -1 here, no view gives 0; getFirstSelectedRow answers -1
    // in both cases.
    UMatrixView* shown = view();
    return shown ? shown->getFirstSelectedRow() : 0;
}

void UMatrixValue::setValue(int32 row) {
    // The view ignores rows outside its count. Without its exclusive style it adds the row to the
    // selection, so in a view that keeps its own selection, setValue(5) with row 2 already
    // selected leaves getValue at 2.
    if (UMatrixView* shown = view())
        shown->selectRow(row);
}

// The index of the last row: 10 rows give 9, an empty table gives -1. A view's count takes
// precedence over the kept one.
int32 UMatrixValue::getMax() const {
    UMatrixView* shown = view();
    if (shown)
        return shown->getRowCount() - 1;
    UPlugMatrixDef* table = getPlugMatrixDef();
    return (table ? table->getKeptRowCount() : 0) - 1;
}

void UMatrixValue::setMax(int32 max) {
    // A max of -1 empties the view; anything lower becomes a negative count, which the view
    // refuses. The kept count is left alone, unlike in setRowCount.
    if (UMatrixView* shown = view())
        shown->setRowCount(max + 1);
}

void UMatrixValue::setEnabled(bool enabled) {
    if (enabled == isEnabled())
        return;
    UIntValue::setEnabled(enabled);
    if (UMatrixView* shown = view())
        shown->invalidate();
}

// --- Cells ----------------------------------------------------------------------------

bool UMatrixValue::getCellText(int32 row, const char* column, String& text) const {
    UPlugMatrixDef* table = getPlugMatrixDef();
    IPlugTableModel* model = table ? table->getTableModel() : nullptr;
    char16 buffer[IPlugTableModel::kTextSize] = {};
    // The model reports success as 0. On failure the caller's text is cleared, so no old content
    // remains in it.
    if (!model || model->getText(row, column, buffer) != 0) {
        text = String();
        return false;
    }
    // The model writes into a fixed buffer; ending it here bounds the string even if the model
    // filled every unit.
    buffer[IPlugTableModel::kTextSize - 1] = 0;
    text = String(buffer);
    return true;
}

int32 UMatrixValue::getCellValue(int32 row, const char* column) const {
    UPlugMatrixDef* table = getPlugMatrixDef();
    IPlugTableModel* model = table ? table->getTableModel() : nullptr;
    int32 value = 0;
    // A result of 0 can be a real cell value or a failure; callers cannot tell the two apart.
    if (!model || model->getValue(row, column, &value) != 0)
        return 0;
    return value;
}

bool UMatrixValue::setCellText(int32 row, const char* column, const char16* text) {
    UPlugMatrixDef* table = getPlugMatrixDef();
    IPlugTableModel* model = table ? table->getTableModel() : nullptr;
    // Null text is passed on as an empty string, so the model gets a valid pointer.
    return model && model->setText(row, column, text ? text : u"") == 0;
}

bool UMatrixValue::setCellValue(int32 row, const char* column, int32 value) {
    UPlugMatrixDef* table = getPlugMatrixDef();
    IPlugTableModel* model = table ? table->getTableModel() : nullptr;
    return model && model->setValue(row, column, value) == 0;
}

// --- IMatrix --------------------------------------------------------------------------

int32 UMatrixValue::setTableModel(IPlugTableModel* model) {
    UPlugMatrixDef* table = getPlugMatrixDef();
    if (!table)
        return 1;
    table->setTableModel(model);
    return 0;
}

int32 UMatrixValue::setRowCount(int32 count) {
    UMatrixView* shown = view();
    UPlugMatrixDef* table = getPlugMatrixDef();
    const int32 current = shown ? shown->getRowCount() : table ? table->getKeptRowCount() : 0;
    // An equal count is still a request to repaint, as cell contents may differ while the number
    // of rows does not. With 10 rows, setRowCount(10) redraws everything; setRowCount(12) resizes
    // the view and keeps 12.
    if (count == current) {
        if (shown)
            shown->redrawRow(-1);
        return 0;
    }
    if (shown)
        shown->setRowCount(count);
    // The kept count is what getRowCount and getMax fall back on when there is no view.
    if (table)
        table->setKeptRowCount(count);
    return 0;
}

int32 UMatrixValue::refreshRow(int32 row) {
    if (UMatrixView* shown = view())
        shown->redrawRow(row);
    return 0;
}

int32 UMatrixValue::selectRow(int32 row) {
    if (UMatrixView* shown = view()) {
        // -1 stands for all rows and has to be caught here, because the view's own selectRow
        // ignores negative rows.
        if (row == -1)
            shown->selectAll();
        else
            shown->selectRow(row);
    }
    return 0;
}

int32 UMatrixValue::deselectRow(int32 row) {
    if (UMatrixView* shown = view()) {
        // The same all-rows case as in selectRow; the view's deselectRow would ignore -1.
        if (row == -1)
            shown->deselectAll();
        else
            shown->deselectRow(row);
    }
    return 0;
}

int32 UMatrixValue::getRowCount() {
    if (UMatrixView* shown = view())
        return shown->getRowCount();
    UPlugMatrixDef* table = getPlugMatrixDef();
    return table ? table->getKeptRowCount() : 0;
}

int32 UMatrixValue::isRowSelected(int32 row) {
    UMatrixView* shown = view();
    return shown && shown->isRowSelected(row) ? 1 : 0;
}

int32 UMatrixValue::getFirstSelectedRow() {
    UMatrixView* shown = view();
    return shown ? shown->getFirstSelectedRow() : -1;
}

int32 UMatrixValue::revealCell(const char* column, int32 row) {
    UMatrixView* shown = view();
    if (!shown)
        return 0;
    UPlugMatrixDef* table = getPlugMatrixDef();
    const int32 index = table ? table->findColumn(column) : -1;
    // A negative index, which a definition of another kind also gets here, becomes column 0, so
    // the row still scrolls into view.
    shown->scrollToCell(index < 0 ? 0 : index, row);
    return 0;
}

namespace {

// The header height of built matrix views.
constexpr int32 kBuiltHeaderHeight = 16;
// Colour properties read as colour text, else named colour 1.
constexpr int32 kFallbackColour = 1;

// The column list of the element's "columns" children (the last one), with
// a column definition in a plug-in table for each of its "column" children;
// null when there is none.
UColumnList* buildColumns(UIWizard& wizard, FTagNode* element, UPlugMatrixDef* table,
                          String& autosave) {
    UColumnList* list = nullptr;
    for (int32 i = 0; element && i < element->getChildCount(); i++) {
        FTagNode* child = element->getChild(i);
        if (!child || !child->isTag(FColumnListNode::kTagId))
            continue;
        auto* columnsNode = static_cast<FColumnListNode*>(child);
        if (list)
            list->dropReference();
        list = new UColumnList(uint16(columnsNode->style));
        autosave = columnsNode->autosave;
        for (int32 j = 0; j < columnsNode->getChildCount(); j++) {
            FTagNode* item = columnsNode->getChild(j);
            if (!item || !item->isTag(FColumnNode::kTagId))
                continue;
            auto* column = static_cast<FColumnNode*>(item);
            String title(column->title), tip(column->tip);
            // The list takes title and tip as 16-bit text, while the table below takes name and
            // data as 8-bit text, hence the opposite conversions.
            title.widen(65001);
            tip.widen(65001);
            list->addColumn(column->width, title.isEmpty() ? nullptr : title.chars16(),
                            column->minwidth, column->disable,
                            tip.isEmpty() ? nullptr : tip.chars16());
            // A definition of another kind has no columns to fill, but the list column above is
            // added all the same. Adding to both in one pass gives them the same order.
            if (!table)
                continue;
            UBitmap* bitmap = nullptr;
            if ((column->style & FColumnNode::kBitmapCell) && !column->data.isEmpty()) {
                String data(column->data);
                data.narrow(65001);
                if (UIDescription* description = wizard.getDescription())
                    bitmap = description->getBitmapResource(data.chars8());
            }
            String name(column->name);
            name.narrow(65001);
            table->addColumn(name.isEmpty() ? "" : name.chars8(), column->style, column->just,
                             bitmap);
        }
    }
    return list;
}

// The "matrix" element: a matrix view over the bound matrix value's
// definition with the element's columns, style and colour properties; null
// for any other value, so that the builder asks the controller.
UView* makeMatrixView(UIWizard& wizard, FTagNode* element, IController*, UValue* value,
                      const URect& rect) {
    if (!value || !value->isOfClass(UMatrixValue::kClassName, true))
        return nullptr;
    auto* matrixValue = static_cast<UMatrixValue*>(value);
    UMatrixDef* definition = matrixValue->getMatrixDef();
    if (!definition)
        return nullptr;
    String autosave;
    // A null list is allowed: the view then makes a single column of its own.
    UColumnList* columns = buildColumns(wizard, element, matrixValue->getPlugMatrixDef(), autosave);
    uint64 style = 0;
    // The tag is checked before the cast, since the style field belongs to that node type; other
    // elements get style 0.
    if (element && element->isTag(87))
        style = static_cast<FMatrixViewNode*>(element)->style;
    definition->addReference();  // the view takes this one over
    auto* view = new UMatrixView(rect, style, definition, columns, kBuiltHeaderHeight, 0);
    if (columns && !autosave.isEmpty()) {
        // The header restores the setup and stores it again when it goes;
        // a view without a header only restores it.
        autosave.narrow(65001);
        if (UColumnView* header = view->getColumnView())
            header->restoreSetup(autosave.chars8());
        else
            columns->restoreSetup(autosave.chars8());
    }
    // An element without a first property skips the lookups. Colours the element does not name
    // keep the grid's setting.
    if (element && element->getPropertyAt(0))
        for (int32 i = 0; i < UMatrixClient::kColorCount; i++)
            if (const String* text = element->findProperty(UMatrixClient::kColorProperties[i]))
                view->getGrid()->setColor(i, UColor(text->chars8(), kFallbackColour));
    return view;
}

// Initializing this constant runs the lambda, which installs the maker before the view builder
// asks for it.
const bool registered = [] {
    UElementMakers::matrixView = &makeMatrixView;
    return true;
}();

}  // namespace

}  // namespace Kestrovan
