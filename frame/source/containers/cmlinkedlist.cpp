/*
 * Adds copying, sorted insertion and iterator creation to the node list base, which does the
 * linking, retaining and freeing. Construction from another container and assignment both go
 * through copyFrom. The destructor is empty because the base's own calls removeAll.
 */
#include "containers/cmlinkedlist.h"

namespace Kestrovan {

MetaClass CmLinkedList::metaClass("CmLinkedList", &CmLinkedList::create, nullptr,
                                  &CmContainer::metaClass);

CmLinkedList::CmLinkedList(const CmContainer& other) {
    copyFrom(other);
}

CmLinkedList::CmLinkedList(const CmLinkedList& other) : CmNodeList() {
    copyFrom(other);
}

CmLinkedList::~CmLinkedList() = default;

CmLinkedList& CmLinkedList::operator=(const CmLinkedList& other) {
    assign(other);
    return *this;
}

CmLinkedList* CmLinkedList::clone() const {
    return new CmLinkedList(*this);
}

FObject* CmLinkedList::create() {
    return new CmLinkedList;
}

bool CmLinkedList::addSorted(CmObject* element) {
    if (!element)
        return false;
    // Testing the tail first lets ascending input append without a walk. Adding 5 to 2, 5, 8
    // passes both end tests and lands behind the 5.
    if (!head || element->compare(tail->element) >= 0)
        return append(element);
    if (element->compare(head->element) <= 0)
        return prepend(element);
    // The tail compares greater, so the walk ends on a node.
    CmNodeChain::SingleNode* before = head;
    while (element->compare(before->next->element) >= 0) before = before->next;
    return linkAfter(before, element);
}

CmIterator* CmLinkedList::newIterator() const {
    return new CmLinkedListIterator(const_cast<CmLinkedList*>(this));
}

}  // namespace Kestrovan
