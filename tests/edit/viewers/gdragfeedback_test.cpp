// Drag feedback over a viewer: the outline follows the snapped mouse (or
// keeps its vertical offset with the viewer's flag 0x2), holds to one axis
// when the pack says so, stops at y = 0 for drags from the viewer itself,
// takes its size from the viewer for drags from elsewhere, and its label
// box sits 5 pixels right of and 3 above the mouse, 10 wider than the text;
// on recording platform windows. The painting of both on the overlay
// window is tested with the platform layer's windows (mac).
#include "edit/viewers/gdragfeedback.h"

#include <gtest/gtest.h>

#include "edit/viewers/gviewer.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "support/dragfixture.h"
#include "support/fontconfigleaks.h"

namespace Kestrovan {
namespace {

using GDragFeedbackTest = KestrovanTest::DragFixture;

TEST_F(GDragFeedbackTest, TheOutlineFollowsTheSnappedMouse) {
    viewer->grid = 10;
    startAt(viewer, 53, 35);
    GDragFeedback feedback(viewer, pack);
    // The start snaps to (50, 30): the outline's corner keeps the grab
    // offset across and follows the snapped mouse down.
    EXPECT_EQ(pack->getImageRect(), Rect(40, 30, 80, 50));
    EXPECT_EQ(feedback.getGrabOffset(), Point(13, 5));
    EXPECT_EQ(feedback.getOriginOffset(), Point(0, 0));
    EXPECT_EQ(feedback.getPosition(), Point(40, 30));

    UPoint out;
    EXPECT_TRUE(feedback.computePosition(pack, at(76, 64), out));
    EXPECT_EQ(out, Point(60, 60));
    EXPECT_FALSE(feedback.computePosition(pack, at(53, 35), out)) << "back at the start";
    feedback.show(pack, viewer);
    feedback.move(pack, viewer, at(76, 64));
    URect outline;
    feedback.drawOutline(pack, outline, false);
    EXPECT_EQ(outline, Rect(60, 60, 100, 80));
    EXPECT_EQ(feedback.getDrawnArea(), Rect(58, 58, 102, 82)) << "no label: the grown outline";
}

TEST_F(GDragFeedbackTest, TheViewersFlagKeepsTheVerticalOffsetToTheMouse) {
    viewer->setViewerFlags(GViewer::kKeepVerticalOffset);
    startAt(viewer, 50, 35);
    GDragFeedback feedback(viewer, pack);
    EXPECT_EQ(feedback.getGrabOffset(), Point(10, 5));
    EXPECT_EQ(feedback.getPosition(), Point(40, 30));
    UPoint out;
    feedback.computePosition(pack, at(73, 64), out);
    EXPECT_EQ(out, Point(63, 59)) << "the selection's corner stays 10, 5 from the mouse";
}

TEST_F(GDragFeedbackTest, ADragFromTheViewerStopsAtTheTop) {
    viewer->setViewerFlags(GViewer::kKeepVerticalOffset);
    startAt(viewer, 50, 35);
    GDragFeedback feedback(viewer, pack);
    feedback.show(pack, viewer);
    feedback.move(pack, viewer, at(50, 2));
    URect outline;
    feedback.drawOutline(pack, outline, false);
    EXPECT_EQ(feedback.getPosition().v, -3);
    EXPECT_EQ(outline, Rect(40, 0, 80, 20));
}

TEST_F(GDragFeedbackTest, AForeignDragTakesItsSizeFromTheViewer) {
    startAt(nullptr, 5, 5);
    GDragFeedback feedback(viewer, pack);
    EXPECT_EQ(feedback.getOriginOffset(), Point(30, 12));
    UPoint out;
    feedback.computePosition(pack, at(70, 2), out);
    feedback.move(pack, viewer, at(70, 2));
    URect outline;
    feedback.drawOutline(pack, outline, false);
    EXPECT_EQ(outline, Rect(70, 2, 100, 14));
}

// The pack holds the drag to one axis; the outline follows.
TEST_F(GDragFeedbackTest, ThePacksDirectionHoldsTheOutlineToOneAxis) {
    struct Case {
        int32 h, v;
        Point corner;
    } cases[] = {
        {90, 40, Point(80, 35)},  // mostly across: moves only horizontally
        {55, 90, Point(40, 90)},  // mostly down: moves only vertically
    };
    for (const Case& c : cases) {
        startAt(viewer, 50, 35, UDragPack::kAllowConstraint | UDragPack::kAlwaysConstrain);
        UDragPack::startDrag(nullptr, window);
        pack->dragMove(at(52, 36), 0, false);
        ASSERT_NE(pack->getViewFeedback(), nullptr);
        auto* feedback = static_cast<GDragFeedback*>(pack->getViewFeedback());
        pack->dragMove(at(c.h, c.v), 0, false);
        EXPECT_EQ(feedback->getPosition(), c.corner) << c.h << "," << c.v;
        pack->leaveWindow(at(c.h, c.v));  // drops the platform's reference
        pack->dropReference();
        pack = nullptr;
    }
}

}  // namespace
}  // namespace Kestrovan
