// The undo history: recording and merging on an injected clock, groups, the
// maximum, branches, removal, filtered and combined processors, traversal,
// and a property test that every target's state matches its place.
#include "edit/commands/gactionprocessor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "components/fmessenger.h"
#include "containers/cmarray.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gactionnode.h"
#include "edit/commands/gactionnodeiterator.h"
#include "edit/commands/gcombinedactionprocessor.h"
#include "edit/commands/gfilteredactionprocessor.h"
#include "support/recordingactiontarget.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The clock stands still unless a test moves it, so merging by time gives the same result on a
// slow machine.
uint32 gNow = 100000;
uint32 testTicks() {
    return gNow;
}

// Records the change codes of the processor it watches.
class ChangeRecorder : public CmObject {
public:
    // The recorder attaches itself here and detaches in its destructor, so the watched object must
    // outlive it. Tests declare it after the processor, which destroys it first.
    explicit ChangeRecorder(FObject* watched) : watched(watched) { watched->attachDependent(this); }
    ~ChangeRecorder() override { watched->detachDependent(this); }
    void objectUpdated(CmObject* changed, int32 message) override {
        if (changed == watched)
            codes.push_back(message);
    }
    // Taking empties the list, so the next comparison sees just the codes sent since this one.
    std::vector<int32> take() { return std::exchange(codes, {}); }
    FObject* watched;
    std::vector<int32> codes;
};

class GActionProcessorTest : public ::testing::Test {
protected:
    // The clock, the maximum and the branch setting are static and shared by all processors. They
    // are set before and after each test so that a value left by one cannot change another.
    void SetUp() override {
        UpdateHandler::instance();
        GActionProcessor::setTickSource(testTicks);
        GActionProcessor::setMaximumUndo(-1);
        GActionProcessor::setUndoBranchesEnabled(false);
        gNow = 100000;
        drainPosted();
    }
    void TearDown() override {
        GActionProcessor::setTickSource(nullptr);
        GActionProcessor::setMaximumUndo(-1);
        GActionProcessor::setUndoBranchesEnabled(false);
        drainPosted();
    }
    // Messages are dispatched until no menu update is waiting. Otherwise one posted by an earlier
    // step would be taken for the result of a later one.
    static void drainPosted() {
        while (FMessenger::instance()->hasPosted(nullptr, "UpdateEditMenus"))
            FMessenger::instance()->dispatchPosted();
    }
    // Asking also drains, so the answer covers the time since the previous drain and a second call
    // in a row finds nothing.
    static bool menusPosted() {
        bool posted = FMessenger::instance()->hasPosted(nullptr, "UpdateEditMenus");
        drainPosted();
        return posted;
    }

    // Performs a new action of targets on the objects; the processor's
    // answer. The action is named by its first object unless a name is given.
    bool record(GActionProcessorBase& processor, std::vector<std::string> objects,
                const char* name = nullptr) {
        // Without a name the first object is used, so the list must not be empty. The test's
        // reference ends with this function, and a recorded action lives on in the processor.
        Held<GAction> action(newEditAction(model, objects, name ? name : objects[0].c_str()));
        return processor.performAction(action.get());
    }
    // The names of the actions along the chosen path, "*" after the current.
    static std::string path(GActionProcessor& processor) {
        std::string text;
        // If the current node is the root, everything is undone and even the first name gets a
        // star. Otherwise stars start after the current node: with a and b recorded and b undone
        // the text is "a *b".
        bool passed = processor.getCurrentNode() == processor.getRootNode();
        for (GActionNode* node = processor.getRootNode()->getChosen(); node;
             node = node->getChosen()) {
            text += std::string(text.empty() ? "" : " ") + (passed ? "*" : "") +
                    node->getAction()->getName().chars8();
            // This is set after the name was added, so the current action itself, which is still
            // done, has no star.
            if (node == processor.getCurrentNode())
                passed = true;
        }
        return text;
    }

    ActionModel model;
};

// Two processors that a test wants to hear on one list.
std::string undoName(GActionProcessorBase& processor) {
    GAction* action = processor.getUndoAction();
    return action ? action->getName().chars8() : "-";
}
std::string redoName(GActionProcessorBase& processor) {
    GAction* action = processor.getRedoAction();
    return action ? action->getName().chars8() : "-";
}

}  // namespace

TEST_F(GActionProcessorTest, RecordsUndoesAndRedoesWithChangeCodes) {
    GActionProcessor processor;
    ChangeRecorder changes(&processor);
    EXPECT_EQ(processor.getUndoAction(), nullptr);
    EXPECT_TRUE(record(processor, {"a"}));
    EXPECT_TRUE(menusPosted());
    EXPECT_TRUE(record(processor, {"b"}));
    EXPECT_EQ(path(processor), "a b");
    EXPECT_TRUE(processor.undo());
    EXPECT_TRUE(menusPosted());
    EXPECT_EQ(path(processor), "a *b");
    // An action's parent is the one recorded before it, across the current position: the redo
    // action b has the undo action a as its parent.
    EXPECT_EQ(processor.getRedoAction()->getParentAction(), processor.getUndoAction());
    EXPECT_EQ(processor.getUndoAction()->getParentAction(), nullptr) << "the root has none";
    EXPECT_EQ(processor.getUndoAction()->countFollowers(), 1);
    EXPECT_EQ(redoName(processor), "b");
    EXPECT_TRUE(processor.redo());
    EXPECT_FALSE(processor.redo());
    // Two records send 1000 each, the undo 1001 and the first redo 1002. The second redo fails and
    // sends nothing.
    EXPECT_EQ(changes.take(), (std::vector<int32>{1000, 1000, 1001, 1002}));
    EXPECT_EQ(model.applied["b"], 1);

    Held<GAction> undone(newEditAction(model, {"c"}));
    EXPECT_FALSE(processor.addAction(undone.get())) << "only done actions are recorded";
    // The redo above posted a menu update. It is drained here so that the check below speaks for
    // clear alone.
    drainPosted();
    EXPECT_TRUE(processor.clear());
    EXPECT_EQ(changes.take(), std::vector<int32>{1003});
    EXPECT_FALSE(menusPosted());
    EXPECT_EQ(processor.getUndoAction(), nullptr);
    EXPECT_EQ(processor.getRedoAction(), nullptr);
    EXPECT_EQ(model.applied["a"], 1) << "clearing changes no data";
}

TEST_F(GActionProcessorTest, MergesTheSameTargetsWithinTheWindow) {
    struct Step {
        std::vector<std::string> objects;
        uint32 after;  // milliseconds after the previous step
    };
    // The steps of the second case fall at 0, 500 and 1200 ms. The last is 1200 ms after the first
    // action but 700 ms after the merge, so it still joins. A gap of 800 ms starts a new node.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int32 recorded;
    } cases[] = {
        {"same target 500 ms apart", {{{"a"}, 0}, {{"a"}, 500}}, 1},
        {"the window runs from the last merge", {{{"a"}, 0}, {{"a"}, 500}, {{"a"}, 700}}, 1},
        {"past the window", {{{"a"}, 0}, {{"a"}, 800}}, 2},
        {"another target", {{{"a"}, 0}, {{"b"}, 100}}, 2},
        {"another number of targets", {{{"a"}, 0}, {{"a", "b"}, 100}}, 2},
        {"both targets the same", {{{"a", "b"}, 0}, {{"a", "b"}, 100}}, 1},
        {"targets in another order", {{{"a", "b"}, 0}, {{"b", "a"}, 100}}, 2},
    };
    for (const Case& c : cases) {
        // A new processor has nothing to merge with, so the first step of a case is always
        // recorded, even though the clock runs on from the case before.
        GActionProcessor processor;
        ChangeRecorder changes(&processor);
        for (const Step& step : c.steps) {
            gNow += step.after;
            EXPECT_TRUE(record(processor, step.objects)) << c.name;
        }
        int32 count = 0;
        for (GActionNode* node = processor.getRootNode()->getChosen(); node;
             node = node->getChosen())
            count++;
        EXPECT_EQ(count, c.recorded) << c.name;
        // A merge adds no node and sends no code, so listeners hear once about a run of merged
        // actions.
        EXPECT_EQ(int32(changes.codes.size()), c.recorded) << c.name << ": one 1000 per node";
    }
    GActionProcessor processor;
    record(processor, {"a"});
    gNow += 300;
    record(processor, {"a"});
    model.log.clear();
    EXPECT_TRUE(processor.undo());
    // The later action is not kept beside the older one, so a single undo takes back both changes
    // and leaves the history empty.
    EXPECT_EQ(model.log, std::vector<std::string>{"undo a"}) << "the older action undoes";
    EXPECT_EQ(processor.getUndoAction(), nullptr);
}

TEST_F(GActionProcessorTest, NewActionAfterUndoDropsOrKeepsTheRedoPath) {
    // Both rounds build a1, a2, undo a2, then record a3. Without branches a3 replaces a2; with
    // them a1 gets two children and the new one is chosen.
    for (bool branches : {false, true}) {
        GActionProcessor::setUndoBranchesEnabled(branches);
        GActionProcessor processor;
        record(processor, {"a1"});
        record(processor, {"a2"});
        processor.undo();
        record(processor, {"a3"});
        // This is the node of a1, where the two paths part. The root itself carries no action.
        GActionNode* first = processor.getRootNode()->getChosen();
        EXPECT_EQ(processor.getRedoAction(), nullptr);
        if (!branches) {
            EXPECT_EQ(first->countChildren(), 1);
            continue;
        }
        ASSERT_EQ(first->countChildren(), 2);
        EXPECT_STREQ(first->getChild(0)->getAction()->getName().chars8(), "a2");
        EXPECT_STREQ(first->getChosen()->getAction()->getName().chars8(), "a3");
        EXPECT_EQ(processor.getBranchCount(), 2);
        EXPECT_EQ(processor.getActiveBranch(), 1);
        // Branches are numbered from the older child to the newer one, so a2 keeps 0 when a3 is
        // added as 1.
        EXPECT_EQ(first->getChild(0)->getBranchNumber(), 0);
        EXPECT_EQ(first->getChild(1)->getBranchNumber(), 1);

        ChangeRecorder changes(&processor);
        model.log.clear();
        // Switching goes back to the node that both branches share and then forward along the
        // other one. The steps send their own codes, and 1004 follows once at the end.
        EXPECT_TRUE(processor.selectBranch(0));
        EXPECT_EQ(model.log, (std::vector<std::string>{"undo a3", "redo a2"}));
        EXPECT_EQ(path(processor), "a1 a2");
        EXPECT_EQ(processor.getActiveBranch(), 0);
        EXPECT_EQ(changes.take(), (std::vector<int32>{1001, 1002, 1004}));
        // A refused switch, to the active branch or to a number out of range, steps nothing and
        // sends no code.
        EXPECT_FALSE(processor.selectBranch(0)) << "already active";
        EXPECT_FALSE(processor.selectBranch(2));
        EXPECT_TRUE(changes.take().empty());
    }
}

TEST_F(GActionProcessorTest, SelectingAnOlderBranchWalksBackAndForward) {
    GActionProcessor::setUndoBranchesEnabled(true);
    GActionProcessor processor;
    // An empty history counts as one branch, which is already the active one and so cannot be
    // selected.
    EXPECT_EQ(processor.getBranchCount(), 1);
    EXPECT_FALSE(processor.selectBranch(0));
    // After the two undos and the new record the tree is a1 with two children: a2 followed by a3
    // as branch 0, and a4 as branch 1.
    for (const char* name : {"a1", "a2", "a3"}) record(processor, {name});
    processor.undo();
    processor.undo();
    record(processor, {"a4"});
    model.log.clear();
    EXPECT_TRUE(processor.selectBranch(0));
    EXPECT_EQ(model.log, (std::vector<std::string>{"undo a4", "redo a2", "redo a3"}));
    EXPECT_EQ(path(processor), "a1 a2 a3");
    EXPECT_TRUE(GActionProcessor::hasBranches());

    // Full traversal: the chosen path first, then the other branch.
    Held<IActionIterator> all(processor.createIterator(GActionNodeIterator::kFullTraversal));
    std::string visited;
    while (!all->isDone()) visited += std::string(all->nextAction()->getName().chars8()) + " ";
    EXPECT_EQ(visited, "a1 a2 a3 a4 ");
    // A number walks the path from the start to the end of that branch, even though branch 0 is
    // the chosen one at this point.
    Held<IActionIterator> branch(processor.createIterator(1));
    std::string along;
    while (!branch->isDone()) along += std::string(branch->nextAction()->getName().chars8()) + " ";
    EXPECT_EQ(along, "a1 a4 ");
    branch->reset();
    // The root has no action, so null does not mean the end of the walk. Loops have to test
    // isDone.
    EXPECT_EQ(branch->nextAction(), nullptr) << "reset starts at the root";

    ChangeRecorder changes(&processor);
    // Turning branches off reaches processors that already exist: a4 is dropped, the chosen path
    // stays, and the listener hears code 1.
    GActionProcessor::setUndoBranchesEnabled(false);
    EXPECT_EQ(processor.getBranchCount(), 1);
    EXPECT_EQ(changes.take(), std::vector<int32>{1});
    EXPECT_EQ(path(processor), "a1 a2 a3");
    EXPECT_EQ(processor.getFlags() & GActionProcessor::kBranchSettingChanged, 0u)
        << "cleared once the change was delivered";
}

TEST_F(GActionProcessorTest, MaximumUndoKeepsTheNewestActions) {
    GActionProcessor::setMaximumUndo(3);
    GActionProcessor processor;
    // With a maximum of 3, recording a4 pushes out a1 and recording a5 pushes out a2.
    for (const char* name : {"a1", "a2", "a3", "a4", "a5"}) record(processor, {name});
    EXPECT_EQ(path(processor), "a3 a4 a5");
    // Three undos reach the root. The changes of a1 and a2 can no longer be undone.
    for (int i = 0; i < 3; i++) EXPECT_TRUE(processor.undo());
    EXPECT_EQ(processor.getUndoAction(), nullptr);

    // At this point a3 to a5 are undone and wait for redo. With a maximum of 0 the next action
    // still runs, but neither it nor the waiting ones are kept.
    GActionProcessor::setMaximumUndo(0);
    ChangeRecorder changes(&processor);
    EXPECT_TRUE(record(processor, {"b"}));
    EXPECT_EQ(model.applied["b"], 1) << "executed";
    EXPECT_EQ(processor.getUndoAction(), nullptr);
    EXPECT_EQ(processor.getRedoAction(), nullptr) << "the history is deleted";
    EXPECT_TRUE(changes.take().empty());
}

TEST_F(GActionProcessorTest, BusyAndGroupsHoldUndoBack) {
    GActionProcessor processor;
    record(processor, {"a"});
    processor.setBusy(true);
    // Both setting and clearing the busy state post a menu update, since either one changes
    // whether undo is possible.
    EXPECT_TRUE(menusPosted());
    EXPECT_FALSE(processor.undo());
    processor.setBusy(false);
    EXPECT_TRUE(menusPosted());
    EXPECT_TRUE(processor.isBusy() == false);

    // Groups nest, and two begins need two ends. The inner end answers false and its title is not
    // used; the outer end records one action with the outer title.
    EXPECT_TRUE(processor.beginGroup());
    EXPECT_TRUE(processor.beginGroup());
    record(processor, {"b"});
    record(processor, {"c"});
    EXPECT_FALSE(processor.undo()) << "a group is open";
    EXPECT_FALSE(processor.endGroup(u"Inner"));
    EXPECT_TRUE(processor.endGroup(u"Both"));
    EXPECT_FALSE(processor.isBusy());
    EXPECT_EQ(std::u16string(processor.getUndoAction()->getTitle().chars16()), u"Both");
    EXPECT_EQ(processor.getUndoAction()->countTargets(), 2);
    model.log.clear();
    EXPECT_TRUE(processor.undo());
    // The targets of b and c now belong to one action, which undoes them from the last to the
    // first.
    EXPECT_EQ(model.log, (std::vector<std::string>{"undo c", "undo b"}));

    processor.beginGroup();
    // A group in which nothing was recorded leaves no action behind, but it is still closed.
    EXPECT_FALSE(processor.endGroup(u"Empty"));
    EXPECT_FALSE(processor.isBusy());
    EXPECT_FALSE(processor.endGroup(nullptr)) << "no group open";
}

TEST_F(GActionProcessorTest, GlobalGroupGoesToTheFirstProcessorThatRecords) {
    GActionProcessor first, second;
    EXPECT_TRUE(GActionProcessor::beginGlobalGroup());
    // Global groups do not nest as the local ones do: a second begin is refused, and a single end
    // closes the group.
    EXPECT_FALSE(GActionProcessor::beginGlobalGroup());
    // The group is not tied to a processor when it begins. The first record, made in second,
    // decides that, so c in first stays an ordinary action of its own.
    record(second, {"a"});
    record(second, {"b"});
    record(first, {"c"});
    EXPECT_EQ(undoName(first), "c") << "others record as usual";
    EXPECT_TRUE(GActionProcessor::endGlobalGroup(u"Macro"));
    EXPECT_FALSE(GActionProcessor::isGlobalGrouping());
    EXPECT_EQ(std::u16string(second.getUndoAction()->getTitle().chars16()), u"Macro");
    EXPECT_EQ(second.getUndoAction()->countTargets(), 2);
    EXPECT_FALSE(GActionProcessor::endGlobalGroup(u"Again"));
}

TEST_F(GActionProcessorTest, RemovingActionsKeepsWhatFollows) {
    GActionProcessor processor;
    for (const char* name : {"a1", "a2", "a3"}) record(processor, {name});
    processor.undo();
    ChangeRecorder changes(&processor);
    // The current action a2 is removed while a3 waits for redo. a1 becomes the current one and a3
    // is attached to it, so the redo below still works.
    EXPECT_TRUE(processor.removeAction(processor.getUndoAction()));
    EXPECT_EQ(changes.take(), std::vector<int32>{1});
    EXPECT_TRUE(menusPosted());
    EXPECT_EQ(path(processor), "a1 *a3");
    EXPECT_EQ(model.applied["a2"], 1) << "its changes stay";
    EXPECT_TRUE(processor.redo());
    EXPECT_EQ(undoName(processor), "a3");
    Held<GAction> stranger(newEditAction(model, {"x"}));
    // This action was never recorded, so there is no node to remove.
    EXPECT_FALSE(processor.removeAction(stranger.get()));

    Held<GAction> pair(newEditAction(model, {"p", "q"}, "pair"));
    processor.performAction(pair.get());
    drainPosted();
    NameFilter byP("", "p");
    EXPECT_TRUE(processor.findAction(byP) == pair.get());
    // Target p is taken out of the action, but q keeps the node alive, so the answer is false and
    // no menu update is posted.
    EXPECT_FALSE(processor.removeActions(byP)) << "one of two targets: the node stays";
    EXPECT_EQ(pair->countTargets(), 1);
    EXPECT_FALSE(menusPosted());
    NameFilter byQ("", "q");
    EXPECT_TRUE(processor.removeActions(byQ));
    EXPECT_EQ(path(processor), "a1 a3");
    // The last target is gone and so is the node. The test's own reference keeps the action alive,
    // and it no longer points into the history.
    EXPECT_EQ(pair->getNode(), nullptr);
    NameFilter none("nothing");
    EXPECT_EQ(processor.findAction(none), nullptr);
}

TEST_F(GActionProcessorTest, UndoAndRedoUntilAMatchingAction) {
    GActionProcessor processor;
    for (const char* name : {"m1", "x1", "m2", "x2", "x3", "m3"}) record(processor, {name});
    NameFilter nothing("none");
    ChangeRecorder changes(&processor);
    // A search without a match undoes nothing, instead of running back to the root.
    EXPECT_FALSE(processor.undoUntil(nothing));
    EXPECT_TRUE(changes.take().empty());
    NameFilter m3("m3");
    // The matching action is undone as well. m3 is the newest, so this is one step, followed by a
    // single 1004.
    EXPECT_TRUE(processor.undoUntil(m3));
    EXPECT_EQ(changes.take(), (std::vector<int32>{1001, 1004}));
    NameFilter m2("m2");
    // Undone are x3, x2 and then the match m2, which leaves x1 as the next action to undo.
    EXPECT_TRUE(processor.undoUntil(m2));
    EXPECT_EQ(undoName(processor), "x1");

    // Redo the match, then the non-matching ones up to the next match.
    class StartsWithM : public CmObjectFilter {
    public:
        bool accept(CmObject* object) override {
            auto* action = dynamic_cast<GAction*>(object);
            return action && action->getName().chars8()[0] == 'm';
        }
    } matching;
    // Redo starts with the match m2, goes on through x2 and x3, and stops in front of m3.
    EXPECT_TRUE(processor.redoUntil(matching));
    EXPECT_EQ(undoName(processor), "x3");
    EXPECT_EQ(redoName(processor), "m3");

    CmArray done, undone;
    // Actions are sorted by whether they can be undone or redone now: m2 and m1 are done, m3 is
    // undone.
    EXPECT_TRUE(processor.collectActions(matching, done, undone));
    ASSERT_EQ(done.getCount(), 2);
    EXPECT_STREQ(static_cast<GAction*>(done.at(0))->getName().chars8(), "m2") << "newest first";
    ASSERT_EQ(undone.getCount(), 1);
    EXPECT_STREQ(static_cast<GAction*>(undone.at(0))->getName().chars8(), "m3");
}

TEST_F(GActionProcessorTest, FilteredUndoSkipsAndMovesActions) {
    auto* inner = new GActionProcessor;
    for (const char* name : {"a1", "b2", "a3"}) record(*inner, {name});
    GFilteredActionProcessor filtered(inner, new NameFilter("", ""));
    // The test gives up its reference once filtered holds one. inner stays valid for the code
    // below for as long as filtered or view is alive.
    inner->dropReference();
    // A filter taking a1 and a3 only.
    class ByLetter : public CmObjectFilter {
    public:
        bool accept(CmObject* object) override {
            auto* action = dynamic_cast<GAction*>(object);
            return action && action->getName().chars8()[0] == 'a';
        }
    };
    GFilteredActionProcessor view(inner, new ByLetter);
    ChangeRecorder heard(&view);
    EXPECT_TRUE(view.undo());
    EXPECT_EQ(model.applied["a3"], 0);
    // The newest done action is b2, which the filter does not take, so a1 is undone past it.
    EXPECT_TRUE(view.undo());
    EXPECT_EQ(model.applied["a1"], 0);
    EXPECT_EQ(model.applied["b2"], 1) << "skipped, still done";
    // To keep done actions in front of undone ones, a1 was moved behind b2. It comes before a3,
    // since it was undone last and has to be redone first.
    EXPECT_EQ(path(*inner), "b2 *a1 *a3");
    EXPECT_EQ(heard.take(), (std::vector<int32>{1001, 1001})) << "passed through";
    EXPECT_TRUE(view.redo());
    EXPECT_EQ(model.applied["a1"], 1);
    EXPECT_EQ(undoName(view), "a1");
    EXPECT_EQ(undoName(filtered), "-") << "a filter that takes nothing";
    EXPECT_TRUE(view.clear());
    // The redo sends 1002, and clearing through the view is heard as two 1003 codes, where a plain
    // processor sends one.
    EXPECT_EQ(heard.take(), (std::vector<int32>{1002, 1003, 1003}));

    GFilteredActionProcessor empty;
    EXPECT_FALSE(empty.undo());
    // Without a processor behind it the view reports itself busy and finds no action, so callers
    // need no special test for this case.
    EXPECT_TRUE(empty.isBusy());
    EXPECT_EQ(empty.getUndoAction(), nullptr);
}

TEST_F(GActionProcessorTest, FilteredSearchStopsAtABranchPoint) {
    GActionProcessor::setUndoBranchesEnabled(true);
    auto* inner = new GActionProcessor;
    // The tree becomes a1, then b2 with the children b3 and b4, and b2 is current.
    for (const char* name : {"a1", "b2", "b3"}) record(*inner, {name});
    inner->undo();
    record(*inner, {"b4"});
    inner->undo();  // the current node b2 is a branch point
    class ByLetter : public CmObjectFilter {
    public:
        bool accept(CmObject* object) override {
            auto* action = dynamic_cast<GAction*>(object);
            return action && action->getName().chars8()[0] == 'a';
        }
    };
    GFilteredActionProcessor view(inner, new ByLetter);
    inner->dropReference();
    // a1 matches and is done, but undoing it would mean moving it past b2, which has two following
    // actions. The view offers nothing rather than an action that cannot be stepped.
    EXPECT_EQ(view.getUndoAction(), nullptr);
}

// Undoing an older action while the current node has two following actions
// cannot move it next to the current node: the step is refused before any
// target is touched, so data and history keep agreeing.
TEST_F(GActionProcessorTest, OutOfOrderStepThatCannotMoveChangesNothing) {
    GActionProcessor::setUndoBranchesEnabled(true);
    GActionProcessor processor;
    // The steps below build a1, a2 and then the children a3 and a4, with a2 as the current node.
    for (const char* name : {"a1", "a2", "a3"}) record(processor, {name});
    processor.undo();
    record(processor, {"a4"});
    processor.undo();
    ASSERT_EQ(processor.getCurrentNode()->countChildren(), 2);
    GAction* a1 = processor.getRootNode()->getChosen()->getAction();
    model.log.clear();
    ChangeRecorder changes(&processor);
    EXPECT_FALSE(processor.undoAction(a1));
    EXPECT_TRUE(model.log.empty());
    EXPECT_EQ(a1->getState(), ActionState::kDone);
    EXPECT_EQ(model.applied["a1"], 1);
    EXPECT_TRUE(changes.take().empty());

    // A redo branch of the current node is chosen and redone.
    GAction* a3 = processor.getCurrentNode()->getChild(0)->getAction();
    // The chosen child is a4, the one recorded last. Redoing a3 switches the path over to it,
    // which needs no move and so is allowed at a branch point.
    EXPECT_TRUE(processor.redoAction(a3));
    EXPECT_EQ(path(processor), "a1 a2 a3");

    GActionProcessor other;
    record(other, {"z"});
    // An action is stepped only by the history that holds its node, so z stays applied.
    EXPECT_FALSE(processor.undoAction(other.getUndoAction())) << "another history's action";
    EXPECT_EQ(model.applied["z"], 1);
}

TEST_F(GActionProcessorTest, CombinedProcessorStepsAcrossItsProcessors) {
    auto* p = new GActionProcessor;
    auto* q = new GActionProcessor;
    GCombinedActionProcessor combined;
    combined.addProcessor(p);
    combined.addProcessor(q);
    // The combined processor holds both by now, so the test can drop its references and still use
    // the pointers while combined lives.
    p->dropReference();
    q->dropReference();
    record(*p, {"p1"});
    record(*q, {"q1"});
    // The order follows the recording across both processors, not the order in which they were
    // added: q1 came last and is undone first.
    EXPECT_EQ(undoName(combined), "q1");
    EXPECT_TRUE(combined.undo());
    EXPECT_EQ(undoName(combined), "p1");
    EXPECT_TRUE(combined.undo());
    EXPECT_FALSE(combined.undo());
    // p1 was undone last, so it is redone first, and q1 after it.
    EXPECT_EQ(redoName(combined), "p1");
    EXPECT_TRUE(combined.redo());
    EXPECT_EQ(undoName(combined), "p1");
    // The action is recorded straight in q, yet the combined processor notices and forgets the
    // redo of q1 that it still had.
    record(*q, {"q2"});
    EXPECT_EQ(redoName(combined), "-") << "recording empties the redo stack";
    NameFilter byName("q2");
    EXPECT_EQ(combined.findAction(byName), q->getUndoAction());
    q->setBusy(true);
    // One busy processor is enough to make the combined one busy.
    EXPECT_TRUE(combined.isBusy());
    q->setBusy(false);
    ChangeRecorder changes(&combined);
    EXPECT_TRUE(combined.clear());
    // Both processors are cleared, but listeners of the combined one hear a single 1003.
    EXPECT_EQ(changes.take(), std::vector<int32>{1003});
    EXPECT_EQ(undoName(combined), "-");
    EXPECT_EQ(redoName(combined), "-");
    EXPECT_EQ(undoName(*p), "-");

    Held<GAction> done(newEditAction(model, {"g"}, "g"));
    ASSERT_TRUE(done->doAction());
    // The combined processor does not choose one of its own processors for a new action. It passes
    // the action to the global processor and refuses when there is none.
    EXPECT_FALSE(combined.addAction(done.get())) << "no global processor";
    GActionProcessorBase::setGlobalProcessor(p);
    EXPECT_TRUE(combined.addAction(done.get()));
    GActionProcessorBase::setGlobalProcessor(nullptr);
    EXPECT_EQ(undoName(*p), "g");
}

TEST_F(GActionProcessorTest, ProcessorsAreCreatedByName) {
    for (const char* name :
         {"GActionProcessor", "GFilteredActionProcessor", "GCombinedActionProcessor"}) {
        FObject* made = ClassFactory::instance()->createByName(name);
        // The assertion ends the test at a null, before the pointer is used below.
        ASSERT_NE(made, nullptr) << name;
        // The second argument makes the check accept a base class, since two of the names differ
        // from the one asked for and all three must pass.
        EXPECT_TRUE(made->isOfClass("GActionProcessorBase", true)) << name;
        made->dropReference();
    }
}

// After random records, undos, redos, filtered steps, branch switches and
// removals, every action on the path from the root to the current node is
// done with its target applied, and every other action is undone with its
// target not applied.
TEST_F(GActionProcessorTest, TargetsMatchTheirPlaceAfterRandomSteps) {
    // The seed is fixed, so a failing round and step can be repeated exactly.
    std::mt19937 random(1214);
    class Even : public CmObjectFilter {
    public:
        bool accept(CmObject* object) override {
            auto* action = dynamic_cast<GAction*>(object);
            // The name is the letter n followed by one digit, so index 1 holds the digit:
            // "n4_2_17" is accepted and "n7_2_18" is not.
            return action && (action->getName().chars8()[1] - '0') % 2 == 0;
        }
    };
    for (int round = 0; round < 30; round++) {
        // Every third round, starting with round 0, runs without branches, so both ways of
        // treating the redo path are covered.
        GActionProcessor::setUndoBranchesEnabled(round % 3 != 0);
        auto* processor = new GActionProcessor;
        GFilteredActionProcessor view(processor, new Even);
        int counter = 0;
        for (int step = 0; step < 120; step++) {
            int op = int(random() % 10);
            SCOPED_TRACE("op " + std::to_string(op));
            switch (op) {
                case 0:
                case 1:
                case 2: {
                    // Round and step make the object name unique, so its applied count belongs to
                    // one action. The counter is taken modulo 10 to stay a single digit for the
                    // filter.
                    std::string name = "n" + std::to_string(counter++ % 10) + "_" +
                                       std::to_string(round) + "_" + std::to_string(step);
                    // The step of 1000 ms is longer than the merge window, so each record gets a
                    // node of its own.
                    gNow += 1000;
                    record(*processor, {name}, name.c_str());
                    break;
                }
                case 3:
                    processor->undo();
                    break;
                case 4:
                    processor->redo();
                    break;
                case 5:
                    // Results are ignored in these steps, because a refused step is allowed. The
                    // checks below decide whether data and history still agree.
                    random() % 2 ? (void)view.undo() : (void)view.redo();
                    break;
                case 6:
                    // The lower bound of 1 keeps the divisor from being zero.
                    processor->selectBranch(
                        int32(random() % std::max(1, processor->getBranchCount())));
                    break;
                case 7: {
                    Even even;
                    random() % 2 ? (void)processor->undoUntil(even)
                                 : (void)processor->redoUntil(even);
                    break;
                }
                default: {
                    // One action of the tree stepped out of order, or the
                    // inactive branches dropped.
                    if (random() % 4 == 0) {
                        processor->removeInactiveBranches();
                        break;
                    }
                    // The actions are gathered before one is stepped, since stepping can move
                    // nodes and would disturb a walk still under way.
                    std::vector<GAction*> actions;
                    Held<IActionIterator> walk(
                        processor->createIterator(GActionNodeIterator::kFullTraversal));
                    while (!walk->isDone())
                        if (GAction* action = walk->nextAction())
                            actions.push_back(action);
                    if (actions.empty())
                        break;
                    GAction* picked = actions[random() % actions.size()];
                    // The state picks the direction, so the call asks for a step that fits the
                    // action. It can still be refused, for example at a branch point.
                    picked->getState() == ActionState::kDone ? (void)processor->undoAction(picked)
                                                             : (void)processor->redoAction(picked);
                    break;
                }
            }
            // The walk goes from the current node up through the parents and ends at the root,
            // which has no action. With everything undone the list is empty.
            std::vector<GActionNode*> donePath;
            for (GActionNode* node = processor->getCurrentNode(); node && node->getAction();
                 node = node->getParent())
                donePath.push_back(node);
            Held<IActionIterator> all(
                processor->createIterator(GActionNodeIterator::kFullTraversal));
            while (!all->isDone()) {
                GAction* action = all->nextAction();
                if (!action)
                    continue;
                bool done = std::find(donePath.begin(), donePath.end(), action->getNode()) !=
                            donePath.end();
                std::string object =
                    static_cast<RecordingActionTarget*>(action->getTarget(0))->getObject();
                // An assertion is used because later steps build on this state; after the first
                // mismatch, further messages would only repeat it.
                ASSERT_EQ(action->getState(), done ? ActionState::kDone : ActionState::kUndone)
                    << "round " << round << " step " << step << " " << object;
                ASSERT_EQ(model.applied[object], done ? 1 : 0)
                    << "round " << round << " step " << step << " " << object;
            }
        }
        // The view still holds the processor and releases it when it goes out of scope at the end
        // of the round.
        processor->dropReference();
    }
}
