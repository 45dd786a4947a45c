/*
 * Implements the generic part of a container on top of what a subclass supplies: its iterator, add
 * and remove. Searches, copies, bulk changes and persistence walk an iterator and never touch the
 * storage itself. The shared state is the ownership mode, which decides whether an element is
 * cloned, retained or released. That makes order matter: copying sets the mode before it adds
 * elements, while loading holds it at 0 until the elements are in.
 */
#include "containers/cmcontainer.h"

#include <memory>

#include "containers/cmlinkedlist.h"
#include "containers/cmobjectfilter.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"

namespace Kestrovan {

namespace {

// newIterator allocates for the caller; the holder frees the iterator on early returns too.
typedef std::unique_ptr<CmIterator> IteratorHolder;

// A stored mode other than these fails a load: what it read would have no
// owner.
bool isKnownMode(int16 mode) {
    return mode == CmContainer::kPointsOnly || mode == CmContainer::kOwns ||
           mode == CmContainer::kShares;
}

// The keys of the attribute form.
const char* const kOwnershipKey = "ownership";
// Every element is appended under this one key, which so names a list.
const char* const kObjectsKey = "obj";

}  // namespace

// --- CmIterator ---------------------------------------------------------------

bool CmIterator::moveTo(const CmObject* element) {
    // The walk restarts from the first element and compares pointers, not contents. On success the
    // iterator is left standing on the element.
    first();
    while (!done() && current() != element) next();
    return !done();
}

// With n zero or negative nothing moves and the present element is the answer.
CmObject* CmIterator::skipForward(int32 n) {
    for (int32 i = 0; i < n; i++) next();
    return current();
}

CmObject* CmIterator::skipBackward(int32 n) {
    for (int32 i = 0; i < n; i++) previous();
    return current();
}

// The search begins at the present element and steps past the match, so repeated calls give
// successive matches.
CmObject* CmIterator::findNext(const CmObject* object) {
    while (!done() && !current()->isEqual(object)) next();
    CmObject* found = current();
    next();
    return found;
}

CmObject* CmIterator::findPrevious(const CmObject* object) {
    while (!done() && !current()->isEqual(object)) previous();
    CmObject* found = current();
    previous();
    return found;
}

// --- CmContainer --------------------------------------------------------------

MetaClass CmContainer::metaClass("CmContainer", nullptr, nullptr, &CmObject::metaClass);

CmContainer::CmContainer() : size(0), ownership(kPointsOnly) {}

// Elements can't be released here: the subclass part, with its iterator and removal, is already
// destroyed when this body runs.
CmContainer::~CmContainer() = default;

int32 CmContainer::getSize() const {
    return size;
}

int32 CmContainer::getCount() const {
    return size;
}

bool CmContainer::isEmpty() const {
    return size == 0;
}

// Walks from the start, so the cost grows with the index: index 2 takes three steps. A loop over
// all indexes is quadratic; use an iterator for that.
CmObject* CmContainer::at(int32 index) const {
    if (index < 0 || index >= getSize())
        return nullptr;
    IteratorHolder iterator(newIterator());
    for (int32 position = 0; !iterator->done(); position++) {
        CmObject* element = iterator->next();
        if (position == index)
            return element;
    }
    return nullptr;
}

// The argument is asked whether it equals the element, not the reverse, which matters when classes
// define isEqual differently. A null argument has no isEqual to ask.
CmObject* CmContainer::findEqual(const CmObject* object) const {
    if (!object)
        return nullptr;
    IteratorHolder iterator(newIterator());
    while (!iterator->done()) {
        CmObject* element = iterator->next();
        if (object->isEqual(element))
            return element;
    }
    return nullptr;
}

bool CmContainer::containsEqual(const CmObject* object) const {
    return findEqual(object) != nullptr;
}

bool CmContainer::containsIdentical(const CmObject* element) const {
    if (!element)
        return false;
    IteratorHolder iterator(newIterator());
    while (!iterator->done()) {
        if (iterator->next() == element)
            return true;
    }
    return false;
}

int32 CmContainer::countEqual(const CmObject* object) const {
    if (!object)
        return 0;
    int32 equal = 0;
    IteratorHolder iterator(newIterator());
    while (!iterator->done()) {
        if (object->isEqual(iterator->next()))
            equal++;
    }
    return equal;
}

int32 CmContainer::indexOf(const CmObject* object) const {
    if (!object)
        return -1;
    IteratorHolder iterator(newIterator());
    for (int32 position = 0; !iterator->done(); position++) {
        if (object->isEqual(iterator->next()))
            return position;
    }
    return -1;
}

// The mode goes first because addAll reads it to choose between cloning and passing the same
// object. Elements already held are not removed here.
void CmContainer::copyFrom(const CmContainer& other) {
    ownership = other.ownership;
    addAll(other);
}

bool CmContainer::addAll(const CmContainer& other) {
    // The walk covers the elements other holds now, so that adding a
    // container to itself ends.
    int32 remaining = other.getCount();
    IteratorHolder iterator(other.newIterator());
    for (; remaining > 0 && !iterator->done(); remaining--) {
        CmObject* element = iterator->next();
        // In mode 1 two containers may not release the same object, so each gets its own. The
        // clone's one reference passes to this container, or is dropped when add refuses it.
        if (ownership == kOwns) {
            CmObject* copy = element->clone();
            if (copy && !add(copy))
                copy->dropReference();
        } else {
            add(element);
        }
    }
    return true;
}

bool CmContainer::addAllReferenced(const CmContainer& other, bool referenced) {
    int32 remaining = other.getCount();
    IteratorHolder iterator(other.newIterator());
    for (; remaining > 0 && !iterator->done(); remaining--) {
        CmObject* element = iterator->next();
        if (!add(element))
            continue;
        // In mode 2 add has taken a reference. For an element that came with one, the count is now
        // 2: unreferenced drops it to 1, so the container takes over the caller's reference, while
        // referenced leaves 2. In the other modes add took none, so referenced adds it here.
        if (ownership == kShares) {
            if (!referenced)
                element->dropReference();
        } else if (referenced) {
            element->addReference();
        }
    }
    return true;
}

bool CmContainer::removeAllOf(const CmContainer& other) {
    if (&other == this) {
        // Walking a container while removing its elements would pull the
        // nodes from under the iterator.
        removeAll();
        return true;
    }
    IteratorHolder iterator(other.newIterator());
    while (!iterator->done()) remove(iterator->next());
    return true;
}

// The caller receives a new list, even when nothing matches, and has to give it up.
CmLinkedList* CmContainer::collectEqual(const CmObject* object) const {
    CmLinkedList* list = new CmLinkedList;
    IteratorHolder iterator(newIterator());
    while (!iterator->done()) {
        CmObject* element = iterator->next();
        if (element->isEqual(object))
            list->add(element);
    }
    return list;
}

CmObject* CmContainer::firstThat(CmObjectFilter& filter) const {
    IteratorHolder iterator(newIterator());
    while (!iterator->done()) {
        CmObject* element = iterator->next();
        if (filter.accept(element))
            return element;
    }
    return nullptr;
}

CmObject* CmContainer::lastThat(CmObjectFilter& filter) const {
    IteratorHolder iterator(newIterator());
    iterator->last();
    while (!iterator->done()) {
        CmObject* element = iterator->previous();
        if (filter.accept(element))
            return element;
    }
    return nullptr;
}

// The filter serves as the action on each element; its first false ends the walk.
void CmContainer::forEachWhile(CmObjectFilter& filter) const {
    IteratorHolder iterator(newIterator());
    while (!iterator->done()) {
        if (!filter.accept(iterator->next()))
            return;
    }
}

bool CmContainer::collectThat(CmObjectFilter& filter, CmContainer& target) const {
    bool accepted = false;
    // Fixing the count beforehand lets the target be this container: with 3 elements, at most 3
    // are visited, however many are added meanwhile.
    int32 remaining = getCount();
    IteratorHolder iterator(newIterator());
    for (; remaining > 0 && !iterator->done(); remaining--) {
        CmObject* element = iterator->next();
        if (filter.accept(element)) {
            target.add(element);
            accepted = true;
        }
    }
    return accepted;
}

// Only mode 2 takes a reference. In mode 1 the container keeps the one handed in, so
// releaseElement still has one to drop there.
void CmContainer::retainElement(CmObject* element) const {
    if (element && ownership == kShares)
        element->addReference();
}

void CmContainer::releaseElement(CmObject* element) const {
    if (element && releasesElements())
        element->dropReference();
}

void CmContainer::discardRefused(CmObject* object) {
    object->dropReference();
}

// --- Persistent forms ---------------------------------------------------------

bool CmContainer::readOwnership(FStreamer& stream) {
    int16 mode = 0;
    bool read = stream.readInt16(mode);
    ownership = mode;  // 0 when the read failed
    return read;
}

bool CmContainer::writeOwnership(FStreamer& stream) const {
    return stream.writeInt16(ownership);
}

bool CmContainer::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Layout: the mode in 16 bits, the count in 32, then the objects. load relies on this order
    // and reads as many objects as the count says.
    int32 n = getCount();
    if (!writeOwnership(*stream) || !stream->writeInt32(n))
        return false;
    bool stored = true;
    IteratorHolder iterator(newIterator());
    while (stored && !iterator->done()) stored = archive.storeObject(iterator->next(), true);
    return stored;
}

bool CmContainer::load(FArchive& archive) {
    // The objects come with one reference each, which the container keeps:
    // no insertion may take another.
    ownership = kPointsOnly;
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int16 mode = 0;
    int32 n = 0;
    // A header cut short reads as no elements. Each record takes four bytes
    // at least: a count that the stream has no room for is refused.
    stream->readInt16(mode);
    stream->readInt32(n);
    // A negative answer skips the room check. With 40 bytes left, a count of 10 passes and 11 is
    // refused.
    int64 left = stream->bytesLeft();
    if (!isKnownMode(mode) || n < 0 || (left >= 0 && n > left / 4))
        return false;
    bool loaded = true;
    // Has to be noted before the loop, since the additions change the count.
    bool fresh = getCount() == 0;
    bool alone = holdsElementsAlone();
    for (int32 i = 0; i < n; i++) {
        CmObject* object = alone ? archive.readUnsharedObject(CmObject::kClassName)
                                 : archive.loadObject(CmObject::kClassName, true);
        // Without an object the reading stops, whereas a refused one only marks the load as failed
        // and the remaining records are still read.
        if (!object) {
            loaded = false;
            break;
        }
        if (!add(object)) {
            // Refused: the reference that came with it would be lost.
            discardRefused(object);
            loaded = false;
        }
    }
    // Set even after a failure: the elements read so far stay and need their mode.
    ownership = modeAfterLoad(mode, fresh);
    return loaded;
}

// An empty container that loads 3 elements under mode 0 ends in mode 2. One that held elements
// before stays in mode 0, because those may have been added without a reference and releasing them
// would drop one never taken.
int16 CmContainer::modeAfterLoad(int16 mode, bool fresh) const {
    // Elements read into a container of mode 0 come with one reference each
    // that nobody else holds: the container keeps and releases them as a
    // sharing one does, instead of leaking them.
    return mode == kPointsOnly && fresh && getCount() > 0 ? int16(kShares) : mode;
}

bool CmContainer::saveAttributes(FAttributes& attributes) {
    // Mode 0 is not written; loadAttributes starts from 0 to match.
    if (ownership != kPointsOnly && !attributes.setInt64(kOwnershipKey, ownership))
        return false;
    bool appended = true;
    IteratorHolder iterator(newIterator());
    while (appended && !iterator->done())
        appended = attributes.appendObject(kObjectsKey, iterator->next(), false);
    return appended;
}

bool CmContainer::loadAttributes(FAttributes& attributes) {
    ownership = kPointsOnly;
    uint16 mode = 0;
    attributes.getUInt16(kOwnershipKey, mode);
    bool loaded = true;
    // The whole list is read, so that its read position starts over.
    while (CmObject* object = attributes.getNextObject(kObjectsKey, nullptr)) {
        if (!add(object)) {
            discardRefused(object);
            loaded = false;
        }
    }
    // Restored only after the loop: with mode 2 set earlier, each add would take a second
    // reference that no removal gives back.
    ownership = static_cast<int16>(mode);
    return loaded;
}

}  // namespace Kestrovan
