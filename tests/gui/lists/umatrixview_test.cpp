// Matrix views and their definitions: the default column, the grid's size,
// the row count and selection rules, the hand-over of the definition and
// the column list, drag bitmaps, and the definition's neutral answers.
#include "gui/lists/umatrixview.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "gui/core/uelementmakers.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/udibitmap.h"
#include "gui/lists/umatrixvalue.h"
#include "gui/values/uscale.h"
#include "matrixfixture.h"

using namespace Kestrovan;
using KestrovanTest::RecordingMatrixDef;

namespace {

// The tests share the inherited view, its recording definition, the window and the colour scheme.
// All but the last call open() to build the view, its last argument being the number of rows; the
// last test gets its view from the element maker instead.
class MatrixViewTest : public KestrovanTest::MatrixFixture {};

TEST_F(MatrixViewTest, WithoutAColumnListOneColumnOf100PixelsAndTheGridFillsTheView) {
    open(0, nullptr, 0, 2);
    UColumnList* list = view->getColumnList();
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_EQ(list->getColumnAt(0)->getWidth(), 100);
    EXPECT_EQ(list->getFlags(), UColumnList::kMove | UColumnList::kSize);
    EXPECT_TRUE(view->isLastColumnStretched());
    int32 rowHeight = view->getRowHeight();
    // With a row height of 0 the grid heights expected below would all collapse to 0 or the full
    // view, so the test stops here instead.
    ASSERT_GT(rowHeight, 0);
    // Few rows: as high as the view less one row; many: as high as the rows.
    EXPECT_EQ(view->getGrid()->getFrame(), URect(0, 0, kWidth, kHeight - rowHeight));
    view->setRowCount(50);
    EXPECT_EQ(view->getGrid()->getHeight(), 50 * rowHeight);
    // The argument is a new row height: 50 rows of 10 pixels make the 500 expected next.
    view->updateClientSize(10);
    EXPECT_EQ(view->getGrid()->getHeight(), 500);
    EXPECT_EQ(view->getColumnCount(), 1);
}

TEST_F(MatrixViewTest, RowCountsKeepASelectionWithSelectAlways) {
    // Opened with no rows, so kSelectAlways has nothing to select yet; the first setRowCount()
    // with rows must then select row 0 by itself.
    open(UMatrixView::kSelect | UMatrixView::kSelectAlways, nullptr, 0, 0);
    struct Watcher : CmObject {
        int32 heard = 0;
        void objectUpdated(CmObject*, int32) override { heard++; }
    } watcher;
    // The watcher lives on the stack and the view outlives it, so it has to be detached again
    // before the test ends.
    view->attachDependent(&watcher);
    view->setRowCount(5);
    EXPECT_EQ(view->getFirstSelectedRow(), 0);
    // Pending changes are flushed before the counter is read; one left waiting would arrive at the
    // next flush and spoil the comparison for the unchanged count.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    int32 heard = watcher.heard;
    EXPECT_GT(heard, 0);
    view->setRowCount(5);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(watcher.heard, heard) << "the same count changes nothing";
    view->setRowCount(10);
    // Row 0 is still selected from the first setRowCount(). Without kExclusive, selections add up,
    // so it would stay the first selected row and hide what happens to row 7.
    view->deselectAll();
    view->selectRow(7);
    // Shrinking from 10 rows to 3 drops rows 3 to 9 and with them the selected row 7. As something
    // must stay selected, the choice moves to the last row left, 2, and the selection shrinks to
    // one bit for each row.
    view->setRowCount(3);
    EXPECT_EQ(view->getFirstSelectedRow(), 2);
    EXPECT_FALSE(view->isRowSelected(7));
    EXPECT_EQ(view->getSelection().getBitCount(), 3u);
    // A negative count is ignored, not taken as 0: the three rows stay.
    view->setRowCount(-1);
    EXPECT_EQ(view->getRowCount(), 3);
    view->detachDependent(&watcher);
}

TEST_F(MatrixViewTest, SelectionRulesAndTheFocusRow) {
    open(UMatrixView::kSelect | UMatrixView::kExclusive, nullptr, 0, 6);
    // Six rows are numbered 0 to 5, so -1 and 6 lie just outside on either side. Both are ignored;
    // neither is moved to the nearest row.
    view->selectRow(-1);
    view->selectRow(6);
    EXPECT_EQ(view->getFirstSelectedRow(), -1);
    // With kExclusive, selecting all rows leaves a single one selected, the last: row 5 of six.
    view->selectAll();
    EXPECT_EQ(view->getSelection().countSet(BitSet::kAllBits), 1u);
    EXPECT_TRUE(view->isRowSelected(5));
    view->setFocusRow(5);
    // Deselecting the row that has the focus also takes the focus away (-1), while the anchor row
    // stays at 5.
    view->deselectRow(5);
    EXPECT_EQ(view->getFocusRow(), -1);
    EXPECT_EQ(view->getAnchorRow(), 5);
    // The definition heard every selection as a notification.
    EXPECT_NE(std::find(definition->calls.begin(), definition->calls.end(), "select 5"),
              definition->calls.end());
    EXPECT_EQ(definition->calls.back(), "deselect 5");
}

TEST_F(MatrixViewTest, WithTheDefinitionKeepingTheSelectionTheViewOnlyAsks) {
    open(UMatrixView::kSelect | UMatrixView::kDefinitionSelects, nullptr, 0, 4);
    definition->selectedByDefinition = 2;
    EXPECT_TRUE(view->isRowSelected(2));
    EXPECT_FALSE(view->isRowSelected(1));
    EXPECT_EQ(view->getFirstSelectedRow(), 2);
    // Calls recorded so far are dropped, since the comparison below is with the exact list of two.
    definition->calls.clear();
    view->selectRow(1);
    view->deselectRow(2);
    EXPECT_EQ(definition->calls, (std::vector<std::string>{"select 1", "deselect 2"}));
    // The view's own bits stay empty under kDefinitionSelects. There is no drag bitmap either,
    // although the definition still reports row 2 as selected.
    EXPECT_TRUE(view->getSelection().isAllClear());
    EXPECT_EQ(view->createDragBitmap(), nullptr);
    // A definition that overrides nothing counts every row as selected.
    Held<UMatrixDef> plain(new UMatrixDef);
    EXPECT_TRUE(plain->isRowSelected(3));
}

TEST_F(MatrixViewTest, TheViewTakesOverTheDefinitionAndLetsItGo) {
    open(0, nullptr, 0, 1);
    EXPECT_EQ(definition->getMatrixView(), view);
    // Each flag is set when its definition is destroyed, so the test can see the release without
    // touching the freed object.
    bool firstGone = false, secondGone = false;
    auto* first = new RecordingMatrixDef(&firstGone);
    view->setMatrixDef(first);
    EXPECT_EQ(first->calls, std::vector<std::string>{"view"});
    // Neither the same definition again nor null counts as a change. No second "view" call is
    // recorded, and the first definition must still be alive here because its calls are read next.
    view->setMatrixDef(first);
    view->setMatrixDef(nullptr);
    EXPECT_EQ(first->calls.size(), 1u);
    auto* second = new RecordingMatrixDef(&secondGone);
    view->setMatrixDef(second);
    EXPECT_TRUE(firstGone) << "released when replaced";
    // A new column list is taken over and relaid.
    auto* list = new UColumnList(0);
    list->addColumn(150, u"One", -1, 0, nullptr);
    list->addColumn(150, u"Two", -1, 0, nullptr);
    view->setColumnList(list);
    EXPECT_EQ(view->getColumnList(), list);
    EXPECT_EQ(view->getGrid()->getWidth(), 300);
    EXPECT_FALSE(view->isLastColumnStretched());
    // The view leaves the window before its last reference is dropped, and the pointer is cleared
    // because the object is gone. With the view goes the last reference to the second definition.
    window.removeView(view);
    view->dropReference();
    view = nullptr;
    EXPECT_TRUE(secondGone);
}

TEST_F(MatrixViewTest, ADragBitmapDrawsAtMostTwentySelectedRows) {
    open(UMatrixView::kSelect, nullptr, 0, 30);
    EXPECT_EQ(view->createDragBitmap(), nullptr);
    // Selects 25 rows, 2 to 26. The bitmap stops after twenty, so the rows drawn are 2 to 21,
    // recorded as column/row from "0/2" to "0/21".
    for (int32 row = 2; row < 27; row++) view->selectRow(row);
    definition->drawn.clear();
    definition->cellColour = 0xff0000;
    Held<UDIBitmap> bitmap(view->createDragBitmap());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getWidth(), kWidth);
    EXPECT_EQ(bitmap->getHeight(), 20 * view->getRowHeight());
    ASSERT_EQ(definition->drawn.size(), 20u);
    EXPECT_EQ(definition->drawn.front(), "0/2");
    EXPECT_EQ(definition->drawn.back(), "0/21");
    // The first row's block landed in the bitmap at (2, 2), as A,R,G,B.
    uint8* row = bitmap->getRow(2);
    ASSERT_NE(row, nullptr);
    // Each pixel has four bytes, so the pixel at x = 2 starts at byte 8: alpha at 8, red at 9,
    // green at 10. The cell colour 0xff0000 gives 0xff and 0 for the last two.
    EXPECT_EQ(row[2 * 4 + 1], 0xff);
    EXPECT_EQ(row[2 * 4 + 2], 0);
}

TEST_F(MatrixViewTest, TheDefinitionsNeutralAnswersAndColoursThroughTheGrid) {
    Held<UMatrixDef> loose(new UMatrixDef);
    EXPECT_EQ(loose->getTextWidth(String(u"Wide text"), 0), 0) << "not attached";
    EXPECT_TRUE(loose->canFocusCell(0, 0));
    EXPECT_FALSE(loose->editCell(URect(), 0, 0, false));
    EXPECT_EQ(loose->dragEnter(nullptr, 0, 0), 0);
    String text;
    EXPECT_FALSE(loose->getRowText(0, text));
    open(0, nullptr, 0, 1);
    int32 plain = definition->getTextWidth(String(u"Wide text"), 0);
    EXPECT_GT(plain, 0);
    EXPECT_GT(definition->getTextWidth(String(u"Wide text"), 1), plain) << "bold";
    UColor red(uint32(0xff0000));
    definition->setColor(7, red);
    EXPECT_EQ(view->getGrid()->getColor(7), red);
    scheme.setSkinColor("Brand", UColor(uint32(0x123456)));
    definition->setColorByName(7, "Brand");
    EXPECT_EQ(definition->getColor(7).getRGB(), 0x123456u);
    // A name the scheme doesn't know leaves the colour as it was, so 0x123456 is still there.
    definition->setColorByName(7, "Unknown");
    EXPECT_EQ(definition->getColor(7).getRGB(), 0x123456u);
}

TEST_F(MatrixViewTest, TheBuildersMatrixMakerShowsTheMatrixValuesDefinition) {
    ASSERT_NE(UElementMakers::matrixView, nullptr);
    bool gone = false;
    Held<UMatrixValue> value(new UMatrixValue(new RecordingMatrixDef(&gone)));
    Held<UIWizard> wizard(new UIWizard);
    Held<UView> made(
        UElementMakers::matrixView(*wizard, nullptr, nullptr, value.get(), URect(0, 0, 100, 80)));
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfClass(UMatrixView::kClassName, true));
    EXPECT_EQ(static_cast<UMatrixView*>(made.get())->getMatrixDef(), value->getMatrixDef());
    // View and value each hold the definition. Dropping the view first shows that the value's hold
    // is enough; only value.reset() below lets it go.
    made.reset();
    EXPECT_FALSE(gone) << "the value keeps its definition";
    // A value that is no matrix value gives no view, so callers of the maker have to expect null.
    Held<UIntValue> other(new UIntValue(0, 5));
    EXPECT_EQ(UElementMakers::matrixView(*wizard, nullptr, nullptr, other.get(), URect()), nullptr);
    value.reset();
    EXPECT_TRUE(gone);
}

}  // namespace
