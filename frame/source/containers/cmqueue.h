// CmQueue: a linked list used first in, first out. Elements go in at the tail
// and come out at the head without being released: in modes 1 and 2 the
// element dequeued carries the queue's reference, which the caller drops.
#pragma once

#include "containers/cmlinkedlist.h"

namespace Kestrovan {

class CmQueue : public CmLinkedList {
    CMCLASS(CmQueue, CmLinkedList)

public:
    CmQueue() = default;
    // An empty queue, then copyFrom (other).
    explicit CmQueue(const CmContainer& other) : CmLinkedList(other) {}
    CmQueue(const CmQueue& other) : CmLinkedList(other) {}
    ~CmQueue() override;

    CmQueue& operator=(const CmQueue& other) = default;

    CmQueue* clone() const override;
    static FObject* create();

    // Appends at the tail.
    bool enqueue(CmObject* element) { return append(element); }
    // The first element, unlinked and not released; null when empty.
    CmObject* dequeue() { return removeFirst(); }
    // The first element, left in place; null when empty.
    CmObject* peek() const { return at(0); }
};

}  // namespace Kestrovan
