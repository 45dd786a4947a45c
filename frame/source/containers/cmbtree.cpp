#include "containers/cmbtree.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace Kestrovan {

// --- CmBTreeNode --------------------------------------------------------------

// The two searches are defined inline here, ahead of the walks down the tree
// that call them once a level.

inline int32 CmBTreeNode::findPosition(const CmObject* object) const {
    if (!object)
        return -1;
    // The first item greater than the object, halving the range.
    int32 low = 0;
    int32 high = count;
    CmObject* const* slots = items;
    while (low < high) {
        int32 middle = (low + high) / 2;
        if (object->compare(slots[middle]) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

inline int32 CmBTreeNode::search(const CmObject* object, int32& position) const {
    // The first item not less than the object, halving the range; the test
    // that last narrowed the range from above tells whether it is equal.
    int32 low = 0;
    int32 high = count;
    CmObject* const* slots = items;
    bool equalAtHigh = false;
    while (low < high) {
        int32 middle = (low + high) / 2;
        int32 order = object->compare(slots[middle]);
        if (order > 0) {
            low = middle + 1;
        } else {
            high = middle;
            equalAtHigh = order == 0;
        }
    }
    position = low;
    return low < count && equalAtHigh ? low : -1;
}

int32 CmBTreeNode::indexOfChild(const CmBTreeNode* child) const {
    for (int32 i = 0; i <= count; i++) {
        if (children[i] == child)
            return i;
    }
    return -1;
}

// The moves pass each slot's content on to the next slot: a node holds a
// few items, too few for a call to copy them.

void CmBTreeNode::insertAt(int32 index, CmObject* item, CmBTreeNode* rightChild) {
    CmObject* carriedItem = item;
    CmBTreeNode* carriedChild = rightChild;
    for (int32 i = index; i <= count; i++) {
        std::swap(carriedItem, items[i]);
        std::swap(carriedChild, children[i + 1]);
    }
    count++;
    if (rightChild)
        rightChild->parent = this;
}

void CmBTreeNode::removeAt(int32 index) {
    CmObject* carriedItem = nullptr;
    CmBTreeNode* carriedChild = nullptr;
    for (int32 i = count - 1; i >= index; i--) {
        std::swap(carriedItem, items[i]);
        std::swap(carriedChild, children[i + 1]);
    }
    count--;
}

void CmBTreeNode::adopt(int32 index, CmBTreeNode* child) {
    children[index] = child;
    if (child)
        child->parent = this;
}

// --- CmBTreeNodePool ----------------------------------------------------------

namespace {

// The pool keeps its blocks on two chains linked both ways and ended by null
// (every block; the blocks with nodes to take), each through its own pair
// of fields of the block.
template <class Block>
void linkFirst(Block*& head, Block* block, Block* Block::*next, Block* Block::*previous) {
    block->*previous = nullptr;
    block->*next = head;
    if (head)
        head->*previous = block;
    head = block;
}

template <class Block>
void unlink(Block*& head, Block* block, Block* Block::*next, Block* Block::*previous) {
    if (block->*previous)
        block->*previous->*next = block->*next;
    else
        head = block->*next;
    if (block->*next)
        block->*next->*previous = block->*previous;
}

}  // namespace

bool CmBTreeNodePool::addBlock(int32 order) {
    // Blocks double up to this many bytes, or one node when a node is larger.
    constexpr size_t kMostBlockBytes = 64 * 1024;
    if (!blocks)
        nodeBytes = sizeof(CmBTreeNode) + (2 * size_t(order) + 1) * sizeof(void*);
    size_t n = std::max<size_t>(1, std::min(size_t(nextBlockNodes), kMostBlockBytes / nodeBytes));
    const size_t bytes = sizeof(Block) + n * nodeBytes;
    auto* block = static_cast<Block*>(std::malloc(bytes));
    if (!block)
        return false;
    if (size_t(nextBlockNodes) == n)
        nextBlockNodes *= 2;
    linkFirst(blocks, block, &Block::next, &Block::previous);
    blockCount++;
    blockBytes += bytes;
    // The first node is taken first.
    block->freeNodes = nullptr;
    block->nodeCount = int32(n);
    block->freeCount = int32(n);
    auto* first = reinterpret_cast<char*>(block + 1);
    for (size_t i = n; i-- > 0;) {
        auto* node = new (first + i * nodeBytes) CmBTreeNode;
        node->slot = int32(i);
        node->parent = block->freeNodes;
        block->freeNodes = node;
    }
    freeCount += int32(n);
    openBlock(block);
    return true;
}

CmBTreeNodePool::Block* CmBTreeNodePool::blockOf(CmBTreeNode* node) const {
    return reinterpret_cast<Block*>(reinterpret_cast<char*>(node) -
                                    size_t(node->slot) * nodeBytes) -
           1;
}

void CmBTreeNodePool::openBlock(Block* block) {
    linkFirst(openBlocks, block, &Block::nextOpen, &Block::previousOpen);
}

void CmBTreeNodePool::closeBlock(Block* block) {
    unlink(openBlocks, block, &Block::nextOpen, &Block::previousOpen);
}

void CmBTreeNodePool::releaseBlock(Block* block) {
    closeBlock(block);
    unlink(blocks, block, &Block::next, &Block::previous);
    freeCount -= block->nodeCount;
    blockCount--;
    blockBytes -= sizeof(Block) + size_t(block->nodeCount) * nodeBytes;
    std::free(block);
}

bool CmBTreeNodePool::reserve(int32 order, int32 n) {
    while (freeCount < n) {
        if (!addBlock(order))
            return false;
    }
    return true;
}

CmBTreeNode* CmBTreeNodePool::takeReserved(int32 order) {
    Block* block = openBlocks;
    if (block == spare && block->nextOpen)
        block = block->nextOpen;
    if (block == spare)
        spare = nullptr;
    CmBTreeNode* node = block->freeNodes;
    block->freeNodes = node->parent;
    if (--block->freeCount == 0)
        closeBlock(block);
    freeCount--;
    // The node's two arrays follow it.
    node->count = 0;
    node->parent = nullptr;
    node->items = reinterpret_cast<CmObject**>(node + 1);
    node->children = reinterpret_cast<CmBTreeNode**>(node->items + order);
    std::fill(node->items, node->items + order, nullptr);
    std::fill(node->children, node->children + order + 1, nullptr);
    return node;
}

void CmBTreeNodePool::give(CmBTreeNode* node) {
    Block* block = blockOf(node);
    node->parent = block->freeNodes;
    block->freeNodes = node;
    freeCount++;
    if (block->freeCount++ == 0)
        openBlock(block);
    if (block->freeCount < block->nodeCount || block == spare)
        return;
    // No node of the block is in use: one such block stays, the larger.
    if (spare && spare->nodeCount > block->nodeCount) {
        releaseBlock(block);
        return;
    }
    if (spare)
        releaseBlock(spare);
    spare = block;
}

CmBTreeNodePool::Block* CmBTreeNodePool::takeBlocks() {
    Block* held = blocks;
    blocks = nullptr;
    openBlocks = nullptr;
    spare = nullptr;
    freeCount = 0;
    nextBlockNodes = 8;
    blockCount = 0;
    blockBytes = 0;
    return held;
}

void CmBTreeNodePool::freeBlocks(Block* chain) {
    while (chain) {
        Block* next = chain->next;
        std::free(chain);
        chain = next;
    }
}

// --- CmBTree ------------------------------------------------------------------

MetaClass CmBTree::metaClass("CmBTree", &CmBTree::create, nullptr, &CmContainer::metaClass);

CmBTree::CmBTree(int32 order) : order(std::max(order, int32(3))), root(nullptr) {}

CmBTree::CmBTree(const CmBTree& other) : CmBTree(other.order) {
    copyFrom(other);
}

CmBTree::CmBTree(const CmContainer& other) : CmBTree(3) {
    copyFrom(other);
}

CmBTree::~CmBTree() {
    CmBTree::removeAll();
}

CmBTree& CmBTree::operator=(const CmBTree& other) {
    if (&other != this) {
        removeAll();
        order = other.order;
        copyFrom(other);
    }
    return *this;
}

CmBTree* CmBTree::clone() const {
    return new CmBTree(*this);
}

FObject* CmBTree::create() {
    return new CmBTree(3);
}

bool CmBTree::add(CmObject* element) {
    if (!element)
        return false;
    if (!root) {
        root = nodes.take(order);
        if (!root)
            return false;
        root->insertAt(0, element, nullptr);
    } else {
        CmBTreeNode* node = findLeaf(element);
        // Every full node from the leaf up splits, and a full root needs a
        // new root above it. The nodes for that are made ready first, so
        // that a failed allocation changes nothing.
        int32 needed = 0;
        CmBTreeNode* up = node;
        for (; up && up->count == order - 1; up = up->parent) needed++;
        if (!up)
            needed++;
        if (needed > 0 && !nodes.reserve(order, needed))
            return false;

        node->insertAt(node->findPosition(element), element, nullptr);
        while (node->count == order) {
            CmBTreeNode* sibling = nodes.takeReserved(order);
            CmObject* median = splitNode(node, sibling);
            CmBTreeNode* parent = node->parent;
            if (!parent) {
                root = nodes.takeReserved(order);
                root->adopt(0, node);
                root->insertAt(0, median, sibling);
                break;
            }
            // The median goes in just behind the node it came from. Placing
            // it by its position among the parent's items would put it, with
            // the new node, behind a parent item equal to it, out of order
            // with the children between the two.
            parent->insertAt(parent->indexOfChild(node), median, sibling);
            node = parent;
        }
    }
    retainElement(element);
    size++;
    return true;
}

CmObject* CmBTree::splitNode(CmBTreeNode* node, CmBTreeNode* sibling) {
    int32 middle = order / 2;
    CmObject* median = node->items[middle];
    sibling->parent = node->parent;
    for (int32 i = middle + 1; i < order; i++) {
        sibling->items[sibling->count++] = node->items[i];
        node->items[i] = nullptr;
    }
    for (int32 i = middle + 1; i <= order; i++) {
        sibling->adopt(i - middle - 1, node->children[i]);
        node->children[i] = nullptr;
    }
    node->items[middle] = nullptr;
    node->count = middle;
    return median;
}

CmBTreeNode* CmBTree::findLeaf(const CmObject* object) const {
    if (!object)
        return nullptr;
    CmBTreeNode* node = root;
    while (node && !node->isLeaf()) node = node->children[node->findPosition(object)];
    return node;
}

CmBTreeNode* CmBTree::findNodeOfEqual(const CmObject* object, int32& index) const {
    if (!object)
        return nullptr;
    for (CmBTreeNode* node = root; node;) {
        int32 position = 0;
        index = node->search(object, position);
        if (index >= 0)
            return node;
        node = node->children[position];
    }
    return nullptr;
}

CmBTreeNode* CmBTree::findNodeOfPointer(const CmObject* element, int32& index) const {
    return element ? findPointerBelow(root, element, index) : nullptr;
}

CmBTreeNode* CmBTree::findPointerBelow(CmBTreeNode* node, const CmObject* element,
                                       int32& index) const {
    if (!node)
        return nullptr;
    for (int32 i = 0; i < node->count; i++) {
        if (node->items[i] == element) {
            index = i;
            return node;
        }
    }
    // The position rule leads right of the items equal to the element, but an
    // element added before them sits left of them: every child next to an
    // equal item may hold it.
    int32 high = node->findPosition(element);
    int32 low = high;
    while (low > 0 && element->compare(node->items[low - 1]) == 0) low--;
    for (int32 c = low; c <= high; c++) {
        if (CmBTreeNode* found = findPointerBelow(node->children[c], element, index))
            return found;
    }
    return nullptr;
}

void CmBTree::removeFromNode(CmBTreeNode* node, int32 index) {
    // The element is released once the tree holds together again, in case
    // the release reaches back into it.
    CmObject* element = node->items[index];
    size--;
    if (!node->isLeaf()) {
        // The in-order successor takes the place; its leaf loses it.
        CmBTreeNode* leaf = node->children[index + 1];
        while (!leaf->isLeaf()) leaf = leaf->children[0];
        node->items[index] = leaf->items[0];
        node = leaf;
        index = 0;
    }
    node->removeAt(index);

    const int32 minimum = (order - 1) / 2;
    while (node != root && node->count < minimum) {
        CmBTreeNode* parent = node->parent;
        int32 i = parent->indexOfChild(node);
        if (i < parent->count) {
            CmBTreeNode* right = parent->children[i + 1];
            if (right->count > minimum) {
                // Borrow from the right: the separator comes down, the
                // sibling's first item goes up.
                node->items[node->count] = parent->items[i];
                node->count++;
                node->adopt(node->count, right->children[0]);
                parent->items[i] = right->items[0];
                right->children[0] = right->children[1];
                right->removeAt(0);
                break;
            }
            mergeWithRight(parent, i);
        } else {
            CmBTreeNode* left = parent->children[i - 1];
            if (left->count > minimum) {
                // Borrow from the left: the separator comes down in front,
                // the sibling's last item goes up.
                node->insertAt(0, parent->items[i - 1], node->children[0]);
                node->adopt(0, left->children[left->count]);
                parent->items[i - 1] = left->items[left->count - 1];
                left->children[left->count] = nullptr;
                left->count--;
                left->items[left->count] = nullptr;
                break;
            }
            mergeWithRight(parent, i - 1);
        }
        node = parent;
    }
    if (node == root && root->count == 0) {
        root = node->children[0];
        if (root) {
            root->parent = nullptr;
            nodes.give(node);
        } else {
            // The last node: the pool gives its blocks back.
            CmBTreeNodePool::freeBlocks(nodes.takeBlocks());
        }
    }
    releaseElement(element);
}

void CmBTree::mergeWithRight(CmBTreeNode* parent, int32 index) {
    CmBTreeNode* node = parent->children[index];
    CmBTreeNode* right = parent->children[index + 1];
    node->items[node->count] = parent->items[index];
    node->count++;
    for (int32 i = 0; i < right->count; i++) node->items[node->count + i] = right->items[i];
    for (int32 i = 0; i <= right->count; i++) node->adopt(node->count + i, right->children[i]);
    node->count += right->count;
    parent->removeAt(index);
    nodes.give(right);
}

bool CmBTree::remove(CmObject* object) {
    int32 index = 0;
    CmBTreeNode* node = findNodeOfEqual(object, index);
    if (!node)
        return false;
    removeItem(node, index);
    return true;
}

bool CmBTree::removeAt(int32 index) {
    return removeIdentical(at(index));
}

bool CmBTree::removeAtIterator(CmIterator* iterator) {
    return iterator && removeIdentical(iterator->current());
}

bool CmBTree::removeIdentical(const CmObject* element) {
    int32 index = 0;
    CmBTreeNode* node = findNodeOfPointer(element, index);
    if (!node)
        return false;
    removeItem(node, index);
    return true;
}

void CmBTree::removeItem(CmBTreeNode* node, int32 index) {
    removeFromNode(node, index);
}

void CmBTree::removeAll() {
    // The tree is empty before any element is released, in case a release
    // reaches back into it; nodes it then takes come from new blocks.
    CmBTreeNode* node = root;
    root = nullptr;
    size = 0;
    CmBTreeNodePool::Block* held = nodes.takeBlocks();
    if (node && releasesElements())
        releaseBelow(node);
    CmBTreeNodePool::freeBlocks(held);
}

void CmBTree::releaseBelow(CmBTreeNode* node) {
    for (int32 i = 0; i < node->count; i++) {
        releaseElement(node->items[i]);
        if (node->children[i])
            releaseBelow(node->children[i]);
    }
    if (node->children[node->count])
        releaseBelow(node->children[node->count]);
}

CmObject* CmBTree::findEqual(const CmObject* object) const {
    int32 index = 0;
    CmBTreeNode* node = findNodeOfEqual(object, index);
    return node ? node->items[index] : nullptr;
}

bool CmBTree::containsEqual(const CmObject* object) const {
    int32 index = 0;
    return findNodeOfEqual(object, index) != nullptr;
}

int32 CmBTree::countEqual(const CmObject* object) const {
    return object && root ? countEqualBelow(root, object) : 0;
}

int32 CmBTree::countEqualBelow(const CmBTreeNode* node, const CmObject* object) {
    int32 equal = 0;
    for (int32 i = 0; i <= node->count; i++) {
        if (node->children[i])
            equal += countEqualBelow(node->children[i], object);
        if (i < node->count && object->compare(node->items[i]) == 0)
            equal++;
    }
    return equal;
}

CmIterator* CmBTree::newIterator() const {
    return new CmBTreeIterator(this);
}

// --- CmBTreeIterator ----------------------------------------------------------

CmBTreeIterator::CmBTreeIterator(const CmBTree* tree) : tree(tree), node(nullptr), position(0) {
    first();
}

bool CmBTreeIterator::done() const {
    return node == nullptr;
}

CmObject* CmBTreeIterator::current() const {
    return node ? node->items[position] : nullptr;
}

void CmBTreeIterator::first() {
    node = tree->getRoot();
    while (node && !node->isLeaf()) node = node->children[0];
    position = 0;
}

void CmBTreeIterator::last() {
    node = tree->getRoot();
    while (node && !node->isLeaf()) node = node->children[node->count];
    position = node ? node->count - 1 : 0;
}

CmObject* CmBTreeIterator::next() {
    if (!node)
        return nullptr;
    CmObject* element = node->items[position];
    if (const CmBTreeNode* child = node->children[position + 1]) {
        node = child;
        while (!node->isLeaf()) node = node->children[0];
        position = 0;
    } else if (position < node->count - 1) {
        position++;
    } else {
        // Up past every ancestor of which this subtree is the last child.
        for (;;) {
            const CmBTreeNode* parent = node->parent;
            int32 index = parent ? parent->indexOfChild(node) : 0;
            node = parent;
            if (!parent || index < parent->count) {
                position = index;
                break;
            }
        }
    }
    return element;
}

CmObject* CmBTreeIterator::previous() {
    if (!node)
        return nullptr;
    CmObject* element = node->items[position];
    if (const CmBTreeNode* child = node->children[position]) {
        node = child;
        while (!node->isLeaf()) node = node->children[node->count];
        position = node->count - 1;
    } else if (position >= 1) {
        position--;
    } else {
        // Up past every ancestor of which this subtree is the first child.
        for (;;) {
            const CmBTreeNode* parent = node->parent;
            int32 index = parent ? parent->indexOfChild(node) : 0;
            node = parent;
            if (!parent || index > 0) {
                position = index - 1;
                break;
            }
        }
    }
    return element;
}

}  // namespace Kestrovan
