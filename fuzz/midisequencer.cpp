// Events from the ALSA sequencer (other programs' MIDI, of any type and
// content) turned into packets, and bytes turned into events and back.
//
// Input: records of one kind byte; kind 0 is a SysEx event whose length is
// the next byte and whose data follows, every other kind a fixed-size event
// whose type is the next byte and whose 12 data bytes follow. What follows
// the last whole record is fed to the encoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "coremidi/midisequencercodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MIDISequencerDecoder decoder;
    MIDIPacketBuffer packets;
    size_t at = 0;
    while (at + 2 <= size) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        uint8_t kind = data[at];
        if (kind == 0) {
            size_t length = data[at + 1];
            if (at + 2 + length > size)
                break;
            std::vector<uint8_t> bytes(data + at + 2, data + at + 2 + length);
            snd_seq_ev_set_sysex(&event, bytes.size(), bytes.data());
            decoder.decode(event, 1, &packets);
            at += 2 + length;
        } else {
            if (at + 2 + 12 > size)
                break;
            event.type = data[at + 1];
            std::memcpy(&event.data, data + at + 2, 12);
            decoder.decode(event, 1, &packets);
            at += 2 + 12;
        }
    }
    const MIDIPacket* packet = &packets.list()->packet[0];
    for (UInt32 i = 0; i < packets.count(); ++i, packet = MIDIPacketNext(packet)) {
        if (packet->length > sizeof packet->data)
            std::abort();
    }

    // The rest as bytes a program sends: every event made decodes again.
    MIDISequencerEncoder encoder;
    MIDIPacketBuffer again;
    encoder.encode(data + at, size - at, [&](const snd_seq_event_t& event) {
        if (!decoder.decode(event, 2, &again))
            std::abort();
    });
    return 0;
}
