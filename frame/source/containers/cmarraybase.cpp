/*
 * Keeps object pointers packed in slots 0 to count - 1 of one malloc block and supplies the
 * growth, removal, resizing and search steps that the arrays built on it combine. Three numbers
 * govern the block: count is at most size, the reported capacity, and size is at most reserved,
 * the slots really allocated. An insertion first secures a free slot through makeRoom, then
 * insertSlot shifts and stores. Removals take an element out of the block's live range before
 * releasing it. Sorted searches run bisect first and hand its end position to scanPast.
 */
#include "containers/cmarraybase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace Kestrovan {

namespace {

int32 sign(int32 r) {
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace

CmArrayBase::CmArrayBase(int32 capacity, int32 delta)
    : delta(delta), count(0), elements(nullptr), reserved(0) {
    // A failed allocation leaves capacity 0 rather than an error, so a later insertion tries again
    // through makeRoom.
    if (capacity >= 1) {
        elements = newBlock(capacity);
        size = reserved = elements ? capacity : 0;
    }
}

CmArrayBase::~CmArrayBase() {
    // Must come before freeBlock, since releasing the elements reads their pointers from the
    // block.
    removeAll();
    freeBlock();
}

void CmArrayBase::assign(const CmArrayBase& other) {
    // Without this test, self-assignment would empty the source before it is copied.
    if (&other == this)
        return;
    removeAll();
    freeBlock();
    delta = other.delta;
    if (other.size >= 1) {
        elements = newBlock(other.size);
        size = reserved = elements ? other.size : 0;
    }
    copyFrom(other);
}

CmObject** CmArrayBase::newBlock(int32 n) {
    // The count is widened before multiplying, so the byte size is not computed in 32 bits.
    return static_cast<CmObject**>(std::malloc(sizeof(CmObject*) * size_t(n)));
}

void CmArrayBase::freeBlock() {
    std::free(elements);
    elements = nullptr;
    size = reserved = 0;
}

bool CmArrayBase::reallocate(int32 n) {
    auto* block = static_cast<CmObject**>(std::realloc(elements, sizeof(CmObject*) * size_t(n)));
    // A failed realloc leaves the old block valid, so elements is overwritten only after success.
    if (!block)
        return false;
    elements = block;
    reserved = n;
    return true;
}

bool CmArrayBase::makeRoom() {
    int64 capacity;
    if (delta == kDoubling)
        capacity = size == 0 ? 10 : int64(size) * 2;
    else if (delta > 0)
        capacity = int64(size) + delta;
    else
        return false;  // fixed, or a delta that means nothing
    if (capacity > std::numeric_limits<int32>::max())
        return false;
    // Taken from the reserve, or the block grows to at least twice its
    // slots (exactly the capacity when that much cannot be had).
    if (capacity > reserved) {
        // With delta 10 and 20 slots in use and reserved, the capacity becomes 30 but 40 slots are
        // allocated; the next growth to 40 then only moves size.
        int64 slots = std::min<int64>(std::max<int64>(capacity, int64(reserved) * 2),
                                      std::numeric_limits<int32>::max());
        if (!reallocate(static_cast<int32>(slots)) &&
            (slots == capacity || !reallocate(static_cast<int32>(capacity))))
            return false;
    }
    size = static_cast<int32>(capacity);
    return true;
}

void CmArrayBase::insertSlot(int32 index, CmObject* element) {
    // The ranges overlap, hence memmove; the caller must already have ensured count < size.
    std::memmove(elements + index + 1, elements + index, sizeof(CmObject*) * (count - index));
    elements[index] = element;
    count++;
    retainElement(element);
}

// On a miss mid ends just below the gap: for 25 among 10, 20, 30 it ends at 1, and at -1 for an
// object before them all. sign keeps the negation from overflowing on the smallest int32.
bool CmArrayBase::bisect(const CmObject* object, int32 low, int32 high, bool askElement,
                         int32& mid) const {
    mid = (low + high) >> 1;
    while (low <= high) {
        // r > 0: the object sorts after element mid.
        int32 r =
            askElement ? -sign(elements[mid]->compare(object)) : object->compare(elements[mid]);
        if (r == 0)
            return true;
        if (r > 0)
            low = mid + 1;
        else
            high = mid - 1;
        mid = (low + high) >> 1;
    }
    return false;
}

int32 CmArrayBase::scanPast(const CmObject* object, int32 mid) const {
    // Starting from a miss or an equal element, the scan steps over the whole run of equals, so a
    // new one goes behind them.
    if (mid < 0)
        mid = 0;
    while (mid < count && object->compare(elements[mid]) >= 0) mid++;
    return mid;
}

// --- Removal ------------------------------------------------------------------

bool CmArrayBase::removeAt(int32 index) {
    if (index < 0 || index >= count)
        return false;
    // The pointer is taken out and the gap closed before the release, which may destroy the
    // element.
    CmObject* element = elements[index];
    std::memmove(elements + index, elements + index + 1, sizeof(CmObject*) * (count - index - 1));
    elements[--count] = nullptr;
    releaseElement(element);
    return true;
}

bool CmArrayBase::removeAtIterator(CmIterator* iterator) {
    if (!iterator || count == 0)
        return false;
    int32 index = indexOfIdentical(iterator->current());
    return index >= 0 && removeAt(index);
}

void CmArrayBase::removeAll() {
    int32 n = count;
    // Cleared first, so that code run by a release already sees an empty array.
    count = 0;
    // Slots at or after the count are never read: without references to
    // drop there is nothing to do for each element.
    if (!releasesElements())
        return;
    for (int32 i = 0; i < n; i++) {
        CmObject* element = elements[i];
        elements[i] = nullptr;
        releaseElement(element);
    }
}

bool CmArrayBase::resize(int32 capacity) {
    if (capacity < 0)
        return false;
    if (capacity == 0) {
        removeAll();
        freeBlock();
        return true;
    }
    if (count > capacity) {
        // The elements that no longer fit, in ascending order; the block is
        // cut to the capacity only then, so a failed allocation before
        // leaves every element in place.
        CmObject** block = newBlock(capacity);
        if (!block)
            return false;
        std::memcpy(block, elements, sizeof(CmObject*) * capacity);
        int32 old = count;
        count = capacity;
        for (int32 i = capacity; i < old; i++) releaseElement(elements[i]);
        std::free(elements);
        elements = block;
        size = reserved = capacity;
        return true;
    }
    // Reached when all elements fit, for growing and shrinking alike; any reserve beyond the
    // capacity is given up.
    if (!reallocate(capacity))
        return false;
    size = capacity;
    return true;
}

// --- Access and search --------------------------------------------------------

int32 CmArrayBase::indexOfIdentical(const CmObject* element) const {
    for (int32 i = 0; element && i < count; i++) {
        if (elements[i] == element)
            return i;
    }
    return -1;
}

int32 CmArrayBase::indexOfIterator(const CmIterator* iterator) const {
    if (!iterator || count == 0 || iterator->done())
        return -1;
    // Searched by pointer, so for an object stored twice this is its first slot, not necessarily
    // the iterator's position.
    return indexOfIdentical(iterator->current());
}

bool CmArrayBase::containsIdentical(const CmObject* element) const {
    return indexOfIdentical(element) >= 0;
}

int32 CmArrayBase::countEqual(const CmObject* object) const {
    int32 equal = 0;
    for (int32 i = 0; object && i < count; i++) {
        if (elements[i]->isEqual(object))
            equal++;
    }
    return equal;
}

void CmArrayBase::sort() {
    if (count > 1)
        std::sort(elements, elements + count,
                  [](const CmObject* a, const CmObject* b) { return a->compare(b) < 0; });
}

}  // namespace Kestrovan
