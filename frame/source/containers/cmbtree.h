// CmBTree: the sorted container of CmObject pointers. Elements stay in
// ascending order of their compare in a B-tree of a fixed order, so that
// insertion, search and removal walk one path from the root to a leaf and
// iteration visits the elements in sorted order. Equal elements (compare 0)
// are all kept, each behind those added before it.
#pragma once

#include "containers/cmcontainer.h"

namespace Kestrovan {

class CmBTree;
class CmBTreeIterator;

// A node of a tree of order m: up to m - 1 items in ascending order and, in an
// inner node, count + 1 children. Both arrays come in one block with the node,
// sized for the tree's order, and slots beyond the count are null. The tree
// alone changes nodes; the fields are readable so that the shape can be
// inspected.
struct CmBTreeNode {
    int32 count;
    int32 slot;              // the node's place in the pool's block that holds it
    CmBTreeNode* parent;     // null for the root
    CmObject** items;        // order slots
    CmBTreeNode** children;  // order + 1 slots

    bool isLeaf() const { return children[0] == nullptr; }

private:
    friend class CmBTree;
    friend class CmBTreeIterator;

    // Where the object goes among the items: just behind the last item that
    // is not greater than it (each test is object->compare(item)); -1 for
    // null.
    int32 findPosition(const CmObject* object) const;
    // The first item that compares 0 with the object, or -1; position is
    // where a search for it goes on below this node (the child right of the
    // items less than it). The object must not be null.
    int32 search(const CmObject* object, int32& position) const;
    // The index of that very child, or -1.
    int32 indexOfChild(const CmBTreeNode* child) const;

    // Puts the item at index, with child on its right, moving the items and
    // children from there one place to the right.
    void insertAt(int32 index, CmObject* item, CmBTreeNode* rightChild);
    // Takes out the item at index and the child on its right, moving the
    // later ones one place to the left.
    void removeAt(int32 index);
    // Sets the child at index and makes this node its parent.
    void adopt(int32 index, CmBTreeNode* child);
};

// The nodes of one tree, carved from blocks: a tree splits and merges nodes
// without going to the heap for each. Each block chains its own nodes that
// wait for the next take (by their parent field) and counts them; a block
// whose nodes are all given back goes back to the heap, but for one such
// block the pool keeps for the next growth, so that a tree that grew large
// and shrank holds little more than the blocks of its nodes. Nodes are taken
// first from the block that last came to have one to spare, from the kept
// empty block last.
class CmBTreeNodePool {
public:
    // The head of each block; its nodes follow it.
    struct Block {
        Block* next;  // every block of the pool
        Block* previous;
        Block* nextOpen;  // the blocks with nodes to take
        Block* previousOpen;
        CmBTreeNode* freeNodes;
        int32 nodeCount;
        int32 freeCount;
    };

    CmBTreeNodePool() = default;
    ~CmBTreeNodePool() { freeBlocks(takeBlocks()); }
    CmBTreeNodePool(const CmBTreeNodePool&) = delete;
    CmBTreeNodePool& operator=(const CmBTreeNodePool&) = delete;

    // An empty node for a tree of that order (every slot null, no parent);
    // null when no block can be had. A pool serves one order until it is
    // emptied.
    CmBTreeNode* take(int32 order) { return reserve(order, 1) ? takeReserved(order) : nullptr; }
    // Whether n nodes are ready to be taken, blocks being added for them;
    // false when a block cannot be had.
    bool reserve(int32 order, int32 n);
    // A node that reserve made ready.
    CmBTreeNode* takeReserved(int32 order);
    // A node taken from this pool that the tree no longer uses.
    void give(CmBTreeNode* node);

    // Hands every block over to the caller (chained by next) and leaves the
    // pool empty: nodes taken from now on come from new blocks. The caller
    // frees them with freeBlocks.
    Block* takeBlocks();
    static void freeBlocks(Block* chain);

    int32 countBlocks() const { return blockCount; }
    size_t heldBytes() const { return blockBytes; }

private:
    bool addBlock(int32 order);
    Block* blockOf(CmBTreeNode* node) const;
    // Puts the block first among those with nodes to take, or takes it out.
    void openBlock(Block* block);
    void closeBlock(Block* block);
    // Frees a block whose nodes are all given back.
    void releaseBlock(Block* block);

    Block* blocks = nullptr;
    Block* openBlocks = nullptr;
    // The one block without a node in use kept for the next growth, or null.
    Block* spare = nullptr;
    int32 freeCount = 0;
    int32 nextBlockNodes = 8;
    int32 blockCount = 0;
    size_t blockBytes = 0;
    size_t nodeBytes = 0;
};

class CmBTree : public CmContainer {
    CMCLASS(CmBTree, CmContainer)

public:
    // An empty tree in mode 0; orders below 3 become 3.
    explicit CmBTree(int32 order = 3);
    // An empty tree of the other's order, then copyFrom (other).
    CmBTree(const CmBTree& other);
    // An empty tree of order 3, then copyFrom (other).
    explicit CmBTree(const CmContainer& other);
    ~CmBTree() override;

    // removeAll, the other's order, then copyFrom (other).
    CmBTree& operator=(const CmBTree& other);

    CmBTree* clone() const override;
    // An empty tree of order 3.
    static FObject* create();

    int32 getOrder() const { return order; }
    // The root node, null when the tree is empty.
    const CmBTreeNode* getRoot() const { return root; }
    // The memory blocks the nodes are carved from, and their bytes.
    int32 countNodeBlocks() const { return nodes.countBlocks(); }
    size_t getNodeBytes() const { return nodes.heldBytes(); }

    // Inserts at the element's sorted place, behind any equal elements; null
    // is refused. False, with nothing changed, when no node can be had.
    bool add(CmObject* element) override;
    // Removes the first element on the search path that compares 0 with the
    // object.
    bool remove(CmObject* object) override;
    // Removes that very pointer, the iterator's current element; the iterator
    // must be moved with first or last (or deleted) before any other use.
    bool removeAtIterator(CmIterator* iterator) override;
    // Removes that very pointer, the element at index in ascending order.
    bool removeAt(int32 index) override;
    // Frees every node and releases every element; order and mode stay.
    void removeAll() override;

    // These ask the given object: object->compare(element) == 0.
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    // Over the whole tree.
    int32 countEqual(const CmObject* object) const override;

    // A new iterator on the smallest element.
    CmIterator* newIterator() const override;

protected:
    // The leaf into which the object would be inserted; null when the tree
    // is empty or the object null.
    CmBTreeNode* findLeaf(const CmObject* object) const;
    // The node of the first equal item on the search path and its index; null
    // when there is none.
    CmBTreeNode* findNodeOfEqual(const CmObject* object, int32& index) const;
    // The node holding that very pointer and its index, or null.
    CmBTreeNode* findNodeOfPointer(const CmObject* element, int32& index) const;
    // Moves the items behind the median, and the children right of it, into
    // sibling, a new node with the same parent; answers the median, which
    // leaves node.
    CmObject* splitNode(CmBTreeNode* node, CmBTreeNode* sibling);
    // Removes the item at index (releasing it) and rebalances.
    void removeFromNode(CmBTreeNode* node, int32 index);
    // Every removal of an element goes through here: removeFromNode. A tree
    // whose elements hold references of their own releases those as well.
    virtual void removeItem(CmBTreeNode* node, int32 index);
    // Releases the items of the node and of every node below it.
    void releaseBelow(CmBTreeNode* node);

    int32 order;
    CmBTreeNode* root;

private:
    // Removes that very pointer; false when the tree lacks it.
    bool removeIdentical(const CmObject* element);
    // Joins node, the separator at index of their parent and the parent's
    // next child into node; the parent loses both.
    void mergeWithRight(CmBTreeNode* parent, int32 index);

    CmBTreeNodePool nodes;
    // The node under node at the search path of the pointer, or null.
    CmBTreeNode* findPointerBelow(CmBTreeNode* node, const CmObject* element, int32& index) const;
    static int32 countEqualBelow(const CmBTreeNode* node, const CmObject* object);
};

// Walks a tree in ascending order. Holds the tree (no reference), the current
// node (null when done) and the position of the current item in it.
class CmBTreeIterator : public CmIterator {
public:
    // Stands on the smallest element.
    explicit CmBTreeIterator(const CmBTree* tree);

    bool done() const override;
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override;
    void last() override;

private:
    const CmBTree* tree;
    const CmBTreeNode* node;
    int32 position;
};

}  // namespace Kestrovan
