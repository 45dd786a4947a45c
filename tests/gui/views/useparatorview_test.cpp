// Split bars: the gap between the two views fitted to the bar, drags within
// the minimum sizes (live and with the sprite), the reset by double click,
// the corrections after the parent's size changes, the stored position and
// stacked bars moving together; the plain separator line.
#include "gui/views/useparatorview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "gui/app/controllerfixture.h"
#include "gui/graphics/udibitmap.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// A window that reads the mouse from the scripted platform (window
// coordinates) and notes the messages it gets.
class MouseWindow : public UWindow {
public:
    explicit MouseWindow(KestrovanTest::ScriptedEventHandler& platform)
        : UWindow(URect(0, 0, 400, 300)), platform(platform) {}
    bool getMousePosition(UPoint& point) override {
        point = UPoint(platform.mouse.h, platform.mouse.v);
        return true;
    }
    int32 handleMessage(FMessage& message) override {
        heard.push_back(message.getID());
        return UWindow::handleMessage(message);
    }
    KestrovanTest::ScriptedEventHandler& platform;
    std::vector<std::string> heard;
};

// A parent that may take the reset itself.
class SeparatedPane : public UView {
public:
    explicit SeparatedPane(const URect& frame) : UView(frame, nullptr) {}
    int32 handleMessage(FMessage& message) override {
        if (!message.isMessage("Reset Position"))
            return 0;
        resets++;
        return takesReset ? 1 : 0;
    }
    bool takesReset = false;
    int resets = 0;
};

struct Split {
    URect first, second, bar;
};

Split split(uint32 style, const URect& a, const URect& b, UBitmap* bitmap = nullptr) {
    auto* first = new UView(a, nullptr);
    auto* second = new UView(b, nullptr);
    auto* bar = new USeparatorView(first, second, style, bitmap);
    Split result{first->getFrame(), second->getFrame(), bar->getFrame()};
    bar->dropReference();
    first->dropReference();
    second->dropReference();
    return result;
}

TEST(SeparatorGapTest, TheGapIsFittedToTheBar) {
    auto* grip = new UDIBitmap(Point(8, 8), 32);
    struct Case {
        const char* name;
        uint32 style;
        URect a, b;
        UBitmap* bitmap;
        Split expected;
    } cases[] = {
        {"centred",
         0,
         URect(0, 0, 100, 50),
         URect(102, 0, 200, 50),
         nullptr,
         {URect(0, 0, 99, 50), URect(103, 0, 200, 50), URect(99, 0, 103, 50)}},
        {"simple",
         USeparatorView::kSimple,
         URect(0, 0, 100, 50),
         URect(102, 0, 200, 50),
         nullptr,
         {URect(0, 0, 100, 50), URect(102, 0, 200, 50), URect(100, 0, 102, 50)}},
        {"bitmap",
         0,
         URect(0, 0, 100, 50),
         URect(102, 0, 200, 50),
         grip,
         {URect(0, 0, 97, 50), URect(105, 0, 200, 50), URect(97, 0, 105, 50)}},
        {"keep-tl",
         USeparatorView::kKeepTopLeft,
         URect(0, 0, 100, 50),
         URect(102, 0, 200, 50),
         nullptr,
         {URect(0, 0, 100, 50), URect(105, 0, 200, 50), URect(100, 0, 105, 50)}},
        {"overlap",
         0,
         URect(0, 0, 110, 50),
         URect(100, 10, 200, 60),
         nullptr,
         {URect(0, 0, 103, 50), URect(107, 10, 200, 60), URect(103, 10, 107, 50)}},
        {"stacked",
         USeparatorView::kVertical,
         URect(0, 0, 50, 100),
         URect(0, 102, 50, 200),
         nullptr,
         {URect(0, 0, 50, 99), URect(0, 103, 50, 200), URect(0, 99, 50, 103)}},
    };
    for (const Case& c : cases) {
        Split got = split(c.style, c.a, c.b, c.bitmap);
        EXPECT_EQ(got.first, c.expected.first) << c.name;
        EXPECT_EQ(got.second, c.expected.second) << c.name;
        EXPECT_EQ(got.bar, c.expected.bar) << c.name;
    }
    grip->dropReference();
}

class SeparatorTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
        pane = new SeparatedPane(URect(0, 0, 300, 100));
        window.addView(pane);
        first = new UView(URect(0, 0, 100, 100), nullptr);
        second = new UView(URect(105, 0, 300, 100), nullptr);
        pane->addView(first);
        pane->addView(second);
    }
    void TearDown() override {
        window.removeView(pane);
        pane->dropReference();
        ControllerFixture::TearDown();
    }
    USeparatorView* addBar(uint32 style) {
        auto* bar = new USeparatorView(first, second, style, nullptr);
        pane->addView(bar);
        bar->attached(pane);
        return bar;
    }
    // Presses on the bar and moves the mouse along the window points, one
    // per pass, then lets go.
    void drag(USeparatorView* bar, std::vector<Point> path) {
        size_t step = 0;
        platform.buttons = 1;
        platform.mouse = path.front();
        platform.onTrack = [&] {
            if (step < path.size())
                platform.mouse = path[step++];
            else
                platform.buttons = 0;
        };
        controller->setMouseEvent(Point(2, 50), 1);
        EXPECT_TRUE(bar->onMouseDown(Point(2, 50)));
        platform.onTrack = nullptr;
        platform.buttons = 0;
    }

    // A column of three panes, 100 wide and 300 high in the window, the
    // first ending at topBottom, the second from middleTop to middleBottom,
    // the third from bottomTop; stacked bars with "multiple" between them.
    struct Stack {
        UView* column;
        UView* top;
        UView* middle;
        UView* bottom;
        USeparatorView* upper;
        USeparatorView* lower;
    };
    Stack stack(int32 topBottom, int32 middleTop, int32 middleBottom, int32 bottomTop) {
        Stack made{};
        made.column = new UView(URect(0, 0, 100, 300), nullptr);
        window.addView(made.column);
        made.top = new UView(URect(0, 0, 100, topBottom), nullptr);
        made.middle = new UView(URect(0, middleTop, 100, middleBottom), nullptr);
        made.bottom = new UView(URect(0, bottomTop, 100, 300), nullptr);
        for (UView* v : {made.top, made.middle, made.bottom}) made.column->addView(v);
        uint32 stacked = USeparatorView::kVertical | USeparatorView::kMultiple;
        made.upper = new USeparatorView(made.top, made.middle, stacked, nullptr);
        made.lower = new USeparatorView(made.middle, made.bottom, stacked, nullptr);
        made.column->addView(made.upper);
        made.column->addView(made.lower);
        return made;
    }
    void removeStack(const Stack& made) {
        window.removeView(made.column);
        made.column->dropReference();
    }

    MouseWindow window{platform};
    SeparatedPane* pane = nullptr;
    UView* first = nullptr;
    UView* second = nullptr;
};

TEST_F(SeparatorTest, DragsStopAtTheMinimumSizes) {
    for (uint32 style : {uint32(USeparatorView::kLiveUpdate), uint32(0)}) {
        USeparatorView* bar = addBar(style);
        ASSERT_EQ(bar->getFrame(), URect(100, 0, 105, 100));
        window.heard.clear();
        drag(bar, {Point(102, 50), Point(60, 50), Point(10, 50)});
        EXPECT_EQ(first->getFrame().right, 35) << style;  // first.left + minTopLeft
        EXPECT_EQ(second->getFrame().left, 40) << style;
        EXPECT_EQ(bar->getFrame(), URect(35, 0, 40, 100)) << style;
        EXPECT_EQ(window.heard,
                  (std::vector<std::string>{"Begin Manipulation", "End Manipulation"}));
        drag(bar, {Point(37, 50), Point(390, 50)});
        EXPECT_EQ(bar->getFrame().left, 300 - 35) << style;
        EXPECT_EQ(second->getFrame().left, 270) << style;
        // Back where it started for the next round.
        bar->resetToStart();
        EXPECT_EQ(first->getFrame().right, 100);
        pane->removeView(bar);
        bar->dropReference();
    }
}

TEST_F(SeparatorTest, ADoubleClickResetsUnlessTheParentTakesIt) {
    USeparatorView* bar = addBar(USeparatorView::kResetDoubleClick);
    bar->moveBy(40, true);
    ASSERT_EQ(bar->getPosition(), 140);
    platform.doubleClickAnswer = true;
    pane->takesReset = true;
    controller->setMouseEvent(Point(2, 50), 1);
    EXPECT_TRUE(bar->onMouseDown(Point(2, 50)));
    EXPECT_EQ(bar->getPosition(), 140);
    pane->takesReset = false;
    controller->setMouseEvent(Point(2, 50), 1);
    EXPECT_TRUE(bar->onMouseDown(Point(2, 50)));
    EXPECT_EQ(bar->getPosition(), 100);
    EXPECT_EQ(first->getFrame().right, 100);
    EXPECT_EQ(pane->resets, 2);
    String tip;
    bar->getTooltip(Point(), tip);
    EXPECT_FALSE(tip.isEmpty());
    // No touch: not even a press.
    auto* fixed = new USeparatorView(nullptr, nullptr, USeparatorView::kNoTouch, nullptr);
    EXPECT_FALSE(fixed->onMouseDown(Point(0, 0)));
    EXPECT_FALSE(fixed->onMouseEnter(Point(0, 0)));
    fixed->dropReference();
}

TEST_F(SeparatorTest, AShrinkingParentKeepsTheSecondViewAtItsMinimum) {
    first->setFrame(URect(0, 0, 200, 100), false);
    second->setFrame(URect(205, 0, 300, 100), false);
    USeparatorView* bar = addBar(0);
    pane->setFrame(URect(0, 0, 230, 100), false);  // the second view: 25 wide
    EXPECT_EQ(second->getFrame().getWidth(), 35);
    EXPECT_EQ(first->getFrame().right, 190);
    EXPECT_EQ(bar->getFrame().left, 190);
    // Both too small: nothing moves.
    pane->setFrame(URect(0, 0, 60, 100), false);
    EXPECT_EQ(bar->getFrame().left, 190);
}

TEST_F(SeparatorTest, ThePositionIsStoredAndLoaded) {
    USeparatorView* bar = addBar(0);
    bar->moveBy(25, true);
    FAttributes stored;
    EXPECT_TRUE(bar->saveAttributes(stored));
    bar->moveBy(-50, true);
    EXPECT_TRUE(bar->loadAttributes(stored));
    EXPECT_EQ(bar->getPosition(), 125);
    EXPECT_EQ(first->getFrame().right, 125);
    // The same position again moves nothing.
    first->setFrame(URect(0, 0, 120, 100), false);
    EXPECT_TRUE(bar->loadAttributes(stored));
    EXPECT_EQ(first->getFrame().right, 120);
}

TEST_F(SeparatorTest, StackedBarsMoveTogether) {
    Stack s = stack(95, 100, 195, 200);
    s.lower->moveBy(-20, true);
    EXPECT_EQ(s.upper->getFrame().top, 75);
    EXPECT_EQ(s.lower->getFrame().top, 175);
    EXPECT_EQ(s.top->getFrame().bottom, 75);
    EXPECT_EQ(s.middle->getFrame(), URect(0, 80, 100, 175));
    EXPECT_EQ(s.bottom->getFrame().top, 180);
    s.upper->moveBy(10, true);  // the one above moves alone
    EXPECT_EQ(s.lower->getFrame().top, 175);
    removeStack(s);
}

// A stacked bar whose own panes keep their minimums still gives room to the
// topmost pane above when that one is too small: its move down takes the
// bars above along, so only that pane grows.
TEST_F(SeparatorTest, AStackedBarGrowsTheTopmostPaneAboveWhenThatIsTooSmall) {
    Stack s = stack(20, 25, 65, 70);  // the top pane 15 below its minimum
    // A narrower column resizes both bars. The upper one cannot help: the
    // middle pane would fall below its minimum.
    s.column->setFrame(URect(0, 0, 90, 300), false);
    EXPECT_EQ(s.top->getFrame().bottom, 35);
    EXPECT_EQ(s.upper->getFrame().top, 35);
    EXPECT_EQ(s.middle->getFrame(), URect(0, 40, 90, 80));
    EXPECT_EQ(s.lower->getFrame().top, 80);
    EXPECT_EQ(s.bottom->getFrame().top, 85);
    removeStack(s);
}

// A stacked bar whose view below is too small takes the room from the
// topmost pane above: its move up takes the bars above along, so the pane
// just above keeps its size, and only the topmost pane's room counts.
TEST_F(SeparatorTest, AStackedBarMakesRoomBelowFromTheTopmostPaneWhileThePaneAboveKeepsItsSize) {
    // The middle pane at its minimum, the top one with room to give.
    Stack roomy = stack(195, 200, 235, 240);
    roomy.column->setFrame(URect(0, 0, 90, 250), false);  // the bottom pane: 10 high
    EXPECT_EQ(roomy.top->getFrame().bottom, 170);
    EXPECT_EQ(roomy.upper->getFrame().top, 170);
    EXPECT_EQ(roomy.middle->getFrame(), URect(0, 175, 90, 210));
    EXPECT_EQ(roomy.lower->getFrame().top, 210);
    EXPECT_EQ(roomy.bottom->getFrame(), URect(0, 215, 90, 250));
    removeStack(roomy);

    // The top pane near its minimum: the middle pane's room does not count,
    // as moving would squeeze the top pane instead, so nothing moves.
    Stack tight = stack(40, 45, 195, 200);
    tight.column->setFrame(URect(0, 0, 90, 220), false);  // the bottom pane: 20 high
    EXPECT_EQ(tight.top->getFrame().bottom, 40);
    EXPECT_EQ(tight.middle->getFrame(), URect(0, 45, 90, 195));
    EXPECT_EQ(tight.lower->getFrame().top, 195);
    EXPECT_EQ(tight.bottom->getFrame(), URect(0, 200, 90, 220));
    removeStack(tight);
}

TEST_F(SeparatorTest, ThePlainSeparatorRedrawsWhenItsFrameChanges) {
    auto* line = new USeparator(URect(0, 0, 100, 2));
    EXPECT_TRUE(line->setFrame(URect(0, 0, 120, 2), true));
    EXPECT_EQ(line->getFrame(), URect(0, 0, 120, 2));
    CmObject* copy = line->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<UView*>(copy)->getFrame(), URect(0, 0, 120, 2));
    copy->dropReference();
    line->dropReference();
}

}  // namespace
