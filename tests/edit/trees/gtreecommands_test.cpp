// The undoable tree edits, alone and through an action processor: insert,
// remove and move with undo and redo, the edits below informer-loaded
// entries, refused edits, and a random mix that keeps every child list whole.
#include "edit/trees/gtreecommands.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "containers/cmlinkedlist.h"
#include "containers/iptr.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeiterator.h"
#include "support/treedoubles.h"

using namespace Kestrovan;
using KestrovanTest::ScriptedTreeInformer;

namespace {

// Gives each test its own action processor. Edits either run straight through a command's execute,
// which leaves the processor's history alone, or go through perform, after which the history shows
// whether the command was recorded and can be undone.
class GTreeCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Both settings are static and outlive any one processor, so they are set again for each
        // test before its processor is created.
        GActionProcessor::setMaximumUndo(-1);
        GActionProcessor::setUndoBranchesEnabled(false);
        processor.reset(new GActionProcessor);
    }
    // Runs after the test body's locals are gone, so commands still in the history are released
    // only after the test has let go of its tree.
    void TearDown() override { processor.reset(); }

    // Hands the command to the processor, which keeps it while it records it.
    bool perform(GActionTarget* command) {
        // Returns whether the edit was carried out. A refused edit gives false and leaves no undo
        // action.
        bool done = GActionProcessor::performTarget(command, u"Edit", processor.get());
        // Drops the creator's reference in either case. Afterwards the caller may use the pointer
        // only if it added a reference first or knows that the processor recorded the command.
        command->dropReference();
        return done;
    }

    Held<GActionProcessor> processor;
};

// Every child's parent is its list's owner, the list links agree both ways
// and the IDs are unique.
void expectWhole(GTree& tree) {
    // The assertions below return only from this function, so a caller that must stop at a broken
    // tree has to check HasFatalFailure itself.
    std::vector<int32> ids;
    GTreeIterator walk(&tree, GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next()) {
        ids.push_back(entry->getID());
        // Starts at null, so the first child must have no previous sibling. After the loop it is
        // the last child seen, or still null for an entry without children, and must equal
        // getLastChild.
        GTreeEntry* previous = nullptr;
        int32 count = 0;
        for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling()) {
            ASSERT_EQ(child->getParent(), entry);
            ASSERT_EQ(child->getPreviousSibling(), previous);
            ASSERT_GE(child->getReferenceCount(), 1);
            previous = child;
            count++;
        }
        ASSERT_EQ(entry->getLastChild(), previous);
        // An entry may have no child list at all; the count is compared only where a list exists.
        if (entry->getChildren()) {
            ASSERT_EQ(entry->getChildren()->getCount(), count);
        }
    }
    // Sorting puts equal IDs side by side, where adjacent_find can see them. The search starts one
    // past the beginning, so the tree must have at least its root.
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(std::adjacent_find(ids.begin() + 1, ids.end()), ids.end());
}

}  // namespace

TEST_F(GTreeCommands, InsertUndoAndRedoKeepTheEntry) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    auto* insert = new GTreeInsertCommand(tree.get(), root, nullptr, u"New", false);
    // perform drops the creator's reference, and this test still asks the command for its entry
    // and outlives the history, so it needs a reference of its own.
    insert->addReference();
    ASSERT_TRUE(perform(insert));
    GTreeEntry* entry = insert->getInsertedEntry();
    ASSERT_NE(entry, nullptr);
    // Kept to show that redo links the same entry back with its old ID instead of creating another
    // one.
    int32 id = entry->getID();
    // Nothing here expanded the root; the insertion did it.
    EXPECT_TRUE(root->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(insert->getState(), ActionState::kDone);

    ASSERT_TRUE(processor->undo());
    EXPECT_TRUE(root->hasNoChildren());
    EXPECT_EQ(entry->getReferenceCount(), 1);  // the command's
    ASSERT_TRUE(processor->redo());
    EXPECT_EQ(root->getFirstChild(), entry);
    EXPECT_EQ(entry->getID(), id);
    // Undone once more, so that the entry is out of the tree and held by the command alone when
    // the history is cleared.
    ASSERT_TRUE(processor->undo());
    // The history goes: the undone command gives its entry back.
    processor->clear();
    insert->dropReference();
    EXPECT_TRUE(root->hasNoChildren());
}

TEST_F(GTreeCommands, RemoveUndoAndRedo) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->insertEntry(root, u"A", -1);
    GTreeEntry* b = tree->insertEntry(root, u"B", -1);
    ASSERT_TRUE(perform(new GTreeRemoveCommand(tree.get(), a, false)));
    EXPECT_EQ(root->getFirstChild(), b);
    // Out of the tree the entry has one holder left, the recorded command, which is why the
    // pointer can still be used here.
    EXPECT_EQ(a->getReferenceCount(), 1);
    ASSERT_TRUE(processor->undo());
    // The root has ID 0 and A was inserted first, so A has ID 1 and must have it again after the
    // undo.
    EXPECT_EQ(tree->findEntryByID(1), a);
    ASSERT_TRUE(processor->redo());
    // The entry still exists in the command, but a search of the tree no longer reaches it.
    EXPECT_EQ(tree->findEntryByID(1), nullptr);
    expectWhole(*tree);
}

TEST_F(GTreeCommands, MovingTwiceBringsTheEntryBack) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->insertEntry(root, u"A", -1);
    GTreeEntry* b = tree->insertEntry(root, u"B", -1);
    // A1 is the only child of A, so moving it away leaves A empty. A is expanded and opened first
    // so that there is something to reset.
    GTreeEntry* a1 = tree->insertEntry(a, u"A1", -1);
    tree->setExpanded(a, true);
    a->changeFlag(GTreeEntry::kOpened, true);
    Held<GTreeMoveCommand> move(new GTreeMoveCommand(tree.get(), a1, b, false));
    ASSERT_TRUE(move->execute(IActionTarget::kDo));
    EXPECT_EQ(a1->getParentEntry(), b);
    // Each run leaves the former parent as the new target: B before the move, A after it, B again
    // after the undo. Undoing is thus the same move towards the stored target.
    EXPECT_EQ(move->getTarget(), a);
    // The parent left empty is collapsed and closed.
    EXPECT_FALSE(a->hasFlag(GTreeEntry::kExpanded));
    EXPECT_FALSE(a->hasFlag(GTreeEntry::kOpened));
    ASSERT_TRUE(move->execute(IActionTarget::kUndo));
    EXPECT_EQ(a1->getParentEntry(), a);
    EXPECT_EQ(move->getTarget(), b);
    expectWhole(*tree);
}

// Onto its own parent, onto itself or into its own subtree (which would make
// a parent cycle) an entry is not moved, whichever way it is asked.
TEST_F(GTreeCommands, MovesOntoTheEntryItsParentOrItsSubtreeChangeNothingOnEveryRoute) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->insertEntry(root, u"A", -1);
    GTreeEntry* b = tree->insertEntry(root, u"B", -1);
    GTreeEntry* a1 = tree->insertEntry(a, u"A1", -1);
    // Builds the chain R, A, A1, A11, with B as a second child of R, so that a target can lie one
    // or two levels below the moved entry.
    GTreeEntry* a11 = tree->insertEntry(a1, u"A11", -1);
    struct Case {
        const char* what;
        GTreeEntry* entry;
        GTreeEntry* target;
    };
    const Case cases[] = {{"onto itself", a, a},
                          {"onto its parent", a1, a},
                          {"into its child", a, a1},
                          {"into its grandchild", a, a11}};
    const char* routes[] = {"moveEntry", "moveEntries", "move command"};
    // Four cases by three routes make twelve attempts on the same tree, which works because none
    // of them may change it.
    for (const Case& c : cases) {
        for (const char* route : routes) {
            SCOPED_TRACE(std::string(c.what) + " by " + route);
            bool moved = false;
            // Comparing pointers is enough, as route is copied from this very array.
            if (route == routes[0]) {
                moved = tree->moveEntry(c.entry, c.target);
            } else if (route == routes[1]) {
                CmLinkedList list;
                list.add(c.entry);
                moved = tree->moveEntries(list, c.target);
                list.removeAll();
            } else {
                moved = perform(new GTreeMoveCommand(tree.get(), c.entry, c.target, false));
            }
            EXPECT_FALSE(moved);
            // Stops at the first change: walks up a cycle would never end.
            ASSERT_EQ(a->getParentEntry(), root);
            ASSERT_EQ(a1->getParentEntry(), a);
            ASSERT_EQ(a11->getParentEntry(), a1);
            ASSERT_EQ(root->getFirstChild(), a);
            ASSERT_EQ(root->getLastChild(), b);
        }
    }
    // The four attempts made through the processor must not have left an action behind either.
    EXPECT_EQ(processor->getUndoAction(), nullptr);
    expectWhole(*tree);
}

TEST_F(GTreeCommands, EditsBelowInformerChildrenAreNotUndoableUnlessAsked) {
    Held<GTree> tree(new GTree(nullptr, nullptr, 0));
    Held<ScriptedTreeInformer> informer(new ScriptedTreeInformer(tree.get(), 0));
    tree->setRoot(informer->object(u"top"));
    informer->setChildren(u"top", {informer->object(u"a"), informer->object(u"b")});
    // Expanding the root makes the tree fetch the scripted children a and b from the informer.
    ASSERT_TRUE(tree->setExpanded(tree->getRoot(), true));
    GTreeEntry* a = tree->getRoot()->getFirstChild();
    GTreeEntry* b = a->getNextSibling();

    // The last argument decides: with false the removal is carried out but has nothing to undo,
    // with true, as for b below, it is recorded and can be undone.
    Held<GTreeRemoveCommand> once(new GTreeRemoveCommand(tree.get(), a, false));
    ASSERT_TRUE(once->execute(IActionTarget::kDo));
    EXPECT_EQ(once->getState(), ActionState::kNothingToUndo);
    // Not recorded by a processor.
    auto* recorded = new GTreeRemoveCommand(tree.get(), b, true);
    ASSERT_TRUE(perform(recorded));
    EXPECT_NE(processor->getUndoAction(), nullptr);
    ASSERT_TRUE(processor->undo());
    // a was removed for good above, so b comes back as the first child.
    EXPECT_EQ(tree->getRoot()->getFirstChild(), b);
}

TEST_F(GTreeCommands, RefusedEditsFailOnPurposeAndAreNotRecorded) {
    Held<GTree> tree(new GTree(nullptr, nullptr, 0));
    Held<ScriptedTreeInformer> informer(new ScriptedTreeInformer(tree.get(), 0));
    tree->setRoot(informer->object(u"top"));
    informer->setChildren(u"top", {informer->object(u"a"), informer->object(u"b")});
    ASSERT_TRUE(tree->setExpanded(tree->getRoot(), true));
    GTreeEntry* a = tree->getRoot()->getFirstChild();
    GTreeEntry* b = a->getNextSibling();
    // Lets b have children, so that the move below depends on the informer's refusal and not on an
    // unsuitable target.
    b->changeFlag(GTreeEntry::kMayHaveChildren, true);
    informer->refuseRemoval = true;
    informer->refuseMoves = true;
    // A refused edit reports its failure rather than being recorded as done.

    Held<GTreeRemoveCommand> remove(new GTreeRemoveCommand(tree.get(), a, true));
    EXPECT_FALSE(remove->execute(IActionTarget::kDo));
    EXPECT_EQ(remove->getState(), ActionState::kFailed);
    // Undoing the refused removal relinks nothing: the entry never left.
    EXPECT_TRUE(remove->execute(IActionTarget::kUndo));
    EXPECT_EQ(tree->getRoot()->countDescendants(false), 2);
    // Only the tree holds the entry: a failed removal must not keep a reference to it.
    EXPECT_EQ(a->getReferenceCount(), 1);

    // Both edits ask to be undoable, so a missing undo action comes from the refusal and not from
    // the argument.
    EXPECT_FALSE(perform(new GTreeMoveCommand(tree.get(), a, b, true)));
    EXPECT_FALSE(perform(new GTreeRemoveCommand(tree.get(), a, true)));
    EXPECT_EQ(processor->getUndoAction(), nullptr);
    // The root cannot be removed, nor its removal undone.
    Held<GTreeRemoveCommand> root(new GTreeRemoveCommand(tree.get(), tree->getRoot(), true));
    // Removing the root fails, and the undo that follows returns true without changing anything.
    EXPECT_FALSE(root->execute(IActionTarget::kDo));
    EXPECT_TRUE(root->execute(IActionTarget::kUndo));
    // The root's parent is the tree itself, while the parent of any other entry is an entry.
    EXPECT_EQ(tree->getRoot()->getParent(), tree.get());
    expectWhole(*tree);
}

TEST_F(GTreeCommands, VisitorsSeeTheObjectsOfACommand) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    GTreeEntry* a = tree->insertEntry(tree->getRoot(), u"A", -1);
    Held<GTreeRemoveCommand> remove(new GTreeRemoveCommand(tree.get(), a, false));
    struct Finder : CmObjectFilter {
        CmObject* wanted;
        // Accepts exactly one object, so acceptVisitor returns true only if the command shows that
        // object to the visitor. wanted must be set before each use.
        bool accept(CmObject* object) override { return object == wanted; }
    } finder;
    finder.wanted = a;
    EXPECT_TRUE(remove->acceptVisitor(finder, 0));
    finder.wanted = tree->getRoot();
    EXPECT_FALSE(remove->acceptVisitor(finder, 0));
    // The finder still looks for the root, which the removal did not show but the move does, as
    // its target.
    Held<GTreeMoveCommand> move(new GTreeMoveCommand(tree.get(), a, tree->getRoot(), false));
    EXPECT_TRUE(move->acceptVisitor(finder, 0));
    EXPECT_EQ(remove->clone(), nullptr);
}

TEST_F(GTreeCommands, RandomEditsWithUndoAndRedoKeepTheTreeWhole) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    // A fixed seed gives the same sequence of edits on each run, so a failure can be repeated.
    std::mt19937 random(11);
    int32 largest = 0;
    // Picks any entry, the root included. The root is never removed, so the count is at least 1
    // and the remainder is defined.
    auto pick = [&]() {
        int32 count = tree->countEntries(GTreeIterator::kAll);
        return tree->entryAt(static_cast<int32>(random() % static_cast<uint32>(count)),
                             GTreeIterator::kAll);
    };
    for (int step = 0; step < 400; step++) {
        // Two of the five outcomes insert and one each removes, moves, or steps through the
        // history, so the tree tends to grow although a removal takes a whole subtree.
        switch (random() % 5) {
            case 0:
            case 1:
                perform(new GTreeInsertCommand(tree.get(), pick(), nullptr, u"N", false));
                break;
            case 2: {
                GTreeEntry* entry = pick();
                if (entry != tree->getRoot())
                    perform(new GTreeRemoveCommand(tree.get(), entry, false));
                break;
            }
            case 3: {
                // Two statements fix the order of the draws; as arguments of one call they could
                // be evaluated in either order.
                GTreeEntry* entry = pick();
                GTreeEntry* target = pick();
                if (tree->canMoveEntry(entry, target))
                    perform(new GTreeMoveCommand(tree.get(), entry, target, false));
                break;
            }
            default:
                // Either call may find nothing to do, which is fine here, so its result is
                // ignored.
                if (random() % 2)
                    processor->undo();
                else
                    processor->redo();
                break;
        }
        expectWhole(*tree);
        // Stops at the first step that breaks the tree, since further edits or walks on broken
        // links might not end.
        if (HasFatalFailure())
            return;
        largest = std::max(largest, tree->countEntries(GTreeIterator::kAll));
    }
    // The mix did grow the tree and record a history.
    EXPECT_GT(largest, 20);
    int undone = 0;
    while (processor->undo()) {
        expectWhole(*tree);
        undone++;
    }
    EXPECT_GT(undone, 50);
    // Every entry below the root came from a recorded insertion, so undoing the whole history must
    // leave the root alone.
    EXPECT_TRUE(tree->getRoot()->hasNoChildren());
    while (processor->redo()) expectWhole(*tree);
}
