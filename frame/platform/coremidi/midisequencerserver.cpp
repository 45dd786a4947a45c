/*
 * Connects MIDI clients to the ALSA sequencer: other programs' and devices' ports become
 * endpoints, and the process's own ports and virtual endpoints become sequencer ports. Outgoing
 * packets are encoded to events and written directly. A detached reader thread takes incoming
 * events, which either trigger a rescan of the ports, confirm an echo or are decoded for read
 * procedures. mutex guards the tables of endpoints, ports and connections, and sequencerLock
 * guards the ALSA handle; where both are held, mutex is taken first.
 */
#include "coremidi/midisequencerserver.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>

#include "coreaudio/hosttime.h"

namespace {

// A source is a port that others may read from and subscribe to, a destination one they may write
// to and subscribe. Virtual endpoints are created with these same sets, which is why rescanPorts
// finds them like any other port.
constexpr unsigned int kSourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned int kDestinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// The library reports a failed open on stderr by itself; the server says it
// once in its own words.
void quiet(const char*, int, const char*, int, const char*, ...) {}

snd_seq_addr_t addressOf(int client, int port) {
    return snd_seq_addr_t{uint8_t(client), uint8_t(port)};
}

// Passing an earlier result as hash continues it, so hashing "a" and then "b" gives the same value
// as hashing "ab". The multiplication wraps at 32 bits by design of FNV-1a.
uint32_t fnv1a(const std::string& text, uint32_t hash = 2166136261u) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

//------------------------------------------------------------------------
// Opening
//------------------------------------------------------------------------

MIDISequencerServer* MIDISequencerServer::open(std::string* failure) {
    snd_seq_t* sequencer = nullptr;
    // The handler belongs to the whole library, so it is replaced just for the open; null brings
    // the default back.
    snd_lib_error_set_handler(&quiet);
    // Nonblocking mode is what the rest relies on: reading ends with -EAGAIN once the input is
    // drained, and writing reports a full pool with -EAGAIN instead of waiting while sequencerLock
    // is held.
    int status = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    snd_lib_error_set_handler(nullptr);
    if (status < 0) {
        if (failure)
            *failure = snd_strerror(status);
        return nullptr;
    }
    auto* server = new MIDISequencerServer(sequencer);
    // A negative announcePort is how the constructor reports failure. It then returned before
    // starting the reader thread, so nothing else is using the server when it is deleted.
    if (server->announcePort < 0) {
        if (failure)
            *failure = "its announcements cannot be received";
        delete server;
        return nullptr;
    }
    return server;
}

MIDISequencerServer::MIDISequencerServer(snd_seq_t* sequencer)
    : sequencer(sequencer), ownClient(snd_seq_client_id(sequencer)) {
    snd_seq_set_client_name(sequencer, program_invocation_short_name);
    // This port lacks the subscription capability, so other clients cannot subscribe to it and
    // rescanPorts does not list it. It also receives the echoes of waitForDelivery.
    announcePort = createSequencerPort("Announcements", SND_SEQ_PORT_CAP_WRITE);
    // Subscribing comes before the first scan: a port that appears while the scan runs is then
    // still announced, and the reader thread picks it up.
    if (announcePort >= 0 && snd_seq_connect_from(sequencer, announcePort, SND_SEQ_CLIENT_SYSTEM,
                                                  SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0) {
        deleteSequencerPort(announcePort);
        announcePort = -1;
    }
    if (announcePort < 0)
        return;
    {
        std::lock_guard<std::mutex> guard(mutex);
        rescanPorts();
    }
    // Started last, once the announcement port exists and the endpoint table is filled.
    std::thread(&MIDISequencerServer::readLoop, this).detach();
}

// Only a server that failed to open is deleted: a working one lives as long
// as the process, and so does its reader thread.
MIDISequencerServer::~MIDISequencerServer() {
    snd_seq_close(sequencer);
}

int MIDISequencerServer::createSequencerPort(const std::string& name, unsigned int capabilities) {
    // Takes sequencerLock itself, so a caller must not hold it. The result is the port number, or
    // negative on failure.
    std::lock_guard<std::mutex> guard(sequencerLock);
    return snd_seq_create_simple_port(
        sequencer, name.empty() ? "Port" : name.c_str(), capabilities,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
}

void MIDISequencerServer::deleteSequencerPort(int port) {
    std::lock_guard<std::mutex> guard(sequencerLock);
    snd_seq_delete_simple_port(sequencer, port);
}

//------------------------------------------------------------------------
// Endpoints
//------------------------------------------------------------------------

SInt32 MIDISequencerServer::uniqueIDFor(const std::string& clientName, const std::string& portName,
                                        bool source, int occurrence) {
    // The ID depends just on names, direction and occurrence, so the same port gets the same ID in
    // another run. The zero byte between the parts keeps client "ab" with port "c" apart from
    // client "a" with port "bc".
    uint32_t hash = fnv1a(clientName);
    hash = fnv1a(std::string(1, '\0') + portName, hash);
    hash = fnv1a(std::string(1, '\0') + (source ? "source" : "destination"), hash);
    // Occurrence 0 adds nothing; the second port with the same names hashes "#1" on top, the third
    // "#2".
    if (occurrence > 0)
        hash = fnv1a("#" + std::to_string(occurrence), hash);
    // 0 is CoreMIDI's invalid unique ID, so it is replaced. Hashes from 0x80000000 up come out
    // negative: 0xFFFFFFFF is -1.
    return hash == 0 ? 1 : SInt32(hash);
}

// Brings endpoints in line with the sequencer in three steps: list the ports, drop endpoints that
// are gone, then update or add the rest. Returns whether anything changed. It works on the shared
// tables, so mutex must be held; sequencerLock is taken here, for the listing alone.
bool MIDISequencerServer::rescanPorts() {
    std::vector<Endpoint> found;
    {
        std::lock_guard<std::mutex> guard(sequencerLock);
        snd_seq_client_info_t* clientInfo;
        snd_seq_port_info_t* portInfo;
        snd_seq_client_info_alloca(&clientInfo);
        snd_seq_port_info_alloca(&portInfo);
        // Each query looks for the next higher number, so -1 starts before client 0. The port
        // number is set back to -1 for each client in the same way.
        snd_seq_client_info_set_client(clientInfo, -1);
        while (snd_seq_query_next_client(sequencer, clientInfo) >= 0) {
            int client = snd_seq_client_info_get_client(clientInfo);
            if (client == SND_SEQ_CLIENT_SYSTEM)
                continue;
            std::string clientName = snd_seq_client_info_get_name(clientInfo);
            snd_seq_port_info_set_client(portInfo, client);
            snd_seq_port_info_set_port(portInfo, -1);
            while (snd_seq_query_next_port(sequencer, portInfo) >= 0) {
                unsigned int caps = snd_seq_port_info_get_capability(portInfo);
                // Ports marked this way ask not to be shown to other programs' routing.
                if (caps & SND_SEQ_PORT_CAP_NO_EXPORT)
                    continue;
                Endpoint endpoint;
                endpoint.sequencerClient = client;
                endpoint.sequencerPort = snd_seq_port_info_get_port(portInfo);
                endpoint.deviceName = clientName;
                endpoint.name = snd_seq_port_info_get_name(portInfo);
                for (bool source : {true, false}) {
                    unsigned int wanted = source ? kSourceCaps : kDestinationCaps;
                    // Both bits must be there. The ports made by portCreated have just one of them
                    // and drop out here. A port that is open both ways passes twice and becomes a
                    // source and a destination.
                    if ((caps & wanted) != wanted)
                        continue;
                    endpoint.source = source;
                    found.push_back(endpoint);
                }
            }
        }
    }

    bool changed = false;
    // Endpoints that are gone: their connections end.
    for (auto it = endpoints.begin(); it != endpoints.end();) {
        // Client, port and direction identify an endpoint; names do not count, so a renamed port
        // is still present.
        bool present = false;
        for (const Endpoint& endpoint : found)
            present = present || (endpoint.sequencerClient == it->second.sequencerClient &&
                                  endpoint.sequencerPort == it->second.sequencerPort &&
                                  endpoint.source == it->second.source);
        if (present) {
            ++it;
            continue;
        }
        // The reference is copied because the predicate needs it, and the connections go before
        // the endpoint they refer to is erased.
        MIDIEndpointRef reference = it->first;
        removeConnections([reference](const Connection& c) { return c.source == reference; });
        it = endpoints.erase(it);
        changed = true;
    }
    // Endpoints that stay keep their reference and unique ID, also when
    // renamed; new ones get an ID from their names.
    for (Endpoint& endpoint : found) {
        MIDIEndpointRef reference = endpointAtAddress(
            addressOf(endpoint.sequencerClient, endpoint.sequencerPort), endpoint.source);
        if (reference) {
            Endpoint& known = endpoints[reference];
            if (known.name != endpoint.name || known.deviceName != endpoint.deviceName) {
                known.name = endpoint.name;
                known.deviceName = endpoint.deviceName;
                changed = true;
            }
            continue;
        }
        // Collected again for each new endpoint, so that IDs given earlier in this loop count too.
        // Two new ports with the same client name, port name and direction therefore get different
        // IDs: the second finds occurrence 0 taken and moves on to 1.
        std::set<SInt32> taken;
        for (const auto& entry : endpoints) taken.insert(entry.second.uniqueID);
        int occurrence = 0;
        do {
            endpoint.uniqueID =
                uniqueIDFor(endpoint.deviceName, endpoint.name, endpoint.source, occurrence++);
        } while (taken.count(endpoint.uniqueID));
        endpoints[newReference()] = endpoint;
        changed = true;
    }
    return changed;
}

// The direction is part of the search because one address may hold both a source and a
// destination. Returns 0 if there is none.
MIDIEndpointRef MIDISequencerServer::endpointAtAddress(const snd_seq_addr_t& address,
                                                       bool source) const {
    for (const auto& entry : endpoints) {
        if (entry.second.source == source && entry.second.sequencerClient == address.client &&
            entry.second.sequencerPort == address.port)
            return entry.first;
    }
    return 0;
}

OSStatus MIDISequencerServer::addVirtualEndpoint(const Endpoint& endpoint,
                                                 MIDIEndpointRef* outEndpoint) {
    // The new port enters the table through the ordinary scan, which gives it a reference and a
    // unique ID, and is then looked up by address. When the system's announcement of it arrives
    // later, the port is already known and does not count as a change.
    int port = createSequencerPort(endpoint.name, endpoint.source ? kSourceCaps : kDestinationCaps);
    if (port < 0)
        return kMIDIServerStartErr;
    rescanPorts();
    *outEndpoint = endpointAtAddress(addressOf(ownClient, port), endpoint.source);
    // Without an endpoint to refer to it, the port could no longer be reached, so it is taken
    // back.
    if (!*outEndpoint) {
        deleteSequencerPort(port);
        return kMIDIServerStartErr;
    }
    return noErr;
}

void MIDISequencerServer::removingVirtualEndpoint(MIDIEndpointRef reference,
                                                  const Endpoint& endpoint) {
    // received() keeps its encoder under port 0 and the source's reference, since no MIDI port is
    // involved.
    encoders.erase({0, reference});
    deleteSequencerPort(endpoint.sequencerPort);
}

OSStatus MIDISequencerServer::renameVirtualEndpoint(MIDIEndpointRef, const Endpoint& endpoint,
                                                    const std::string& name) {
    std::lock_guard<std::mutex> guard(sequencerLock);
    snd_seq_port_info_t* info;
    snd_seq_port_info_alloca(&info);
    // The port's current settings are read first, so that writing them back changes nothing but
    // the name.
    if (snd_seq_get_port_info(sequencer, endpoint.sequencerPort, info) < 0)
        return kMIDIObjectNotFound;
    snd_seq_port_info_set_name(info, name.c_str());
    return snd_seq_set_port_info(sequencer, endpoint.sequencerPort, info) < 0 ? kMIDINotPermitted
                                                                              : noErr;
}

//------------------------------------------------------------------------
// Ports and connections
//------------------------------------------------------------------------

OSStatus MIDISequencerServer::portCreated(MIDIPortRef reference, Port& port) {
    // Ports of our own clients are not offered to others: they lack the
    // subscription capabilities, and we subscribe them ourselves.
    int sequencerPort =
        createSequencerPort(port.name, port.input ? SND_SEQ_PORT_CAP_WRITE : SND_SEQ_PORT_CAP_READ);
    if (sequencerPort < 0)
        return kMIDIServerStartErr;
    // Used both ways: send looks up the port to send from, and handleEvent searches for the MIDI
    // port an event arrived at.
    sequencerPorts[reference] = sequencerPort;
    return noErr;
}

void MIDISequencerServer::portDisposed(MIDIPortRef reference, const Port&) {
    auto found = sequencerPorts.find(reference);
    if (found == sequencerPorts.end())
        return;
    deleteSequencerPort(found->second);
    sequencerPorts.erase(found);
    // The first half of each key is the port, so this drops its encoders for every destination,
    // along with any SysEx message left unfinished in them.
    for (auto it = encoders.begin(); it != encoders.end();)
        it = it->first.first == reference ? encoders.erase(it) : std::next(it);
}

OSStatus MIDISequencerServer::connectSource(MIDIPortRef reference, const Port&,
                                            MIDIEndpointRef source) {
    snd_seq_port_subscribe_t* subscription;
    snd_seq_port_subscribe_alloca(&subscription);
    // Both references must already be in the tables, as operator[] would add an empty entry for an
    // unknown one. Once subscribed, the kernel delivers the source's events to this port by
    // itself.
    snd_seq_addr_t destination{uint8_t(ownClient), uint8_t(sequencerPorts[reference])};
    const Endpoint& endpoint = endpoints[source];
    snd_seq_addr_t sender = addressOf(endpoint.sequencerClient, endpoint.sequencerPort);
    snd_seq_port_subscribe_set_sender(subscription, &sender);
    snd_seq_port_subscribe_set_dest(subscription, &destination);
    std::lock_guard<std::mutex> guard(sequencerLock);
    int status = snd_seq_subscribe_port(sequencer, subscription);
    // ALSA answers -EBUSY when the subscription exists already, which is the state wanted here, so
    // it counts as success.
    return status < 0 && status != -EBUSY ? kMIDINotPermitted : noErr;
}

void MIDISequencerServer::disconnectSource(MIDIPortRef reference, const Port&,
                                           MIDIEndpointRef source) {
    auto endpoint = endpoints.find(source);
    auto port = sequencerPorts.find(reference);
    // The endpoint may have left the table before its connection ends; there is no address left to
    // unsubscribe then.
    if (endpoint == endpoints.end() || port == sequencerPorts.end())
        return;
    snd_seq_port_subscribe_t* subscription;
    snd_seq_port_subscribe_alloca(&subscription);
    snd_seq_addr_t destination{uint8_t(ownClient), uint8_t(port->second)};
    snd_seq_addr_t sender =
        addressOf(endpoint->second.sequencerClient, endpoint->second.sequencerPort);
    snd_seq_port_subscribe_set_sender(subscription, &sender);
    snd_seq_port_subscribe_set_dest(subscription, &destination);
    std::lock_guard<std::mutex> guard(sequencerLock);
    snd_seq_unsubscribe_port(sequencer, subscription);
}

//------------------------------------------------------------------------
// Sending
//------------------------------------------------------------------------

void MIDISequencerServer::sendPackets(MIDISequencerEncoder& encoder, int fromPort,
                                      const snd_seq_addr_t* destination,
                                      const MIDIPacketList* packetList) {
    auto emit = [&](const snd_seq_event_t& encoded) {
        // Copied because the encoder hands out a const event, and routing has to be filled in.
        snd_seq_event_t event = encoded;
        snd_seq_ev_set_source(&event, fromPort);
        // With a destination the event goes to that one address; without one it goes to whoever
        // has subscribed to fromPort, which is how a virtual source sends.
        if (destination)
            snd_seq_ev_set_dest(&event, destination->client, destination->port);
        else
            snd_seq_ev_set_subs(&event);
        // Direct events bypass the sequencer's queues. Packet time stamps are not looked at here,
        // so packets leave at once, in list order.
        snd_seq_ev_set_direct(&event);
        // The kernel's pool may be full for a moment while a device (or our
        // own reader) drains it: the sequencer is let go between attempts.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            {
                std::lock_guard<std::mutex> guard(sequencerLock);
                // Any result but -EAGAIN ends the attempts, an error included. With 1000 attempts
                // 1 ms apart, an event is given up after about a second. The inner block ends
                // before the sleep so that the lock is released for it.
                if (snd_seq_event_output_direct(sequencer, &event) != -EAGAIN)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    const MIDIPacket* packet = &packetList->packet[0];
    for (UInt32 i = 0; i < packetList->numPackets; ++i, packet = MIDIPacketNext(packet))
        encoder.encode(packet->data, MIDIPacketLength(packet), emit);
}

OSStatus MIDISequencerServer::send(MIDIPortRef port, MIDIEndpointRef destination,
                                   const MIDIPacketList* packetList) {
    if (!packetList)
        return kMIDIParamErr;
    std::lock_guard<std::mutex> guard(mutex);
    // The endpoint found below is used without a test for end(), so an unknown destination has to
    // be turned away here.
    if (OSStatus status = checkSend(port, destination))
        return status;
    auto endpoint = endpoints.find(destination);
    // One encoder for each pair of port and destination: a SysEx message spread over several calls
    // is then not mixed with bytes meant for another destination.
    auto& encoder = encoders[{port, destination}];
    if (!encoder)
        encoder = std::make_unique<MIDISequencerEncoder>();
    snd_seq_addr_t address =
        addressOf(endpoint->second.sequencerClient, endpoint->second.sequencerPort);
    sendPackets(*encoder, sequencerPorts[port], &address, packetList);
    return noErr;
}

OSStatus MIDISequencerServer::received(MIDIEndpointRef source, const MIDIPacketList* packetList) {
    if (!packetList)
        return kMIDIParamErr;
    std::lock_guard<std::mutex> guard(mutex);
    if (OSStatus status = checkReceived(source))
        return status;
    auto endpoint = endpoints.find(source);
    // Port 0 marks the encoder of a virtual source, kept until removingVirtualEndpoint erases it.
    auto& encoder = encoders[{0, source}];
    if (!encoder)
        encoder = std::make_unique<MIDISequencerEncoder>();
    sendPackets(*encoder, endpoint->second.sequencerPort, nullptr, packetList);
    return noErr;
}

//------------------------------------------------------------------------
// Reading
//------------------------------------------------------------------------

void MIDISequencerServer::readLoop() {
    std::vector<pollfd> descriptors;
    {
        std::lock_guard<std::mutex> guard(sequencerLock);
        int count = snd_seq_poll_descriptors_count(sequencer, POLLIN);
        descriptors.resize(size_t(count));
        snd_seq_poll_descriptors(sequencer, descriptors.data(), unsigned(count), POLLIN);
    }
    for (;;) {
        // Waits without a limit and without a lock, so others can send meanwhile. The result does
        // not matter: if nothing has arrived, the first input call below returns -EAGAIN and the
        // loop comes back here.
        poll(descriptors.data(), descriptors.size(), -1);
        // Events and the data of SysEx events are copied out before the
        // next input call reuses the library's buffer.
        std::vector<snd_seq_event_t> events;
        std::vector<std::vector<Byte>> data;
        {
            std::lock_guard<std::mutex> guard(sequencerLock);
            snd_seq_event_t* event = nullptr;
            int status;
            // -ENOSPC says that the input buffer overflowed and events were lost; those that
            // follow can still be read, so the loop goes on. Other errors, among them -EAGAIN for
            // no more input, end it.
            while ((status = snd_seq_event_input(sequencer, &event)) >= 0 || status == -ENOSPC) {
                if (!event)
                    continue;
                events.push_back(*event);
                const Byte* bytes = static_cast<const Byte*>(event->data.ext.ptr);
                bool variable = snd_seq_ev_is_variable(event) && bytes;
                // Events without variable data get an empty entry, which keeps data[i] matched
                // with events[i].
                data.emplace_back(variable ? std::vector<Byte>(bytes, bytes + event->data.ext.len)
                                           : std::vector<Byte>());
                event = nullptr;
            }
        }
        for (size_t i = 0; i < events.size(); ++i) {
            // The copied event still points into the library's buffer, so it is turned to the copy
            // of its data.
            if (snd_seq_ev_is_variable(&events[i]))
                events[i].data.ext.ptr = data[i].data();
            // sequencerLock has been released by now. handleEvent takes mutex, and a sender
            // holding mutex may be waiting for sequencerLock, so keeping it here could deadlock.
            handleEvent(events[i]);
        }
    }
}

// Sorts events into three kinds: system announcements, echoes sent by waitForDelivery, and MIDI
// for an input port or a virtual destination. It runs on the reader thread, so events are handled
// one after another in the order they were read.
void MIDISequencerServer::handleEvent(const snd_seq_event_t& event) {
    if (event.source.client == SND_SEQ_CLIENT_SYSTEM) {
        switch (event.type) {
            case SND_SEQ_EVENT_CLIENT_START:
            case SND_SEQ_EVENT_CLIENT_EXIT:
            case SND_SEQ_EVENT_CLIENT_CHANGE:
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_EXIT:
            case SND_SEQ_EVENT_PORT_CHANGE: {
                std::lock_guard<std::mutex> guard(mutex);
                // Many announcements change nothing in the table, such as those for ports without
                // subscription capabilities; clients are told just when the scan found a
                // difference.
                if (rescanPorts())
                    postSetupChanged();
                break;
            }
            default:
                break;
        }
        return;
    }
    if (event.type == SND_SEQ_EVENT_ECHO && event.source.client == ownClient) {
        std::lock_guard<std::mutex> guard(mutex);
        // Puts together the number that waitForDelivery split: halves 2 and 1 give 0x100000002.
        // Two waiting threads may send their echoes in the other order than they numbered them,
        // and the maximum keeps the value from going back.
        echoesSeen = std::max(
            echoesSeen, uint64_t(event.data.raw32.d[0]) | uint64_t(event.data.raw32.d[1]) << 32);
        runningEnded.notify_all();
        return;
    }
    MIDIPacketBuffer packets;
    // Decoded before mutex is taken. The packets carry the time at which the event is handled
    // here, not a time from the sender.
    if (!decoder.decode(event, AudioGetCurrentHostTime(), &packets))
        return;
    std::unique_lock<std::mutex> lock(mutex);
    for (const auto& port : sequencerPorts) {
        if (port.second != event.dest.port)
            continue;
        MIDIEndpointRef source = endpointAtAddress(event.source, true);
        // The IDs are gathered first because connections may change during a read procedure, which
        // would invalidate an iteration over them.
        std::vector<uint64_t> ids;
        for (const Connection& connection : connections) {
            if (connection.port == port.first && connection.source == source)
                ids.push_back(connection.id);
        }
        // The lock is let go during each call: look each connection up again.
        for (uint64_t id : ids) {
            const Connection* connection = findConnection(id);
            if (!connection)
                continue;
            const Port& receiver = ports[connection->port];
            // Describes the call in progress, with its connection, port, source and client, and
            // goes along to callReadProc.
            Running what;
            what.connection = id;
            what.port = connection->port;
            what.endpoint = source;
            what.client = receiver.client;
            callReadProc(lock, receiver.readProc, packets.list(), receiver.refCon,
                         connection->connRefCon, what);
        }
        // The port number belonged to an input port, so the event cannot be for a virtual
        // destination as well.
        return;
    }
    // No MIDI port has this number, so it may be a virtual destination, which is found under our
    // own client number.
    snd_seq_addr_t address{uint8_t(ownClient), event.dest.port};
    MIDIEndpointRef destination = endpointAtAddress(address, false);
    auto endpoint = endpoints.find(destination);
    // Without an owner there is no client to call, so the event is dropped.
    if (endpoint == endpoints.end() || !endpoint->second.owner)
        return;
    Running what;
    what.endpoint = destination;
    what.client = endpoint->second.owner;
    // There is no connection here, hence the null connection refCon and the default connection in
    // what.
    callReadProc(lock, endpoint->second.readProc, packets.list(), endpoint->second.refCon, nullptr,
                 what);
}

bool MIDISequencerServer::waitForDelivery(double seconds) {
    // An echo to ourselves comes back after every event that reached one of
    // our ports before it.
    uint64_t echo;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Numbered under mutex, so that each waiting thread gets a number of its own.
        echo = ++echoesSent;
    }
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    event.type = SND_SEQ_EVENT_ECHO;
    // The event carries 32-bit words, so the number travels in two halves, the low one first.
    event.data.raw32.d[0] = uint32_t(echo);
    event.data.raw32.d[1] = uint32_t(echo >> 32);
    // Sender and receiver are both the announcement port, so the echo takes the same way through
    // the reader thread as incoming MIDI.
    snd_seq_ev_set_source(&event, announcePort);
    snd_seq_ev_set_dest(&event, ownClient, announcePort);
    snd_seq_ev_set_direct(&event);
    {
        std::lock_guard<std::mutex> guard(sequencerLock);
        // There are no further attempts here: a full pool also returns false at once, without
        // waiting for the given time.
        if (snd_seq_event_output_direct(sequencer, &event) < 0)
            return false;
    }
    std::unique_lock<std::mutex> lock(mutex);
    // The wait releases mutex, which handleEvent needs to record the echo. Seeing the echo is not
    // enough: no read procedure may be running either. A higher number than our own also counts,
    // since another thread's later echo may be recorded before this one wakes. Returns false if
    // the time runs out first.
    return runningEnded.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return echoesSeen >= echo && !running.active; });
}
