/*
 * Builds small trees of views with fixed rectangles, changes them and compares the resulting
 * frames, coordinates, references and calls with values worked out by hand. A probe view notes its
 * callbacks and the areas invalidated in it before passing each call on to the base class, so the
 * normal behaviour still runs; a probe used as parent thus shows what a child's change asks to be
 * redrawn. addView takes over the reference a child was created with, which is why most children
 * are made with new and never dropped here. Recorded areas are cleared after the tree is set up,
 * since adding views may record some too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// A view that records what happens to it.
class Probe : public UView {
public:
    // Without a log the callbacks go unrecorded, but invalidated areas are still collected.
    explicit Probe(const URect& frame, std::vector<std::string>* log = nullptr)
        : UView(frame, "probe"), log(log) {}
    // The rectangle is kept in this view's own coordinates, before the base class passes it on.
    bool invalidRect(const URect& r) override {
        invalid.push_back(r);
        return UView::invalidRect(r);
    }
    void onSizeChanged(const URect& old) override {
        note("size");
        UView::onSizeChanged(old);
    }
    void onMoved() override {
        note("moved");
        UView::onMoved();
    }
    void attached(UView* p) override {
        note("attached");
        UView::attached(p);
    }
    void note(const char* what) {
        if (log)
            log->push_back(what);
    }
    std::vector<URect> invalid;
    std::vector<std::string>* log;
};

// The class is local to these tests, so findScrollView can only recognise it by its class name;
// the name given to FCLASS must stay "UScrollView".
class UScrollView : public UView {
    FCLASS(UScrollView, UView)

public:
    UScrollView() : UView(URect(0, 0, 100, 100), "scroll") {}
};

TEST(UView, OpensWithAnOpenWindowAndAttachesItsChildren) {
    UWindow window(URect(0, 0, 200, 200));
    window.attachHeadless();
    std::vector<std::string> log;
    auto* view = new Probe(URect(10, 10, 50, 50), &log);
    // The open flag alone isn't enough: a view counts as open only once it also sits in an open
    // parent.
    EXPECT_FALSE(view->isOpen());  // flag 0x1 set but no parent
    EXPECT_TRUE(view->getFlags() & UView::kOpen);
    window.addView(view);
    EXPECT_TRUE(view->isOpen());
    EXPECT_EQ(log, std::vector<std::string>{"attached"});
    // Closing affects the view alone; it stays in the window, so open() works without adding it
    // again.
    view->close();
    EXPECT_FALSE(view->isOpen());
    view->open();
    EXPECT_EQ(log.back(), "attached");
}

TEST(UView, SetFrameInvalidatesOnlyTheUncoveredStrips) {
    Probe parent(URect(0, 0, 300, 300));
    std::vector<std::string> log;
    auto* view = new Probe(URect(20, 30, 120, 80), &log);
    parent.addView(view);
    parent.invalid.clear();

    // Setting the frame it already has must neither invalidate anything nor call back.
    view->setFrame(URect(20, 30, 120, 80), true);
    EXPECT_TRUE(parent.invalid.empty());
    EXPECT_TRUE(log.empty());

    view->setFrame(URect(20, 30, 140, 80), true);
    ASSERT_EQ(parent.invalid.size(), 1u);
    // Growing from 100 to 120 wide invalidates from one unit inside the old right edge, 20 + 99 =
    // 119, up to the new edge at 140. The rectangle is in the parent's coordinates.
    EXPECT_TRUE(parent.invalid[0].isEqual(Rect(20 + 99, 30, 20 + 120, 80)));
    EXPECT_EQ(log, std::vector<std::string>{"size"});

    log.clear();
    parent.invalid.clear();
    // The width stays 120, yet the size callback runs too, and before the one for the move. As the
    // origin changes, the whole old frame and then the whole new one are invalidated.
    view->setFrame(URect(25, 30, 145, 80), true);
    EXPECT_EQ(log, (std::vector<std::string>{"size", "moved"}));
    ASSERT_EQ(parent.invalid.size(), 2u);
    EXPECT_TRUE(parent.invalid[0].isEqual(Rect(20, 30, 140, 80)));
    EXPECT_TRUE(parent.invalid[1].isEqual(Rect(25, 30, 145, 80)));
}

TEST(UView, LaysOutChildrenByTheirAttachSides) {
    UView parent(URect(0, 0, 100, 100), "parent");
    // The parent grows by 20 both ways. Attached to the right alone, 10 to 30 moves to 30 to 50;
    // with the left as well, only the right edge follows and the child stretches to 10 to 50.
    // Attached to the left alone it stays. The vertical sides work alike.
    struct Case {
        uint32 attach;
        Rect expected;
    } cases[] = {{UView::kAttachRight, Rect(30, 10, 50, 20)},
                 {UView::kAttachLeft | UView::kAttachRight, Rect(10, 10, 50, 20)},
                 {UView::kAttachLeft, Rect(10, 10, 30, 20)},
                 {UView::kAttachBottom, Rect(10, 30, 30, 40)},
                 {UView::kAttachAll, Rect(10, 10, 50, 40)}};
    std::vector<UView*> views;
    for (const Case& c : cases) {
        auto* child = new UView(URect(10, 10, 30, 20), "child");
        child->setAttachFlags(c.attach);
        parent.addView(child);
        views.push_back(child);
    }
    parent.setFrame(URect(0, 0, 120, 120), false);
    for (size_t i = 0; i < views.size(); i++)
        EXPECT_TRUE(views[i]->getFrame().isEqual(cases[i].expected)) << i;

    // With flag 0x8000 closed children keep their frames.
    parent.setLayoutOpenChildrenOnly(true);
    views[0]->close();
    // The parent gets 10 wider and no higher: the closed child stays at 30 to 50, while the open
    // one attached on both sides stretches from 50 to 60.
    parent.setFrame(URect(0, 0, 130, 120), false);
    EXPECT_TRUE(views[0]->getFrame().isEqual(cases[0].expected));
    EXPECT_TRUE(views[1]->getFrame().isEqual(Rect(10, 10, 60, 20)));
}

TEST(UView, AttachedEdgesStopAtTheEndsOfTheCoordinates) {
    // Growing to the end of the coordinates moves an edge that stood beyond
    // the parent's right onto the end instead of round to the far side.
    UView parent(URect(0, 0, 10, 10), "parent");
    auto* beyond = new UView(URect(5, 0, 20, 10), "beyond");
    beyond->setAttachFlags(UView::kAttachLeft | UView::kAttachRight);
    parent.addView(beyond);
    // The right edge would go to 20 + (INT32_MAX - 10), which is 10 past the largest value, and is
    // held at INT32_MAX. The left edge stays at 5.
    parent.setFrame(URect(0, 0, INT32_MAX, 10), false);
    EXPECT_TRUE(beyond->getFrame().isEqual(Rect(5, 0, INT32_MAX, 10)));

    // A frame moved so far that its width wraps round (a built view moved by
    // a huge loop offset): the change of size exceeds an int32, and the
    // attached edges stop at the start.
    auto* right = new UView(URect(0, 0, 10, 10), "right");
    right->setAttachFlags(UView::kAttachRight | UView::kAttachBottom);
    parent.addView(right);
    // The true width of 3101920823 wraps to -1193046473. Less the old width INT32_MAX, the change
    // is -3340530120, so both vertical edges are held at INT32_MIN. The height is unchanged, and
    // so are top and bottom.
    parent.setFrame(URect(INT32_MIN, 0, 954437175, 10), false);
    EXPECT_TRUE(right->getFrame().isEqual(Rect(INT32_MIN, 0, INT32_MIN, 10)));
}

TEST(UView, SizesToFitItsOpenChildren) {
    UView parent(URect(0, 0, 100, 100), "parent");
    parent.addView(new UView(URect(10, 10, 30, 60), "a"));
    auto* closed = new UView(URect(10, 10, 300, 300), "closed");
    parent.addView(closed);
    closed->close();
    // A margin of -1 leaves the width alone. The height becomes the open child's bottom plus the
    // margin, 60 + 10 = 70; the closed child reaching to 300 doesn't count.
    parent.sizeToFit(-1, 10);
    EXPECT_TRUE(parent.getFrame().isEqual(Rect(0, 0, 100, 70)));
    EXPECT_FALSE(parent.getFlags() & UView::kLayoutLocked);

    // A child of "*" size reaches the end of the coordinates: the fitted
    // edges stop there instead of wrapping round.
    UView wide(URect(0, 0, 100, 100), "wide");
    wide.addView(new UView(URect(0, 0, INT32_MAX, INT32_MAX), "star"));
    wide.sizeToFit(60, 60);
    EXPECT_TRUE(wide.getFrame().isEqual(Rect(0, 0, INT32_MAX, INT32_MAX)));
}

TEST(UView, RemovingHandsTheReferenceBackAndRemoveAllReleases) {
    UView parent(URect(0, 0, 100, 100), "parent");
    auto* a = new UView(URect(0, 0, 10, 10), "a");
    auto* b = new UView(URect(0, 0, 10, 10), "b");
    parent.addView(a);
    parent.insertView(0, b);
    EXPECT_EQ(parent.getFirstChild(), b);
    EXPECT_EQ(parent.getChildAfter(b), a);
    EXPECT_EQ(parent.getChildBefore(b), nullptr);
    // The front is the end of the child list, so the front view becomes the last child.
    parent.bringViewToFront(b);
    EXPECT_EQ(parent.getLastChild(), b);
    EXPECT_FALSE(parent.insertView(0, nullptr));
    EXPECT_EQ(parent.indexOfChild(nullptr), -1);

    // With this extra reference the count is 2, and it is still 2 after removeView, which passes
    // the parent's reference to the caller. Hence the two drops at the end.
    a->addReference();
    EXPECT_TRUE(parent.removeView(a));
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 2);
    // removeAllViews drops the parent's reference instead of handing it back; only the one added
    // here is left.
    b->addReference();
    parent.removeAllViews();
    EXPECT_EQ(b->getReferenceCount(), 1);
    EXPECT_EQ(parent.getChildCount(), 0);
    a->dropReference();
    a->dropReference();
    b->dropReference();
}

TEST(UView, FindsScrollViewsAtMostThreeLevelsUp) {
    UScrollView scroll;
    UView* level = &scroll;
    std::vector<UView*> chain;
    for (int i = 0; i < 4; i++) {
        auto* child = new UView(URect(0, 0, 10, 10), "level");
        level->addView(child);
        chain.push_back(child);
        level = child;
    }
    // chain[2] is three levels below the scroll view and chain[3] four. The limit belongs to
    // findScrollView alone: the search by class name below still gets there from chain[3].
    EXPECT_EQ(chain[2]->findScrollView(), &scroll);
    EXPECT_EQ(chain[3]->findScrollView(), nullptr);
    EXPECT_EQ(chain[3]->getDepth(), 4);
    EXPECT_TRUE(chain[3]->isDescendantOf(&scroll));
    EXPECT_EQ(chain[3]->findAncestorByClass("UScrollView"), &scroll);
}

TEST(UView, ConvertsBetweenContentViewWindowAndScreen) {
    UWindow window(URect(100, 200, 500, 600));
    // A content offset (a scrolled origin) on the outer view.
    struct Scrolled : UView {
        Scrolled() : UView(URect(10, 20, 210, 220), "outer") {}
        // The bounds aren't open to outside code, so a derived view has to shift them.
        void scroll() { bounds.offset(3, 4); }
    };
    auto* outer = new Scrolled;
    auto* inner = new UView(URect(5, 5, 55, 55), "inner");
    window.addView(outer);
    outer->addView(inner);
    outer->scroll();

    Point p(1, 1);
    inner->localToWindowPoint(p);
    // The way up adds the inner origin 5,5, then the outer view's content offset 3,4 and its
    // origin 10,20, so 1,1 becomes 19,30.
    EXPECT_EQ(p, Point(1 + 5 + 10 + 3, 1 + 5 + 20 + 4));
    inner->windowToLocalPoint(p);
    EXPECT_EQ(p, Point(1, 1));
    Point s(0, 0);
    inner->localToScreenPoint(s);
    EXPECT_EQ(s, Point(100 + 18, 200 + 29));
    // This conversion starts from the view's frame, not its content, so the outer view's own
    // offset of 3,4 is left out.
    outer->viewToWindowPoint(p = Point(0, 0));
    EXPECT_EQ(p, Point(10, 20));
    inner->screenToLocalPoint(s);
    EXPECT_EQ(s, Point(0, 0));
    Point offset(0, 0);
    // Even with no screen to return, the offset up to the window is added up; the window's own
    // 100,200 isn't part of it.
    EXPECT_EQ(inner->getScreen(offset), nullptr);
    EXPECT_EQ(offset, Point(18, 29));
}

TEST(UView, AsksAttachedChildrenWhetherTheyCanResize) {
    struct Stubborn : UView {
        Stubborn() : UView(URect(0, 0, 50, 50), "stubborn") {}
        bool canResize(URect& size) override {
            // The answer is given in place: the size is cut down to what the view accepts, and
            // false tells the caller that it was changed.
            size.right = size.left + 60;  // accepts 60 wide at most
            return false;
        }
    };
    UView parent(URect(0, 0, 100, 100), "parent");
    auto* child = new Stubborn;
    child->setAttachFlags(UView::kAttachAll);
    parent.addView(child);
    URect size(0, 0, 150, 100);
    EXPECT_FALSE(parent.canResize(size));
    // Growing the parent by 50 would make the child 100 wide. It accepts 60, so the parent gives
    // back the missing 40 and ends at 110.
    EXPECT_EQ(size.right, 150 + (60 - 100));
}

}  // namespace
