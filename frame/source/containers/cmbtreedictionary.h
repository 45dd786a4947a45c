// CmBTreeDictionary: the sorted dictionary. A B-tree of key/value
// associations ordered by key, iterated in ascending key order. Keys are
// found when their compare answers 0; isEqual plays no part in the lookups.
#pragma once

#include "containers/cmbtree.h"
#include "containers/cmdictionaryprotocol.h"

namespace Kestrovan {

// The ownership mode governs the keys and values: they are never retained,
// so in modes 1 and 2 whoever enters a pair hands over one reference to each,
// and each removal releases them once. The associations belong to the
// dictionary in every mode: each removal gives one up exactly once. The
// dictionary's own insertions keep keys unique.
class CmBTreeDictionary : public CmDictionaryProtocol<CmBTree> {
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

    // The lookups, setValue, addEntry, add, removeAll and the searches by
    // key are the dictionary protocol's (cmdictionaryprotocol.h); here a key
    // matches a stored key when key->compare(stored key) answers 0.

    // Removes the entry of the key. Every removal (remove, removeAt,
    // removeAtIterator) releases key and value in modes 1 and 2 and gives up
    // the association in every mode.
    bool remove(CmObject* key) override;

    // Takes over the other's mode and enters each of its associations through
    // add: in mode 1 a clone (key and value cloned), otherwise a new
    // association of the same key and value, which in mode 2 get a reference
    // each for this dictionary to release.
    void copyFrom(const CmContainer& other) override;

protected:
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
