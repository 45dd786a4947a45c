/*
 * Builds and takes apart port IDs, texts of the form letter, device name and port name joined by
 * "|". fromPort and fromAddress collect the names and pass them to build; the getters find the
 * parts again by the first and last separator. A failed build leaves the ID empty, so isValid is
 * false afterwards.
 */
#include "devices/pportid.h"

#include "devices/pport.h"
#include "devices/pportaddress.h"

using namespace Kestrovan;

namespace {

// The positions of the first and the last "|"; false without two of them.
bool separators(const PPortID& id, int32& first, int32& last) {
    // In "I|Synth|Out 1" the separators are at 1 and 7. A single "|" gives the same position twice
    // and fails.
    first = id.searchForwardChar8(0, '|');
    last = id.searchBackwardChar8(-1, '|');
    return first >= 0 && last > first;
}

}  // namespace

bool PPortID::build(const char* deviceName, const char* portName, int32 letterFlag) {
    // Cleared before the names are read, so they must not point into this ID's own text.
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

bool PPortID::fromAddress(const PPortAddress& address, int32 letterFlag) {
    assignText8("");
    if (address.kind != PPortAddress::kDeviceAndPortName)
        return false;
    String deviceName(address.deviceName);
    String portName(address.portName);
    return build(deviceName.chars8(), portName.chars8(), letterFlag);
}

// Looks at the first two characters alone, so "I|" is valid although both name getters fail on it.
bool PPortID::isValid() const {
    return length() >= 2 && (charEquals8(0, 'I') || charEquals8(0, 'O')) && charEquals8(1, '|');
}

bool PPortID::isInputLetter() const {
    return isValid() && charEquals8(0, 'I');
}

bool PPortID::getDeviceName(String& deviceName) const {
    int32 first = 0;
    int32 last = 0;
    if (!separators(*this, first, last))
        return false;
    deviceName.assignText8("");
    // With separators at 1 and 7, five characters are copied from position 2. Adjacent separators
    // give an empty name and still true.
    if (last - first > 1)
        copySubstring(deviceName, first + 1, last - first - 1);
    return true;
}

bool PPortID::getPortName(String& portName) const {
    int32 first = 0;
    int32 last = 0;
    if (!separators(*this, first, last))
        return false;
    portName.assignText8("");
    // The port name starts after the last separator, so "O|A|B|C" yields "C" here and "A|B" as the
    // device name.
    if (last + 1 < length())
        copySubstring(portName, last + 1);
    return true;
}

bool PPortID::equals(const ConstString& other) const {
    return length() == other.length() && compareFrom(0, other) == 0;
}
