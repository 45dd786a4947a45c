// Edit units and frames: the message routing over the viewers (primary
// first, answer 2 passed to all), the tool clones of the viewers that follow
// the unit's tool, the viewer list (front, removal), copies taking their own
// references, and the cross-hair mirrored into the other viewers.
#include "edit/viewers/geditunitcontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/iptr.h"
#include "edit/viewers/geditframe.h"
#include "gui/views/ucrosshaircursor.h"
#include "support/editdoubles.h"

using namespace Kestrovan;
using KestrovanTest::CountingTool;
using KestrovanTest::RecordingViewer;

namespace {

typedef std::vector<std::string> Seen;
const Seen kSaw{"Ping"};
const Seen kNothing{};

// The three lists run parallel: index i in answers, focus and reached means the same viewer, so a
// new row needs them at equal length, since the test indexes focus and reached without a check.
struct RoutingCase {
    const char* name;
    std::vector<int32> answers;  // the viewers in list order
    std::vector<bool> focus;     // whether each can take the focus
    int32 expected;
    std::vector<bool> reached;
};

class UnitRouting : public ::testing::TestWithParam<RoutingCase> {};

}  // namespace

// Each viewer gives a fixed answer and records the messages it was asked, so the unit's answer and
// the exact set of viewers reached can both be checked. Comparing whole vectors also catches a
// viewer that was asked twice.
TEST_P(UnitRouting, AsksThePrimaryViewerFirstThenTheOthersInOrder) {
    const RoutingCase& c = GetParam();
    Held<GEditUnitController> unit(new GEditUnitController);
    std::vector<Held<RecordingViewer>> viewers;
    for (size_t i = 0; i < c.answers.size(); i++) {
        viewers.emplace_back(new RecordingViewer(c.answers[i], c.focus[i]));
        // The unit takes a reference of its own, so the viewers stay alive when the vector,
        // declared later, is destroyed before the unit.
        unit->addViewer(viewers.back().get());
    }
    FMessage ping("Ping");
    EXPECT_EQ(unit->handleMessage(ping), c.expected);
    for (size_t i = 0; i < viewers.size(); i++)
        EXPECT_EQ(viewers[i]->messages, c.reached[i] ? kSaw : kNothing) << "viewer " << i;
    // These two are answered without asking a viewer: 1 for "Idle" and 0 for "ContextMenu" in each
    // row, even the one with no viewers.
    for (const char* message : {"Idle", "ContextMenu"}) {
        FMessage other(message);
        // The std::string makes this a comparison of the text; two const char pointers would
        // compare by address.
        EXPECT_EQ(unit->handleMessage(other), std::string(message) == "Idle" ? 1 : 0);
    }
    // "Idle" and "ContextMenu" reached no viewer.
    for (size_t i = 0; i < viewers.size(); i++)
        EXPECT_EQ(viewers[i]->messages, c.reached[i] ? kSaw : kNothing) << "viewer " << i;
}

// In "SecondStopsTheWalk" the primary's 0 passes the message on and the second viewer's 1 ends it,
// so the third sees nothing. In "PrimaryIsFirstFocusable" viewer 1 is asked first, answers 0, and
// viewer 0 then supplies the 1. In "NoPrimaryStartsAtZero" the 2 stays the answer although the
// third viewer, still asked, says 1. The names become test names, so they must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitRouting,
    ::testing::Values(
        RoutingCase{"NoViewers", {}, {}, 0, {}},
        RoutingCase{"PrimaryTwoReachesAll", {2, 1, -1}, {true, true, true}, 2, {true, true, true}},
        RoutingCase{"SecondStopsTheWalk", {0, 1, 1}, {true, true, true}, 1, {true, true, false}},
        RoutingCase{"PrimaryRefuses", {-1, 1}, {true, true}, -1, {true, false}},
        RoutingCase{"PrimaryIsFirstFocusable", {1, 0}, {false, true}, 1, {true, true}},
        RoutingCase{
            "NoPrimaryStartsAtZero", {0, 2, 1}, {false, false, false}, 2, {true, true, true}}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return info.param.name; });

TEST(GEditUnitController, ToolFollowingViewersGetClonesOfTheirOwn) {
    Held<GEditUnitController> unit(new GEditUnitController);
    Held<RecordingViewer> first(new RecordingViewer), second(new RecordingViewer),
        own(new RecordingViewer);
    // The flags are set before the viewers join, because addViewer hands a clone to a flagged
    // viewer when the unit already has a tool.
    first->setViewerFlags(GViewer::kFollowsUnitTool);
    second->setViewerFlags(GViewer::kFollowsUnitTool);
    Held<CountingTool> ownTool(new CountingTool);
    own->setTool(ownTool.get());
    unit->addViewer(first.get());
    unit->addViewer(own.get());

    Held<CountingTool> tool(new CountingTool);
    EXPECT_TRUE(unit->setCurrentTool(tool.get()));
    EXPECT_EQ(unit->getCurrentTool(), tool.get());
    unit->addViewer(second.get());  // joins later: gets a clone too
    // One clone was made for first when the tool was set and one for second when it joined; own
    // does not carry the flag and costs none.
    EXPECT_EQ(tool->clones, 2);
    auto* firstTool = static_cast<CountingTool*>(first->getTool());
    auto* secondTool = static_cast<CountingTool*>(second->getTool());
    // This must stop the test on null, as the lines below read through the pointer.
    ASSERT_NE(firstTool, nullptr);
    EXPECT_NE(firstTool, secondTool);
    EXPECT_EQ(firstTool->original, tool.get());
    EXPECT_EQ(firstTool->getViewer(), first.get());
    EXPECT_EQ(firstTool->getReferenceCount(), 1);  // the viewer's alone
    EXPECT_EQ(own->getTool(), ownTool.get());

    // A null tool takes the clones away from the flagged viewers, while own keeps the tool it was
    // given directly.
    EXPECT_TRUE(unit->setCurrentTool(nullptr));
    EXPECT_EQ(first->getTool(), nullptr);
    EXPECT_EQ(second->getTool(), nullptr);
    EXPECT_EQ(own->getTool(), ownTool.get());
}

TEST(GEditUnitController, ViewerListFrontRemovalAndUnitPointers) {
    Held<GEditUnitController> unit(new GEditUnitController);
    Held<RecordingViewer> a(new RecordingViewer), b(new RecordingViewer),
        stranger(new RecordingViewer);
    unit->addViewer(a.get());
    unit->addViewer(a.get());  // listed once
    unit->addViewer(b.get());
    EXPECT_EQ(unit->countViewers(), 2);
    EXPECT_EQ(a->getEditUnit(), unit.get());
    // One reference is the Held's and one the unit's; the repeated addViewer took no third.
    EXPECT_EQ(a->getReferenceCount(), 2);
    EXPECT_EQ(unit->getPrimaryViewer(), a.get());

    // The answer tells whether the order changed: false for a viewer already in front and for one
    // that is not listed, true for a real move.
    EXPECT_FALSE(unit->bringViewerToFront(a.get()));
    EXPECT_FALSE(unit->bringViewerToFront(stranger.get()));
    EXPECT_TRUE(unit->bringViewerToFront(b.get()));
    EXPECT_EQ(unit->getViewer(0), b.get());
    // An index equal to the count is answered with null; here 0 and 1 are the valid ones.
    EXPECT_EQ(unit->getViewer(2), nullptr);
    // Reordering must leave the count alone: still the Held's reference and the unit's.
    EXPECT_EQ(b->getReferenceCount(), 2);

    // Removing a viewer that is not listed changes nothing.
    unit->removeViewer(stranger.get());
    EXPECT_EQ(unit->countViewers(), 2);
    // Removal clears the viewer's pointer back to the unit and gives up the unit's reference,
    // which leaves the Held's.
    unit->removeViewer(b.get());
    EXPECT_EQ(b->getEditUnit(), nullptr);
    EXPECT_EQ(b->getReferenceCount(), 1);
    EXPECT_EQ(unit->countViewers(), 1);

    String name;
    // Starts at -1 so that the 0 expected below proves the call wrote it.
    int32 version = -1;
    EXPECT_TRUE(unit->getDefaultsGroupName(name, version));
    EXPECT_EQ(std::u16string(name.chars16()), u"GEditUnitController");
    EXPECT_EQ(version, 0);
    EXPECT_TRUE(unit->isOfClass("FController", true));
}

// The inner block ends the unit's only reference while the viewer lives on. The viewer's pointer
// to the unit must be cleared then, or it would dangle.
TEST(GEditUnitController, DestroyedUnitLeavesItsViewersWithoutUnit) {
    Held<RecordingViewer> viewer(new RecordingViewer);
    {
        Held<GEditUnitController> unit(new GEditUnitController);
        unit->addViewer(viewer.get());
    }
    EXPECT_EQ(viewer->getEditUnit(), nullptr);
    EXPECT_EQ(viewer->getReferenceCount(), 1);
}

TEST(GEditUnitController, CopyTakesItsOwnReferences) {
    Held<GEditUnitController> unit(new GEditUnitController);
    Held<RecordingViewer> viewer(new RecordingViewer);
    unit->addViewer(viewer.get());
    // Kept as a raw pointer just for the comparisons below; the test drops no reference to it.
    auto* listed = new CountingTool;
    unit->getTools().add(listed);
    Held<CountingTool> current(new CountingTool);
    unit->setCurrentTool(current.get());

    // The clone comes with a reference that belongs to the test and is given up by dropReference
    // below.
    auto* copy = static_cast<GEditUnitController*>(unit->clone());
    EXPECT_EQ(copy->countViewers(), 1);
    // The Held, the unit and the copy hold one reference each; the same sum gives 3 for the
    // current tool.
    EXPECT_EQ(viewer->getReferenceCount(), 3);
    EXPECT_EQ(copy->getCurrentTool(), current.get());
    EXPECT_EQ(current->getReferenceCount(), 3);
    ASSERT_EQ(copy->getTools().getCount(), 1);
    // The listed tools are cloned for the copy, unlike the current tool, which both units share.
    EXPECT_NE(copy->getTools().at(0), listed);
    EXPECT_EQ(listed->clones, 1);
    copy->dropReference();
    EXPECT_EQ(viewer->getReferenceCount(), 2);
    EXPECT_EQ(current->getReferenceCount(), 2);
    EXPECT_EQ(viewer->getEditUnit(), nullptr);  // the copy's destruction told it
}

TEST(GEditUnitController, CrossHairIsMirroredIntoTheOtherViewersOnly) {
    Held<GEditUnitController> unit(new GEditUnitController);
    Held<GEditFrame> frame(new GEditFrame(URect(0, 0, 300, 100), unit.get()));
    auto* left = new RecordingViewer;
    auto* right = new RecordingViewer;
    // With its left edge at 150, a point in this viewer's own coordinates is the frame's point
    // less 150 horizontally.
    right->setFrame(URect(150, 0, 250, 100), false);
    frame->addView(left);
    frame->addView(right);
    unit->addViewer(left);
    unit->addViewer(right);

    left->showCrossHair(UPoint(10, 20), nullptr, false, false, false);
    ASSERT_NE(left->getCrossHair(), nullptr);
    ASSERT_NE(right->getCrossHair(), nullptr);
    EXPECT_TRUE(right->getCrossHair()->isShown());
    // The mirrored position may lie outside the viewer: 10 becomes -140, and the cross-hair still
    // counts as shown.
    EXPECT_EQ(right->getCrossHair()->getPosition().h, 10 - 150);
    EXPECT_EQ(right->getCrossHair()->getPosition().v, 20);

    left->moveCrossHair(UPoint(160, 30), nullptr, false);
    // 160 in the left viewer is 160 - 150 = 10 here, while the left one keeps its own 160.
    EXPECT_EQ(right->getCrossHair()->getPosition().h, 10);
    EXPECT_EQ(left->getCrossHair()->getPosition().h, 160);

    // Removing it in the viewer that started it also removes the mirrored one.
    left->removeCrossHair(false);
    EXPECT_EQ(left->getCrossHair(), nullptr);
    EXPECT_EQ(right->getCrossHair(), nullptr);
    EXPECT_FALSE(unit->hideCrossHairInOthers(nullptr));
}
