// CmDLinkedList: the doubly linked list of CmObject pointers. Its nodes know
// their predecessor as well as their successor, so the iterator walks
// backwards in constant time, an element goes in front of or behind an
// iterator's node directly, and the last element comes off without a walk.
// The base of the linear dictionary; the views keep their child lists in it.
#pragma once

#include "containers/cmnodelist.h"

namespace Kestrovan {

class CmDLinkedList : public CmNodeList<CmNodeChain::DoubleNode> {
    CMCLASS(CmDLinkedList, CmContainer)

public:
    // An empty list in mode 0.
    CmDLinkedList() = default;
    // An empty list, then copyFrom (other).
    explicit CmDLinkedList(const CmContainer& other);
    CmDLinkedList(const CmDLinkedList& other);
    ~CmDLinkedList() override;

    // removeAll, then copyFrom (other).
    CmDLinkedList& operator=(const CmDLinkedList& other);

    CmDLinkedList* clone() const override;
    static FObject* create();

    // A new CmDLinkedListIterator on the head.
    CmIterator* newIterator() const override;
};

class CmDLinkedListIterator : public CmNodeListIterator<CmNodeChain::DoubleNode> {
public:
    explicit CmDLinkedListIterator(CmDLinkedList* list) : CmNodeListIterator(list) {}
};

}  // namespace Kestrovan
