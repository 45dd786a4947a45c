#include "containers/cmlinkedlist.h"

#include <memory>

namespace Kestrovan {

MetaClass CmLinkedList::metaClass("CmLinkedList", &CmLinkedList::create, nullptr,
                                  &CmContainer::metaClass);

CmLinkedList::CmLinkedList() : head(nullptr), tail(nullptr) {}

CmLinkedList::CmLinkedList(const CmContainer& other) : CmLinkedList() {
    copyFrom(other);
}

CmLinkedList::CmLinkedList(const CmLinkedList& other) : CmLinkedList() {
    copyFrom(other);
}

CmLinkedList::~CmLinkedList() {
    removeAll();
}

CmLinkedList& CmLinkedList::operator=(const CmLinkedList& other) {
    if (&other != this) {
        removeAll();
        copyFrom(other);
    }
    return *this;
}

CmLinkedList* CmLinkedList::clone() const {
    return new CmLinkedList(*this);
}

FObject* CmLinkedList::create() {
    return new CmLinkedList;
}

// --- Insertion ----------------------------------------------------------------

void CmLinkedList::linkAfter(Node* before, CmObject* element) {
    Node*& link = before ? before->next : head;
    Node* node = new Node{link, element};
    link = node;
    if (tail == before)
        tail = node;
    retainElement(element);
    size++;
}

void CmLinkedList::linkBefore(Node* node, CmObject* element) {
    linkAfter(node == head ? nullptr : nodeBefore(node), element);
}

bool CmLinkedList::add(CmObject* element) {
    return append(element);
}

bool CmLinkedList::append(CmObject* element) {
    if (!element)
        return false;
    linkAfter(tail, element);
    return true;
}

bool CmLinkedList::prepend(CmObject* element) {
    if (!element)
        return false;
    linkAfter(nullptr, element);
    return true;
}

bool CmLinkedList::insertAt(int32 index, CmObject* element) {
    if (!element || index < 0 || index > size)
        return false;
    // Behind the node before the index, so that a pointer held more than once
    // goes where it was asked to.
    linkAfter(index == 0 ? nullptr : CmNodeChain::at(head, index - 1), element);
    return true;
}

bool CmLinkedList::insertBefore(const CmObject* existing, CmObject* element) {
    Node* node = element ? CmNodeChain::equalTo(head, existing) : nullptr;
    if (!node)
        return false;
    linkBefore(node, element);
    return true;
}

bool CmLinkedList::insertAfter(const CmObject* existing, CmObject* element) {
    Node* node = element ? CmNodeChain::equalTo(head, existing) : nullptr;
    if (!node)
        return false;
    linkAfter(node, element);
    return true;
}

CmLinkedList::Node* CmLinkedList::nodeOf(CmIterator* iterator) const {
    if (!iterator)
        return nullptr;
    auto* own = dynamic_cast<CmLinkedListIterator*>(iterator);
    if (own && own->list == this)
        return own->node;
    return CmNodeChain::holding(head, iterator->current());
}

bool CmLinkedList::insertBeforeIterator(CmIterator* iterator, CmObject* element) {
    Node* node = element ? nodeOf(iterator) : nullptr;
    if (!node)
        return false;
    linkBefore(node, element);
    return true;
}

bool CmLinkedList::insertAfterIterator(CmIterator* iterator, CmObject* element) {
    Node* node = element ? nodeOf(iterator) : nullptr;
    if (!node)
        return false;
    linkAfter(node, element);
    return true;
}

bool CmLinkedList::addSorted(CmObject* element) {
    if (!element)
        return false;
    if (!head || element->compare(tail->element) >= 0)
        return append(element);
    if (element->compare(head->element) <= 0)
        return prepend(element);
    // The tail compares greater, so the walk ends on a node.
    Node* before = head;
    while (element->compare(before->next->element) >= 0) before = before->next;
    linkAfter(before, element);
    return true;
}

bool CmLinkedList::replaceAt(int32 index, CmObject* element) {
    Node* node = element && index < size ? CmNodeChain::at(head, index) : nullptr;
    if (!node)
        return false;
    CmObject* old = node->element;
    node->element = element;
    releaseElement(old);
    return true;
}

bool CmLinkedList::appendAll(const CmContainer& other) {
    // The walk covers the elements other holds now, so that appending a list
    // to itself ends.
    int32 remaining = other.getCount();
    std::unique_ptr<CmIterator> iterator(other.newIterator());
    for (; remaining > 0 && !iterator->done(); remaining--) add(iterator->next());
    return true;
}

// --- Removal ------------------------------------------------------------------

CmLinkedList::Node* CmLinkedList::nodeBefore(const Node* node) const {
    for (Node* before = head; before; before = before->next) {
        if (before->next == node)
            return before;
    }
    return nullptr;
}

CmObject* CmLinkedList::detachAfter(Node* before) {
    Node*& link = before ? before->next : head;
    Node* node = link;
    link = node->next;
    if (tail == node)
        tail = before;
    CmObject* element = node->element;
    delete node;
    size--;
    return element;
}

bool CmLinkedList::removeElement(CmObject* element) {
    if (!element || !head)
        return false;
    Node* before = nullptr;
    for (Node* node = head; node->element != element; node = node->next) {
        if (!node->next)
            return false;
        before = node;
    }
    releaseElement(detachAfter(before));
    return true;
}

bool CmLinkedList::remove(CmObject* element) {
    return removeElement(element);
}

bool CmLinkedList::removeAtIterator(CmIterator* iterator) {
    if (!iterator || iterator->done())
        return false;
    return removeElement(iterator->current());
}

bool CmLinkedList::removeAt(int32 index) {
    return removeElement(at(index));
}

CmObject* CmLinkedList::removeFirst() {
    return head ? detachAfter(nullptr) : nullptr;
}

CmObject* CmLinkedList::removeLast() {
    return tail ? detachAfter(nodeBefore(tail)) : nullptr;
}

void CmLinkedList::removeAll() {
    Node* node = head;
    head = tail = nullptr;
    size = 0;
    CmNodeChain::freeChain(node, [this](CmObject* element) { releaseElement(element); });
}

// --- Access and search --------------------------------------------------------

CmObject* CmLinkedList::at(int32 index) const {
    Node* node = index < size ? CmNodeChain::at(head, index) : nullptr;
    return node ? node->element : nullptr;
}

CmObject* CmLinkedList::findEqual(const CmObject* object) const {
    Node* node = CmNodeChain::equalTo(head, object);
    return node ? node->element : nullptr;
}

bool CmLinkedList::containsEqual(const CmObject* object) const {
    return CmNodeChain::equalTo(head, object) != nullptr;
}

bool CmLinkedList::containsIdentical(const CmObject* element) const {
    return CmNodeChain::holding(head, element) != nullptr;
}

int32 CmLinkedList::countEqual(const CmObject* object) const {
    return CmNodeChain::countEqual(head, object);
}

int32 CmLinkedList::indexOfEqual(const CmObject* object) const {
    return CmNodeChain::indexOf(head, CmNodeChain::equalTo(head, object));
}

int32 CmLinkedList::indexOfIterator(const CmIterator* iterator) const {
    if (!iterator || iterator->done())
        return -1;
    return CmNodeChain::indexOf(head, CmNodeChain::holding(head, iterator->current()));
}

CmIterator* CmLinkedList::newIterator() const {
    return new CmLinkedListIterator(const_cast<CmLinkedList*>(this));
}

// --- CmLinkedListIterator -----------------------------------------------------

CmLinkedListIterator::CmLinkedListIterator(CmLinkedList* list) : Iterator(list) {}

CmObject* CmLinkedListIterator::previous() {
    if (!node)
        return nullptr;
    CmObject* element = node->element;
    node = list->nodeBefore(node);
    return element;
}

}  // namespace Kestrovan
