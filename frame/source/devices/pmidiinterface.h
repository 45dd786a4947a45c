// PMidiInterface: the device of the studio whose ports stand for the MIDI
// endpoints of the machine, one socket per endpoint. Its inputs are the
// out-sockets (PMidiOutSocket: events come into the device and leave the
// computer), its outputs the in-sockets (PMidiInSocket). Under the device
// hangs a PMidiPortNode for every socket. The class knows nothing of the
// operating system: a back end derives from it and from the sockets and
// supplies endpoints, sending and reading.
#pragma once

#include "devices/pdevice.h"

class PMidiParameterNode;

namespace Kestrovan {
class FDefaults;
}

class PMidiInterface : public PDevice {
    CMCLASS(PMidiInterface, PDevice)

public:
    // The name of the value this device hands out besides the node's own.
    static constexpr const char* kUseSystemTimestamp = "useSystemTimestamp";

    PMidiInterface(const char* name = nullptr, Kestrovan::FNode* parent = nullptr);
    // Forgets the ports of its port nodes, then as PDevice.
    ~PMidiInterface() override;

    static Kestrovan::FObject* create();
    // The node part, the device class, the value and clones of the sockets
    // (owned by the copy, unconnected, unregistered, each with its node).
    PMidiInterface* clone() const override;

    // "ConnectMidiThru" and "DisconnectMidiThru" (objects "Input", an
    // out-socket, and "Output", an in-socket; integers "SourceChannel" and
    // "DestinationChannel"): the in-socket's connectThru or disconnectThru,
    // 0 when a socket is missing or of another class. The rest as a node.
    int32 handleMessage(Kestrovan::FMessage& message) override;
    // Null: the interface offers no setup view.
    Kestrovan::UView* createSetupView(int32 kind) override;

    // Opens every socket, then takes over the port settings stored under the
    // older defaults keys (see the source). True.
    bool connectPorts() override;
    // Closes every socket. True.
    bool disconnectPorts() override;
    // "MIDI".
    const char16* getKindText() override;
    // The device operation; when it succeeds a port node for the port is
    // added as a child, and the result is that of the insertion.
    bool addInputPort(PPort* port, bool registerPort) override;
    bool addOutputPort(PPort* port, bool registerPort) override;
    // Removes and releases the port's node, then the port as the device
    // does. False for null or when the port has no node or it cannot be
    // removed.
    bool removeInputPort(PPort* port) override;
    bool removeOutputPort(PPort* port) override;

    // Nothing; kept for the back end.
    virtual void reservedOperation1() {}
    virtual void reservedOperation2() {}

    // IController: the useSystemTimestamp value; other names as a node.
    UValue* getValue(const char* name) override;

    // The port node of a port of this device: same name, same device, same
    // direction. With a channel from 0 to 15 its channel node instead. Null
    // when there is none.
    PMidiParameterNode* findNode(PPort* port, int32 channel);

private:
    // Adds the node of a port just added; false when it cannot.
    bool addPortNode(PPort* port);
    // Removes the port's node; false when there is none or it stays.
    bool removePortNode(PPort* port);
    // The settings of the sockets of one direction from the group, with the
    // keys' prefixes (e.g. "In " and "In Flags ").
    void takeOverSettings(Kestrovan::FDefaults& group, bool inputs);

    UValue* useSystemTimestamp;
};
