#include "containers/cmarray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "containers/farchive.h"
#include "containers/fstream.h"

namespace Kestrovan {

MetaClass CmArray::metaClass("CmArray", &CmArray::create, nullptr, &CmContainer::metaClass);

CmArray::CmArray(int32 capacity, int32 delta) : CmArrayBase(capacity, delta) {}

CmArray::CmArray(const CmArray& other) : CmArray(other.size, other.delta) {
    copyFrom(other);
}

CmArray::CmArray(const CmContainer& other) : CmArray(other.getCount(), 10) {
    copyFrom(other);
}

CmArray::~CmArray() = default;

CmArray& CmArray::operator=(const CmArray& other) {
    assign(other);
    return *this;
}

CmArray* CmArray::clone() const {
    return new CmArray(*this);
}

FObject* CmArray::create() {
    return new CmArray(0, 10);
}

// --- Insertion ----------------------------------------------------------------

bool CmArray::addGrowing(CmObject* element) {
    if (count == size && !makeRoom())
        return false;
    elements[count++] = element;
    retainElement(element);
    return true;
}

bool CmArray::insertAt(int32 index, CmObject* element) {
    if (!element || index < 0 || index > count)
        return false;
    if (count == size && !makeRoom())
        return false;
    insertSlot(index, element);
    return true;
}

bool CmArray::addSorted(CmObject* element) {
    if (!element)
        return false;
    if (count == 0)
        return add(element);
    int32 index = findSortedIndex(element, 0, -1);
    return index >= 0 && insertAt(index, element);
}

bool CmArray::addAllSorted(const CmContainer& other) {
    int32 m = other.getCount();
    if (m <= 0)
        return true;
    if (int64(count) + m > std::numeric_limits<int32>::max())
        return false;
    if (count + m > size && !resize(count + m))
        return false;

    // The source's elements, read once (other may be this very array).
    std::vector<CmObject*> source;
    source.reserve(m);
    {
        std::unique_ptr<CmIterator> iterator(other.newIterator());
        while (static_cast<int32>(source.size()) < m && !iterator->done())
            source.push_back(iterator->next());
    }
    m = static_cast<int32>(source.size());

    if (count == 0 || source.front()->compare(elements[count - 1]) >= 0) {
        std::copy(source.begin(), source.end(), elements + count);
    } else if (source.back()->compare(elements[0]) <= 0) {
        std::memmove(elements + m, elements, sizeof(CmObject*) * count);
        std::copy(source.begin(), source.end(), elements);
    } else {
        // The insertion index of each source element among the present ones,
        // searched alternately from the front and the back of the source so
        // that each search narrows the next.
        std::vector<int32> index(m);
        int32 low = 0;
        int32 high = count - 1;
        for (int32 front = 0, back = m - 1; front <= back;) {
            int32 r = findSortedIndex(source[front], low, high);
            index[front++] = r;
            if (low < r && r <= high + 1)
                low = r - 1;
            if (front > back)
                break;
            r = findSortedIndex(source[back], low, high);
            index[back--] = r;
            if (r < high)
                high = r;
        }
        // From the back: the present elements behind each insertion index
        // move up by the number of source elements still to place. Indexes
        // are clamped so that a source that was not sorted cannot move
        // anything outside the block.
        int32 end = count;
        for (int32 k = m - 1; k >= 0; k--) {
            int32 slot = std::clamp(index[k], 0, end);
            std::memmove(elements + slot + k + 1, elements + slot,
                         sizeof(CmObject*) * (end - slot));
            elements[slot + k] = source[k];
            end = slot;
        }
    }
    for (CmObject* element : source) retainElement(element);
    count += m;
    return true;
}

bool CmArray::replaceAt(int32 index, CmObject* element) {
    if (!element || index < 0 || index >= count)
        return false;
    CmObject* old = elements[index];
    if (old == element)
        return true;
    elements[index] = element;
    retainElement(element);
    releaseElement(old);
    return true;
}

// --- Removal ------------------------------------------------------------------

bool CmArray::remove(CmObject* element) {
    int32 index = indexOfIdentical(element);
    return index >= 0 && removeAt(index);
}

// --- Access and search --------------------------------------------------------

int32 CmArray::indexOfEqual(const CmObject* object) const {
    for (int32 i = 0; object && i < count; i++) {
        if (elements[i]->isEqual(object))
            return i;
    }
    return -1;
}

CmObject* CmArray::findEqual(const CmObject* object) const {
    return at(indexOfEqual(object));
}

bool CmArray::containsEqual(const CmObject* object) const {
    return indexOfEqual(object) >= 0;
}

bool CmArray::swap(int32 i, int32 j) {
    if (i < 0 || j < 0 || i >= getCount() || j >= getCount())
        return false;
    std::swap(elements[i], elements[j]);
    return true;
}

int32 CmArray::findSortedIndex(const CmObject* object, int32 low, int32 high) const {
    if (!object)
        return -1;
    if (count == 0)
        return 0;
    if (low < 0 || low > count)
        return -1;
    if (high < 1 || high >= count - 1) {
        high = count - 1;
        if (object->compare(elements[high]) >= 0)
            return count;
    }
    if (low == 0 && object->compare(elements[0]) <= 0)
        return 0;
    int32 mid;
    bisect(object, low, high, false, mid);
    return scanPast(object, mid);
}

// --- Persistent form ----------------------------------------------------------

bool CmArray::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    // A doubling array is stored as one that grows by 10.
    if (!stream || !stream->writeInt32(delta < 0 ? 10 : delta))
        return false;
    return CmContainer::save(archive);
}

bool CmArray::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 stored = 0;
    stream->readInt32(stored);
    // A larger step from a file would take memory at the first insertion.
    delta = std::min(stored, kLoadedDeltaLimit);
    if (delta != kFixed)
        return CmContainer::load(archive);
    // A fixed array grows while its elements are read, so that none is
    // refused for want of room; afterwards the block is trimmed to them.
    int32 capacity = size;
    delta = kDoubling;
    bool loaded = CmContainer::load(archive);
    delta = kFixed;
    if (size > capacity)
        resize(std::max(count, capacity));
    return loaded;
}

}  // namespace Kestrovan
