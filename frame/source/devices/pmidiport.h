// The MIDI ports of devices. PMidiInput hands every event it receives to an
// IMidiEventReceiver with a cookie chosen by its owner, on the thread that
// delivers the event; PMidiOutput is an output whose messages go to its
// device. PDecoupledMidiInput queues what it receives and hands it to its
// receiver on the main thread, on "Idle". Both inputs answer "Reset MIDI" by
// feeding controller-reset events to themselves.
#pragma once

#include "containers/tlockeddlinkedlist.h"
#include "devices/pport.h"

class PEvent;

// Told of the MIDI events an input receives; 1 means the event was used up.
class IMidiEventReceiver {
public:
    virtual int32 receiveMidiEvent(int32 cookie, PEvent* event) = 0;

protected:
    ~IMidiEventReceiver() = default;
};

class PMidiInput : public PMultiInput {
    CMCLASS(PMidiInput, PMultiInput)

public:
    // No receiver, no sub-type; numbered.
    PMidiInput();
    // Numbered; the receiver is not owned.
    PMidiInput(Kestrovan::CmObject* device, const char* name, const char* subType,
               IMidiEventReceiver* receiver, int32 cookie);
    PMidiInput(Kestrovan::CmObject* device, const char16* name, const char* subType,
               IMidiEventReceiver* receiver, int32 cookie);
    ~PMidiInput() override;

    PMidiInput* clone() const override;
    static Kestrovan::FObject* create();

    // "Reset MIDI" (1); anything else to the device, or CmObject without one.
    int32 handleMessage(Kestrovan::FMessage& message) override;

    // "midi"; the sub-type given at construction.
    const char* getType() const override;
    const char* getSubType() const override;

    // kNotTaken without a receiver; else the receiver's answer 1 gives
    // kTakenAndStop, any other kTaken.
    int32 receiveEvent(PEvent* event) override;

    IMidiEventReceiver* getReceiver() const { return receiver; }
    int32 getCookie() const { return cookie; }

protected:
    PMidiInput(const PMidiInput& other);

    // The events of "Reset MIDI" (integer attributes "Channel": 0 all, 1-16
    // one channel; "Reduced": only reset all controllers and all notes off),
    // each handed to receiveEvent.
    void resetMidi(Kestrovan::FMessage& message);

    IMidiEventReceiver* receiver;
    int32 cookie;
    const char* subType;
};

class PMidiOutput : public PMultiOutput {
    CMCLASS(PMidiOutput, PMultiOutput)

public:
    // No sub-type; numbered.
    PMidiOutput();
    PMidiOutput(Kestrovan::CmObject* device, const char* name, const char* subType);
    PMidiOutput(Kestrovan::CmObject* device, const char16* name, const char* subType);
    ~PMidiOutput() override;

    PMidiOutput* clone() const override;
    static Kestrovan::FObject* create();

    // To the device, or CmObject without one.
    int32 handleMessage(Kestrovan::FMessage& message) override;

    const char* getType() const override;
    const char* getSubType() const override;

protected:
    PMidiOutput(const PMidiOutput& other);

    const char* subType;
};

class PDecoupledMidiInput : public PMidiInput {
    FCLASS(PDecoupledMidiInput, PMidiInput)

public:
    // Sub-type "proxy", an empty queue; an "Idle" receiver of the controller
    // when there is one.
    PDecoupledMidiInput(Kestrovan::CmObject* device, const char* name, IMidiEventReceiver* receiver,
                        int32 cookie);
    // Leaves the "Idle" receivers and drops every queued event.
    ~PDecoupledMidiInput() override;

    // An empty queue, not an "Idle" receiver.
    PDecoupledMidiInput* clone() const override;

    // "Idle" hands the queued events to the receiver (1); everything else as
    // PMidiInput.
    int32 handleMessage(Kestrovan::FMessage& message) override;
    // kNotTaken without a receiver or event; else queues the event with a
    // reference of its own and answers kTaken. Never calls the receiver.
    int32 receiveEvent(PEvent* event) override;

private:
    PDecoupledMidiInput(const PDecoupledMidiInput& other);

    Kestrovan::TLockedDLinkedList<PEvent*> queue;
    bool idleReceiver;
};
