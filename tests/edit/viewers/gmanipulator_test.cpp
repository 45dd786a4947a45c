// Manipulators run their gestures through the controller's tracking passes:
// a select tool's rubber band adds the objects under it (toggles them with
// Command at the release), a direct drag keeps its positions in the visible
// rectangle unless told not to and locks to the larger move while Command
// is held, a line reports its left end as "Start" and sends nothing when its
// ends are equal, and a null manipulator answers the press for the tool. A
// press whose gesture tracked the mouse to its release goes no further.
#include "edit/viewers/gmanipulator.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "gui/views/udesktop.h"
#include "manipulatorfixture.h"
#include "support/plainelement.h"

namespace Kestrovan {
namespace {

using KestrovanTest::Element;

using KestrovanTest::GivingTool;

class GManipulatorTest : public KestrovanTest::ManipulatorFixture {
protected:
    // Runs a press at the point through the viewer with a tool that makes
    // the manipulator; answers the mouse-down's answer.
    bool press(const Point& at, std::function<GManipulator*(GViewer*, const UPoint&)> make) {
        Held<GivingTool> tool(new GivingTool(std::move(make)));
        viewer->setTool(tool.get());
        bool answer = viewer->onMouseDown(at);
        viewer->setTool(nullptr);
        return answer;
    }
    static GManipulator* selecting(GViewer* v, const UPoint& p) {
        return new GSelectManipulator(v, p, v->getSelection());
    }
};

TEST_F(GManipulatorTest, AClickWithoutMovementSelectsWhatLiesAtThePress) {
    Element a, b;
    viewer->objects = {{&a, URect(10, 10, 30, 30)}, {&b, URect(100, 100, 120, 120)}};
    script({{15, 15}});
    EXPECT_TRUE(press(Point(15, 15), selecting));
    EXPECT_EQ(viewer->states, (std::vector<Point>{Point(15, 15), Point(15, 15), Point(15, 15)}))
        << "started, one step, finished";
    EXPECT_EQ(viewer->lastRect, Rect(15, 15, 15, 15));
    GSelection* selection = viewer->getSelection();
    EXPECT_EQ(selection->getCount(), 1);
    EXPECT_TRUE(selection->containsEqual(&a));
    EXPECT_EQ(viewer->selected, (std::vector<CmObject*>{&a}));
    selection->removeAll();
}

// While a gesture runs the viewer's window takes the mouse; the capture
// before it (none here) comes back at the end.
TEST_F(GManipulatorTest, TheViewersWindowTakesTheMouseForTheGesture) {
    UDesktop* desktop = UDesktop::instance();
    ASSERT_EQ(desktop->getCaptureWindow(), nullptr);
    std::vector<UWindow*> captured;
    script({{15, 15}, {20, 20}});
    platform.onTrack = [desktop, &captured, step = platform.onTrack] {
        captured.push_back(desktop->getCaptureWindow());
        step();
    };
    EXPECT_TRUE(press(Point(15, 15), selecting));
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(captured.front(), viewer->getWindow());
    EXPECT_EQ(desktop->getCaptureWindow(), nullptr);
}

TEST_F(GManipulatorTest, ABandWithCommandAtTheReleaseTogglesTheObjects) {
    Element a, b, c;
    viewer->objects = {
        {&a, URect(10, 10, 20, 20)}, {&b, URect(30, 10, 40, 20)}, {&c, URect(50, 10, 60, 20)}};
    GSelection* selection = viewer->getSelection();
    selection->add(&a);
    selection->add(&b);
    script({{30, 15}, {55, 15}, {70, 25, UKeyCode::kCommand}});
    EXPECT_TRUE(press(Point(5, 5), selecting));
    EXPECT_EQ(viewer->lastRect, Rect(5, 5, 70, 25));
    EXPECT_EQ(selection->getCount(), 1);
    EXPECT_TRUE(selection->containsEqual(&c));
    EXPECT_TRUE(viewer->selected.empty()) << "three found";
    selection->removeAll();
}

TEST_F(GManipulatorTest, ACancelledBandSelectsNothing) {
    Element a;
    viewer->objects = {{&a, URect(10, 10, 20, 20)}};
    platform.cancelPending = true;
    script({{15, 15}, {16, 16}});
    EXPECT_TRUE(press(Point(12, 12), selecting)) << "the press counts as handled";
    EXPECT_EQ(viewer->getSelection()->getCount(), 0);
}

TEST_F(GManipulatorTest, ADirectDragStaysInTheVisibleRectangleUnlessFree) {
    struct Case {
        int32 flags;
        Point last;
    } cases[] = {
        {0, Point(200, 0)},
        {GDirectManipulator::kVerticalFree | GDirectManipulator::kHorizontalFree, Point(250, -20)}};
    for (const Case& c : cases) {
        viewer->moves.clear();
        script({{100, 50}, {250, -20}});
        // The drag moved the objects; nobody interprets it afterwards, and
        // the press is handled all the same: the drag took the mouse to its
        // release.
        EXPECT_TRUE(press(Point(10, 10), [&](GViewer* v, const UPoint& p) {
            return new GDirectManipulator(v, p, c.flags, nullptr);
        }));
        ASSERT_FALSE(viewer->moves.empty());
        EXPECT_EQ(viewer->moves.front(), Point(10, 10));
        EXPECT_EQ(viewer->moves.back(), c.last) << c.flags;
    }
}

TEST_F(GManipulatorTest, CommandLocksTheDragToItsLargerMove) {
    const int32 command = UKeyCode::kCommand;
    script({{40, 20}, {40, 20, command}, {45, 40, command}, {45, 40}, {30, 80, command}});
    EXPECT_TRUE(press(Point(10, 10), [](GViewer* v, const UPoint& p) {
        return new GDirectManipulator(v, p, GDirectManipulator::kAxisLock, nullptr);
    }));
    // Command after 30 right and 10 down: held horizontal; released: free;
    // pressed again after 20 right and 70 down: decided again, vertical.
    EXPECT_EQ(viewer->moves,
              (std::vector<Point>{Point(10, 10), Point(40, 20), Point(40, 10), Point(45, 10),
                                  Point(45, 40), Point(10, 80), Point(10, 80)}));
}

TEST_F(GManipulatorTest, ALineReportsItsLeftEndAsStart) {
    Point start, end;
    viewer->onAction = [&](GAction& action) {
        start = *static_cast<UPoint*>(action.getObject("Start"));
        end = *static_cast<UPoint*>(action.getObject("End"));
    };
    auto line = [](GViewer* v, const UPoint& p) { return new GLineManipulator(v, p); };
    script({{80, 40}, {20, 60}});
    EXPECT_TRUE(press(Point(100, 50), line));
    EXPECT_EQ(viewer->actions, (std::vector<std::string>{"LineManipulation"}));
    EXPECT_EQ(start, Point(20, 60));
    EXPECT_EQ(end, Point(100, 50));
    viewer->actions.clear();
    script({{70, 30}, {100, 50}});
    EXPECT_TRUE(press(Point(100, 50), line));
    EXPECT_TRUE(viewer->actions.empty()) << "equal ends send nothing";
}

TEST_F(GManipulatorTest, ANullManipulatorAnswersThePressForTheTool) {
    EXPECT_FALSE(
        press(Point(1, 1), [](GViewer*, const UPoint&) { return new GNullManipulator(false); }));
    EXPECT_TRUE(
        press(Point(1, 1), [](GViewer*, const UPoint&) { return new GNullManipulator(true); }));
    GNullManipulator done(true);
    EXPECT_EQ(done.getState(), GManipulator::kStarted);
    EXPECT_EQ(done.getFlags(), GManipulator::kTellsEditController);
    EXPECT_FALSE(done.changesObjects());
}

// Neither the viewer nor an interpreter takes the gesture: the press answers
// what the tool's interpretation answers.
TEST_F(GManipulatorTest, ThePressAnswersTheToolsInterpretation) {
    struct JudgingTool : GivingTool {
        JudgingTool(bool answer)
            : GivingTool(
                  [](GViewer* v, const UPoint& p) { return new GManipulator(v, p, nullptr); }),
              answer(answer) {}
        bool interpretManipulation(GManipulator*) override {
            asked++;
            return answer;
        }
        bool answer;
        int asked = 0;
    };
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "the tool takes it" : "the tool declines");
        Held<JudgingTool> tool(new JudgingTool(answer));
        viewer->setTool(tool.get());
        EXPECT_EQ(viewer->onMouseDown(Point(5, 5)), answer);
        viewer->setTool(nullptr);
        EXPECT_EQ(tool->asked, 1);
    }
}

// A view under the viewer: it records the presses that reach it and takes
// none.
class PressedFloor : public UView {
public:
    explicit PressedFloor(const URect& frame) : UView(frame, "floor") {}
    bool onMouseDown(const Point& where) override {
        presses.push_back(where);
        return false;
    }
    std::vector<Point> presses;
};

// In a window moved by its content, through the window's own input: a press
// whose drag tracked the mouse to its release goes no further, though
// neither the viewer nor the tool takes the gesture; a press that nothing
// took reaches the view under the viewer and starts the window's move.
TEST_F(GManipulatorTest, APressTrackedToItsReleaseGoesNoFurtherInAWindowMovedByItsContent) {
    UDesktop* desktop = UDesktop::instance();
    Held<UWindow> movable(new UWindow(URect(100, 100, 400, 300), "movable",
                                      UWindow::kClientMovable));
    movable->attachHeadless();
    auto* floor = new PressedFloor(URect(0, 0, 300, 200));
    movable->addView(floor);
    owner.removeView(viewer);
    movable->addView(viewer);  // over the floor, at 20, 30

    Held<GivingTool> dragging(new GivingTool([](GViewer* v, const UPoint& p) {
        return new GDirectManipulator(v, p, 0, nullptr);
    }));
    viewer->setTool(dragging.get());
    // The pointer's moves reach the window as events during the drag's
    // tracking passes; the button comes up with the last.
    const std::vector<Point> steps{Point(40, 50), Point(60, 60)};
    size_t pass = 0;
    platform.buttons = 1;
    platform.onTrack = [&] {
        if (pass < steps.size()) {
            if (pass + 1 == steps.size())
                platform.buttons = 0;
            movable->handleMouseEvent(UWindow::kMouseMove, steps[pass], int16(platform.buttons),
                                      0);
        }
        pass++;
    };
    movable->handleMouseEvent(UWindow::kMouseDown, Point(35, 45), 1, 0);
    platform.onTrack = nullptr;
    ASSERT_FALSE(viewer->moves.empty());
    EXPECT_EQ(viewer->moves.back(), Point(40, 30)) << "the drag ran to its release";
    EXPECT_EQ(movable->getWindowState() & UWindow::kMoving, 0u);
    EXPECT_EQ(desktop->getCaptureWindow(), nullptr);
    EXPECT_TRUE(floor->presses.empty());
    // The pointer moves on without a button: the window stays.
    movable->handleMouseEvent(UWindow::kMouseMove, Point(80, 90), 0, 0);
    EXPECT_EQ(movable->getFrame(), URect(100, 100, 400, 300));

    Held<GivingTool> declining(new GivingTool(
        [](GViewer* v, const UPoint& p) { return new GManipulator(v, p, nullptr); }));
    viewer->setTool(declining.get());
    platform.buttons = 1;
    movable->handleMouseEvent(UWindow::kMouseDown, Point(35, 45), 1, 0);
    EXPECT_EQ(floor->presses, std::vector<Point>{Point(35, 45)});
    EXPECT_NE(movable->getWindowState() & UWindow::kMoving, 0u);
    EXPECT_EQ(desktop->getCaptureWindow(), movable.get());
    platform.buttons = 0;
    movable->handleMouseEvent(UWindow::kMouseUp, Point(35, 45), 1, 0);
    EXPECT_EQ(movable->getWindowState() & UWindow::kMoving, 0u);

    viewer->setTool(nullptr);
    movable->removeView(viewer);
    owner.addView(viewer);
}

TEST_F(GManipulatorTest, ClonesCopyTheGestureButNoRubberBand) {
    GSelectManipulator band(viewer, UPoint(3, 4), viewer->getSelection());
    ASSERT_NE(band.getRubberBand(), nullptr);
    Held<GSelectManipulator> copy(static_cast<GSelectManipulator*>(band.clone()));
    EXPECT_EQ(copy->getRubberBand(), nullptr);
    EXPECT_EQ(copy->getStart(), Point(3, 4));
    EXPECT_FALSE(copy->manipulate()) << "a select manipulator without a band";
}

}  // namespace
}  // namespace Kestrovan
