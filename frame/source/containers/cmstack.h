// CmStack: a linked list used last in, first out, its top at the head.
// Elements come off the top without being released: in modes 1 and 2 the
// element popped carries the stack's reference, which the caller drops.
#pragma once

#include "containers/cmlinkedlist.h"

namespace Kestrovan {

class CmStack : public CmLinkedList {
    CMCLASS(CmStack, CmLinkedList)

public:
    CmStack() = default;
    // An empty stack, then copyFrom (other).
    explicit CmStack(const CmContainer& other) : CmLinkedList(other) {}
    CmStack(const CmStack& other) : CmLinkedList(other) {}
    ~CmStack() override;

    CmStack& operator=(const CmStack& other) = default;

    CmStack* clone() const override;
    static FObject* create();

    // Puts the element on top.
    bool push(CmObject* element) { return prepend(element); }
    // The top element, unlinked and not released; null when empty.
    CmObject* pop() { return removeFirst(); }
    // The top element, left in place; null when empty.
    CmObject* top() const { return at(0); }
};

}  // namespace Kestrovan
