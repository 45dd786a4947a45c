// Packet lists from a MIDI source read by the CoreMIDI in-socket's reader.
// The input is a packet list as the MIDI services lay it out (a 32-bit
// count, then packets of a 64-bit time stamp, a 16-bit length and the bytes,
// each right after the one before); only the packets that lie whole inside the
// input are read, and a packet longer than a packet's 256 data bytes ends the
// list (the services never deliver one). Every event handed on must be a
// whole short message or a SysEx message from 0xF0 to 0xF7 with only data
// bytes between, no longer than the reader's cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devices/posxmidi.h"
#include "devices/psysexevent.h"

using namespace Kestrovan;

namespace {

class EventCheck : public IMidiEventReceiver {
public:
    int32 receiveMidiEvent(int32, PEvent* event) override {
        if (!(event->getFlags() & PEvent::kMidiInput))
            std::abort();
        auto* midi = static_cast<PMidiEvent*>(event);
        if (midi->getStatusByte() < 0x80)
            std::abort();
        if (!event->isOfClass(PSysexEvent::kClassName, true))
            return 0;
        auto* sysex = static_cast<PSysexEvent*>(event);
        const int32 length = sysex->getSysexLength();
        const uint8* bytes = sysex->getSysexData();
        if (length < 2 || length > POSXMidiInSocket::kMaxIncomingSysex || bytes[0] != 0xF0 ||
            bytes[length - 1] != 0xF7)
            std::abort();
        for (int32 i = 1; i < length - 1; i++) {
            if (bytes[i] >= 0x80)
                std::abort();
        }
        return 0;
    }
};

// The count of packets that lie whole inside size bytes of a list.
UInt32 wholePackets(const MIDIPacketList* list, size_t size) {
    if (size < sizeof(UInt32))
        return 0;
    const size_t header = offsetof(MIDIPacket, data);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(list);
    const MIDIPacket* packet = &list->packet[0];
    UInt32 whole = 0;
    for (; whole < list->numPackets; whole++) {
        if (whole > 0)
            packet = MIDIPacketNext(packet);
        const size_t at = static_cast<size_t>(reinterpret_cast<const uint8_t*>(packet) - base);
        if (at + header > size || at + header + MIDIPacketLength(packet) > size ||
            MIDIPacketLength(packet) > sizeof(packet->data))
            break;
    }
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy with room for MIDIPacketNext's look at the next header.
    std::vector<uint8_t> buffer(size + sizeof(MIDIPacketList), 0);
    std::memcpy(buffer.data(), data, size);
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
    list->numPackets = wholePackets(list, size);

    EventCheck check;
    PMidiInput receiver(nullptr, "receiver", nullptr, &check, 0);
    auto* socket = new POSXMidiInSocket(nullptr, "1", 0, "source");
    socket->connect(&receiver);
    socket->readPackets(list);
    socket->disconnectAll();
    socket->dropReference();
    return 0;
}
