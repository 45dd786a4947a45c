// The viewer's drag and drop: its own drags get a drag feedback, a nested
// viewer refuses the drags of others, a dragged selection of another viewer
// is offered object by object (or as its one drag object), and a drop of
// its own objects becomes "Edit"/"Move" or, with the copy modifiers of
// "Drag & Drop", "Edit"/"Duplicate".
#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "edit/modifiers/geditmodifiers.h"
#include "edit/viewers/gdragfeedback.h"
#include "edit/viewers/geditframe.h"
#include "support/dragfixture.h"
#include "support/plainelement.h"
#include "support/scopededitmodifiers.h"

namespace Kestrovan {
namespace {

using KestrovanTest::Element;

using KestrovanTest::DragViewer;

class GViewerDragDrop : public KestrovanTest::DragFixture {};

TEST_F(GViewerDragDrop, ADropOfItsOwnObjectsMovesOrDuplicatesByTheModifiers) {
    KestrovanTest::ScopedEditModifiers modifiers(
        "Drag & Drop", {{"Copy", GEditModifiers::kOption},
                        {"Shared Copy", GEditModifiers::kOption | GEditModifiers::kShift},
                        {"Constraint Direction", GEditModifiers::kCommand}});
    struct Case {
        int32 held;
        int32 answer;
        const char* name;
        int64 lightCopy;
    } cases[] = {
        {0, 1, "Move", 0},
        {GEditModifiers::kCommand, 1, "Move", 0},
        {GEditModifiers::kOption, 2, "Duplicate", 0},
        {GEditModifiers::kOption | GEditModifiers::kCommand, 2, "Duplicate", 0},
        {GEditModifiers::kOption | GEditModifiers::kShift, 2, "Duplicate", 1},
        {GEditModifiers::kShift, 1, "Move", 0},
    };
    startAt(viewer, 53, 35);
    for (const Case& c : cases) {
        viewer->interpreted.clear();
        UController::setKeyModifiers(uint32(c.held));
        EXPECT_EQ(viewer->onDrop(Point(100, 60), pack), c.answer) << c.held;
        ASSERT_EQ(viewer->interpreted.size(), 1u);
        EXPECT_EQ(viewer->interpreted[0].name, c.name) << c.held;
        EXPECT_EQ(viewer->interpreted[0].lightCopy, c.lightCopy) << c.held;
        // Grabbed 13 right of the selection's left edge.
        EXPECT_EQ(viewer->interpreted[0].origin, Point(40, 35));
        EXPECT_EQ(viewer->interpreted[0].destination, Point(87, 60));
        EXPECT_EQ(viewer->interpreted[0].packSize, Rect(40, 30, 80, 50));
    }
    viewer->answer = 0;
    UController::setKeyModifiers(0);
    EXPECT_EQ(viewer->onDrop(Point(100, 60), pack), 0) << "nobody took the action";
}

TEST_F(GViewerDragDrop, CopyWordsLeftUnsetNeverTurnAPlainDropIntoACopy) {
    KestrovanTest::ScopedEditModifiers unset("Drag & Drop", {{"Copy", 0}, {"Shared Copy", 0}});
    startAt(viewer, 53, 35);
    EXPECT_EQ(viewer->onDrop(Point(100, 60), pack), 1);
    ASSERT_EQ(viewer->interpreted.size(), 1u);
    EXPECT_EQ(viewer->interpreted[0].name, "Move");
}

TEST_F(GViewerDragDrop, TheDestinationKeepsTheOffsetAndStopsAtTheTop) {
    viewer->setViewerFlags(GViewer::kKeepVerticalOffset);
    startAt(viewer, 53, 35);
    viewer->onDrop(Point(100, 2), pack);
    ASSERT_EQ(viewer->interpreted.size(), 1u);
    EXPECT_EQ(viewer->interpreted[0].origin, Point(40, 30));
    EXPECT_EQ(viewer->interpreted[0].destination, Point(87, 0));
    // Drops of other views' drags are left to derived viewers.
    auto* other = new UView(URect(0, 0, 10, 10), "other");
    window->addView(other);
    pack->dropReference();
    startAt(other, 1, 1);
    EXPECT_EQ(viewer->onDrop(Point(50, 50), pack), 0);
}

TEST_F(GViewerDragDrop, ANestedViewerRefusesTheDragsOfOthers) {
    auto* inner = new DragViewer;
    viewer->addView(inner);
    viewer->sizesForeignPacks = inner->sizesForeignPacks = false;
    startAt(nullptr, 5, 5);
    EXPECT_FALSE(inner->onDragEnter(Point(1, 1), pack));
    // The outer one has no label nor size for it: it asks its objects, and
    // a pack of one unaccepted text is refused.
    EXPECT_FALSE(viewer->onDragEnter(Point(1, 1), pack));
    EXPECT_EQ(pack->getViewFeedback(), nullptr);
    EXPECT_EQ(viewer->offered.size(), 1u);
}

TEST_F(GViewerDragDrop, ADraggedSelectionIsOfferedObjectByObject) {
    auto* source = new DragViewer;
    window->addView(source);
    Element a, b;
    GSelection* selection = source->getSelection();
    selection->add(&a);
    selection->add(&b);
    startAt(source, 1, 1, 0, selection);
    EXPECT_FALSE(viewer->canAcceptDrag(UPoint(5, 5), pack));
    EXPECT_EQ(viewer->offered, (std::vector<CmObject*>{&a, &b}));
    viewer->accepted.insert(&b);
    EXPECT_TRUE(viewer->canAcceptDrag(UPoint(5, 5), pack));

    // A viewer that prepares the drag data gets the elements as the pack's
    // data.
    EXPECT_TRUE(viewer->prepareDragData(pack));
    ASSERT_EQ(pack->countObjects(), 2);
    EXPECT_EQ(pack->getDataAs(0, nullptr), static_cast<FUnknown*>(static_cast<FObject*>(&a)));
    EXPECT_FALSE(viewer->prepareDragData(pack)) << "no selection any more";
    selection->removeAll();
    pack->dropReference();  // before the elements go
    pack = nullptr;
}

TEST_F(GViewerDragDrop, TheSelectionsDragObjectStandsForIt) {
    auto* source = new DragViewer;
    window->addView(source);
    Element a;
    Held<Element> standIn(new Element);
    source->dragObject = standIn.get();
    source->getSelection()->add(&a);
    startAt(source, 1, 1, 0, source->getSelection());
    viewer->accepted.insert(standIn.get());
    EXPECT_TRUE(viewer->canAcceptDrag(UPoint(5, 5), pack));
    ASSERT_EQ(pack->countObjects(), 1);
    EXPECT_EQ(pack->getDataAs(0, nullptr),
              static_cast<FUnknown*>(static_cast<FObject*>(standIn.get())));
    source->getSelection()->removeAll();
    source->dragObject = nullptr;
}

}  // namespace
}  // namespace Kestrovan
