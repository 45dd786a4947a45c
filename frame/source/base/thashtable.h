// THashTable, THashTableIterator and THashDictionary: the chained hash table of
// values with a hash function supplied by its owner. The bucket count is fixed
// at construction; the table never grows and never rehashes. Callers size it:
// a table given about as many buckets as it will hold elements keeps its
// chains short, while one left at the default of 10 buckets walks chains of
// n / 10 elements per lookup. Within a bucket the elements stand in the order
// in which they were added, duplicates included.
#pragma once

#include <new>

#include "base/tassociation.h"
#include "base/tcontainer.h"
#include "base/tnodechain.h"

namespace Kestrovan {

template <class T>
class THashTableIterator;

template <class T>
class THashTable : public TContainer<T> {
public:
    // Answers the bucket of a value, 0 to size - 1, for a table of size
    // buckets.
    typedef int32 (*THashFunction)(const T& value, int32 size);

    // A bucket count below 1 becomes 1. When the buckets cannot be had the
    // table has none (getSize 0) and stores nothing.
    explicit THashTable(int32 size = 10, THashFunction hashFunction = nullptr)
        : hashFunction(hashFunction), count(0), buckets(nullptr) {
        allocateBuckets(size);
    }
    // The other's bucket count and hash function, then its elements added in
    // its iteration order, so every chain keeps its order.
    THashTable(const THashTable<T>& other)
        : hashFunction(other.hashFunction), count(0), buckets(nullptr) {
        allocateBuckets(other.size);
        this->addAll(other);
    }
    ~THashTable() override {
        removeAll();
        delete[] buckets;
    }

    // A plain table of 10 buckets without a hash function: it stores nothing
    // until its owner sets one.
    TContainer<T>* newInstance() const override { return new THashTable<T>(10); }
    int32 getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }

    // False without a hash function (or buckets).
    bool add(const T& value) override {
        Bucket* bucket = bucketOf(value);
        if (!bucket)
            return false;
        Node* node = new (std::nothrow) Node{nullptr, value};
        if (!node)
            return false;
        NodeChain::append(bucket->head, bucket->tail, node);
        bucket->count++;
        count++;
        return true;
    }
    // Removes the first element of the value's bucket that equals it.
    bool remove(const T& value) override {
        Bucket* bucket = bucketOf(value);
        return bucket &&
               freeUnlinked(*bucket, NodeChain::unlinkEqual(bucket->head, bucket->tail, value));
    }
    // Removes the first element equal to the iterator's current one, which
    // need not be the node it stands on.
    bool removeAtIterator(TIterator<T>* iterator) override {
        return iterator && remove(*iterator->current());
    }
    // Removes the element at that position of the iteration order.
    bool removeAt(int32 index) override {
        if (index < 0 || index >= count)
            return false;
        for (int32 b = 0; b < this->size; b++) {
            Bucket& bucket = buckets[b];
            if (index >= bucket.count) {
                index -= bucket.count;
                continue;
            }
            return freeUnlinked(bucket, NodeChain::unlinkAt(bucket.head, bucket.tail, index));
        }
        return false;
    }
    // Empties every bucket; the buckets and the hash function stay.
    void removeAll() override {
        for (int32 b = 0; b < this->size; b++) {
            NodeChain::free(buckets[b].head);
            buckets[b] = Bucket();
        }
        count = 0;
    }
    // The first element of the value's bucket that equals it.
    T* find(const T& value) override {
        Node* node = findNode(value);
        return node ? &node->value : &this->emptyElement;
    }
    bool contains(const T& value) const override { return findNode(value) != nullptr; }
    // Counts over the whole table; needs no hash function.
    int32 countEqual(const T& value) const override {
        int32 equal = 0;
        for (int32 b = 0; b < this->size; b++)
            equal += NodeChain::countEqual(buckets[b].head, value);
        return equal;
    }
    TIterator<T>* newIterator() const override {
        return new THashTableIterator<T>(const_cast<THashTable<T>*>(this));
    }

    THashFunction getHashFunction() const { return hashFunction; }
    // The owner sets the hash function before the first add and keeps it.
    void setHashFunction(THashFunction function) { hashFunction = function; }

protected:
    struct Node {
        Node* next;
        T value;
    };
    struct Bucket {
        int32 count = 0;
        Node* head = nullptr;
        Node* tail = nullptr;
    };

private:
    friend class THashTableIterator<T>;

    void allocateBuckets(int32 n) {
        if (n < 1)
            n = 1;
        buckets = new (std::nothrow) Bucket[n];
        this->size = buckets ? n : 0;
    }
    // The value's bucket; null without a hash function or buckets, and when
    // the hash function answers an index outside the table.
    Bucket* bucketOf(const T& value) const {
        if (!hashFunction || !buckets)
            return nullptr;
        int32 index = hashFunction(value, this->size);
        return index >= 0 && index < this->size ? &buckets[index] : nullptr;
    }
    Node* findNode(const T& value) const {
        Bucket* bucket = bucketOf(value);
        return bucket ? NodeChain::find(bucket->head, value) : nullptr;
    }
    // Frees a node taken out of the bucket; false for null.
    bool freeUnlinked(Bucket& bucket, Node* node) {
        if (!node)
            return false;
        bucket.count--;
        count--;
        delete node;
        return true;
    }

    THashFunction hashFunction;
    int32 count;
    Bucket* buckets;
};

// Walks a table bucket by bucket in ascending index, each chain from head to
// tail. It must not be used again once the element it stands on has been
// removed.
template <class T>
class THashTableIterator : public TIterator<T> {
public:
    explicit THashTableIterator(THashTable<T>* table)
        : table(table), bucketIndex(0), node(nullptr) {
        first();
    }

    bool done() const override { return node == nullptr; }
    T* next() override {
        if (!node)
            return &table->emptyElement;
        T* value = &node->value;
        node = node->next;
        if (!node)
            seekForwards(bucketIndex + 1);
        return value;
    }
    T* previous() override {
        if (!node)
            return &table->emptyElement;
        T* value = &node->value;
        Node* head = table->buckets[bucketIndex].head;
        if (node == head) {
            seekBackwards(bucketIndex - 1);
        } else {
            Node* before = head;
            while (before->next != node) before = before->next;
            node = before;
        }
        return value;
    }
    T* current() override { return node ? &node->value : &table->emptyElement; }
    void first() override { seekForwards(0); }
    void last() override { seekBackwards(table->size - 1); }

private:
    typedef typename THashTable<T>::Node Node;

    // The head of the first non-empty bucket from index upwards, or done.
    void seekForwards(int32 index) {
        node = nullptr;
        for (bucketIndex = index; bucketIndex < table->size; bucketIndex++) {
            if (table->buckets[bucketIndex].count != 0) {
                node = table->buckets[bucketIndex].head;
                return;
            }
        }
    }
    // The tail of the first non-empty bucket from index downwards, or done.
    void seekBackwards(int32 index) {
        node = nullptr;
        for (bucketIndex = index; bucketIndex >= 0; bucketIndex--) {
            if (table->buckets[bucketIndex].count != 0) {
                node = table->buckets[bucketIndex].tail;
                return;
            }
        }
    }

    THashTable<T>* table;
    int32 bucketIndex;
    Node* node;
};

// A hash table of key/value associations with operations by key. The value of
// a key is read with find on an association holding the key: the found
// association's value, or the empty association's (value-initialised) value.
template <class K, class V>
class THashDictionary : public THashTable<TAssociation<K, V>> {
public:
    typedef TAssociation<K, V> Association;

    explicit THashDictionary(int32 size = 10,
                             typename THashTable<Association>::THashFunction hashFunction = nullptr)
        : THashTable<Association>(size, hashFunction) {}
    THashDictionary(const THashDictionary<K, V>& other) : THashTable<Association>(other) {}

    // Never stores a second association for one key: false, and the stored
    // value kept, when the key is present.
    bool addEntry(const K& key, const V& value) {
        Association association(key, value);
        if (this->contains(association))
            return false;
        return this->add(association);
    }
    bool removeKey(const K& key) { return this->remove(Association(key)); }
    bool containsKey(const K& key) const { return this->contains(Association(key)); }
};

}  // namespace Kestrovan
