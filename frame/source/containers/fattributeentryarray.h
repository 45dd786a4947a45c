// FAttributeEntryArray: the entry list of an attribute tree. A CmArray whose
// records keep the order of their addition and are found, as in any CmArray,
// by the first record equal to the probe; once it holds more than a few
// records it also keeps an index from the hash of each record's key text to
// the record's position, so that finding a key no longer scans the list.
//
// The index follows every change made through the container's overridable
// operations (add, remove, removeAt, removeAtIterator, removeAll, copyFrom).
// A list changed another way (insertAt, sorting, swapping: nothing an
// attribute tree does) is noticed by its count where the count changes, and
// is then searched by the plain scan until its next add or removal rebuilds
// the index. Lists holding records that are not 8-bit keyed texts are always
// scanned. Lookups only read the index, so that trees may be read from
// several threads at once as before.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "containers/cmarray.h"

namespace Kestrovan {

class FStringIDAttribute;

class FAttributeEntryArray : public CmArray {
public:
    // From this many records on, keys are found by the index.
    static constexpr int32 kIndexedFrom = 9;

    explicit FAttributeEntryArray(int32 capacity = 0, int32 delta = 10)
        : CmArray(capacity, delta) {}
    FAttributeEntryArray(const FAttributeEntryArray&) = delete;
    FAttributeEntryArray& operator=(const FAttributeEntryArray&) = delete;

    bool add(CmObject* element) override;
    bool remove(CmObject* element) override;
    bool removeAt(int32 index) override;
    bool removeAtIterator(CmIterator* iterator) override;
    void removeAll() override;
    void copyFrom(const CmContainer& other) override;

    // The first record equal to the probe (by the records' isEqual), as the
    // scan of CmArray finds it.
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    int32 indexOfEqual(const CmObject* object) const;

    // True while lookups go through the index (for tests and benchmarks).
    bool isIndexed() const { return indexed && indexedCount == count; }

private:
    // The hash of the record's key, false when the record cannot be indexed
    // (not an 8-bit keyed text).
    static bool keyHash(const CmObject* record, size_t& hash);
    // Drops the index and builds it anew from the records when there are
    // enough of them and all can be indexed.
    void rebuild();

    std::unordered_multimap<size_t, int32> positions;
    bool indexed = false;
    int32 indexedCount = 0;
    // A record that cannot be indexed was added: no index until the next
    // removal or removeAll.
    bool unindexable = false;
};

}  // namespace Kestrovan
