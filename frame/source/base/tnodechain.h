// Walks over and edits a chain of heap nodes linked by next, as the linked
// lists and the hash tables' buckets keep them. A node has the fields next and
// value (append and unlink need only next).
#pragma once

#include "base/tcontainer.h"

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

// Links node, whose next is null, behind tail; into an empty chain as its
// head.
template <class Node>
void append(Node*& head, Node*& tail, Node* node) {
    (tail ? tail->next : head) = node;
    tail = node;
}

// Takes node out of the chain from head to tail; previous is the node before
// it, null for the head. The node is not freed.
template <class Node>
void unlink(Node*& head, Node*& tail, Node* previous, Node* node) {
    (previous ? previous->next : head) = node->next;
    if (tail == node)
        tail = previous;
}

// Takes the first node whose value equals value out of the chain and answers
// it, not freed; null when there is none.
template <class Node, class T>
Node* unlinkEqual(Node*& head, Node*& tail, const T& value) {
    Node* previous = nullptr;
    for (Node* node = head; node; previous = node, node = node->next) {
        if (node->value == value) {
            unlink(head, tail, previous, node);
            return node;
        }
    }
    return nullptr;
}

// Takes the node index (at least 0) steps from head out of the chain and
// answers it, not freed; null when the chain is shorter.
template <class Node>
Node* unlinkAt(Node*& head, Node*& tail, int32 index) {
    Node* previous = nullptr;
    Node* node = head;
    for (; index > 0 && node; index--) {
        previous = node;
        node = node->next;
    }
    if (node)
        unlink(head, tail, previous, node);
    return node;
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
