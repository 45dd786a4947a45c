// A plug-in's table in a matrix view: the matrix value's definition draws
// and edits the cells through the plug-in's table model, the matrix element
// adds the columns of its description, and the plug-in drives the view
// through IMatrix; the value is made by class ID as a plug-in makes it.
#include "gui/lists/uplugmatrixdef.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "base/classfactory.h"
#include "containers/iptr.h"
#include "gui/core/uelementmakers.h"
#include "gui/descriptions/fdisplaynodes.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/lists/umatrixvalue.h"
#include "gui/values/ivalue.h"
#include "gui/values/ustringvalue.h"
#include "matrixfixture.h"
#include "support/createdface.h"
#include "support/recordingdrawport.h"

namespace KestrovanTest {
namespace {

// Rows of a name and an on/off flag; refuses writes while locked.
class TestTableModel : public IPlugTableModel {
public:
    // Both identifiers lead to the same object, and the caller gets a reference of its own to
    // drop. For anything else the pointer is cleared before the refusal, so it can't be used by
    // mistake.
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IPlugTableModel::iid) {
            addReference();
            *obj = static_cast<IPlugTableModel*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return ++references; }
    // Reaching 0 deletes nothing, because the model is a member of the fixture and goes with it.
    // The count is there for the tests to read.
    int32 dropReference() override { return --references; }
    // Returns 0 for success and 1 for a refusal. Only the "name" column has text; asking for
    // another column or a row outside the table leaves the buffer untouched.
    int32 getText(int32 row, const char* column, char16* text) override {
        if (std::string(column) != "name" || row < 0 || row >= int32(names.size()))
            return 1;
        size_t i = 0;
        for (; i < names[size_t(row)].size(); i++) text[i] = char16(names[size_t(row)][i]);
        text[i] = 0;
        return 0;
    }
    // A refused write returns 1 before anything is changed, so the old name stays. Each character
    // is narrowed to one byte, which is enough for the plain ASCII names used here.
    int32 setText(int32 row, const char* column, const char16* text) override {
        if (locked || std::string(column) != "name" || row < 0 || row >= int32(names.size()))
            return 1;
        std::string narrow;
        for (; *text; text++) narrow += char(*text);
        names[size_t(row)] = narrow;
        return 0;
    }
    // The counterpart of getText() for numbers: only the "on" column has them, so a text request
    // for "on" and a number request for "name" both fail.
    int32 getValue(int32 row, const char* column, int32* value) override {
        if (std::string(column) != "on" || row < 0 || row >= int32(on.size()))
            return 1;
        *value = on[size_t(row)];
        return 0;
    }
    int32 setValue(int32 row, const char* column, int32 value) override {
        if (locked || std::string(column) != "on" || row < 0 || row >= int32(on.size()))
            return 1;
        on[size_t(row)] = value;
        return 0;
    }

    // Starts at 1 for the fixture itself; a reading of 2 means that one other object holds the
    // model.
    int32 references = 1;
    bool locked = false;
    std::vector<std::string> names{"Alpha", "Beta", "Gamma"};
    std::vector<int32> on{1, 0, 1};
};

// Uses the window of the base fixture but keeps its own view in built, made by build() from an
// element description. Tests that need no view skip build() and leave built null.
class PlugMatrixTest : public MatrixFixture {
protected:
    // The view goes first, while the value it shows still exists; then the value drops its hold on
    // the model, and the base fixture closes the window last.
    void TearDown() override {
        if (built) {
            window.removeView(built);
            built->dropReference();
        }
        value.reset();
        MatrixFixture::TearDown();
    }
    // A matrix element with columns "#" (row numbers), "name" (editable
    // text) and "on" (a check box editable by nameFlags' rule).
    UMatrixView* build(uint32 onFlags = UPlugColDef::kCheckBox | UPlugColDef::kEditable) {
        // No definition is passed in, so the value shows its own plug-in table definition, the one
        // getPlugMatrixDef() returns.
        value = Held<UMatrixValue>(new UMatrixValue);
        FMatrixViewNode element;
        auto* columns = new FColumnListNode;
        struct {
            const char* name;
            uint32 style;
        } made[] = {{"#", UPlugColDef::kRowNumber},
                    {"name", UPlugColDef::kText | UPlugColDef::kEditable},
                    {"on", onFlags}};
        for (const auto& m : made) {
            auto* column = new FColumnNode;
            column->name.assignText8(m.name);
            column->width = 60;
            column->style = m.style;
            column->just = 1;
            columns->appendChild(column);
        }
        element.appendChild(columns);
        Held<UIWizard> wizard(new UIWizard);
        UView* view = UElementMakers::matrixView(*wizard, &element, nullptr, value.get(),
                                                 URect(0, 0, 200, 120));
        EXPECT_NE(view, nullptr);
        built = static_cast<UMatrixView*>(view);
        window.addView(built);
        // The model and the row count are set after the view was made and must reach it through
        // the value; the tests read the count back from the view.
        value->setTableModel(&model);
        value->setRowCount(3);
        return built;
    }
    // Calls the definition's drawCell() directly on a recording port, so no window has to be
    // painted. Only the text lines of the port's record are returned; an empty result means that
    // no text was drawn.
    std::vector<std::string> drawn(int32 column, int32 row) {
        RecordingDrawPort port(built->getGrid());
        value->getPlugMatrixDef()->drawCell(port, URect(0, 0, 60, 16), column, row);
        std::vector<std::string> texts;
        for (const std::string& line : port.take())
            if (line.rfind("text ", 0) == 0)
                texts.push_back(line.substr(0, line.find(' ', 5)));
        return texts;
    }

    TestTableModel model;
    Held<UMatrixValue> value;
    UMatrixView* built = nullptr;
};

}  // namespace

TEST_F(PlugMatrixTest, APlugInTableShowsInTheMatrixViewOfItsElement) {
    build();
    ASSERT_NE(built->getColumnList(), nullptr);
    EXPECT_EQ(built->getColumnList()->getCount(), 3);
    UPlugMatrixDef* table = value->getPlugMatrixDef();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(built->getMatrixDef(), table);
    EXPECT_EQ(table->countColumns(), 3);
    EXPECT_EQ(built->getRowCount(), 3);

    EXPECT_EQ(drawn(1, 2), std::vector<std::string>{"text Gamma"});
    // Row numbers are shown counting from 1, so row 1 is drawn as "2".
    EXPECT_EQ(drawn(0, 1), std::vector<std::string>{"text 2"});
    EXPECT_TRUE(drawn(1, 7).empty()) << "the model knows no such row";

    // The plug-in drives the selection; the value follows the view.
    IMatrix* matrix = value.get();
    matrix->selectRow(1);
    EXPECT_EQ(matrix->isRowSelected(1), 1);
    EXPECT_EQ(matrix->getFirstSelectedRow(), 1);
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_EQ(matrix->revealCell("unknown", 2), 0);
    // The value is a row number counted from 0, so a maximum of 9 means ten rows.
    value->setMax(9);
    EXPECT_EQ(built->getRowCount(), 10);
    EXPECT_EQ(value->getMax(), 9);

    String text;
    EXPECT_TRUE(value->getCellText(0, "name", text));
    EXPECT_EQ(std::u16string(text.chars16()), u"Alpha");
    EXPECT_EQ(value->getCellValue(2, "on"), 1);
    // The "on" column holds a number only; the model refuses the text and the refusal comes back
    // as false.
    EXPECT_FALSE(value->getCellText(0, "on", text));
}

TEST_F(PlugMatrixTest, CellsEditThroughTheModel) {
    build();
    UPlugMatrixDef* table = value->getPlugMatrixDef();
    const URect cell(0, 0, 60, 16);
    // A check box inverts the model's value; a refused write still counts
    // as handled.
    EXPECT_TRUE(table->editCell(cell, 2, 1, false));
    EXPECT_EQ(model.on[1], 1);
    model.locked = true;
    EXPECT_TRUE(table->editCell(cell, 2, 1, false));
    EXPECT_EQ(model.on[1], 1);
    model.locked = false;
    // Row numbers are not edited; a disabled value edits nothing.
    EXPECT_FALSE(table->editCell(cell, 0, 1, false));
    value->setEnabled(false);
    EXPECT_FALSE(table->editCell(cell, 2, 1, false));
    value->setEnabled(true);

    // A text cell opens the inline editor; its edit reaches the model's
    // focus cell.
    EXPECT_TRUE(table->editCell(cell, 1, 0, false));
    EXPECT_NE(built->getEditControl(), nullptr);
    // The edit report carries no cell, so the table takes it from the view's focus. Row 0 and
    // column 1 point it at the name "Alpha".
    built->setFocusRow(0);
    built->setFocusColumn(1);
    Held<UStringValue> edited(new UStringValue(u"Omega"));
    // Sends the change message by hand, as if the editor's value had changed, so no typing is
    // needed.
    table->objectUpdated(edited.get(), UValue::kChanged);
    EXPECT_EQ(model.names[0], "Omega");
}

TEST_F(PlugMatrixTest, ADoubleClickColumnIsNotEditedByASingleClick) {
    build(UPlugColDef::kCheckBox | UPlugColDef::kEditable | UPlugColDef::kDoubleClickEdit);
    // The last argument is false for a single click. The same call without kDoubleClickEdit
    // switches the flag to 1 in the test before; here it is refused and the model keeps its 0.
    EXPECT_FALSE(value->getPlugMatrixDef()->editCell(URect(0, 0, 60, 16), 2, 1, false));
    EXPECT_EQ(model.on[1], 0);
}

TEST_F(PlugMatrixTest, WithoutAViewTheTableKeepsItsRowCount) {
    Held<UMatrixValue> alone(new UMatrixValue);
    IMatrix* matrix = alone.get();
    // With no view to ask, the row count is kept on the table's side. There is no selection to
    // report either, so the first selected row is -1, though the value itself reads 0.
    EXPECT_EQ(matrix->setRowCount(4), 0);
    EXPECT_EQ(matrix->getRowCount(), 4);
    EXPECT_EQ(matrix->getFirstSelectedRow(), -1);
    EXPECT_EQ(matrix->isRowSelected(0), 0);
    EXPECT_EQ(alone->getValue(), 0);
    EXPECT_EQ(matrix->setTableModel(&model), 0);
    // One reference is the fixture's, the second the value's. Releasing the value must bring the
    // count back to 1.
    EXPECT_EQ(model.references, 2);
    alone.reset();
    EXPECT_EQ(model.references, 1) << "the value lets the model go";
}

TEST_F(PlugMatrixTest, APlugInMakesTheValueByClassID) {
    IMatrix* matrix = createdFace<IMatrix>(UMatrixValue::kClassID.bytes());
    ASSERT_NE(matrix, nullptr);
    IValue2* asValue = queryInterface<IValue2>(matrix);
    ASSERT_NE(asValue, nullptr);
    matrix->setRowCount(2);
    EXPECT_EQ(matrix->getRowCount(), 2);
    // Creation and queryInterface() each gave a reference to the same object. Both are dropped,
    // and the 0 from the last drop shows that nothing else holds it.
    asValue->dropReference();
    EXPECT_EQ(matrix->dropReference(), 0);
}

}  // namespace KestrovanTest
