/*
 * Checks a CmBTree in two stages and draws it as text. The checker first walks the nodes
 * recursively, testing each one and gathering node count, leaf depth and in-order items; the tests
 * of blocks, size, overall order and iterator then compare the tree against what that walk
 * gathered, so the walk has to come first. The first fault ends the check as a message, and an
 * empty message means success. The drawing tests nothing and relies on the child slots ending in
 * null.
 */
#include "support/btreeinvariants.h"

#include <memory>
#include <sstream>

#include "support/countedobject.h"

namespace KestrovanTest {

using Kestrovan::CmBTree;
using Kestrovan::CmBTreeNode;
using Kestrovan::CmIterator;
using Kestrovan::CmObject;

namespace {

// Good for one check only: the node count, leaf depth and sequence build up during the walk and
// are never reset.
class Checker {
public:
    explicit Checker(const CmBTree& tree) : tree(tree), order(tree.getOrder()) {}

    // An empty string when the tree holds, else the first fault found.
    std::string check() {
        const CmBTreeNode* root = tree.getRoot();
        if (root) {
            if (root->parent)
                return "the root has a parent";
            if (!node(root, 0))
                return fault.str();
        }
        // Every block of nodes the tree holds has a node in use, but for one
        // kept for growth; an empty tree holds none.
        if (tree.countNodeBlocks() > (root ? nodes + 1 : 0)) {
            said() << "the tree holds " << tree.countNodeBlocks() << " blocks for " << nodes
                   << " nodes";
            return fault.str();
        }
        if (static_cast<int32>(sequence.size()) != tree.getCount()) {
            said() << "the nodes hold " << sequence.size() << " items, the size is "
                   << tree.getCount();
            return fault.str();
        }
        // The node walk compares neighbours only within one node; this also catches an item out of
        // order against its parent or a neighbouring subtree.
        for (size_t i = 1; i < sequence.size(); i++) {
            if (sequence[i]->compare(sequence[i - 1]) < 0) {
                said() << "the in-order sequence decreases at " << i;
                return fault.str();
            }
        }
        std::vector<CmObject*> walked;
        std::unique_ptr<CmIterator> iterator(tree.newIterator());
        while (!iterator->done()) walked.push_back(iterator->next());
        // Compares pointers, not values, so items that compare equal must also come in the same
        // order as in the nodes.
        if (walked != sequence)
            return "the forward walk differs from the in-order sequence";
        walked.clear();
        // Each item goes in at the front, so a correct backward walk ends up in ascending order.
        iterator->last();
        while (!iterator->done()) walked.insert(walked.begin(), iterator->previous());
        if (walked != sequence)
            return "the backward walk differs from the in-order sequence";
        return {};
    }

private:
    std::ostringstream& said() {
        fault.str({});
        return fault;
    }

    bool node(const CmBTreeNode* n, int32 depth) {
        nodes++;
        // Order 5 gives 2 to 4 items per node, order 4 gives 1 to 3; the root may go down to 1 but
        // not to 0.
        const int32 minimum = (order - 1) / 2;
        if (n->count < (n == tree.getRoot() ? 1 : minimum) || n->count > order - 1) {
            said() << "a node at depth " << depth << " holds " << n->count << " items";
            return false;
        }
        // Runs before the items are compared, so that no null item is dereferenced below.
        for (int32 i = 0; i < order; i++) {
            if ((n->items[i] != nullptr) != (i < n->count)) {
                said() << "item slot " << i << " of a node of " << n->count << " items";
                return false;
            }
        }
        for (int32 i = 1; i < n->count; i++) {
            if (n->items[i]->compare(n->items[i - 1]) < 0) {
                said() << "items " << i - 1 << " and " << i << " of a node descend";
                return false;
            }
        }
        // The first child slot alone decides; the loop then holds every other slot to that
        // decision.
        bool leaf = n->children[0] == nullptr;
        for (int32 i = 0; i <= order; i++) {
            bool expected = !leaf && i <= n->count;
            if ((n->children[i] != nullptr) != expected) {
                said() << "child slot " << i << " of a node of " << n->count << " items";
                return false;
            }
            if (expected && n->children[i]->parent != n) {
                said() << "child " << i << " at depth " << depth + 1 << " names another parent";
                return false;
            }
        }
        if (leaf) {
            // The first leaf reached, the leftmost, sets the depth for the rest.
            if (leafDepth < 0)
                leafDepth = depth;
            if (depth != leafDepth) {
                said() << "leaves at depths " << leafDepth << " and " << depth;
                return false;
            }
        }
        // Child i comes before item i; the last pass, at i == count, has only a child to visit.
        for (int32 i = 0; i <= n->count; i++) {
            if (!leaf && !node(n->children[i], depth + 1))
                return false;
            if (i < n->count)
                sequence.push_back(n->items[i]);
        }
        return true;
    }

    const CmBTree& tree;
    const int32 order;
    int32 leafDepth = -1;
    int32 nodes = 0;
    std::vector<CmObject*> sequence;
    std::ostringstream fault;
};

void drawLevel(const CmBTreeNode* n, size_t depth, const ItemName& name,
               std::vector<std::string>& levels) {
    if (levels.size() <= depth)
        levels.resize(depth + 1);
    std::string& level = levels[depth];
    level += level.empty() ? "[" : " [";
    for (int32 i = 0; i < n->count; i++) {
        if (i > 0)
            level += ",";
        level += name ? name(n->items[i]) : std::to_string(valueOf(n->items[i]));
    }
    level += "]";
    // Deeper calls may resize levels and leave the reference level dangling, so this node's text
    // is finished before them.
    for (int32 i = 0; i <= n->count && n->children[i]; i++)
        drawLevel(n->children[i], depth + 1, name, levels);
}

}  // namespace

::testing::AssertionResult btreeHolds(const CmBTree& tree) {
    std::string fault = Checker(tree).check();
    if (fault.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fault;
}

std::vector<std::string> btreeLevels(const CmBTree& tree, const ItemName& name) {
    std::vector<std::string> levels;
    if (tree.getRoot())
        drawLevel(tree.getRoot(), 0, name, levels);
    return levels;
}

}  // namespace KestrovanTest
