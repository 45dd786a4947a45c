// CmArray: the growable array of CmObject pointers. Elements stay in
// insertion order in one block, found by index in constant time; the block
// grows by the array's delta when it is full. Adds index editing, sorting and
// insertion by bisection into a sorted array.
#pragma once

#include "containers/cmcontainer.h"

namespace Kestrovan {

class CmArrayIterator;

class CmArray : public CmContainer {
    CMCLASS(CmArray, CmContainer)

public:
    // Growth steps: a fixed array never grows; a doubling one grows to 10
    // slots first, then doubles; a positive delta adds that many slots.
    enum : int32 { kFixed = 0, kDoubling = -1 };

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

    int32 getDelta() const { return delta; }
    void setDelta(int32 newDelta) { delta = newDelta; }

    // Insertions refuse null, grow a full array (false when it cannot) and
    // retain the element.
    bool add(CmObject* element) override;
    // Index count appends.
    bool insertAt(int32 index, CmObject* element);
    // Into an array sorted ascending by compare: in front of an equal first
    // element, behind equal inner or last ones.
    bool addSorted(CmObject* element);
    // Merges a container sorted ascending by compare into this sorted array.
    bool addAllSorted(const CmContainer& other);
    // Releases the element at index and stores the new one.
    bool replaceAt(int32 index, CmObject* element);

    bool removeAt(int32 index) override;
    // The first slot holding that very pointer.
    bool remove(CmObject* element) override;
    // The first slot holding the iterator's current element, whatever
    // container the iterator walks.
    bool removeAtIterator(CmIterator* iterator) override;
    // Releases every element; the block stays.
    void removeAll() override;
    // A block of capacity slots; the elements that no longer fit are
    // released. 0 frees the block.
    bool resize(int32 capacity);

    int32 getCount() const override;
    bool isEmpty() const override;

    // These ask each element: element->isEqual(object).
    CmObject* at(int32 index) const override;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    bool containsIdentical(const CmObject* element) const override;
    int32 countEqual(const CmObject* object) const override;
    int32 indexOfEqual(const CmObject* object) const;
    int32 indexOfIdentical(const CmObject* element) const;
    int32 indexOfIterator(const CmIterator* iterator) const;

    // Exchanges two pointers; no reference changes.
    bool swap(int32 i, int32 j);
    // Ascending by compare; not stable.
    void sort();
    // Where the object goes in an array sorted ascending by compare: 0 in an
    // empty array, -1 for null. low and high narrow the search (high -1: the
    // whole array); low must lie within 0..count.
    int32 findSortedIndex(const CmObject* object, int32 low = 0, int32 high = -1) const;

    CmIterator* newIterator() const override;

    // The delta as int32 (10 for a doubling array), then the container record.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

private:
    friend class CmArrayIterator;

    // Grows a full array by the delta; false when it is fixed or the block
    // cannot be had.
    bool makeRoom();
    // Frees the block: capacity 0, count untouched.
    void freeBlock();
    // A block of n null slots, or null.
    static CmObject** newBlock(int32 n);

    int32 delta;
    int32 count;
    CmObject** elements;
};

class CmArrayIterator : public CmIterator {
public:
    CmArrayIterator(CmArray* array, int32 position = 0);

    bool done() const override;
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override;
    void last() override;

    int32 getPosition() const { return position; }

private:
    CmArray* array;
    int32 position;
};

}  // namespace Kestrovan
