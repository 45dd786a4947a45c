#include "containers/cmdlinkedlist.h"

#include <memory>

namespace Kestrovan {

MetaClass CmDLinkedList::metaClass("CmDLinkedList", &CmDLinkedList::create, nullptr,
                                   &CmContainer::metaClass);

CmDLinkedList::CmDLinkedList() : head(nullptr), tail(nullptr) {}

CmDLinkedList::CmDLinkedList(const CmContainer& other) : CmDLinkedList() {
    copyFrom(other);
}

CmDLinkedList::CmDLinkedList(const CmDLinkedList& other) : CmDLinkedList() {
    copyFrom(other);
}

CmDLinkedList::~CmDLinkedList() {
    removeAll();
}

CmDLinkedList& CmDLinkedList::operator=(const CmDLinkedList& other) {
    if (&other != this) {
        removeAll();
        copyFrom(other);
    }
    return *this;
}

CmDLinkedList* CmDLinkedList::clone() const {
    return new CmDLinkedList(*this);
}

FObject* CmDLinkedList::create() {
    return new CmDLinkedList;
}

// --- Insertion ----------------------------------------------------------------

void CmDLinkedList::linkBefore(Node* node, CmObject* element) {
    Node* added = new Node{node, element, node->previous};
    if (node->previous)
        node->previous->next = added;
    else
        head = added;
    node->previous = added;
    retainElement(element);
    size++;
}

void CmDLinkedList::linkAfter(Node* node, CmObject* element) {
    Node* added = new Node{node->next, element, node};
    if (node->next)
        node->next->previous = added;
    else
        tail = added;
    node->next = added;
    retainElement(element);
    size++;
}

bool CmDLinkedList::add(CmObject* element) {
    return append(element);
}

bool CmDLinkedList::append(CmObject* element) {
    if (!element)
        return false;
    if (tail) {
        linkAfter(tail, element);
    } else {
        head = tail = new Node{nullptr, element, nullptr};
        retainElement(element);
        size++;
    }
    return true;
}

bool CmDLinkedList::prepend(CmObject* element) {
    if (!element)
        return false;
    if (!head)
        return append(element);
    linkBefore(head, element);
    return true;
}

bool CmDLinkedList::insertAt(int32 index, CmObject* element) {
    if (!element || index < 0 || index > size)
        return false;
    if (index == size)
        return append(element);
    linkBefore(CmNodeChain::at(head, index), element);
    return true;
}

bool CmDLinkedList::insertBefore(const CmObject* existing, CmObject* element) {
    Node* node = element ? CmNodeChain::equalTo(head, existing) : nullptr;
    if (!node)
        return false;
    linkBefore(node, element);
    return true;
}

bool CmDLinkedList::insertAfter(const CmObject* existing, CmObject* element) {
    Node* node = element ? CmNodeChain::equalTo(head, existing) : nullptr;
    if (!node)
        return false;
    linkAfter(node, element);
    return true;
}

CmDLinkedList::Node* CmDLinkedList::nodeOf(CmIterator* iterator) const {
    // Any other iterator's position means nothing in this list; linking at a
    // node of another list would corrupt both.
    auto* own = dynamic_cast<CmDLinkedListIterator*>(iterator);
    return own && own->list == this ? own->node : nullptr;
}

bool CmDLinkedList::insertBeforeIterator(CmIterator* iterator, CmObject* element) {
    Node* node = element ? nodeOf(iterator) : nullptr;
    if (!node)
        return false;
    linkBefore(node, element);
    return true;
}

bool CmDLinkedList::insertAfterIterator(CmIterator* iterator, CmObject* element) {
    Node* node = element ? nodeOf(iterator) : nullptr;
    if (!node)
        return false;
    linkAfter(node, element);
    return true;
}

bool CmDLinkedList::replaceAt(int32 index, CmObject* element) {
    Node* node = element && index < size ? CmNodeChain::at(head, index) : nullptr;
    if (!node)
        return false;
    CmObject* old = node->element;
    node->element = element;
    releaseElement(old);
    return true;
}

bool CmDLinkedList::appendAll(const CmContainer& other) {
    // The walk covers the elements other holds now, so that appending a list
    // to itself ends.
    int32 remaining = other.getCount();
    std::unique_ptr<CmIterator> iterator(other.newIterator());
    for (; remaining > 0 && !iterator->done(); remaining--) add(iterator->next());
    return true;
}

// --- Removal ------------------------------------------------------------------

CmObject* CmDLinkedList::detach(Node* node) {
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail = node->previous;
    CmObject* element = node->element;
    delete node;
    size--;
    return element;
}

void CmDLinkedList::unlink(Node* node) {
    releaseElement(detach(node));
}

bool CmDLinkedList::removeElement(CmObject* element) {
    if (!element || !head)
        return false;
    Node* node = head->element == element   ? head
                 : tail->element == element ? tail
                                            : CmNodeChain::holding(head, element);
    if (!node)
        return false;
    unlink(node);
    return true;
}

bool CmDLinkedList::remove(CmObject* element) {
    return removeElement(element);
}

bool CmDLinkedList::removeAtIterator(CmIterator* iterator) {
    if (!iterator || iterator->done())
        return false;
    return removeElement(iterator->current());
}

bool CmDLinkedList::removeAt(int32 index) {
    return removeElement(at(index));
}

CmObject* CmDLinkedList::removeFirst() {
    return head ? detach(head) : nullptr;
}

CmObject* CmDLinkedList::removeLast() {
    return tail ? detach(tail) : nullptr;
}

void CmDLinkedList::removeAll() {
    Node* node = head;
    head = tail = nullptr;
    size = 0;
    CmNodeChain::freeChain(node, [this](CmObject* element) { releaseElement(element); });
}

// --- Access and search --------------------------------------------------------

CmObject* CmDLinkedList::at(int32 index) const {
    Node* node = index < size ? CmNodeChain::at(head, index) : nullptr;
    return node ? node->element : nullptr;
}

CmObject* CmDLinkedList::findEqual(const CmObject* object) const {
    Node* node = CmNodeChain::equalTo(head, object);
    return node ? node->element : nullptr;
}

bool CmDLinkedList::containsEqual(const CmObject* object) const {
    return CmNodeChain::equalTo(head, object) != nullptr;
}

bool CmDLinkedList::containsIdentical(const CmObject* element) const {
    return CmNodeChain::holding(head, element) != nullptr;
}

int32 CmDLinkedList::countEqual(const CmObject* object) const {
    return CmNodeChain::countEqual(head, object);
}

int32 CmDLinkedList::indexOfEqual(const CmObject* object) const {
    return CmNodeChain::indexOf(head, CmNodeChain::equalTo(head, object));
}

int32 CmDLinkedList::indexOfIterator(const CmIterator* iterator) const {
    if (!iterator || iterator->done())
        return -1;
    return CmNodeChain::indexOf(head, CmNodeChain::holding(head, iterator->current()));
}

CmIterator* CmDLinkedList::newIterator() const {
    return new CmDLinkedListIterator(const_cast<CmDLinkedList*>(this));
}

// --- CmDLinkedListIterator ----------------------------------------------------

CmDLinkedListIterator::CmDLinkedListIterator(CmDLinkedList* list) : Iterator(list) {}

CmObject* CmDLinkedListIterator::previous() {
    if (!node)
        return nullptr;
    CmObject* element = node->element;
    node = node->previous;
    return element;
}

}  // namespace Kestrovan
