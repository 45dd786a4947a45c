// Tree services of views: searches with filters in their orders, shifting
// insertion and removal, saved view states, snapshots and copies.
#include <gtest/gtest.h>

#include "containers/fattributes.h"
#include "gui/graphics/udibitmap.h"
#include "gui/views/udrawport.h"
#include "gui/views/uviewfilter.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// Adds a plain view and hands back its pointer, so a test can build a tree and keep hold of its
// nodes. The focus wish is set before the view joins the parent.
UView* child(UView* parent, const URect& frame, bool focus = false) {
    auto* view = new UView(frame, "v");
    view->setWantsFocus(focus);
    parent->addView(view);
    return view;
}

// A panel with three focusable buttons P, Q, R in a row.
struct Row {
    UWindow window{URect(0, 0, 400, 100)};
    UView* panel;
    UView* p;
    UView* q;
    UView* r;
    // The buttons are 40 wide with gaps of 10 and lie wholly inside the panel, so none is ruled
    // out as clipped away until a test moves it. The panel itself does not want focus at first.
    Row() {
        window.attachHeadless();
        panel = child(&window, URect(0, 0, 400, 100));
        p = child(panel, URect(0, 0, 40, 20), true);
        q = child(panel, URect(50, 0, 90, 20), true);
        r = child(panel, URect(100, 0, 140, 20), true);
    }
};

// With only the buttons focusable the order is P, Q, R. A search past either end gives null
// instead of starting again at the other end, so a caller that wants to cycle has to ask for the
// first or last view itself.
TEST(UViewTree, FocusSearchesFollowPostOrderWithoutWrapping) {
    Row row;
    UFindFocusFilter focus;
    EXPECT_EQ(row.window.findNextMatch(focus, row.p), row.q);
    EXPECT_EQ(row.window.findNextMatch(focus, row.r), nullptr);
    EXPECT_EQ(row.window.findPreviousMatch(focus, row.p), nullptr);
    EXPECT_EQ(row.window.findPreviousMatch(focus, row.r), row.q);
    EXPECT_EQ(row.window.findFirstFocusView(), row.p);
    EXPECT_EQ(row.window.findLastFocusView(), row.r);

    // A start that is not in the searched tree gives no result, rather than the first match.
    UView stranger(URect(0, 0, 1, 1), "x");
    EXPECT_EQ(row.window.findNextMatch(focus, &stranger), nullptr);

    // Closed, disabled and clipped-away views are not focus candidates.
    row.q->setEnabled(false);
    // From 500 to 540 the view lies outside the 400-wide panel. With Q disabled as well, nothing
    // is left after P.
    row.r->setFrame(URect(500, 0, 540, 20), false);
    EXPECT_EQ(row.window.findNextMatch(focus, row.p), nullptr);
}

// The backward search is not the forward one reversed. Forward gives P, Q, R, panel, and backward
// gives R, Q, P, panel: in both a container follows its children, so the last match is R and not
// the panel.
TEST(UViewTree, AFocusableContainerComesAfterItsChildren) {
    Row row;
    row.panel->setWantsFocus(true);
    UFindFocusFilter focus;
    EXPECT_EQ(row.window.findFirstMatch(focus), row.p);
    EXPECT_EQ(row.window.findNextMatch(focus, row.r), row.panel);
    // Backward post-order: R, Q, P, then the panel.
    EXPECT_EQ(row.window.findLastMatch(focus), row.r);
    EXPECT_EQ(row.window.findPreviousMatch(focus, row.p), row.panel);
    // The start's own descendants are never results.
    EXPECT_EQ(row.window.findNextMatch(focus, row.panel), nullptr);

    // The list gets P, Q and R only. Collecting from P itself returns false, since the view that
    // is asked does not count as a match and has nothing below it.
    CmDLinkedList innermost;
    EXPECT_TRUE(row.window.collectInnermostMatches(focus, innermost));
    EXPECT_EQ(innermost.getCount(), 3) << "the panel holds accepted views";
    EXPECT_FALSE(row.p->collectInnermostMatches(focus, innermost));
}

// The second argument of findChild decides whether the search goes below the direct children. Q is
// a grandchild of the window, so it is found only with true, and the panel is returned before its
// buttons because it is tested first.
TEST(UViewTree, ChildSearchesTestAChildBeforeItsDescendants) {
    Row row;
    CmTypeFilter views(UView::kClassName);
    EXPECT_EQ(row.window.findChild(views, true), row.panel);
    CmIdentityFilter only(row.q);
    EXPECT_EQ(row.window.findChild(only, false), nullptr);
    EXPECT_EQ(row.window.findChild(only, true), row.q);
    EXPECT_EQ(row.panel->findNextChildMatch(views, row.p), row.q);
    EXPECT_EQ(row.panel->findPreviousChildMatch(views, row.p), nullptr);
    EXPECT_EQ(row.panel->findLastChildMatch(views), row.r);

    CmDLinkedList all;
    EXPECT_TRUE(row.window.collectChildrenOfClass("UView", all, true));
    // The four are the panel and its three buttons; the window on which the search starts is not
    // collected.
    EXPECT_EQ(all.getCount(), 4);
    CmDLinkedList none;
    CmTypeFilter windows(UWindow::kClassName);
    EXPECT_FALSE(row.window.collectChildren(windows, none, true));
}

// Insertion towards the end of a row of views with a gap of 4, and the
// removal that undoes it.
TEST(UViewTree, ShiftingInsertionMovesNeighboursAndAStretchedOneShrinks) {
    UView row(URect(0, 0, 500, 30), "row");
    UView* a = child(&row, URect(0, 0, 40, 30));
    UView* b = child(&row, URect(44, 0, 84, 30));
    UView* stretch = child(&row, URect(88, 0, 200, 30));
    // Being attached on both sides marks the view that gives way: its left edge moves with the
    // others while its right edge stays.
    stretch->setAttachFlags(UView::kAttachLeft | UView::kAttachRight);
    UView* beyond = child(&row, URect(204, 0, 244, 30));
    UView* above = child(&row, URect(44, 40, 84, 60));  // not in the band

    auto* inserted = new UView(URect(44, 0, 84, 30), "new");
    // The shift is the new view's width plus the gap, 40 + 4 = 44. So b goes from 44 to 88, and
    // the stretched view's left from 88 to 132 while its right stays at 200. It takes up the whole
    // shift, which is why the view at 204 does not move. The first view ends before the insertion
    // point, and the one at top 40 is outside the band from 0 to 30.
    EXPECT_TRUE(row.insertViewShifting(inserted, 4, UView::kShiftTowardsEnd));
    EXPECT_EQ(row.getLastChild(), inserted);
    EXPECT_TRUE(a->getFrame().isEqual(Rect(0, 0, 40, 30)));
    EXPECT_TRUE(b->getFrame().isEqual(Rect(88, 0, 128, 30)));
    EXPECT_TRUE(stretch->getFrame().isEqual(Rect(132, 0, 200, 30)));
    EXPECT_TRUE(beyond->getFrame().isEqual(Rect(204, 0, 244, 30)));
    EXPECT_TRUE(above->getFrame().isEqual(Rect(44, 40, 84, 60)));

    // Removal moves the neighbours back by the same 44, and the stretched view grows to its old
    // left edge of 88.
    EXPECT_TRUE(row.removeViewShifting(inserted, UView::kShiftTowardsEnd));
    inserted->dropReference();
    EXPECT_TRUE(b->getFrame().isEqual(Rect(44, 0, 84, 30)));
    EXPECT_TRUE(stretch->getFrame().isEqual(Rect(88, 0, 200, 30)));
    EXPECT_TRUE(beyond->getFrame().isEqual(Rect(204, 0, 244, 30)));
}

TEST(UViewTree, ShiftingUpInAColumnAndAddingWithoutTouching) {
    UView column(URect(0, 0, 50, 300), "column");
    UView* top = child(&column, URect(0, 0, 50, 20));
    UView* mid = child(&column, URect(0, 30, 50, 50));
    CmDLinkedList found;
    auto* probe = new UView(URect(0, 60, 50, 80), "probe");
    // The result is false although two views are collected, so the list and not the result tells
    // whether there is anything in that direction. The probe's top of 60 and the nearest bottom of
    // 50 do not meet.
    EXPECT_FALSE(column.collectViewsInDirection(column.getChildList(), probe, found, 0x1));
    ASSERT_EQ(found.getCount(), 2);
    EXPECT_EQ(found.at(0), mid) << "nearest first";

    EXPECT_TRUE(column.insertViewShifting(probe, 10, 0x1));  // nothing touches: added only
    EXPECT_TRUE(mid->getFrame().isEqual(Rect(0, 30, 50, 50)));

    // The top of 50 meets the middle view's bottom, so the views above move up by the height plus
    // the gap, 10 + 5 = 15. The top view moves by the same amount though it is not touched itself,
    // and nothing stops it at the column's edge: it ends at -15.
    auto* touching = new UView(URect(0, 50, 50, 60), "touching");
    EXPECT_TRUE(column.insertViewShifting(touching, 5, 0x1));
    EXPECT_TRUE(mid->getFrame().isEqual(Rect(0, 15, 50, 35)));
    EXPECT_TRUE(top->getFrame().isEqual(Rect(0, -15, 50, 5)));
}

// A view that keeps one number as its state.
class StatefulView : public UView {
public:
    // Only views marked this way take part in saving, so the mark is set here for all instances.
    StatefulView(const URect& frame, int64 value) : UView(frame, "state"), value(value) {
        setStateSaved(true);
    }
    bool saveAttributes(FAttributes& a) override { return a.setInt64("Value", value); }
    // Reads the value under the key that saveAttributes writes; the two must stay the same, or the
    // restore would find nothing.
    bool loadAttributes(FAttributes& a) override { return a.getInt64("Value", value); }
    int64 value;
};

TEST(UViewTree, SavedStatesRoundTripAndMismatchesRestoreNoSubviews) {
    UView root(URect(0, 0, 200, 100), "root");
    auto* one = new StatefulView(URect(0, 0, 10, 10), 1);
    root.addView(one);
    UView* holder = child(&root, URect(0, 0, 100, 100));
    auto* two = new StatefulView(URect(0, 0, 10, 10), 2);
    holder->addView(two);

    FAttributes saved;
    EXPECT_TRUE(root.saveViewStates(saved));
    // The list is flat: the second view is counted though it sits inside the holder, and the
    // unmarked holder is not counted.
    EXPECT_EQ(saved.getListCount("SubViews"), 2);

    one->value = 10;
    two->value = 20;
    // The 300 x 150 set here is still the frame after the restore below; the 200 x 100 from the
    // time of saving does not come back.
    root.setFrame(URect(0, 0, 300, 150), false);
    EXPECT_TRUE(root.restoreViewStates(saved));
    EXPECT_EQ(one->value, 1);
    EXPECT_EQ(two->value, 2);
    EXPECT_TRUE(root.getFrame().isEqual(Rect(0, 0, 300, 150))) << "the frame returns";

    // One more flagged view: the counts differ, no sub-view state is read.
    one->value = 10;
    // Now three marked views face two saved items. The restore still returns true, so its result
    // does not tell whether the sub-views were read; the unchanged 10 does.
    root.addView(new StatefulView(URect(0, 0, 5, 5), 3));
    EXPECT_TRUE(root.restoreViewStates(saved));
    EXPECT_EQ(one->value, 10);

    FAttributes empty;
    EXPECT_FALSE(root.restoreViewStates(empty));
}

TEST(UViewTree, ADepthMismatchStopsTheRestoreAtThatView) {
    UView root(URect(0, 0, 200, 100), "root");
    auto* one = new StatefulView(URect(0, 0, 10, 10), 1);
    auto* two = new StatefulView(URect(0, 0, 10, 10), 2);
    root.addView(one);
    root.addView(two);
    FAttributes saved;
    root.saveViewStates(saved);
    // Rearranged: the first one now sits one level deeper.
    root.removeView(one);
    UView* holder = new UView(URect(0, 0, 50, 50), "holder");
    // Saved items are matched by order and depth, not by name. The holder goes in front but is
    // unmarked, so it uses up no item; the second view is reached next and gets the first item's
    // value, 1, instead of its own 2.
    root.insertView(0, holder);
    holder->addView(one);
    // Breadth first, two now comes first and takes the first item (same
    // depth); one, at depth 2, stops the restore.
    one->value = 10;
    two->value = 20;
    EXPECT_TRUE(root.restoreViewStates(saved));
    EXPECT_EQ(two->value, 1);
    EXPECT_EQ(one->value, 10);
}

// A view that paints its content one colour.
class FilledView : public UView {
public:
    FilledView(const URect& frame, uint32 colour) : UView(frame, "filled"), colour(colour) {}
    // Fills the whole local rectangle whatever region is asked for. The fill comes before the base
    // call, so that it cannot cover what the base class draws.
    void drawContent(const URect& region) override {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor(colour)));
        port.paintRect(getLocalRect());
        UView::drawContent(region);
    }
    uint32 colour;
};

// The bitmap's bytes are A, R, G, B: the colour as 0xRRGGBB.
uint32 pixel(UDIBitmap* bitmap, int x, int y) {
    // Four bytes per pixel. The first, alpha, is left out of the result, so an untouched pixel of
    // zeros and a black one both read as 0.
    const uint8* p = bitmap->getRow(y) + 4 * x;
    return uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3];
}

// The right half is covered by a red child, so one sample on each side shows that the root and its
// child are both drawn, the child on top.
TEST(UViewTree, SnapshotsDrawTheTreeOffscreenAndScaled) {
    FilledView root(URect(0, 0, 40, 20), 0x0000FF);
    root.addView(new FilledView(URect(20, 0, 40, 20), 0xFF0000));
    UDIBitmap* shot = root.createSnapshot(true, 1, 1);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getRect().getWidth(), 40);
    EXPECT_EQ(pixel(shot, 5, 10), 0x0000FFu);
    EXPECT_EQ(pixel(shot, 30, 10), 0xFF0000u);
    shot->dropReference();

    // At half scale the 40 x 20 tree covers 20 x 10 and the child spans 10 to 20, hence red at 15.
    // The sample at 30 relies on the bitmap being wider than the scaled tree.
    UDIBitmap* half = root.createSnapshot(false, 0.5f, 0.5f);
    EXPECT_EQ(pixel(half, 5, 5), 0x0000FFu);
    EXPECT_EQ(pixel(half, 15, 5), 0xFF0000u);
    EXPECT_EQ(pixel(half, 30, 5), 0u) << "nothing drawn beyond the scaled tree";
    half->dropReference();
}

// The source has a parent and a child of its own, so the null parent and the count of zero show
// that the copy leaves both behind, while frame, flags and tooltip come along.
TEST(UViewTree, ACopyHasNoParentChildrenOrScreen) {
    UView root(URect(0, 0, 100, 100), "root");
    UView* view = child(&root, URect(5, 6, 55, 66));
    child(view, URect(0, 0, 10, 10));
    view->setTooltip(u"tip");
    view->setStateSaved(true);
    auto* copy = static_cast<UView*>(view->clone());
    EXPECT_TRUE(copy->getFrame().isEqual(Rect(5, 6, 55, 66)));
    EXPECT_EQ(copy->getFlags(), view->getFlags());
    String tip;
    copy->getTooltip(Point(), tip);
    EXPECT_TRUE(copy->hasTooltip());
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getChildCount(), 0);
    // The copy was never added to a parent, so the test itself has to give up its reference.
    copy->dropReference();
}

}  // namespace
