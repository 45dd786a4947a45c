/*
 * Checks how a UValueLinker carries the relative position of one source value over to integer
 * targets with ranges of their own, so that 0.5 becomes 5 in 0..10 and 150 in 100..200. The
 * position arrives as a user edit, and counting those edits at the shared recording target shows
 * when the linker pushes: on linking and on a source change, but not on cloning. Other tests end a
 * link by replacing the source, releasing it or destroying the linker.
 */
#include "gui/values/uvaluelinker.h"

#include <gtest/gtest.h>

#include "valuetesting.h"

namespace KestrovanTest {
namespace {

// A float source and two integer targets of different ranges that report
// their edits to one recording target.
struct LinkerTest : ::testing::Test {
    LinkerTest()
        : source(new UFloatValue(0.0f, 1.0f)),
          small(new UIntValue(0, 10)),
          large(new UIntValue(100, 200)) {
        // The tests read the targets right after a source change, with no delivery of deferred
        // changes in between.
        source->setImmediateNotification(true);
        small->setTarget(&target, 1, false);
        large->setTarget(&target, 2, false);
    }
    // Declared before the values that point to it, so it is destroyed after them.
    RecordingTarget target;
    Owned<UFloatValue> source;
    Owned<UIntValue> small;
    Owned<UIntValue> large;
};

TEST_F(LinkerTest, SourcePositionSetsEveryTargetAsAUserEdit) {
    source->setFloatValue(0.5f, false);
    UValueLinker linker;
    linker.addTarget(small.get());
    EXPECT_EQ(target.edits(), 0);

    linker.setSource(source.get());
    EXPECT_EQ(small->getValue(), 5);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"edit 1 tag 1 value 5"}));

    // A new target: the position goes to every target, not only the new one.
    linker.addTarget(large.get());
    EXPECT_EQ(large->getValue(), 150);
    // One edit from setSource, then two from this addTarget, which sets small again as well as
    // large.
    EXPECT_EQ(target.edits(), 3);

    source->setFloatValue(1.0f, false);
    EXPECT_EQ(small->getValue(), 10);
    EXPECT_EQ(large->getValue(), 200);
    EXPECT_EQ(target.edits(), 5);
}

TEST_F(LinkerTest, LinkingAValueTwiceDoesNotPushAgain) {
    UValueLinker linker;
    linker.setSource(source.get());
    linker.addTarget(small.get());
    int32 edits = target.edits();
    linker.addTarget(small.get());
    EXPECT_EQ(target.edits(), edits);
    EXPECT_EQ(linker.getTargetCount(), 1);
    linker.addTarget(nullptr);
    EXPECT_EQ(linker.getTargetCount(), 1);
}

TEST_F(LinkerTest, SourceGoingAwayLeavesTargetsAndNoSource) {
    UValueLinker linker;
    linker.addTarget(small.get());
    linker.setSource(source.get());
    // release() empties the holder, so the fixture does not drop the same reference a second time.
    source.release()->dropReference();
    EXPECT_EQ(linker.getSource(), nullptr);
    EXPECT_EQ(linker.getTargetCount(), 1);
    int32 edits = target.edits();
    linker.update();
    EXPECT_EQ(target.edits(), edits);
}

TEST_F(LinkerTest, ReplacedSourceAndGoneLinkerNoLongerPush) {
    Owned<UFloatValue> other(new UFloatValue(0.0f, 1.0f));
    other->setImmediateNotification(true);
    {
        UValueLinker linker;
        linker.addTarget(small.get());
        linker.setSource(source.get());
        linker.setSource(other.get());
        source->setFloatValue(1.0f, false);
        EXPECT_EQ(small->getValue(), 0);
        other->setFloatValue(0.3f, false);
        EXPECT_EQ(small->getValue(), 3);
    }
    other->setFloatValue(0.9f, false);
    EXPECT_EQ(small->getValue(), 3);
}

TEST_F(LinkerTest, CloneWatchesTheSameSourceWithoutPushing) {
    UValueLinker linker;
    linker.addTarget(small.get());
    linker.setSource(source.get());
    int32 edits = target.edits();
    Owned<UValueLinker> copy(linker.clone());
    EXPECT_EQ(target.edits(), edits);
    EXPECT_EQ(copy->getSource(), source.get());
    EXPECT_EQ(copy->getTargetAt(0), small.get());
    EXPECT_TRUE(copy->isOfClass("CmObject", true));

    // Both linkers push the change.
    source->setFloatValue(0.7f, false);
    EXPECT_EQ(small->getValue(), 7);
    // The original and the copy each push to the same small, so one source change is heard as two
    // edits.
    EXPECT_EQ(target.edits(), edits + 2);
}

}  // namespace
}  // namespace KestrovanTest
