// CmContainer and CmIterator: the protocol shared by every container of
// CmObject pointers, with its ownership modes, generic searches and copies
// over iterators, filters, and the binary and attribute forms of a container.
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class CmLinkedList;
class CmObjectFilter;
class FStreamer;

// Walks a container. A new iterator stands on the first element; next and
// previous answer the current element and then move. Once it has run off
// either end only first or last bring it back. The iterator holds no
// reference on its container, which must outlive it.
class CmIterator {
public:
    virtual ~CmIterator() = default;

    // True when there is no current element.
    virtual bool done() const = 0;
    virtual CmObject* next() = 0;
    virtual CmObject* previous() = 0;
    // The current element, without moving; null when done.
    virtual CmObject* current() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;

    // From the first element forward to that very pointer; true when the
    // iterator stands on it, false (and done) when the container lacks it.
    bool moveTo(const CmObject* element);
    // Steps n times and answers the element then current.
    CmObject* skipForward(int32 n);
    CmObject* skipBackward(int32 n);
    // From the current position, the first element whose isEqual accepts the
    // object (null when none); the iterator then stands one step past it.
    CmObject* findNext(const CmObject* object);
    CmObject* findPrevious(const CmObject* object);
};

class CmContainer : public CmObject {
    CMCLASS(CmContainer, CmObject)

public:
    // What the container does with the references of its elements. Any other
    // value acts as kPointsOnly.
    enum Ownership : int16 {
        kPointsOnly = 0,  // nothing
        kOwns = 1,        // takes over the inserter's reference, drops it on removal,
                          // clones elements when copied
        kShares = 2       // adds a reference on insertion, drops it on removal
    };

    CmContainer();
    ~CmContainer() override;

    // The mode is a plain field: changing it neither adds nor drops references
    // on the elements already held.
    int16 getOwnership() const { return ownership; }
    void setOwnership(int16 mode) { ownership = mode; }

    // The size word: the element count of the lists, the capacity of the
    // arrays.
    virtual int32 getSize() const;
    virtual int32 getCount() const;
    virtual bool isEmpty() const;
    // Insertions refuse null with false and change nothing.
    virtual bool add(CmObject* element) = 0;
    // Removes one element matching the pointer.
    virtual bool remove(CmObject* element) = 0;
    // Removes the iterator's current element; false when it is done.
    virtual bool removeAtIterator(CmIterator* iterator) = 0;
    virtual bool removeAt(int32 index) = 0;
    virtual void removeAll() = 0;

    // The generic searches walk a new iterator. Unlike the concrete
    // containers' own, they ask the given object: object->isEqual(element).
    virtual CmObject* at(int32 index) const;
    virtual CmObject* findEqual(const CmObject* object) const;
    virtual bool containsEqual(const CmObject* object) const;
    virtual bool containsIdentical(const CmObject* element) const;
    virtual int32 countEqual(const CmObject* object) const;
    // The position of the first match; -1 when none or the object is null.
    virtual int32 indexOf(const CmObject* object) const;
    // A new iterator on the first element, deleted by the caller.
    virtual CmIterator* newIterator() const = 0;
    // Takes over other's mode, then adds other's elements in order: clones in
    // mode 1, the same pointers otherwise. Keeps the elements already here.
    virtual void copyFrom(const CmContainer& other);

    CmContainer* clone() const override = 0;

    // Binary form: the mode as int16, the count as int32, then one object
    // record per element. Loading appends to what the container holds; a
    // header cut short reads as mode 0 (unless the mode was read) and no
    // elements, a count that is negative or larger than the records the
    // stream has left room for fails it, and so does a mode other than 0, 1
    // and 2. An empty container that reads elements in mode 0 holds the
    // references they came with: it is in mode 2 afterwards, so that what it
    // read is released with it, whether the load failed or not.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // Attribute form: "ownership" (left out in mode 0) and the object list
    // "obj".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    // Adds other's elements, clones of them in mode 1; keeps this mode.
    bool addAll(const CmContainer& other);
    // Adds other's elements so that each carries one reference of this
    // container exactly when referenced is set.
    bool addAllReferenced(const CmContainer& other, bool referenced);
    // Removes each of other's elements from this container.
    bool removeAllOf(const CmContainer& other);
    // A new list in mode 0 (one reference for the caller) of every element
    // whose isEqual accepts the object, in order.
    CmLinkedList* collectEqual(const CmObject* object) const;

    // The first (last) element that the filter accepts, or null.
    CmObject* firstThat(CmObjectFilter& filter) const;
    CmObject* lastThat(CmObjectFilter& filter) const;
    // Hands the elements in order to the filter until it refuses one.
    void forEachWhile(CmObjectFilter& filter) const;
    // Adds every accepted element to target (in target's mode); true when at
    // least one was accepted.
    bool collectThat(CmObjectFilter& filter, CmContainer& target) const;

protected:
    // Called by every concrete container on each insertion (adds a reference
    // in mode 2) and on each removal that releases (drops one in modes 1, 2).
    void retainElement(CmObject* element) const;
    void releaseElement(CmObject* element) const;
    // Whether removals drop a reference on the element (modes 1 and 2).
    bool releasesElements() const { return ownership == kOwns || ownership == kShares; }
    // An object that load or loadAttributes read but add refused: gives up
    // the reference it came with. Containers whose elements carry references
    // of their own (the dictionaries' associations) give those up as well.
    virtual void discardRefused(CmObject* object);
    // Whether an element can belong to this container alone (a dictionary's
    // associations, the links of an intrusive list): load then refuses an
    // element that the archive read before.
    virtual bool holdsElementsAlone() const { return false; }
    // The mode a load leaves, from the stored one and whether the container
    // was empty before.
    int16 modeAfterLoad(int16 mode, bool fresh) const;

    // The mode as int16 through the stream's typed reader and writer; a
    // failed read gives mode 0. Both answer whether the value went through.
    bool readOwnership(FStreamer& stream);
    bool writeOwnership(FStreamer& stream) const;

    int32 size;
    int16 ownership;
};

}  // namespace Kestrovan
