/*
 * Delivers packet lists to read procedures inside the process, on a single background thread. send
 * and received copy the caller's packets, check the references under mutex and hand the copies to
 * enqueue, which starts the thread at the first delivery. deliverLoop takes them from the queue in
 * order and looks up the receiver again, since it may have gone since the sending. waitForDelivery
 * lets a caller wait until that work is finished.
 */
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
    // Shared by all calls and advanced without a lock here; the caller has to hold mutex, which
    // guards endpoints too. IDs may be negative, but never 0 or one already in use.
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

OSStatus MIDIInProcessServer::addVirtualEndpoint(const Endpoint& endpoint,
                                                 MIDIEndpointRef* outEndpoint) {
    MIDIEndpointRef reference = newReference();
    Endpoint& made = endpoints[reference];
    made = endpoint;
    // Replaces whatever ID the copied endpoint brought along.
    made.uniqueID = freshUniqueID();
    *outEndpoint = reference;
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
        // The block ends before enqueue, which locks the same mutex; std::mutex must not be locked
        // twice by one thread.
        std::lock_guard<std::mutex> guard(mutex);
        if (OSStatus status = checkSend(port, destination))
            return status;
        // Connection 0 marks a delivery straight to a destination; deliverLoop branches on it.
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
        if (OSStatus status = checkReceived(source))
            return status;
        // Each matching connection gets its own copy of every list: two connections and three
        // lists make six deliveries. With no connection, nothing is queued and the answer is still
        // noErr.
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
    // Tested and set under mutex, so two senders cannot start two threads, which would break the
    // order. The detached thread uses this object without end, so the object must never be
    // destroyed after it has started.
    if (!threadStarted) {
        threadStarted = true;
        std::thread(&MIDIInProcessServer::deliverLoop, this).detach();
    }
    queued.notify_all();
}

void MIDIInProcessServer::deliverLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // Waiting releases mutex, so senders can add to the queue; it is held again when the wait
        // returns.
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
            // A destination removed since the sending is no longer found, and its delivery is
            // dropped.
            auto endpoint = endpoints.find(delivery.destination);
            if (endpoint != endpoints.end()) {
                Running what;
                what.endpoint = delivery.destination;
                what.client = endpoint->second.owner;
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
    // The queue is emptied before the last read procedure is called, so running.active has to be
    // checked as well. Answers true at once when idle, and false when the time runs out first.
    return runningEnded.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [this] { return queue.empty() && !running.active; });
}
