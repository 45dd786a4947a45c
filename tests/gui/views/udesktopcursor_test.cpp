// The desktop's cursors: the current cursor and its owner, the wait cursor
// that hides changes, the cursor stack, and owners that go away.
#include <gtest/gtest.h>

#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/uview.h"
#include "support/recordingplatformcursor.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Drives the desktop's cursor calls over a recording platform that tells cursors apart by kind:
// 101 for a, 102 for b, and -1 from shown() when nothing was shown. The tests share the one
// UDesktop::instance(), so TearDown has to undo whatever a test left there: it empties the stack,
// takes the wait cursor down and clears cursor and owner. Only after that does it drop the
// references from SetUp, while the owners, being members, still exist.
class DesktopCursors : public ::testing::Test {
protected:
    void SetUp() override {
        a = new UCursor(new RecordingPlatformCursor(101));
        b = new UCursor(new RecordingPlatformCursor(102));
    }
    void TearDown() override {
        // The loop ends because popCursor() returns false on an empty stack.
        while (desktop->popCursor()) {
        }
        desktop->setWaitCursor(false);
        desktop->setCursor(nullptr, nullptr);
        a->dropReference();
        b->dropReference();
    }
    int32 shown() { return platform.shown() ? platform.shown()->kind : -1; }

    RecordingCursorPlatform platform;
    UDesktop* desktop = UDesktop::instance();
    UCursor* a = nullptr;
    UCursor* b = nullptr;
    UView owner1{URect(0, 0, 10, 10), "one"};
    UView owner2{URect(0, 0, 10, 10), "two"};
};

}  // namespace

TEST_F(DesktopCursors, SetCursorHoldsShowsAndFallsBackToTheArrow) {
    int32 before = a->getReferenceCount();
    EXPECT_TRUE(desktop->setCursor(a, &owner1));
    EXPECT_EQ(a->getReferenceCount(), before + 1);
    EXPECT_EQ(shown(), 101);
    EXPECT_EQ(desktop->getCursorOwner(), &owner1);
    // keepCursor() asks for no change of cursor: the call returns false and a stays current.
    EXPECT_FALSE(desktop->setCursor(UDesktop::keepCursor(), &owner2));
    EXPECT_EQ(desktop->getCursor(), a);
    EXPECT_TRUE(desktop->setCursor(nullptr, &owner2));
    EXPECT_EQ(a->getReferenceCount(), before);
    EXPECT_EQ(shown(), 0);  // the arrow
    // An owner given together with a null cursor is not recorded.
    EXPECT_EQ(desktop->getCursorOwner(), nullptr);
}

TEST_F(DesktopCursors, TheWaitCursorHidesChangesUntilItGoes) {
    desktop->setWaitCursor(true);
    EXPECT_TRUE(desktop->hasWaitCursor());
    EXPECT_EQ(shown(), 10);
    desktop->setCursor(a, &owner1);
    EXPECT_EQ(shown(), 10);  // recorded, not shown
    EXPECT_EQ(desktop->getCursor(), a);
    desktop->setWaitCursor(true);  // already up: nothing
    // One call takes the wait cursor down although it was asked for twice, so the requests are not
    // counted.
    desktop->setWaitCursor(false);
    EXPECT_EQ(shown(), 0);  // the arrow, not a
    // The cursor recorded under the wait cursor only appears through this call.
    desktop->restoreCursor();
    EXPECT_EQ(shown(), 101);
    // With a cursor of its own, and one given when it goes.
    desktop->setWaitCursor(true, b);
    EXPECT_EQ(shown(), 102);
    desktop->setWaitCursor(false, a);
    EXPECT_EQ(shown(), 101);

    // Without a "wait" cursor it stays down.
    UCursor::platform().createSystemCursor = nullptr;
    // Comes after the creation function is cleared, so that the wait cursor shown earlier in this
    // test cannot be used again.
    UCursor::releaseRegistry();
    desktop->setWaitCursor(true);
    EXPECT_FALSE(desktop->hasWaitCursor());
}

TEST_F(DesktopCursors, TheStackGivesBackCursorsAndOwners) {
    desktop->setCursor(b, &owner2);
    desktop->pushCursor(a, &owner1);
    desktop->pushCursor(b, &owner2);
    desktop->pushCursor(UDesktop::keepCursor(), &owner1);  // keeps b
    // Each push saved the pair before it: b with owner2, a with owner1, b with owner2. The pops
    // below therefore give b, then a, then the first b, and a fourth finds nothing.
    EXPECT_EQ(desktop->getCursor(), b);
    EXPECT_EQ(desktop->getCursorStackDepth(), 3);
    ASSERT_TRUE(desktop->popCursor());
    ASSERT_TRUE(desktop->popCursor());
    EXPECT_EQ(desktop->getCursor(), a);
    EXPECT_EQ(desktop->getCursorOwner(), &owner1);
    EXPECT_EQ(shown(), 101);
    ASSERT_TRUE(desktop->popCursor());
    EXPECT_EQ(desktop->getCursor(), b);
    EXPECT_EQ(desktop->getCursorOwner(), &owner2);
    EXPECT_FALSE(desktop->popCursor());
}

TEST_F(DesktopCursors, AnOwnerThatGoesTakesItsCursorAlong) {
    auto* view = new UView(URect(0, 0, 10, 10), "going");
    int32 before = a->getReferenceCount();
    desktop->setCursor(a, view);
    // This is the view's last reference: being the cursor's owner does not keep a view alive.
    view->dropReference();
    EXPECT_EQ(desktop->getCursor(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), before);
    EXPECT_EQ(shown(), 0);
    // Another object leaves the cursor alone.
    desktop->setCursor(b, &owner1);
    // The owner is owner1 here, so releasing owner2 must not touch b.
    desktop->releaseCursorOwner(&owner2);
    EXPECT_EQ(desktop->getCursor(), b);
}
