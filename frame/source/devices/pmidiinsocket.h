// PMidiInSocket: the port of a MIDI interface that stands for a MIDI source
// of the machine. To the device model it is an output: what the source
// delivers it sends on to the ports connected to it. The system endpoint is
// connected exactly while the socket is open and has a connection; the back
// end of the interface connects and disconnects it (openEndpoint,
// closeEndpoint) and feeds the received messages in.
#pragma once

#include "devices/pmidiport.h"
#include "devices/pmidisocketendpoint.h"

class PSysexEvent;

class PMidiInSocket : public PMidiOutput, public PMidiSocketEndpoint {
    CMCLASS(PMidiInSocket, PMidiOutput)

public:
    // Sub-type "system", the system-port flag; closed, no connections.
    PMidiInSocket(Kestrovan::CmObject* device = nullptr, const char* name = nullptr);
    PMidiInSocket(Kestrovan::CmObject* device, const char16* name);
    // Releases the message being assembled.
    ~PMidiInSocket() override;

    static Kestrovan::FObject* create();
    // Same device, names, flags and open flags; no connections and no
    // message being assembled.
    PMidiInSocket* clone() const override;

    // Connect the endpoint when the socket has connections, then mark the
    // port open; nothing when it is open already. True.
    bool open() override;
    // Disconnect the endpoint when it is connected, then mark the port
    // closed; nothing when it is closed already. True.
    bool close() override;
    // The port operation; then the endpoint is connected when this was the
    // first connection of an open socket.
    bool addConnection(PPort* other) override;
    // The port operation; then the endpoint is disconnected when no
    // connection is left.
    bool removeConnection(PPort* other) override;

    // Marks the endpoint connected; true. The back end connects the source.
    bool openEndpoint() override;
    // When connected: drops the message being assembled and marks the
    // endpoint disconnected. True.
    bool closeEndpoint() override;
    // A thru connection is not made by this system: false, nothing done.
    virtual bool connectThru(PPort* outSocket, int32 sourceChannel, int32 destinationChannel);
    virtual bool disconnectThru(PPort* outSocket, int32 sourceChannel, int32 destinationChannel);
    // False.
    virtual bool queryFlag();

    // Assembles System Exclusive messages from received bytes: 0xF0 starts a
    // new message stamped with the time (one unfinished is dropped), data
    // bytes are appended while a message is open, 0xF7 completes it and it
    // goes to the connected ports; other status bytes are passed over.
    void receiveSysexBytes(double time, const uint8* bytes, int32 count);

protected:
    PMidiInSocket(const PMidiInSocket& other);

    // Drops the message being assembled, if any.
    void dropPendingSysex();

    // One reference.
    PSysexEvent* pendingSysex;
};
