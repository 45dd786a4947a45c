/*
 * Pairs the record array with a map from key hash to position, so that a lookup in a long list
 * tests only records whose hash matches. Changes go to CmArray first and then patch or rebuild the
 * map; lookups use it only while its recorded count equals the list's. Equal hashes do not prove
 * equal keys, so isEqual decides on each candidate.
 */
#include "containers/fattributeentryarray.h"

#include <string_view>

#include "containers/fattributevalue.h"

namespace Kestrovan {

bool FAttributeEntryArray::keyHash(const CmObject* record, size_t& hash) {
    if (!record || !record->isOfClass(FStringIDAttribute::kClassName, true))
        return false;
    const FString& key = static_cast<const FStringIDAttribute*>(record)->getKey();
    if (key.isWideText())
        return false;
    const char* text = key.chars8();
    // A key without text counts as an empty one, because a string_view must not be built from a
    // null pointer.
    hash = std::hash<std::string_view>()(text ? std::string_view(text) : std::string_view());
    return true;
}

void FAttributeEntryArray::rebuild() {
    positions.clear();
    indexed = false;
    indexedCount = 0;
    unindexable = false;
    if (count < kIndexedFrom)
        return;
    positions.reserve(size_t(count));
    for (int32 i = 0; i < count; i++) {
        size_t hash;
        // An index of only some records would make lookups miss the rest, so one record without a
        // hash gives up the whole index.
        if (!keyHash(elements[i], hash)) {
            positions.clear();
            unindexable = true;
            return;
        }
        positions.emplace(hash, i);
    }
    indexed = true;
    indexedCount = count;
}

bool FAttributeEntryArray::add(CmObject* element) {
    // Asked before the base adds: the longer count would no longer equal indexedCount.
    bool fresh = isIndexed();
    if (!CmArray::add(element))
        return false;
    size_t hash;
    if (fresh && keyHash(element, hash)) {
        positions.emplace(hash, count - 1);
        indexedCount = count;
    } else if (fresh) {
        // A record that cannot be indexed: scanned from now on.
        positions.clear();
        indexed = false;
        // Spares later additions a rebuild that would stop at the same record; the next removal
        // clears the flag through rebuild.
        unindexable = true;
    } else if (!unindexable && count >= kIndexedFrom) {
        // Crossing the threshold, or a list changed behind the index's back.
        rebuild();
    }
    return true;
}

bool FAttributeEntryArray::removeAt(int32 index) {
    bool fresh = isIndexed();
    CmObject* record = at(index);
    size_t hash = 0;
    // The hash is taken while the record is still in the list, since the removal may free it.
    bool hashed = fresh && keyHash(record, hash);
    if (!CmArray::removeAt(index))
        return false;
    if (!hashed) {
        rebuild();
        return true;
    }
    if (count < kIndexedFrom) {
        positions.clear();
        indexed = false;
        indexedCount = 0;
        return true;
    }
    auto range = positions.equal_range(hash);
    for (auto entry = range.first; entry != range.second; ++entry) {
        if (entry->second == index) {
            positions.erase(entry);
            break;
        }
    }
    // Records behind the gap moved down by one: removing index 3 of 12 turns positions 4 to 11
    // into 3 to 10.
    if (index < count) {
        for (auto& entry : positions) {
            if (entry.second > index)
                entry.second--;
        }
    }
    indexedCount = count;
    return true;
}

bool FAttributeEntryArray::remove(CmObject* element) {
    int32 index = indexOfIdentical(element);
    return index >= 0 && removeAt(index);
}

bool FAttributeEntryArray::removeAtIterator(CmIterator* iterator) {
    bool removed = CmArray::removeAtIterator(iterator);
    rebuild();
    return removed;
}

void FAttributeEntryArray::removeAll() {
    CmArray::removeAll();
    rebuild();
}

void FAttributeEntryArray::copyFrom(const CmContainer& other) {
    CmArray::copyFrom(other);
    rebuild();
}

int32 FAttributeEntryArray::indexOfEqual(const CmObject* object) const {
    size_t hash;
    if (!object || !isIndexed() || !keyHash(object, hash))
        return CmArray::indexOfEqual(object);
    // Every record under the key's hash, the first equal one by position.
    int32 first = -1;
    auto range = positions.equal_range(hash);
    for (auto entry = range.first; entry != range.second; ++entry) {
        int32 position = entry->second;
        // Entries of one hash come in no order of position, so the lowest match is kept to agree
        // with the scan.
        if ((first < 0 || position < first) && elements[position]->isEqual(object))
            first = position;
    }
    return first;
}

CmObject* FAttributeEntryArray::findEqual(const CmObject* object) const {
    return at(indexOfEqual(object));
}

bool FAttributeEntryArray::containsEqual(const CmObject* object) const {
    return indexOfEqual(object) >= 0;
}

}  // namespace Kestrovan
