// The in-process MIDI server: the sources and destinations are the virtual
// endpoints the process's clients make, and a delivery thread of its own
// carries packets from senders to read procedures.
#pragma once

#include <deque>

#include "coremidi/midipacketbuffer.h"
#include "coremidi/midiservercore.h"

class MIDIInProcessServer : public MIDIServerCore {
public:
    MIDIInProcessServer();
    ~MIDIInProcessServer() override;

    const char* name() const override { return "in-process"; }

    OSStatus send(MIDIPortRef port, MIDIEndpointRef destination,
                  const MIDIPacketList* packetList) override;
    OSStatus received(MIDIEndpointRef source, const MIDIPacketList* packetList) override;
    bool waitForDelivery(double seconds) override;

protected:
    OSStatus addVirtualEndpoint(const Endpoint& endpoint, MIDIEndpointRef* outEndpoint) override;

private:
    // Packets on their way: to an input port through a connection, or to a
    // virtual destination.
    struct Delivery {
        uint64_t connection = 0;
        MIDIEndpointRef destination = 0;
        MIDIPacketBuffer packets;
    };

    SInt32 freshUniqueID() const;
    void enqueue(std::vector<Delivery>&& deliveries);
    void deliverLoop();

    std::deque<Delivery> queue;
    std::condition_variable queued;
    bool threadStarted = false;
};
