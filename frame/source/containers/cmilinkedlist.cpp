#include "containers/cmilinkedlist.h"

#include "containers/cmlinkchain.h"

namespace Kestrovan {

// --- CmILink ------------------------------------------------------------------

MetaClass CmILink::metaClass("CmILink", &CmILink::create, nullptr, &CmObject::metaClass);

CmILink::CmILink() : next(nullptr) {}

CmILink::CmILink(const CmILink& other) : CmObject(), next(other.next) {}

CmILink::~CmILink() = default;

CmILink* CmILink::clone() const {
    return new CmILink(*this);
}

FObject* CmILink::create() {
    return new CmILink;
}

// --- CmILinkedList ------------------------------------------------------------

MetaClass CmILinkedList::metaClass("CmILinkedList", &CmILinkedList::create, nullptr,
                                   &CmContainer::metaClass);

CmILinkedList::CmILinkedList() : head(nullptr), tail(nullptr) {}

CmILinkedList::CmILinkedList(const CmContainer& other) : CmILinkedList() {
    copyFrom(other);
}

CmILinkedList::CmILinkedList(const CmILinkedList& other) : CmILinkedList() {
    copyFrom(other);
}

CmILinkedList::~CmILinkedList() {
    removeAll();
}

CmILinkedList& CmILinkedList::operator=(const CmILinkedList& other) {
    if (&other != this) {
        removeAll();
        copyFrom(other);
    }
    return *this;
}

CmILinkedList* CmILinkedList::clone() const {
    return new CmILinkedList(*this);
}

FObject* CmILinkedList::create() {
    return new CmILinkedList;
}

template <class Test>
bool CmILinkedList::findWithBefore(Test test, CmILink*& before, CmILink*& found) const {
    before = nullptr;
    for (found = head; found; before = found, found = found->next) {
        if (test(found))
            return true;
    }
    return false;
}

CmILink* CmILinkedList::linkBefore(const CmILink* link) const {
    CmILink *before, *found;
    findWithBefore([link](const CmILink* held) { return held == link; }, before, found);
    return before;
}

bool CmILinkedList::linkBehind(CmILink* before, CmILink* link) {
    CmILink*& slot = before ? before->next : head;
    link->next = slot;
    slot = link;
    if (tail == before)
        tail = link;
    retainElement(link);
    size++;
    return true;
}

bool CmILinkedList::add(CmObject* element) {
    return append(dynamic_cast<CmILink*>(element));
}

bool CmILinkedList::append(CmILink* link) {
    return link && linkBehind(tail, link);
}

bool CmILinkedList::addTail(CmILink* link) {
    return append(link);
}

bool CmILinkedList::insertAt(int32 index, CmILink* link) {
    if (!link || index < 0 || index > size)
        return false;
    return linkBehind(index == 0 ? nullptr : at(index - 1), link);
}

bool CmILinkedList::insertBefore(const CmObject* existing, CmILink* link) {
    CmILink *before, *found;
    if (!existing || !link ||
        !findWithBefore([existing](CmILink* held) { return held->isEqual(existing); }, before,
                        found))
        return false;
    return linkBehind(before, link);
}

bool CmILinkedList::insertAfter(const CmObject* existing, CmILink* link) {
    CmILink* found = existing ? findEqualLink(existing) : nullptr;
    return found && link && linkBehind(found, link);
}

bool CmILinkedList::insertBeforeIterator(const CmIterator* iterator, CmILink* link) {
    const CmObject* current = iterator ? iterator->current() : nullptr;
    CmILink *before, *found;
    if (!current || !link ||
        !findWithBefore([current](CmILink* held) { return held == current; }, before, found))
        return false;
    return linkBehind(before, link);
}

bool CmILinkedList::insertAfterIterator(const CmIterator* iterator, CmILink* link) {
    const CmObject* current = iterator ? iterator->current() : nullptr;
    CmILink* found =
        LinkChain::find(head, [current](const CmILink* held) { return held == current; });
    return current && found && link && linkBehind(found, link);
}

bool CmILinkedList::replaceAt(int32 index, CmILink* link) {
    if (!link || index < 0 || index >= size)
        return false;
    CmILink* before = index == 0 ? nullptr : at(index - 1);
    CmILink*& slot = before ? before->next : head;
    CmILink* old = slot;
    CmILink* after = old->next;
    // Cleared first, so that replacing an element by itself keeps the chain.
    old->next = nullptr;
    link->next = after;
    slot = link;
    if (tail == old)
        tail = link;
    releaseElement(old);
    return true;
}

bool CmILinkedList::unlink(CmILink* link) {
    CmILink *before, *found;
    if (!link || !findWithBefore([link](CmILink* held) { return held == link; }, before, found))
        return false;
    (before ? before->next : head) = link->next;
    if (tail == link)
        tail = before;
    link->next = nullptr;
    size--;
    releaseElement(link);
    return true;
}

bool CmILinkedList::remove(CmObject* object) {
    if (!object || !head || !containsEqual(object))
        return false;
    return unlink(dynamic_cast<CmILink*>(object));
}

bool CmILinkedList::removeLink(CmILink* link) {
    return containsEqualLink(link) && unlink(link);
}

bool CmILinkedList::removeAt(int32 index) {
    return unlink(at(index));
}

bool CmILinkedList::removeAtIterator(CmIterator* iterator) {
    if (!iterator || iterator->done())
        return false;
    return unlink(dynamic_cast<CmILink*>(iterator->current()));
}

void CmILinkedList::removeAll() {
    CmILink* link = head;
    head = tail = nullptr;
    size = 0;
    while (link) {
        // The link is left as it is: a copy in mode 0 or 2 may share the
        // chain and be walked still.
        CmILink* following = link->next;
        releaseElement(link);
        link = following;
    }
}

CmILink* CmILinkedList::at(int32 index) const {
    if (index < 0 || index >= size)
        return nullptr;
    return LinkChain::at(head, index);
}

CmObject* CmILinkedList::findEqual(const CmObject*) const {
    return nullptr;
}

bool CmILinkedList::containsEqual(const CmObject*) const {
    return false;
}

int32 CmILinkedList::countEqual(const CmObject*) const {
    return 0;
}

CmILink* CmILinkedList::findEqualLink(const CmObject* link) const {
    if (!link)
        return nullptr;
    return LinkChain::find(head, [link](const CmILink* held) { return held->isEqual(link); });
}

bool CmILinkedList::containsEqualLink(const CmObject* link) const {
    return findEqualLink(link) != nullptr;
}

int32 CmILinkedList::countEqualLink(const CmObject* link) const {
    if (!link)
        return 0;
    return LinkChain::count(head, [link](const CmILink* held) { return held->isEqual(link); });
}

int32 CmILinkedList::indexOfEqual(const CmObject* object) const {
    int32 index = -1;
    if (object)
        LinkChain::find(
            head, [object](const CmILink* held) { return held->isEqual(object); }, &index);
    return index;
}

int32 CmILinkedList::indexOfIterator(const CmIterator* iterator) const {
    const CmObject* current = iterator ? iterator->current() : nullptr;
    int32 index = -1;
    if (current)
        LinkChain::find(
            head, [current](const CmILink* held) { return held == current; }, &index);
    return index;
}

CmIterator* CmILinkedList::newIterator() const {
    return new CmILinkedListIterator(this);
}

// --- CmILinkedListIterator ----------------------------------------------------

CmILinkedListIterator::CmILinkedListIterator(const CmILinkedList* list)
    : list(list), element(list->head) {}

bool CmILinkedListIterator::done() const {
    return element == nullptr;
}

CmObject* CmILinkedListIterator::next() {
    CmILink* held = element;
    if (held)
        element = held->getNext();
    return held;
}

CmObject* CmILinkedListIterator::previous() {
    CmILink* held = element;
    if (held)
        element = list->linkBefore(held);
    return held;
}

CmObject* CmILinkedListIterator::current() const {
    return element;
}

void CmILinkedListIterator::first() {
    element = list->head;
}

void CmILinkedListIterator::last() {
    element = list->tail;
}

}  // namespace Kestrovan
