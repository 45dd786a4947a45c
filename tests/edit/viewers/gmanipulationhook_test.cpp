// Manipulation hooks: the cross-hair hook starts the viewer's cross-hair
// and removes it at the end, or moves one that was there and leaves it; on
// recording platform windows. The drawn-feedback hook, which paints its
// labels on the overlay, is tested with the platform layer's windows (mac).
#include "edit/viewers/gmanipulationhook.h"

#include <gtest/gtest.h>

#include "edit/viewers/gmanipulator.h"
#include "gui/views/ucrosshaircursor.h"
#include "support/dragfixture.h"

namespace Kestrovan {
namespace {

using HookTest = KestrovanTest::DragFixture;

TEST_F(HookTest, TheCrossHairHookStartsAndRemovesItsOwnOrLeavesAnExistingOne) {
    GManipulator manipulator(viewer, UPoint(10, 10), nullptr);
    auto* hook = new GCrossHairCursorManipHook(1, 1);
    manipulator.addHook(hook);
    manipulator.setState(UPoint(10, 10), GManipulator::kStarted, false);
    ASSERT_NE(viewer->getCrossHair(), nullptr);
    EXPECT_TRUE(hook->startedCrossHair());
    manipulator.setState(UPoint(20, 15), GManipulator::kMoving, false);
    manipulator.setState(UPoint(20, 15), GManipulator::kFinished, false);
    EXPECT_EQ(viewer->getCrossHair(), nullptr);

    // One that was there is moved and left.
    viewer->showCrossHair(UPoint(5, 5), nullptr, false, false, false);
    UCrossHairCursor* existing = viewer->getCrossHair();
    manipulator.setState(UPoint(10, 10), GManipulator::kStarted, false);
    EXPECT_FALSE(hook->startedCrossHair());
    manipulator.setState(UPoint(30, 30), GManipulator::kFinished, false);
    EXPECT_EQ(viewer->getCrossHair(), existing);

    // Gone at the first move: the hook starts it and removes it.
    viewer->removeCrossHair(false);
    manipulator.setState(UPoint(30, 30), GManipulator::kMoving, false);
    EXPECT_NE(viewer->getCrossHair(), nullptr);
    EXPECT_TRUE(hook->startedCrossHair());
    manipulator.setState(UPoint(30, 30), GManipulator::kFinished, false);
    EXPECT_EQ(viewer->getCrossHair(), nullptr);
}

}  // namespace
}  // namespace Kestrovan
