/*
 * Connects a device's first input and output port to the machine ports named in its stored
 * settings. The device name selects the settings group, the stored texts form a port ID, and the
 * registry turns that ID into a live port. Stored and directly chosen connections go through one
 * helper that clears the port first, so each replaces what was there.
 */
#include "devices/pmididevice.h"

#include "containers/cmstring.h"
#include "devices/pmidisetupview.h"
#include "devices/pport.h"
#include "devices/pportid.h"
#include "devices/pportregistry.h"
#include "devices/pstudio.h"

using namespace Kestrovan;

MetaClass PMidiDevice::metaClass("PMidiDevice", &PMidiDevice::create, nullptr, &PDevice::metaClass);

PMidiDevice::PMidiDevice(const char* name, FNode* parent) : PDevice(name, parent) {}

PMidiDevice::~PMidiDevice() = default;

FObject* PMidiDevice::create() {
    return new PMidiDevice("MIDI Device");
}

PMidiDevice* PMidiDevice::clone() const {
    auto* copy = new PMidiDevice;
    copy->copyDeviceFrom(*this);
    return copy;
}

namespace {

// The text of a stored setting; null when it is missing.
const char* settingText(const char* group, const char* key) {
    CmObject* stored = PStudio::getDeviceSetting(group, key);
    if (!stored || !stored->isOfClass(CmString::kClassName, true))
        return nullptr;
    return static_cast<CmString*>(stored)->chars8();
}

// disconnectAll on the port, then connect it with the other when given.
void connectAlone(PPort* port, PPort* other) {
    // The port itself must not be null. A null other just leaves it unconnected.
    port->disconnectAll();
    if (other)
        port->connect(other);
}

}  // namespace

PPort* PMidiDevice::findStoredPort(bool input) {
    // The group is the device's current name, so a renamed device reads different settings.
    String group(getName());
    const char* device = settingText(group.chars8(), input ? kInputDeviceKey : kOutputDeviceKey);
    const char* port = settingText(group.chars8(), input ? kInputPortKey : kOutputPortKey);
    if (!device || !port)
        return nullptr;
    PPortID id;
    // The last argument is the direction: 1 for an input, 0 for an output.
    if (!id.build(device, port, input ? 1 : 0) || !id.isValid())
        return nullptr;
    PPortRegistry* registry = PPortRegistry::peekInstance();
    return registry ? registry->findPortByID(id) : nullptr;
}

bool PMidiDevice::connectPorts() {
    // The base class goes first, so a stored port found below replaces connections made there.
    PDevice::connectPorts();
    PPort* in = getInputPort(0, nullptr);
    PPort* out = getOutputPort(0, nullptr);
    if (PPort* stored = in ? findStoredPort(true) : nullptr)
        connectAlone(in, stored);
    if (PPort* stored = out ? findStoredPort(false) : nullptr)
        connectAlone(out, stored);
    return true;
}

bool PMidiDevice::disconnectPorts() {
    PDevice::disconnectPorts();
    if (PPort* in = getInputPort(0, nullptr))
        in->disconnectAll();
    if (PPort* out = getOutputPort(0, nullptr))
        out->disconnectAll();
    return true;
}

UView* PMidiDevice::createSetupView(int32 kind) {
    if (kind != kSetupViewKind)
        return nullptr;
    return new PMidiSetupView(this);
}

// Changes only the live connection. The stored settings are not written here, so a later
// connectPorts goes by them again.
bool PMidiDevice::connectInputTo(PPort* port) {
    connectAlone(getInputPort(0, nullptr), port);
    return true;
}

bool PMidiDevice::connectOutputTo(PPort* port) {
    connectAlone(getOutputPort(0, nullptr), port);
    return true;
}
