#include "devices/pportid.h"

#include "devices/pport.h"

using namespace Kestrovan;

bool PPortID::build(const char* deviceName, const char* portName, int32 letterFlag) {
    assignText8("");
    if (!deviceName || !*deviceName || !portName || !*portName)
        return false;
    format8("%s|%s|%s", letterFlag ? "I" : "O", deviceName, portName);
    return true;
}

bool PPortID::fromPort(const PPort& port) {
    String deviceName;
    if (!port.getDeviceName(deviceName)) {
        assignText8("");
        return false;
    }
    String portName(port.getName());
    return build(deviceName.chars8(), portName.chars8(), port.isOutput() ? 1 : 0);
}
