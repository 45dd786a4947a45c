// Drawing, invalidation and input of views: what reaches the window, in
// which coordinates, and which view a click or a key goes to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/views/udesktop.h"
#include "gui/views/uviewfilter.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// A window that records what reaches it.
class RecordingWindow : public UWindow {
public:
    // Attached without a real window, it counts as open, so views added to it open as well and
    // their invalidations get this far.
    RecordingWindow() : UWindow(URect(0, 0, 300, 200)) { attachHeadless(); }
    // The base class isn't called: the chain of invalidations ends in this record.
    bool invalidRect(const URect& r) override {
        invalid.push_back(r);
        return true;
    }
    void updateNow() override { updates++; }
    bool isUpdateDeferred() override { return deferred; }
    std::vector<URect> invalid;
    int updates = 0;
    bool deferred = false;
};

// A view that logs its drawing and its clicks.
class LoggingView : public UView {
public:
    // The log is held by reference and has to outlive the view, so it must be declared before the
    // window or root view that owns the view.
    LoggingView(const char* name, const URect& frame, std::vector<std::string>& log)
        : UView(frame, name), name(name), log(log) {}
    void drawContent(const URect& region) override {
        log.push_back(name + " draw " + text(region));
        UView::drawContent(region);
    }
    bool onMouseDown(const Point& p) override {
        log.push_back(name + " down " + std::to_string(p.h) + "," + std::to_string(p.v));
        // With handles set, the base class isn't asked, so the click goes no deeper than this
        // view.
        return handles || UView::onMouseDown(p);
    }
    bool onMouseUp(const Point&) override {
        log.push_back(name + " up");
        return handles;
    }
    bool hitTest(const Point& p) override { return !refusesHits && UView::hitTest(p); }
    bool onMouseDownOutsideShape(const Point&) override {
        log.push_back(name + " outside");
        // Returning false lets the click go on to the next view below.
        return false;
    }
    bool onActivate(bool active) override {
        log.push_back(name + (active ? " active" : " inactive"));
        // The entry is written before the base class passes the call to the children, so a parent
        // appears ahead of them in the log.
        return UView::onActivate(active);
    }
    void setFlagBits(uint32 bits) { flags |= bits; }
    static std::string text(const URect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    std::string name;
    std::vector<std::string>& log;
    bool handles = true;
    bool refusesHits = false;
};

class ViewInput : public ::testing::Test {
protected:
    // The desktop is one shared instance, so a focus left by one test would be seen by the next;
    // it is cleared on both sides.
    void SetUp() override { UDesktop::instance()->setFocusView(UDesktop::noFocus()); }
    void TearDown() override { UDesktop::instance()->setFocusView(UDesktop::noFocus()); }
    // The parent takes over the new view's reference; the returned pointer is only borrowed and
    // ends with the parent.
    LoggingView* add(UView* parent, const char* name, const URect& frame) {
        auto* view = new LoggingView(name, frame, log);
        parent->addView(view);
        return view;
    }
    std::vector<std::string> log;
};

TEST_F(ViewInput, InvalidationIsClippedToTheVisibleRectAndMovedToWindowCoordinates) {
    RecordingWindow window;
    auto* panel = add(&window, "panel", URect(50, 40, 150, 100));
    auto* inner = add(panel, "inner", URect(80, 10, 180, 50));  // sticks out by 80
    window.invalid.clear();

    EXPECT_TRUE(inner->invalidate());
    ASSERT_EQ(window.invalid.size(), 1u);
    // The inner view starts at 50 + 80 = 130 and 40 + 10 = 50 in the window. It would reach to
    // 230, but the panel ends at 150, so 20 of its 100 units remain.
    EXPECT_TRUE(window.invalid[0].isEqual(Rect(130, 50, 150, 90)));

    URect visible;
    EXPECT_TRUE(inner->getVisibleRect(visible));
    // The same visible part in the view's own coordinates: 20 wide and the full 40 high.
    EXPECT_TRUE(visible.isEqual(Rect(0, 0, 20, 40)));

    // Scrolled out of sight: the window gets an empty area.
    inner->setFrame(URect(120, 10, 160, 50), false);
    window.invalid.clear();
    // The frame now starts at 120 in a panel 100 wide. The call still succeeds and the window is
    // still told, though with an empty area; getVisibleRect reports the same state by returning
    // false.
    EXPECT_TRUE(inner->invalidRect(URect(0, 0, 10, 10)));
    ASSERT_EQ(window.invalid.size(), 1u);
    EXPECT_TRUE(window.invalid[0].isEmpty());
    EXPECT_FALSE(inner->getVisibleRect(visible));
}

TEST_F(ViewInput, ClosedOrWindowlessViewsInvalidateNothing) {
    RecordingWindow window;
    auto* panel = add(&window, "panel", URect(0, 0, 100, 100));
    auto* inner = add(panel, "inner", URect(0, 0, 50, 50));
    // Only the panel is closed; the inner view inside it stops counting as open without being
    // closed itself.
    panel->close();
    window.invalid.clear();
    EXPECT_FALSE(inner->invalidate());
    // The two calls answer differently for a view that isn't open: invalidate() returns false,
    // while redrawRect() returns true with nothing done.
    EXPECT_TRUE(inner->redrawRect(URect(0, 0, 5, 5))) << "not open: nothing to do";
    EXPECT_TRUE(window.invalid.empty());
    EXPECT_EQ(window.updates, 0);

    UView loose(URect(0, 0, 10, 10), "loose");
    EXPECT_FALSE(loose.invalidate());
}

TEST_F(ViewInput, RedrawUpdatesAtOnceUnlessDeferred) {
    RecordingWindow window;
    auto* view = add(&window, "view", URect(10, 10, 60, 60));
    view->redraw();
    EXPECT_EQ(window.updates, 1);
    // Deferring holds back only the immediate update; the areas are still invalidated for later.
    window.deferred = true;
    view->redraw();
    view->redrawRect(URect(0, 0, 5, 5));
    EXPECT_EQ(window.updates, 1);
    EXPECT_EQ(window.invalid.size(), 4u);  // the add, then three
}

TEST_F(ViewInput, DrawsOnlyChildrenMeetingTheRegionBottomFirst) {
    std::vector<std::string> order;
    LoggingView root("root", URect(0, 0, 200, 200), order);
    auto* a = new LoggingView("a", URect(10, 10, 60, 60), order);
    auto* b = new LoggingView("b", URect(40, 40, 120, 120), order);
    auto* far = new LoggingView("far", URect(150, 150, 190, 190), order);
    root.addView(a);
    root.addView(b);
    root.addView(far);
    far->close();
    // The region is cut to each child's frame and moved to its origin. For b, 40 to 120 is cut at
    // 100 and becomes 0 to 60; far lies outside the region.
    root.drawRect(URect(0, 0, 100, 100));
    EXPECT_EQ(order, (std::vector<std::string>{"root draw 0,0,100,100", "a draw 0,0,50,50",
                                               "b draw 0,0,60,60"}));
    order.clear();
    // Here b keeps only 100 to 120, which is 60 to 80 in its own coordinates, and a isn't touched.
    // The region does cover far, so only its being closed keeps it out.
    root.drawRect(URect(100, 100, 200, 200));  // far is closed
    EXPECT_EQ(order, (std::vector<std::string>{"root draw 100,100,200,200", "b draw 60,60,80,80"}));
}

TEST_F(ViewInput, FindsTheTopMostOpenViewUnderAPoint) {
    RecordingWindow window;
    auto* lower = add(&window, "lower", URect(0, 0, 100, 100));
    auto* upper = add(&window, "upper", URect(50, 50, 150, 150));
    auto* leaf = add(upper, "leaf", URect(0, 0, 20, 20));
    // With false the search stops at the window's direct children, so upper is found although its
    // leaf covers this point too.
    EXPECT_EQ(window.findViewAt(Point(60, 60), false, nullptr), upper);
    EXPECT_EQ(window.findViewAt(Point(55, 55), true, nullptr), leaf);
    EXPECT_EQ(window.findViewAt(Point(10, 10), true, nullptr), lower);
    // Where no child lies under the point, the view asked returns itself.
    EXPECT_EQ(window.findViewAt(Point(250, 10), true, nullptr), &window);

    // The upper one is taken even when it leads to no accepted view.
    lower->setFlagBits(UView::kWantsRightClicks);
    UWantRightMouseFilter right;
    // lower is also under this point and would pass the filter, but the search doesn't come back
    // to it once upper has been entered.
    EXPECT_EQ(window.findViewAt(Point(60, 60), true, &right), nullptr);
    EXPECT_EQ(window.findViewAt(Point(10, 10), true, &right), lower);

    CmDLinkedList all;
    // Unlike the search for one view, this takes in overlapping siblings too: the window, lower,
    // upper and leaf, with the lower ones first and parents ahead of their children.
    EXPECT_TRUE(window.collectViewsAt(Point(55, 55), all, true, nullptr));
    ASSERT_EQ(all.getCount(), 4);
    EXPECT_EQ(all.at(1), lower);
    EXPECT_EQ(all.at(3), leaf);

    upper->close();
    EXPECT_EQ(window.findViewAt(Point(60, 60), true, nullptr), lower);
}

TEST_F(ViewInput, ClicksGoToTheTopMostEnabledChildInItsContentCoordinates) {
    RecordingWindow window;
    add(&window, "lower", URect(0, 0, 100, 100));
    auto* upper = add(&window, "upper", URect(50, 50, 150, 150));
    // Both views contain the point; the later added one lies on top and gets it less its origin:
    // 60 - 50 and 70 - 50.
    EXPECT_TRUE(window.onMouseDown(Point(60, 70)));
    EXPECT_EQ(log, std::vector<std::string>{"upper down 10,20"});

    log.clear();
    // A disabled view is passed over without being asked, so the click falls to the one beneath.
    upper->setEnabled(false);
    EXPECT_TRUE(window.onMouseDown(Point(60, 70)));
    EXPECT_EQ(log, std::vector<std::string>{"lower down 60,70"});

    // A refused hit: the outside-shape entry, then the next one down.
    log.clear();
    upper->setEnabled(true);
    upper->refusesHits = true;
    EXPECT_TRUE(window.onMouseDown(Point(60, 70)));
    EXPECT_EQ(log, (std::vector<std::string>{"upper outside", "lower down 60,70"}));

    // Releases ignore a child whose hit test refuses, frame or not.
    log.clear();
    // upper still refuses hits here, but a release makes no outside-shape call, so only lower
    // appears.
    EXPECT_TRUE(window.onMouseUp(Point(60, 70)));
    EXPECT_EQ(log, std::vector<std::string>{"lower up"});

    log.clear();
    // A disabled window refuses the click itself and asks none of its children.
    window.setEnabled(false);
    EXPECT_FALSE(window.onMouseDown(Point(60, 70)));
    EXPECT_TRUE(log.empty());
}

TEST_F(ViewInput, ActivationReachesEnabledViewsTopFirst) {
    RecordingWindow window;
    add(&window, "a", URect(0, 0, 10, 10));
    auto* b = add(&window, "b", URect(0, 0, 10, 10));
    add(b, "b1", URect(0, 0, 10, 10));
    auto* c = add(&window, "c", URect(0, 0, 10, 10));
    c->setEnabled(false);
    // Naming the base class skips any handling by the window itself and tests only how views pass
    // activation on. Children are told from the last added to the first, each followed by its own
    // children. c gets the call although it is disabled.
    window.UView::onActivate(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c active", "b active", "b1 active", "a active"}));
}

TEST_F(ViewInput, KeysOtherThanPagingAreLeftToTheDispatch) {
    RecordingWindow window;
    auto* view = add(&window, "view", URect(0, 0, 10, 10));
    // False means the key wasn't used and stays free for others. Every call here returns it, as
    // the view has no scroll view above it to page or to scroll.
    EXPECT_FALSE(view->onKeyDown(UKeyCode(0, 16, 0))) << "no scroll view around it";
    EXPECT_FALSE(view->onKeyDown(UKeyCode(u'a', 0, 0)));
    EXPECT_FALSE(view->onKeyDown(UKeyCode(0, 16, UKeyCode::kShift)));
    EXPECT_FALSE(view->drawFocus(true));
    EXPECT_FALSE(view->scrollRectIntoView(URect(0, 0, 5, 5), false));
}

}  // namespace
