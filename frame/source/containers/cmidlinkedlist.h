// CmIDLinkedList: a doubly linked list whose elements are their own nodes.
// Each element is a CmIDLink, a CmObject that knows the elements before and
// behind it, so that an element is inserted next to, or taken out of, the list
// in constant time given the element alone, and whole lists are spliced or
// handed over without touching their elements. An element can be in only one
// such list at a time.
#pragma once

#include "containers/cmlinkchain.h"

namespace Kestrovan {

class CmIDLinkedList;
class CmIDLinkedListIterator;

class CmIDLink : public CmObject {
    CMCLASS(CmIDLink, CmObject)

public:
    // Unlinked.
    CmIDLink();
    // Copies the other's two links as they are.
    CmIDLink(const CmIDLink& other);
    ~CmIDLink() override;

    // A new CmIDLink whose links are copies of this one's.
    CmIDLink* clone() const override;
    static FObject* create();

    // The neighbours in the list this element is in; null at the ends and
    // outside any list.
    CmIDLink* getNext() const { return next; }
    CmIDLink* getPrevious() const { return previous; }

private:
    friend class CmIDLinkedList;

    CmIDLink* next;
    CmIDLink* previous;
};

class CmIDLinkedList : public CmLinkChainList<CmIDLink> {
    CMCLASS(CmIDLinkedList, CmContainer)

public:
    // An empty list in mode 0.
    CmIDLinkedList();
    // An empty list, then copyFrom (other). Except in mode 1, which links
    // clones, the copy relinks the very elements of the source: the two then
    // share one chain, and after a change to either only the changed one may
    // be used.
    explicit CmIDLinkedList(const CmContainer& other);
    CmIDLinkedList(const CmIDLinkedList& other);
    ~CmIDLinkedList() override;

    CmIDLinkedList& operator=(const CmIDLinkedList& other);

    CmIDLinkedList* clone() const override;
    static FObject* create();

    // Insertions refuse null, and a link this list holds already, with
    // false; they set both links of the element they insert, retain it and
    // count it. add refuses elements that are no CmIDLink as well.
    bool add(CmObject* element) override;
    // At the tail.
    bool append(CmIDLink* link);
    bool addTail(CmIDLink* link);
    // At the head.
    bool prepend(CmIDLink* link);
    // Index 0 prepends, index size appends.
    bool insertAt(int32 index, CmIDLink* link);
    // Directly in front of, or behind, member, an element of this list.
    // False when the list is empty or member is in no list.
    bool insertBefore(CmIDLink* member, CmIDLink* link);
    bool insertAfter(CmIDLink* member, CmIDLink* link);
    // Next to the iterator's current element; false when it is done.
    bool insertBeforeIterator(const CmIterator* iterator, CmIDLink* link);
    bool insertAfterIterator(const CmIterator* iterator, CmIDLink* link);
    // Into a list sorted ascending by compare (link->compare(element)): in
    // front of an element equal to the head, behind equal inner or last ones.
    bool addSorted(CmIDLink* link);
    // Puts the link in the place of the element at index, which is unlinked
    // and released. The link is not retained: in modes 1 and 2 the caller
    // hands one reference over with it.
    bool replaceAt(int32 index, CmIDLink* link);

    // Takes the element out of the chain, clears its links and releases it.
    // False for an element in no list (not the head and without a previous
    // link, or not the tail and without a next link). The element must be one
    // of this list or of none: the test cannot tell this list from another.
    bool unlink(CmIDLink* link);
    // unlink (object) when containsEqual (object) says yes: a plain list
    // answers no, so it removes nothing this way.
    bool remove(CmObject* object) override;
    // unlink (link) when some element's isEqual accepts it.
    bool removeLink(CmIDLink* link);
    bool removeAt(int32 index) override;
    bool removeAtIterator(CmIterator* iterator) override;
    // The head element, taken out of the chain without being released (in
    // modes 1 and 2 the list's reference passes to the caller); its own links
    // are left as they were. Null when empty.
    CmIDLink* removeFirst();
    // removeAll releases every element. Their links are left as they were and
    // mean nothing until an insertion sets them again (unlink takes such an
    // element for one in a list).

    // These move elements without adding or dropping references. takeOver
    // empties this list, then takes other's elements and mode; false when
    // other is this list.
    bool takeOver(CmIDLinkedList& other);
    // Join other's chain in front of, or behind, this one and leave other
    // empty; this list keeps its mode, unless it was empty: then they work as
    // takeOver. False when other is this list.
    bool spliceFront(CmIDLinkedList& other);
    bool spliceBack(CmIDLinkedList& other);

    CmIterator* newIterator() const override;

private:
    friend class CmIDLinkedListIterator;

    // Links link between before and after, neighbours in this list (null at
    // the ends).
    bool linkBetween(CmIDLink* before, CmIDLink* link, CmIDLink* after);
    // Joins other's chain in front of, or behind, this one.
    bool splice(CmIDLinkedList& other, bool front);
    // False for a link that is surely in no list.
    bool mayHold(const CmIDLink* link) const;
};

class CmIDLinkedListIterator : public CmLinkChainIterator<CmIDLink> {
public:
    explicit CmIDLinkedListIterator(const CmIDLinkedList* list);

    CmObject* previous() override;
};

}  // namespace Kestrovan
