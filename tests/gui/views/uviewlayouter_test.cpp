/*
 * Checks where UViewLayouter puts the children of a view, and which frame the view itself ends up
 * with, in its stacking, clipping, stretching, dividing, proportional, table and wrapping modes.
 * Most tests are tables: a loop builds a fresh LayoutHost per case, gives a layouter the case's
 * flags and metrics, lays the host's view out and compares frames. Flags go in through the
 * constructor, and metrics have to be set before the layout call they are meant for. The later
 * tests cover the effect on ancestors and siblings, views with no children, and values at the edge
 * of the integer range.
 */
#include "gui/views/uviewlayouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/views/urowcolumn.h"
#include "support/recttext.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using L = UViewLayouter;

// A view to lay out, inside a root so that it has a parent, with children
// of the given frames.
struct LayoutHost {
    // The children are added in the order of childFrames, which is also the order of stacking, so
    // entry i of a wanted list belongs to kids[i].
    LayoutHost(const URect& frame, const std::vector<Rect>& childFrames) {
        view = new UView(frame, "host");
        root.addView(view);
        for (const Rect& r : childFrames) {
            auto* child = new UView(URect(r), "child");
            view->addView(child);
            kids.push_back(child);
        }
    }
    // Reads the frames through kids rather than through the view's child list, so closed children
    // are reported as well and the indices stay those of the constructor's list.
    std::vector<Rect> frames() const {
        std::vector<Rect> out;
        for (UView* child : kids) out.push_back(child->getFrame());
        return out;
    }
    // The root is much larger than the hosts used here, and gives the laid-out view a parent. That
    // matters for modes such as "dontgrow", which fall back to a plain stack when there is none.
    UView root{URect(0, 0, 1000, 1000), "root"};
    UView* view = nullptr;
    std::vector<UView*> kids;
};

// Compares the rectangles as text so that a failure prints all four edges at once. The helper has
// to return void because of ASSERT_EQ, and a size mismatch leaves only this helper: the calling
// test goes on with its next check.
void expectFrames(const std::vector<Rect>& actual, const std::vector<Rect>& wanted,
                  const std::string& label) {
    ASSERT_EQ(actual.size(), wanted.size()) << label;
    for (size_t i = 0; i < wanted.size(); i++)
        EXPECT_EQ(bracketedRect(actual[i]), bracketedRect(wanted[i])) << label << ", child " << i;
}

// The field order is that of setMarginRect's parameters, and the tables fill it by position, so
// {4, 5, 0, 3} is margins 4 and 5 and a vertical spacing of 3.
struct Spacing {
    int32 marginH, marginV, spacingH, spacingV;
};

// A stack starts at the margin and puts the spacing between neighbours; the view is then sized to
// the far edge plus the margin again. In the first case the second view's top is 25 + 3 = 28, and
// the view becomes 54 + 4 = 58 wide and 58 + 5 = 63 high. In the line size case the lefts are 0,
// 27 and 54, so the 40-wide second view overlaps the third and its right edge, 67, sets the width,
// not the last view's 59.
TEST(UViewLayouter, StacksRowsAndColumnsAndSizesTheViewToThem) {
    struct Case {
        const char* name;
        uint32 flags;
        Spacing spacing;
        // With -1 the next view follows the previous one's own edge; a value such as 25 replaces
        // the view's size in the advance but leaves its frame's width alone.
        int32 lineSize;
        Point offset;
        std::vector<Rect> children;
        std::vector<Rect> placed;
        Rect viewFrame;
    } cases[] = {
        {"column with margins and spacing",
         0,
         {4, 5, 0, 3},
         -1,
         {},
         {{0, 0, 50, 20}, {7, 7, 57, 37}},
         {{4, 5, 54, 25}, {4, 28, 54, 58}},
         {10, 10, 10 + 58, 10 + 63}},
        {"row",
         L::kHorizontal,
         {2, 3, 6, 0},
         -1,
         {},
         {{0, 0, 10, 10}, {0, 0, 20, 30}},
         {{2, 3, 12, 13}, {18, 3, 38, 33}},
         {10, 10, 10 + 40, 10 + 36}},
        {"row with a line size: every view 25 + spacing after the last one's left",
         L::kHorizontal,
         {0, 0, 2, 0},
         25,
         {},
         {{0, 0, 10, 5}, {0, 0, 40, 5}, {0, 0, 5, 5}},
         {{0, 0, 10, 5}, {27, 0, 67, 5}, {54, 0, 59, 5}},
         {10, 10, 10 + 67, 10 + 5}},
        {"empty frames are passed over",
         0,
         {0, 0, 0, 0},
         -1,
         {},
         {{0, 0, 10, 10}, {5, 5, 5, 5}, {0, 0, 10, 10}},
         {{0, 0, 10, 10}, {5, 5, 5, 5}, {0, 10, 10, 20}},
         {10, 10, 20, 30}},
        {"column with equal sizes: every right edge the largest",
         L::kEqualSize,
         {0, 0, 0, 0},
         -1,
         {},
         {{0, 0, 30, 10}, {0, 0, 50, 10}, {0, 0, 20, 10}},
         {{0, 0, 50, 10}, {0, 10, 50, 20}, {0, 20, 50, 30}},
         {10, 10, 60, 40}},
        {"row with equal sizes: every bottom edge the largest",
         L::kHorizontal | L::kEqualSize,
         {0, 0, 0, 0},
         -1,
         {},
         {{0, 0, 10, 30}, {0, 0, 10, 50}},
         {{0, 0, 10, 50}, {10, 0, 20, 50}},
         {10, 10, 30, 60}},
        {"the offset moves every frame, not the view's size",
         0,
         {0, 0, 0, 0},
         -1,
         {3, 4},
         {{0, 0, 10, 10}, {0, 0, 10, 10}},
         {{3, 4, 13, 14}, {3, 14, 13, 24}},
         {10, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        // The view starts at (10, 10) and far larger than any stack in the table, so a wanted
        // frame shows both that its top left stays put and that it shrinks to its content.
        LayoutHost host(URect(10, 10, 400, 400), c.children);
        L layouter(c.flags);
        layouter.setMarginRect(c.spacing.marginH, c.spacing.marginV, c.spacing.spacingH,
                               c.spacing.spacingV);
        layouter.setLineSize(c.lineSize);
        layouter.setOffset(c.offset);
        layouter.layout(host.view);
        expectFrames(host.frames(), c.placed, c.name);
        EXPECT_EQ(bracketedRect(host.view->getFrame()), bracketedRect(c.viewFrame)) << c.name;
        // The lock must be off again after a layout, whichever case ran.
        EXPECT_FALSE(host.view->getFlags() & UView::kLayoutLocked) << c.name;
    }
}

// Three views of 40 in a row end at 40, 80 and 120. A view whose far edge lies past the room is
// closed, so 100 closes the third alone, while 30 is too narrow even for the first, which stays
// open unless "clipfirst" is given.
TEST(UViewLayouter, ClipsWhatDoesNotFitAndReopensItWhenItFits) {
    struct Case {
        const char* name;
        uint32 flags;
        int32 width;
        std::vector<bool> open;
    } cases[] = {
        {"the third of three 40s in 100", L::kHorizontal | L::kClip, 100, {true, true, false}},
        {"all fit in 130", L::kHorizontal | L::kClip, 130, {true, true, true}},
        {"the first stays open without clipfirst",
         L::kHorizontal | L::kClip,
         30,
         {true, false, false}},
        {"clipfirst closes the first too",
         L::kHorizontal | L::kClip | L::kClipFirst,
         30,
         {false, false, false}},
        {"without clip nothing closes", L::kHorizontal, 30, {true, true, true}},
    };
    for (const Case& c : cases) {
        // Each host starts with open children, so the cases that expect true show that nothing was
        // closed; reopening is tested after the loop.
        LayoutHost host(URect(0, 0, c.width, 20), {{0, 0, 40, 20}, {0, 0, 40, 20}, {0, 0, 40, 20}});
        L layouter(c.flags);
        layouter.layout(host.view);
        for (size_t i = 0; i < c.open.size(); i++)
            EXPECT_EQ((host.kids[i]->getFlags() & UView::kOpen) != 0, bool(c.open[i]))
                << c.name << ", child " << i;
    }

    // A clipped row keeps its size; widening it runs the clipping pass alone.
    LayoutHost host(URect(0, 0, 100, 20), {{0, 0, 40, 20}, {0, 0, 40, 20}, {0, 0, 40, 20}});
    L layouter(L::kHorizontal | L::kClip);
    layouter.layout(host.view);
    EXPECT_EQ(bracketedRect(host.view->getFrame()), bracketedRect(Rect(0, 0, 100, 20)));
    // A closed view still gets its place in the row, 80 to 120. That is why widening the host
    // later needs no new stacking, only another look at which views fit.
    EXPECT_EQ(bracketedRect(host.kids[2]->getFrame()), bracketedRect(Rect(80, 0, 120, 20)));
    // The old bounds have to be taken before setFrame, since layoutForSize works out from them
    // along which axis the size changed.
    URect old(host.view->getBounds());
    host.view->setFrame(URect(0, 0, 130, 20), false);
    // The width went from 100 to 130, along the row, so the third view's right edge of 120 now
    // fits and it opens again.
    layouter.layoutForSize(old, host.view);
    EXPECT_TRUE(host.kids[2]->getFlags() & UView::kOpen);
    // A change across the axis of advance does not clip.
    host.view->setFrame(URect(0, 0, 90, 20), false);
    // The old size passed in differs from the present one in height only, 40 against 20. The third
    // view ends at 120 in a width of 90, so it would have been closed had the clipping pass run.
    layouter.layoutForSize(URect(0, 0, 90, 40), host.view);
    EXPECT_TRUE(host.kids[2]->getFlags() & UView::kOpen);
}

// The surplus is the room less the views without their leading margin: 30 - 20 = 10 in the first
// case. With margin and spacing, three views have two gaps and two margins, so each gap gets 10 /
// 4 = 2 and half of the remaining 6, 3, goes before. Views and margin make five parts of 2. With
// views alone 10 / 3 gives 3 each and the odd 1 is not handed out. A deficit goes to the views
// only, -7 / 2 = -3, rounded towards zero.
TEST(UViewLayouter, SharesSurplusAndDeficitAmongMarginsGapsAndViews) {
    struct Case {
        const char* name;
        uint32 flags;
        int32 used, avail, n;
        // Filled by position as offset, gap and extra, each as an h and v pair, so {3, 0, 2, 0, 0,
        // 0} is an offset of 3 and a gap of 2 along h.
        L::Shares wanted;  // of the horizontal axis
    } cases[] = {
        {"margin and spacing: 3 + 2 + 2 + 3",
         L::kStretchMargin | L::kStretchSpacing,
         5 + 20,
         30,
         3,
         {3, 0, 2, 0, 0, 0}},
        {"views and margin: 2 per view, 2 before",
         L::kStretchViews | L::kStretchMargin,
         5 + 20,
         30,
         3,
         {2, 0, 0, 0, 2, 0}},
        {"views alone", L::kStretchViews, 5 + 20, 30, 3, {0, 0, 0, 0, 3, 0}},
        {"margin alone centres", L::kStretchMargin, 5 + 20, 31, 3, {5, 0, 0, 0, 0, 0}},
        {"spacing between two", L::kStretchSpacing, 5 + 20, 30, 2, {0, 0, 10, 0, 0, 0}},
        {"spacing with one view shares nothing",
         L::kStretchSpacing,
         5 + 20,
         30,
         1,
         {0, 0, 0, 0, 0, 0}},
        {"deficit of 7 over two views: each shrinks by 3",
         L::kStretchViews | L::kStretchMargin,
         5 + 37,
         30,
         2,
         {0, 0, 0, 0, -3, 0}},
        {"deficit without stretchviews: gaps never shrink",
         L::kStretchSpacing | L::kStretchMargin,
         5 + 37,
         30,
         2,
         {0, 0, 0, 0, 0, 0}},
        {"no surplus", L::kStretchAny, 5 + 30, 30, 3, {0, 0, 0, 0, 0, 0}},
    };
    // Puts all six shares into one string, so a single comparison covers them and a failure shows
    // which of them differ.
    auto asText = [](const L::Shares& s) {
        return std::to_string(s.offsetH) + "/" + std::to_string(s.offsetV) + " gap " +
               std::to_string(s.gapH) + "/" + std::to_string(s.gapV) + " extra " +
               std::to_string(s.extraH) + "/" + std::to_string(s.extraV);
    };
    for (const Case& c : cases) {
        L layouter(c.flags);
        layouter.setMarginRect(5, 7, 0, 0);  // used counts the margin before the views
        L::Shares out;
        // The 999 is the room along the other axis. It is far from any case's numbers, so a mix-up
        // of the two axes would show up as a huge share.
        layouter.distributeSpace(c.used, c.avail, 999, true, c.n, out);
        EXPECT_EQ(asText(out), asText(c.wanted)) << c.name;
        // The same along v writes only the v shares.
        L::Shares vertical;
        // The margin before the views is 7 along v instead of 5, so it is swapped inside the used
        // size: 25 becomes 27. The surplus, and with it the wanted shares, stay the same.
        layouter.distributeSpace(c.used - 5 + 7, 999, c.avail, false, c.n, vertical);
        // Swaps each h and v pair, so the table needs to be written for one axis only and the
        // zeros check that the h shares stay untouched.
        L::Shares mirrored{c.wanted.offsetV, c.wanted.offsetH, c.wanted.gapV,
                           c.wanted.gapH,    c.wanted.extraV,  c.wanted.extraH};
        EXPECT_EQ(asText(vertical), asText(mirrored)) << c.name << " (vertical)";
    }
}

TEST(UViewLayouter, StretchesAClippedStackIntoTheRoomItHas) {
    // A row 100 x 20 with two views 20 x 15: with "stretchmargin" and
    // "stretchspacing" the surplus of 60 goes 20 before, 20 between and 20
    // after; across, 5 is split to 2 above. The views keep their sizes.
    LayoutHost host(URect(0, 0, 100, 20), {{0, 0, 20, 15}, {0, 0, 20, 15}});
    // Clipping keeps the host at its 100 x 20. Without it the view would be sized to its stack, as
    // in the stacking cases, and there would be no surplus to share.
    L layouter(L::kHorizontal | L::kClip | L::kStretchMargin | L::kStretchSpacing);
    layouter.layout(host.view);
    expectFrames(host.frames(), {{20, 2, 40, 17}, {60, 2, 80, 17}}, "margin and spacing");
    EXPECT_EQ(bracketedRect(host.view->getFrame()), bracketedRect(Rect(0, 0, 100, 20)));

    // "stretchviews" in a column 50 x 100: each view starts from 10 x 10 and
    // grows by its share: 70 / 3 = 23 down, the whole 40 across.
    LayoutHost column(URect(0, 0, 50, 100), std::vector<Rect>(3, Rect(0, 0, 10, 10)));
    // The column of three 10-high views uses 30 of 100, and each becomes 10 + 23 = 33 high. The
    // last ends at 99, one short of the edge, because the remainder of the division is left over.
    L stretching(L::kClip | L::kStretchViews);
    stretching.layout(column.view);
    expectFrames(column.frames(), {{0, 0, 50, 33}, {0, 33, 50, 66}, {0, 66, 50, 99}},
                 "stretched views");

    // No surplus either way: the frames stay as the stack put them.
    LayoutHost exact(URect(0, 0, 10, 30), std::vector<Rect>(3, Rect(0, 0, 10, 10)));
    // The same layouter is used for a second view, which shows that the shares worked out for the
    // first do not carry over.
    stretching.layout(exact.view);
    expectFrames(exact.frames(), {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 20, 10, 30}}, "exact");
}

// Cells fill the space inside the margins and ignore the children's own sizes. In the column of
// 100 the cell edges are 33, 66 and 100, so the third cell is 34 high and no pixel is lost. In the
// row, (100 - 2 * 10) / 2 gives cells 40 wide, and 30 - 2 * 5 gives 20 high.
TEST(UViewLayouter, DividesTheViewIntoEqualCells) {
    struct Case {
        const char* name;
        uint32 flags;
        Rect frame;
        Spacing spacing;
        std::vector<Rect> placed;
    } cases[] = {
        {"three in a 100-high column",
         L::kDivide,
         {0, 0, 50, 100},
         {0, 0, 0, 0},
         {{0, 0, 50, 33}, {0, 33, 50, 66}, {0, 66, 50, 100}}},
        {"two in a row with margins",
         L::kDivide | L::kHorizontal,
         {0, 0, 100, 30},
         {10, 5, 0, 0},
         {{10, 5, 50, 25}, {50, 5, 90, 25}}},
    };
    for (const Case& c : cases) {
        // The children start at 1 x 1, a size no cell has, so a wanted frame can only come from
        // the division.
        std::vector<Rect> children(c.placed.size(), Rect(0, 0, 1, 1));
        LayoutHost host(URect(c.frame), children);
        host.kids.back()->close();  // closed children take their cell too
        L layouter(c.flags);
        layouter.setMarginRect(c.spacing.marginH, c.spacing.marginV, 0, 0);
        layouter.layout(host.view);
        expectFrames(host.frames(), c.placed, c.name);
        EXPECT_EQ(bracketedRect(host.view->getFrame()), bracketedRect(c.frame)) << c.name;
    }
}

// Children attached to the bottom share the height that the unattached ones leave, in proportion
// to their own: 50 * 2.25 = 112.5 and 30 * 2.25 = 67.5, both cut to whole numbers. The margin
// moves the start to 4 but does not enter the factor, so the last child ends at 4 + 20 + 112 + 67
// = 203. The widths stay at 10.
TEST(UViewLayouter, ProportionalModeStretchesTheAttachedChildren) {
    LayoutHost host(URect(0, 0, 40, 200), {{0, 0, 10, 20}, {0, 0, 10, 50}, {0, 0, 10, 30}});
    host.kids[1]->setAttachFlags(UView::kAttachBottom);
    host.kids[2]->setAttachFlags(UView::kAttachBottom);
    L layouter(L::kDontGrow);
    layouter.setMarginRect(3, 4, 0, 0);
    layouter.layout(host.view);
    // factor (200 - 20) / 80 = 2.25: heights 20, 112, 67.
    expectFrames(host.frames(), {{3, 4, 13, 24}, {3, 24, 13, 136}, {3, 136, 13, 203}},
                 "proportional");
    EXPECT_EQ(bracketedRect(host.view->getFrame()), bracketedRect(Rect(0, 0, 40, 200)));

    // Nothing attached: sizes are kept.
    LayoutHost plain(URect(0, 0, 40, 200), {{0, 0, 10, 20}, {0, 0, 10, 50}});
    layouter.layout(plain.view);
    expectFrames(plain.frames(), {{3, 4, 13, 24}, {3, 24, 13, 74}}, "nothing attached");

    // Without a parent a "dontgrow" view is a stack.
    UView lone(URect(0, 0, 40, 200), "lone");
    lone.addView(new UView(URect(0, 0, 10, 20), "child"));
    // The root-less view is fitted to its content like any stack: 3 + 10 + 3 = 16 wide and 4 + 20
    // + 4 = 28 high.
    layouter.layout(&lone);
    EXPECT_EQ(bracketedRect(lone.getFrame()), bracketedRect(Rect(0, 0, 16, 28)));
}

// Column widths are the maximum over the rows: 50 from the second row, 80 and 20 from the first.
// Each row therefore needs cells widened at different places, which a mode that looked at one row
// only would get wrong.
TEST(UViewLayouter, TableModeGivesEachColumnItsWidestCell) {
    UView root(URect(0, 0, 500, 500), "root");
    auto* table = new UView(URect(0, 0, 400, 400), "table");
    root.addView(table);
    int32 widths[2][3] = {{30, 80, 20}, {50, 40, 10}};
    URowColumn* rows[2];
    for (int r = 0; r < 2; r++) {
        rows[r] = new URowColumn(URect(0, 0, 10, 10), L::kHorizontal);
        for (int32 w : widths[r]) rows[r]->addView(new UView(URect(0, 0, w, 15), "cell"));
        table->addView(rows[r]);
    }
    // A child that is no URowColumn must neither stop the pass nor count towards the widths.
    table->addView(new UView(URect(0, 0, 5, 5), "not a row"));
    L layouter(L::kTable);
    layouter.layout(table);
    int32 wanted[3] = {50, 80, 20};
    for (int r = 0; r < 2; r++) {
        UView* cell = rows[r]->getFirstChild();
        for (int32 w : wanted) {
            EXPECT_EQ(cell->getFrame().getWidth(), w) << "row " << r;
            cell = rows[r]->getChildAfter(cell);
        }
        // The rows are not moved; on their next layout the cells sit side
        // by side again.
        rows[r]->relayout();
        // The third cell starts after the widened first two, 50 + 80 = 130, in both rows, so the
        // columns line up.
        EXPECT_EQ(rows[r]->getLastChild()->getFrame().left, 130);
    }
}

// A view goes on the current line while its far edge still fits, the exact edge included: in the
// first case the third view spans 70 to 100 of 100, and the fourth starts a new line at 10 + 5 =
// 15. With margins of 10 the limit is 90, so only two views fit. With "horizontal" the lines run
// downwards: two 10-high views fit in 25, and the next column starts at 30 + 3 = 33.
TEST(UViewLayouter, WrapsViewsIntoLines) {
    struct Case {
        const char* name;
        uint32 flags;
        Rect frame;
        Spacing spacing;
        int32 count;
        Rect child;
        std::vector<Point> topLefts;  // of the first children, in order
    } cases[] = {
        {"rows broken by the placement rule",
         L::kWordWrap,
         {0, 0, 100, 100},
         {0, 0, 5, 5},
         5,
         {0, 0, 30, 10},
         {{0, 0}, {35, 0}, {70, 0}, {0, 15}, {35, 15}}},
        {"margins",
         L::kWordWrap,
         {0, 0, 100, 100},
         {10, 4, 0, 0},
         4,
         {0, 0, 30, 10},
         {{10, 4}, {40, 4}, {10, 14}, {40, 14}}},
        {"columns with horizontal",
         L::kWordWrap | L::kHorizontal,
         {0, 0, 100, 25},
         {0, 0, 3, 0},
         4,
         {0, 0, 30, 10},
         {{0, 0}, {0, 10}, {33, 0}, {33, 10}}},
        {"keeps aspect: 5 per row of 10 when 5 fit a row and 3 rows fit",
         L::kWordWrap | L::kWrapKeepsAspect,
         {0, 0, 100, 60},
         {0, 0, 0, 0},
         10,
         {0, 0, 20, 20},
         {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {0, 20}, {20, 20}, {80, 20}}},
        {"keeps aspect: 10 fit a row and 2 rows: two rows of five",
         L::kWordWrap | L::kWrapKeepsAspect,
         {0, 0, 200, 40},
         {0, 0, 0, 0},
         10,
         {0, 0, 20, 20},
         {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {0, 20}, {20, 20}, {80, 20}}},
        {"stretchmargin centres each line and the lines",
         L::kWordWrap | L::kStretchMargin,
         {0, 0, 100, 50},
         {0, 0, 0, 0},
         5,
         {0, 0, 30, 10},
         // line 1: 3 views, 90 used, offset 5; line 2: 2 views, 60 used, offset
         // 20; across: 2 lines, 20 high, offset 15.
         {{5, 15}, {35, 15}, {65, 15}, {20, 25}, {50, 25}}},
    };
    for (const Case& c : cases) {
        LayoutHost host(URect(c.frame), std::vector<Rect>(size_t(c.count), c.child));
        L layouter(c.flags);
        layouter.setMarginRect(c.spacing.marginH, c.spacing.marginV, c.spacing.spacingH,
                               c.spacing.spacingV);
        layouter.layout(host.view);
        std::vector<Rect> frames = host.frames();
        // The table's last entries stand for the last children.
        for (size_t i = 0; i < c.topLefts.size(); i++) {
            // The ten-view cases list eight points: the first seven children and then the last.
            // Entry 7 therefore maps to child 10 - (8 - 7) = 9, the end of the second row. In the
            // other cases entry and child have the same index.
            size_t at = c.count == 10 && i >= 7 ? size_t(c.count) - (c.topLefts.size() - i) : i;
            Point p(frames[at].left, frames[at].top);
            EXPECT_EQ(p.h, c.topLefts[i].h) << c.name << ", child " << at;
            EXPECT_EQ(p.v, c.topLefts[i].v) << c.name << ", child " << at;
            EXPECT_EQ(frames[at].getWidth(), c.child.getWidth()) << c.name;
        }
        EXPECT_EQ(bracketedRect(host.view->getFrame()), bracketedRect(c.frame))
            << c.name << ": wrap keeps the size";
    }
}

TEST(UViewLayouter, WrapStretchesViewsAndFitsTheViewToTheLines) {
    // "stretchviews": views start at 10 x 10; the five on the one line of 100
    // share its 50 to spare (20 wide each), and the line its 30 to spare
    // across (40 high).
    LayoutHost host(URect(0, 0, 100, 40), std::vector<Rect>(5, Rect(0, 0, 33, 7)));
    L layouter(L::kWordWrap | L::kStretchViews);
    layouter.layout(host.view);
    std::vector<Rect> frames = host.frames();
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(frames[size_t(i)].left, 20 * i) << i;
        EXPECT_EQ(frames[size_t(i)].getWidth(), 20) << i;
        EXPECT_EQ(frames[size_t(i)].getHeight(), 40) << i;
    }

    // fitView in wrap mode opens every child and grows the view to the far
    // edge of its children plus the margin.
    LayoutHost fitted(URect(0, 0, 100, 10), std::vector<Rect>(5, Rect(0, 0, 30, 10)));
    // Three views of 30 fit on the first line, from 3 to 13, so the fifth child sits on the
    // second, from 13 to 23, below the view's height of 10. Fitting then needs 23 + 3 = 26, while
    // the width stays at 100.
    L wrap(L::kWordWrap | L::kClip);
    wrap.setMarginRect(0, 3, 0, 0);
    wrap.layout(fitted.view);
    EXPECT_FALSE(fitted.kids[4]->getFlags() & UView::kOpen);  // the second line is clipped
    wrap.fitView(fitted.view, 0, 0);
    EXPECT_TRUE(fitted.kids[4]->getFlags() & UView::kOpen);
    EXPECT_EQ(bracketedRect(fitted.view->getFrame()), bracketedRect(Rect(0, 0, 100, 3 + 23)));
}

// An ancestor that records its fittings and tries to lay the view out again
// from inside one.
class FittingProbe : public UView {
public:
    FittingProbe() : UView(URect(0, 0, 300, 300), "probe") {}
    // Counts the call and, when both pointers are set, tries a nested layout while the outer one
    // is still running. The base call at the end does the real fitting, which the test's last
    // check on the middle view depends on.
    void sizeToFit(int32 h, int32 v) override {
        fits++;
        if (layouter && inner) {
            busySeen = layouter->isBusy();
            URect before(inner->getFirstChild()->getFrame());
            // The stack would put the child at top 0. Moving it to 50 first makes a nested layout
            // visible, since it would pull the child back.
            inner->getFirstChild()->setFrame(URect(0, 50, 10, 60), false);
            layouter->layout(inner);  // must return at once
            moved = inner->getFirstChild()->getFrame().top != 50;
            // Undoes the displacement before the base class fits itself around the children, so
            // the probe does not alter the result it watches.
            inner->getFirstChild()->setFrame(before, false);
        }
        UView::sizeToFit(h, v);
    }
    int fits = 0;
    bool busySeen = false;
    bool moved = false;
    // Both pointers stay null in a probe that should only count. The inner view must have a child
    // when they are set, because its first child is used without a check.
    UViewLayouter* layouter = nullptr;
    UView* inner = nullptr;
};

// The layout grows the view to 40 x 30 and then fits its ancestors outwards, each once. The busy
// state has to cover those calls and must be cleared afterwards, or later layouts would return
// without doing anything.
TEST(UViewLayouter, SizeWindowFitsEveryAncestorOnceWithoutReentry) {
    FittingProbe top;
    auto* middle = new FittingProbe;
    top.addView(middle);
    auto* view = new UView(URect(0, 0, 10, 10), "view");
    middle->addView(view);
    view->addView(new UView(URect(0, 0, 40, 30), "child"));
    L layouter(L::kSizeWindow);
    top.layouter = &layouter;
    top.inner = view;
    layouter.layout(view);
    EXPECT_EQ(middle->fits, 1);
    EXPECT_EQ(top.fits, 1);
    EXPECT_TRUE(top.busySeen);
    EXPECT_FALSE(top.moved);
    EXPECT_FALSE(layouter.isBusy());
    // The middle view was fitted around the laid-out view.
    EXPECT_EQ(bracketedRect(middle->getFrame()), bracketedRect(Rect(0, 0, 40, 30)));
}

// The host stacks to 20 x 25 at (5, 5). The sibling takes over that whole frame, position as well
// as size, and so leaves its place at (200, 200).
TEST(UViewLayouter, SizeSiblingsGivesTheSiblingsTheViewsFrame) {
    LayoutHost host(URect(5, 5, 100, 100), {{0, 0, 20, 10}, {0, 0, 20, 15}});
    auto* sibling = new UView(URect(200, 200, 210, 210), "sibling");
    host.root.addView(sibling);
    L layouter(L::kSizeSiblings);
    layouter.layout(host.view);
    EXPECT_EQ(bracketedRect(host.view->getFrame()), bracketedRect(Rect(5, 5, 25, 30)));
    EXPECT_EQ(bracketedRect(sibling->getFrame()), bracketedRect(Rect(5, 5, 25, 30)));
}

TEST(UViewLayouter, DoesNothingWithoutChildrenOrAView) {
    UView empty(URect(3, 3, 50, 50), "empty");
    // The conversions give the list elements one type, which a braced list in a range-based for
    // needs. The modes listed take different paths through the layouter, and each must cope with
    // having no children to measure or divide by.
    for (uint32 flags : {0u, uint32(L::kWordWrap), uint32(L::kDivide), uint32(L::kTable),
                         uint32(L::kHorizontal | L::kClip | L::kStretchAny)}) {
        L layouter(flags);
        layouter.layout(&empty);
        layouter.layout(nullptr);
        layouter.fitView(&empty, 0, 0);
        EXPECT_EQ(bracketedRect(empty.getFrame()), bracketedRect(Rect(3, 3, 50, 50))) << flags;
    }
}

TEST(UViewLayouter, HoldsMarginsSpacingsAndTheLineSizeWithinTheMetricLimit) {
    constexpr int32 kMax = L::kMaxMetric;
    L layouter;
    // Values past the limit are held at plus or minus kMax, while 5 passes unchanged. The spacing
    // matters most: two gaps of 1431655765 already exceed the largest int32.
    layouter.setMarginRect(2000000000, -2000000000, 1431655765, 5);
    EXPECT_EQ(layouter.getMarginH(), kMax);
    EXPECT_EQ(layouter.getMarginV(), -kMax);
    EXPECT_EQ(layouter.getSpacingH(), kMax);
    EXPECT_EQ(layouter.getSpacingV(), 5);
    // Despite its name setMargins sets the two spacings, as the getters below show; the limit
    // applies to it too.
    layouter.setMargins(-1, 1 << 30);
    EXPECT_EQ(layouter.getSpacingH(), -1);
    EXPECT_EQ(layouter.getSpacingV(), kMax);
    layouter.setLineSize(1 << 30);
    EXPECT_EQ(layouter.getLineSize(), kMax);
    // -1 has to survive the limiting, since it stands for no line size.
    layouter.setLineSize(-1);
    EXPECT_EQ(layouter.getLineSize(), -1);

    // A description's huge spacing stacks three views without wrapping round.
    LayoutHost host(URect(0, 0, 10, 10), {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}});
    L row(L::kHorizontal);
    row.setMarginRect(0, 0, 1431655765, 0);
    row.layout(host.view);
    expectFrames(host.frames(),
                 {{0, 0, 10, 10}, {10 + kMax, 0, 20 + kMax, 10},
                  {20 + 2 * kMax, 0, 30 + 2 * kMax, 10}},
                 "row");

    // A child of "*" size reaches the end of the coordinates: the next one and
    // the fitted view stop there.
    LayoutHost star(URect(0, 0, 10, 10), {{0, 0, INT32_MAX, 10}, {0, 0, 10, 10}});
    // The second view would start 2 past INT32_MAX. The sum has to stop at that value, since a
    // signed overflow is undefined and could put the view at a negative left.
    L stack(L::kHorizontal);
    stack.setMarginRect(0, 0, 2, 0);
    stack.layout(star.view);
    EXPECT_EQ(star.frames()[1].left, INT32_MAX);
    EXPECT_EQ(star.view->getFrame().right, INT32_MAX);
}

}  // namespace
