// PMidiOutSocket: the port of a MIDI interface that stands for a MIDI
// destination of the machine. To the device model it is an input: it takes
// MIDI events from the ports connected to it and transmits them. Events
// without a time (start below zero) go out at once; timed ones wait in the
// socket's queue until processQueue sends them or a flush or All Notes Off
// takes them out. For every note-on it takes the socket queues the note-off
// it owes, unless the event asks for none.
//
// Senders on any thread reach a socket at once: the socket's recursive lock
// serialises taking, sending, queueing and flushing, so events reach the
// back end one at a time. The back end of the interface supplies sendNow
// and flush, and connects the endpoint (openEndpoint, closeEndpoint).
#pragma once

#include "base/flock.h"
#include "devices/pevent.h"
#include "devices/pmidiport.h"
#include "devices/pmidisocketendpoint.h"

class PMidiOutSocket : public PMidiInput, public PMidiSocketEndpoint {
    CMCLASS(PMidiOutSocket, PMidiInput)

public:
    // What processQueue answers when nothing waits: 30 days in seconds.
    static constexpr double kNothingQueued = 2592000.0;
    // How long after the last event sent from the queue flushed note-offs are
    // stamped.
    static constexpr double kNoteOffDelay = 0.1;

    // Sub-type "system", no receiver, the system-port flag; closed, nothing
    // queued.
    PMidiOutSocket(Kestrovan::CmObject* device = nullptr, const char* name = nullptr);
    PMidiOutSocket(Kestrovan::CmObject* device, const char16* name);
    // Releases the queued events.
    ~PMidiOutSocket() override;

    static Kestrovan::FObject* create();
    // Same device, names, flags, open flags and last sent time; a lock of its
    // own and copies of the queued events (see the source).
    PMidiOutSocket* clone() const override;

    // Connect the endpoint when the socket has connections, then mark the
    // port open and start the last sent time at 0.0; nothing when it is open
    // already. True.
    bool open() override;
    // Disconnect the endpoint when it is connected, then mark the port
    // closed; nothing when it is closed already. True.
    bool close() override;
    bool addConnection(PPort* other) override;
    bool removeConnection(PPort* other) override;

    // Takes MIDI events (kMidiEvent and a status byte), kNotTaken for anything
    // else. An untimed All Notes Off (controller 123) first sends the owed
    // note-offs and drops what is queued. The event goes to outputEvent; a
    // note-on has its note-off queued. kTaken.
    int32 receiveEvent(PEvent* event) override;
    // Takes the events of the owner (all for null) out of the queue; their
    // note-offs are sent, stamped kNoteOffDelay after the last sent time.
    void flushEvents(Kestrovan::FUnknown* owner) override;

    // The endpoint; true and nothing else here (the back end connects it).
    bool openEndpoint() override;
    bool closeEndpoint() override;
    // An untimed event is sent at once (sendNow, flush); a clone of a timed
    // one is queued.
    virtual void outputEvent(PEvent* event);
    // Transmit one event, finish a transmission: the back end's; nothing here.
    virtual void sendNow(PEvent* event);
    virtual void flush();
    // Sends the queued events that start before the time. Answers
    // kNothingQueued when the queue is (or ran) empty, else the start of the
    // last event sent (of an earlier call when none was sent now).
    virtual double processQueue(double time);
    // Sends the queued note-offs at once, stamped kNoteOffDelay after the last
    // sent time; a note-on still queued takes its note-off with it unsent.
    // Then the queue is emptied.
    virtual void allNotesOff();
    // True.
    virtual bool queryFlag();

    double getLastSentTime() const;
    // The number of events waiting.
    int32 countQueued() const;
    // Calls visit (event) for each queued event in order, under the lock.
    template <class Visit>
    void visitQueued(Visit visit) const {
        Kestrovan::FGuard guard(lock);
        for (auto* link = queue.getHead(); link; link = link->getNext())
            visit(static_cast<PEvent*>(link));
    }

protected:
    PMidiOutSocket(const PMidiOutSocket& other);

    // Takes the event out of the queue; a note-off is stamped with the time
    // and sent.
    void takeQueued(PEvent* event, double noteOffTime);

    mutable Kestrovan::FLock lock;
    PEventQueue queue;
    double lastSentTime;
};
