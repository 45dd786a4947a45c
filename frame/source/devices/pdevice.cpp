#include "devices/pdevice.h"

#include "devices/pport.h"

using namespace Kestrovan;

MetaClass PDeviceNode::metaClass("PDeviceNode", nullptr, nullptr, &FNode::metaClass);
MetaClass PDevice::metaClass("PDevice", &PDevice::create, nullptr, &PDeviceNode::metaClass);

// --- PDeviceNode ----------------------------------------------------------------

PDeviceNode::PDeviceNode(const char* name, FNode* parent) : FNode(name, parent) {}

PDeviceNode::~PDeviceNode() = default;

// --- PDevice --------------------------------------------------------------------

PDevice::PDevice(const char* name, FNode* parent)
    : PDeviceNode(name, parent), inputs(0, 5), outputs(0, 5) {
    inputs.setOwnership(CmContainer::kOwns);
    outputs.setOwnership(CmContainer::kOwns);
}

PDevice::~PDevice() {
    disconnectAllPorts();
}

FObject* PDevice::create() {
    return new PDevice;
}

int32 PDevice::countPorts(const CmArray& ports, const char* type) {
    int32 count = 0;
    for (int32 i = 0; i < ports.getCount(); i++) {
        if (!type || static_cast<PPort*>(ports.at(i))->isType(type))
            count++;
    }
    return count;
}

PPort* PDevice::portAt(const CmArray& ports, int32 index, const char* type) {
    if (index < 0)
        return nullptr;
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if ((!type || port->isType(type)) && index-- == 0)
            return port;
    }
    return nullptr;
}

int32 PDevice::countInputPorts(const char* type) const {
    return countPorts(inputs, type);
}

PPort* PDevice::getInputPort(int32 index, const char* type) const {
    return portAt(inputs, index, type);
}

int32 PDevice::countOutputPorts(const char* type) const {
    return countPorts(outputs, type);
}

PPort* PDevice::getOutputPort(int32 index, const char* type) const {
    return portAt(outputs, index, type);
}

bool PDevice::addInputPort(PPort* port, bool) {
    return port && inputs.add(port);
}

bool PDevice::addOutputPort(PPort* port, bool) {
    return port && outputs.add(port);
}

void PDevice::disconnectAllPorts() {
    for (int32 i = 0; i < inputs.getCount(); i++)
        static_cast<PPort*>(inputs.at(i))->disconnectAll();
    for (int32 i = 0; i < outputs.getCount(); i++)
        static_cast<PPort*>(outputs.at(i))->disconnectAll();
}
