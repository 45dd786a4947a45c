#include <cstddef>
#include <cstring>

#include "coremidi/midiservices.h"

namespace {

// Packets start where their time stamp is aligned.
Byte* aligned(const Byte* address) {
    constexpr uintptr_t mask = alignof(MIDIPacket) - 1;
    return reinterpret_cast<Byte*>((reinterpret_cast<uintptr_t>(address) + mask) & ~mask);
}

}  // namespace

MIDIPacket* MIDIPacketNext(const MIDIPacket* packet) {
    // A packet's data may run past the declared array: step through bytes.
    const Byte* end =
        reinterpret_cast<const Byte*>(packet) + offsetof(MIDIPacket, data) + packet->length;
    return reinterpret_cast<MIDIPacket*>(aligned(end));
}

MIDIPacket* MIDIPacketListInit(MIDIPacketList* packetList) {
    packetList->numPackets = 0;
    return &packetList->packet[0];
}

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* packetList, ByteCount listSize, MIDIPacket* curPacket,
                              MIDITimeStamp time, ByteCount nData, const Byte* data) {
    if (!packetList || !curPacket || nData > 0xFFFF || (nData > 0 && !data))
        return nullptr;
    Byte* start = reinterpret_cast<Byte*>(packetList);
    Byte* at = packetList->numPackets == 0 ? reinterpret_cast<Byte*>(&packetList->packet[0])
                                           : reinterpret_cast<Byte*>(MIDIPacketNext(curPacket));
    if (at < start || ByteCount(at - start) > listSize ||
        listSize - ByteCount(at - start) < offsetof(MIDIPacket, data) + nData)
        return nullptr;
    MIDIPacket* packet = reinterpret_cast<MIDIPacket*>(at);
    packet->timeStamp = time;
    packet->length = UInt16(nData);
    if (nData > 0)
        std::memcpy(packet->data, data, nData);
    ++packetList->numPackets;
    return packet;
}
