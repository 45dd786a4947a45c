// TArrayBase, TArray and TArrayIterator: growable arrays of values. The base
// keeps a contiguous block with a count, a capacity and a growth delta and
// leaves two choices to its subclasses: where a new value goes and how a value
// is searched.
//
// Growth by a fixed delta is amortised: the block is reserved geometrically
// behind the capacity getSize reports, so a growth that fits the reserve only
// moves the reported capacity. Plain values (trivially copyable) live in a
// malloc block that grows by realloc and move with memmove.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "base/tcontainer.h"

namespace Kestrovan {

template <class T>
class TArrayIterator;

// An element type whose slots are objects built and destroyed with their
// block (constructed when the block is made, destroyed when it is freed) may
// ask for blocks of exactly the capacity its arrays report: growth then builds
// capacity + delta new slots, copies the elements and destroys every old slot,
// and no constructed slot waits behind the capacity. Other arrays reserve
// geometrically behind the capacity so that any delta appends in amortised
// constant time.
template <class T>
inline constexpr bool kArrayExactBlocks = false;

template <class T>
class TArrayBase : public TContainer<T> {
public:
    // Growth deltas: 0 keeps the capacity fixed, kDoubling grows a full array
    // to twice its capacity (from 0 to 10), a positive delta by that many slots.
    enum : int32 { kFixed = 0, kDoubling = -1 };

    // Allocates size slots at once (none when size <= 0 or when the block
    // cannot be had; the capacity is 0 then).
    explicit TArrayBase(int32 size = 0, int32 delta = 10)
        : delta(delta), count(0), elements(nullptr), reserved(0) {
        if (size > 0) {
            elements = newBlock(size);
            if (elements)
                this->size = reserved = size;
        }
    }
    // Destroys the elements from the last to the first, then frees the block.
    ~TArrayBase() override { freeBlock(elements); }

    int32 getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    int32 getSize() const override { return this->size; }
    bool add(const T& value) override { return insertAt(insertionIndex(value), value); }
    bool remove(const T& value) override {
        if (count == 0)
            return false;
        int32 index = indexOf(value);
        return index >= 0 && removeAt(index);
    }
    bool removeAtIterator(TIterator<T>* iterator) override {
        return iterator && remove(*iterator->current());
    }
    // Moves the later elements down one slot; the vacated last slot gets the
    // empty element. The capacity stays.
    bool removeAt(int32 index) override {
        if (index < 0 || index >= count)
            return false;
        if constexpr (kPlain)
            std::memmove(static_cast<void*>(elements + index), elements + index + 1,
                         sizeof(T) * size_t(count - index - 1));
        else
            std::move(elements + index + 1, elements + count, elements + index);
        elements[count - 1] = this->emptyElement;
        count--;
        return true;
    }
    // Every element slot gets the empty element; the block and the capacity
    // stay.
    void removeAll() override {
        for (int32 i = 0; i < count; i++) elements[i] = this->emptyElement;
        count = 0;
    }
    T* at(int32 index) override {
        return index >= 0 && index < count ? &elements[index] : &this->emptyElement;
    }
    T* find(const T& value) override {
        int32 index = indexOf(value);
        return index >= 0 ? &elements[index] : &this->emptyElement;
    }
    bool contains(const T& value) const override { return indexOf(value) >= 0; }
    int32 countEqual(const T& value) const override {
        int32 equal = 0;
        for (int32 i = 0; i < count; i++) {
            if (elements[i] == value)
                equal++;
        }
        return equal;
    }
    TIterator<T>* newIterator() const override {
        return new TArrayIterator<T>(const_cast<TArrayBase<T>*>(this));
    }

    // The position (0 to count) at which add puts the value.
    virtual int32 insertionIndex(const T& value) const = 0;
    // The index of the first element equal to the value, or -1.
    virtual int32 indexOf(const T& value) const = 0;

    // Inserts the value so that it ends at index (count appends), growing a
    // full array by its delta. False, nothing changed, for an index outside 0
    // to count, a full array of delta 0 or a block that cannot be had.
    bool insertAt(int32 index, const T& value) {
        const int32 n = count;
        if (index == n && n < this->size) {
            // Appending into a free slot moves nothing: the value cannot be
            // overwritten before it is read, wherever it lives.
            elements[n] = value;
            count = n + 1;
            return true;
        }
        if (index < 0 || index > n)
            return false;
        if (isInBlock(value)) {
            // The value lives in the block that growth or the move below
            // replaces or overwrites: insert a copy of it.
            T copy(value);
            if (n >= this->size && !grow())
                return false;
            return insertCopy(index, copy);
        }
        if (n >= this->size && !grow())
            return false;
        return insertCopy(index, value);
    }

    // Reallocates the block to exactly n slots, cutting the count to n; 0
    // frees the block. False, nothing changed, when the block cannot be had
    // or n is negative.
    bool setCapacity(int32 n) {
        if (n < 0)
            return false;
        if (n == 0) {
            removeAll();
            freeBlock(elements);
            elements = nullptr;
            this->size = reserved = 0;
            return true;
        }
        if (!reallocate(n))
            return false;
        this->size = n;
        return true;
    }

    int32 getDelta() const { return delta; }

protected:
    // Copy construction for the subclasses: a capacity of exactly the other's
    // count and the other's delta. The subclass adds the other's elements
    // (addAll) once its own insertionIndex is in place.
    TArrayBase(const TArrayBase<T>& other) : TArrayBase(other.count, other.delta) {}

    int32 delta;
    int32 count;
    T* elements;

private:
    friend class TArrayIterator<T>;

    // Values that are copied as bytes: kept in a malloc block.
    static constexpr bool kPlain = std::is_trivially_copyable_v<T> &&
                                   std::is_trivially_default_constructible_v<T> &&
                                   alignof(T) <= alignof(std::max_align_t);

    // A block of n default-constructed slots, or null. Slots of plain types
    // are left as they come: no slot at or after count is read as an element.
    static T* newBlock(int32 n) {
        if constexpr (kPlain)
            return static_cast<T*>(std::malloc(sizeof(T) * size_t(n)));
        else
            return new (std::nothrow) T[n];
    }
    static void freeBlock(T* block) {
        if constexpr (kPlain)
            std::free(block);
        else
            delete[] block;
    }

    // Moves the block to one of exactly n slots (n >= 1), cutting the count
    // to n; false, nothing changed, when it cannot be had.
    bool reallocate(int32 n) {
        T* block;
        if constexpr (kPlain) {
            block = static_cast<T*>(std::realloc(elements, sizeof(T) * size_t(n)));
            if (!block)
                return false;
            if (count > n)
                count = n;
        } else {
            block = newBlock(n);
            if (!block)
                return false;
            if (count > n)
                count = n;
            std::move(elements, elements + count, block);
            freeBlock(elements);
        }
        elements = block;
        reserved = n;
        return true;
    }

    bool isInBlock(const T& value) const {
        std::less<const T*> before;
        return elements && !before(&value, elements) && before(&value, elements + reserved);
    }

    // The capacity the delta gives a full array. Slots reserved behind the
    // capacity are taken first; otherwise the block grows to at least twice
    // its slots, so that any delta appends in amortised constant time.
    bool grow() {
        int32 capacity = this->size;
        if (delta == kFixed)
            return false;
        if (delta > 0)
            capacity = capacity <= INT32_MAX - delta ? capacity + delta : 0;
        else if (capacity == 0)
            capacity = 10;
        else
            capacity = capacity <= INT32_MAX / 2 ? capacity * 2 : 0;
        if (capacity <= 0)
            return false;
        if (capacity > reserved) {
            int32 slots = kArrayExactBlocks<T> || reserved > INT32_MAX / 2
                              ? capacity
                              : std::max(capacity, reserved * 2);
            if (!reallocate(slots) && (slots == capacity || !reallocate(capacity)))
                return false;
        }
        this->size = capacity;
        return true;
    }

    bool insertCopy(int32 index, const T& value) {
        // An append (after growth) moves nothing.
        if (index < count) {
            if constexpr (kPlain)
                std::memmove(static_cast<void*>(elements + index + 1), elements + index,
                             sizeof(T) * size_t(count - index));
            else
                std::move_backward(elements + index, elements + count, elements + count + 1);
        }
        elements[index] = value;
        count++;
        return true;
    }

    // Slots in the block; the capacity (size) is at most this.
    int32 reserved;
};

// The plain array: add appends, searches compare each element with ==.
template <class T>
class TArray : public TArrayBase<T> {
public:
    explicit TArray(int32 size = 0, int32 delta = 10) : TArrayBase<T>(size, delta) {}
    // Capacity exactly the other's count, the other's delta, its elements in
    // order.
    TArray(const TArray<T>& other) : TArrayBase<T>(other) { this->addAll(other); }

    TContainer<T>* newInstance() const override { return new TArray<T>(0, 10); }
    int32 insertionIndex(const T&) const override { return this->count; }
    int32 indexOf(const T& value) const override {
        for (int32 i = 0; i < this->count; i++) {
            if (this->elements[i] == value)
                return i;
        }
        return -1;
    }
};

// Walks an array by index; it stays usable across removals (an element behind
// a removed one moves down a slot).
template <class T>
class TArrayIterator : public TIterator<T> {
public:
    explicit TArrayIterator(TArrayBase<T>* array) : array(array), position(0) {}

    bool done() const override { return position < 0 || position >= array->count; }
    T* next() override {
        if (done())
            return &array->emptyElement;
        return &array->elements[position++];
    }
    T* previous() override {
        if (done())
            return &array->emptyElement;
        return &array->elements[position--];
    }
    T* current() override { return done() ? &array->emptyElement : &array->elements[position]; }
    void first() override { position = 0; }
    void last() override { position = array->count - 1; }

private:
    TArrayBase<T>* array;
    int32 position;
};

}  // namespace Kestrovan
