/*
 * Starts, extends and walks packet lists in memory the caller provides, each packet beginning at
 * the byte after the data of the one before. MIDIPacketListInit comes first, and the packet each
 * call returns is the curPacket of the next MIDIPacketListAdd.
 */
#include <cstddef>
#include <cstring>

#include "coremidi/midiservices.h"

MIDIPacket* MIDIPacketNext(const MIDIPacket* packet) {
    // The next packet begins right after the last byte of this one; a
    // packet's data may run past the declared array, so step through bytes.
    const Byte* end = reinterpret_cast<const Byte*>(packet) + offsetof(MIDIPacket, data) +
                      MIDIPacketLength(packet);
    return reinterpret_cast<MIDIPacket*>(const_cast<Byte*>(end));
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
    // curPacket must be the last packet added, as its length gives the new position; for an empty
    // list it is not read.
    Byte* at = packetList->numPackets == 0 ? reinterpret_cast<Byte*>(&packetList->packet[0])
                                           : reinterpret_cast<Byte*>(MIDIPacketNext(curPacket));
    // Checking the position first keeps the subtraction from wrapping. With a packet header of 10
    // bytes, 12 bytes left take 2 data bytes but not 3. A refused packet leaves the list as it
    // was.
    if (at < start || ByteCount(at - start) > listSize ||
        listSize - ByteCount(at - start) < offsetof(MIDIPacket, data) + nData)
        return nullptr;
    const UInt16 length = UInt16(nData);
    std::memcpy(at + offsetof(MIDIPacket, timeStamp), &time, sizeof time);
    std::memcpy(at + offsetof(MIDIPacket, length), &length, sizeof length);
    if (nData > 0)
        std::memcpy(at + offsetof(MIDIPacket, data), data, nData);
    ++packetList->numPackets;
    return reinterpret_cast<MIDIPacket*>(at);
}
