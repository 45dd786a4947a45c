// CmArray: the growable array of CmObject pointers. Elements stay in
// insertion order in one block, found by index in constant time; the block
// grows by the array's delta when it is full. Adds index editing, sorting and
// insertion by bisection into a sorted array.
#pragma once

#include "containers/cmarraybase.h"

namespace Kestrovan {

class CmArray : public CmArrayBase {
    CMCLASS(CmArray, CmContainer)

public:
    // Count 0, mode 0, a block of capacity slots (none when capacity < 1 or
    // the allocation fails).
    explicit CmArray(int32 capacity = 0, int32 delta = 10);
    // The other's capacity and delta, then copyFrom (other).
    CmArray(const CmArray& other);
    // Capacity = the other's count, delta 10, then copyFrom (other).
    explicit CmArray(const CmContainer& other);
    ~CmArray() override;

    CmArray& operator=(const CmArray& other);

    CmArray* clone() const override;
    // An empty array with capacity 0 and delta 10.
    static FObject* create();

    // Insertions refuse null, grow a full array (false when it cannot) and
    // retain the element.
    bool add(CmObject* element) override {
        return element && (appendInPlace(element) || addGrowing(element));
    }
    // Index count appends.
    bool insertAt(int32 index, CmObject* element);
    // Into an array sorted ascending by compare: in front of an equal first
    // element, behind equal inner or last ones.
    bool addSorted(CmObject* element);
    // Merges a container sorted ascending by compare into this sorted array.
    bool addAllSorted(const CmContainer& other);
    // Releases the element at index and stores the new one.
    bool replaceAt(int32 index, CmObject* element);

    // The first slot holding that very pointer.
    bool remove(CmObject* element) override;

    // These ask each element: element->isEqual(object).
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    int32 indexOfEqual(const CmObject* object) const;

    // Exchanges two pointers; no reference changes.
    bool swap(int32 i, int32 j);
    // Where the object goes in an array sorted ascending by compare: 0 in an
    // empty array, -1 for null. low and high narrow the search (high -1: the
    // whole array); low must lie within 0..count.
    int32 findSortedIndex(const CmObject* object, int32 low = 0, int32 high = -1) const;

    CmIterator* newIterator() const override {
        return new CmArrayIterator(const_cast<CmArray*>(this), 0);
    }

    // The largest delta load takes from a file; a larger one is lowered to it.
    static constexpr int32 kLoadedDeltaLimit = 4096;

    // The delta as int32 (10 for a doubling array), then the container record.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

private:
    // add of a non-null element, growing a full array.
    bool addGrowing(CmObject* element);
};

}  // namespace Kestrovan
