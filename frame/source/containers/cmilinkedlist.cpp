/*
 * Edits and walks a list chained through its own elements. Insertions end in linkBehind, apart
 * from replaceAt, which swaps in place, and removals of a single element end in unlink; these
 * three keep head, tail, size and the held references in step. Links lead only forwards, so an
 * operation that needs the element before a position walks there from the head. Lookups by
 * existing go by isEqual, while unlink and the iterator insertions look for the very same pointer.
 */
#include "containers/cmilinkedlist.h"

namespace Kestrovan {

// --- CmILink ------------------------------------------------------------------

MetaClass CmILink::metaClass("CmILink", &CmILink::create, nullptr, &CmObject::metaClass);

CmILink::CmILink() : next(nullptr) {}

// The base is built afresh rather than copied. The copied link means a clone leads into the
// original's chain until an insertion overwrites its next.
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

CmILinkedList::CmILinkedList() = default;

CmILinkedList::CmILinkedList(const CmContainer& other) : CmILinkedList() {
    copyFrom(other);
}

CmILinkedList::CmILinkedList(const CmILinkedList& other) : CmILinkedList() {
    copyFrom(other);
}

CmILinkedList::~CmILinkedList() {
    // The base list has no destructor that releases the elements, so it is done here.
    removeAll();
}

CmILinkedList& CmILinkedList::operator=(const CmILinkedList& other) {
    // Assigned to itself, the list would empty its own source before copying from it.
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

// The loop moves before up to found ahead of each step, so before trails by one element and stays
// null for a match at the head. After a failed search before is the last element, so callers use
// it only on true.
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
    // A link that is no longer in the list has nothing before it.
    if (!findWithBefore([link](const CmILink* held) { return held == link; }, before, found))
        return nullptr;
    return before;
}

bool CmILinkedList::linkBehind(CmILink* before, CmILink* link) {
    // Linked twice, the link would lead to itself.
    if (holds(link))
        return false;
    CmILink*& slot = before ? before->next : head;
    // The new link takes over what followed before slot is overwritten, or the rest of the chain
    // would be lost.
    link->next = slot;
    slot = link;
    // Also covers the empty list, where tail and before are both null; inserting at the head of a
    // filled list leaves tail alone.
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
    // With three elements, index 3 gives at(2), the tail, so the link becomes the new tail.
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
    // Unlike insertBefore, this needs no predecessor, as the match itself is the element to link
    // behind.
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
        CmLinkChain::find(head, [current](const CmILink* held) { return held == current; });
    return current && found && link && linkBehind(found, link);
}

bool CmILinkedList::replaceAt(int32 index, CmILink* link) {
    if (!link || index < 0 || index >= size)
        return false;
    CmILink* before = index == 0 ? nullptr : at(index - 1);
    CmILink*& slot = before ? before->next : head;
    CmILink* old = slot;
    // Already held elsewhere, the link would close a loop: in A, B, C, putting C at index 0 would
    // make C lead to B and B back to C.
    if (link != old && holds(link))
        return false;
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
    // Removing the only element sets tail to null, since before is null then, and head has just
    // become null too.
    if (tail == link)
        tail = before;
    link->next = nullptr;
    size--;
    // Comes last because the release may end the element's life, and its link is read and cleared
    // above.
    releaseElement(link);
    return true;
}

bool CmILinkedList::remove(CmObject* object) {
    if (!object || !head || !containsEqual(object))
        return false;
    return unlink(dynamic_cast<CmILink*>(object));
}

bool CmILinkedList::removeLink(CmILink* link) {
    // An equal element only opens the way; unlink still wants this very link, so an equal but
    // separate object gives false.
    return containsEqualLink(link) && unlink(link);
}

bool CmILinkedList::removeAt(int32 index) {
    // An index out of range makes at return null, which unlink refuses.
    return unlink(at(index));
}

bool CmILinkedList::removeAtIterator(CmIterator* iterator) {
    if (!iterator || iterator->done())
        return false;
    return unlink(dynamic_cast<CmILink*>(iterator->current()));
}

CmIterator* CmILinkedList::newIterator() const {
    return new CmILinkedListIterator(this);
}

// --- CmILinkedListIterator ----------------------------------------------------

CmILinkedListIterator::CmILinkedListIterator(const CmILinkedList* list)
    : CmLinkChainIterator(list) {}

// Returns the element it stood on, then steps back; from the head it becomes done. Each step walks
// from the head, so a full backward pass takes quadratic time.
CmObject* CmILinkedListIterator::previous() {
    CmILink* held = element;
    if (held)
        element = static_cast<const CmILinkedList*>(list)->linkBefore(held);
    return held;
}

}  // namespace Kestrovan
