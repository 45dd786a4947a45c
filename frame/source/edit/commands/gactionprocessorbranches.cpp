// GActionProcessor: branch numbering and switching, the undo-branches
// setting, iterators, filtered walks and collecting.
#include <vector>

#include "containers/cmcontainer.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gactionnode.h"
#include "edit/commands/gactionnodeiterator.h"
#include "edit/commands/gactionprocessor.h"

namespace Kestrovan {

namespace {
// A node without an action never matches, so the walks below can pass over such nodes without a
// check of their own.
bool matches(GAction* action, CmObjectFilter& filter) {
    return action && action->acceptVisitor(filter, 0);
}
}  // namespace

IActionIterator* GActionProcessor::createIterator(int32 mode) {
    // Only a walk along a numbered branch needs the numbers, so the negative modes skip the
    // update.
    if (mode >= 0)
        updateBranchNumbers();
    auto* iterator = new GActionNodeIterator(root, mode);
    iterator->next();
    return iterator;
}

// The numbers are computed lazily: markStructureChanged drops the valid flag, and the next caller
// renumbers the tree once. With no root the old count and active branch stay, and the flag is set
// all the same.
void GActionProcessor::updateBranchNumbers() {
    if (flags & kBranchNumbersValid)
        return;
    if (root)
        root->numberBranches(branchCount, activeBranch);
    flags |= kBranchNumbersValid;
}

int32 GActionProcessor::getBranchCount() {
    updateBranchNumbers();
    return branchCount;
}

int32 GActionProcessor::getActiveBranch() {
    updateBranchNumbers();
    return activeBranch;
}

// Walks the chosen path and the target branch side by side to learn which nodes to undo and which
// to redo, then runs the undos before the redos. Suppose the chosen path is root, A, B, C, all
// done, and the target is root, A, D. A is shared and stays, the undo list becomes C, B and the
// redo list D. Undoing C and B moves the current node to A, from where D can be redone.
bool GActionProcessor::selectBranch(int32 branch) {
    if (isBusy())
        return false;
    updateBranchNumbers();
    if (branch == activeBranch || branch < 0 || branch >= branchCount)
        return false;
    flags |= kBatch;
    std::vector<GActionNode*> undoList;
    std::vector<GActionNode*> redoList;
    GActionNodeIterator along(root, GActionNodeIterator::kChosenPath);
    GActionNodeIterator target(root, branch);
    while (!along.isDone() || !target.isDone()) {
        GActionNode* a = along.next();
        GActionNode* b = target.next();
        if (a && a == b) {
            // A shared node is never undone, but one that is still undone has to be redone, since
            // the data must end at the tip of the target branch.
            if (a->getAction() && a->getAction()->getState() == ActionState::kUndone)
                redoList.push_back(a);
            continue;
        }
        // Inserting at the front puts the newest action first, the order in which undo has to run.
        if (a && a->getAction() && a->getAction()->getState() == ActionState::kDone)
            undoList.insert(undoList.begin(), a);
        if (b && b->getAction() && b->getAction()->getState() == ActionState::kUndone)
            redoList.push_back(b);
    }
    if (undoList.empty() && redoList.empty()) {
        flags &= ~uint32(kBatch);
        signalChange(kBatchEnded);
        return false;
    }
    // A failing step stops the switch where it stands: the failing action
    // restored its own targets, and the current node is the last one whose
    // step succeeded.
    bool complete = true;
    for (GActionNode* node : undoList) {
        GAction* action = node->getAction();
        if (action->getState() == ActionState::kDone && !action->undoAction()) {
            complete = false;
            break;
        }
        // The current node is the last done one, so after each undo it steps back to the parent.
        current = node->getParent();
        signalChange(kUndone);
    }
    for (size_t i = 0; complete && i < redoList.size(); i++) {
        GActionNode* node = redoList[i];
        // A redo is valid only directly after the current node; any gap ends the switch as
        // incomplete.
        if (node->getParent() != current) {
            complete = false;
            break;
        }
        // The chosen child is set before the redo so that the path leads through the node that
        // becomes current.
        if (current->getChosen() != node && current->setChosen(node))
            markStructureChanged();
        GAction* action = node->getAction();
        if (action->getState() == ActionState::kUndone && !action->redoAction()) {
            complete = false;
            break;
        }
        current = node;
        signalChange(kRedone);
    }
    // After a partial switch neither the old nor the new number need be right, so the valid flag
    // is dropped and the next query renumbers.
    if (complete)
        activeBranch = branch;
    else
        flags &= ~uint32(kBranchNumbersValid);
    postUpdateEditMenus(this);
    // The batch flag covers every single-step message above and is cleared before 1004 goes out.
    flags &= ~uint32(kBatch);
    signalChange(kBatchEnded);
    return complete;
}

bool GActionProcessor::removeInactiveBranches() {
    bool removed = false;
    for (GActionNode* node = root; node; node = node->getChosen()) {
        // Deletes one unchosen child per round until the node no longer has a children array. With
        // children X, Y, Z and Y chosen, X goes first as child 0; then Y is child 0, so Z goes as
        // child 1.
        while (node->hasChildrenArray()) {
            GActionNode* other =
                node->getChild(0) == node->getChosen() ? node->getChild(1) : node->getChild(0);
            deleteBranch(other);
            removed = true;
        }
    }
    if (removed)
        signalChange(kChanged);
    return removed;
}

bool GActionProcessor::hasBranches() {
    for (GActionProcessor* processor : getProcessors()) {
        if (processor->getBranchCount() > 1)
            return true;
    }
    return false;
}

GAction* GActionProcessor::findUndoAction(CmObjectFilter& filter, bool stopAtBranch) {
    for (GActionNode* node = current; node; node = node->getParent()) {
        if (matches(node->getAction(), filter))
            return node->getAction();
        // The branching node itself is tested before the walk stops at it.
        if (stopAtBranch && node->hasChildrenArray())
            break;
    }
    return nullptr;
}

GAction* GActionProcessor::findRedoAction(CmObjectFilter& filter, bool stopAtBranch) {
    for (GActionNode* node = current ? current->getChosen() : nullptr; node;
         node = node->getChosen()) {
        if (matches(node->getAction(), filter))
            return node->getAction();
        if (stopAtBranch && node->hasChildrenArray())
            break;
    }
    return nullptr;
}

bool GActionProcessor::undoUntil(CmObjectFilter& filter) {
    // The target is looked up first, so without a match nothing is undone and no message is sent.
    GAction* found = findUndoAction(filter, false);
    if (!found)
        return false;
    flags |= kBatch;
    bool result = true;
    while (GAction* action = getUndoAction()) {
        // Steps undone before a failure stay undone; the result is false and 1004 is still sent.
        if (!undo()) {
            result = false;
            break;
        }
        if (action == found)
            break;
    }
    flags &= ~uint32(kBatch);
    signalChange(kBatchEnded);
    return result;
}

// Undone actions ahead of the first match are redone too, since they lie on the way to it. With P,
// M1, Q, M2 waiting and M1 and M2 matching, P, M1 and Q are redone and the loop stops before M2.
bool GActionProcessor::redoUntil(CmObjectFilter& filter) {
    GAction* found = findRedoAction(filter, false);
    if (!found)
        return false;
    flags |= kBatch;
    bool result = true;
    bool passed = false;
    while (GAction* action = getRedoAction()) {
        // Tested before passed is set, otherwise the found action would end the loop before its
        // own redo.
        if (passed && matches(action, filter))
            break;
        if (action == found)
            passed = true;
        if (!redo()) {
            result = false;
            break;
        }
    }
    flags &= ~uint32(kBatch);
    signalChange(kBatchEnded);
    return result;
}

namespace {
class AcceptAll : public CmObjectFilter {
public:
    bool accept(CmObject* /*object*/) override { return true; }
};
}  // namespace

bool GActionProcessor::collectActions(CmObjectFilter& filter, CmContainer& done,
                                      CmContainer& undone) {
    done.setOwnership(CmContainer::kShares);
    undone.setOwnership(CmContainer::kShares);
    std::vector<GAction*> doneActions;
    GActionNodeIterator walk(root, GActionNodeIterator::kChosenPath);
    while (GActionNode* node = walk.next()) {
        GAction* action = node->getAction();
        if (!matches(action, filter))
            continue;
        if (action->getState() == ActionState::kDone)
            doneActions.push_back(action);
        else
            undone.add(action);
    }
    // The walk runs from the root, so done actions are gathered first and added in reverse. With A
    // and B done and C and D undone, done receives B, A and undone receives C, D.
    for (auto it = doneActions.rbegin(); it != doneActions.rend(); ++it) done.add(*it);
    return true;
}

bool GActionProcessor::collectActions(CmContainer& done, CmContainer& undone) {
    AcceptAll all;
    return collectActions(all, done, undone);
}

}  // namespace Kestrovan
