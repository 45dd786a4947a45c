// CmOrderedArray: a growable array of CmObject pointers kept sorted ascending
// by the elements' compare. Insertion puts each element at its place by
// bisection and searches by value bisect as well, so lookups in long lists
// (command and key tables, attribute lists) are logarithmic. Its layout and
// growth are CmArray's, but it is not a CmArray.
//
// Equality means compare = 0 in the bisecting searches and isEqual in the
// linear ones (arrays of fewer than 3 elements, counting, and the
// confirmation step of the removals): an element class whose isEqual and
// compare disagree gets answers that depend on the array's length.
#pragma once

#include "containers/cmarraybase.h"

namespace Kestrovan {

class CmOrderedArray : public CmArrayBase {
    CMCLASS(CmOrderedArray, CmContainer)

public:
    // Count 0, mode 0, a block of capacity slots (none when capacity < 1 or
    // the allocation fails).
    explicit CmOrderedArray(int32 capacity = 0, int32 delta = 10);
    // The other's capacity and delta, then copyFrom (other).
    CmOrderedArray(const CmOrderedArray& other);
    // Capacity = the other's count, delta 10, then copyFrom (other): any
    // source comes out sorted.
    explicit CmOrderedArray(const CmContainer& other);
    ~CmOrderedArray() override;

    CmOrderedArray& operator=(const CmOrderedArray& other);

    CmOrderedArray* clone() const override;
    // An empty array with capacity 0 and delta 10.
    static FObject* create();

    // Refuses null; grows a full array (false when it cannot), then inserts
    // behind every element equal to it and retains it.
    bool add(CmObject* element) override;
    // From the first element equal to the object (findIndex) onwards, removes
    // the first one whose isEqual accepts the object.
    bool remove(CmObject* object) override;
    // The same, for that very pointer.
    bool removeIdentical(CmObject* element);

    // The index of the first element equal to the object; -1 when none, the
    // array is empty or the object null.
    int32 findIndex(const CmObject* object) const;
    // Where add puts the object: behind every element equal to it; -1 when
    // the array is full or the object null.
    int32 insertionIndex(const CmObject* object) const;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;

    CmIterator* newIterator() const override;

private:
    // From index on, the first slot whose element satisfies the test, removed
    // with removeAt; false when none does.
    template <class Test>
    bool removeFrom(int32 index, Test test);
};

class CmOrderedArrayIterator : public CmArrayIterator {
public:
    explicit CmOrderedArrayIterator(CmOrderedArray* array, int32 position = 0)
        : CmArrayIterator(array, position) {}
};

}  // namespace Kestrovan
