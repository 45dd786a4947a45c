/*
 * Keeps the elements sorted by compare, so that searches and insertions can bisect. An add secures
 * a free slot, then asks insertionIndex where the element belongs. Both removals take their start
 * from findIndex and scan forward with their own test. A held element must not change how it
 * compares, or the bisection works on an unsorted array.
 */
#include "containers/cmorderedarray.h"

namespace Kestrovan {

MetaClass CmOrderedArray::metaClass("CmOrderedArray", &CmOrderedArray::create, nullptr,
                                    &CmContainer::metaClass);

CmOrderedArray::CmOrderedArray(int32 capacity, int32 delta) : CmArrayBase(capacity, delta) {}

CmOrderedArray::CmOrderedArray(const CmOrderedArray& other)
    : CmOrderedArray(other.size, other.delta) {
    copyFrom(other);
}

CmOrderedArray::CmOrderedArray(const CmContainer& other) : CmOrderedArray(other.getCount(), 10) {
    copyFrom(other);
}

CmOrderedArray::~CmOrderedArray() = default;

CmOrderedArray& CmOrderedArray::operator=(const CmOrderedArray& other) {
    assign(other);
    return *this;
}

CmOrderedArray* CmOrderedArray::clone() const {
    return new CmOrderedArray(*this);
}

FObject* CmOrderedArray::create() {
    return new CmOrderedArray(0, 10);
}

bool CmOrderedArray::add(CmObject* element) {
    if (!element)
        return false;
    // Room comes first, because insertionIndex answers -1 for a full array.
    if (count == size && !makeRoom())
        return false;
    insertSlot(insertionIndex(element), element);
    return true;
}

// A start of -1 skips the loop. The scan passes elements that fail the test: with equal elements a
// and b at 0 and 1, removeIdentical(b) starts at 0 and removes slot 1.
template <class Test>
bool CmOrderedArray::removeFrom(int32 index, Test test) {
    for (int32 i = index; i >= 0 && i < count; i++) {
        if (test(elements[i]))
            return removeAt(i);
    }
    return false;
}

bool CmOrderedArray::remove(CmObject* object) {
    return removeFrom(findIndex(object),
                      [object](const CmObject* held) { return held->isEqual(object); });
}

bool CmOrderedArray::removeIdentical(CmObject* element) {
    return removeFrom(findIndex(element),
                      [element](const CmObject* held) { return held == element; });
}

int32 CmOrderedArray::findIndex(const CmObject* object) const {
    if (!object || count == 0)
        return -1;
    if (count < 3) {
        for (int32 i = 0; i < count; i++) {
            if (elements[i]->isEqual(object))
                return i;
        }
        return -1;
    }
    int32 mid;
    if (!bisect(object, 0, count - 1, true, mid))
        return -1;
    // The first of a run of equal elements.
    while (mid > 0 && elements[mid - 1]->compare(object) == 0) mid--;
    return mid;
}

int32 CmOrderedArray::insertionIndex(const CmObject* object) const {
    if (!object || count == size)
        return -1;
    // The ends are settled without bisecting: among 10, 20, 30, a 5 goes to 0 and another 30 to 3,
    // behind its equal.
    if (count == 0 || object->compare(elements[0]) < 0)
        return 0;
    if (object->compare(elements[count - 1]) >= 0)
        return count;
    int32 mid;
    bisect(object, 0, count - 1, true, mid);
    return scanPast(object, mid);
}

CmObject* CmOrderedArray::findEqual(const CmObject* object) const {
    return at(findIndex(object));
}

bool CmOrderedArray::containsEqual(const CmObject* object) const {
    return findIndex(object) >= 0;
}

CmIterator* CmOrderedArray::newIterator() const {
    return new CmOrderedArrayIterator(const_cast<CmOrderedArray*>(this), 0);
}

}  // namespace Kestrovan
