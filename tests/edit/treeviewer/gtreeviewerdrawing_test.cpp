// The outline's drawing, read back from the window's pixels: the highlight
// of selected titles and of the drop target (which wins), the drawn folder,
// expand boxes, row lines, and a large folder icon cropped to its top-left
// square and stretched into the icon cell; with the geometry behind them.
#include <gtest/gtest.h>

#include "gui/graphics/ubrush.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "support/fontconfigleaks.h"
#include "treeviewerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using V = GTreeViewerBase;

// Six different colours, so one pixel read back tells which part of the drawing covered it. They
// carry no alpha, because pixel() keeps only the low 24 bits.
constexpr uint32_t kBack = 0xffffff;
constexpr uint32_t kSelected = 0x3060c0;
constexpr uint32_t kTarget = 0xe02020;
constexpr uint32_t kFolder = 0x20c020;
constexpr uint32_t kBox = 0x602080;
constexpr uint32_t kLines = 0x909090;

class TreeViewerDrawing : public TreeViewerFixture {
protected:
    void SetUp() override {
        TreeViewerFixture::SetUp();
        GTreeDrawStyle& style = informer->getStyle();
        style.setBrush(UBrush(UColor(kBack)));
        style.colors[GTreeDrawStyle::kSelectedBackground] = UColor(kSelected);
        style.colors[GTreeDrawStyle::kDropTargetBackground] = UColor(kTarget);
        style.colors[GTreeDrawStyle::kFolderFill] = UColor(kFolder);
        style.colors[GTreeDrawStyle::kExpandBox] = UColor(kBox);
        style.colors[GTreeDrawStyle::kGridLines] = UColor(kLines);
    }
    void TearDown() override {
        // The icons are set for the class, not for one viewer, so left in place they would also
        // show in tests that run later.
        GTreeViewerBase::setFolderIcons(nullptr, nullptr);
        TreeViewerFixture::TearDown();
    }
    // Looks the row up by its entry alone. A failed lookup is reported but does not stop the test,
    // so the rectangle returned then means nothing.
    URect rowOf(GTreeEntry* entry) {
        GTreeRowInfo info;
        info.entry = entry;
        URect rect;
        EXPECT_TRUE(viewer->getEntryRowRect(info, rect));
        return rect;
    }
};

TEST_F(TreeViewerDrawing, RowsAreIndentedWithIconCellsForFoldersOnly) {
    open(0);
    tree->setExpanded(alpha, true);
    URect folder = rowOf(alpha);
    // The left edge is 6 plus 20 for each level: 26 for Alpha at depth 1, 46 for a1 at depth 2.
    // Root's row of 16 comes first, so Alpha's top is 6 + 16 = 22.
    EXPECT_EQ(folder.left, 6 + 20);
    EXPECT_EQ(folder.top, 22);
    URect leafRow = rowOf(a1);
    EXPECT_EQ(leafRow.left, 6 + 40);
    EXPECT_EQ(viewer->getIconWidth(alpha), 20);
    EXPECT_EQ(viewer->getIconWidth(a1), 0) << "a plain leaf has no icon cell";
    viewer->setStyle(viewer->getStyle() | V::kLineMode);
    EXPECT_EQ(viewer->getIconWidth(alpha), 0) << "line mode has no icons";
}

TEST_F(TreeViewerDrawing, SelectionAndDropTargetHighlightTheTitle) {
    open(0);
    click(alpha, true);
    click(beta, true);
    URect row = rowOf(beta);
    draw();
    // Just right of the icon cell, left of the text's inset.
    const int x = row.left + 21, y = row.top + 8;
    EXPECT_EQ(pixel(x, y), kSelected);
    // Gamma lies directly below Beta, so 16 further down is the same spot in an unselected row.
    EXPECT_EQ(pixel(rowOf(gamma).left + 21, y + 16), kBack);
    informer->setDropTarget(beta);
    draw();
    EXPECT_EQ(pixel(x, y), kTarget) << "the drop target wins over the selection";
    informer->setDropTarget(nullptr);
}

TEST_F(TreeViewerDrawing, FoldersBoxesAndRowLines) {
    open(V::kRowLines);
    draw();
    URect row = rowOf(alpha);
    // The folder is 12 high and centred in the row of 16, so it starts 2 below the row's top; the
    // pixel read is 10 below it, halfway across the icon cell of 20.
    const int32 y0 = row.top + (16 - 12) / 2;
    EXPECT_EQ(pixel(row.left + 10, y0 + 8), kFolder) << "the drawn folder's body";
    URect box;
    viewer->getExpandBoxRect(UPoint(row.left, row.top), box);
    EXPECT_LT(box.right, row.left) << "the box sits one indent to the left";
    EXPECT_EQ(pixel(box.left, box.top + box.getHeight() / 2), kBox);
    EXPECT_EQ(pixel(180, viewer->getRowTop(1)), kLines);
    EXPECT_EQ(pixel(180, viewer->getRowTop(1) + 4), kBack);
}

TEST_F(TreeViewerDrawing, ALargeFolderIconIsCroppedAndStretched) {
    // Blue all over with a red top-left quarter of 16 by 16. Only a crop to that quarter makes the
    // whole cell of 20 by 16 red; shrinking the full icon would leave blue at the right and bottom
    // samples.
    auto* icon = new UDIBitmap(Point(32, 32), 32);
    {
        UOffscreen device(icon);
        device.setBrush(UBrush(UColor(0x0000ffu)));
        device.paintRect(URect(0, 0, 32, 32));
        device.setBrush(UBrush(UColor(0xff0000u)));
        device.paintRect(URect(0, 0, 16, 16));
    }
    GTreeViewerBase::setFolderIcons(icon, icon);
    // The drawing below relies on the reference that setFolderIcons keeps.
    icon->dropReference();
    open(V::kAlwaysExpanded);
    draw();
    URect row = rowOf(alpha);
    for (int x : {row.left, row.left + 10, row.left + 19})
        for (int y : {row.top, row.top + 15}) EXPECT_EQ(pixel(x, y), 0xff0000u) << x << "," << y;
}

}  // namespace

// The expand boxes keep the scheme they were first drawn with, also when that
// scheme goes with its skin.
TEST_F(TreeViewerDrawing, ExpandBoxesOutliveTheSchemeTheyWereFirstDrawnWith) {
    auto* passing = new UScheme;
    passing->initColors();
    passing->initFonts();
    passing->setMetric(16, 13);
    passing->setMetric(17, 13);
    UScheme::mainScheme = passing;
    open(V::kRowLines);
    draw();
    URect before;
    viewer->getExpandBoxRect(UPoint(0, 0), before);
    // The main scheme is switched back before the reference is dropped, so the global pointer is
    // not left on a scheme that may be gone.
    UScheme::mainScheme = &scheme;
    passing->dropReference();
    draw();
    URect after;
    viewer->getExpandBoxRect(UPoint(0, 0), after);
    EXPECT_TRUE(static_cast<const Rect&>(after) == static_cast<const Rect&>(before))
        << after.getWidth() << " wide, was " << before.getWidth();
}

// The kept widths of the titles follow a renamed entry and a font of another
// size.
TEST_F(TreeViewerDrawing, TheContentWidthFollowsRenamedTitlesAndTheFont) {
    open(0);
    auto contentWidth = [&] {
        URect size;
        EXPECT_TRUE(viewer->computeContentSize(size));
        return size.getWidth();
    };
    const int32 plain = contentWidth();
    // The name changes on the entry itself and nothing is delivered afterwards, so
    // computeContentSize has to notice the stale width by itself.
    alpha->setName(u"a title far wider than any other in the tree");
    const int32 renamed = contentWidth();
    EXPECT_GT(renamed, plain + 100);
    alpha->setName(u"Alpha");
    EXPECT_EQ(contentWidth(), plain);
    // The long title is set again so that the last comparison with the renamed width differs only
    // in the font, now twice the size.
    alpha->setName(u"a title far wider than any other in the tree");
    UFont larger(*informer->getStyle().getFont(), informer->getStyle().getFont()->getSize() * 2);
    informer->getStyle().setFont(larger);
    EXPECT_GT(contentWidth(), renamed + 100);
}
