// TAssociation: the key/value pair of the keyed template containers, equal
// when the keys are equal by the key type's own equality (pointer keys by
// address, string keys by text).
#pragma once

namespace Kestrovan {

template <class K, class V>
struct TAssociation {
    TAssociation() : key(), value() {}
    explicit TAssociation(const K& key, const V& value = V()) : key(key), value(value) {}

    // The value takes no part.
    bool operator==(const TAssociation<K, V>& other) const { return key == other.key; }

    K key;
    V value;
};

}  // namespace Kestrovan
