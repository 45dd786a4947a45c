// Selections: a list of distinct pointers that adds no references, and its
// change reports: one deferred report per burst when it has dependents, one
// per change otherwise, none while switched off, and each delivered report
// reaching the viewer.
#include "edit/viewers/gselection.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "base/updatehandler.h"
#include "containers/iptr.h"
#include "support/editdoubles.h"
#include "support/plainelement.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::RecordingViewer;

namespace {

// Counts the change reports a dependent receives, whatever their message, so a burst can be told
// from single reports.
struct Watcher : FObject {
    void dependencyChanged(FUnknown*, int32) override { seen++; }
    int seen = 0;
};

struct SelectionFixture : ::testing::Test {
    // Fetches the update handler before a test body makes its first change; the members below are
    // already built when this body runs.
    SelectionFixture() { UpdateHandler::instance(); }
    Held<RecordingViewer> viewer{new RecordingViewer};
    // Must stay declared after viewer: its initializer uses that pointer, and in reverse order of
    // destruction the selection goes first.
    Held<GSelectionList> selection{new GSelectionList(viewer.get())};
    Element a, b, c;
};

}  // namespace

TEST_F(SelectionFixture, KeepsDistinctPointersWithoutReferences) {
    // Read beforehand so that the check compares against the element's own starting count, not a
    // fixed number.
    int32 before = a.getReferenceCount();
    EXPECT_TRUE(selection->add(&a));
    EXPECT_FALSE(selection->add(&a));
    EXPECT_FALSE(selection->add(nullptr));
    EXPECT_TRUE(selection->add(&b));
    EXPECT_EQ(selection->getCount(), 2);
    EXPECT_EQ(a.getReferenceCount(), before);
    EXPECT_TRUE(selection->containsEqual(&a));
    EXPECT_FALSE(selection->containsEqual(&c));
    // Removal by index is refused and leaves the list as it was; the count is still 2 below.
    EXPECT_FALSE(selection->removeAt(0));

    EXPECT_FALSE(selection->remove(&c));
    EXPECT_EQ(selection->getCount(), 2);
    EXPECT_TRUE(selection->remove(&a));
    EXPECT_EQ(selection->getCount(), 1);
    // The iterator starts at the first entry, which is b now that a is gone. The caller owns it
    // and deletes it.
    CmIterator* iterator = selection->newSelectionIterator();
    EXPECT_EQ(iterator->current(), &b);
    EXPECT_TRUE(selection->removeAtIterator(iterator));
    delete iterator;
    EXPECT_EQ(selection->getCount(), 0);
    EXPECT_EQ(selection->getKind(), GSelection::kListKind);
}

TEST_F(SelectionFixture, WithoutDependentsEveryChangeReachesTheViewerAtOnce) {
    Element elements[10];
    for (auto& element : elements) selection->add(&element);
    // Ten adds give ten updates, with no delivery by the update handler needed.
    ASSERT_EQ(viewer->updates.size(), 10u);
    EXPECT_EQ(viewer->updates[0].object, selection.get());
    EXPECT_EQ(viewer->updates[0].message, 1);
    selection->remove(&a);  // not selected: still a change
    EXPECT_EQ(viewer->updates.size(), 11u);
}

TEST_F(SelectionFixture, WithDependentsABurstIsOneDeliveredChange) {
    Watcher watcher;
    selection->attachDependent(&watcher);
    Element elements[10];
    for (auto& element : elements) selection->add(&element);
    // With a dependent attached the adds are only marked as pending, so even the viewer hears
    // nothing until the handler delivers.
    EXPECT_TRUE(viewer->updates.empty());
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(watcher.seen, 1);
    ASSERT_EQ(viewer->updates.size(), 1u);
    EXPECT_EQ(viewer->updates[0].message, 1);
    // The watcher is a local and dies before the fixture's selection, so it must be detached or a
    // dangling pointer would stay behind.
    selection->detachDependent(&watcher);
}

TEST_F(SelectionFixture, SwitchedOffRebuildReportsOnceWhenSwitchedOn) {
    selection->setNotify(true);  // already on: nothing
    EXPECT_TRUE(viewer->updates.empty());
    selection->setNotify(false);
    selection->add(&a);
    selection->add(&b);
    selection->removeAll();
    selection->add(&c);
    EXPECT_TRUE(viewer->updates.empty());
    selection->setNotify(true);
    // Four changes were made while reports were off; switching on sends a single one for them all.
    EXPECT_EQ(viewer->updates.size(), 1u);
    EXPECT_EQ(selection->getFlags(), uint32(GSelection::kNotify));
    selection->markDetached();
    // Marking as detached adds its bit and keeps the notify bit.
    EXPECT_EQ(selection->getFlags(), uint32(GSelection::kNotify | GSelection::kDetached));
}

TEST_F(SelectionFixture, CloneCopiesListViewerAndFlags) {
    selection->add(&a);
    selection->add(&b);
    // A new selection has its reports on, so the 0 flags found in the copy show that they were
    // copied and not set afresh.
    selection->setNotify(false);
    Held<GSelectionList> copy(selection->clone());
    EXPECT_EQ(copy->getCount(), 2);
    EXPECT_EQ(copy->at(1), &b);
    EXPECT_EQ(copy->getViewer(), viewer.get());
    EXPECT_EQ(copy->getFlags(), 0u);
    // The copy has a list of its own: removing from it leaves both entries in the original.
    copy->remove(&a);
    EXPECT_EQ(selection->getCount(), 2);
}

TEST(GSelectionByName, HasNoViewerAndStillTellsItsDependents) {
    UpdateHandler::instance();
    FObject* made = ClassFactory::instance()->createByName("GSelectionList");
    ASSERT_NE(made, nullptr);
    auto* selection = static_cast<GSelectionList*>(static_cast<CmObject*>(made));
    EXPECT_EQ(selection->getViewer(), nullptr);
    for (const char* name : {"GSelectionList", "GSelection", "CmContainer", "CmObject", "FObject"})
        EXPECT_TRUE(selection->isOfClass(name, true)) << name;
    // The base class cannot be made by name, although the list made above answers to that name.
    EXPECT_EQ(ClassFactory::instance()->createByName("GSelection"), nullptr);
    Watcher watcher;
    selection->attachDependent(&watcher);
    Element a;
    selection->add(&a);
    // The delivery must work with a null viewer and still reach the dependent.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(watcher.seen, 1);
    selection->detachDependent(&watcher);
    // No Held took the made object over, so the test drops the reference itself, after the watcher
    // is detached.
    selection->dropReference();
}
