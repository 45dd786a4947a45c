#include "containers/cmarraybase.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Kestrovan {

namespace {

int32 sign(int32 r) {
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace

CmArrayBase::CmArrayBase(int32 capacity, int32 delta) : delta(delta), count(0), elements(nullptr) {
    if (capacity >= 1) {
        elements = newBlock(capacity);
        size = elements ? capacity : 0;
    }
}

CmArrayBase::~CmArrayBase() {
    removeAll();
    freeBlock();
}

void CmArrayBase::assign(const CmArrayBase& other) {
    if (&other == this)
        return;
    removeAll();
    freeBlock();
    delta = other.delta;
    if (other.size >= 1) {
        elements = newBlock(other.size);
        size = elements ? other.size : 0;
    }
    copyFrom(other);
}

CmObject** CmArrayBase::newBlock(int32 n) {
    return new (std::nothrow) CmObject*[n]();
}

void CmArrayBase::freeBlock() {
    delete[] elements;
    elements = nullptr;
    size = 0;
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
    return resize(static_cast<int32>(capacity));
}

void CmArrayBase::insertSlot(int32 index, CmObject* element) {
    std::memmove(elements + index + 1, elements + index, sizeof(CmObject*) * (count - index));
    elements[index] = element;
    count++;
    retainElement(element);
}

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
    if (mid < 0)
        mid = 0;
    while (mid < count && object->compare(elements[mid]) >= 0) mid++;
    return mid;
}

// --- Removal ------------------------------------------------------------------

bool CmArrayBase::removeAt(int32 index) {
    if (index < 0 || index >= count)
        return false;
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
    count = 0;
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
    CmObject** block = newBlock(capacity);
    if (!block)
        return false;
    if (count > capacity) {
        // The elements that no longer fit, in ascending order.
        int32 old = count;
        count = capacity;
        for (int32 i = capacity; i < old; i++) releaseElement(elements[i]);
    }
    if (count > 0)
        std::memcpy(block, elements, sizeof(CmObject*) * count);
    delete[] elements;
    elements = block;
    size = capacity;
    return true;
}

// --- Access and search --------------------------------------------------------

int32 CmArrayBase::getCount() const {
    return count;
}

bool CmArrayBase::isEmpty() const {
    return count == 0;
}

CmObject* CmArrayBase::at(int32 index) const {
    return index >= 0 && index < count ? elements[index] : nullptr;
}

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

// --- CmArrayIterator ----------------------------------------------------------

CmArrayIterator::CmArrayIterator(CmArrayBase* array, int32 position)
    : array(array), position(position) {}

bool CmArrayIterator::done() const {
    return position < 0 || position >= array->count;
}

CmObject* CmArrayIterator::next() {
    if (done())
        return nullptr;
    return array->elements[position++];
}

CmObject* CmArrayIterator::previous() {
    if (done())
        return nullptr;
    return array->elements[position--];
}

CmObject* CmArrayIterator::current() const {
    return done() ? nullptr : array->elements[position];
}

void CmArrayIterator::first() {
    position = 0;
}

void CmArrayIterator::last() {
    position = array->count - 1;
}

}  // namespace Kestrovan
