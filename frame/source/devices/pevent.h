// PEvent: something that happens at a time, for a length, and travels through
// the ports of the device model. Times are seconds on the clock of the MIDI
// back end; a start below zero means "now": such an event is sent at once
// instead of being scheduled. An event is its own list node (a CmIDLink), so
// it sits in one event queue (or other intrusive list) at a time; code that
// keeps an event it does not own keeps a clone.
//
// PEventQueue: the time-ordered list in which an output socket keeps the
// events it sends later. It shares its events: inserting adds a reference,
// removing drops it.
#pragma once

#include "containers/cmidlinkedlist.h"

namespace Kestrovan {

// What a player asks of anything it plays: where it starts and ends, and what
// follows it.
class IPlaybackObject : public FUnknown {
public:
    static constexpr FUID iid{0x88AB30A8, 0x31784413, 0x8EA2586B, 0xF7AA320B};

    // The owner's playback context with one reference added, or null.
    virtual FUnknown* getPlaybackContext() = 0;
    // The object that follows the given one in its list, or null.
    virtual IPlaybackObject* getNextPlaybackObject(FUnknown* object) = 0;
    virtual double getPlaybackStart() = 0;
    virtual double getPlaybackLength() = 0;
    virtual double getPlaybackEnd() = 0;
    virtual double getPlaybackOffset() = 0;
    // Data a player may find attached; null for every event.
    virtual void* getPlaybackData() = 0;

protected:
    ~IPlaybackObject() = default;
};

// The interface an event's owner may answer as its playback context. No class
// of this system answers it.
inline constexpr FUID kPlaybackContextIID{0x7A6F999F, 0xBDBC4BCC, 0xAC403DAB, 0xACE8A171};

}  // namespace Kestrovan

class PEvent : public Kestrovan::CmIDLink, public Kestrovan::IPlaybackObject {
    CMCLASS(PEvent, Kestrovan::CmIDLink)

public:
    // Event flags.
    enum Flags : uint16 {
        kMidiEvent = 0x0004,        // made by a MIDI event class; output sockets take only these
        kNoZeroLengthOff = 0x0010,  // a note-on of length 0 gets no automatic note-off
        kReleaseVelocity = 0x0020,  // userWord3 holds a release velocity
        kMidiInput = 0x0080,        // received from a MIDI input
        kMidiReset = 0x0100,        // one of the events of a MIDI reset
        kNoNoteOff = 0x0200,        // no automatic note-off at all
        kOutputMark = 0x0800        // cleared by an output socket that accepts the event
    };

    // All words and flags 0, start -1.0 (untimed), length and offset 0.0, in
    // no list, no owner, no attachment.
    PEvent();
    // Every field but the links (the copy is in no list) and scratchWord (0);
    // the copy takes its own reference to the attachment.
    PEvent(const PEvent& other);
    // Drops the reference to the attachment. Does not unlink.
    ~PEvent() override;

    PEvent& operator=(const PEvent&) = delete;

    // FUnknown for both faces: the object's own count; IPlaybackObject is
    // answered first.
    int32 getInterface(const Kestrovan::FUID& id, void** obj) override;
    int32 addReference() override { return CmIDLink::addReference(); }
    int32 dropReference() override { return CmIDLink::dropReference(); }

    // A new heap event made by the copy constructor.
    PEvent* clone() const override;
    static Kestrovan::FObject* create();

    // Timing.
    virtual void setStart(double start);
    virtual double getStart() const;
    virtual void setLength(double length);
    virtual double getLength() const;
    // The length becomes the larger of end - start and 0.0.
    virtual void setEnd(double end);
    // Start plus length.
    virtual double getEnd() const;
    virtual void setOffset(double offset);
    virtual double getOffset() const;
    // Moves the start by delta: start + delta, length - delta and offset +
    // delta, in this order and through the setters.
    virtual void trimStart(double delta);
    // The length becomes the larger of length - delta and 0.0.
    virtual void trimEnd(double delta);

    // IPlaybackObject
    // The owner's interface kPlaybackContextIID with one reference added; null
    // without an owner or when it has none.
    Kestrovan::FUnknown* getPlaybackContext() override;
    // When object is an event, the playback face of the event behind it in
    // its list (no reference added); null for the last event, for null and for
    // anything that is no event.
    Kestrovan::IPlaybackObject* getNextPlaybackObject(Kestrovan::FUnknown* object) override;
    double getPlaybackStart() override { return getStart(); }
    double getPlaybackLength() override { return getLength(); }
    double getPlaybackEnd() override { return getEnd(); }
    double getPlaybackOffset() override { return getOffset(); }
    void* getPlaybackData() override { return nullptr; }

    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    bool hasFlag(uint16 flag) const { return (flags & flag) != 0; }
    void addFlags(uint16 set) { flags = static_cast<uint16>(flags | set); }
    void clearFlags(uint16 clear) { flags = static_cast<uint16>(flags & ~clear); }
    // Clears kOutputMark.
    void clearOutputMark() { clearFlags(kOutputMark); }

    // The object on whose behalf the event was made; not owned.
    Kestrovan::FUnknown* getOwner() const { return owner; }
    void setOwner(Kestrovan::FUnknown* object) { owner = object; }
    // The event holds one reference to its attachment (none for null) and
    // drops the one to the attachment it replaces.
    Kestrovan::FUnknown* getAttachment() const { return attachment; }
    void setAttachment(Kestrovan::FUnknown* object);

    // Free words of subclasses and owners, copied with the event.
    int32 userWord1 = 0;
    int32 userWord2 = 0;

protected:
    Kestrovan::FUnknown* owner = nullptr;
    Kestrovan::FUnknown* attachment = nullptr;

public:
    // 0 in every new event and every copy.
    int32 scratchWord = 0;
    // MIDI note-ons keep their release velocity here.
    int32 userWord3 = 0;
    // Score directions keep their value here.
    int32 userWord4 = 0;

protected:
    uint16 flags = 0;
    double start = -1.0;
    double length = 0.0;
    double offset = 0.0;
};

class PEventQueue : public Kestrovan::CmIDLinkedList {
    FCLASS(PEventQueue, Kestrovan::CmIDLinkedList)

public:
    // Empty; shares its events.
    PEventQueue();
    // A queue sharing the events of other (those that are events), inserted
    // in order. The events are the very ones of other: as with every copy of
    // an intrusive list, the two then share one chain, and after a change to
    // either only the changed one may be used.
    explicit PEventQueue(const Kestrovan::CmContainer& other);
    PEventQueue(const PEventQueue& other);
    ~PEventQueue() override;

    // Removes all events, then copies the other's as the copy constructor.
    PEventQueue& operator=(const Kestrovan::CmContainer& other);
    PEventQueue& operator=(const PEventQueue& other);

    PEventQueue* clone() const override;

    // Links the event behind the last one whose start is not later than its
    // own (so events with equal starts leave in the order they came), or at
    // the head when there is none; takes a reference. Walks from the tail, so
    // events arriving in time order are appended at once. False only for
    // null or an event this queue holds already.
    bool insert(PEvent* event);

    // The queue keeps its order: these are refused (nothing changes, false or
    // null).
    bool add(Kestrovan::CmObject* element) override;
    bool remove(Kestrovan::CmObject* object) override;
    Kestrovan::CmObject* findEqual(const Kestrovan::CmObject* object) const override;
    bool containsEqual(const Kestrovan::CmObject* object) const override;

    Kestrovan::CmIterator* newIterator() const override;

    // Callers take events off the head with removeFirst, which hands the
    // queue's reference over.

private:
    void copyEvents(const Kestrovan::CmContainer& other);

    // Insertions that would not keep the order.
    using CmIDLinkedList::addSorted;
    using CmIDLinkedList::addTail;
    using CmIDLinkedList::append;
    using CmIDLinkedList::insertAfter;
    using CmIDLinkedList::insertAfterIterator;
    using CmIDLinkedList::insertAt;
    using CmIDLinkedList::insertBefore;
    using CmIDLinkedList::insertBeforeIterator;
    using CmIDLinkedList::prepend;
    using CmIDLinkedList::replaceAt;
};

class PEventQueueIterator : public Kestrovan::CmIDLinkedListIterator {
public:
    explicit PEventQueueIterator(const PEventQueue* queue);
    ~PEventQueueIterator() override;
};
