// CmNodeList: what the singly and the doubly linked object lists (CmLinkedList,
// CmDLinkedList) share: a chain of heap nodes from head to tail, one element
// each, with insertion at either end, by index, by equality and at an
// iterator's node, removal, and the searches, which ask each element:
// element->isEqual(object). A node of the doubly linked list also knows its
// predecessor, so stepping back and taking off the tail need no walk from the
// head. The base has no class record of its own: each list names itself and
// answers to CmContainer as its base.
#pragma once

#include <memory>
#include <type_traits>

#include "containers/cmcontainer.h"

namespace Kestrovan {

namespace CmNodeChain {

// The node of the singly linked list: two words.
struct SingleNode {
    SingleNode* next;
    CmObject* element;
};

// The node of the doubly linked list: next, element, previous.
struct DoubleNode {
    DoubleNode* next;
    CmObject* element;
    DoubleNode* previous;
};

}  // namespace CmNodeChain

template <class Node>
class CmNodeListIterator;

template <class Node>
class CmNodeList : public CmContainer {
public:
    static constexpr bool kDoubly = std::is_same_v<Node, CmNodeChain::DoubleNode>;

    ~CmNodeList() override { removeAll(); }

    // Insertions refuse null with false; each retains what it stores.
    // add and append link at the tail, prepend at the head.
    bool add(CmObject* element) override { return append(element); }
    bool append(CmObject* element) { return element && linkAfter(tail, element); }
    bool prepend(CmObject* element) { return element && linkAfter(nullptr, element); }
    // Index 0 prepends, index count appends; false beyond.
    bool insertAt(int32 index, CmObject* element) {
        if (!element || index < 0 || index > size)
            return false;
        // Behind the node before the index, so that a pointer held more than
        // once goes where it was asked to.
        return linkAfter(index == 0 ? nullptr : nodeAt(index - 1), element);
    }
    // In front of (behind) the first element whose isEqual accepts existing.
    bool insertBefore(const CmObject* existing, CmObject* element) {
        return linkAt(equalTo(existing), element, true);
    }
    bool insertAfter(const CmObject* existing, CmObject* element) {
        return linkAt(equalTo(existing), element, false);
    }
    // In front of (behind) the iterator's node when it is an iterator of this
    // list that is not done. The doubly linked list refuses any other
    // iterator; the singly linked one takes the first node holding its
    // current element. The iterator stays where it is.
    bool insertBeforeIterator(CmIterator* iterator, CmObject* element) {
        return linkAt(nodeOf(iterator), element, true);
    }
    bool insertAfterIterator(CmIterator* iterator, CmObject* element) {
        return linkAt(nodeOf(iterator), element, false);
    }
    // Releases the element at index and stores the new one without retaining
    // it: in modes 1 and 2 the caller hands one reference over.
    bool replaceAt(int32 index, CmObject* element) {
        Node* node = element && index < size ? nodeAt(index) : nullptr;
        if (!node)
            return false;
        CmObject* old = node->element;
        node->element = element;
        releaseElement(old);
        return true;
    }
    // Adds the other's elements through add, never cloning.
    bool appendAll(const CmContainer& other) {
        // The walk covers the elements other holds now, so that appending a
        // list to itself ends.
        int32 remaining = other.getCount();
        std::unique_ptr<CmIterator> iterator(other.newIterator());
        for (; remaining > 0 && !iterator->done(); remaining--) add(iterator->next());
        return true;
    }

    // Unlinks one node holding that very pointer and releases the element.
    // The singly linked list takes the first from the head; the doubly linked
    // one the head's, else the tail's, else the first from the head.
    bool removeElement(CmObject* element) {
        Node* node = nullptr;
        if constexpr (kDoubly) {
            if (element && head)
                node = head->element == element ? head : tail->element == element ? tail : nullptr;
        }
        if (!node)
            node = holding(element);
        if (!node)
            return false;
        releaseElement(detach(node));
        return true;
    }
    bool remove(CmObject* element) override { return removeElement(element); }
    // These two remove the occurrence of the element that removeElement finds.
    bool removeAtIterator(CmIterator* iterator) override {
        return iterator && !iterator->done() && removeElement(iterator->current());
    }
    bool removeAt(int32 index) override { return removeElement(at(index)); }
    // Unlink the first (last) element and hand it over unreleased: in modes 1
    // and 2 the caller receives the list's reference. Null when empty.
    CmObject* removeFirst() { return head ? detach(head) : nullptr; }
    CmObject* removeLast() { return tail ? detach(tail) : nullptr; }
    void removeAll() override {
        // The fields are cleared first, so that a release that reaches back
        // into the list finds it empty.
        Node* node = head;
        head = tail = nullptr;
        size = 0;
        while (node) {
            Node* following = node->next;
            releaseElement(node->element);
            delete node;
            node = following;
        }
    }

    CmObject* at(int32 index) const override {
        Node* node = index < size ? nodeAt(index) : nullptr;
        return node ? node->element : nullptr;
    }
    CmObject* findEqual(const CmObject* object) const override {
        Node* node = equalTo(object);
        return node ? node->element : nullptr;
    }
    bool containsEqual(const CmObject* object) const override { return equalTo(object); }
    bool containsIdentical(const CmObject* element) const override { return holding(element); }
    int32 countEqual(const CmObject* object) const override {
        int32 equal = 0;
        for (Node* node = head; object && node; node = node->next) {
            if (node->element->isEqual(object))
                equal++;
        }
        return equal;
    }
    // -1 when none, the list is empty or the object null.
    int32 indexOfEqual(const CmObject* object) const { return positionOf(equalTo(object)); }
    // The index of the first node holding the iterator's current element;
    // -1 when none or the iterator is done.
    int32 indexOfIterator(const CmIterator* iterator) const {
        if (!iterator || iterator->done())
            return -1;
        return positionOf(holding(iterator->current()));
    }

protected:
    friend class CmNodeListIterator<Node>;

    CmNodeList() : head(nullptr), tail(nullptr) {}

    // The assignment of both lists: removeAll, then copyFrom (other).
    void assign(const CmNodeList& other) {
        if (&other != this) {
            removeAll();
            copyFrom(other);
        }
    }
    // Links a new node behind before (at the head when before is null).
    bool linkAfter(Node* before, CmObject* element) {
        Node*& link = before ? before->next : head;
        Node* node = new Node();
        node->next = link;
        node->element = element;
        if constexpr (kDoubly) {
            node->previous = before;
            if (link)
                link->previous = node;
        }
        link = node;
        if (tail == before)
            tail = node;
        retainElement(element);
        size++;
        return true;
    }
    // The node before node: its previous link, or a walk from the head in the
    // singly linked list. Null for the head.
    Node* nodeBefore(const Node* node) const {
        if constexpr (kDoubly) {
            return node->previous;
        } else {
            Node* before = head;
            while (before && before->next != node) before = before->next;
            return before;
        }
    }
    // The first node whose element satisfies the test, or null.
    template <class Test>
    Node* find(Test test) const {
        Node* node = head;
        while (node && !test(node->element)) node = node->next;
        return node;
    }
    // Search by identity and by the element's isEqual; null for null.
    Node* holding(const CmObject* element) const {
        return element ? find([element](const CmObject* held) { return held == element; })
                       : nullptr;
    }
    Node* equalTo(const CmObject* object) const {
        return object ? find([object](const CmObject* held) { return held->isEqual(object); })
                      : nullptr;
    }
    // The node index steps from the head; null when index < 0 or beyond.
    Node* nodeAt(int32 index) const {
        Node* node = index < 0 ? nullptr : head;
        for (; index > 0 && node; index--) node = node->next;
        return node;
    }

    Node* head;
    Node* tail;

private:
    // In front of (behind) node; false when node or the element is null.
    bool linkAt(Node* node, CmObject* element, bool before) {
        if (!node || !element)
            return false;
        return linkAfter(before ? (node == head ? nullptr : nodeBefore(node)) : node, element);
    }
    // Unlinks the node, frees it and answers its element unreleased.
    CmObject* detach(Node* node) {
        Node* before = node == head ? nullptr : nodeBefore(node);
        (before ? before->next : head) = node->next;
        if constexpr (kDoubly) {
            if (node->next)
                node->next->previous = before;
        }
        if (tail == node)
            tail = before;
        CmObject* element = node->element;
        delete node;
        size--;
        return element;
    }
    int32 positionOf(const Node* node) const {
        int32 index = 0;
        for (Node* walk = head; walk; walk = walk->next, index++) {
            if (walk == node)
                return index;
        }
        return -1;
    }
    Node* nodeOf(CmIterator* iterator) const;
};

// Walks a node list. It holds the current node: removing that node's element
// frees it, and the iterator must then be moved with first or last before any
// other use; removing any other element leaves it valid.
template <class Node>
class CmNodeListIterator : public CmIterator {
public:
    explicit CmNodeListIterator(CmNodeList<Node>* list) : list(list), node(list->head) {}

    bool done() const override { return node == nullptr; }
    CmObject* next() override { return step(node ? node->next : nullptr); }
    // In the singly linked list the node before is found by walking from the
    // head.
    CmObject* previous() override { return step(node ? list->nodeBefore(node) : nullptr); }
    CmObject* current() const override { return node ? node->element : nullptr; }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

private:
    friend class CmNodeList<Node>;

    // The current element, then moves to to; null and no move when done.
    CmObject* step(Node* to) {
        if (!node)
            return nullptr;
        CmObject* element = node->element;
        node = to;
        return element;
    }

    CmNodeList<Node>* list;
    Node* node;
};

template <class Node>
Node* CmNodeList<Node>::nodeOf(CmIterator* iterator) const {
    // Another list's node must never be linked into this one.
    auto* own = dynamic_cast<CmNodeListIterator<Node>*>(iterator);
    if (own && own->list == this)
        return own->node;
    if constexpr (kDoubly)
        return nullptr;
    else
        return iterator ? holding(iterator->current()) : nullptr;
}

}  // namespace Kestrovan
