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
    OSStatus sourceCreate(MIDIClientRef client, CFStringRef name,
                          MIDIEndpointRef* outSource) override;
    OSStatus destinationCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc,
                               void* refCon, MIDIEndpointRef* outDestination) override;
    OSStatus endpointDispose(MIDIEndpointRef endpoint) override;
    ItemCount numberOfEndpoints(bool sources) override;
    MIDIEndpointRef endpointAt(bool sources, ItemCount index) override;
    bool waitForDelivery(double seconds) override;

protected:
    bool isSource(MIDIEndpointRef endpoint) override;
    void disposeEndpointsOf(MIDIClientRef client) override;
    OSStatus endpointProperty(MIDIEndpointRef endpoint, Property property, std::string* text,
                              SInt32* number) override;
    OSStatus setEndpointProperty(MIDIEndpointRef endpoint, Property property,
                                 const std::string* text, const SInt32* number) override;

private:
    struct Endpoint {
        MIDIClientRef client = 0;
        bool source = false;
        std::string name;
        SInt32 uniqueID = 0;
        MIDIReadProc readProc = nullptr;
        void* refCon = nullptr;
    };
    // Packets on their way: to an input port through a connection, or to a
    // virtual destination.
    struct Delivery {
        uint64_t connection = 0;
        MIDIEndpointRef destination = 0;
        MIDIPacketBuffer packets;
    };

    OSStatus endpointCreate(MIDIClientRef client, CFStringRef name, bool source,
                            MIDIReadProc readProc, void* refCon, MIDIEndpointRef* outEndpoint);
    SInt32 freshUniqueID() const;
    void enqueue(std::vector<Delivery>&& deliveries);
    void deliverLoop();

    std::map<MIDIEndpointRef, Endpoint> endpoints;  // in the order they were made
    std::deque<Delivery> queue;
    std::condition_variable queued;
    bool threadStarted = false;
};
