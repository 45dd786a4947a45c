// GActionNode: the links of a history tree.
#include "edit/commands/gactionnode.h"

#include <algorithm>

#include "edit/commands/gaction.h"

namespace Kestrovan {

// Keeps the links of an undo history tree. addChild and removeChild switch a node between a single
// chosen link and an array of children; unlink and moveAfter are built on them, so the redo path
// stays connected when a step is taken out or reordered. numberBranches gives the nodes the
// numbers that a walk along one branch reads later. The links are plain pointers, so a parent that
// lives on must lose its link before a child is deleted.
GActionNode::GActionNode(GAction* action) : action(action) {
    if (action) {
        action->addReference();
        action->setNode(this);
    }
}

GActionNode::~GActionNode() {
    if (action) {
        // The action may have been linked to another node since; that link is left alone.
        if (action->getNode() == this)
            action->setNode(nullptr);
        action->dropReference();
    }
}

int32 GActionNode::countChildren() const {
    if (!children.empty())
        return int32(children.size());
    return chosen ? 1 : 0;
}

GActionNode* GActionNode::getChild(int32 index) const {
    if (!children.empty())
        return index >= 0 && index < int32(children.size()) ? children[size_t(index)] : nullptr;
    return index == 0 ? chosen : nullptr;
}

bool GActionNode::addChild(GActionNode* child, bool choose, int32 index) {
    child->parent = this;
    if (!chosen) {
        chosen = child;
        return true;
    }
    // An only child is not in the array, so the chosen one is brought in before the second; the
    // index then counts both.
    if (children.empty())
        children.push_back(chosen);
    if (index >= 0 && index <= int32(children.size()))
        children.insert(children.begin() + index, child);
    else
        children.push_back(child);
    if (choose)
        chosen = child;
    return true;
}

void GActionNode::removeChild(GActionNode* child) {
    auto found = std::find(children.begin(), children.end(), child);
    if (found != children.end())
        children.erase(found);
    if (chosen == child)
        chosen = children.empty() ? nullptr : children.front();
    // The one child left is the chosen one by now, so the chosen link alone describes it and
    // countChildren answers 1.
    if (children.size() == 1)
        children.clear();
}

bool GActionNode::setChosen(GActionNode* child) {
    if (chosen == child)
        return true;
    if (!children.empty() && std::find(children.begin(), children.end(), child) == children.end())
        return false;
    chosen = child;
    return true;
}

bool GActionNode::unlink() {
    if (!parent)
        return false;
    GActionNode* former = parent;
    int32 position;
    if (former->children.empty())
        position = former->chosen == this ? 0 : -1;
    else {
        auto found = std::find(former->children.begin(), former->children.end(), this);
        position = found == former->children.end() ? -1 : int32(found - former->children.begin());
    }
    // Read before removeChild, which passes the chosen role on to another child.
    bool wasChosen = former->chosen == this;
    former->removeChild(this);
    std::vector<GActionNode*> mine;
    for (int32 j = 0; j < countChildren(); j++) mine.push_back(getChild(j));
    GActionNode* myChosen = chosen;
    // With [P, N, Q] in the parent and [X, Y] in this node N, the removal leaves [P, Q], and the
    // positions 1 and 2 turn it into [P, X, Y, Q].
    for (size_t j = 0; j < mine.size(); j++)
        former->addChild(mine[j], wasChosen && mine[j] == myChosen,
                         position < 0 ? -1 : position + int32(j));
    children.clear();
    chosen = nullptr;
    parent = nullptr;
    return true;
}

bool GActionNode::canMoveAfter(const GActionNode* other) const {
    return parent && other && other != parent && other != this && other->countChildren() <= 1;
}

bool GActionNode::moveAfter(GActionNode* other) {
    if (!canMoveAfter(other))
        return false;
    if (!unlink())
        return false;
    if (other->countChildren() == 0) {
        other->addChild(this, true);
        return true;
    }
    // unlink has left this node without children, so the follower becomes its only one. In the
    // chain A, B, C, moving C after A gives A, C, B.
    GActionNode* follower = other->chosen;
    other->removeChild(follower);
    other->addChild(this, true);
    addChild(follower, true);
    return true;
}

void GActionNode::numberBranches(int32& branchCount, int32& activeBranch) {
    struct Entry {
        GActionNode* node;
        bool first;
        bool active;
    };
    int32 counter = 0;
    activeBranch = 0;
    std::vector<Entry> stack{{this, true, true}};
    while (!stack.empty()) {
        Entry entry = stack.back();
        stack.pop_back();
        // A first child is popped right after its parent and keeps its number; the others open a
        // new one. With children [A, B] here and [C, D] below A, A and C get 0, D gets 1 and B
        // gets 2, which makes 3 branches.
        entry.node->branchNumber = entry.first ? counter : ++counter;
        if (entry.active && entry.node != this)
            activeBranch = entry.node->branchNumber;
        int32 count = entry.node->countChildren();
        for (int32 j = count - 1; j >= 0; j--) {
            GActionNode* child = entry.node->getChild(j);
            stack.push_back({child, j == 0, entry.active && child == entry.node->chosen});
        }
    }
    branchCount = counter + 1;
}

}  // namespace Kestrovan
