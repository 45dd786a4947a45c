// CmHashTable: the unordered container of CmObject pointers. Elements sit in a
// fixed number of buckets, each a singly linked chain, chosen by the
// element's own hash or by a hash function the owner installs; an element is
// found by equality in the time it takes to walk one chain. The table grows
// only when rehashed, or on insertion when its auto-grow flag is set.
#pragma once

#include "containers/cmcontainer.h"

namespace Kestrovan {

class CmHashTableIterator;

// One chain of the table. Its nodes come from the table's node pool, which
// frees them; destroying a bucket touches neither nodes nor elements.
struct CmHashBucket {
    struct Node {
        Node* next;
        CmObject* element;
    };

    CmHashBucket() = default;
    CmHashBucket(const CmHashBucket&) = delete;
    CmHashBucket& operator=(const CmHashBucket&) = delete;

    // The first element whose isEqual accepts the object (the element is
    // asked), or null.
    CmObject* findEqual(const CmObject* object) const;
    bool containsIdentical(const CmObject* element) const;
    // The first element for which match (element) holds, or null.
    template <class Match>
    CmObject* findMatching(Match match) const {
        for (Node* node = head; node; node = node->next) {
            if (match(node->element))
                return node->element;
        }
        return nullptr;
    }
    // Empties the chain; its nodes stay where they are.
    void clear() { head = tail = nullptr; }
    bool isEmpty() const { return head == nullptr; }

    // Two words a bucket: a lookup reads the head from an array as dense as
    // it can be while appending stays constant time.
    Node* head = nullptr;
    Node* tail = nullptr;
};

// The nodes of one table, carved from blocks the pool keeps until it is
// emptied: a table adds and removes entries without going to the heap for
// each node. A node that is not in a chain holds no element, so that the
// blocks tell the nodes in use in the order they were placed.
class CmHashNodePool {
public:
    // The head of each block; its nodes follow it.
    struct Block {
        Block* next;
        int32 nodes;
    };

    CmHashNodePool() = default;
    ~CmHashNodePool() { freeAll(); }
    CmHashNodePool(const CmHashNodePool&) = delete;
    CmHashNodePool& operator=(const CmHashNodePool&) = delete;

    // A node holding the element with next null; null when no block can be
    // had.
    CmHashBucket::Node* take(CmObject* element) {
        if (!freeNodes && !addBlock())
            return nullptr;
        CmHashBucket::Node* node = freeNodes;
        freeNodes = node->next;
        node->next = nullptr;
        node->element = element;
        return node;
    }
    void give(CmHashBucket::Node* node) {
        node->next = freeNodes;
        node->element = nullptr;
        freeNodes = node;
    }
    // Frees every block: only when none of its nodes is in a chain.
    void freeAll() { freeBlocks(takeBlocks()); }

    // Hands every block over to the caller, oldest first, and leaves the pool
    // empty: nodes taken from now on come from new blocks. The caller frees
    // them with freeBlocks.
    Block* takeBlocks();
    static void freeBlocks(Block* chain);
    // Calls visit (element) for each node of the blocks that holds one, block
    // by block, each from its first node on.
    template <class Visit>
    static void forEachElement(Block* chain, Visit visit) {
        for (; chain; chain = chain->next) {
            CmHashBucket::Node* node = nodesOf(chain);
            for (int32 i = 0; i < chain->nodes; i++) {
                if (node[i].element)
                    visit(node[i].element);
            }
        }
    }

private:
    static CmHashBucket::Node* nodesOf(Block* block) {
        return reinterpret_cast<CmHashBucket::Node*>(block + 1);
    }
    bool addBlock();

    CmHashBucket::Node* freeNodes = nullptr;
    // The newest block first.
    Block* blocks = nullptr;
    int32 nextBlockNodes = 8;
};

class CmHashTable : public CmContainer {
    CMCLASS(CmHashTable, CmContainer)

public:
    // The bucket of an object among size buckets, from 0 to size - 1. The
    // table reduces an index outside that range modulo size.
    typedef int32 (*HashFunction)(const CmObject* object, int32 size);

    // Mode 0, auto-grow off, no hash function; buckets, or none when
    // buckets < 1.
    explicit CmHashTable(int32 buckets);
    // The other's bucket count, auto-grow flag and hash function, then
    // copyFrom (other).
    CmHashTable(const CmHashTable& other);
    // As many buckets as the other has elements; then copyFrom (other).
    explicit CmHashTable(const CmContainer& other);
    ~CmHashTable() override;

    // Empties this table (releasing per its mode), takes the other's bucket
    // count and hash function, keeps its own auto-grow flag, then copyFrom
    // (other).
    CmHashTable& operator=(const CmHashTable& other);

    CmHashTable* clone() const override;
    // A table of 10 buckets.
    static FObject* create();

    // Called on an empty table: elements present are not moved.
    void setHashFunction(HashFunction function) { hashFunction = function; }
    HashFunction getHashFunction() const { return hashFunction; }
    // With auto-grow on, add rehashes to ten times the buckets first when the
    // table holds more than twice as many elements as buckets.
    void setAutoGrow(bool on) { autoGrow = on ? 1 : 0; }
    bool getAutoGrow() const { return autoGrow != 0; }

    // Rebuilds the table with that many buckets (at least 1), keeping the
    // iteration order of the elements that share a bucket. False only when
    // the buckets cannot be had; the table then stays as it was.
    bool rehash(int32 buckets);

    // Refuses null only; duplicates are kept. A table without buckets gets
    // one first.
    bool add(CmObject* element) override;
    // The first element of the object's bucket whose isEqual accepts the
    // object.
    bool remove(CmObject* object) override;
    // The element at that position of the iteration order, taken from the
    // first bucket holding that very pointer.
    bool removeAt(int32 index) override;
    // The iterator's current element, as removeAt. The iterator then stands
    // on a node that no longer exists: move it with first or last, or delete
    // it.
    bool removeAtIterator(CmIterator* iterator) override;
    // Releases every element; the buckets, the flag and the hash function
    // stay.
    void removeAll() override;

    int32 getCount() const override;
    bool isEmpty() const override;
    // The element at that position of the iteration order; null when the
    // index is out of 0..count - 1.
    CmObject* at(int32 index) const override;
    // These search the object's bucket and ask each element:
    // element->isEqual(object).
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    // That very pointer in the object's bucket; other buckets are not
    // searched.
    bool containsIdentical(const CmObject* element) const override;
    // Over the whole table.
    int32 countEqual(const CmObject* object) const override;

    // The first element of the object's bucket for which match (element)
    // holds, or null: findEqual with the equality the caller gives.
    template <class Match>
    CmObject* findInBucket(const CmObject* object, Match match) const {
        CmHashBucket* bucket = object ? bucketOf(object) : nullptr;
        return bucket ? bucket->findMatching(match) : nullptr;
    }
    // findInBucket in the bucket of an object whose hash is that of the
    // given one: for a table without a hash function only (the bucket then
    // depends on the hash alone).
    template <class Match>
    CmObject* findInBucketOfHash(const CmObject* hashed, Match match) const {
        if (size < 1 || hashFunction)
            return nullptr;
        return buckets[indexOfHash(hashed->hash(static_cast<uint32>(size)))].findMatching(match);
    }
    // Removes that very pointer (its own bucket is searched first), dropping
    // a reference on it in modes 1 and 2; false when it is absent.
    bool removeIdentical(CmObject* element);

    // findInBucket for the element, then add when nothing matched, with one
    // hash and one walk of the bucket: answers the first element of the
    // element's bucket for which match (element) holds (nothing is added),
    // else the element once added, else null (null element, no memory).
    // hashedAs, when given, hashes as the element does and is asked in its
    // place in a table without a hash function.
    template <class Match>
    CmObject* addUnlessFound(CmObject* element, const CmObject* hashedAs, Match match) {
        if (!element)
            return nullptr;
        if (size >= 1) {
            CmHashBucket& bucket = buckets[indexFor(element, hashedAs)];
            if (CmObject* found = bucket.findMatching(match))
                return found;
            if (!wouldGrow())
                return appendTo(bucket, element) ? element : nullptr;
        }
        // A table that grows first (or has no bucket yet) places it anew.
        return CmHashTable::add(element) ? element : nullptr;
    }
    // Takes the first element of the object's bucket for which match
    // (element) holds out of the table and answers it, when accept (element)
    // holds too; nothing is released. Null when no element matched or the
    // one that did was not accepted (it stays). hashedAs as above.
    template <class Match, class Accept>
    CmObject* takeFromBucket(const CmObject* object, const CmObject* hashedAs, Match match,
                             Accept accept) {
        if (size < 1 || !object)
            return nullptr;
        CmHashBucket& bucket = buckets[indexFor(object, hashedAs)];
        CmHashBucket::Node* before = nullptr;
        for (CmHashBucket::Node* node = bucket.head; node; before = node, node = node->next) {
            if (!match(node->element))
                continue;
            CmObject* element = node->element;
            if (!accept(element))
                return nullptr;
            detach(bucket, before, node);
            return element;
        }
        return nullptr;
    }
    // removeAll, each element going through release (element) in modes 1
    // and 2 instead of its dropReference, and in the order the elements were
    // placed in the table (nodes serve again in any order) rather than the
    // iteration order: releasing many elements in the order they came in
    // walks memory as it was handed out. For tables whose elements may go in
    // any order.
    template <class Release>
    void removeAllReleasing(Release release) {
        bool releasing = releasesElements();
        CmHashNodePool::Block* held = emptyBuckets();
        if (releasing)
            CmHashNodePool::forEachElement(held, release);
        CmHashNodePool::freeBlocks(held);
    }

    // Bucket 0 to size - 1, each from head to tail.
    CmIterator* newIterator() const override;

    // The bucket count, the flag and the hash function are not stored: a
    // loaded table has those of the table it was read into.

private:
    friend class CmHashTableIterator;

    // The bucket of the object; null for a table without buckets.
    CmHashBucket* bucketOf(const CmObject* object) const;
    // A hash brought into the table.
    int32 indexOfHash(uint32 hash) const {
        return static_cast<int32>(hash < uint32(size) ? hash : hash % uint32(size));
    }
    // Removes that very pointer from the first bucket holding it.
    bool removeFromAnyBucket(CmObject* element);
    // The bucket index of the object: hashedAs's hash when given and the
    // table has no hash function, else as bucketOf. The table has buckets.
    int32 indexFor(const CmObject* object, const CmObject* hashedAs) const {
        if (hashedAs && !hashFunction)
            return indexOfHash(hashedAs->hash(static_cast<uint32>(size)));
        return static_cast<int32>(bucketOf(object) - buckets);
    }
    // Whether add grows the table before it places an element.
    bool wouldGrow() const { return autoGrow && count / size > 1; }
    // Links a new node for the element behind the bucket's tail and retains
    // it per the mode; false when no node can be had.
    bool appendTo(CmHashBucket& bucket, CmObject* element);
    // Unlinks the node (before is the one ahead of it, null for the head)
    // and gives it back; the element is not released.
    void detach(CmHashBucket& bucket, CmHashBucket::Node* before, CmHashBucket::Node* node);
    // Unlinks every chain (the table is then empty, with its buckets) and
    // answers the blocks of the nodes that were in them, for the caller to
    // free: a release run afterwards that adds to the table again takes new
    // nodes.
    CmHashNodePool::Block* emptyBuckets();
    // Unlinks that very pointer from the bucket and gives its node back,
    // releasing the element per the mode; false when it is absent.
    bool unlinkFrom(CmHashBucket& bucket, CmObject* element);
    // Empties the table and frees the buckets: size 0.
    void freeBuckets();
    // An array of n empty buckets, or null.
    static CmHashBucket* newBuckets(int32 n);

    int32 autoGrow;
    int32 count;
    CmHashBucket* buckets;
    HashFunction hashFunction;
    CmHashNodePool nodes;
};

class CmHashTableIterator : public CmIterator {
public:
    // On the first element.
    explicit CmHashTableIterator(const CmHashTable* table);

    bool done() const override;
    CmObject* next() override;
    // Walks the chain from its head to step back.
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override;
    void last() override;

private:
    // The head of the first non-empty bucket from index on, or done.
    void headFrom(int32 index);
    // The tail of the last non-empty bucket from index down, or done.
    void tailFrom(int32 index);

    const CmHashTable* table;
    int32 bucket;
    CmHashBucket::Node* node;
};

}  // namespace Kestrovan
