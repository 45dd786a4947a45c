// GActionNode: one node of an undo history tree. The root holds no action;
// every other node holds one action (with a reference) and knows its parent
// and its children. The chosen child is the one on the redo path; a node
// keeps an array of its children only while it has two or more (the chosen
// one among them, in insertion order), so the common history without
// branches is a plain chain. Nodes are not counted: the processor creates
// and deletes them, and deleting a node never deletes its children.
#pragma once

#include <vector>

#include "base/ftypes.h"

namespace Kestrovan {

class GAction;

// The read side of a history node.
class IActionNode {
public:
    virtual GAction* getAction() const = 0;
    virtual int32 countChildren() const = 0;
    virtual class GActionNode* getChild(int32 index) const = 0;

protected:
    ~IActionNode() = default;
};

class GActionNode : public IActionNode {
public:
    // Holds a reference to the action and links it to the node.
    explicit GActionNode(GAction* action = nullptr);
    // Unlinks and releases the action; the children stay.
    virtual ~GActionNode();

    GActionNode(const GActionNode&) = delete;
    GActionNode& operator=(const GActionNode&) = delete;

    GAction* getAction() const override { return action; }
    int32 countChildren() const override;
    GActionNode* getChild(int32 index) const override;
    GActionNode* getParent() const { return parent; }
    GActionNode* getChosen() const { return chosen; }
    // Whether the node keeps a children array (two or more children).
    bool hasChildrenArray() const { return !children.empty(); }
    int32 getBranchNumber() const { return branchNumber; }
    void setBranchNumber(int32 number) { branchNumber = number; }

    // The child's parent becomes this node. Without a chosen child it becomes
    // the chosen one; otherwise it goes to index (0..count, else the end) and
    // with choose it becomes chosen. True.
    bool addChild(GActionNode* child, bool choose, int32 index = -1);
    // Removes the child; a removed chosen child gives way to the first one
    // left. The child keeps its own links.
    void removeChild(GActionNode* child);
    // True when it already is chosen; false when the array lacks it.
    bool setChosen(GActionNode* child);
    // Takes the node out of the tree; its children take its place in the
    // parent, its chosen child continuing the redo path when the node was
    // the chosen one. False without parent.
    bool unlink();
    // Moves the node to directly after other (other's single child follows
    // the node). False, nothing moved, when the node has no parent, other is
    // null, the node itself or its parent, or has more than one child.
    bool moveAfter(GActionNode* other);
    // Whether moveAfter (other) would move the node.
    bool canMoveAfter(const GActionNode* other) const;
    // Numbers the subtree as the processor numbers the whole tree (this node
    // gets 0) and reports the count of branches and the active branch.
    void numberBranches(int32& branchCount, int32& activeBranch);

private:
    GAction* action;
    GActionNode* parent = nullptr;
    GActionNode* chosen = nullptr;
    std::vector<GActionNode*> children;
    int32 branchNumber = 0;
};

}  // namespace Kestrovan
