// The matrix grid on a window's pixels: grid lines (single and double),
// stripes, selection, the focus cell's fill and veil, the stretched last
// column, single-row repaints that draw what the full pass draws, and the
// cell under a point.
#include "gui/lists/umatrixclient.h"

#include <gtest/gtest.h>

#include "gui/views/udesktop.h"
#include "matrixfixture.h"

using namespace Kestrovan;

namespace {

// Colours are 0xRRGGBB and differ from one another, so a single pixel tells which part of the
// drawing painted it last.
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kLine1 = 0x0000ff;
constexpr uint32_t kLine2 = 0x00ff00;
constexpr uint32_t kSelect = 0x000080;
constexpr uint32_t kStripe = 0xcccccc;
constexpr uint32_t kFocus = 0xffff00;

class MatrixGridTest : public KestrovanTest::MatrixFixture {
protected:
    // Two columns of 60 and 80 (or the list given) over rows, with the
    // test's colours and a white background.
    UMatrixClient* grid(uint64 style, uint32 flags, int32 rows, UColumnList* list = nullptr) {
        // The two default columns cover 0 to 59 and 60 to 139. The tests probe x = 30 and x = 90
        // for the middle of each and the pixels around 60 and 140 for the lines.
        if (!list) {
            list = new UColumnList(0);
            list->addColumn(60, u"A", -1, 0, nullptr);
            list->addColumn(80, u"B", -1, 0, nullptr);
        }
        // The fixture's open() sets up the view, so nothing may touch view before this call.
        open(style, list, flags, rows);
        UMatrixClient* client = view->getGrid();
        // The position in this array is the grid's colour index: 2 is the selection, 5 and 6 the
        // two lines, 7 the focus cell and 8 the stripe. A later test changes index 7 by number, so
        // the order must stay.
        const uint32_t colours[UMatrixClient::kColorCount] = {
            kWhite, 0x000000, kSelect, kWhite, 0x000000, kLine1, kLine2, kFocus, kStripe};
        for (int32 i = 0; i < UMatrixClient::kColorCount; i++)
            client->setColor(i, UColor(colours[i]));
        view->setBackgroundBrush(UBrush(UColor(kWhite)));
        rowHeight = view->getRowHeight();
        clear();
        return client;
    }
    // Paints the area white through a port of its own, without asking the grid to draw. Any other
    // colour found afterwards must come from drawing done after this call.
    void clear() {
        UDrawPort port(view);
        port.setBrush(UBrush(UColor(kWhite)));
        port.paintRect(URect(0, 0, kWidth, kHeight));
    }
    int32 rowHeight = 0;
};

TEST_F(MatrixGridTest, LinesStripesAndSelectionOfAFullPass) {
    grid(UMatrixView::kHLines | UMatrixView::kVLines | UMatrixView::kDoubleLines,
         UMatrixView::kStripes, 4);
    view->selectRow(2);
    clear();
    // Selecting the row may already have drawn something, so the records are emptied to leave just
    // the full pass below.
    definition->calls.clear();
    definition->rowsPassed = 0;
    definition->drawn.clear();
    drawGrid();
    // Row r covers the pixel lines r * h to (r + 1) * h - 1. With double lines the first colour
    // lies on the first of these and the second colour on the last.
    int32 h = rowHeight;
    EXPECT_EQ(pixel(30, 0), kLine1) << "top line of a row";
    EXPECT_EQ(pixel(30, h - 1), kLine2) << "its last pixel line";
    EXPECT_EQ(pixel(30, 5), kWhite);
    EXPECT_EQ(pixel(30, h + 5), kStripe) << "odd rows are striped";
    EXPECT_EQ(pixel(30, 2 * h + 5), kSelect);
    EXPECT_EQ(pixel(30, 3 * h + 5), kStripe);
    // The column ends at 60, so the first line takes its last pixel, 59, and the second line the
    // next column's first pixel, 60. The second column ends at 60 + 80 = 140, which gives 139 and
    // 140.
    EXPECT_EQ(pixel(59, 5), kLine1) << "vertical line before the column's edge";
    EXPECT_EQ(pixel(60, 5), kLine2);
    EXPECT_EQ(pixel(139, 5), kLine1);
    EXPECT_EQ(pixel(140, 5), kLine2);
    EXPECT_EQ(pixel(59, 4 * h + 3), kWhite) << "lines stop at the last row";
    EXPECT_EQ(definition->calls.front(), "begin");
    EXPECT_EQ(definition->calls.back(), "end");
    EXPECT_EQ(definition->rowsPassed, 4);
    // Four rows of two columns make eight cells, each drawn once.
    EXPECT_EQ(definition->drawn.size(), 8u);

    // Deselected and repainted alone: the same lines, and its background.
    definition->calls.clear();
    // No drawGrid() follows: the pixels below change because the view repaints the row by itself.
    // This path has to restore the lines as well as the background, or lines would vanish wherever
    // a selection had been.
    view->deselectRow(2);
    EXPECT_EQ(pixel(30, 2 * h + 5), kWhite);
    EXPECT_EQ(pixel(30, 2 * h), kLine1);
    EXPECT_EQ(pixel(30, 3 * h - 1), kLine2);
    EXPECT_EQ(pixel(59, 2 * h + 5), kLine1);
    EXPECT_EQ(pixel(60, 2 * h + 5), kLine2);
    // A striped row shows its stripe again.
    view->selectRow(1);
    EXPECT_EQ(pixel(30, h + 5), kSelect);
    view->deselectRow(1);
    EXPECT_EQ(pixel(30, h + 5), kStripe);
    EXPECT_TRUE(definition->calls.empty() ||
                std::find(definition->calls.begin(), definition->calls.end(), "begin") ==
                    definition->calls.end())
        << "a single row is no drawing pass";
}

TEST_F(MatrixGridTest, SingleLinesAndLinesToTheBottom) {
    grid(UMatrixView::kHLines | UMatrixView::kLinesToBottom, 0, 2);
    // The style passed in names just the horizontal lines and kLinesToBottom, yet the view ends up
    // with vertical lines too.
    EXPECT_TRUE(view->hasStyle(UMatrixView::kVLines));
    drawGrid();
    int32 h = rowHeight;
    // A single line sits on the last pixel of the row and of the column, h - 1 and 59. The places
    // where double lines would put their partner, 0 and 60, stay white.
    EXPECT_EQ(pixel(30, 0), kWhite);
    EXPECT_EQ(pixel(30, h - 1), kLine1);
    EXPECT_EQ(pixel(60, 5), kWhite);
    // Two rows end at 2 * h, so this point is ten pixels below the last of them.
    EXPECT_EQ(pixel(59, 2 * h + 10), kLine1) << "down to the grid's bottom";
    // Repainted alone, the row shows the same single line.
    view->selectRow(0);
    view->deselectRow(0);
    EXPECT_EQ(pixel(30, 0), kWhite);
    EXPECT_EQ(pixel(30, h - 1), kLine1);
}

TEST_F(MatrixGridTest, TheFocusCellFillFollowsTheKeyboardFocus) {
    UMatrixClient* client = grid(UMatrixView::kFocusCell | UMatrixView::kFocusWithoutKeyFocus,
                                 UMatrixView::kFillFocusCell, 3);
    ASSERT_EQ(view->getFocusColumn(), 0);
    ASSERT_EQ(view->getFocusRow(), 0);
    // The desktop is shared by all tests, so the focus is cleared here to start from a known
    // state, and again at the end so that it does not point into this view later.
    UDesktop::instance()->setFocusView(nullptr);
    drawGrid();
    EXPECT_EQ(pixel(30, 5), 0x00ff00u) << "Green without the keyboard focus";
    // x = 90 lies in the second column, while the focus cell is 0/0.
    EXPECT_EQ(pixel(90, 5), kWhite) << "only the focus cell";
    client->takeFocus();
    ASSERT_TRUE(client->hasFocus());
    clear();
    drawGrid();
    EXPECT_EQ(pixel(30, 5), kFocus);
    // Index 7 is the focus colour. Giving it the selection's colour would make a focused cell look
    // like a selected one, and the grid then turns to red.
    client->setColor(7, UColor(kSelect));
    clear();
    drawGrid();
    EXPECT_EQ(pixel(30, 5), 0xff0000u) << "Red when the focus colour is the selection colour";
    // With an edit control no marking is drawn, and a repaint of the focus
    // row only invalidates it.
    view->setEditControl(new UView(URect(0, 0, 10, 10), nullptr), false);
    clear();
    drawGrid();
    EXPECT_NE(pixel(30, 5), 0xff0000u);
    clear();
    // The cleared white is still there after the call, which shows that nothing was painted at
    // once. Without an edit control the same request paints the row directly.
    client->redrawRow(0);
    EXPECT_EQ(pixel(30, 5), kWhite);
    view->setEditControl(nullptr, false);
    UDesktop::instance()->setFocusView(nullptr);
}

TEST_F(MatrixGridTest, TheFocusVeilIsLightBlueUnlessTheDefinitionDrawsTheFocus) {
    // kFillFocusCell is left out here, so the focus cell gets a translucent veil over its content
    // where the test above gets a solid fill.
    grid(UMatrixView::kFocusCell | UMatrixView::kFocusWithoutKeyFocus, 0, 2);
    UDesktop::instance()->setFocusView(nullptr);
    definition->focused.clear();
    drawGrid();
    uint32_t veiled = pixel(30, 5);
    // Light blue (99 C1 FF) at 96/255 over white.
    EXPECT_NEAR(int(veiled >> 16), 153 * 96 / 255 + 255 * 159 / 255, 3);
    // The blend is 96 parts of the veil to 159 of white. Green comes to 193 * 96 / 255 = 72 plus
    // 159, so 231, and red to 57 + 159 = 216. The tolerance of 3 allows for rounding in the
    // blending.
    EXPECT_NEAR(int((veiled >> 8) & 0xff), 193 * 96 / 255 + 255 * 159 / 255, 3);
    // Blue is 255 in both the veil and the white below it, so blending cannot change it and no
    // tolerance is needed.
    EXPECT_EQ(veiled & 0xff, 0xffu);
    EXPECT_EQ(pixel(90, 5), kWhite);
    // The pass and the focus repaint that follows it both ask for cell 0/0.
    ASSERT_FALSE(definition->focused.empty());
    for (const std::string& cell : definition->focused) EXPECT_EQ(cell, "0/0");
    // From here the definition reports that it draws the focus itself. It paints nothing in this
    // test, so the cell staying white shows that the grid left out its veil.
    definition->ownFocus = true;
    clear();
    drawGrid();
    EXPECT_EQ(pixel(30, 5), kWhite);
    // Without the keyboard focus and without the style, nothing is marked.
    view->removeStyle(UMatrixView::kFocusWithoutKeyFocus);
    definition->focused.clear();
    drawGrid();
    EXPECT_TRUE(definition->focused.empty());
}

TEST_F(MatrixGridTest, TheLastColumnStretchesAloneOrWithExtLastCol) {
    auto* list = new UColumnList(0);
    list->addColumn(50, u"Only", -1, 0, nullptr);
    UMatrixClient* client = grid(UMatrixView::kVLines, 0, 3, list);
    // The column is 50 wide, but as the only one it reaches from 0 to kWidth. A point at x = 150
    // and even one at x = -5 therefore hit it, while y = -1, above the first row, hits nothing.
    struct Case {
        int32 h, v;
        bool hit;
        int32 column, row, left, right;
    } cases[] = {
        {150, 5, true, 0, 0, 0, kWidth},
        {-5, 5, true, 0, 0, 0, kWidth},
        {10, -1, false, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        int32 column = -9, row = -9;
        URect cell;
        EXPECT_EQ(client->cellFromPoint(UPoint(c.h, c.v), &column, &row, &cell), c.hit) << c.h;
        // After a miss the outputs are not compared here; the next test looks at what a miss
        // leaves in them.
        if (c.hit) {
            EXPECT_EQ(column, c.column);
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(cell.left, c.left);
            EXPECT_EQ(cell.right, c.right);
        }
    }
    drawGrid();
    // x = 49 is the last pixel of the column's own width of 50, where its line would be if it were
    // not stretched.
    EXPECT_EQ(pixel(49, 5), kWhite) << "no line after a stretched column";
}

TEST_F(MatrixGridTest, BeyondTheLastColumnNoCellAndExtLastColStretchesOnlyTheLast) {
    UMatrixClient* client = grid(UMatrixView::kVLines, 0, 3);
    // The outputs start with values that no cell has, so the expectations after a miss show that
    // the call really wrote them.
    int32 column = -9, row = -9;
    URect cell(1, 1, 1, 1);
    // The columns end at 140, so x = 150 is past them. With several columns and no kExtLastCol
    // this is a miss, and it resets column and row to 0 and empties the rectangle. The result must
    // be checked before the outputs are used, because 0/0 is also a real cell.
    EXPECT_FALSE(client->cellFromPoint(UPoint(150, 5), &column, &row, &cell));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(cell, URect(0, 0, 0, 0));
    EXPECT_TRUE(client->cellFromPoint(UPoint(70, rowHeight + 1), &column, &row, &cell));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);
    // Right and bottom are the first pixel outside the cell: 60 + 80 = 140 and 2 * rowHeight.
    EXPECT_EQ(cell, URect(60, rowHeight, 140, 2 * rowHeight));
    EXPECT_FALSE(client->cellFromPoint(UPoint(10, 3 * rowHeight + 1), &column, &row, &cell));
    URect calculated;
    EXPECT_TRUE(client->calcCellRect(1, 2, calculated));
    EXPECT_EQ(calculated, URect(60, 2 * rowHeight, 140, 3 * rowHeight));
    EXPECT_FALSE(client->calcCellRect(5, 0, calculated));

    // The same point now hits column 1, whose cell runs to the grid's right edge. The first column
    // keeps its width, so its line at 59 stays and just the one at 139 goes.
    view->addStyle(UMatrixView::kExtLastCol);
    EXPECT_TRUE(client->cellFromPoint(UPoint(150, 5), &column, &row, &cell));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(cell.right, kWidth);
    clear();
    drawGrid();
    EXPECT_EQ(pixel(59, 5), kLine1);
    EXPECT_EQ(pixel(139, 5), kWhite) << "the stretched last column ends the lines";
}

}  // namespace
