// Walks over the node chains of the object lists (CmLinkedList,
// CmDLinkedList): nodes with the fields next and element, and the forward half
// of their iterators. The searches ask each element: element->isEqual(object).
#pragma once

#include "containers/cmcontainer.h"

namespace Kestrovan {
namespace CmNodeChain {

// The first node from head whose element satisfies the test, or null.
template <class Node, class Test>
Node* find(Node* head, Test test) {
    while (head && !test(head->element)) head = head->next;
    return head;
}

// The first node holding that very pointer; null for a null pointer.
template <class Node>
Node* holding(Node* head, const CmObject* element) {
    if (!element)
        return nullptr;
    return find(head, [element](const CmObject* held) { return held == element; });
}

// The first node whose element's isEqual accepts the object; null for a null
// object.
template <class Node>
Node* equalTo(Node* head, const CmObject* object) {
    if (!object)
        return nullptr;
    return find(head, [object](const CmObject* held) { return held->isEqual(object); });
}

// The node index steps from head; null when index < 0 or the chain is shorter.
template <class Node>
Node* at(Node* head, int32 index) {
    if (index < 0)
        return nullptr;
    for (; index > 0 && head; index--) head = head->next;
    return head;
}

// The position of a node in the chain from head, -1 for null.
template <class Node>
int32 indexOf(const Node* head, const Node* node) {
    if (!node)
        return -1;
    int32 index = 0;
    for (; head && head != node; head = head->next) index++;
    return head ? index : -1;
}

// The number of elements whose isEqual accepts the object; 0 for null.
template <class Node>
int32 countEqual(const Node* head, const CmObject* object) {
    int32 equal = 0;
    for (; object && head; head = head->next) {
        if (head->element->isEqual(object))
            equal++;
    }
    return equal;
}

// Releases each element through release and frees each node from node
// onwards. The list clears its own fields first, so that a release that
// reaches back into the list finds it empty.
template <class Node, class Release>
void freeChain(Node* node, Release release) {
    while (node) {
        Node* following = node->next;
        release(node->element);
        delete node;
        node = following;
    }
}

// The forward half of the node lists' iterators: List has head and tail and
// befriends this class; a null node means done.
template <class List, class Node>
class Iterator : public CmIterator {
public:
    explicit Iterator(List* list) : list(list), node(list->head) {}

    bool done() const override { return node == nullptr; }
    CmObject* next() override {
        if (!node)
            return nullptr;
        CmObject* element = node->element;
        node = node->next;
        return element;
    }
    CmObject* current() const override { return node ? node->element : nullptr; }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

protected:
    List* list;
    Node* node;
};

}  // namespace CmNodeChain
}  // namespace Kestrovan
