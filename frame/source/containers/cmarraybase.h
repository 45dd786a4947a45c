// CmArrayBase: what the growable object array (CmArray) and the sorted one
// (CmOrderedArray) share: one block of CmObject pointers, its count and its
// growth step, with index access, removal, resizing and the iterator. The two
// arrays differ in how elements go in and how they are searched. The base has
// no class record of its own: each array names itself and answers to
// CmContainer as its base.
#pragma once

#include "containers/cmcontainer.h"

namespace Kestrovan {

class CmArrayIterator;

class CmArrayBase : public CmContainer {
public:
    // Growth steps: a fixed array never grows; a doubling one grows to 10
    // slots first, then doubles; a positive delta adds that many slots.
    enum : int32 { kFixed = 0, kDoubling = -1 };

    int32 getDelta() const { return delta; }
    void setDelta(int32 newDelta) { delta = newDelta; }

    // Releases the element at index and closes the gap.
    bool removeAt(int32 index) override;
    // The first slot holding the iterator's current element, whatever
    // container the iterator walks.
    bool removeAtIterator(CmIterator* iterator) override;
    // Releases every element in index order; the block stays.
    void removeAll() override;
    // A block of capacity slots; the elements that no longer fit are
    // released. 0 frees the block.
    bool resize(int32 capacity);

    int32 getCount() const override;
    bool isEmpty() const override;
    CmObject* at(int32 index) const override;
    bool containsIdentical(const CmObject* element) const override;
    // The number of elements whose isEqual accepts the object.
    int32 countEqual(const CmObject* object) const override;
    int32 indexOfIdentical(const CmObject* element) const;
    int32 indexOfIterator(const CmIterator* iterator) const;

    // Ascending by compare; not stable.
    void sort();

protected:
    // Count 0, mode 0, a block of capacity slots (none when capacity < 1 or
    // the allocation fails).
    CmArrayBase(int32 capacity, int32 delta);
    ~CmArrayBase() override;

    // The assignment of both arrays: empties this one, takes the other's
    // delta and capacity, then copyFrom (other).
    void assign(const CmArrayBase& other);
    // Grows a full array by the delta; false when it is fixed or the block
    // cannot be had.
    bool makeRoom();
    // Stores the element at index (0..count, with a free slot), moving the
    // elements behind it up one slot, and retains it.
    void insertSlot(int32 index, CmObject* element);

    // Bisects the elements low..high for the object, asking each element
    // (element->compare(object)) when askElement is set, else the object
    // (object->compare(element)). True when it met an element that compares
    // equal; mid is where the search ended.
    bool bisect(const CmObject* object, int32 low, int32 high, bool askElement, int32& mid) const;
    // From mid (at least 0), the first index whose element the object sorts
    // before (object->compare(element) < 0); count when none does.
    int32 scanPast(const CmObject* object, int32 mid) const;

    int32 delta;
    int32 count;
    CmObject** elements;

private:
    friend class CmArrayIterator;

    // Frees the block: capacity 0, count untouched.
    void freeBlock();
    // A block of n null slots, or null.
    static CmObject** newBlock(int32 n);
};

// Walks an array by index. An insertion or removal at or before the index
// leaves it on whatever element then has the index.
class CmArrayIterator : public CmIterator {
public:
    explicit CmArrayIterator(CmArrayBase* array, int32 position = 0);

    bool done() const override;
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override;
    void last() override;

    int32 getPosition() const { return position; }

private:
    CmArrayBase* array;
    int32 position;
};

}  // namespace Kestrovan
