// SimulatedPulsarbrick: a Pulsarbrick on the other end of a port pair. Its
// input receives what a device's first output port sends; its answers go,
// from a thread of its own (as the MIDI input thread delivers them), to the
// device's first input port, or to a packet sink instead.
//
// Published on the MIDI services instead (publish), it is a virtual
// destination that reassembles the SysEx messages the host sends it and a
// virtual source that sends each answer packet with MIDIReceived, in a
// packet list of its own: the host reaches it as it reaches a real device.
//
// It acknowledges every data and end message (F0 7E 00 7F F7), stays silent
// on start and reset, and answers the version request with a packed reply.
// It can be told to misbehave at the k-th acknowledged message (counted from
// 1 over data and end messages) or in its version reply (silent after the
// reset, malformed, or reporting other versions), to answer as its output is
// disconnected, and to fail allocating what it is sent. Faults at different
// messages combine: an answer given twice and silence on the next message
// make a copy stand in for the answer never given.
//
// It answers as a device behind a MIDI wire would: no sooner than the
// message's bytes and the answer's take to cross at 31250 baud (320 us a
// byte), counted from when the message reached it. Delays run on the
// platform clock, which tests run faster.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/fcondition.h"
#include "coremidi/midiservices.h"
#include "devices/pport.h"

class PDevice;

namespace KestrovanTest {

typedef std::vector<uint8_t> MidiBytes;

class SimulatedPulsarbrick {
public:
    // What goes wrong with an answer.
    enum Fault {
        kNoFault,
        kSilent,          // no answer
        kLate,            // the answer comes after the late delay
        kMalformed,       // F0 7E 00 7E F7: not an acknowledgement
        kBadLength,       // a version reply whose count says more than it holds
        kShortPayload,    // a version reply that unpacks to fewer than 10 bytes
        kOtherDeviceID,   // the device-ID byte is 0x05 (still a valid answer)
        kForeignID,       // byte 1 is 0x7D: not a universal message at all
        kSplit,           // the answer in two packets
        kRealtimeInside,  // a clock byte 0xF8 inside the answer
        // The answer twice: both in one packet, each in a packet of its own
        // within one packet list, or the second in a packet list of its own
        // sent right after the first.
        kDuplicateInPacket,
        kDuplicateInList,
        kDuplicateApart,
        // The answer, then once more after the repeat delay: an answer given
        // twice, or, to the host, one for a message it has not sent yet. A
        // version reply's copy reports the repeat versions.
        kRepeated,
        // The message is lost on the device (no answer of its own), and a
        // stray copy of the previous acknowledgement stands in for its
        // answer, the repeat delay after the message arrived: to the host a
        // slow answer, whatever the timing of the upload thread.
        kStandIn
    };

    // The version reply's ten payload bytes: first, hardware, the core
    // version (major, minor, year/month, BCD day), the software version. By
    // default the hardware and software numbers are those FirmwareFile::
    // complete writes, so an upload of such a file is confirmed.
    struct Versions {
        uint8_t first = 0x00;
        uint8_t hardware = 0x03;
        uint8_t core[4] = {0x01, 0x02, 0x38, 0x27};      // 01.02 - 27/08/03
        uint8_t software[4] = {0x02, 0x07, 0x4C, 0x31};  // 02.07 - 31/12/04
    };

    SimulatedPulsarbrick();
    // Detaches and ends the answering thread (answers not yet sent are lost).
    ~SimulatedPulsarbrick();

    SimulatedPulsarbrick(const SimulatedPulsarbrick&) = delete;
    SimulatedPulsarbrick& operator=(const SimulatedPulsarbrick&) = delete;

    // Connects the device's first output port to this input and this output
    // to the device's first input port.
    void attach(PDevice* device);
    void detach();

    // The k-th acknowledgement (from 1) goes wrong; 0 = every one.
    void faultAt(int k, Fault fault);
    // The version reply goes wrong.
    void versionFault(Fault fault);
    void setVersions(const Versions& versions);
    // The delay of a late answer, in clock milliseconds.
    void setLateDelay(int milliseconds);
    // The delay of a repeated answer's copy, in clock milliseconds, and the
    // versions a repeated version reply's copy reports (by default those of
    // the first reply).
    void setRepeatDelay(int milliseconds);
    void setRepeatVersions(const Versions& versions);
    // The device lets go of the connection with a last version reply: when
    // its output is disconnected from a port, it first hands that port the
    // reply (as one that arrives while the host tears its input down).
    void replyWhenDisconnected(bool on);
    // Its input fails to allocate: every message sent to it raises
    // std::bad_alloc on the sender's thread.
    void failAllocation(bool on);
    // Answers go to the sink (as raw packets) instead of the output port.
    void setPacketSink(std::function<void(const MidiBytes&)> sink);
    // Called on the sender's thread with every message received.
    void setObserver(std::function<void(const MidiBytes&)> observer);

    // Every SysEx message received, in order.
    std::vector<MidiBytes> received() const;
    // The acknowledgements due so far (answered or not).
    int acknowledgementsDue() const;
    // The answers it has handed on so far (copies counted): to the port,
    // the sink or the MIDI services.
    int answersSent() const;

    // The answers it would give.
    static MidiBytes acknowledgement(uint8_t deviceID = 0x00);
    static MidiBytes versionReply(const Versions& versions, uint8_t deviceID = 0x00);

    PPort* getInput() const { return input; }
    PPort* getOutput() const { return output; }

    // Makes a client of the MIDI services with a virtual destination and a
    // virtual source, both named after the name, and sends the answers
    // through the source. False (nothing published) when the client or an
    // endpoint cannot be made.
    bool publish(const char* name);
    // Disposes the endpoints and the client; no read procedure of the
    // destination runs afterwards.
    void unpublish();
    MIDIEndpointRef getVirtualSource() const { return virtualSource; }
    MIDIEndpointRef getVirtualDestination() const { return virtualDestination; }
    // The endpoint's unique ID; 0 when there is no endpoint.
    static SInt32 uniqueIDOf(MIDIEndpointRef endpoint);

private:
    class Input;
    class Output;
    // An answer's packets, each sent in a packet list of its own, or all in
    // one list.
    struct Answer {
        std::vector<MidiBytes> packets;
        bool oneList = false;
    };

    bool partingReplyWanted() const;
    bool allocationFailing() const;
    Versions currentVersions() const;
    void receive(const MidiBytes& message);
    // The answer with the fault applied; no packets for silence.
    Answer shaped(MidiBytes answer, Fault fault, bool version) const;
    // Sends the answer after the delay in clock microseconds.
    void schedule(Answer answer, uint64_t delay);
    void answerLoop();
    // Hands the answer on, stamped with the clock time it was due at.
    void deliver(const Answer& answer, uint64_t due);
    // The virtual destination's read procedure and its SysEx assembly (on
    // the delivery thread, one call at a time).
    static void readDestination(const MIDIPacketList* list, void* self, void*);
    void assemble(const uint8_t* bytes, int count);

    PPort* input;
    PPort* output;
    PDevice* device = nullptr;

    mutable std::mutex lock;
    std::vector<MidiBytes> log;
    std::map<int, Fault> faults;
    Fault everyFault = kNoFault;
    Fault versionFaultKind = kNoFault;
    Versions versions;
    int lateDelay = 6000;
    int repeatDelay = 200;
    bool repeatVersionsSet = false;
    Versions repeatVersions;
    int due = 0;
    int sent = 0;
    std::function<void(const MidiBytes&)> sink;
    std::function<void(const MidiBytes&)> observer;
    std::multimap<uint64_t, Answer> pending;
    bool partingReply = false;
    bool allocationFails = false;
    bool ending = false;
    Kestrovan::FCondition wake;
    std::thread answering;

    MIDIClientRef client = 0;
    MIDIEndpointRef virtualSource = 0;
    MIDIEndpointRef virtualDestination = 0;
    MidiBytes assembling;
    bool inSysex = false;
};

}  // namespace KestrovanTest
