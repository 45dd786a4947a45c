// Edit units and viewers under their edit controller: activation goes
// through the controller and the frame, and a viewer's own drags tell the
// controller of the manipulation.
#include <gtest/gtest.h>

#include <vector>

#include "components/fmessage.h"
#include "containers/iptr.h"
#include "edit/controller/geditcontroller.h"
#include "edit/viewers/geditframe.h"
#include "edit/viewers/geditunitcontroller.h"
#include "support/dragfixture.h"

namespace Kestrovan {
namespace {

TEST(GEditUnitController, ActivationGoesThroughTheEditControllerAndTheFrame) {
    Held<GEditController> edit(new GEditController);
    // Made without a holder because the edit controller takes over each unit once it is added.
    auto* first = new GEditUnitController;
    auto* second = new GEditUnitController;
    EXPECT_FALSE(first->isActive());
    first->makeActive();  // no edit controller: nothing
    ASSERT_TRUE(edit->addUnit(first));
    ASSERT_TRUE(edit->addUnit(second));
    // A unit already added is refused, so it cannot be listed twice.
    EXPECT_FALSE(edit->addEditUnit(first));
    EXPECT_EQ(first->getEditController(), edit.get());
    // The first unit added becomes active, and adding the second does not change that.
    EXPECT_TRUE(first->isActive());

    // The constructor registers the frame with its unit, which is how the unit knows its frame on
    // the next line.
    Held<GEditFrame> frame(new GEditFrame(URect(0, 0, 50, 50), second));
    EXPECT_EQ(second->getFrame(), frame.get());
    frame->onMouseDown(Point(5, 5));
    EXPECT_TRUE(second->isActive());
    // Back to the first unit, so that the context menu below has an activation to cause.
    first->makeActive();
    FMessage menu("ContextMenu");
    // The frame activates its unit and still answers 0, so the message stays open for others to
    // handle.
    EXPECT_EQ(frame->handleMessage(menu), 0);
    EXPECT_TRUE(second->isActive());
    // The unit is active already: false means that nothing changed.
    EXPECT_FALSE(edit->setActiveUnit(second));

    Held<GEditFrame> frameCopy(static_cast<GEditFrame*>(frame->clone()));
    EXPECT_EQ(frameCopy->getEditUnit(), second);
    EXPECT_EQ(second->getFrame(), frame.get());  // the copy does not register

    EXPECT_TRUE(edit->removeUnit(second));  // the active one: the first takes over
    EXPECT_TRUE(first->isActive());
    EXPECT_EQ(edit->getActiveUnit(), first);
    first->addReference();  // kept past its removal
    EXPECT_TRUE(edit->removeEditUnit(first));
    EXPECT_EQ(edit->getActiveUnit(), nullptr);
    EXPECT_EQ(first->getEditController(), nullptr);
    EXPECT_FALSE(edit->removeUnit(first));
    EXPECT_FALSE(edit->removeUnit(nullptr));
    // Gives back the reference taken above, the last one now that the controller has let go.
    first->dropReference();
}

class GViewerDragDrop : public KestrovanTest::DragFixture {};

TEST_F(GViewerDragDrop, ItsOwnDragsGetAFeedbackAndTheEditControllerHears) {
    struct Telling : GEditController {
        void onManipulation(bool on) override { heard.push_back(on); }
        std::vector<bool> heard;
    };
    Held<Telling> edit(new Telling);
    auto* unit = new GEditUnitController;
    edit->addUnit(unit);
    // The viewer reaches the edit controller through its unit, so the unit is added to the
    // controller first.
    viewer->setEditUnit(unit);
    startAt(viewer, 53, 35);
    EXPECT_TRUE(viewer->onDragEnter(Point(53, 35), pack));
    ASSERT_NE(pack->getViewFeedback(), nullptr);
    EXPECT_TRUE(viewer->onDragOver(Point(60, 40), pack));
    EXPECT_TRUE(viewer->onDragLeave(Point(60, 40), pack));
    // Entering reports true and leaving false. The move in between reports nothing, or there would
    // be three entries.
    EXPECT_EQ(edit->heard, (std::vector<bool>{true, false}));
    // The viewer belongs to the fixture and outlives this controller and its unit, so it must let
    // go of the unit here.
    viewer->setEditUnit(nullptr);
}

}  // namespace
}  // namespace Kestrovan
