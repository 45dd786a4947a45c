// CmILinkedList: a singly linked list whose elements are their own nodes.
// Each element is a CmILink, a CmObject that points to the element following
// it; no node is allocated per element, so an element can be in only one such
// list at a time.
#pragma once

#include "containers/cmlinkchain.h"

namespace Kestrovan {

class CmILinkedList;
class CmILinkedListIterator;

class CmILink : public CmObject {
    CMCLASS(CmILink, CmObject)

public:
    // Unlinked.
    CmILink();
    // Copies the other's link as it is.
    CmILink(const CmILink& other);
    ~CmILink() override;

    // A new CmILink whose link is a copy of this one's.
    CmILink* clone() const override;
    static FObject* create();

    // The following element of the list this one is in; null at the end and
    // outside any list.
    CmILink* getNext() const { return next; }

private:
    friend class CmILinkedList;

    CmILink* next;
};

class CmILinkedList : public CmLinkChainList<CmILink> {
    CMCLASS(CmILinkedList, CmContainer)

public:
    // An empty list in mode 0.
    CmILinkedList();
    // An empty list, then copyFrom (other). Except in mode 1, which links
    // clones, the copy links the very elements of the source again: the two
    // then share one chain, and after a change to either only the changed one
    // may be used.
    explicit CmILinkedList(const CmContainer& other);
    CmILinkedList(const CmILinkedList& other);
    ~CmILinkedList() override;

    CmILinkedList& operator=(const CmILinkedList& other);

    CmILinkedList* clone() const override;
    static FObject* create();

    // Insertions refuse null, and a link this list holds already, with
    // false; they set the link of the element they insert, retain it and count
    // it. add refuses elements that are no CmILink as well.
    bool add(CmObject* element) override;
    // At the tail.
    bool append(CmILink* link);
    bool addTail(CmILink* link);
    // Index size appends, index 0 makes the link the head.
    bool insertAt(int32 index, CmILink* link);
    // Next to the first element whose isEqual accepts existing.
    bool insertBefore(const CmObject* existing, CmILink* link);
    bool insertAfter(const CmObject* existing, CmILink* link);
    // Next to the iterator's current element.
    bool insertBeforeIterator(const CmIterator* iterator, CmILink* link);
    bool insertAfterIterator(const CmIterator* iterator, CmILink* link);
    // Puts the link in the place of the element at index, which is unlinked
    // and released. The link is not retained: in modes 1 and 2 the caller
    // hands one reference over with it.
    bool replaceAt(int32 index, CmILink* link);

    // Takes that very element out of the chain, clears its link and releases
    // it; false when it is not in this list.
    bool unlink(CmILink* link);
    // unlink (object) when containsEqual (object) says yes: a plain list
    // answers no, so it removes nothing this way.
    bool remove(CmObject* object) override;
    // unlink (link) when some element's isEqual accepts it.
    bool removeLink(CmILink* link);
    bool removeAt(int32 index) override;
    bool removeAtIterator(CmIterator* iterator) override;
    // removeAll releases every element. Their links are left as they were and
    // mean nothing until an insertion sets them again.

    CmIterator* newIterator() const override;

private:
    friend class CmILinkedListIterator;

    // The element before link, walking from the head; null for the head.
    CmILink* linkBefore(const CmILink* link) const;
    // Finds the first element that passes the test and the one before it
    // (null for the head); false when none passes.
    template <class Test>
    bool findWithBefore(Test test, CmILink*& before, CmILink*& found) const;
    // Links link behind before (at the head when before is null).
    bool linkBehind(CmILink* before, CmILink* link);
};

class CmILinkedListIterator : public CmLinkChainIterator<CmILink> {
public:
    explicit CmILinkedListIterator(const CmILinkedList* list);

    // Moves to the element before, found by walking from the head.
    CmObject* previous() override;
};

}  // namespace Kestrovan
