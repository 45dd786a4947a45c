// Scroll views: ranges and steps from the client and the content, automatic
// bars, the wheel, the page keys of the views inside, the content following
// the values with pixels copied or redrawn, neighbour views, automatic and
// hand scrolling, revealing a rectangle, and copies.
#include "gui/controls/uscrollview.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uscrollvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformwindow.h"

using namespace Kestrovan;

namespace {

constexpr int32 kBar = 16;  // the bar width without a scheme

// A window that reads the mouse from the scripted platform (window
// coordinates).
class MouseWindow : public UWindow {
public:
    MouseWindow(KestrovanTest::ScriptedEventHandler& platform, const URect& frame)
        : UWindow(frame), platform(platform) {}
    bool getMousePosition(UPoint& point) override {
        point = UPoint(platform.mouse.h, platform.mouse.v);
        return true;
    }
    std::vector<std::string> heard;
    int32 handleMessage(FMessage& message) override {
        heard.push_back(message.getID());
        return UWindow::handleMessage(message);
    }
    KestrovanTest::ScriptedEventHandler& platform;
};

int32 wheel(UScrollView& view, int64 axis, int64 distance) {
    FMessage message("Wheel");
    message.setInt("Axis", axis);
    message.setInt("Distance", distance);
    return view.handleMessage(message);
}

UScrollValue* scrollValue(UValue* value) {
    return static_cast<UScrollValue*>(value);
}

class ScrollViewTest : public KestrovanTest::ControllerFixture {
protected:
    // A scroll view of the client size given (bars added to the frame) over
    // a content of the size given.
    UScrollView* make(uint64 style, int32 clientWidth, int32 clientHeight, int32 contentWidth,
                      int32 contentHeight) {
        int32 w = clientWidth + ((style & UScrollView::kVScroll) ? kBar : 0);
        int32 h = clientHeight + ((style & UScrollView::kHScroll) ? kBar : 0);
        content = new UView(URect(0, 0, contentWidth, contentHeight), nullptr);
        return new UScrollView(URect(10, 10, 10 + w, 10 + h), style, content, 0);
    }
    UView* content = nullptr;
};

TEST_F(ScrollViewTest, RangesAndStepsFollowTheClientTheContentAndTheUnit) {
    struct Case {
        int32 unit, line, page, visible, max;
    } cases[] = {
        {16, 1, 6, 6, 15},  // visible 100/16 = 6, total ceil(330/16) = 21
        {-1, 20, 90, 100, 230},
        {0, 20, 90, 100, 230},
    };
    for (const Case& c : cases) {
        KestrovanTest::Owned<UScrollView> view(make(UScrollView::kVScroll, 80, 100, 50, 330));
        view->setScrollUnits(-1, c.unit);
        UScrollValue* v = scrollValue(view->getVerticalValue());
        EXPECT_EQ(v->getLineStep(), c.line) << c.unit;
        EXPECT_EQ(v->getPageStep(), c.page) << c.unit;
        EXPECT_EQ(v->getVisibleSize(), c.visible) << c.unit;
        EXPECT_EQ(v->getMax(), c.max) << c.unit;
        EXPECT_EQ(view->getVisibleHeight(), 100);
        // A content narrower than the client: nothing to scroll sideways.
        EXPECT_EQ(view->getHorizontalValue()->getMax(), 0);
    }
}

TEST_F(ScrollViewTest, BarsComeAndGoWithTheContent) {
    KestrovanTest::Owned<UScrollView> view(
        make(UScrollView::kAutoHideHorizontal | UScrollView::kAutoHideVertical, 100, 100, 110, 50));
    // 10 pixels wider: within the allowance, no bar, but still scrollable.
    EXPECT_EQ(view->getHorizontalBar(), nullptr);
    EXPECT_EQ(view->getHorizontalValue()->getMax(), 10);
    // Growing past the allowance brings the bar, which takes room from
    // the client.
    content->setFrame(URect(0, 0, 140, 50), false);
    view->updateScrollRanges();
    ASSERT_NE(view->getHorizontalBar(), nullptr);
    EXPECT_TRUE(view->getStyle() & UScrollView::kHScroll);
    EXPECT_EQ(view->getVisibleHeight(), 100 - kBar);
    EXPECT_EQ(view->getHorizontalBar()->getFrame(), URect(0, 100 - kBar, 100, 100));
    // Scrolled, then narrow again: the bar goes and the content returns to
    // the left edge.
    view->setHorizontalPosition(30);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(content->getFrame().left, -30);
    content->setFrame(URect(-30, 0, 60, 50), false);
    view->updateScrollRanges();
    EXPECT_EQ(view->getHorizontalBar(), nullptr);
    EXPECT_EQ(view->getHorizontalValue()->getValue(), 0);
    EXPECT_EQ(content->getFrame(), URect(0, 0, 100, 100));
    EXPECT_EQ(view->getVisibleHeight(), 100);
}

TEST_F(ScrollViewTest, TheWheelScrollsByAFifthOfTheClientOrTheFixedStep) {
    KestrovanTest::Owned<UScrollView> view(make(0, 150, 200, 600, 1000));
    view->setVerticalPosition(100);
    EXPECT_EQ(wheel(*view.object, 1, 1), 1);
    EXPECT_EQ(view->getVerticalPosition(), 60);  // towards the start by 200 / 5
    EXPECT_EQ(wheel(*view.object, 1, -2), 1);
    EXPECT_EQ(view->getVerticalPosition(), 140);
    // Shift, the horizontal axis and the style make it sideways: +150 / 5.
    UController::setKeyModifiers(UController::kShift);
    wheel(*view.object, 1, 1);
    UController::setKeyModifiers(0);
    EXPECT_EQ(view->getHorizontalValue()->getValue(), 30);
    wheel(*view.object, 2, 2);
    EXPECT_EQ(view->getHorizontalValue()->getValue(), 90);
    EXPECT_EQ(view->getVerticalPosition(), 140);
    // A fixed step of 30 pixels over rows of 10: 3 rows a notch.
    view->setScrollUnits(-1, 10);
    view->setWheelSteps(-1, 30);
    view->setVerticalPosition(10);
    wheel(*view.object, 1, 1);
    EXPECT_EQ(view->getVerticalPosition(), 7);
    // Without a horizontal value the message is still consumed.
    view->setHorizontalScrollValue(nullptr);
    EXPECT_EQ(wheel(*view.object, 2, 1), 1);
}

TEST_F(ScrollViewTest, PageKeysOfAViewInsideScrollByAPage) {
    KestrovanTest::Owned<UScrollView> view(make(UScrollView::kVScroll, 100, 100, 100, 500));
    auto* inner = new UView(URect(0, 0, 20, 20), nullptr);
    content->addView(inner);
    EXPECT_TRUE(inner->onKeyDown(UKeyCode(0, 16)));
    EXPECT_EQ(view->getVerticalPosition(), 90);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(content->getFrame().top, -90);
    EXPECT_TRUE(inner->onKeyDown(UKeyCode(0, 15)));
    EXPECT_EQ(view->getVerticalPosition(), 0);
    EXPECT_FALSE(inner->onKeyDown(UKeyCode(0, 16, UKeyCode::kShift)));
    EXPECT_FALSE(inner->onKeyDown(UKeyCode(0, 17)));
    EXPECT_TRUE(view->scrollByLine(2));
    EXPECT_EQ(view->getVerticalPosition(), 20);
    EXPECT_FALSE(view->scrollByPage(3));
    // Page scrolling needs a scroll value.
    view->setVerticalScrollValue(new UIntValue(0, 100));
    view->getVerticalValue()->dropReference();
    EXPECT_FALSE(inner->onKeyDown(UKeyCode(0, 16)));
}

TEST_F(ScrollViewTest, ScrollingCopiesPixelsWhenSomethingStaysVisible) {
    KestrovanTest::ScopedRecordingWindows windows;
    auto* window = new UWindow(URect(0, 0, 300, 300));  // released by closing
    UScrollView* view = make(UScrollView::kVScroll, 100, 100, 100, 1000);
    window->addView(view);
    ASSERT_TRUE(window->open());
    KestrovanTest::RecordingPlatformWindow* platform = windows.last;
    ASSERT_NE(platform, nullptr);
    auto scrolls = [&] { return std::count(platform->log.begin(), platform->log.end(), "scroll"); };

    view->setVerticalPosition(30);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(content->getFrame().top, -30);
    EXPECT_EQ(scrolls(), 1);
    // Further than the client is high: redrawn, not copied.
    platform->invalid.clear();
    view->setVerticalPosition(500);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(content->getFrame().top, -500);
    EXPECT_EQ(scrolls(), 1);
    EXPECT_FALSE(platform->invalid.empty());
    view->addStyle(UScrollView::kNoScreenCopy);
    view->setVerticalPosition(490);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(content->getFrame().top, -490);
    EXPECT_EQ(scrolls(), 1);
    window->closeWindow();
}

TEST_F(ScrollViewTest, ReplacingTheContentLeavesTheOldOneToItsOwner) {
    KestrovanTest::Owned<UScrollView> view(make(UScrollView::kVScroll, 100, 100, 100, 500));
    // Taken out unreleased: the reference the client held is ours again.
    KestrovanTest::Owned<UView> old(content);
    EXPECT_EQ(view->setContentView(nullptr), 1);
    EXPECT_EQ(view->getContentView(), nullptr);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(view->getClient()->getChildCount(), 0);
    // Without content nothing scrolls and nothing fails.
    view->setVerticalPosition(10);
    EXPECT_FALSE(view->hitTestContent(Point(5, 5)));
}

TEST_F(ScrollViewTest, ShortBarsDisplaceTheirNeighbours) {
    KestrovanTest::Owned<UScrollView> view(
        make(UScrollView::kVScroll | UScrollView::kDisplaceNeighbours, 100, 100, 100, 500));
    auto* top = new UView(URect(100, 0, 116, 20), nullptr);
    view->addView(top);
    view->setVerticalBands(20, -2);
    EXPECT_EQ(view->getVerticalBar()->getFrame(), URect(100, 20, 116, 100));
    view->attached(nullptr);  // long enough: the neighbour stays
    EXPECT_TRUE(top->getFlags() & UView::kOpen);
    view->setFrame(URect(10, 10, 126, 60), false);  // a bar of 30 pixels
    view->attached(nullptr);
    EXPECT_FALSE(top->getFlags() & UView::kOpen);
    EXPECT_EQ(view->getVerticalBar()->getFrame(), URect(100, 0, 116, 50));
    view->setFrame(URect(10, 10, 126, 200), false);
    view->attached(nullptr);
    EXPECT_TRUE(top->getFlags() & UView::kOpen);
}

TEST_F(ScrollViewTest, DraggingPastAnEdgeScrollsAutomatically) {
    MouseWindow window(platform, URect(0, 0, 300, 300));
    window.attachHeadless();
    UScrollView* view = make(UScrollView::kVScroll, 100, 100, 100, 1000);
    window.addView(view);
    UScroller scroller(10);
    // The content's visible part is window rows 10..110; the mouse 5 below
    // it overshoots by 15.
    platform.mouse = Point(50, 115);
    EXPECT_EQ(UScroller::autoScroll(scroller, content), view);
    EXPECT_EQ(scroller.getPendingV(), 15);
    EXPECT_EQ(scroller.getPendingH(), 0);
    EXPECT_TRUE(scroller.scroll());
    EXPECT_EQ(view->getVerticalPosition(), 15);
    EXPECT_EQ(scroller.getVerticalStart(), 0);
    // The next step scrolls on from there; the start stays the drag's.
    EXPECT_EQ(UScroller::autoScroll(scroller, content), view);
    EXPECT_TRUE(scroller.scroll());
    EXPECT_EQ(view->getVerticalPosition(), 30);
    EXPECT_EQ(scroller.getVerticalStart(), 0);
    EXPECT_EQ(scroller.getHorizontalStart(), -1);
    // Inside, away from the edges: nothing to do.
    platform.mouse = Point(50, 60);
    EXPECT_EQ(UScroller::autoScroll(scroller, content), nullptr);
    EXPECT_FALSE(scroller.scroll());
    EXPECT_EQ(scroller.getVerticalStart(), 0);
    scroller.reset();
    EXPECT_EQ(scroller.getVerticalStart(), -1);
    window.removeView(view);
    view->dropReference();
}

TEST_F(ScrollViewTest, TheMiddleButtonScrollsByHand) {
    MouseWindow window(platform, URect(0, 0, 300, 300));
    window.attachHeadless();
    UScrollView* view = make(UScrollView::kVScroll, 100, 100, 300, 1000);
    window.addView(view);
    view->setVerticalPosition(50);
    controller->setMouseEvent(Point(60, 60), 2);
    platform.buttons = 2;
    platform.mouse = Point(60, 60);
    std::vector<Point> path = {Point(60, 40), Point(50, 20)};
    size_t step = 0;
    platform.onTrack = [&] {
        if (step < path.size())
            platform.mouse = path[step++];
        else
            platform.buttons = 0;
    };
    EXPECT_TRUE(view->onMouseDown(Point(50, 50)));
    platform.onTrack = nullptr;
    EXPECT_EQ(view->getVerticalPosition(), 50 + 40);
    EXPECT_EQ(view->getHorizontalValue()->getValue(), 10);
    EXPECT_EQ(window.heard, (std::vector<std::string>{"WillScroll", "ScrollDone"}));
    window.removeView(view);
    view->dropReference();
}

TEST_F(ScrollViewTest, ARectangleOfAViewInsideIsScrolledIntoView) {
    KestrovanTest::Owned<UScrollView> view(make(UScrollView::kVScroll, 100, 100, 100, 1000));
    auto* row = new UView(URect(0, 300, 100, 320), nullptr);
    content->addView(row);
    EXPECT_TRUE(row->scrollRectIntoView(row->getLocalRect(), false));
    EXPECT_EQ(view->getVerticalPosition(), 220);  // the bottom shows
    KestrovanTest::deliverChanges();
    EXPECT_FALSE(row->scrollRectIntoView(row->getLocalRect(), false));
    view->setVerticalPosition(400);
    KestrovanTest::deliverChanges();
    EXPECT_TRUE(row->scrollRectIntoView(row->getLocalRect(), false));
    EXPECT_EQ(view->getVerticalPosition(), 300);  // the top shows
}

// In an open window a scroll into view runs the controller's immediate
// update (an idle pass, the key modifiers, the platform's pending events,
// with no wait for more); with the window's updates deferred, or nothing
// scrolled, it does not.
TEST_F(ScrollViewTest, ScrollingIntoViewUpdatesThroughTheControllerWithoutWaiting) {
    MouseWindow window(platform, URect(0, 0, 300, 300));
    window.attachHeadless();
    UScrollView* view = make(UScrollView::kVScroll, 100, 100, 100, 1000);
    window.addView(view);
    auto* row = new UView(URect(0, 300, 100, 320), nullptr);
    content->addView(row);
    platform.modifiers = UController::kShift;
    int tracked = platform.count("trackEvents");
    EXPECT_TRUE(row->scrollRectIntoView(row->getLocalRect(), false));
    EXPECT_EQ(platform.count("trackEvents"), tracked + 1);
    EXPECT_EQ(platform.trackWaits.back(), 0.0);
    EXPECT_EQ(UController::getKeyModifiers(), uint32(UController::kShift));

    EXPECT_FALSE(row->scrollRectIntoView(row->getLocalRect(), false));
    window.setUpdateDeferred(true);
    view->setVerticalPosition(400);
    KestrovanTest::deliverChanges();
    EXPECT_TRUE(row->scrollRectIntoView(row->getLocalRect(), false));
    EXPECT_EQ(platform.count("trackEvents"), tracked + 1);
    window.setUpdateDeferred(false);
    window.removeView(view);
    view->dropReference();
}

// A refusal of the automatic-scroll limiter on the vertical axis ends the
// whole call: the horizontal axis stays where it was.
TEST_F(ScrollViewTest, AVerticalRefusalOfTheLimiterScrollsNothing) {
    struct EvenSteps : IScrollStepSource {
        int32 step(int32 value, int32) override { return value; }
    } steps;
    KestrovanTest::Owned<UScrollView> view(
        make(UScrollView::kVScroll | UScrollView::kHScroll, 100, 100, 1000, 1000));
    scrollValue(view->getVerticalValue())->setStepSource(&steps);
    auto* row = new UView(URect(0, 300, 100, 320), nullptr);
    content->addView(row);
    // The first scroll is due and sets the limiter's next time.
    EXPECT_TRUE(row->scrollRectIntoView(row->getLocalRect(), false));
    EXPECT_EQ(view->getVerticalPosition(), 220);
    view->setVerticalPosition(400);
    view->setHorizontalPosition(200);
    KestrovanTest::deliverChanges();
    // At once again, on both axes: the vertical one is not due.
    EXPECT_FALSE(row->scrollRectIntoView(row->getLocalRect(), false));
    EXPECT_EQ(view->getVerticalPosition(), 400);
    EXPECT_EQ(view->getHorizontalValue()->getValue(), 200);
    scrollValue(view->getVerticalValue())->setStepSource(nullptr);
}

TEST_F(ScrollViewTest, ACopyHasValuesAndPartsOfItsOwn) {
    UScrollView* view = make(UScrollView::kVScroll | UScrollView::kHScroll, 100, 100, 100, 500);
    view->setScrollUnits(4, 8);
    auto* copy = static_cast<UScrollView*>(view->clone());
    view->dropReference();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getVerticalUnit(), 8);
    EXPECT_NE(copy->getVerticalBar(), nullptr);
    EXPECT_NE(copy->getHorizontalBar(), nullptr);
    EXPECT_EQ(copy->getContentView(), nullptr);
    copy->setVerticalPosition(5);  // its own value, alive after the original
    EXPECT_EQ(copy->getVerticalPosition(), 5);
    copy->dropReference();
}

}  // namespace
