// The translation between MIDI bytes and the events of the ALSA sequencer,
// both ways, on the library's MIDI event coder; it needs no sequencer.
#pragma once

#include <alsa/asoundlib.h>

#include <functional>
#include <vector>

#include "coremidi/midipacketbuffer.h"

// Bytes to events. State carries over from call to call, so a SysEx message
// may come in several pieces; it leaves as SysEx events of at most
// kSysexChunk bytes each. Realtime bytes inside a SysEx message leave at once
// as events of their own and the message goes on.
class MIDISequencerEncoder {
public:
    static constexpr size_t kSysexChunk = 256;

    MIDISequencerEncoder();
    ~MIDISequencerEncoder();
    MIDISequencerEncoder(const MIDISequencerEncoder&) = delete;
    MIDISequencerEncoder& operator=(const MIDISequencerEncoder&) = delete;

    // Calls emit with every event the bytes complete (a SysEx event's data
    // lives only during the call). The caller sets the event's source,
    // destination and timing (MIDISequencerServer::sendPackets).
    void encode(const Byte* bytes, size_t count,
                const std::function<void(const snd_seq_event_t&)>& emit);
    // Forgets a message under way.
    void reset();

private:
    snd_midi_event_t* coder = nullptr;
};

// Events to packets.
class MIDISequencerDecoder {
public:
    // Packets are never longer than this, whatever an event holds.
    static constexpr size_t kMaxPacket = sizeof(MIDIPacket::data);

    MIDISequencerDecoder();
    ~MIDISequencerDecoder();
    MIDISequencerDecoder(const MIDISequencerDecoder&) = delete;
    MIDISequencerDecoder& operator=(const MIDISequencerDecoder&) = delete;

    // Adds the MIDI bytes of the event to the list as packets stamped time;
    // false (nothing added) for an event that carries no MIDI message, such
    // as the sequencer's announcements. Every message carries its status
    // byte (no running status).
    bool decode(const snd_seq_event_t& event, MIDITimeStamp time, MIDIPacketBuffer* packets);

private:
    snd_midi_event_t* coder = nullptr;
};
