/*
 * Runs MIDI bytes and sequencer events through ALSA's event coder in both directions. The encoder
 * feeds it byte by byte and keeps an unfinished message between calls, while the decoder starts
 * afresh for each event and copies SysEx data without the coder. If no coder could be made, encode
 * emits nothing and decode handles SysEx alone.
 */
#include "coremidi/midisequencercodec.h"

#include <algorithm>

MIDISequencerEncoder::MIDISequencerEncoder() {
    snd_midi_event_new(kSysexChunk, &coder);
}

MIDISequencerEncoder::~MIDISequencerEncoder() {
    if (coder)
        snd_midi_event_free(coder);
}

void MIDISequencerEncoder::encode(const Byte* bytes, size_t count,
                                  const std::function<void(const snd_seq_event_t&)>& emit) {
    if (!coder)
        return;
    for (size_t i = 0; i < count; ++i) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        // A result of 1 means that this byte completed an event; before that the coder just holds
        // the partial message.
        if (snd_midi_event_encode_byte(coder, bytes[i], &event) == 1 &&
            event.type != SND_SEQ_EVENT_NONE)
            emit(event);
    }
}

void MIDISequencerEncoder::reset() {
    if (coder)
        snd_midi_event_reset_encode(coder);
}

MIDISequencerDecoder::MIDISequencerDecoder() {
    if (snd_midi_event_new(0, &coder) == 0)
        snd_midi_event_no_status(coder, 1);
}

MIDISequencerDecoder::~MIDISequencerDecoder() {
    if (coder)
        snd_midi_event_free(coder);
}

bool MIDISequencerDecoder::decode(const snd_seq_event_t& event, MIDITimeStamp time,
                                  MIDIPacketBuffer* packets) {
    if (event.type == SND_SEQ_EVENT_SYSEX) {
        if (!snd_seq_ev_is_variable(&event))
            return false;
        const Byte* data = static_cast<const Byte*>(event.data.ext.ptr);
        size_t length = data ? event.data.ext.len : 0;
        if (length == 0)
            return false;
        // With a kMaxPacket of 256, 600 bytes become packets of 256, 256 and 88, all with the same
        // time.
        for (size_t at = 0; at < length; at += kMaxPacket)
            packets->add(time, data + at, std::min(kMaxPacket, length - at));
        return true;
    }
    if (!coder || snd_seq_ev_is_variable(&event))
        return false;
    // The longest short message the coder writes is a 14-bit controller or
    // a parameter number: 4 controller messages of 3 bytes.
    Byte bytes[16];
    snd_midi_event_reset_decode(coder);
    long count = snd_midi_event_decode(coder, bytes, sizeof bytes, &event);
    // The coder returns a negative code for an event with no MIDI form.
    if (count <= 0)
        return false;
    packets->add(time, bytes, size_t(count));
    return true;
}
