// Actions and their targets: all-or-nothing execution, undo and redo with
// recovery, descriptions, filters, attributes and dispatch.
#include "edit/commands/gaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/commands/gcommandmanager.h"
#include "support/countedobject.h"
#include "support/recordingactiontarget.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The cast is unchecked, so the index must be in range and the action must come from
// newEditAction, whose targets are of this type. The pointer is borrowed: callers set flags on the
// target but never drop a reference.
RecordingActionTarget* targetAt(GAction* action, int32 index) {
    return static_cast<RecordingActionTarget*>(action->getTarget(index));
}

}  // namespace

TEST(GAction, NewActionWithoutTargetsIsEmptyAndDoesNothing) {
    Held<GAction> action(new GAction("Edit", "Cut"));
    // With no targets the action starts out as kFailed instead of kCreated, so doAction has
    // nothing to run and refuses.
    EXPECT_EQ(action->getState(), ActionState::kFailed);
    EXPECT_FALSE(action->doAction());
    EXPECT_EQ(action->getState(), ActionState::kFailed);
    String text;
    EXPECT_FALSE(action->getDescription(text));
    // The description does not depend on targets: a set text is answered even though there is none
    // to ask.
    action->setDescription(u"Cut Things");
    EXPECT_TRUE(action->getDescription(text));
    EXPECT_EQ(std::u16string(text.chars16()), u"Cut Things");
}

TEST(GAction, DoingRunsEveryTargetOrNone) {
    struct Case {
        const char* name;
        int failing;  // index whose do fails, -1 none
        // The expected log also shows who is not asked. With failing = 1, a runs, b fails and logs
        // it, a is undone, and c never appears. With failing = 0 there is nothing to take back.
        std::vector<std::string> log;
        int32 state;
        bool answer;
    } cases[] = {
        {"all succeed", -1, {"do a", "do b", "do c"}, ActionState::kDone, true},
        {"second fails", 1, {"do a", "do b failed", "undo a"}, ActionState::kFailed, false},
        {"first fails", 0, {"do a failed"}, ActionState::kFailed, false},
    };
    for (const Case& c : cases) {
        ActionModel model;
        Held<GAction> action(newEditAction(model, {"a", "b", "c"}));
        if (c.failing >= 0)
            targetAt(action.get(), c.failing)->failDo = true;
        EXPECT_EQ(action->getState(), ActionState::kCreated) << c.name;
        EXPECT_EQ(action->doAction(), c.answer) << c.name;
        EXPECT_EQ(model.log, c.log) << c.name;
        EXPECT_EQ(action->getState(), c.state) << c.name;
        // A failed run counts as the one execution too: the state is then kDone or kFailed, no
        // longer kCreated, and a second call answers false.
        EXPECT_FALSE(action->doAction()) << c.name << ": executed only once";
        if (c.failing >= 0) {
            EXPECT_EQ(targetAt(action.get(), c.failing)->getState(), ActionState::kFailed);
            // The count for a is 0 either because a was undone after b failed or because its own
            // do failed.
            EXPECT_EQ(model.applied["a"], 0) << c.name << ": nothing stays applied";
        }
    }
}

TEST(GAction, TargetsThatLeaveNothingToUndoAreDropped) {
    ActionModel model;
    Held<GAction> action(newEditAction(model, {"a", "b"}));
    // Target a still runs, but is dropped afterwards, so index 0 names b from then on. Target
    // indexes read before doAction may not fit after it.
    targetAt(action.get(), 0)->nothingToUndo = true;
    EXPECT_TRUE(action->doAction());
    EXPECT_EQ(action->countTargets(), 1);
    EXPECT_EQ(targetAt(action.get(), 0)->getObject(), "b");

    Held<GAction> idle(newEditAction(model, {"c", "d"}));
    targetAt(idle.get(), 0)->nothingToUndo = true;
    targetAt(idle.get(), 1)->nothingToUndo = true;
    // False does not mean that nothing happened here. Both targets ran and were then dropped,
    // which leaves no action to record; kNothingToUndo tells this from a real failure.
    EXPECT_FALSE(idle->doAction());
    EXPECT_EQ(idle->getState(), ActionState::kNothingToUndo);
    EXPECT_EQ(idle->countTargets(), 0);
    EXPECT_EQ(model.applied["c"], 1) << "the changes are made";
    EXPECT_EQ(model.applied["d"], 1);
}

TEST(GAction, FailedUndoAndRedoRestoreTheTargetsAlreadyStepped) {
    ActionModel model;
    Held<GAction> action(newEditAction(model, {"a", "b", "c"}));
    ASSERT_TRUE(action->doAction());
    model.log.clear();
    // Undo runs from the last target to the first, so a fails after c and b are already undone.
    // Recovery redoes them in the opposite direction, b before c, which rebuilds the order they
    // were first done in.
    targetAt(action.get(), 0)->failUndo = true;
    EXPECT_FALSE(action->undoAction());
    EXPECT_EQ(model.log,
              (std::vector<std::string>{"undo c", "undo b", "undo a failed", "redo b", "redo c"}));
    EXPECT_EQ(action->getState(), ActionState::kDone);

    // The failed undo left the action kDone, so the same call can be tried again once the target
    // cooperates.
    targetAt(action.get(), 0)->failUndo = false;
    ASSERT_TRUE(action->undoAction());
    EXPECT_EQ(action->getState(), ActionState::kUndone);
    EXPECT_FALSE(action->undoAction()) << "only a done action is undone";
    model.log.clear();
    // Redo runs forward, so failing the last target gives the longest recovery: a and b are
    // redone, c fails, then b and a are undone again.
    targetAt(action.get(), 2)->failRedo = true;
    EXPECT_FALSE(action->redoAction());
    EXPECT_EQ(model.log,
              (std::vector<std::string>{"redo a", "redo b", "redo c failed", "undo b", "undo a"}));
    EXPECT_EQ(action->getState(), ActionState::kUndone);
    for (const char* object : {"a", "b", "c"}) EXPECT_EQ(model.applied[object], 0) << object;
}

TEST(GAction, DescriptionJoinsTargetsAndStopsPastTheLimit) {
    ActionModel model;
    Held<GAction> action(newEditAction(model, {"a", "b", "c"}));
    targetAt(action.get(), 0)->description = "A";
    // Target b has no description and is skipped without a separator of its own, giving "A, B" and
    // not "A, , B".
    targetAt(action.get(), 2)->description = "B";
    String text;
    EXPECT_TRUE(action->getDescription(text));
    EXPECT_STREQ(text.chars8(), "A, B");

    Held<GAction> longer(newEditAction(model, {"a", "b", "c"}));
    // After 60 characters the joining goes on, but with the second text the length is 60 + 2 + 50
    // = 112, past the limit. The text already joined stays whole, and " ..." stands in for the
    // remaining target.
    targetAt(longer.get(), 0)->description = std::string(60, 'x');
    targetAt(longer.get(), 1)->description = std::string(50, 'y');
    targetAt(longer.get(), 2)->description = "never asked";
    String cut;
    EXPECT_TRUE(longer->getDescription(cut));
    EXPECT_EQ(std::string(cut.chars8()),
              std::string(60, 'x') + ", " + std::string(50, 'y') + " ...");

    longer->setDescription(u"Fixed");
    String fixed;
    EXPECT_TRUE(longer->getDescription(fixed));
    EXPECT_STREQ(fixed.chars8(), "Fixed");
    // Null takes the fixed text away again, so no attribute of this name is left to remove.
    longer->setDescription(nullptr);
    EXPECT_FALSE(longer->removeAttribute("GActionDescriptionID"));
}

TEST(GAction, VisitorFindsAndPurgesTargets) {
    ActionModel model;
    Held<GAction> action(newEditAction(model, {"a", "b"}, "Move"));
    ASSERT_TRUE(action->doAction());
    NameFilter byB("", "b");
    // Mode 0 looks for a match and leaves the targets alone, while mode 1 takes matching targets
    // out.
    EXPECT_TRUE(action->acceptVisitor(byB, 0));
    EXPECT_EQ(action->countTargets(), 2) << "finding removes nothing";
    // Target b is removed, but the answer is false because a remains. Further down, removing a as
    // well empties the action and answers true, which tells the caller that the whole action can
    // go.
    EXPECT_FALSE(action->acceptVisitor(byB, 1));
    EXPECT_EQ(action->countTargets(), 1);
    EXPECT_EQ(action->getState(), ActionState::kDone);
    NameFilter byA("", "a");
    EXPECT_TRUE(action->acceptVisitor(byA, 1));
    EXPECT_EQ(action->countTargets(), 0);
    EXPECT_EQ(action->getState(), ActionState::kFailed);
    NameFilter byName("Move");
    EXPECT_TRUE(action->acceptVisitor(byName, 1)) << "the action itself is taken";
    EXPECT_FALSE(action->acceptVisitor(byA, 2));
}

TEST(GAction, SameTargetsAndTakingTargets) {
    ActionModel model;
    Held<GAction> first(newEditAction(model, {"a", "b"}));
    Held<GAction> second(newEditAction(model, {"a", "b"}));
    // Targets are compared pairwise by position, so the same objects in another order do not count
    // as the same.
    Held<GAction> swapped(newEditAction(model, {"b", "a"}));
    Held<GAction> shorter(newEditAction(model, {"a"}));
    EXPECT_TRUE(first->hasSameTargets(*second));
    EXPECT_FALSE(first->hasSameTargets(*swapped));
    EXPECT_FALSE(first->hasSameTargets(*shorter));
    Held<GAction> none(new GAction), alsoNone(new GAction);
    EXPECT_TRUE(none->hasSameTargets(*alsoNone));

    // Only second is done, to show that takeTargets hands over the state along with the targets:
    // none goes from kFailed to kDone and second is left empty.
    ASSERT_TRUE(second->doAction());
    EXPECT_TRUE(none->takeTargets(*second));
    EXPECT_EQ(none->countTargets(), 2);
    EXPECT_EQ(second->countTargets(), 0);
    EXPECT_EQ(none->getState(), ActionState::kDone);
}

namespace {

// Notes its end in a shared log.
class EndingTarget : public GActionTarget {
public:
    // The list is held by reference and written to in the destructor, so it must outlive the
    // target.
    EndingTarget(std::vector<std::string>& ends, std::string name)
        : ends(ends), name(std::move(name)) {}
    ~EndingTarget() override { ends.push_back(name); }
    bool doAction() override { return true; }
    bool undoAction() override { return true; }
    bool redoAction() override { return true; }

private:
    std::vector<std::string>& ends;
    std::string name;
};

}  // namespace

TEST(GAction, TargetsLoseTheirReferencesFromTheLastToTheFirst) {
    std::vector<std::string> ends;
    auto* action = new GAction("Edit", "Move");
    // The test keeps no reference to the targets, so the action holds the last one and dropping
    // the action destroys them at once.
    for (const char* name : {"a", "b", "c"}) action->addTarget(new EndingTarget(ends, name), false);
    action->dropReference();
    EXPECT_EQ(ends, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(GAction, AttributesAndOwnedObjects) {
    Held<GAction> action(new GAction("Edit", "Size"));
    action->setInt("KeyCommand", 0x0400004E);
    action->setFloat("Scale", 1.5);
    action->setText("Name", u"Größe");
    int anchor = 0;
    action->setPointer("Where", &anchor);
    EXPECT_EQ(action->getInt64("KeyCommand"), 0x0400004E);
    // A missing number reads as 0, so getInt64 alone cannot tell it from a stored 0.
    EXPECT_EQ(action->getInt64("Missing"), 0);
    EXPECT_DOUBLE_EQ(action->getFloat("Scale"), 1.5);
    EXPECT_EQ(std::u16string(action->getString("Name")), u"Größe");
    EXPECT_EQ(action->getPointer("Where"), &anchor);
    EXPECT_EQ(action->getString("Missing"), nullptr);

    // Counts are compared with this starting value, because objects from elsewhere may be alive
    // already.
    int32 alive = CountedObject::liveCount();
    auto* owned = new CountedObject(7);
    // With true the attribute takes over the reference from new, so the test does not drop it.
    // With false, as for the stack object below, the action must not release what it was given.
    EXPECT_TRUE(action->setObject("Object", static_cast<CmObject*>(owned), true));
    EXPECT_EQ(action->getObject("Object"), owned);
    CmObject borrowed;
    action->setObject("Borrowed", &borrowed, false);
    EXPECT_EQ(action->getObject("Borrowed"), &borrowed);

    // The clone shares the owned object instead of copying it, so the live count stays at alive +
    // 1 while two actions hold it.
    Held<GAction> copy(static_cast<GAction*>(action->clone()));
    EXPECT_EQ(CountedObject::liveCount(), alive + 1);
    EXPECT_EQ(copy->getInt64("KeyCommand"), 0x0400004E);
    EXPECT_STREQ(copy->getName().chars8(), "Size");
    EXPECT_TRUE(action->removeAttribute("Borrowed"));
    EXPECT_FALSE(action->removeAttribute("Borrowed"));
    copy.reset();
    action.reset();
    EXPECT_EQ(CountedObject::liveCount(), alive)
        << "the owned object is released with the last holder, and only then";
}

TEST(ActionDispatch, WithoutDispatcherAnswersMinusOne) {
    // The dispatcher is global, so it is saved here and put back at the end for the tests that
    // follow.
    IActionDispatcher* saved = getActionDispatcher();
    ASSERT_EQ(saved, static_cast<IActionDispatcher*>(GCommandManager::instance()))
        << "the global manager is the dispatcher";
    setActionDispatcher(nullptr);
    Held<GAction> action(new GAction("Edit", "Undo"));
    EXPECT_EQ(performAction(action.get(), true), -1);
    EXPECT_EQ(performAction(action.get(), false), -1);
    setActionDispatcher(saved);
}

TEST(ActionDispatch, PerformTargetRecordsOnlyWhatCanBeUndone) {
    ActionModel model;
    auto* target = new RecordingActionTarget(model, "a");
    // Without a processor argument or a global processor the target is refused before it runs, as
    // the empty log shows.
    EXPECT_FALSE(GActionProcessor::performTarget(target)) << "no processor";
    EXPECT_TRUE(model.log.empty());

    GActionProcessor processor;
    target->nothingToUndo = true;
    // The change is made, yet the answer is false because there is nothing to record. Callers
    // cannot read false as "not executed".
    EXPECT_FALSE(GActionProcessor::performTarget(target, u"Idle", &processor));
    EXPECT_EQ(model.applied["a"], 1);
    EXPECT_EQ(processor.getUndoAction(), nullptr);

    auto* other = new RecordingActionTarget(model, "b");
    // The processor argument is left out below, so the global one is used. It is a local object
    // here and must be unset before it goes out of scope.
    GActionProcessorBase::setGlobalProcessor(&processor);
    EXPECT_TRUE(GActionProcessor::performTarget(other, u"Bold"));
    GActionProcessorBase::setGlobalProcessor(nullptr);
    ASSERT_NE(processor.getUndoAction(), nullptr);
    EXPECT_EQ(std::u16string(processor.getUndoAction()->getTitle().chars16()), u"Bold");
    // performTarget does not use up the caller's reference, whether the target was recorded or
    // dropped, so both are released here.
    target->dropReference();
    other->dropReference();
}
