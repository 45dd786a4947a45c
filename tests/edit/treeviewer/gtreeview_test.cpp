// The tree views (header, transparency, resizing), the folder view on its
// three sources, the explorer's layout and the tree popup selector's cells.
#include "edit/treeviewer/gtreeview.h"

#include "edit/treeviewer/gfoldertitleview.h"
#include "edit/treeviewer/gfolderviewer.h"
#include "edit/treeviewer/gtreeviewpopupselector.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "gui/views/useparatorview.h"
#include "treeviewerfixture.h"

namespace KestrovanTest {

class TreeViewFixture : public TreeViewerFixture {
protected:
    // Views leave the window and lose the test's reference before the base fixture is torn down,
    // while the window they sit in is still there.
    void TearDown() override {
        for (UView* view : added) {
            window.removeView(view);
            view->dropReference();
        }
        TreeViewerFixture::TearDown();
    }
    // Puts a new view into the window and records it for TearDown, which drops the reference. A
    // test must therefore not release a view it passed here.
    template <class View>
    View* add(View* view) {
        window.addView(view);
        added.push_back(view);
        deliver();
        return view;
    }
    // Answers null both when there is no header view and when the header is of another class; the
    // class test is what makes the static_cast valid.
    static UColumnView* header(UScrollView* view) {
        UView* made = view->getHeaderView();
        return made && made->isOfClass(UColumnView::kClassName, true)
                   ? static_cast<UColumnView*>(made)
                   : nullptr;
    }
    std::vector<UView*> added;
};

using TreeViews = TreeViewFixture;

TEST_F(TreeViews, AColumnStyleGetsAHeaderThatScrollsWithTheRows) {
    struct Case {
        int32 headerHeight;
        int32 expected;
    };
    const int32 schemeHeight = scheme.getMetric(UScheme::findMetric("columnheaderheight"));
    // A height of 16 is used as given, while -1 stands for the height in the scheme, so the second
    // case expects the metric read above.
    for (Case each : {Case{16, 16}, Case{-1, schemeHeight}}) {
        auto* view =
            add(new GTreeView(URect(0, 0, 180, 150), informer, 0x4, 0x13, each.headerHeight));
        ASSERT_NE(header(view), nullptr);
        EXPECT_EQ(view->getHeaderHeight(), each.expected);
        EXPECT_TRUE(view->getStyle() & UScrollView::kTitle) << "added for the tree style";
        EXPECT_TRUE(view->getStyle() & UScrollView::kMoveTitle);
        EXPECT_TRUE(view->getStyle() & UScrollView::kTransparent);
        // The informer declines columns: the header stands over an empty list.
        ASSERT_NE(view->getViewer()->getColumnList(), nullptr);
        EXPECT_EQ(view->getViewer()->getColumnList()->getCount(), 0);
        EXPECT_EQ(header(view)->getColumnList(), view->getViewer()->getColumnList());
    }
}

TEST_F(TreeViews, ATransparentTreeRedrawsInsteadOfMovingPixels) {
    auto* plain = add(new GTreeView(URect(0, 0, 100, 100), informer, 0, 0x13, 16));
    // The one style bit 0x4000 has to reach two places: the scroll view, which stops copying
    // screen pixels, and the viewer inside it, which becomes transparent. Neither view has 0x4,
    // hence no header on plain.
    auto* clear = add(new GTreeView(URect(0, 0, 100, 100), informer, 0x4000, 0x13, 16));
    EXPECT_EQ(header(plain), nullptr);
    EXPECT_FALSE(plain->getStyle() & UScrollView::kNoScreenCopy);
    EXPECT_TRUE(clear->getStyle() & UScrollView::kNoScreenCopy);
    EXPECT_TRUE(clear->getViewer()->hasStyle(GTreeViewerBase::kTransparent));
}

TEST_F(TreeViews, OnlyAHeightChangeRecountsTheRows) {
    auto* view = add(new GTreeView(URect(0, 0, 150, 100), informer, 0x4, 0x13, 16));
    GTreeViewerBase* content = view->getViewer();
    const int32 before = content->getHeight();
    // No deliver() runs between these inserts and the resizes, so a changed content height can
    // come only from setFrame.
    for (int i = 0; i < 20; i++) tree->insertEntry(tree->getRoot(), u"more", -1);
    view->setFrame(URect(0, 0, 170, 100), false);
    EXPECT_EQ(content->getHeight(), before) << "a horizontal resize keeps the row count";
    // The height goes from 100 to 120, which triggers the recount. The 20 new rows come on top of
    // those already there, so the content must be taller than 20 rows.
    view->setFrame(URect(0, 0, 170, 120), false);
    EXPECT_GT(content->getHeight(), 20 * content->getRowHeight());
}

TEST_F(TreeViews, AFolderViewFollowsAnInformerAMasterViewerOrAMasterTreeView) {
    auto* master = add(new GTreeView(URect(0, 0, 150, 100), informer, 0, 0x13, 16));
    auto* onInformer = add(new GFolderView(URect(0, 0, 150, 100), informer, 0x11, 16));
    auto* onViewer = add(new GFolderView(URect(0, 0, 150, 100), master->getViewer(), 0x11, 16));
    // 0x15 is 0x11 with the column bit 0x4 added, which is why this folder view alone expects a
    // header.
    auto* onTree = add(new GFolderView(URect(0, 0, 150, 100), master, 0x15, 16));
    struct Case {
        GFolderView* view;
        GTreeViewerBase* master;
        bool header;
    } cases[] = {{onInformer, nullptr, false},
                 {onViewer, master->getViewer(), false},
                 {onTree, master->getViewer(), true}};
    for (const Case& c : cases) {
        GFolderViewer* viewer = c.view->getFolderViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(c.view->getContentView(), viewer);
        // A master tree view is resolved to the viewer inside it, so onViewer and onTree expect
        // the same master. A view built on the informer has none.
        EXPECT_EQ(viewer->getMaster(), c.master);
        // Two of the views were never given the informer directly; they must take it over from
        // their master.
        EXPECT_EQ(viewer->getInformer(), informer);
        EXPECT_TRUE(c.view->getStyle() & UScrollView::kTransparent);
        EXPECT_EQ(header(c.view) != nullptr, c.header);
        EXPECT_STREQ(c.view->getClassName(), "GFolderView");
        EXPECT_TRUE(c.view->isOfClass("GTreeViewBase", true));
    }
}

TEST_F(TreeViews, TheExplorerSplitsAtHalfTheWidth) {
    // The fifth argument is the split position, and 0 stands for the middle. The odd width of 301
    // makes the rounding visible.
    auto* explorer = add(new GExplorerView(URect(0, 0, 301, 150), informer, nullptr, false, 0, 16));
    // Halves of 150 and 151; the split bar then takes its thickness out
    // of the gap between them.
    const URect treeFrame = explorer->getTreeView()->getFrame();
    const URect barFrame = explorer->getSplitBar()->getFrame();
    // The folder view sits inside a group, so the group's frame, not the folder view's own, is the
    // one that must meet the split bar.
    UView* group = explorer->getFolderView()->getParent();
    EXPECT_EQ(treeFrame.left, 0);
    EXPECT_EQ(barFrame.left, treeFrame.right);
    EXPECT_EQ(group->getFrame().left, barFrame.right);
    EXPECT_EQ(group->getFrame().right, 301);
    EXPECT_EQ(group->getFrame().getWidth() - explorer->getFolderView()->getFrame().getWidth(), 1)
        << "the right group is one pixel wider than its folder view";
    // The tree gives up half the bar's thickness. A bar 6 pixels thick, for example, would leave
    // the tree 147 pixels wide, and 147 + 6 / 2 is 150.
    EXPECT_EQ(treeFrame.getWidth() + barFrame.getWidth() / 2, 150);
    EXPECT_EQ(explorer->getTitleBar(), nullptr);
    EXPECT_EQ(header(explorer->getTreeView()), nullptr);
    EXPECT_EQ(header(explorer->getFolderView()), nullptr);
    EXPECT_EQ(explorer->getFolderView()->getFolderViewer()->getMaster(),
              explorer->getTreeView()->getViewer());
}

TEST_F(TreeViews, AColumnTitleGivesBothPanesAHeader) {
    auto* explorer =
        add(new GExplorerView(URect(0, 0, 300, 150), informer, "Items", true, 120, 16));
    UColumnView* treeHeader = header(explorer->getTreeView());
    ASSERT_NE(treeHeader, nullptr);
    ASSERT_EQ(treeHeader->getColumnList()->getCount(), 1);
    UColumn* column = treeHeader->getColumnList()->getColumnAt(0);
    EXPECT_EQ(column->getWidth(), 50);
    // Header and viewer share one column list object, so a change to a column reaches both.
    EXPECT_EQ(explorer->getTreeView()->getViewer()->getColumnList(), treeHeader->getColumnList());
    EXPECT_NE(header(explorer->getFolderView()), nullptr);
    ASSERT_NE(explorer->getTitleBar(), nullptr);
    EXPECT_EQ(explorer->getTitleBar()->getFrame().getHeight(), 20);
    EXPECT_EQ(explorer->getFolderView()->getFrame().top, 20);
    EXPECT_EQ(explorer->getSplitBar()->getFrame().left, explorer->getTreeView()->getFrame().right);
    EXPECT_EQ(explorer->getTreeView()->getFrame().getWidth() +
                  explorer->getSplitBar()->getFrame().getWidth() / 2,
              120);
    EXPECT_EQ(std::u16string(explorer->getTitle()), u"Items");
}

using TreePopupSelector = TreeViewFixture;

TEST_F(TreePopupSelector, ExpandBoxClicksToggleAndEmptyRowsChooseNothing) {
    auto* view = add(new GTreeView(URect(0, 0, 180, 150), informer, 0x2, 0x13, 16));
    GTreeViewPopupSelector selector(view, view);
    GTreeViewerBase* content = view->getViewer();
    // Alpha is the first row; its expand box lies somewhere left of the title.
    const int32 y = 2 + content->getTopMargin() + content->getRowHeight() / 2;
    bool toggled = false;
    // The scan stops at the first click that toggles, because another click on the box would
    // collapse Alpha again.
    for (int32 x = 0; x < 60 && !toggled; x++) toggled = selector.handleClick(Point(x, y));
    EXPECT_TRUE(toggled);
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kExpanded));
    // 7 is an arbitrary marker that shows whether findCell writes to the column.
    int32 row = -1, column = 7;
    EXPECT_TRUE(selector.findCell(Point(80, y + content->getRowHeight()), &row, &column));
    EXPECT_EQ(row, 1) << "a1 below the expanded Alpha";
    EXPECT_EQ(column, 7) << "the column is left alone";
    // 140 is still inside the 150 pixel high view, so the miss is due to the missing row and not
    // to the view's edge.
    EXPECT_FALSE(selector.findCell(Point(80, 140), &row, &column)) << "below the last row";
    EXPECT_FALSE(selector.handleClick(Point(80, 140)));

    // Rows are now Alpha 0, a1 1 and a2 2. Highlighting works on the tree selection itself, so row
    // 2 puts a2 into it and the call with false takes it out.
    EXPECT_TRUE(selector.highlightCell(2, 0, true));
    EXPECT_TRUE(selector.getSelectedCell(&row, &column));
    EXPECT_EQ(row, 2);
    EXPECT_TRUE(content->getTreeSelection()->holdsEntry(a2));
    EXPECT_TRUE(selector.highlightCell(2, 0, false));
    EXPECT_FALSE(content->getTreeSelection()->holdsEntry(a2));
}

}  // namespace KestrovanTest
