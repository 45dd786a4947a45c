/*
 * Keeps CmObject elements in a doubly linked chain whose links live inside the elements, and hands
 * such chains from list to list. Insertions end in linkBetween, which sets the links, retains the
 * element and counts it; replaceAt alone relinks by itself and leaves the size as it is. Removals
 * through unlink undo those steps and release the element, whereas removeFirst passes it to the
 * caller unreleased. Head, tail and size must change together with the links, as each operation
 * trusts them without checking.
 */
#include "containers/cmidlinkedlist.h"

namespace Kestrovan {

// --- CmIDLink -----------------------------------------------------------------

MetaClass CmIDLink::metaClass("CmIDLink", &CmIDLink::create, nullptr, &CmObject::metaClass);

CmIDLink::CmIDLink() : next(nullptr), previous(nullptr) {}

// The copy points at the other's neighbours, but they do not point back at it. Copied from an
// inner element, it passes mayHold although it is in no chain, until an insertion overwrites both
// links.
CmIDLink::CmIDLink(const CmIDLink& other)
    : CmObject(), next(other.next), previous(other.previous) {}

CmIDLink::~CmIDLink() = default;

CmIDLink* CmIDLink::clone() const {
    return new CmIDLink(*this);
}

FObject* CmIDLink::create() {
    return new CmIDLink;
}

// --- CmIDLinkedList -----------------------------------------------------------

MetaClass CmIDLinkedList::metaClass("CmIDLinkedList", &CmIDLinkedList::create, nullptr,
                                    &CmContainer::metaClass);

CmIDLinkedList::CmIDLinkedList() = default;

CmIDLinkedList::CmIDLinkedList(const CmContainer& other) : CmIDLinkedList() {
    copyFrom(other);
}

CmIDLinkedList::CmIDLinkedList(const CmIDLinkedList& other) : CmIDLinkedList() {
    copyFrom(other);
}

CmIDLinkedList::~CmIDLinkedList() {
    removeAll();
}

CmIDLinkedList& CmIDLinkedList::operator=(const CmIDLinkedList& other) {
    // Without this test removeAll would empty the source before it is copied.
    if (&other != this) {
        removeAll();
        copyFrom(other);
    }
    return *this;
}

CmIDLinkedList* CmIDLinkedList::clone() const {
    return new CmIDLinkedList(*this);
}

FObject* CmIDLinkedList::create() {
    return new CmIDLinkedList;
}

// The caller passes true neighbours, or null for an end; with both null, head and tail both become
// the link. A refusal comes before any write, so the chain, the size and the references stay as
// they were.
bool CmIDLinkedList::linkBetween(CmIDLink* before, CmIDLink* link, CmIDLink* after) {
    // Linked twice, the link would lead to itself.
    if (holds(link))
        return false;
    link->previous = before;
    link->next = after;
    (before ? before->next : head) = link;
    (after ? after->previous : tail) = link;
    retainElement(link);
    size++;
    return true;
}

// Tests the link's own fields instead of walking the chain. A sole element has two null links and
// passes as both head and tail; an inner one passes by its two links, even if these belong to
// another list.
bool CmIDLinkedList::mayHold(const CmIDLink* link) const {
    return head && (link == head || link->previous) && (link == tail || link->next);
}

bool CmIDLinkedList::add(CmObject* element) {
    return append(dynamic_cast<CmIDLink*>(element));
}

bool CmIDLinkedList::append(CmIDLink* link) {
    return link && linkBetween(tail, link, nullptr);
}

bool CmIDLinkedList::addTail(CmIDLink* link) {
    return append(link);
}

bool CmIDLinkedList::prepend(CmIDLink* link) {
    return link && linkBetween(nullptr, link, head);
}

bool CmIDLinkedList::insertAt(int32 index, CmIDLink* link) {
    if (!link || index < 0 || index > size)
        return false;
    // No element stands at index size, so there is none to insert in front of.
    if (index == size)
        return append(link);
    CmIDLink* after = at(index);
    return linkBetween(after->previous, link, after);
}

bool CmIDLinkedList::insertBefore(CmIDLink* member, CmIDLink* link) {
    // A member in no list would have no neighbours to link to.
    if (!member || !link || !mayHold(member))
        return false;
    return linkBetween(member->previous, link, member);
}

bool CmIDLinkedList::insertAfter(CmIDLink* member, CmIDLink* link) {
    if (!member || !link || !mayHold(member))
        return false;
    return linkBetween(member, link, member->next);
}

bool CmIDLinkedList::insertBeforeIterator(const CmIterator* iterator, CmIDLink* link) {
    return iterator && insertBefore(dynamic_cast<CmIDLink*>(iterator->current()), link);
}

bool CmIDLinkedList::insertAfterIterator(const CmIterator* iterator, CmIDLink* link) {
    return iterator && insertAfter(dynamic_cast<CmIDLink*>(iterator->current()), link);
}

// Testing the tail first makes input that arrives in order cheap and covers the empty list. Adding
// 20 to 10, 20, 20, 30 fails both end tests, then the walk from the second element stops at 30,
// and the new 20 goes behind its equals.
bool CmIDLinkedList::addSorted(CmIDLink* link) {
    if (!link)
        return false;
    if (!tail || link->compare(tail) >= 0)
        return append(link);
    if (link->compare(head) <= 0)
        return prepend(link);
    CmIDLink* after = CmLinkChain::find(
        head->next, [link](const CmIDLink* held) { return link->compare(held) < 0; });
    // The tail compares greater, so the walk ends at the latest there.
    return linkBetween(after->previous, link, after);
}

bool CmIDLinkedList::replaceAt(int32 index, CmIDLink* link) {
    if (!link || index < 0 || index >= size)
        return false;
    CmIDLink* old = at(index);
    // The element may replace itself, but one held at another position would end up in the chain
    // twice.
    if (link != old && holds(link))
        return false;
    CmIDLink* before = old->previous;
    CmIDLink* after = old->next;
    // Cleared first, so that replacing an element by itself keeps the chain.
    old->next = old->previous = nullptr;
    link->previous = before;
    link->next = after;
    (before ? before->next : head) = link;
    (after ? after->previous : tail) = link;
    releaseElement(old);
    return true;
}

bool CmIDLinkedList::unlink(CmIDLink* link) {
    if (!link || !mayHold(link))
        return false;
    CmIDLink* before = link->previous;
    CmIDLink* after = link->next;
    (before ? before->next : head) = after;
    (after ? after->previous : tail) = before;
    link->next = link->previous = nullptr;
    size--;
    // Released last, since the element may not outlive the call; its links are read and cleared
    // before that.
    releaseElement(link);
    return true;
}

bool CmIDLinkedList::remove(CmObject* object) {
    if (!object || !head || !containsEqual(object))
        return false;
    // Unlinks the object passed in, not the element that was found equal to it; an object that is
    // no CmIDLink becomes null here and is refused.
    return unlink(dynamic_cast<CmIDLink*>(object));
}

bool CmIDLinkedList::removeLink(CmIDLink* link) {
    return containsEqualLink(link) && unlink(link);
}

bool CmIDLinkedList::removeAt(int32 index) {
    return unlink(at(index));
}

bool CmIDLinkedList::removeAtIterator(CmIterator* iterator) {
    if (!iterator || iterator->done())
        return false;
    return unlink(dynamic_cast<CmIDLink*>(iterator->current()));
}

CmIDLink* CmIDLinkedList::removeFirst() {
    CmIDLink* first = head;
    if (!first)
        return nullptr;
    // With one element the new head is null, so the tail is cleared instead of a previous link.
    head = first->next;
    (head ? head->previous : tail) = nullptr;
    size--;
    return first;
}

bool CmIDLinkedList::takeOver(CmIDLinkedList& other) {
    if (&other == this)
        return false;
    // Runs before ownership is overwritten, so the old elements are released under the mode they
    // were held in.
    removeAll();
    head = other.head;
    tail = other.tail;
    size = other.size;
    ownership = other.ownership;
    // Must follow the copying of the fields, and leaves the elements to this list alone.
    other.forget();
    return true;
}

bool CmIDLinkedList::splice(CmIDLinkedList& other, bool front) {
    if (&other == this)
        return false;
    if (!head)
        return takeOver(other);
    if (other.head) {
        // Only one seam is joined. With A, B here and C, D in other, front links D to A and moves
        // the head to C; otherwise B is linked to C and the tail moves to D. The size becomes 4
        // either way.
        CmIDLink* firstTail = front ? other.tail : tail;
        CmIDLink* secondHead = front ? head : other.head;
        firstTail->next = secondHead;
        secondHead->previous = firstTail;
        (front ? head : tail) = front ? other.head : other.tail;
        size += other.size;
        other.forget();
    }
    return true;
}

bool CmIDLinkedList::spliceFront(CmIDLinkedList& other) {
    return splice(other, true);
}

bool CmIDLinkedList::spliceBack(CmIDLinkedList& other) {
    return splice(other, false);
}

CmIterator* CmIDLinkedList::newIterator() const {
    return new CmIDLinkedListIterator(this);
}

// --- CmIDLinkedListIterator ---------------------------------------------------

CmIDLinkedListIterator::CmIDLinkedListIterator(const CmIDLinkedList* list)
    : CmLinkChainIterator(list) {}

// Answers the element being left, then steps back; from the head the iterator moves to null, and
// further calls answer null.
CmObject* CmIDLinkedListIterator::previous() {
    CmIDLink* held = element;
    if (held)
        element = held->getPrevious();
    return held;
}

}  // namespace Kestrovan
