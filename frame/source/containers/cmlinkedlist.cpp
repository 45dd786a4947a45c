#include "containers/cmlinkedlist.h"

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

bool CmLinkedList::add(CmObject* element) {
    return append(element);
}

bool CmLinkedList::append(CmObject* element) {
    if (!element)
        return false;
    Node* node = new Node{nullptr, element};
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    retainElement(element);
    size++;
    return true;
}

template <class Test>
CmLinkedList::Node* CmLinkedList::findNode(Test test) const {
    for (Node* node = head; node; node = node->next) {
        if (test(node->element))
            return node;
    }
    return nullptr;
}

CmLinkedList::Node* CmLinkedList::nodeBefore(const Node* node) const {
    for (Node* before = head; before; before = before->next) {
        if (before->next == node)
            return before;
    }
    return nullptr;
}

bool CmLinkedList::removeElement(CmObject* element) {
    if (!element)
        return false;
    Node* node = findNode([element](CmObject* held) { return held == element; });
    if (!node)
        return false;
    Node* before = nodeBefore(node);
    if (before)
        before->next = node->next;
    else
        head = node->next;
    if (tail == node)
        tail = before;
    delete node;
    size--;
    releaseElement(element);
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

void CmLinkedList::removeAll() {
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

CmObject* CmLinkedList::at(int32 index) const {
    if (index < 0 || index >= size)
        return nullptr;
    Node* node = head;
    for (int32 i = 0; i < index; i++) node = node->next;
    return node->element;
}

CmObject* CmLinkedList::findEqual(const CmObject* object) const {
    if (!object)
        return nullptr;
    Node* node = findNode([object](CmObject* held) { return held->isEqual(object); });
    return node ? node->element : nullptr;
}

bool CmLinkedList::containsEqual(const CmObject* object) const {
    return findEqual(object) != nullptr;
}

bool CmLinkedList::containsIdentical(const CmObject* element) const {
    return element && findNode([element](CmObject* held) { return held == element; });
}

int32 CmLinkedList::countEqual(const CmObject* object) const {
    int32 equal = 0;
    for (Node* node = head; object && node; node = node->next) {
        if (node->element->isEqual(object))
            equal++;
    }
    return equal;
}

CmIterator* CmLinkedList::newIterator() const {
    return new CmLinkedListIterator(const_cast<CmLinkedList*>(this));
}

// --- CmLinkedListIterator -----------------------------------------------------

CmLinkedListIterator::CmLinkedListIterator(CmLinkedList* list) : list(list), node(list->head) {}

bool CmLinkedListIterator::done() const {
    return node == nullptr;
}

CmObject* CmLinkedListIterator::next() {
    if (!node)
        return nullptr;
    CmObject* element = node->element;
    node = node->next;
    return element;
}

CmObject* CmLinkedListIterator::previous() {
    if (!node)
        return nullptr;
    CmObject* element = node->element;
    node = list->nodeBefore(node);
    return element;
}

CmObject* CmLinkedListIterator::current() const {
    return node ? node->element : nullptr;
}

void CmLinkedListIterator::first() {
    node = list->head;
}

void CmLinkedListIterator::last() {
    node = list->tail;
}

}  // namespace Kestrovan
