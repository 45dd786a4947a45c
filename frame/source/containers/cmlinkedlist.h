// CmLinkedList: the singly linked list of CmObject pointers. Each element sits
// in a small node; the list keeps its first and last node, so appending takes
// constant time.
#pragma once

#include "containers/cmcontainer.h"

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

    CmLinkedList& operator=(const CmLinkedList& other);

    CmLinkedList* clone() const override;
    static FObject* create();

    // Appends at the tail.
    bool add(CmObject* element) override;
    bool append(CmObject* element);
    bool remove(CmObject* element) override;
    bool removeAtIterator(CmIterator* iterator) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    // Unlinks the first node holding that very pointer and releases it.
    bool removeElement(CmObject* element);

    // These ask each element: element->isEqual(object).
    CmObject* at(int32 index) const override;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    bool containsIdentical(const CmObject* element) const override;
    int32 countEqual(const CmObject* object) const override;

    CmIterator* newIterator() const override;

private:
    friend class CmLinkedListIterator;

    struct Node {
        Node* next;
        CmObject* element;
    };

    // The first node whose element satisfies the test, or null.
    template <class Test>
    Node* findNode(Test test) const;
    // The node before node, walking from the head; null for the head.
    Node* nodeBefore(const Node* node) const;

    Node* head;
    Node* tail;
};

class CmLinkedListIterator : public CmIterator {
public:
    explicit CmLinkedListIterator(CmLinkedList* list);

    bool done() const override;
    CmObject* next() override;
    // Moves to the node before, found by walking from the head.
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override;
    void last() override;

private:
    CmLinkedList* list;
    CmLinkedList::Node* node;
};

}  // namespace Kestrovan
