// The Edit History list over an offscreen window: the rows of the shown
// branch through the filter with their texts, the position line, clicks
// that undo or redo up to a row, "Details" edited on a double click, and
// the arrow keys.
#include "edit/history/gactionprocessordef.h"

#include "edit/history/gactionprocessorcontroller.h"
#include "gui/graphics/ucolor.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/ustringvalue.h"
#include "historyfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Drives the history list as its matrix view would: open() builds controller, view and definition,
// and the helpers turn the definition's answers into short strings or send it clicks. Clicks and
// keys go to the definition, which moves the processor, and the tests read the result from
// undoName(), the rows or the model's log. Selecting a branch in the controller changes only what
// the list shows. In TearDown the views go before the test's reference to the controller, and the
// fixture's own cleanup comes last.
class ListTest : public HistoryFixture {
protected:
    void TearDown() override {
        window.removeAllViews();
        if (controller)
            controller->dropReference();
        HistoryFixture::TearDown();
    }
    void open(CmObjectFilter* filter = nullptr) {
        controller = new GActionProcessorController(processor, filter);
        UView* made = controllerView(controller, "matrix", Rect(0, 0, kWidth, kHeight));
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(made->isOfClass(UMatrixView::kClassName, true));
        view = static_cast<UMatrixView*>(made);
        window.addView(view);
        def = static_cast<GActionProcessorDef*>(view->getMatrixDef());
    }
    // Joins the action names and adds the current row, so "ABC @0" means three rows with the
    // position at A. The position is -1 when no listed action is executed.
    std::string rows() {
        std::string text;
        for (int32 i = 0; i < def->countActionRows(); i++) {
            String title;
            def->getCellText(GActionProcessorDef::kAction, i, title);
            text += title.chars8();
        }
        return text + " @" + std::to_string(def->getCurrentRow());
    }
    // The text is narrowed before it is read as 8-bit characters, and a null result becomes an
    // empty string so that it can be compared.
    std::string cell(int32 column, int32 row) {
        String text;
        def->getCellText(column, row, text);
        text.narrow(0);
        return text.chars8() ? text.chars8() : "";
    }
    bool click(int32 row, int32 column = 1) {
        return def->editCell(URect(0, 0, 10, 10), column, row, false);
    }
    // Draws the grid afresh, then counts pixels of the position line's colour down the column x =
    // 200. The scan starts at y = 16, so anything above that is not counted.
    int bluePixels() {
        view->getGrid()->drawRect(view->getGrid()->getLocalRect());
        uint32_t blue = UColor(18).getRGB() & 0xffffff;
        int found = 0;
        for (int y = 16; y < kHeight; y++) found += pixel(200, y) == blue ? 1 : 0;
        return found;
    }

    GActionProcessorController* controller = nullptr;
    UMatrixView* view = nullptr;
    GActionProcessorDef* def = nullptr;
};

TEST_F(ListTest, RowsShowTheBranchThroughTheFilterWithTheirTexts) {
    recordTwoBranches();
    open();
    EXPECT_EQ(view->getColumnCount(), 5);
    // Branch 1 is active with A and D both executed, so the position is on row 1.
    EXPECT_EQ(rows(), "AD @1");
    EXPECT_EQ(view->getRowCount(), 3) << "an empty row follows the actions";
    EXPECT_EQ(cell(0, 1), "2");
    EXPECT_EQ(cell(3, 0), "Executed - Br: 2");
    EXPECT_EQ(cell(3, 1), "Executed");
    String time;
    def->getCellText(GActionProcessorDef::kTime, 1, time);
    EXPECT_GT(time.length(), 3) << "the time of day";
    EXPECT_EQ(cell(1, 2), "") << "the empty row";

    controller->setSelectedBranch(0);
    // A is shared by both branches and executed, while B and C are undone, so the position falls
    // on row 0.
    EXPECT_EQ(rows(), "ABC @0");
    EXPECT_EQ(cell(3, 1), "Undone");
    // Looking at branch 0 did not move the history, so the action to undo is still D, and its text
    // shows up in row 1 of the active branch.
    processor->getUndoAction()->setDescription(u"moved");
    controller->setSelectedBranch(-1);
    EXPECT_EQ(cell(4, 1), "moved");

    // A filtered list counts only the accepted actions.
    GActionFilterItem::addFilter(new LetterFilter("BCD"), true, u"No A");
    // The menu is filled when a controller is made, so the new filter needs a new controller and
    // view.
    controller->dropReference();
    window.removeAllViews();
    open();
    controller->getValue("filterList")->setValueAndPerform(1);
    EXPECT_EQ(rows(), "D @0");
    controller->setSelectedBranch(0);
    // Neither B nor C is executed and A is filtered out, so there is no current row.
    EXPECT_EQ(rows(), "BC @-1");
}

TEST_F(ListTest, AnEmptyHistoryShowsOneRowWithTheLineAtItsTop) {
    open();
    EXPECT_EQ(view->getRowCount(), 1);
    EXPECT_EQ(rows(), " @-1");
    EXPECT_GT(bluePixels(), 0);
}

TEST_F(ListTest, ClicksUndoOrRedoUpToTheRowAndTheLineMarksThePosition) {
    for (const char* letter : {"A", "B", "C", "D"}) record(letter);
    open();
    EXPECT_GT(bluePixels(), 0);
    // A click on row n leaves the n actions above it executed: row 0 leaves none, row 2 leaves A
    // and B, and row 4, the empty one, leaves all four.
    EXPECT_TRUE(click(0));
    EXPECT_EQ(undoName(), "-") << "row 0 undoes everything";
    EXPECT_EQ(rows(), "ABCD @-1");
    EXPECT_TRUE(click(4));
    EXPECT_EQ(undoName(), "D") << "the empty row redoes everything";
    EXPECT_TRUE(click(2));
    EXPECT_EQ(undoName(), "B");
    EXPECT_EQ(rows(), "ABCD @1");
    // The model's log grows with each undo or redo, so an unchanged size proves that nothing ran.
    size_t steps = model.log.size();
    EXPECT_TRUE(click(2));
    EXPECT_EQ(model.log.size(), steps) << "already right before the row";
    EXPECT_TRUE(click(-1));
    EXPECT_EQ(undoName(), "D") << "below the rows counts as the last row";

    // Keys step as the dialog's buttons do.
    EXPECT_TRUE(def->onKeyDown(UKeyCode(0, 12, 0)));
    EXPECT_EQ(undoName(), "C");
    EXPECT_TRUE(def->onKeyDown(UKeyCode(0, 14, 0)));
    EXPECT_EQ(undoName(), "D");
    EXPECT_FALSE(def->onKeyDown(UKeyCode(0, 12, UKeyCode::kShift)));
    EXPECT_FALSE(def->onKeyDown(UKeyCode(u'a', 0, 0)));
}

TEST_F(ListTest, AnotherBranchIsForLookingOnly) {
    recordTwoBranches();
    open();
    controller->setSelectedBranch(0);
    EXPECT_EQ(bluePixels(), 0) << "no position line";
    size_t steps = model.log.size();
    EXPECT_FALSE(click(0));
    // The key is reported as handled although the history does not move.
    EXPECT_TRUE(def->onKeyDown(UKeyCode(0, 12, 0)));
    EXPECT_EQ(model.log.size(), steps);
    EXPECT_EQ(undoName(), "D");
}

TEST_F(ListTest, DetailsAreEditedOnADoubleClickAndStoredAsTheDescription) {
    for (const char* letter : {"A", "B"}) record(letter);
    open();
    EXPECT_FALSE(click(1, GActionProcessorDef::kDetails)) << "a single click";
    EXPECT_EQ(view->getEditControl(), nullptr);
    // The fixture's platform answers whether a click is a double one; until this is set, the same
    // click opens no editor.
    platform.doubleClickAnswer = true;
    EXPECT_TRUE(click(1, GActionProcessorDef::kDetails));
    EXPECT_NE(view->getEditControl(), nullptr);
    EXPECT_EQ(undoName(), "B") << "the position stays";

    // The value passed below carries a tag for the column but no row, so row 1, which is B, is
    // given the focus first.
    view->setFocusRow(1);
    auto* edited = new UStringValue(u"renamed");
    edited->setTag(GActionProcessorDef::kDetailsTag);
    def->objectUpdated(edited, 1);
    EXPECT_EQ(cell(4, 1), "renamed");
    edited->setString(u"");
    def->objectUpdated(edited, 1);
    String text;
    EXPECT_FALSE(processor->getUndoAction()->getDescription(text)) << "an empty text removes it";
    edited->dropReference();
}

}  // namespace
