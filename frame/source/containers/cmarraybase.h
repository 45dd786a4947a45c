// CmArrayBase: what the growable object array (CmArray) and the sorted one
// (CmOrderedArray) share: one block of CmObject pointers, its count and its
// growth step, with index access, removal, resizing and the iterator. The two
// arrays differ in how elements go in and how they are searched. The base has
// no class record of its own: each array names itself and answers to
// CmContainer as its base.
//
// The block is reserved geometrically behind the capacity getSize reports:
// a growth by the delta that fits the reserve only moves the capacity, so
// appends take amortised constant time at any delta. resize gives a block of
// exactly the capacity asked for.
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

    int32 getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    CmObject* at(int32 index) const override {
        return index >= 0 && index < count ? elements[index] : nullptr;
    }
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
    // Stores the element behind the last one when a slot is free and the
    // element needs no reference; false otherwise, nothing done.
    bool appendInPlace(CmObject* element) {
        if (count >= size || ownership == kShares)
            return false;
        elements[count++] = element;
        return true;
    }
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
    // A block of n slots, or null. Slots at or after count are never read.
    static CmObject** newBlock(int32 n);
    // Moves the block to exactly n slots (n >= 1), the first count kept;
    // false, nothing changed, when it cannot be had.
    bool reallocate(int32 n);

    // Slots in the block; the capacity (size) is at most this.
    int32 reserved;
};

// Walks an array by index. An insertion or removal at or before the index
// leaves it on whatever element then has the index.
class CmArrayIterator : public CmIterator {
public:
    explicit CmArrayIterator(CmArrayBase* array, int32 position = 0)
        : array(array), position(position) {}

    bool done() const override { return position < 0 || position >= array->count; }
    CmObject* next() override { return done() ? nullptr : array->elements[position++]; }
    CmObject* previous() override { return done() ? nullptr : array->elements[position--]; }
    CmObject* current() const override { return done() ? nullptr : array->elements[position]; }
    void first() override { position = 0; }
    void last() override { position = array->count - 1; }

    int32 getPosition() const { return position; }

private:
    CmArrayBase* array;
    int32 position;
};

}  // namespace Kestrovan
