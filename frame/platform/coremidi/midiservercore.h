// What both servers share: clients with their notifications, ports and their
// connections to sources, and the bookkeeping of the read procedure running
// on the server's delivering thread, so that disconnecting and disposing wait
// for it.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corefoundation/cfrunloop.h"
#include "coremidi/midiserver.h"

class MIDIServerCore : public MIDIServer {
public:
    MIDIServerCore();
    ~MIDIServerCore() override;

    OSStatus clientCreate(CFStringRef name, MIDINotifyProc notifyProc, void* refCon,
                          MIDIClientRef* outClient) override;
    OSStatus clientDispose(MIDIClientRef client) override;
    OSStatus inputPortCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc,
                             void* refCon, MIDIPortRef* outPort) override;
    OSStatus outputPortCreate(MIDIClientRef client, CFStringRef name,
                              MIDIPortRef* outPort) override;
    OSStatus portDispose(MIDIPortRef port) override;
    OSStatus portConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon) override;
    OSStatus portDisconnectSource(MIDIPortRef port, MIDIEndpointRef source) override;
    OSStatus getStringProperty(MIDIObjectRef object, MIDIPropertyID property,
                               CFStringRef* outValue) override;
    OSStatus setStringProperty(MIDIObjectRef object, MIDIPropertyID property,
                               CFStringRef value) override;
    OSStatus getIntegerProperty(MIDIObjectRef object, MIDIPropertyID property,
                                SInt32* outValue) override;
    OSStatus setIntegerProperty(MIDIObjectRef object, MIDIPropertyID property,
                                SInt32 value) override;
    OSStatus sourceCreate(MIDIClientRef client, CFStringRef name,
                          MIDIEndpointRef* outSource) override;
    OSStatus destinationCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc,
                               void* refCon, MIDIEndpointRef* outDestination) override;
    OSStatus endpointDispose(MIDIEndpointRef endpoint) override;
    ItemCount numberOfEndpoints(bool sources) override;
    MIDIEndpointRef endpointAt(bool sources, ItemCount index) override;

    // The name shown for an endpoint: its own, after its device's name
    // unless it starts with it.
    static std::string displayNameFor(const std::string& deviceName,
                                      const std::string& endpointName);

protected:
    struct Client {
        std::string name;
        MIDINotifyProc notifyProc = nullptr;
        void* refCon = nullptr;
        CFRunLoopRef loop = nullptr;  // retained
        bool pending = false;         // a setup change waits on the loop
    };
    struct Port {
        MIDIClientRef client = 0;
        bool input = false;
        std::string name;
        MIDIReadProc readProc = nullptr;
        void* refCon = nullptr;
    };
    // A source or a destination.
    struct Endpoint {
        bool source = false;
        std::string name;
        std::string deviceName;  // "" when it belongs to no device
        SInt32 uniqueID = 0;
        // Virtual endpoints of this process's clients.
        MIDIClientRef owner = 0;
        MIDIReadProc readProc = nullptr;
        void* refCon = nullptr;
        // Where the sequencer has it.
        int sequencerClient = -1;
        int sequencerPort = -1;
    };
    struct Connection {
        uint64_t id = 0;
        MIDIPortRef port = 0;
        MIDIEndpointRef source = 0;
        void* connRefCon = nullptr;
    };
    // The read procedure or notification running now, and for what.
    struct Running {
        bool active = false;
        std::thread::id thread;
        uint64_t connection = 0;
        MIDIPortRef port = 0;
        MIDIEndpointRef endpoint = 0;  // the source, or the virtual destination
        MIDIClientRef client = 0;
    };
    enum class Property { kName, kDisplayName, kUniqueID, kUnknown };
    static Property propertyOf(MIDIPropertyID property);

    // Hooks of a server; the mutex is held for all of them.
    // Before the first client is made: opens what the server needs.
    virtual OSStatus openServer() { return noErr; }
    virtual OSStatus portCreated(MIDIPortRef, Port&) { return noErr; }
    virtual void portDisposed(MIDIPortRef, const Port&) {}
    // The first connection of a source to a port starts, the last one ends.
    virtual OSStatus connectSource(MIDIPortRef, const Port&, MIDIEndpointRef) { return noErr; }
    virtual void disconnectSource(MIDIPortRef, const Port&, MIDIEndpointRef) {}
    // Makes a virtual endpoint (source, name and owner set) and answers
    // its reference in endpoints.
    virtual OSStatus addVirtualEndpoint(const Endpoint& endpoint, MIDIEndpointRef* outEndpoint) = 0;
    // A virtual endpoint goes; it is still in endpoints.
    virtual void removingVirtualEndpoint(MIDIEndpointRef, const Endpoint&) {}
    virtual OSStatus renameVirtualEndpoint(MIDIEndpointRef, const Endpoint&, const std::string&) {
        return noErr;
    }

    bool isSource(MIDIEndpointRef endpoint) const;
    // Whether an output port may send to a destination, and whether a
    // virtual source of ours may send; the mutex is held.
    OSStatus checkSend(MIDIPortRef port, MIDIEndpointRef destination) const;
    OSStatus checkReceived(MIDIEndpointRef source) const;
    // A fresh object reference; the mutex is held.
    MIDIObjectRef newReference();
    // Queues a setup-changed notification for every client that has none
    // waiting; the mutex is held.
    void postSetupChanged();
    // Removes the connections that match (and tells the server through
    // disconnectSource); answers their ids. The mutex is held.
    std::vector<uint64_t> removeConnections(const std::function<bool(const Connection&)>& match);
    // Waits until what runs matches nothing, unless it runs on this very
    // thread. The lock holds the mutex.
    void waitWhileRunning(std::unique_lock<std::mutex>& lock,
                          const std::function<bool(const Running&)>& matches);
    // Calls a read procedure as the delivering thread, marked as running for
    // what; the lock holds the mutex and is released during the call.
    void callReadProc(std::unique_lock<std::mutex>& lock, MIDIReadProc readProc,
                      const MIDIPacketList* packetList, void* refCon, void* connRefCon,
                      const Running& what);
    // The connection with that id, or null; the mutex is held.
    const Connection* findConnection(uint64_t id) const;

    std::mutex mutex;
    std::condition_variable runningEnded;
    std::map<MIDIClientRef, Client> clients;
    std::map<MIDIPortRef, Port> ports;
    std::map<MIDIEndpointRef, Endpoint> endpoints;  // in the order they came
    std::vector<Connection> connections;
    Running running;    // a read procedure on the delivering thread
    Running notifying;  // a notification on a client's run loop
    bool opened = false;

private:
    OSStatus endpointCreate(MIDIClientRef client, CFStringRef name, bool source,
                            MIDIReadProc readProc, void* refCon, MIDIEndpointRef* outEndpoint);
    // Removes a virtual endpoint and its connections; the mutex is held.
    void removeVirtualEndpoint(std::map<MIDIEndpointRef, Endpoint>::iterator endpoint);
    OSStatus endpointProperty(const Endpoint& endpoint, Property property, std::string* text,
                              SInt32* number) const;
    OSStatus portCreate(MIDIClientRef client, CFStringRef name, bool input, MIDIReadProc readProc,
                        void* refCon, MIDIPortRef* outPort);
    void deliverNotification(MIDIClientRef client);

    MIDIObjectRef lastReference = 0;
    uint64_t lastConnection = 0;
};
