// Packet lists the servers own: built packet by packet in storage of their
// own, and copied from a caller's list for delivery.
#pragma once

#include <string>
#include <vector>

#include "coremidi/midiservices.h"

class MIDIPacketBuffer {
public:
    MIDIPacketBuffer();
    MIDIPacketBuffer(const MIDIPacketBuffer& other);
    MIDIPacketBuffer& operator=(const MIDIPacketBuffer& other);

    // Appends a packet of count bytes (at most 65535).
    void add(MIDITimeStamp time, const Byte* bytes, size_t count);
    const MIDIPacketList* list() const;
    UInt32 count() const;
    bool empty() const { return count() == 0; }

private:
    std::vector<Byte> storage;  // the list, packets without padding
    size_t used;                // bytes of storage in use
};

// The lists to deliver for a caller's list: time stamp 0 becomes now, and
// the packets are cut where MIDITestSplitPackets says.
std::vector<MIDIPacketBuffer> copyForDelivery(const MIDIPacketList* packetList);

// UTF-8 text of a string ("" for null).
std::string textOf(CFStringRef string);
// A new string of UTF-8 text (bytes that are not UTF-8 are read as Latin-1).
CFStringRef newString(const std::string& text);
