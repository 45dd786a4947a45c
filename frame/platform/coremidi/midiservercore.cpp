/*
 * Keeps the tables of clients, ports, endpoints and connections behind one mutex, and calls the
 * virtual hooks so that a concrete server can mirror each change. Changes to endpoints queue a
 * block on the run loop of each client with a notify procedure, and that block calls the
 * procedure. User callbacks run with the mutex released but are recorded in running or notifying,
 * and the dispose and disconnect calls wait on these records before they return. The mutex is not
 * recursive, so hooks, which run while it is held, must not call the public methods that lock it.
 */
#include "coremidi/midiservercore.h"

#include <algorithm>

#include "coremidi/midifaults.h"
#include "coremidi/midipacketbuffer.h"

MIDIServerCore::MIDIServerCore() = default;

// Clients that were never disposed still hold the run loop reference taken in clientCreate, so it
// is given back here.
MIDIServerCore::~MIDIServerCore() {
    for (auto& entry : clients) {
        if (entry.second.loop)
            CFRelease(entry.second.loop);
    }
}

// Compares the text and not the pointer, so a caller's own string with the same characters names
// the same property.
MIDIServerCore::Property MIDIServerCore::propertyOf(MIDIPropertyID property) {
    std::string text = textOf(property);
    if (text == "name")
        return Property::kName;
    if (text == "displayName")
        return Property::kDisplayName;
    if (text == "uniqueID")
        return Property::kUniqueID;
    return Property::kUnknown;
}

// Counts up before answering, so the first reference is 1 and 0 stays free to mean no object. The
// mutex must be held, as the counter has no protection of its own.
MIDIObjectRef MIDIServerCore::newReference() {
    // References of the two kinds of server never meet, but a stale one must
    // not name a new object: they only grow.
    return ++lastReference;
}

//------------------------------------------------------------------------
// Clients and notifications
//------------------------------------------------------------------------

OSStatus MIDIServerCore::clientCreate(CFStringRef name, MIDINotifyProc notifyProc, void* refCon,
                                      MIDIClientRef* outClient) {
    if (!outClient)
        return kMIDIParamErr;
    *outClient = 0;
    // Comes before the server is opened, so a failure taken here leaves neither an open server nor
    // a client behind.
    if (OSStatus failure = MIDIFaults::takeClientCreateFailure())
        return failure;
    std::lock_guard<std::mutex> guard(mutex);
    if (!opened) {
        if (OSStatus status = openServer())
            return status;
        // Set only after openServer succeeds, so a failed opening is tried again by the next
        // clientCreate.
        opened = true;
    }
    MIDIClientRef reference = newReference();
    Client& client = clients[reference];
    client.name = textOf(name);
    client.notifyProc = notifyProc;
    client.refCon = refCon;
    // Notifications will run on the loop of the thread that creates the client.
    // CFRunLoopGetCurrent gives no ownership, hence the retain that keeps the loop valid for later
    // posts.
    client.loop = CFRunLoopGetCurrent();
    CFRetain(client.loop);
    *outClient = reference;
    return noErr;
}

// Takes down the ports, then the virtual endpoints, then the client itself, all in one hold of the
// mutex, and only then waits for callbacks still running. The wait releases the mutex, so no
// iterator from before it may be used after it.
OSStatus MIDIServerCore::clientDispose(MIDIClientRef reference) {
    std::unique_lock<std::mutex> lock(mutex);
    auto found = clients.find(reference);
    if (found == clients.end())
        return kMIDIInvalidClient;
    // The references are collected first because erasing from ports inside a range loop over it
    // would invalidate the loop's iterator.
    std::vector<MIDIPortRef> owned;
    for (auto& entry : ports) {
        if (entry.second.client == reference)
            owned.push_back(entry.first);
    }
    for (MIDIPortRef port : owned) {
        // Copied because portDisposed is called after the entry is erased. The connections go
        // before the port, since removeConnections calls disconnectSource only while it can still
        // find the port.
        Port gone = ports[port];
        removeConnections([port](const Connection& c) { return c.port == port; });
        ports.erase(port);
        portDisposed(port, gone);
    }
    std::vector<MIDIEndpointRef> ownEndpoints;
    for (auto it = endpoints.begin(); it != endpoints.end();) {
        // Taken before the removal: erasing from a map invalidates the iterator of the erased
        // entry only, so next stays good.
        auto next = std::next(it);
        if (it->second.owner == reference) {
            ownEndpoints.push_back(it->first);
            removeVirtualEndpoint(it);
        }
        it = next;
    }
    // One post covers all the endpoints removed above. The client being disposed is still in the
    // table and may get a block queued too; deliverNotification will not find it and does nothing.
    if (!ownEndpoints.empty())
        postSetupChanged();
    CFRunLoopRef loop = found->second.loop;
    clients.erase(found);
    // As for a single endpoint: what its endpoints were delivering to other
    // clients' ports ends before the client's disposal does.
    waitWhileRunning(lock, [&](const Running& r) {
        // The first test catches a callback marked with this client, such as its own notification.
        // The second catches a delivery for one of the removed endpoints, even when the port that
        // receives it belongs to another client.
        return r.client == reference || std::find(ownEndpoints.begin(), ownEndpoints.end(),
                                                  r.endpoint) != ownEndpoints.end();
    });
    lock.unlock();
    if (loop)
        CFRelease(loop);
    return noErr;
}

// Several changes before the loop gets to run merge into one notification: the first sets pending
// and the later ones skip this client. The block captures the reference and not the Client,
// because the entry may be erased before the block runs.
void MIDIServerCore::postSetupChanged() {
    for (auto& entry : clients) {
        Client& client = entry.second;
        if (!client.notifyProc || client.pending || !client.loop)
            continue;
        client.pending = true;
        MIDIClientRef reference = entry.first;
        CFRunLoopPerformBlock(client.loop, kCFRunLoopDefaultMode,
                              [this, reference] { deliverNotification(reference); });
    }
}

void MIDIServerCore::deliverNotification(MIDIClientRef reference) {
    std::unique_lock<std::mutex> lock(mutex);
    auto found = clients.find(reference);
    if (found == clients.end() || !found->second.pending)
        return;
    // Cleared before the procedure runs, so a change made during the call queues a new
    // notification and is not lost.
    found->second.pending = false;
    // The procedure and its refCon are copied while the mutex is held; after the unlock another
    // thread may erase the client's entry.
    MIDINotifyProc proc = found->second.notifyProc;
    void* refCon = found->second.refCon;
    // Marked with the client only; connection, port and endpoint stay 0. A clientDispose on
    // another thread therefore waits for this call, while one made from inside the procedure does
    // not.
    notifying = Running{true, std::this_thread::get_id(), 0, 0, 0, reference};
    lock.unlock();
    MIDINotification message{kMIDIMsgSetupChanged, sizeof(MIDINotification)};
    proc(&message, refCon);
    lock.lock();
    notifying = Running();
    runningEnded.notify_all();
}

//------------------------------------------------------------------------
// Ports and connections
//------------------------------------------------------------------------

OSStatus MIDIServerCore::inputPortCreate(MIDIClientRef client, CFStringRef name,
                                         MIDIReadProc readProc, void* refCon,
                                         MIDIPortRef* outPort) {
    return portCreate(client, name, true, readProc, refCon, outPort);
}

OSStatus MIDIServerCore::outputPortCreate(MIDIClientRef client, CFStringRef name,
                                          MIDIPortRef* outPort) {
    return portCreate(client, name, false, nullptr, nullptr, outPort);
}

OSStatus MIDIServerCore::portCreate(MIDIClientRef client, CFStringRef name, bool input,
                                    MIDIReadProc readProc, void* refCon, MIDIPortRef* outPort) {
    // The out parameter is zeroed before the other checks, so each later failure leaves the caller
    // with 0 and not with an old reference.
    if (!outPort)
        return kMIDIParamErr;
    *outPort = 0;
    std::lock_guard<std::mutex> guard(mutex);
    if (!clients.count(client))
        return kMIDIInvalidClient;
    Port port;
    port.client = client;
    port.input = input;
    port.name = textOf(name);
    port.readProc = readProc;
    port.refCon = refCon;
    MIDIPortRef reference = newReference();
    // The hook runs before the port enters the table, so nothing has to be undone here when it
    // fails. It gets the port by reference, and what it changes there is stored below.
    if (OSStatus status = portCreated(reference, port))
        return status;
    ports[reference] = port;
    *outPort = reference;
    return noErr;
}

// Once this returns, no read procedure marked with this port is running, unless the call came from
// within that procedure. The connections are removed first, while disconnectSource can still be
// given the port.
OSStatus MIDIServerCore::portDispose(MIDIPortRef reference) {
    std::unique_lock<std::mutex> lock(mutex);
    auto found = ports.find(reference);
    if (found == ports.end())
        return kMIDIInvalidPort;
    removeConnections([reference](const Connection& c) { return c.port == reference; });
    Port gone = found->second;
    ports.erase(found);
    portDisposed(reference, gone);
    waitWhileRunning(lock, [reference](const Running& r) { return r.port == reference; });
    return noErr;
}

OSStatus MIDIServerCore::portConnectSource(MIDIPortRef reference, MIDIEndpointRef source,
                                           void* connRefCon) {
    std::lock_guard<std::mutex> guard(mutex);
    auto found = ports.find(reference);
    if (found == ports.end() || !found->second.input)
        return kMIDIInvalidPort;
    if (!isSource(source))
        return kMIDIUnknownEndpoint;
    if (OSStatus failure = MIDIFaults::takeConnectFailure())
        return failure;
    // Keeps at most one connection for each pair of port and source. A repeated connect keeps the
    // id and does not call the connectSource hook again.
    for (Connection& connection : connections) {
        if (connection.port == reference && connection.source == source) {
            connection.connRefCon = connRefCon;
            return noErr;
        }
    }
    if (OSStatus status = connectSource(reference, found->second, source))
        return status;
    // Recorded only after the hook has succeeded. Ids grow and are not reused, so an id kept from
    // an ended connection cannot match a later one in findConnection.
    connections.push_back(Connection{++lastConnection, reference, source, connRefCon});
    return noErr;
}

OSStatus MIDIServerCore::portDisconnectSource(MIDIPortRef reference, MIDIEndpointRef source) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!ports.count(reference))
        return kMIDIInvalidPort;
    std::vector<uint64_t> gone = removeConnections(
        [&](const Connection& c) { return c.port == reference && c.source == source; });
    // A connection that the source's disposal ended on another thread may
    // still be delivering: the caller frees what its read procedure uses once
    // this returns, so it waits for that delivery too.
    waitWhileRunning(lock,
                     [&](const Running& r) { return r.port == reference && r.endpoint == source; });
    // The wait above happens even when nothing was removed, so kMIDINoConnection also means that
    // no delivery for this pair is left running on another thread.
    return gone.empty() ? kMIDINoConnection : noErr;
}

std::vector<uint64_t> MIDIServerCore::removeConnections(
    const std::function<bool(const Connection&)>& match) {
    std::vector<uint64_t> gone;
    // Goes from the back so that an erase moves only entries already checked. With four
    // connections and a match at index 2, the one at 3 moves to 2 and the loop goes on with 1.
    for (size_t i = connections.size(); i-- > 0;) {
        if (!match(connections[i]))
            continue;
        // A copy, since the erase overwrites or destroys the element and its id, port and source
        // are needed afterwards.
        Connection connection = connections[i];
        connections.erase(connections.begin() + ptrdiff_t(i));
        gone.push_back(connection.id);
        auto port = ports.find(connection.port);
        if (port != ports.end())
            disconnectSource(connection.port, port->second, connection.source);
    }
    return gone;
}

// The pointer goes into the vector, so it holds only until connections changes and must not be
// kept once the mutex is released.
const MIDIServerCore::Connection* MIDIServerCore::findConnection(uint64_t id) const {
    for (const Connection& connection : connections) {
        if (connection.id == id)
            return &connection;
    }
    return nullptr;
}

//------------------------------------------------------------------------
// Running read procedures
//------------------------------------------------------------------------

void MIDIServerCore::waitWhileRunning(std::unique_lock<std::mutex>& lock,
                                      const std::function<bool(const Running&)>& matches) {
    // What runs on the calling thread counts as over. Otherwise a read procedure that disposes its
    // own port would wait for itself to return and never wake.
    auto over = [&](const Running& what) {
        return !what.active || what.thread == std::this_thread::get_id() || !matches(what);
    };
    // The condition is tested again after each wake, with the mutex held. While it sleeps the
    // mutex is free, so the tables may have changed by the time this returns.
    runningEnded.wait(lock, [&] { return over(running) && over(notifying); });
}

// There is one running slot, so only one thread may deliver at a time. Because the lock is let go
// during the call, the procedure may use the public methods, and the caller must look up again
// whatever it held from the tables.
void MIDIServerCore::callReadProc(std::unique_lock<std::mutex>& lock, MIDIReadProc readProc,
                                  const MIDIPacketList* packetList, void* refCon, void* connRefCon,
                                  const Running& what) {
    if (!readProc)
        return;
    running = what;
    // These two fields are set here whatever what holds, so a caller needs to fill in only the
    // references.
    running.active = true;
    running.thread = std::this_thread::get_id();
    lock.unlock();
    readProc(packetList, refCon, connRefCon);
    lock.lock();
    // Cleared with the mutex held again, so a waiter cannot test the old record and then miss the
    // wake-up.
    running = Running();
    runningEnded.notify_all();
}

//------------------------------------------------------------------------
// Endpoints
//------------------------------------------------------------------------

std::string MIDIServerCore::displayNameFor(const std::string& deviceName,
                                           const std::string& endpointName) {
    // For the device "Synth", the endpoint "Port 1" is shown as "Synth Port 1", while "Synth Port
    // 1" stays as it is and does not become "Synth Synth Port 1".
    if (deviceName.empty() || endpointName.compare(0, deviceName.size(), deviceName) == 0)
        return endpointName;
    return deviceName + " " + endpointName;
}

bool MIDIServerCore::isSource(MIDIEndpointRef reference) const {
    auto found = endpoints.find(reference);
    return found != endpoints.end() && found->second.source;
}

OSStatus MIDIServerCore::checkSend(MIDIPortRef port, MIDIEndpointRef destination) const {
    auto found = ports.find(port);
    if (found == ports.end() || found->second.input)
        return kMIDIInvalidPort;
    auto endpoint = endpoints.find(destination);
    if (endpoint == endpoints.end())
        return kMIDIUnknownEndpoint;
    return endpoint->second.source ? kMIDIWrongEndpointType : noErr;
}

// An owner of 0 marks an endpoint that none of this process's clients made; such a source is
// refused with kMIDIWrongEndpointType.
OSStatus MIDIServerCore::checkReceived(MIDIEndpointRef source) const {
    auto endpoint = endpoints.find(source);
    if (endpoint == endpoints.end())
        return kMIDIUnknownEndpoint;
    return endpoint->second.source && endpoint->second.owner ? noErr : kMIDIWrongEndpointType;
}

ItemCount MIDIServerCore::numberOfEndpoints(bool sources) {
    std::lock_guard<std::mutex> guard(mutex);
    ItemCount count = 0;
    for (const auto& entry : endpoints) count += entry.second.source == sources ? 1 : 0;
    return count;
}

// Walks the map in ascending order of reference. With sources 3 and 5 and destination 4, index 1
// among the sources gives 5. The mutex is released between calls, so an index may name another
// endpoint after a setup change.
MIDIEndpointRef MIDIServerCore::endpointAt(bool sources, ItemCount index) {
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

OSStatus MIDIServerCore::endpointCreate(MIDIClientRef client, CFStringRef name, bool source,
                                        MIDIReadProc readProc, void* refCon,
                                        MIDIEndpointRef* outEndpoint) {
    if (!outEndpoint)
        return kMIDIParamErr;
    *outEndpoint = 0;
    std::lock_guard<std::mutex> guard(mutex);
    if (!clients.count(client))
        return kMIDIInvalidClient;
    Endpoint endpoint;
    endpoint.source = source;
    endpoint.name = textOf(name);
    endpoint.owner = client;
    MIDIEndpointRef reference = 0;
    if (OSStatus status = addVirtualEndpoint(endpoint, &reference))
        return status;
    // The hook has already put the entry into endpoints under this reference. The owner and the
    // read procedure are filled in before the mutex is released, so no other thread that takes the
    // mutex sees the entry without them.
    Endpoint& made = endpoints[reference];
    made.owner = client;
    made.readProc = readProc;
    made.refCon = refCon;
    postSetupChanged();
    *outEndpoint = reference;
    return noErr;
}

OSStatus MIDIServerCore::sourceCreate(MIDIClientRef client, CFStringRef name,
                                      MIDIEndpointRef* outSource) {
    return endpointCreate(client, name, true, nullptr, nullptr, outSource);
}

OSStatus MIDIServerCore::destinationCreate(MIDIClientRef client, CFStringRef name,
                                           MIDIReadProc readProc, void* refCon,
                                           MIDIEndpointRef* outDestination) {
    return endpointCreate(client, name, false, readProc, refCon, outDestination);
}

// The order matters: the connections and the hook need the endpoint still in the table, so the
// erase comes last. The iterator is invalid afterwards.
void MIDIServerCore::removeVirtualEndpoint(std::map<MIDIEndpointRef, Endpoint>::iterator it) {
    MIDIEndpointRef reference = it->first;
    removeConnections([reference](const Connection& c) { return c.source == reference; });
    removingVirtualEndpoint(reference, it->second);
    endpoints.erase(it);
}

OSStatus MIDIServerCore::endpointDispose(MIDIEndpointRef reference) {
    std::unique_lock<std::mutex> lock(mutex);
    auto found = endpoints.find(reference);
    if (found == endpoints.end())
        return kMIDIUnknownEndpoint;
    // Only virtual endpoints can be disposed by a caller; the others have no owner.
    if (!found->second.owner)
        return kMIDINotPermitted;
    removeVirtualEndpoint(found);
    postSetupChanged();
    waitWhileRunning(lock, [reference](const Running& r) { return r.endpoint == reference; });
    return noErr;
}

// Callers pass a pointer only for the type they want and null for the other, so asking for a
// property as the wrong type ends in kMIDIWrongPropertyType.
OSStatus MIDIServerCore::endpointProperty(const Endpoint& endpoint, Property property,
                                          std::string* text, SInt32* number) const {
    if (property == Property::kUniqueID && number)
        *number = endpoint.uniqueID;
    else if (property == Property::kName && text)
        *text = endpoint.name;
    else if (property == Property::kDisplayName && text)
        *text = displayNameFor(endpoint.deviceName, endpoint.name);
    else
        return kMIDIWrongPropertyType;
    return noErr;
}

//------------------------------------------------------------------------
// Properties
//------------------------------------------------------------------------

OSStatus MIDIServerCore::getStringProperty(MIDIObjectRef object, MIDIPropertyID property,
                                           CFStringRef* outValue) {
    if (!outValue)
        return kMIDIParamErr;
    *outValue = nullptr;
    Property which = propertyOf(property);
    std::string text;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The property is judged before the object, so an unknown property on an unknown object
        // gives kMIDIUnknownProperty and not kMIDIObjectNotFound.
        if (which == Property::kUnknown)
            return kMIDIUnknownProperty;
        if (which == Property::kUniqueID)
            return kMIDIWrongPropertyType;
        auto client = clients.find(object);
        auto port = ports.find(object);
        auto endpoint = endpoints.find(object);
        // Clients and ports have no device, so their display name is simply their name.
        if (client != clients.end())
            text = client->second.name;
        else if (port != ports.end())
            text = port->second.name;
        else if (endpoint != endpoints.end())
            endpointProperty(endpoint->second, which, &text, nullptr);
        else
            return kMIDIObjectNotFound;
    }
    *outValue = newString(text);
    return noErr;
}

OSStatus MIDIServerCore::setStringProperty(MIDIObjectRef object, MIDIPropertyID property,
                                           CFStringRef value) {
    Property which = propertyOf(property);
    if (!value)
        return kMIDIParamErr;
    std::string text = textOf(value);
    std::lock_guard<std::mutex> guard(mutex);
    if (which == Property::kUnknown)
        return kMIDIUnknownProperty;
    // Only the name can be set as text: the display name is derived from the device's and the
    // endpoint's names, and the unique ID is a number.
    if (which != Property::kName)
        return which == Property::kUniqueID ? kMIDIWrongPropertyType : kMIDINotPermitted;
    auto client = clients.find(object);
    auto port = ports.find(object);
    auto endpoint = endpoints.find(object);
    if (client != clients.end()) {
        client->second.name = text;
    } else if (port != ports.end()) {
        port->second.name = text;
    } else if (endpoint != endpoints.end()) {
        if (!endpoint->second.owner)
            return kMIDINotPermitted;
        // Setting the same name again reaches neither the hook nor the clients.
        if (endpoint->second.name == text)
            return noErr;
        // The hook sees the endpoint with its old name and gets the new one separately. If it
        // fails, the stored name stays unchanged and nobody is notified.
        if (OSStatus status = renameVirtualEndpoint(object, endpoint->second, text))
            return status;
        endpoint->second.name = text;
        postSetupChanged();
    } else {
        return kMIDIObjectNotFound;
    }
    return noErr;
}

OSStatus MIDIServerCore::getIntegerProperty(MIDIObjectRef object, MIDIPropertyID property,
                                            SInt32* outValue) {
    if (!outValue)
        return kMIDIParamErr;
    Property which = propertyOf(property);
    std::lock_guard<std::mutex> guard(mutex);
    if (which == Property::kUnknown)
        return kMIDIUnknownProperty;
    if (which != Property::kUniqueID)
        return kMIDIWrongPropertyType;
    // Only endpoints carry a unique ID. A client or port that exists gives kMIDIUnknownProperty,
    // and a reference found nowhere gives kMIDIObjectNotFound.
    auto endpoint = endpoints.find(object);
    if (endpoint == endpoints.end())
        return clients.count(object) || ports.count(object) ? kMIDIUnknownProperty
                                                            : kMIDIObjectNotFound;
    return endpointProperty(endpoint->second, which, nullptr, outValue);
}

OSStatus MIDIServerCore::setIntegerProperty(MIDIObjectRef object, MIDIPropertyID property,
                                            SInt32 value) {
    Property which = propertyOf(property);
    std::lock_guard<std::mutex> guard(mutex);
    if (which == Property::kUnknown)
        return kMIDIUnknownProperty;
    if (which != Property::kUniqueID)
        return kMIDIWrongPropertyType;
    auto endpoint = endpoints.find(object);
    if (endpoint == endpoints.end())
        return clients.count(object) || ports.count(object) ? kMIDIUnknownProperty
                                                            : kMIDIObjectNotFound;
    if (!endpoint->second.owner)
        return kMIDINotPermitted;
    // Returns before the scan below, which would otherwise find this endpoint's own ID and report
    // it as taken.
    if (endpoint->second.uniqueID == value)
        return noErr;
    // Sources and destinations share one range of IDs, so a destination cannot take the ID of a
    // source either.
    for (const auto& entry : endpoints) {
        if (entry.second.uniqueID == value)
            return kMIDIIDNotUnique;
    }
    endpoint->second.uniqueID = value;
    postSetupChanged();
    return noErr;
}
