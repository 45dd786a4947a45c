// CmLinkedList: the singly linked list of CmObject pointers, the container the
// system uses most widely. Each element sits in a node of two words; the list
// keeps its first and last node, so appending and prepending take constant
// time, while taking off the last element and stepping back walk from the
// head. CmQueue and CmStack are lists under other names.
#pragma once

#include "containers/cmnodelist.h"

namespace Kestrovan {

class CmLinkedList : public CmNodeList<CmNodeChain::SingleNode> {
    CMCLASS(CmLinkedList, CmContainer)

public:
    // An empty list in mode 0.
    CmLinkedList() = default;
    // An empty list, then copyFrom (other).
    explicit CmLinkedList(const CmContainer& other);
    CmLinkedList(const CmLinkedList& other);
    ~CmLinkedList() override;

    // removeAll, then copyFrom (other).
    CmLinkedList& operator=(const CmLinkedList& other);

    CmLinkedList* clone() const override;
    static FObject* create();

    // Into a list sorted ascending by compare: in front of an equal first
    // element, behind equal inner or last ones.
    bool addSorted(CmObject* element);

    // A new CmLinkedListIterator on the head.
    CmIterator* newIterator() const override;
};

class CmLinkedListIterator : public CmNodeListIterator<CmNodeChain::SingleNode> {
public:
    explicit CmLinkedListIterator(CmLinkedList* list) : CmNodeListIterator(list) {}
};

}  // namespace Kestrovan
