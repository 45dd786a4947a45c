// What the intrusive lists (CmILinkedList, CmIDLinkedList) share: walks over
// chains of elements that are their own nodes and lead to the following one
// through getNext, the lists' head and tail with the searches over them, and
// the forward half of their iterators.
#pragma once

#include "containers/cmcontainer.h"

namespace Kestrovan {
namespace CmLinkChain {

// The link index steps from head; the caller checks the index.
template <class Link>
Link* at(Link* head, int32 index) {
    Link* link = head;
    for (int32 i = 0; link && i < index; i++) link = link->getNext();
    return link;
}

// The first link from head that passes the test, or null. Its position goes
// to index when one is given (-1 when none passes).
template <class Link, class Test>
Link* find(Link* head, Test test, int32* index = nullptr) {
    int32 position = 0;
    for (Link* link = head; link; link = link->getNext(), position++) {
        if (test(link)) {
            if (index)
                *index = position;
            return link;
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

// The number of links from head that pass the test.
template <class Link, class Test>
int32 count(Link* head, Test test) {
    int32 passed = 0;
    for (Link* link = head; link; link = link->getNext()) {
        if (test(link))
            passed++;
    }
    return passed;
}

}  // namespace CmLinkChain

// The base of the intrusive lists of Link elements: size is the number of
// elements. The container searches answer null, false and 0 whatever the
// list holds; a subclass that wants them to search overrides them. The
// list's own searches ask each element: element->isEqual(link).
template <class Link>
class CmLinkChainList : public CmContainer {
public:
    // Null when index < 0 or index >= size.
    Link* at(int32 index) const override {
        if (index < 0 || index >= size)
            return nullptr;
        return CmLinkChain::at(head, index);
    }
    CmObject* findEqual(const CmObject*) const override { return nullptr; }
    bool containsEqual(const CmObject*) const override { return false; }
    int32 countEqual(const CmObject*) const override { return 0; }

    Link* findEqualLink(const CmObject* link) const {
        if (!link)
            return nullptr;
        return CmLinkChain::find(head, [link](const Link* held) { return held->isEqual(link); });
    }
    bool containsEqualLink(const CmObject* link) const { return findEqualLink(link) != nullptr; }
    int32 countEqualLink(const CmObject* link) const {
        if (!link)
            return 0;
        return CmLinkChain::count(head, [link](const Link* held) { return held->isEqual(link); });
    }
    // -1 when none is equal, the list is empty or the object null.
    int32 indexOfEqual(const CmObject* object) const {
        int32 index = -1;
        if (object)
            CmLinkChain::find(
                head, [object](const Link* held) { return held->isEqual(object); }, &index);
        return index;
    }
    // The index of the iterator's current element; -1 when none.
    int32 indexOfIterator(const CmIterator* iterator) const {
        const CmObject* current = iterator ? iterator->current() : nullptr;
        int32 index = -1;
        if (current)
            CmLinkChain::find(
                head, [current](const Link* held) { return held == current; }, &index);
        return index;
    }

    Link* getHead() const { return head; }
    Link* getTail() const { return tail; }

    // Releases every element. Their links are left as they were: a copy in
    // mode 0 or 2 may share the chain and be walked still.
    void removeAll() override {
        Link* link = head;
        forget();
        while (link) {
            Link* following = link->getNext();
            releaseElement(link);
            link = following;
        }
    }

protected:
    // Whether that very link is in this list. Only a link that is the tail or
    // leads on to another can be, so a fresh link costs no walk.
    bool holds(const Link* link) const {
        return link == tail ||
               (link->getNext() &&
                CmLinkChain::find(head, [link](const Link* held) { return held == link; }));
    }
    // A link is in one list at a time.
    bool holdsElementsAlone() const override { return true; }

    // Empties the list without touching its elements.
    void forget() {
        head = tail = nullptr;
        size = 0;
    }

    Link* head = nullptr;
    Link* tail = nullptr;
};

// The forward half of the intrusive lists' iterators: the position is the
// element itself, null when done.
template <class Link>
class CmLinkChainIterator : public CmIterator {
public:
    explicit CmLinkChainIterator(const CmLinkChainList<Link>* list)
        : list(list), element(list->getHead()) {}

    bool done() const override { return element == nullptr; }
    CmObject* next() override {
        Link* held = element;
        if (held)
            element = held->getNext();
        return held;
    }
    CmObject* current() const override { return element; }
    void first() override { element = list->getHead(); }
    void last() override { element = list->getTail(); }

protected:
    const CmLinkChainList<Link>* list;
    Link* element;
};

}  // namespace Kestrovan
