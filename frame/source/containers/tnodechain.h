// Walks over a chain of heap nodes linked by next, as the linked lists and the
// hash table's buckets keep them. A node has the fields next and value.
#pragma once

#include "containers/tcontainer.h"

namespace Kestrovan {
namespace NodeChain {

// The first node whose value equals value, or null.
template <class Node, class T>
Node* find(Node* head, const T& value) {
    while (head && !(head->value == value)) head = head->next;
    return head;
}

template <class Node, class T>
int32 countEqual(const Node* head, const T& value) {
    int32 equal = 0;
    for (; head; head = head->next) {
        if (head->value == value)
            equal++;
    }
    return equal;
}

// The node index steps from head, or null when the chain is shorter.
template <class Node>
Node* at(Node* head, int32 index) {
    for (; index > 0 && head; index--) head = head->next;
    return head;
}

// Frees every node from head onwards; head becomes null.
template <class Node>
void free(Node*& head) {
    while (head) {
        Node* node = head;
        head = node->next;
        delete node;
    }
}

// The forward half of the iterators of the node lists: List has head, tail
// and the container's emptyElement, and befriends this class. null node means
// done.
template <class T, class List, class Node>
class Iterator : public TIterator<T> {
public:
    explicit Iterator(List* list) : list(list), node(list->head) {}

    bool done() const override { return node == nullptr; }
    T* next() override {
        if (!node)
            return &list->emptyElement;
        T* value = &node->value;
        node = node->next;
        return value;
    }
    T* current() override { return node ? &node->value : &list->emptyElement; }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

protected:
    List* list;
    Node* node;
};

}  // namespace NodeChain
}  // namespace Kestrovan
