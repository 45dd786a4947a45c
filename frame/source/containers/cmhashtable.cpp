/*
 * Keeps element pointers in an array of singly linked chains, the element's hash choosing the
 * chain, and draws the chain nodes from a pool of malloc blocks. Adding and looking up go through
 * bucketOf, whose answer depends on both size and hashFunction, so rehash redistributes the nodes
 * when size changes under stored elements. Positions and iterators run bucket by bucket, then in
 * chain order, and a rehash may change that order. References are taken in appendTo and dropped in
 * unlinkFrom and removeAll, as the container's mode asks.
 */
#include "containers/cmhashtable.h"

#include <cstdlib>
#include <limits>
#include <new>

#include "base/tnodechain.h"

namespace Kestrovan {

// --- CmHashBucket -------------------------------------------------------------

CmObject* CmHashBucket::findEqual(const CmObject* object) const {
    for (Node* node = head; node; node = node->next) {
        // The stored element is asked about the given one, not the reverse; the first to accept in
        // chain order wins.
        if (node->element->isEqual(object))
            return node->element;
    }
    return nullptr;
}

bool CmHashBucket::containsIdentical(const CmObject* element) const {
    for (Node* node = head; node; node = node->next) {
        if (node->element == element)
            return true;
    }
    return false;
}

// --- CmHashNodePool -----------------------------------------------------------

bool CmHashNodePool::addBlock() {
    // Blocks double up to this many nodes.
    constexpr int32 kMostBlockNodes = 1024;
    int32 n = nextBlockNodes;
    // One allocation holds the block header and its n nodes. On failure the pool, including the
    // next block size, is unchanged.
    auto* block =
        static_cast<Block*>(std::malloc(sizeof(Block) + sizeof(CmHashBucket::Node) * size_t(n)));
    if (!block)
        return false;
    // After takeBlocks the sizes run 8, 16, 32 and so on to 1024, and stay there.
    if (nextBlockNodes < kMostBlockNodes)
        nextBlockNodes *= 2;
    block->next = blocks;
    block->nodes = n;
    blocks = block;
    // The first node is taken first.
    CmHashBucket::Node* node = nodesOf(block);
    for (int32 i = n - 1; i >= 0; i--) give(&node[i]);
    return true;
}

// Hands the blocks to the caller, who must pass them to freeBlocks. The list is reversed on the
// way: blocks linked C, B, A come out as A, B, C.
CmHashNodePool::Block* CmHashNodePool::takeBlocks() {
    Block* oldestFirst = nullptr;
    while (blocks) {
        Block* next = blocks->next;
        blocks->next = oldestFirst;
        oldestFirst = blocks;
        blocks = next;
    }
    // The free nodes lie inside the blocks being given away, so the free list must go with them.
    freeNodes = nullptr;
    nextBlockNodes = 8;
    return oldestFirst;
}

void CmHashNodePool::freeBlocks(Block* chain) {
    while (chain) {
        // The link lies in the memory about to be freed, so it is read first.
        Block* next = chain->next;
        std::free(chain);
        chain = next;
    }
}

// --- CmHashTable --------------------------------------------------------------

MetaClass CmHashTable::metaClass("CmHashTable", &CmHashTable::create, nullptr,
                                 &CmContainer::metaClass);

CmHashTable::CmHashTable(int32 buckets)
    : autoGrow(0), count(0), buckets(nullptr), hashFunction(nullptr) {
    if (buckets >= 1) {
        this->buckets = newBuckets(buckets);
        // If the allocation fails size becomes 0, which is what bucketOf and add test before they
        // touch the array.
        size = this->buckets ? buckets : 0;
    }
}

CmHashTable::CmHashTable(const CmHashTable& other) : CmHashTable(other.size) {
    autoGrow = other.autoGrow;
    hashFunction = other.hashFunction;
    copyFrom(other);
}

// Starts with one bucket per element of the other container; for an empty one the first add makes
// the bucket.
CmHashTable::CmHashTable(const CmContainer& other) : CmHashTable(other.getCount()) {
    copyFrom(other);
}

CmHashTable::~CmHashTable() {
    // Must come before freeBuckets, which drops the nodes without releasing their elements.
    removeAll();
    freeBuckets();
}

CmHashTable& CmHashTable::operator=(const CmHashTable& other) {
    if (&other == this)
        return *this;
    removeAll();
    freeBuckets();
    // The hash function is taken only once the table is empty, since stored nodes would sit in the
    // wrong buckets under a new one. The auto-grow flag stays this table's own.
    hashFunction = other.hashFunction;
    if (other.size >= 1) {
        buckets = newBuckets(other.size);
        size = buckets ? other.size : 0;
    }
    copyFrom(other);
    return *this;
}

CmHashTable* CmHashTable::clone() const {
    return new CmHashTable(*this);
}

FObject* CmHashTable::create() {
    return new CmHashTable(10);
}

CmHashBucket* CmHashTable::newBuckets(int32 n) {
    return new (std::nothrow) CmHashBucket[n];
}

void CmHashTable::freeBuckets() {
    for (int32 i = 0; i < size; i++) buckets[i].clear();
    nodes.freeAll();
    delete[] buckets;
    buckets = nullptr;
    size = 0;
    count = 0;
}

// The object must not be null; null comes back only for a table without buckets.
CmHashBucket* CmHashTable::bucketOf(const CmObject* object) const {
    if (size < 1)
        return nullptr;
    // A hash outside the table is brought back into it rather than trusted.
    if (!hashFunction)
        return &buckets[indexOfHash(object->hash(static_cast<uint32>(size)))];
    int32 index = hashFunction(object, size);
    if (index < 0 || index >= size) {
        // With size 10, a result of 23 becomes 3, while -3 keeps its sign in the remainder and the
        // addition makes it 7.
        index %= size;
        if (index < 0)
            index += size;
    }
    return &buckets[index];
}

bool CmHashTable::rehash(int32 n) {
    if (n < 1)
        n = 1;
    // Allocated before anything is changed, so a failure leaves the old table working.
    CmHashBucket* rebuilt = newBuckets(n);
    if (!rebuilt)
        return false;
    CmHashBucket* old = buckets;
    int32 oldSize = size;
    // Both fields must be in place before the loop, because bucketOf reads them to find the new
    // chains. Nodes are only relinked, so no reference changes.
    buckets = rebuilt;
    size = n;
    int32 moved = 0;
    // The nodes move over as they are, in chain order; the old buckets are
    // left empty before they go.
    for (int32 i = 0; i < oldSize; i++) {
        CmHashBucket::Node* node = old[i].head;
        old[i].clear();
        while (node) {
            CmHashBucket::Node* next = node->next;
            node->next = nullptr;
            CmHashBucket* bucket = bucketOf(node->element);
            NodeChain::append(bucket->head, bucket->tail, node);
            moved++;
            node = next;
        }
    }
    delete[] old;
    count = moved;
    return true;
}

bool CmHashTable::add(CmObject* element) {
    if (!element)
        return false;
    if (size < 1 && !rehash(1))
        return false;
    if (wouldGrow()) {
        // Computed in 64 bits: 300000000 buckets times 10 would not fit an int32.
        int64 grown = int64(size) * 10;
        // A table that cannot grow any more keeps its buckets.
        if (grown <= std::numeric_limits<int32>::max())
            rehash(static_cast<int32>(grown));
    }
    // The bucket is looked up only now, because a rehash replaces the array.
    return appendTo(*bucketOf(element), element);
}

bool CmHashTable::appendTo(CmHashBucket& bucket, CmObject* element) {
    // The node is obtained first, so a failure leaves the count, the chain and the element's
    // references as they were.
    CmHashBucket::Node* node = nodes.take(element);
    if (!node)
        return false;
    NodeChain::append(bucket.head, bucket.tail, node);
    count++;
    retainElement(element);
    return true;
}

// Releases no element. The predecessor is null when the node heads its chain.
void CmHashTable::detach(CmHashBucket& bucket, CmHashBucket::Node* before,
                         CmHashBucket::Node* node) {
    NodeChain::unlink(bucket.head, bucket.tail, before, node);
    nodes.give(node);
    // The last removal frees the pool's memory, so the node must not be read after this call.
    if (--count == 0)
        nodes.freeAll();
}

bool CmHashTable::unlinkFrom(CmHashBucket& bucket, CmObject* element) {
    CmHashBucket::Node* before = nullptr;
    CmHashBucket::Node* node = bucket.head;
    while (node && node->element != element) {
        before = node;
        node = node->next;
    }
    if (!node)
        return false;
    detach(bucket, before, node);
    // Dropped last, when the table no longer refers to the element, as this may destroy it.
    if (releasesElements())
        element->dropReference();
    return true;
}

bool CmHashTable::remove(CmObject* object) {
    CmHashBucket* bucket = object ? bucketOf(object) : nullptr;
    CmObject* found = bucket ? bucket->findEqual(object) : nullptr;
    // The stored element may be another object than the given one; it is the stored one that is
    // unlinked and released.
    return found && unlinkFrom(*bucket, found);
}

bool CmHashTable::removeIdentical(CmObject* element) {
    CmHashBucket* bucket = element ? bucketOf(element) : nullptr;
    // The second pass over all buckets finds an element whose hash has changed since it was added.
    return bucket && (unlinkFrom(*bucket, element) || removeFromAnyBucket(element));
}

bool CmHashTable::removeFromAnyBucket(CmObject* element) {
    if (!element)
        return false;
    for (int32 i = 0; i < size; i++) {
        if (unlinkFrom(buckets[i], element))
            return true;
    }
    return false;
}

bool CmHashTable::removeAt(int32 index) {
    // An index out of range yields null, which removeFromAnyBucket refuses.
    return removeFromAnyBucket(at(index));
}

bool CmHashTable::removeAtIterator(CmIterator* iterator) {
    return iterator && removeFromAnyBucket(iterator->current());
}

void CmHashTable::removeAll() {
    // The chains are joined in iteration order and the table is left empty
    // before the first release: a release may run code that looks at the
    // table or adds to it.
    CmHashBucket::Node* first = nullptr;
    CmHashBucket::Node* last = nullptr;
    for (int32 i = 0; i < size; i++) {
        if (buckets[i].head) {
            (last ? last->next : first) = buckets[i].head;
            last = buckets[i].tail;
        }
    }
    bool releasing = releasesElements();
    // From here the old nodes belong to held, so the loop can still follow their links while
    // elements added by a release get nodes from other blocks.
    CmHashNodePool::Block* held = emptyBuckets();
    for (CmHashBucket::Node* node = first; releasing && node; node = node->next)
        node->element->dropReference();
    CmHashNodePool::freeBlocks(held);
}

// Releases no elements; the caller has to free the returned blocks.
CmHashNodePool::Block* CmHashTable::emptyBuckets() {
    for (int32 i = 0; i < size; i++) buckets[i].clear();
    count = 0;
    return nodes.takeBlocks();
}

int32 CmHashTable::getCount() const {
    return count;
}

bool CmHashTable::isEmpty() const {
    return count == 0;
}

CmObject* CmHashTable::at(int32 index) const {
    if (index < 0 || index >= count)
        return nullptr;
    for (int32 i = 0; i < size; i++) {
        for (CmHashBucket::Node* node = buckets[i].head; node; node = node->next) {
            // With chains of 2 and 3 elements, index 3 counts down over three nodes and stops at
            // the second node of the second chain.
            if (index-- == 0)
                return node->element;
        }
    }
    return nullptr;
}

CmObject* CmHashTable::findEqual(const CmObject* object) const {
    CmHashBucket* bucket = object ? bucketOf(object) : nullptr;
    return bucket ? bucket->findEqual(object) : nullptr;
}

bool CmHashTable::containsEqual(const CmObject* object) const {
    // The qualified call keeps a subclass's findEqual, which may take the object for a key, out of
    // this search.
    return CmHashTable::findEqual(object) != nullptr;
}

bool CmHashTable::containsIdentical(const CmObject* element) const {
    CmHashBucket* bucket = element ? bucketOf(element) : nullptr;
    return bucket && bucket->containsIdentical(element);
}

int32 CmHashTable::countEqual(const CmObject* object) const {
    int32 equal = 0;
    // Walks every bucket, so equal elements with differing hashes are counted too; a null object
    // gives 0.
    for (int32 i = 0; object && i < size; i++) {
        for (CmHashBucket::Node* node = buckets[i].head; node; node = node->next) {
            if (node->element->isEqual(object))
                equal++;
        }
    }
    return equal;
}

CmIterator* CmHashTable::newIterator() const {
    return new CmHashTableIterator(this);
}

// --- CmHashTableIterator ------------------------------------------------------

CmHashTableIterator::CmHashTableIterator(const CmHashTable* table)
    : table(table), bucket(0), node(nullptr) {
    first();
}

// Stops at the first non-empty bucket from index on; without one the iterator is done.
void CmHashTableIterator::headFrom(int32 index) {
    for (bucket = index; bucket < table->size; bucket++) {
        if (!table->buckets[bucket].isEmpty()) {
            node = table->buckets[bucket].head;
            return;
        }
    }
    node = nullptr;
}

void CmHashTableIterator::tailFrom(int32 index) {
    for (bucket = index; bucket >= 0; bucket--) {
        if (!table->buckets[bucket].isEmpty()) {
            node = table->buckets[bucket].tail;
            return;
        }
    }
    node = nullptr;
}

bool CmHashTableIterator::done() const {
    return node == nullptr;
}

CmObject* CmHashTableIterator::next() {
    if (!node)
        return nullptr;
    CmObject* element = node->element;
    node = node->next;
    // The chain has ended, so the walk goes on at the head of the next non-empty bucket.
    if (!node)
        headFrom(bucket + 1);
    return element;
}

// Answers the current element and then steps back. Once the iterator is done, only first or last
// makes it usable again.
CmObject* CmHashTableIterator::previous() {
    if (!node)
        return nullptr;
    CmObject* element = node->element;
    // Nodes have no backward link, so the predecessor is searched from the head; at the head
    // itself the walk moves to the tail of an earlier bucket.
    CmHashBucket::Node* before = table->buckets[bucket].head;
    if (before == node) {
        tailFrom(bucket - 1);
    } else {
        while (before->next != node) before = before->next;
        node = before;
    }
    return element;
}

CmObject* CmHashTableIterator::current() const {
    return node ? node->element : nullptr;
}

void CmHashTableIterator::first() {
    headFrom(0);
}

void CmHashTableIterator::last() {
    // Without buckets this passes -1, and the iterator is done at once.
    tailFrom(table->size - 1);
}

}  // namespace Kestrovan
