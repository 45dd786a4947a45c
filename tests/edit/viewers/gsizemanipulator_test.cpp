// The size manipulator: the edges the flags name follow the mouse (a side
// edge never moves vertically; with left and right only the left follows),
// the moving edge stops at the limit (the common one while "Common
// Position" is held, which also makes the bands jump without movement),
// snapping stops while "Disable Snapping" is held, the viewer is asked to
// scroll within 10 pixels of its visible edge, and the viewer gets
// "Edit"/"Size" unless the rectangle ended as it began.
#include "edit/viewers/gsizemanipulator.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "manipulatorfixture.h"
#include "support/plainelement.h"
#include "support/scopededitmodifiers.h"

namespace Kestrovan {
namespace {

using KestrovanTest::Element;

using KestrovanTest::ScopedEditModifiers;
using KestrovanTest::TrackViewer;

// Records what it is asked to scroll.
class ScrollingViewer : public TrackViewer {
public:
    // Records the request without passing it on to the base class, so no scrolling shifts the
    // points that a script names.
    bool scrollRectIntoView(const URect& rect, bool) override {
        scrolls.push_back(rect);
        return false;
    }
    // Grows over all gestures of a test: size() clears the viewer's actions but not this list.
    std::vector<Rect> scrolls;
};

class GSizeManipulatorTest : public KestrovanTest::ManipulatorFixture {
protected:
    // Swaps the base fixture's viewer for one that records scrolls. The old view leaves the owner
    // before its reference is dropped, so the owner isn't left with a pointer to a view that may
    // be gone. onAction belongs to the viewer object and so has to be set after the swap.
    void SetUp() override {
        ManipulatorFixture::SetUp();
        owner.removeView(viewer);
        viewer->dropReference();
        viewer = scrolling = new ScrollingViewer;
        owner.addView(viewer);
        // Copies the values out of the action for the test to compare later. A gesture that sends
        // nothing leaves the results of the gesture before it in place, so a test must look at the
        // answer of size() first.
        viewer->onAction = [this](GAction& action) {
            auto* size = static_cast<URect*>(action.getObject("NewSize"));
            sent = size ? Rect(*size) : Rect();
            marks.clear();
            for (const char* mark :
                 {"No Snapping", "Common Position", "SizeSelection", "Alternative"})
                if (action.getInt64(mark) == 1)
                    marks.push_back(mark);
            // A missing "MaxSize" becomes an empty Rect, which lets a test tell that no limit was
            // sent.
            auto* max = static_cast<URect*>(action.getObject("MaxSize"));
            maxSize = max ? Rect(*max) : Rect();
        };
    }
    // One gesture from the press with the edges; true when it was sent.
    bool size(int32 edges, const Point& press, std::vector<Step> steps,
              const URect& limit = URect(0, 0, 200, 150), const URect* common = nullptr) {
        // The steps are loaded and the old actions cleared before the manipulator runs, so the
        // answer at the end speaks of this gesture alone.
        script(std::move(steps));
        viewer->actions.clear();
        // Each gesture starts from the rectangle (20, 20, 100, 80); the results expected in the
        // tests are worked out from it.
        GSizeManipulator manipulator(viewer, UPoint(press), edges, URect(20, 20, 100, 80), limit,
                                     nullptr);
        if (common)
            manipulator.setCommonPositionLimit(*common);
        bool ran = manipulator.manipulate();
        // Read whether or not the gesture ran, so a test can also check the rectangle left by one
        // that sent nothing.
        manipulator.getNewRect(formed);
        if (ran)
            manipulator.interpret();
        return !viewer->actions.empty();
    }

    // The same object as viewer, under its own type so that tests can reach scrolls.
    ScrollingViewer* scrolling = nullptr;
    URect formed;
    Rect sent, maxSize;
    std::vector<std::string> marks;
};

TEST_F(GSizeManipulatorTest, TheNamedEdgesFollowTheMouse) {
    struct Case {
        int32 edges;
        Point to;
        Rect result;
    } cases[] = {
        {GSizeManipulator::kRight, Point(150, 120), Rect(20, 20, 150, 80)},
        {GSizeManipulator::kLeft | GSizeManipulator::kRight, Point(50, 10), Rect(50, 20, 100, 80)},
        {GSizeManipulator::kBottom, Point(10, 100), Rect(20, 20, 100, 100)},
        {GSizeManipulator::kLeft | GSizeManipulator::kTop, Point(5, 6), Rect(5, 6, 100, 80)},
    };
    // An edge takes the mouse position itself, not the distance moved since the press. In the
    // second case the mouse goes from 100 to 50 and the left edge lands on 50; adding the distance
    // of -50 to its old 20 would give -30.
    for (const Case& c : cases) {
        EXPECT_TRUE(size(c.edges, Point(100, 50), {{c.to.h, c.to.v}})) << c.edges;
        EXPECT_EQ(sent, c.result) << c.edges;
    }
}

TEST_F(GSizeManipulatorTest, TheMovingEdgeStopsAtTheLimitButNotVertically) {
    const int32 edges =
        GSizeManipulator::kLeft | GSizeManipulator::kTop | GSizeManipulator::kAfterSnapping;
    // The mouse ends at (-30, -40). The left edge is held at the limit's 10, while the top goes on
    // to -40, past the limit's 0.
    EXPECT_TRUE(size(edges, Point(20, 20), {{-30, -40}}, URect(10, 0, 200, 150)));
    EXPECT_EQ(sent, Rect(10, -40, 100, 80));
    EXPECT_EQ(maxSize, Rect(10, 0, 200, 150));
    // Without flag 0x80 the rectangle takes the position before the limit.
    EXPECT_TRUE(size(GSizeManipulator::kLeft, Point(20, 20), {{-30, 20}}, URect(10, 0, 200, 150)));
    EXPECT_EQ(sent.left, -30);
    // An empty limit limits nothing (in place of holding every edge at 0).
    EXPECT_TRUE(size(edges, Point(20, 20), {{-30, 20}}, URect()));
    EXPECT_EQ(sent.left, -30);
    EXPECT_EQ(maxSize, Rect()) << "and is not sent";
}

TEST_F(GSizeManipulatorTest, CommonPositionSwitchesToTheCommonLimitAtOnce) {
    ScopedEditModifiers words("Size Objects", {{"Common Position", UKeyCode::kShift}});
    URect common(0, 0, 60, 150);
    const int32 edges = GSizeManipulator::kRight | GSizeManipulator::kAfterSnapping;
    // Both steps name the same point. At 150 the right edge fits the own limit of 200; with Shift
    // down the common limit of 60 applies, and the edge goes back to 60.
    EXPECT_TRUE(size(edges, Point(100, 50), {{150, 50}, {150, 50, UKeyCode::kShift}},
                     URect(0, 0, 200, 150), &common));
    EXPECT_EQ(sent.right, 60);
    EXPECT_EQ(viewer->states.size(), 4u) << "started, moved, jumped without moving, finished";
    EXPECT_EQ(marks, (std::vector<std::string>{"Common Position"}));
    EXPECT_EQ(maxSize, Rect(0, 0, 60, 150));
    viewer->states.clear();
    EXPECT_TRUE(size(edges, Point(100, 50), {{150, 50, UKeyCode::kShift}, {150, 50}},
                     URect(0, 0, 200, 150), &common));
    EXPECT_EQ(sent.right, 150) << "released: the own limit again";
    EXPECT_TRUE(marks.empty());
}

TEST_F(GSizeManipulatorTest, DisableSnappingHeldStopsSnappingAndIsReported) {
    ScopedEditModifiers words("Size Objects", {{"Disable Snapping", UKeyCode::kOption}});
    // With a grid of 10 the right edge goes from 137 down to 130, though 140 is nearer.
    viewer->grid = 10;
    const int32 edges = GSizeManipulator::kRight | GSizeManipulator::kAfterSnapping;
    EXPECT_TRUE(size(edges, Point(100, 50), {{137, 50}}));
    EXPECT_EQ(sent.right, 130);
    EXPECT_TRUE(marks.empty());
    EXPECT_TRUE(size(edges, Point(100, 50), {{137, 50, UKeyCode::kOption}}));
    EXPECT_EQ(sent.right, 137);
    EXPECT_EQ(marks, (std::vector<std::string>{"No Snapping"}));
    // The flag alone, with no key held, gives the same 137 as the modifier did.
    EXPECT_TRUE(size(edges | GSizeManipulator::kNoSnapping, Point(100, 50), {{137, 50}}));
    EXPECT_EQ(sent.right, 137);
}

TEST_F(GSizeManipulatorTest, TheViewerScrollsWithinTenPixelsOfItsEdge) {
    EXPECT_TRUE(size(GSizeManipulator::kRight, Point(100, 50), {{185, 50}, {195, 50}}));
    ASSERT_EQ(scrolling->scrolls.size(), 1u) << "185 is 15 from the edge, 195 only 5";
    // The rectangle asked for reaches 10 pixels to each side of the mouse at (195, 50).
    EXPECT_EQ(scrolling->scrolls[0], Rect(185, 40, 205, 60));
}

TEST_F(GSizeManipulatorTest, ReleasingWhereItStartedSendsNothing) {
    EXPECT_FALSE(size(GSizeManipulator::kRight, Point(100, 50), {{140, 50}, {100, 50}}));
    EXPECT_EQ(formed, Rect(20, 20, 100, 80));
    // With a cancel waiting, the move to 140, which would otherwise change the rectangle, sends
    // nothing.
    platform.cancelPending = true;
    EXPECT_FALSE(size(GSizeManipulator::kRight | GSizeManipulator::kCancellable, Point(100, 50),
                      {{140, 50}}));
}

TEST_F(GSizeManipulatorTest, TheSelectionsObjectsAreSizedTogether) {
    Element a, b;
    viewer->objects = {{&a, URect(20, 20, 100, 80)}, {&b, URect(20, 90, 120, 120)}};
    viewer->getSelection()->add(&a);
    viewer->getSelection()->add(&b);
    script({{150, 50}});
    // Built here and not through size(), which passes no object and keeps its manipulator to
    // itself, out of reach of the delta checks.
    GSizeManipulator manipulator(viewer, UPoint(100, 50),
                                 GSizeManipulator::kRight | GSizeManipulator::kSizeSelection,
                                 URect(20, 20, 100, 80), URect(0, 0, 200, 150), &a);
    EXPECT_TRUE(manipulator.manipulate());
    EXPECT_EQ(manipulator.getDeltaX(), 50);
    EXPECT_EQ(manipulator.getDeltaY(), 0);
    manipulator.interpret();
    EXPECT_EQ(marks, (std::vector<std::string>{"SizeSelection"}));
    // The elements live on this test's stack and the viewer belongs to the fixture, so the
    // selection has to let go of them before they are destroyed.
    viewer->getSelection()->removeAll();
}

}  // namespace
}  // namespace Kestrovan
