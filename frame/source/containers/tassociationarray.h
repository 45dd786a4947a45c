// TAssociationArray: a small map held as an array of key/value associations in
// the order they were added and searched from the start. Equal keys are all
// kept; every search by key answers the first.
#pragma once

#include "base/tarray.h"
#include "base/tassociation.h"

namespace Kestrovan {

// The array is a private base: outside code reaches it only through these
// operations.
template <class K, class V>
class TAssociationArray : private TArray<TAssociation<K, V>> {
    typedef TArray<TAssociation<K, V>> Base;

public:
    typedef TAssociation<K, V> Association;

    explicit TAssociationArray(int32 size = 0, int32 delta = 10) : Base(size, delta) {}

    // A plain array of associations (capacity 0, delta 10), not an association
    // array.
    TContainer<Association>* newInstance() const override { return new Base(0, 10); }

    using Base::add;
    using Base::at;
    using Base::contains;
    using Base::countEqual;
    using Base::find;
    using Base::getCount;
    using Base::getEmptyElement;
    using Base::getSize;
    using Base::indexOf;
    using Base::isEmpty;
    using Base::newIterator;
    using Base::remove;
    using Base::removeAll;
    using Base::removeAt;

    // Appends the pair, also when its key is present.
    bool add(const K& key, const V& value) { return Base::add(Association(key, value)); }
    // The lowest index whose key equals key, or -1.
    int32 indexOfKey(const K& key) const { return indexOf(Association(key)); }
    bool containsKey(const K& key) const { return indexOfKey(key) >= 0; }
    // Removes the first association with an equal key.
    bool removeKey(const K& key) { return remove(Association(key)); }
    // The value of the first association with an equal key, or null.
    V* lookup(const K& key) {
        int32 index = indexOfKey(key);
        return index >= 0 ? &at(index)->value : nullptr;
    }
};

}  // namespace Kestrovan
