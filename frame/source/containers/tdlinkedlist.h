// TDLinkedList and TDLinkedListIterator: the doubly linked list of values. The
// tail is removed and an iterator steps backwards in constant time; used as a
// first-in, first-out queue (owners guard it with their own lock) and as the
// base of TDictionary.
#pragma once

#include <new>

#include "base/tcontainer.h"
#include "base/tnodechain.h"

namespace Kestrovan {

template <class T>
class TDLinkedListIterator;

template <class T>
class TDLinkedList : public TContainer<T> {
public:
    TDLinkedList() : head(nullptr), tail(nullptr) {}
    ~TDLinkedList() override { removeAll(); }

    TContainer<T>* newInstance() const override { return new TDLinkedList<T>; }

    // Appends at the tail; false only when no node can be had.
    bool add(const T& value) override {
        Node* node = new (std::nothrow) Node{nullptr, value, tail};
        if (!node)
            return false;
        NodeChain::append(head, tail, node);
        this->size++;
        return true;
    }
    // Links the value at the tail (append) or the head (prepend); false
    // only when no node can be had.
    bool append(const T& value) { return add(value); }
    bool prepend(const T& value) {
        Node* node = new (std::nothrow) Node{head, value, nullptr};
        if (!node)
            return false;
        (head ? head->prev : tail) = node;
        head = node;
        this->size++;
        return true;
    }
    // Unlinks the first (last) value and answers it; the empty element when
    // the list is empty.
    T removeFirst() { return head ? take(head) : this->emptyElement; }
    T removeLast() { return tail ? take(tail) : this->emptyElement; }
    bool remove(const T& value) override {
        Node* node = NodeChain::find(head, value);
        if (!node)
            return false;
        unlink(node);
        return true;
    }
    bool removeAtIterator(TIterator<T>* iterator) override {
        return iterator && remove(*iterator->current());
    }
    // The first and the last element are unlinked without a walk.
    bool removeAt(int32 index) override {
        if (index < 0 || index >= this->size)
            return false;
        Node* node = index == this->size - 1 ? tail : NodeChain::at(head, index);
        if (!node)
            return false;
        unlink(node);
        return true;
    }
    void removeAll() override {
        NodeChain::free(head);
        tail = nullptr;
        this->size = 0;
    }
    T* at(int32 index) override {
        Node* node = index >= 0 && index < this->size ? NodeChain::at(head, index) : nullptr;
        return node ? &node->value : &this->emptyElement;
    }
    T* find(const T& value) override {
        Node* node = NodeChain::find(head, value);
        return node ? &node->value : &this->emptyElement;
    }
    bool contains(const T& value) const override { return NodeChain::find(head, value) != nullptr; }
    int32 countEqual(const T& value) const override { return NodeChain::countEqual(head, value); }
    TIterator<T>* newIterator() const override {
        return new TDLinkedListIterator<T>(const_cast<TDLinkedList<T>*>(this));
    }

protected:
    struct Node {
        Node* next;
        T value;
        Node* prev;
    };

    // The first node whose value equals value, or null.
    Node* findNode(const T& value) const { return NodeChain::find(head, value); }

private:
    friend class TDLinkedListIterator<T>;
    template <class, class, class>
    friend class NodeChain::Iterator;

    T take(Node* node) {
        T value = node->value;
        unlink(node);
        return value;
    }

    void unlink(Node* node) {
        if (node->prev)
            node->prev->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            tail = node->prev;
        delete node;
        this->size--;
    }

    Node* head;
    Node* tail;
};

// Walks a list by node in either direction. It must not be used again once
// the element it stands on has been removed.
template <class T>
class TDLinkedListIterator
    : public NodeChain::Iterator<T, TDLinkedList<T>, typename TDLinkedList<T>::Node> {
public:
    explicit TDLinkedListIterator(TDLinkedList<T>* list)
        : NodeChain::Iterator<T, TDLinkedList<T>, typename TDLinkedList<T>::Node>(list) {}

    T* previous() override {
        if (!this->node)
            return &this->list->emptyElement;
        T* value = &this->node->value;
        this->node = this->node->prev;
        return value;
    }
};

}  // namespace Kestrovan
