/*
 * Takes events from the device model and passes them to a back end, at once or when their time
 * comes. receiveEvent accepts MIDI events; those with a negative start go straight to sendNow, and
 * the others wait in the queue until processQueue reaches them. A note-on also puts its own
 * note-off in the queue. The queue and lastSentTime are shared between threads and guarded by
 * lock, which is taken again in nested calls and so must allow the same thread in twice.
 * flushEvents and allNotesOff clear the queue early but still send note-offs that sounding notes
 * need.
 */
#include "devices/pmidioutsocket.h"

#include "devices/pmidievent.h"

using namespace Kestrovan;

MetaClass PMidiOutSocket::metaClass("PMidiOutSocket", &PMidiOutSocket::create, nullptr,
                                    &PMidiInput::metaClass);

namespace {

constexpr const char* kSystemSubType = "system";

constexpr uint8 kNoteOff = 0x80;
constexpr uint8 kNoteOn = 0x90;
constexpr uint8 kController = 0xB0;
constexpr uint8 kAllNotesOff = 0x7B;
constexpr uint8 kActiveSensing = 0xFE;

// The event as a MIDI event: it carries kMidiEvent and is of a MIDI event
// class; null otherwise.
PMidiEvent* asMidiEvent(PEvent* event) {
    // Both the flag and the class are tested, since the cast below is valid only for a PMidiEvent
    // or a class derived from it.
    if (!event || !event->hasFlag(PEvent::kMidiEvent) ||
        !event->isOfClass(PMidiEvent::kClassName, true))
        return nullptr;
    return static_cast<PMidiEvent*>(event);
}

// The status of a MIDI event without its channel; 0 for any other event.
uint8 statusOf(PEvent* event) {
    PMidiEvent* midi = asMidiEvent(event);
    return midi ? midi->getStatus() : 0;
}

PEvent* nextOf(PEvent* event) {
    return static_cast<PEvent*>(event->getNext());
}

}  // namespace

PMidiOutSocket::PMidiOutSocket(CmObject* device, const char* name)
    : PMidiInput(device, name, kSystemSubType, nullptr, 0), lastSentTime(0.0) {
    setFlag(kSystem, true);
}

PMidiOutSocket::PMidiOutSocket(CmObject* device, const char16* name)
    : PMidiInput(device, name, kSystemSubType, nullptr, 0), lastSentTime(0.0) {
    setFlag(kSystem, true);
}

// An event is its own list node and sits in one queue at a time, so the
// copy's queue holds copies of the events rather than the events themselves.
PMidiOutSocket::PMidiOutSocket(const PMidiOutSocket& other)
    : PMidiInput(other), PMidiSocketEndpoint(other), lastSentTime(other.getLastSentTime()) {
    other.visitQueued([this](PEvent* event) {
        PEvent* copy = event->clone();
        // The queue holds its own reference, so the one from clone is given up right after the
        // insertion.
        queue.insert(copy);
        copy->dropReference();
    });
}

PMidiOutSocket::~PMidiOutSocket() {
    // The guard ends with this body, before the members, lock among them, are destroyed.
    FGuard guard(lock);
    queue.removeAll();
}

FObject* PMidiOutSocket::create() {
    return new PMidiOutSocket;
}

PMidiOutSocket* PMidiOutSocket::clone() const {
    return new PMidiOutSocket(*this);
}

double PMidiOutSocket::getLastSentTime() const {
    FGuard guard(lock);
    return lastSentTime;
}

int32 PMidiOutSocket::countQueued() const {
    FGuard guard(lock);
    return queue.getCount();
}

// --- Opening and closing -----------------------------------------------------------

bool PMidiOutSocket::open() {
    if (openPort(isConnected())) {
        FGuard guard(lock);
        // Early note-offs are timed from lastSentTime, so a time left from the last session must
        // not carry over.
        lastSentTime = 0.0;
    }
    return true;
}

bool PMidiOutSocket::close() {
    closePort();
    return true;
}

bool PMidiOutSocket::addConnection(PPort* other) {
    bool added = PMidiInput::addConnection(other);
    connectionAdded(isConnected());
    return added;
}

bool PMidiOutSocket::removeConnection(PPort* other) {
    bool removed = PMidiInput::removeConnection(other);
    connectionRemoved(isConnected());
    return removed;
}

bool PMidiOutSocket::openEndpoint() {
    return true;
}

bool PMidiOutSocket::closeEndpoint() {
    return true;
}

bool PMidiOutSocket::queryFlag() {
    return true;
}

// --- Taking and sending events -------------------------------------------------------

int32 PMidiOutSocket::receiveEvent(PEvent* event) {
    PMidiEvent* midi = asMidiEvent(event);
    // Score events have statuses below 0x80 (0x50, 0x60, 0x70) and are not MIDI messages to send,
    // so they are refused here.
    if (!midi || (midi->getStatus() & 0x80) == 0)
        return kNotTaken;
    event->clearOutputMark();
    const uint8 status = midi->getStatus();
    // An untimed all-notes-off controller first clears the queue, then is itself sent by
    // outputEvent below. A timed one is queued like other events.
    if (event->getStart() < 0.0 && status == kController && midi->getData1() == kAllNotesOff)
        allNotesOff();

    FGuard guard(lock);
    // Holds the event while it is sent, as its bytes, start and length are still read afterwards
    // for the note-off.
    event->addReference();
    outputEvent(event);
    if (status == kNoteOn && !event->hasFlag(PEvent::kNoNoteOff)) {
        const double length = event->getLength();
        // A negative length gets no note-off; a length of 0 gets one unless kNoZeroLengthOff is
        // set.
        if (length > 0.0 || (length == 0.0 && !event->hasFlag(PEvent::kNoZeroLengthOff))) {
            PMidiEvent* off = midi->clone();
            // Only the kind changes, the channel stays: 0x93 becomes 0x83. data3 of the note-on
            // then serves as the release velocity. A note starting at 1000 with length 250 ends at
            // 1250; an untimed one with length 5250 ends at 5250.
            off->setStatus(kNoteOff);
            off->setData2(midi->getData3());
            // An untimed note's length stands for its end on the back end's
            // clock.
            off->setStart(event->getStart() < 0.0 ? length : event->getStart() + length);
            queue.insert(off);
            off->dropReference();
        }
    }
    event->dropReference();
    return kTaken;
}

void PMidiOutSocket::outputEvent(PEvent* event) {
    if (!event)
        return;
    FGuard guard(lock);
    if (event->getStart() < 0.0) {
        sendNow(event);
        flush();
    } else {
        // The caller's event stays out of the queue, free to be queued
        // elsewhere as well.
        PEvent* copy = event->clone();
        queue.insert(copy);
        copy->dropReference();
    }
}

// Nothing is sent at this level; a back end overrides this and flush. The calls in this source are
// made with lock held, so an override must not wait for a thread that needs the lock.
void PMidiOutSocket::sendNow(PEvent*) {}

void PMidiOutSocket::flush() {}

double PMidiOutSocket::processQueue(double time) {
    // The emptiness test takes the lock too: senders change the queue from
    // other threads.
    FGuard guard(lock);
    if (queue.getCount() == 0)
        return kNothingQueued;
    while (PEvent* head = static_cast<PEvent*>(queue.getHead())) {
        // Events starting exactly at the given time wait for the next call. With starts 10, 20 and
        // 30 and a time of 20, only the first is sent and the result is 10. Stopping at the first
        // later head relies on the queue being in order of start.
        if (!(head->getStart() < time))
            break;
        lastSentTime = head->getStart();
        // The event leaves the queue before it is sent, and its reference is given up only after
        // sendNow has used it.
        queue.removeFirst();
        sendNow(head);
        head->dropReference();
    }
    flush();
    return queue.getCount() == 0 ? kNothingQueued : lastSentTime;
}

void PMidiOutSocket::takeQueued(PEvent* event, double noteOffTime) {
    // This reference keeps the event alive after unlink has taken it from the queue. The caller
    // must hold lock.
    event->addReference();
    queue.unlink(event);
    // Note-offs are sent early because their notes may be sounding; events of other kinds are
    // dropped unsent.
    if (statusOf(event) == kNoteOff) {
        event->setStart(noteOffTime);
        sendNow(event);
    }
    event->dropReference();
}

void PMidiOutSocket::flushEvents(FUnknown* owner) {
    FGuard guard(lock);
    const double offTime = lastSentTime + kNoteOffDelay;
    PEvent* next = nullptr;
    for (PEvent* event = static_cast<PEvent*>(queue.getHead()); event; event = next) {
        // The next event is read first, because takeQueued unlinks this one and may release it. A
        // null owner matches every event.
        next = nextOf(event);
        if (!owner || event->getOwner() == owner)
            takeQueued(event, offTime);
    }
    flush();
}

void PMidiOutSocket::allNotesOff() {
    FGuard guard(lock);
    const double offTime = lastSentTime + kNoteOffDelay;
    PEvent* next = nullptr;
    for (PEvent* event = static_cast<PEvent*>(queue.getHead()); event; event = next) {
        next = nextOf(event);
        // Events that are not MIDI events give 0, match neither case and go with removeAll at the
        // end.
        const uint8 status = statusOf(event);
        if (status == kNoteOn) {
            // The note was never sent: its note-off is not sent either.
            auto* on = static_cast<PMidiEvent*>(event);
            for (PEvent* later = next; later; later = nextOf(later)) {
                auto* off = asMidiEvent(later);
                if (off && off->getStatus() == kNoteOff && off->getChannel() == on->getChannel() &&
                    off->getData1() == on->getData1()) {
                    // The changed status keeps the outer loop from sending this note-off when it
                    // gets there. Take off 60, on 60, off 60 on one channel: the first off is
                    // sent, since its note-on has already left the queue, and the last is marked
                    // and dropped with the unsent note-on.
                    off->setStatus(kActiveSensing);
                    break;
                }
            }
        } else if (status == kNoteOff) {
            takeQueued(event, offTime);
        }
    }
    flush();
    // Clears what the loop left in place: unsent note-ons, their marked note-offs and events of
    // other kinds.
    queue.removeAll();
}
