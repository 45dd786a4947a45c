// CmLinkedList: the singly linked list of CmObject pointers, the container the
// system uses most widely. Each element sits in a small node; the list keeps
// its first and last node, so appending and prepending take constant time.
// CmQueue and CmStack are lists under other names.
#pragma once

#include "containers/cmcontainer.h"
#include "containers/cmnodechain.h"

namespace Kestrovan {

class CmLinkedListIterator;

class CmLinkedList : public CmContainer {
    CMCLASS(CmLinkedList, CmContainer)

public:
    // An empty list in mode 0.
    CmLinkedList();
    // An empty list, then copyFrom (other).
    explicit CmLinkedList(const CmContainer& other);
    CmLinkedList(const CmLinkedList& other);
    ~CmLinkedList() override;

    // removeAll, then copyFrom (other).
    CmLinkedList& operator=(const CmLinkedList& other);

    CmLinkedList* clone() const override;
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
    // In front of (behind) the iterator's node when it is an iterator of this
    // list; for any other iterator, the first node holding its current
    // element. The iterator stays where it is.
    bool insertBeforeIterator(CmIterator* iterator, CmObject* element);
    bool insertAfterIterator(CmIterator* iterator, CmObject* element);
    // Into a list sorted ascending by compare: in front of an equal first
    // element, behind equal inner or last ones.
    bool addSorted(CmObject* element);
    // Releases the element at index and stores the new one without retaining
    // it: in modes 1 and 2 the caller hands one reference over.
    bool replaceAt(int32 index, CmObject* element);
    // Adds the other's elements through add, never cloning.
    bool appendAll(const CmContainer& other);

    // Unlinks the first node holding that very pointer and releases the
    // element.
    bool removeElement(CmObject* element);
    bool remove(CmObject* element) override;
    // These two remove the first occurrence of the element found.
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
    friend class CmLinkedListIterator;

    struct Node {
        Node* next;
        CmObject* element;
    };
    friend class CmNodeChain::Iterator<CmLinkedList, Node>;

    // Links a new node behind before (at the head when before is null).
    void linkAfter(Node* before, CmObject* element);
    // Links a new node in front of node, which is in this list.
    void linkBefore(Node* node, CmObject* element);
    // Unlinks the node behind before (the head when before is null), frees it
    // and answers its element unreleased.
    CmObject* detachAfter(Node* before);
    // The node before node, walking from the head; null for the head.
    Node* nodeBefore(const Node* node) const;
    // The iterator's node in this list: its own node when it is an iterator of
    // this list, otherwise the first node holding its current element.
    Node* nodeOf(CmIterator* iterator) const;

    Node* head;
    Node* tail;
};

class CmLinkedListIterator : public CmNodeChain::Iterator<CmLinkedList, CmLinkedList::Node> {
public:
    explicit CmLinkedListIterator(CmLinkedList* list);

    // Moves to the node before, found by walking from the head.
    CmObject* previous() override;

private:
    friend class CmLinkedList;
};

}  // namespace Kestrovan
