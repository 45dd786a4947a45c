#include "coremidi/midiinprocessserver.h"

#include <chrono>
#include <random>

MIDIInProcessServer::MIDIInProcessServer() = default;

// The server lives as long as the process (see MIDIServer::current), and so
// does its delivery thread.
MIDIInProcessServer::~MIDIInProcessServer() = default;

//------------------------------------------------------------------------
// Endpoints
//------------------------------------------------------------------------

SInt32 MIDIInProcessServer::freshUniqueID() const {
    static std::mt19937 generator{std::random_device{}()};
    for (;;) {
        SInt32 id = SInt32(generator());
        if (id == 0)
            continue;
        bool taken = false;
        for (const auto& entry : endpoints) taken = taken || entry.second.uniqueID == id;
        if (!taken)
            return id;
    }
}

OSStatus MIDIInProcessServer::endpointCreate(MIDIClientRef client, CFStringRef name, bool source,
                                             MIDIReadProc readProc, void* refCon,
                                             MIDIEndpointRef* outEndpoint) {
    if (!outEndpoint)
        return kMIDIParamErr;
    *outEndpoint = 0;
    std::lock_guard<std::mutex> guard(mutex);
    if (!clients.count(client))
        return kMIDIInvalidClient;
    Endpoint endpoint;
    endpoint.client = client;
    endpoint.source = source;
    endpoint.name = textOf(name);
    endpoint.uniqueID = freshUniqueID();
    endpoint.readProc = readProc;
    endpoint.refCon = refCon;
    MIDIEndpointRef reference = newReference();
    endpoints[reference] = endpoint;
    *outEndpoint = reference;
    postSetupChanged();
    return noErr;
}

OSStatus MIDIInProcessServer::sourceCreate(MIDIClientRef client, CFStringRef name,
                                           MIDIEndpointRef* outSource) {
    return endpointCreate(client, name, true, nullptr, nullptr, outSource);
}

OSStatus MIDIInProcessServer::destinationCreate(MIDIClientRef client, CFStringRef name,
                                                MIDIReadProc readProc, void* refCon,
                                                MIDIEndpointRef* outDestination) {
    return endpointCreate(client, name, false, readProc, refCon, outDestination);
}

OSStatus MIDIInProcessServer::endpointDispose(MIDIEndpointRef reference) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!endpoints.count(reference))
        return kMIDIUnknownEndpoint;
    removeConnections([reference](const Connection& c) { return c.source == reference; });
    endpoints.erase(reference);
    postSetupChanged();
    waitWhileRunning(lock, [reference](const Running& r) { return r.endpoint == reference; });
    return noErr;
}

void MIDIInProcessServer::disposeEndpointsOf(MIDIClientRef client) {
    bool any = false;
    for (auto it = endpoints.begin(); it != endpoints.end();) {
        if (it->second.client != client) {
            ++it;
            continue;
        }
        MIDIEndpointRef reference = it->first;
        removeConnections([reference](const Connection& c) { return c.source == reference; });
        it = endpoints.erase(it);
        any = true;
    }
    if (any)
        postSetupChanged();
}

bool MIDIInProcessServer::isSource(MIDIEndpointRef reference) {
    auto found = endpoints.find(reference);
    return found != endpoints.end() && found->second.source;
}

ItemCount MIDIInProcessServer::numberOfEndpoints(bool sources) {
    std::lock_guard<std::mutex> guard(mutex);
    ItemCount count = 0;
    for (const auto& entry : endpoints) count += entry.second.source == sources ? 1 : 0;
    return count;
}

MIDIEndpointRef MIDIInProcessServer::endpointAt(bool sources, ItemCount index) {
    std::lock_guard<std::mutex> guard(mutex);
    for (const auto& entry : endpoints) {
        if (entry.second.source != sources)
            continue;
        if (index == 0)
            return entry.first;
        --index;
    }
    return 0;
}

OSStatus MIDIInProcessServer::endpointProperty(MIDIEndpointRef reference, Property property,
                                               std::string* text, SInt32* number) {
    auto found = endpoints.find(reference);
    if (found == endpoints.end())
        return kMIDIObjectNotFound;
    if (property == Property::kUniqueID && number)
        *number = found->second.uniqueID;
    else if (text && property != Property::kUniqueID)
        *text = found->second.name;
    else
        return kMIDIWrongPropertyType;
    return noErr;
}

OSStatus MIDIInProcessServer::setEndpointProperty(MIDIEndpointRef reference, Property property,
                                                  const std::string* text, const SInt32* number) {
    auto found = endpoints.find(reference);
    if (found == endpoints.end())
        return kMIDIObjectNotFound;
    if (property == Property::kUniqueID && number) {
        if (found->second.uniqueID == *number)
            return noErr;
        for (const auto& entry : endpoints) {
            if (entry.second.uniqueID == *number)
                return kMIDIIDNotUnique;
        }
        found->second.uniqueID = *number;
    } else if (property == Property::kName && text) {
        if (found->second.name == *text)
            return noErr;
        found->second.name = *text;
    } else {
        return kMIDIWrongPropertyType;
    }
    postSetupChanged();
    return noErr;
}

//------------------------------------------------------------------------
// Sending and delivery
//------------------------------------------------------------------------

OSStatus MIDIInProcessServer::send(MIDIPortRef port, MIDIEndpointRef destination,
                                   const MIDIPacketList* packetList) {
    if (!packetList)
        return kMIDIParamErr;
    std::vector<MIDIPacketBuffer> lists = copyForDelivery(packetList);
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = ports.find(port);
        if (found == ports.end() || found->second.input)
            return kMIDIInvalidPort;
        auto endpoint = endpoints.find(destination);
        if (endpoint == endpoints.end())
            return kMIDIUnknownEndpoint;
        if (endpoint->second.source)
            return kMIDIWrongEndpointType;
        for (MIDIPacketBuffer& list : lists) deliveries.push_back(Delivery{0, destination, list});
    }
    enqueue(std::move(deliveries));
    return noErr;
}

OSStatus MIDIInProcessServer::received(MIDIEndpointRef source, const MIDIPacketList* packetList) {
    if (!packetList)
        return kMIDIParamErr;
    std::vector<MIDIPacketBuffer> lists = copyForDelivery(packetList);
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto endpoint = endpoints.find(source);
        if (endpoint == endpoints.end())
            return kMIDIUnknownEndpoint;
        if (!endpoint->second.source)
            return kMIDIWrongEndpointType;
        for (const Connection& connection : connections) {
            if (connection.source != source)
                continue;
            for (MIDIPacketBuffer& list : lists)
                deliveries.push_back(Delivery{connection.id, 0, list});
        }
    }
    enqueue(std::move(deliveries));
    return noErr;
}

void MIDIInProcessServer::enqueue(std::vector<Delivery>&& deliveries) {
    if (deliveries.empty())
        return;
    std::lock_guard<std::mutex> guard(mutex);
    // Lists sent one after another arrive in the order they were sent: one
    // queue, one thread.
    for (Delivery& delivery : deliveries) queue.push_back(std::move(delivery));
    if (!threadStarted) {
        threadStarted = true;
        std::thread(&MIDIInProcessServer::deliverLoop, this).detach();
    }
    queued.notify_all();
}

void MIDIInProcessServer::deliverLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        queued.wait(lock, [this] { return !queue.empty(); });
        Delivery delivery = std::move(queue.front());
        queue.pop_front();
        if (delivery.connection) {
            // A connection that ended meanwhile gets nothing more.
            const Connection* connection = findConnection(delivery.connection);
            if (connection) {
                const Port& port = ports[connection->port];
                Running what;
                what.connection = connection->id;
                what.port = connection->port;
                what.endpoint = connection->source;
                what.client = port.client;
                callReadProc(lock, port.readProc, delivery.packets.list(), port.refCon,
                             connection->connRefCon, what);
            }
        } else {
            auto endpoint = endpoints.find(delivery.destination);
            if (endpoint != endpoints.end()) {
                Running what;
                what.endpoint = delivery.destination;
                what.client = endpoint->second.client;
                callReadProc(lock, endpoint->second.readProc, delivery.packets.list(),
                             endpoint->second.refCon, nullptr, what);
            }
        }
        if (queue.empty())
            runningEnded.notify_all();
    }
}

bool MIDIInProcessServer::waitForDelivery(double seconds) {
    std::unique_lock<std::mutex> lock(mutex);
    return runningEnded.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [this] { return queue.empty() && !running.active; });
}
