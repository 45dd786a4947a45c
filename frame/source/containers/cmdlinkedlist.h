// CmDLinkedList: the doubly linked list of CmObject pointers. Its nodes know
// their predecessor as well as their successor, so the iterator walks
// backwards in constant time, an element goes in front of or behind an
// iterator's node directly, and the last element comes off without a walk.
// The base of the linear dictionary; the views keep their child lists in it.
#pragma once

#include "containers/cmcontainer.h"
#include "containers/cmnodechain.h"

namespace Kestrovan {

class CmDLinkedListIterator;

class CmDLinkedList : public CmContainer {
    CMCLASS(CmDLinkedList, CmContainer)

public:
    // An empty list in mode 0.
    CmDLinkedList();
    // An empty list, then copyFrom (other).
    explicit CmDLinkedList(const CmContainer& other);
    CmDLinkedList(const CmDLinkedList& other);
    ~CmDLinkedList() override;

    // removeAll, then copyFrom (other).
    CmDLinkedList& operator=(const CmDLinkedList& other);

    CmDLinkedList* clone() const override;
    static FObject* create();

    // Insertions refuse null with false; each retains what it stores.
    // add and append link at the tail, prepend at the head.
    bool add(CmObject* element) override;
    bool append(CmObject* element);
    bool prepend(CmObject* element);
    // Index 0 prepends, index count appends; false beyond.
    bool insertAt(int32 index, CmObject* element);
    // In front of (behind) the first element whose isEqual accepts existing.
    bool insertBefore(const CmObject* existing, CmObject* element);
    bool insertAfter(const CmObject* existing, CmObject* element);
    // In front of (behind) the iterator's node, which must be a node of this
    // list: any other iterator, or one that is done, is refused. The iterator
    // stays on its node.
    bool insertBeforeIterator(CmIterator* iterator, CmObject* element);
    bool insertAfterIterator(CmIterator* iterator, CmObject* element);
    // Releases the element at index and stores the new one without retaining
    // it: in modes 1 and 2 the caller hands one reference over.
    bool replaceAt(int32 index, CmObject* element);
    // Adds the other's elements through add, never cloning.
    bool appendAll(const CmContainer& other);

    // Unlinks one node holding that very pointer and releases the element:
    // the head's when it holds it, else the tail's, else the first from the
    // head.
    bool removeElement(CmObject* element);
    bool remove(CmObject* element) override;
    bool removeAtIterator(CmIterator* iterator) override;
    bool removeAt(int32 index) override;
    // Unlink the first (last) element and hand it over unreleased: in modes 1
    // and 2 the caller receives the list's reference. Null when empty.
    CmObject* removeFirst();
    CmObject* removeLast();
    void removeAll() override;

    // These ask each element: element->isEqual(object).
    CmObject* at(int32 index) const override;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    bool containsIdentical(const CmObject* element) const override;
    int32 countEqual(const CmObject* object) const override;
    int32 indexOfEqual(const CmObject* object) const;
    // The index of the first node holding the iterator's current element;
    // -1 when none or the iterator is done.
    int32 indexOfIterator(const CmIterator* iterator) const;

    CmIterator* newIterator() const override;

private:
    friend class CmDLinkedListIterator;

    struct Node {
        Node* next;
        CmObject* element;
        Node* previous;
    };
    friend class CmNodeChain::Iterator<CmDLinkedList, Node>;

    // Links a new node in front of (behind) node, which is in this list.
    void linkBefore(Node* node, CmObject* element);
    void linkAfter(Node* node, CmObject* element);
    // Unlinks the node, frees it and releases its element.
    void unlink(Node* node);
    // Unlinks and frees the node; its element is answered unreleased.
    CmObject* detach(Node* node);
    // The iterator's node when it is a CmDLinkedListIterator on this list
    // that is not done; otherwise null.
    Node* nodeOf(CmIterator* iterator) const;

    Node* head;
    Node* tail;
};

class CmDLinkedListIterator : public CmNodeChain::Iterator<CmDLinkedList, CmDLinkedList::Node> {
public:
    explicit CmDLinkedListIterator(CmDLinkedList* list);

    // Moves to the node before, in constant time.
    CmObject* previous() override;

private:
    friend class CmDLinkedList;
};

}  // namespace Kestrovan
