// POSXMidi: the MIDI interface of the process on CoreMIDI. One client with one
// input and one output port; one socket per source (POSXMidiInSocket, an
// output of the device) and per destination (POSXMidiOutSocket, an input of
// the device). A socket's port name is the endpoint's unique ID in decimal, so
// stored port IDs name an endpoint by its unique ID, not by its display name.
//
// Threads: the reader (POSXMidiInSocket::readPackets) runs on CoreMIDI's own
// thread and hands events to the connected ports there; the setup-changed
// notification and every change of the port lists run on the main thread;
// the writer (POSXMidiOutSocket::sendNow) runs on the sending thread under
// the out-socket's lock.
#pragma once

#include "coremidi/camidiendpoints.h"
#include "coremidi/midiservices.h"
#include "devices/pmidiinsocket.h"
#include "devices/pmidiinterface.h"
#include "devices/pmidioutsocket.h"

class PSysexEvent;

class POSXMidi : public PMidiInterface {
    CMCLASS(POSXMidi, PMidiInterface)

public:
    // The device name of the one interface.
    static constexpr const char* kDeviceName = "MIDI System";
    // The device flags it joins the studio with.
    static constexpr uint32 kDeviceFlags = 0x82;
    // The client's name when the application's cannot be used.
    static constexpr const char* kFallbackClientName = "Kestrovan MIDI Client";
    // CoreMIDI's notification that the setup changed.
    static constexpr int32 kSetupChanged = 1;

    // Not connected; makes the endpoint list.
    explicit POSXMidi(const char* name = kDeviceName);
    // Disconnects when connected; deletes the endpoint list.
    ~POSXMidi() override;

    static Kestrovan::FObject* create();
    // The node part, the device class, the value and copies of the sockets
    // (same endpoints and names; unconnected, unregistered). Not connected.
    POSXMidi* clone() const override;

    // The start-up: makes the interface and adds it to the studio unless one
    // exists there; false when there is no studio.
    static bool createInstance();

    // Client, ports, one socket per endpoint, the sockets opened; false and
    // the alert when CoreMIDI refuses the client.
    bool connectPorts() override;
    // Sockets closed, ports and client disposed. True.
    bool disconnectPorts() override;
    // True and nothing else: the interface is not cycled.
    bool reconnectPorts() override;

    // One socket for every source, then for every destination.
    void createAllSockets();
    // A new socket for the endpoint, added and registered; null when the
    // endpoint has one already or it cannot be added.
    PPort* addSocket(MIDIEndpointRef endpoint, const char* name, int32 uniqueID, bool isSource);
    // The out-socket of that destination, else the in-socket of that source,
    // whose port name is the unique ID; null when there is none.
    PPort* findSocket(MIDIEndpointRef endpoint, const char* name, int32 uniqueID);
    // Sets the socket's display name and tells the registry (101). False
    // for null or a port that is no socket of this back end.
    bool updateSocketName(PPort* socket, const char* name);
    // Brings the sockets in line with the endpoint list: renamed endpoints
    // keep their sockets, new ones get theirs, gone ones lose theirs.
    void resyncSockets();
    // Disconnects and removes the socket of the endpoint; false when none.
    bool removeSocketOfEndpoint(MIDIEndpointRef endpoint);

    // CoreMIDI's notification callback (main run loop): a setup change
    // rescans the endpoints and resynchronises the interface given.
    static void notify(const MIDINotification* notification, void* reference);

    bool isConnected() const { return connected != 0; }
    MIDIClientRef getClient() const { return client; }
    MIDIPortRef getClientInputPort() const { return inputPort; }
    MIDIPortRef getClientOutputPort() const { return outputPort; }
    CAMIDIEndpoints* getEndpoints() const { return endpoints; }

    // The socket name of a unique ID: "%d".
    static void socketName(int32 uniqueID, Kestrovan::String& name);

private:
    // Disconnects the socket from everything and removes it from the
    // interface; an in-socket's source is disconnected first, which waits
    // for a running read callback, so no callback outlives the socket.
    void removeSocket(PPort* socket, bool input);

    int32 connected;
    MIDIClientRef client;
    MIDIPortRef inputPort;
    MIDIPortRef outputPort;
    CAMIDIEndpoints* endpoints;
};

class POSXMidiInSocket : public PMidiInSocket {
    CMCLASS(POSXMidiInSocket, PMidiInSocket)

public:
    // The most a SysEx message being assembled may grow to; what goes
    // beyond drops the message.
    static constexpr int32 kMaxIncomingSysex = 1 << 20;

    POSXMidiInSocket(Kestrovan::CmObject* device = nullptr, const char* name = nullptr,
                     MIDIEndpointRef source = 0, const char* displayName = nullptr);
    ~POSXMidiInSocket() override;

    static Kestrovan::FObject* create();
    // Same device, names, flags and source; no message being assembled.
    POSXMidiInSocket* clone() const override;

    // The port name read as a decimal number, "%032d", read as 32 hex digits.
    bool getUID(Kestrovan::FUID& uid) const override;
    // The endpoint's name.
    const Kestrovan::String& getSystemName() const override;
    void setDisplayName(const char* name);

    // Connects the source to the interface's input port; whether it is open.
    bool openEndpoint() override;
    // Disconnects the source (no read callback runs for it afterwards) and
    // drops the message being assembled. True.
    bool closeEndpoint() override;

    // The reader: the packets become events, each stamped with its packet's
    // time in seconds of the host clock and marked as received, and go to the
    // connected ports. CoreMIDI's thread.
    void readPackets(const MIDIPacketList* list);
    // CoreMIDI's read callback: the connection's reference is the socket.
    static void readProc(const MIDIPacketList* list, void* interface, void* connection);

    MIDIEndpointRef getSource() const { return source; }
    // The SysEx message being assembled; null when there is none.
    PSysexEvent* getIncomingSysex() const { return incomingSysex; }

protected:
    POSXMidiInSocket(const POSXMidiInSocket& other);

private:
    // The bytes of one packet stamped with its time in seconds.
    void readBytes(double time, const uint8* bytes, int32 count);
    // Marks the event as received, hands it on and drops it.
    void deliver(PEvent* event);
    void dropIncomingSysex();
    // The interface's input port; 0 without one.
    MIDIPortRef interfacePort() const;

    MIDIEndpointRef source;
    PSysexEvent* incomingSysex;
    Kestrovan::String displayName;
};

class POSXMidiOutSocket : public PMidiOutSocket {
    CMCLASS(POSXMidiOutSocket, PMidiOutSocket)

public:
    // The most bytes a packet carries.
    static constexpr int32 kMaxPacketBytes = 230;
    // The packet list buffer, zero-filled for every event (larger when a
    // packet list of the services is).
    static constexpr int32 kPacketBufferSize = 272;

    POSXMidiOutSocket(Kestrovan::CmObject* device = nullptr, const char* name = nullptr,
                      MIDIEndpointRef destination = 0, const char* displayName = nullptr);
    ~POSXMidiOutSocket() override;

    static Kestrovan::FObject* create();
    // Same device, names, flags, destination; nothing of a message in flight.
    POSXMidiOutSocket* clone() const override;

    bool getUID(Kestrovan::FUID& uid) const override;
    const Kestrovan::String& getSystemName() const override;
    void setDisplayName(const char* name);

    // Sending needs no connection: they only mark the endpoint. True.
    bool openEndpoint() override;
    bool closeEndpoint() override;
    // The writer: one packet for a short message, packets of at most
    // kMaxPacketBytes for SysEx, all with the event's time. Under the lock.
    void sendNow(PEvent* event) override;

    MIDIEndpointRef getDestination() const { return destination; }
    int32 getSysexSent() const { return sysexSent; }

    // The host time of a start in seconds: 0 (now) for 0.0 and below.
    static MIDITimeStamp timeStampOf(double start);

protected:
    POSXMidiOutSocket(const POSXMidiOutSocket& other);

private:
    void send(const MIDIPacketList* list);

    MIDIEndpointRef destination;
    int32 sysexSent;
    Kestrovan::String displayName;
};
