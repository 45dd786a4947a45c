/*
 * Implements timed events and the queue that keeps them ordered by start. Events carry their own
 * list links, so the queue allocates no nodes, and one insertion routine decides every position,
 * including those of copied events. The queue's constructors set sharing before anything is
 * inserted. Playback callers reach the same start, length and offset through the event's interface
 * methods, which forward to the ordinary getters.
 */
#include "devices/pevent.h"

#include <algorithm>

using namespace Kestrovan;

// --- PEvent ---------------------------------------------------------------------

MetaClass PEvent::metaClass("PEvent", &PEvent::create, nullptr, &CmIDLink::metaClass);

PEvent::PEvent() = default;

PEvent::PEvent(const PEvent& other)
    : CmIDLink(),
      IPlaybackObject(),
      userWord1(other.userWord1),
      userWord2(other.userWord2),
      owner(other.owner),
      attachment(other.attachment),
      scratchWord(0),
      userWord3(other.userWord3),
      userWord4(other.userWord4),
      flags(other.flags),
      start(other.start),
      length(other.length),
      offset(other.offset) {
    if (attachment)
        attachment->addReference();
}

PEvent::~PEvent() {
    if (attachment)
        attachment->dropReference();
}

int32 PEvent::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IPlaybackObject>(this, id, obj))
        return kResultOk;
    return CmIDLink::getInterface(id, obj);
}

PEvent* PEvent::clone() const {
    return new PEvent(*this);
}

FObject* PEvent::create() {
    return new PEvent;
}

// Only stores the value. A queue already holding the event does not move it, so set the start
// before inserting.
void PEvent::setStart(double value) {
    start = value;
}

double PEvent::getStart() const {
    return start;
}

void PEvent::setLength(double value) {
    length = value;
}

double PEvent::getLength() const {
    return length;
}

// With start 2.0, an end of 5.0 gives length 3.0, while an end of 1.5 gives -0.5, which is raised
// to 0.0.
void PEvent::setEnd(double end) {
    setLength(std::max(end - getStart(), 0.0));
}

double PEvent::getEnd() const {
    return getStart() + getLength();
}

void PEvent::setOffset(double value) {
    offset = value;
}

double PEvent::getOffset() const {
    return offset;
}

// The end stays put: start 4.0, length 3.0, offset 0.0 trimmed by 1.0 become 5.0, 2.0 and 1.0,
// still ending at 7.0.
void PEvent::trimStart(double delta) {
    setStart(getStart() + delta);
    setLength(getLength() - delta);
    setOffset(getOffset() + delta);
}

void PEvent::trimEnd(double delta) {
    setLength(std::max(getLength() - delta, 0.0));
}

FUnknown* PEvent::getPlaybackContext() {
    void* context = nullptr;
    if (owner && owner->getInterface(kPlaybackContextIID, &context) == kResultOk)
        return static_cast<FUnknown*>(context);
    return nullptr;
}

IPlaybackObject* PEvent::getNextPlaybackObject(FUnknown* object) {
    FObject* found = FObject::unknownToObject(object);
    if (!found)
        return nullptr;
    IPlaybackObject* following = nullptr;
    if (found->isOfClass(PEvent::kClassName, true)) {
        auto* event = static_cast<PEvent*>(found);
        if (auto* next = static_cast<PEvent*>(event->getNext()))
            following = next;
    }
    // Balances the reference that came with the lookup. It is dropped only after the next event
    // has been read from the links.
    found->dropReference();
    return following;
}

void PEvent::setAttachment(FUnknown* object) {
    // The new reference is taken before the old one is dropped, so setting the same object again
    // cannot release its last reference in between.
    if (object)
        object->addReference();
    if (attachment)
        attachment->dropReference();
    attachment = object;
}

// --- PEventQueue ----------------------------------------------------------------

PEventQueue::PEventQueue() {
    setOwnership(kShares);
}

PEventQueue::PEventQueue(const CmContainer& other) : PEventQueue() {
    copyEvents(other);
}

PEventQueue::PEventQueue(const PEventQueue& other) : PEventQueue() {
    copyEvents(other);
}

PEventQueue::~PEventQueue() = default;

PEventQueue& PEventQueue::operator=(const CmContainer& other) {
    // Without this test, self-assignment would empty the source before it is copied.
    if (&other != this) {
        removeAll();
        setOwnership(kShares);
        copyEvents(other);
    }
    return *this;
}

PEventQueue& PEventQueue::operator=(const PEventQueue& other) {
    // The cast selects the container overload; without it this operator would call itself forever.
    return *this = static_cast<const CmContainer&>(other);
}

PEventQueue* PEventQueue::clone() const {
    return new PEventQueue(*this);
}

void PEventQueue::copyEvents(const CmContainer& other) {
    // The count bounds the walk: relinking the events may lead the walk of a
    // list that shares the chain past its end.
    int32 remaining = other.getCount();
    CmIterator* iterator = other.newIterator();
    for (; remaining > 0 && !iterator->done(); remaining--) {
        CmObject* element = iterator->next();
        // Elements that are not events are skipped but still use up the count.
        if (element && element->isOfClass(PEvent::kClassName, true))
            insert(static_cast<PEvent*>(element));
    }
    delete iterator;
}

bool PEventQueue::insert(PEvent* event) {
    if (!event)
        return false;
    const double when = event->getStart();
    // With starts 1.0, 2.0 and 3.0 queued, a new 2.0 passes 3.0 and lands behind the existing 2.0.
    for (CmIDLink* link = tail; link; link = link->getPrevious()) {
        if (static_cast<PEvent*>(link)->getStart() <= when)
            return CmIDLinkedList::insertAfter(link, event);
    }
    return CmIDLinkedList::prepend(event);
}

bool PEventQueue::add(CmObject*) {
    return false;
}

bool PEventQueue::remove(CmObject*) {
    return false;
}

// Null even for an event that is queued, so this is no membership test.
CmObject* PEventQueue::findEqual(const CmObject*) const {
    return nullptr;
}

bool PEventQueue::containsEqual(const CmObject*) const {
    return false;
}

// The caller owns the iterator and deletes it, as copyEvents does.
CmIterator* PEventQueue::newIterator() const {
    return new PEventQueueIterator(this);
}

// --- PEventQueueIterator --------------------------------------------------------

PEventQueueIterator::PEventQueueIterator(const PEventQueue* queue)
    : CmIDLinkedListIterator(queue) {}

PEventQueueIterator::~PEventQueueIterator() = default;
