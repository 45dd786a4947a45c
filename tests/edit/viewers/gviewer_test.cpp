// The viewer's unit, tool, selection and membership: a tool of other
// selection kinds replaces the selection, copies share tool and selection
// with references of their own, and an attached viewer joins the unit of
// its edit frame (a nested viewer takes its outer viewer's unit).
#include "edit/viewers/gviewer.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "edit/viewers/geditframe.h"
#include "edit/viewers/geditunitcontroller.h"
#include "support/editdoubles.h"
#include "support/plainelement.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::CountingTool;
using KestrovanTest::RecordingViewer;

namespace {}  // namespace

TEST(GViewer, ToolOfOtherSelectionKindsReplacesTheSelection) {
    Held<GViewer> viewer(new GViewer(URect(0, 0, 10, 10), "v"));
    GSelection* first = viewer->getSelection();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getViewer(), viewer.get());
    Element a;
    // Gives the first selection some content, so that its count of 0 after the replacement means
    // something.
    first->add(&a);

    Held<CountingTool> anyKind(new CountingTool(0));
    viewer->setTool(anyKind.get());
    EXPECT_EQ(viewer->getSelection(), first);
    EXPECT_EQ(anyKind->getViewer(), viewer.get());
    EXPECT_TRUE(viewer->wantsFocus());

    // The selection that the viewer started with suits this kind and stays. The tool before it
    // loses its viewer as soon as it is replaced.
    Held<CountingTool> listKind(new CountingTool(GSelection::kListKind));
    viewer->setTool(listKind.get());
    EXPECT_EQ(viewer->getSelection(), first);
    EXPECT_EQ(anyKind->getViewer(), nullptr);

    Held<CountingTool> rectKind(new CountingTool(GSelection::kRectKind));
    // The viewer gives up its reference when it replaces the selection. Without this extra one,
    // the checks on first below would read a destroyed object.
    first->addReference();  // kept to look at after the replacement
    viewer->setTool(rectKind.get());
    GSelection* second = viewer->getSelection();
    EXPECT_NE(second, first);
    EXPECT_EQ(first->getCount(), 0);
    EXPECT_TRUE(first->getFlags() & GSelection::kDetached);
    // The one reference left is the test's own, so the viewer has released the old selection.
    EXPECT_EQ(first->getReferenceCount(), 1);
    first->dropReference();
    EXPECT_EQ(second->getCount(), 0);
    EXPECT_EQ(viewer->getTool(), rectKind.get());
    // One reference is the Held's and one the viewer's; taking the tool away brings the count back
    // to 1, but the selection made for it stays.
    EXPECT_EQ(rectKind->getReferenceCount(), 2);
    viewer->setTool(nullptr);
    EXPECT_EQ(rectKind->getReferenceCount(), 1);
    EXPECT_EQ(viewer->getSelection(), second);
}

TEST(GViewer, CopySharesToolAndSelectionWithReferencesOfItsOwn) {
    Held<GViewer> viewer(new GViewer(URect(0, 0, 10, 10), "v"));
    Held<CountingTool> tool(new CountingTool);
    viewer->setTool(tool.get());
    viewer->setViewerFlags(GViewer::kFollowsUnitTool);
    GSelection* selection = viewer->getSelection();
    {
        // The copy lives in a block of its own, so that the counts after the block show what its
        // destruction gives back.
        Held<GViewer> copy(static_cast<GViewer*>(viewer->clone()));
        EXPECT_EQ(copy->getOwnTool(), tool.get());
        EXPECT_EQ(copy->getSelection(), selection);
        EXPECT_EQ(copy->getViewerFlags(), uint32(GViewer::kFollowsUnitTool));
        // The three are the Held, the viewer and the copy. The selection has two, because the test
        // holds it by a plain pointer that doesn't count.
        EXPECT_EQ(tool->getReferenceCount(), 3);
        EXPECT_EQ(selection->getReferenceCount(), 2);
    }
    EXPECT_EQ(tool->getReferenceCount(), 2);
    EXPECT_EQ(selection->getReferenceCount(), 1);
}

TEST(GViewer, AttachedViewerJoinsItsFramesUnitAndNestedOnesFollowTheOuter) {
    Held<GEditUnitController> unit(new GEditUnitController);
    Held<GEditFrame> frame(new GEditFrame(URect(0, 0, 100, 100), unit.get()));
    auto* outer = new RecordingViewer;
    auto* inner = new RecordingViewer;
    outer->addView(inner);
    frame->addView(outer);
    // The outer viewer has to be attached before the inner one, which takes its unit from it.
    outer->attached(frame.get());
    EXPECT_EQ(outer->getEditUnit(), unit.get());
    EXPECT_EQ(unit->countViewers(), 1);
    inner->attached(outer);
    EXPECT_EQ(inner->getEditUnit(), unit.get());
    // The nested viewer knows the unit without being counted in it, so the count stays at 1 and
    // falls to 0 when the outer viewer alone is removed.
    EXPECT_EQ(unit->countViewers(), 1);  // not registered
    EXPECT_EQ(inner->findParentViewer(), outer);
    EXPECT_EQ(outer->findParentViewer(), nullptr);

    Held<CountingTool> tool(new CountingTool);
    outer->setTool(tool.get());
    // No tool was set on the inner viewer itself, so the answer comes from looking outward.
    EXPECT_EQ(inner->getTool(), tool.get());  // the enclosing viewer's

    outer->removed(frame.get());
    EXPECT_EQ(unit->countViewers(), 0);
    EXPECT_EQ(outer->getEditUnit(), nullptr);
}
