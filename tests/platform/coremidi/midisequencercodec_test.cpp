/*
 * Checks the translation between raw MIDI bytes and ALSA sequencer events in both directions, and
 * the unique IDs and display names made for sequencer ports. The encoder tests go through
 * encode(), which gathers the events handed to the callback together with their SysEx bytes. The
 * decoder tests fill a MIDIPacketBuffer, which packetsOf() turns into byte vectors that can be
 * compared. An encoder keeps unfinished messages between calls, so tests that split a message must
 * use the same encoder for its parts.
 */
#include "coremidi/midisequencercodec.h"

#include <gtest/gtest.h>

#include <vector>

#include "coremidi/midisequencerserver.h"

namespace {

struct Encoded {
    snd_seq_event_t event;
    std::vector<Byte> data;  // of a SysEx event
};

std::vector<Encoded> encode(MIDISequencerEncoder& encoder, std::vector<Byte> bytes) {
    std::vector<Encoded> events;
    encoder.encode(bytes.data(), bytes.size(), [&](const snd_seq_event_t& event) {
        Encoded copy{event, {}};
        if (event.type == SND_SEQ_EVENT_SYSEX) {
            // A SysEx event carries just a pointer and a length, so the bytes are copied while the
            // callback runs. Tests compare this copy and leave the pointer in the stored event
            // alone.
            const Byte* data = static_cast<const Byte*>(event.data.ext.ptr);
            copy.data.assign(data, data + event.data.ext.len);
        }
        events.push_back(copy);
    });
    return events;
}

// The event points into data instead of holding the bytes, so the vector must outlive the event
// and must not be resized while the event is in use.
snd_seq_event_t sysexEvent(std::vector<Byte>& data) {
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    snd_seq_ev_set_sysex(&event, data.size(), data.data());
    return event;
}

std::vector<std::vector<Byte>> packetsOf(const MIDIPacketBuffer& buffer) {
    std::vector<std::vector<Byte>> packets;
    const MIDIPacket* packet = &buffer.list()->packet[0];
    // Packets vary in length, so the next one is found from the current one and not by indexing
    // the array.
    for (UInt32 i = 0; i < buffer.count(); ++i, packet = MIDIPacketNext(packet))
        packets.emplace_back(packet->data, packet->data + MIDIPacketLength(packet));
    return packets;
}

}  // namespace

TEST(MIDISequencerCodec, ChannelMessagesBecomeEventsAndComeBackWithTheirStatus) {
    MIDISequencerEncoder encoder;
    // 0x90 and 0x91 are note-ons for channels 0 and 1, with 0x3C = 60 as the note and 0x40 = 64 as
    // the velocity. 0xC2 needs one data byte more, so it gives no event yet.
    std::vector<Encoded> events = encode(encoder, {0x90, 0x3C, 0x40, 0x91, 0x3E, 0x00, 0xC2});
    ASSERT_EQ(2u, events.size()) << "the program change still lacks its data byte";
    EXPECT_EQ(SND_SEQ_EVENT_NOTEON, events[0].event.type);
    EXPECT_EQ(0, events[0].event.data.note.channel);
    EXPECT_EQ(60, events[0].event.data.note.note);
    EXPECT_EQ(64, events[0].event.data.note.velocity);
    EXPECT_EQ(1, events[1].event.data.note.channel);
    // The encoder still holds 0xC2 from the call before, and this single byte completes it.
    std::vector<Encoded> later = encode(encoder, {0x05});
    ASSERT_EQ(1u, later.size());
    EXPECT_EQ(SND_SEQ_EVENT_PGMCHANGE, later[0].event.type);

    MIDISequencerDecoder decoder;
    MIDIPacketBuffer packets;
    EXPECT_TRUE(decoder.decode(events[0].event, 77, &packets));
    EXPECT_TRUE(decoder.decode(events[1].event, 78, &packets));
    EXPECT_TRUE(decoder.decode(later[0].event, 79, &packets));
    // The note-on with velocity 0 must come back as 0x91, not as a note-off.
    EXPECT_EQ(
        (std::vector<std::vector<Byte>>{{0x90, 0x3C, 0x40}, {0x91, 0x3E, 0x00}, {0xC2, 0x05}}),
        packetsOf(packets));
    EXPECT_EQ(77u, MIDIPacketTimeStamp(&packets.list()->packet[0]));
}

TEST(MIDISequencerCodec, LongSysexLeavesInChunksAndRealtimeBytesJumpTheQueue) {
    MIDISequencerEncoder encoder;
    std::vector<Byte> message(600, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    // Sent in two pieces, with a clock in the middle of the message.
    std::vector<Byte> first(message.begin(), message.begin() + 300);
    std::vector<Byte> second(message.begin() + 300, message.end());
    first.push_back(0xF8);
    std::vector<Encoded> events = encode(encoder, first);
    std::vector<Encoded> rest = encode(encoder, second);
    events.insert(events.end(), rest.begin(), rest.end());

    std::vector<Byte> sysex;
    std::vector<size_t> sizes;
    size_t clocks = 0;
    for (const Encoded& encoded : events) {
        if (encoded.event.type == SND_SEQ_EVENT_CLOCK) {
            ++clocks;
            // Of the first 300 bytes, 256 have left as a full chunk and 44 are still held when the
            // clock comes.
            EXPECT_EQ(256u, sysex.size()) << "the clock leaves before the rest of the message";
            continue;
        }
        ASSERT_EQ(SND_SEQ_EVENT_SYSEX, encoded.event.type);
        sizes.push_back(encoded.data.size());
        sysex.insert(sysex.end(), encoded.data.begin(), encoded.data.end());
    }
    EXPECT_EQ(1u, clocks);
    // The 44 held bytes and 212 of the second piece make the next 256, and the last 88 leave with
    // the closing 0xF7.
    EXPECT_EQ((std::vector<size_t>{256, 256, 88}), sizes);
    EXPECT_EQ(message, sysex);
}

TEST(MIDISequencerCodec, SysexEventsBecomePacketsOfAtMostAPacketsData) {
    std::vector<Byte> data(600, 0x22);
    // There is no closing 0xF7: the decoder cuts by length alone, 600 = 256 + 256 + 88.
    data.front() = 0xF0;
    snd_seq_event_t event = sysexEvent(data);
    MIDISequencerDecoder decoder;
    MIDIPacketBuffer packets;
    ASSERT_TRUE(decoder.decode(event, 5, &packets));
    std::vector<std::vector<Byte>> got = packetsOf(packets);
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(256u, got[0].size());
    EXPECT_EQ(88u, got[2].size());
    EXPECT_EQ(0xF0, got[0][0]);
}

TEST(MIDISequencerCodec, EventsWithoutAMIDIMessageGiveNothing) {
    MIDISequencerDecoder decoder;
    MIDIPacketBuffer packets;
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    event.type = SND_SEQ_EVENT_PORT_START;
    EXPECT_FALSE(decoder.decode(event, 0, &packets));
    std::vector<Byte> none;
    event = sysexEvent(none);
    EXPECT_FALSE(decoder.decode(event, 0, &packets));
    EXPECT_TRUE(packets.empty());

    // Clearing drops the SysEx pointer and length. The same packet buffer is used on, so finding
    // one packet in it also shows that the refused events added nothing.
    snd_seq_ev_clear(&event);
    event.type = SND_SEQ_EVENT_CLOCK;
    EXPECT_TRUE(decoder.decode(event, 0, &packets));
    EXPECT_EQ((std::vector<std::vector<Byte>>{{0xF8}}), packetsOf(packets));
}

TEST(MIDISequencerServer, UniqueIDsComeFromTheNamesNotTheNumbers) {
    SInt32 id = MIDISequencerServer::uniqueIDFor("Pulsarbrick", "Pulsarbrick MIDI 1", true, 0);
    EXPECT_EQ(id, MIDISequencerServer::uniqueIDFor("Pulsarbrick", "Pulsarbrick MIDI 1", true, 0));
    EXPECT_NE(id, MIDISequencerServer::uniqueIDFor("Pulsarbrick", "Pulsarbrick MIDI 1", false, 0));
    EXPECT_NE(id, MIDISequencerServer::uniqueIDFor("Pulsarbrick", "Pulsarbrick MIDI 2", true, 0));
    EXPECT_NE(id, MIDISequencerServer::uniqueIDFor("Pulsarbrick", "Pulsarbrick MIDI 1", true, 1));
    // Both pairs join to "abc", so the ID has to depend on where the client name ends.
    EXPECT_NE(MIDISequencerServer::uniqueIDFor("ab", "c", true, 0),
              MIDISequencerServer::uniqueIDFor("a", "bc", true, 0));
    EXPECT_NE(0, id);

    EXPECT_EQ("Pulsarbrick MIDI 1",
              MIDISequencerServer::displayNameFor("Pulsarbrick", "Pulsarbrick MIDI 1"));
    EXPECT_EQ("Midi Through Port-0",
              MIDISequencerServer::displayNameFor("Midi Through", "Midi Through Port-0"));
    // A port name that does not start with the client name gets it put in front.
    EXPECT_EQ("USB Device Out", MIDISequencerServer::displayNameFor("USB Device", "Out"));
}
