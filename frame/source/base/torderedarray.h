// TOrderedArray: the growable array kept in ascending order of T's less-than.
// Every add inserts at the upper bound, so equal elements stand in the order
// in which they were added; searches bisect.
#pragma once

#include "base/tarray.h"

namespace Kestrovan {

// T needs a default constructor, copy assignment, < (a strict weak ordering)
// and == that holds exactly when neither value is less than the other.
template <class T>
class TOrderedArray : public TArrayBase<T> {
public:
    explicit TOrderedArray(int32 size = 0, int32 delta = 10) : TArrayBase<T>(size, delta) {}
    // Capacity exactly the other's count, the other's delta; the other's
    // elements are sorted in one by one.
    TOrderedArray(const TOrderedArray<T>& other) : TArrayBase<T>(other) { this->addAll(other); }

    TContainer<T>* newInstance() const override { return new TOrderedArray<T>(0, 10); }

    // After every element that is not greater than the value.
    int32 insertionIndex(const T& value) const override {
        const T* a = this->elements;
        int32 count = this->count;
        if (count == 0 || value < a[0])
            return 0;
        if (!(value < a[count - 1]))
            return count;
        int32 i = 0;
        bisect(value, i);
        if (i < 0)
            i = 0;
        while (i < count && !(value < a[i])) i++;
        return i;
    }

    // The first element equal to the value: a scan up to three elements, a
    // bisection beyond.
    int32 indexOf(const T& value) const override {
        const T* a = this->elements;
        int32 count = this->count;
        if (count <= 0)
            return -1;
        if (count <= 3) {
            for (int32 i = 0; i < count; i++) {
                if (a[i] == value)
                    return i;
            }
            return -1;
        }
        int32 mid = 0;
        if (!bisect(value, mid))
            return -1;
        while (mid > 0 && a[mid - 1] == value) mid--;
        return mid;
    }

private:
    // Bisects for an element equal to the value: true with its index in mid;
    // false when the bounds cross, mid then computed from the final bounds.
    bool bisect(const T& value, int32& mid) const {
        const T* a = this->elements;
        int32 lo = 0;
        int32 hi = this->count - 1;
        mid = hi >> 1;
        while (!(a[mid] == value)) {
            if (value < a[mid])
                hi = mid - 1;
            else
                lo = mid + 1;
            mid = (lo + hi) >> 1;
            if (lo > hi)
                return false;
        }
        return true;
    }
};

}  // namespace Kestrovan
