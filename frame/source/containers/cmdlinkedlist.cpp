/*
 * Supplies the doubly linked list's copying, registration and iterator creation over the shared
 * node list.
 */
#include "containers/cmdlinkedlist.h"

namespace Kestrovan {

MetaClass CmDLinkedList::metaClass("CmDLinkedList", &CmDLinkedList::create, nullptr,
                                   &CmContainer::metaClass);

CmDLinkedList::CmDLinkedList(const CmContainer& other) {
    copyFrom(other);
}

CmDLinkedList::CmDLinkedList(const CmDLinkedList& other) : CmNodeList() {
    // The base starts out empty, so the elements come in through copyFrom alone.
    copyFrom(other);
}

CmDLinkedList::~CmDLinkedList() = default;

CmDLinkedList& CmDLinkedList::operator=(const CmDLinkedList& other) {
    assign(other);
    return *this;
}

CmDLinkedList* CmDLinkedList::clone() const {
    return new CmDLinkedList(*this);
}

FObject* CmDLinkedList::create() {
    return new CmDLinkedList;
}

CmIterator* CmDLinkedList::newIterator() const {
    // The iterator takes a non-const list, hence the cast; the caller deletes the iterator.
    return new CmDLinkedListIterator(const_cast<CmDLinkedList*>(this));
}

}  // namespace Kestrovan
