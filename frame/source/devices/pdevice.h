// PDeviceNode: a node of a device's parameter tree. PDevice: a device of the
// studio, a node that owns lists of input and output ports.
//
// Of both, the ports need the class tests, the node name and the port lists;
// the device model completes the classes in place.
#pragma once

#include "components/fnode.h"
#include "containers/cmarray.h"

class PPort;

class PDeviceNode : public Kestrovan::FNode {
    CMCLASS(PDeviceNode, Kestrovan::FNode)

public:
    PDeviceNode(const char* name = nullptr, Kestrovan::FNode* parent = nullptr);
    ~PDeviceNode() override;
};

class PDevice : public PDeviceNode {
    CMCLASS(PDevice, PDeviceNode)

public:
    // Empty port lists.
    PDevice(const char* name = nullptr, Kestrovan::FNode* parent = nullptr);
    // Disconnects every port, then releases them.
    ~PDevice() override;

    static Kestrovan::FObject* create();

    // Without a type all ports of the list; with one, the ports whose isType
    // accepts it. get answers the index-th of them, null when there are
    // fewer.
    int32 countInputPorts(const char* type) const;
    PPort* getInputPort(int32 index, const char* type) const;
    int32 countOutputPorts(const char* type) const;
    PPort* getOutputPort(int32 index, const char* type) const;

    // Append the port with the caller's reference; true.
    virtual bool addInputPort(PPort* port, bool registerPort);
    virtual bool addOutputPort(PPort* port, bool registerPort);
    // disconnectAll on every input port, then on every output port.
    virtual void disconnectAllPorts();

private:
    static int32 countPorts(const Kestrovan::CmArray& ports, const char* type);
    static PPort* portAt(const Kestrovan::CmArray& ports, int32 index, const char* type);

    Kestrovan::CmArray inputs;
    Kestrovan::CmArray outputs;
};
