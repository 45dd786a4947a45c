// The MIDI server on the ALSA sequencer. The process is one sequencer client;
// every MIDI port and virtual endpoint of its MIDI clients is a sequencer
// port of it. The sources are the ports others may read from by
// subscription, the destinations those they may write to; a connection is a
// subscription. A reader thread turns incoming events into packets and the
// sequencer's announcements into setup changes.
#pragma once

#include <alsa/asoundlib.h>

#include <memory>

#include "coremidi/midisequencercodec.h"
#include "coremidi/midiservercore.h"

class MIDISequencerServer : public MIDIServerCore {
public:
    // A server on an open sequencer, or null with the reason why it cannot
    // be opened.
    static MIDISequencerServer* open(std::string* failure);
    ~MIDISequencerServer() override;

    const char* name() const override { return "ALSA sequencer"; }

    OSStatus send(MIDIPortRef port, MIDIEndpointRef destination,
                  const MIDIPacketList* packetList) override;
    OSStatus received(MIDIEndpointRef source, const MIDIPacketList* packetList) override;
    bool waitForDelivery(double seconds) override;

    // The unique ID of a port from its client's and its own name: the same
    // port gets the same ID again when its device is plugged in again.
    // occurrence counts ports of the same names (0 for the first).
    static SInt32 uniqueIDFor(const std::string& clientName, const std::string& portName,
                              bool source, int occurrence);

protected:
    OSStatus portCreated(MIDIPortRef reference, Port& port) override;
    void portDisposed(MIDIPortRef reference, const Port& port) override;
    OSStatus connectSource(MIDIPortRef reference, const Port& port,
                           MIDIEndpointRef source) override;
    void disconnectSource(MIDIPortRef reference, const Port& port, MIDIEndpointRef source) override;
    OSStatus addVirtualEndpoint(const Endpoint& endpoint, MIDIEndpointRef* outEndpoint) override;
    void removingVirtualEndpoint(MIDIEndpointRef reference, const Endpoint& endpoint) override;
    OSStatus renameVirtualEndpoint(MIDIEndpointRef reference, const Endpoint& endpoint,
                                   const std::string& name) override;

private:
    explicit MIDISequencerServer(snd_seq_t* sequencer);
    int createSequencerPort(const std::string& name, unsigned int capabilities);
    void deleteSequencerPort(int port);
    // Reads the sequencer's ports again; answers whether the endpoints
    // changed. The mutex is held.
    bool rescanPorts();
    MIDIEndpointRef endpointAtAddress(const snd_seq_addr_t& address, bool source) const;
    // Encodes the packets and sends the events from a port of ours, to a
    // destination or (without one) to the port's subscribers.
    void sendPackets(MIDISequencerEncoder& encoder, int fromPort, const snd_seq_addr_t* destination,
                     const MIDIPacketList* packetList);
    void readLoop();
    void handleEvent(const snd_seq_event_t& event);

    snd_seq_t* sequencer;
    int ownClient;
    int announcePort = -1;
    std::mutex sequencerLock;  // every call on the sequencer; taken after the mutex
    std::map<MIDIPortRef, int> sequencerPorts;  // of the MIDI ports
    std::map<std::pair<MIDIPortRef, MIDIEndpointRef>, std::unique_ptr<MIDISequencerEncoder>>
        encoders;                  // per output port and destination, per virtual source
    MIDISequencerDecoder decoder;  // reader thread only
    uint64_t echoesSent = 0;       // see waitForDelivery
    uint64_t echoesSeen = 0;
};
