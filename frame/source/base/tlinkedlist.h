// TLinkedList and TLinkedListIterator: the singly linked list of values, one
// heap node per element. Appending and prepending take constant time;
// everything else walks from the head. Meant for short lists walked forwards.
#pragma once

#include <new>

#include "base/tcontainer.h"
#include "base/tnodechain.h"

namespace Kestrovan {

template <class T>
class TLinkedListIterator;

template <class T>
class TLinkedList : public TContainer<T> {
public:
    TLinkedList() : head(nullptr), tail(nullptr) {}
    ~TLinkedList() override { removeAll(); }

    TContainer<T>* newInstance() const override { return new TLinkedList<T>; }

    // Appends at the tail; false only when no node can be had.
    bool add(const T& value) override {
        Node* node = new (std::nothrow) Node{nullptr, value};
        if (!node)
            return false;
        NodeChain::append(head, tail, node);
        this->size++;
        return true;
    }
    // Inserts at the head; false only when no node can be had.
    bool prepend(const T& value) {
        Node* node = new (std::nothrow) Node{head, value};
        if (!node)
            return false;
        head = node;
        if (!tail)
            tail = node;
        this->size++;
        return true;
    }
    bool remove(const T& value) override {
        return freeUnlinked(NodeChain::unlinkEqual(head, tail, value));
    }
    bool removeAtIterator(TIterator<T>* iterator) override {
        return iterator && remove(*iterator->current());
    }
    bool removeAt(int32 index) override {
        if (index < 0 || index >= this->size)
            return false;
        return freeUnlinked(NodeChain::unlinkAt(head, tail, index));
    }
    void removeAll() override {
        NodeChain::free(head);
        tail = nullptr;
        this->size = 0;
    }
    T* at(int32 index) override {
        if (index < 0 || index >= this->size)
            return &this->emptyElement;
        Node* node = NodeChain::at(head, index);
        return node ? &node->value : &this->emptyElement;
    }
    T* find(const T& value) override {
        Node* node = NodeChain::find(head, value);
        return node ? &node->value : &this->emptyElement;
    }
    bool contains(const T& value) const override { return NodeChain::find(head, value) != nullptr; }
    int32 countEqual(const T& value) const override { return NodeChain::countEqual(head, value); }
    TIterator<T>* newIterator() const override {
        return new TLinkedListIterator<T>(const_cast<TLinkedList<T>*>(this));
    }

private:
    friend class TLinkedListIterator<T>;
    template <class, class, class>
    friend class NodeChain::Iterator;

    struct Node {
        Node* next;
        T value;
    };

    // Frees a node taken out of the chain; false for null.
    bool freeUnlinked(Node* node) {
        if (!node)
            return false;
        delete node;
        this->size--;
        return true;
    }

    Node* head;
    Node* tail;
};

// Walks a list by node. It must not be used again once the element it stands
// on has been removed; each step backwards walks from the head.
template <class T>
class TLinkedListIterator
    : public NodeChain::Iterator<T, TLinkedList<T>, typename TLinkedList<T>::Node> {
public:
    explicit TLinkedListIterator(TLinkedList<T>* list)
        : NodeChain::Iterator<T, TLinkedList<T>, typename TLinkedList<T>::Node>(list) {}

    T* previous() override {
        if (!this->node)
            return &this->list->emptyElement;
        T* value = &this->node->value;
        auto* before = this->list->head;
        if (before == this->node) {
            before = nullptr;
        } else {
            while (before && before->next != this->node) before = before->next;
        }
        this->node = before;
        return value;
    }
};

}  // namespace Kestrovan
