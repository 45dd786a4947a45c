// CmBTreeDictionary: the sorted dictionary. A B-tree of key/value
// associations ordered by key, iterated in ascending key order. Keys are
// found when their compare answers 0; isEqual plays no part in the lookups.
#pragma once

#include "containers/cmbtree.h"

namespace Kestrovan {

class CmAssociation;

// The ownership mode governs the keys and values: they are never retained,
// so in modes 1 and 2 whoever enters a pair hands over one reference to each,
// and each removal releases them once. The associations belong to the
// dictionary in every mode: each removal gives one up exactly once. The
// dictionary's own insertions keep keys unique.
class CmBTreeDictionary : public CmBTree {
    CMCLASS(CmBTreeDictionary, CmBTree)

public:
    // An empty dictionary in mode 0; orders below 3 become 3.
    explicit CmBTreeDictionary(int32 order = 3);
    // The other's order, then copyFrom (other).
    CmBTreeDictionary(const CmBTreeDictionary& other);
    ~CmBTreeDictionary() override;

    // removeAll, the other's order, then copyFrom (other).
    CmBTreeDictionary& operator=(const CmBTreeDictionary& other);

    CmBTreeDictionary* clone() const override;
    // An empty dictionary of order 3.
    static FObject* create();

    // The association whose key compares 0 with the key (key->compare(stored
    // key)); null when none or the key is null.
    CmAssociation* findAssociation(const CmObject* key) const;
    // The value stored with the key, or null.
    CmObject* getValue(const CmObject* key) const;
    // Stores a new value with a present key, releasing the old one in modes 1
    // and 2 and adding no reference to the new one; false when the key is
    // absent.
    bool setValue(const CmObject* key, CmObject* value);
    // Enters a new pair; false, with key and value untouched, when the key is
    // present.
    bool addEntry(CmObject* key, CmObject* value);
    bool containsKey(const CmObject* key) const;

    // Takes an association; false for null, another class or a present key
    // (the refused association stays the caller's). In mode 2 the caller
    // keeps its own reference, otherwise the dictionary takes it over.
    bool add(CmObject* association) override;
    // Removes the entry of the key. Every removal (remove, removeAt,
    // removeAtIterator) releases key and value in modes 1 and 2 and gives up
    // the association in every mode.
    bool remove(CmObject* key) override;
    // Every entry as remove does it; the mode stays.
    void removeAll() override;

    // These take a key. findEqual answers the stored key.
    CmObject* findEqual(const CmObject* key) const override;
    bool containsEqual(const CmObject* key) const override;
    int32 countEqual(const CmObject* key) const override;

    // Takes over the other's mode and enters each of its associations through
    // add: in mode 1 a clone (key and value cloned), otherwise a new
    // association of the same key and value, which in mode 2 get a reference
    // each for this dictionary to release.
    void copyFrom(const CmContainer& other) override;

protected:
    // A stored association that add refused while loading: its key and value
    // go with it, unless it is one held here already.
    void discardRefused(CmObject* object) override;
    // The tree's removal, then key and value released in modes 1 and 2, and
    // the association dropped in the modes in which the tree did not.
    void removeItem(CmBTreeNode* node, int32 index) override;

private:
    // Enters an association made by the dictionary, which then holds its
    // only reference; false when its key is present.
    bool insertEntry(CmAssociation* association);
    // Releases key and value (modes 1 and 2) and drops the association, which
    // is no longer held.
    void giveUp(CmAssociation* association) const;
};

}  // namespace Kestrovan
