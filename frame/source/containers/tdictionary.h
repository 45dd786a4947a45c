// TDictionary: key/value associations in a doubly linked list, found by key
// equality. Each key is held once: inserting a present key replaces its value.
#pragma once

#include "base/tassociation.h"
#include "containers/tdlinkedlist.h"

namespace Kestrovan {

template <class K, class V>
class TDictionary : public TDLinkedList<TAssociation<K, V>> {
public:
    typedef TAssociation<K, V> Association;

    TContainer<Association>* newInstance() const override { return new TDictionary<K, V>; }

    // Replaces the value of a present key, else appends the pair; false only
    // when no node can be had.
    bool insert(const K& key, const V& value) {
        if (auto* node = this->findNode(Association(key))) {
            node->value.value = value;
            return true;
        }
        return this->add(Association(key, value));
    }
    // The value of the key, or null when the key is absent.
    V* lookup(const K& key) {
        auto* node = this->findNode(Association(key));
        return node ? &node->value.value : nullptr;
    }
    bool containsKey(const K& key) const { return this->contains(Association(key)); }
    bool removeKey(const K& key) { return this->remove(Association(key)); }
};

}  // namespace Kestrovan
