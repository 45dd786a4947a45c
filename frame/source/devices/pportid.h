// PPortID: the text identity of a port, "I|device|port" or "O|device|port":
// the letter "I" for a port that sends events (its input flag clear), "O"
// for one that receives them, then the name of the port's device node and the
// port's name. IDs are compared as whole texts, exactly.
#pragma once

#include "containers/cmstring.h"

class PPort;
struct PPortAddress;

class PPortID : public Kestrovan::FString {
public:
    PPortID() = default;
    explicit PPortID(const char* text) { assignText8(text ? text : ""); }

    // The ID of a device and port name with the letter "I" (letterFlag not
    // 0) or "O"; the empty text and false when a name is null or empty.
    bool build(const char* deviceName, const char* portName, int32 letterFlag);
    // The ID of a port: its device name, name and direction (PPort::getPortID
    // for the ports that answer their own).
    bool fromPort(const PPort& port);
    // The ID of a port named by an address of kind 3 (device and port name)
    // with the given letter; false (and empty) for another kind or a missing
    // name.
    bool fromAddress(const PPortAddress& address, int32 letterFlag);

    // Not empty, "I" or "O" first, "|" second.
    bool isValid() const;
    // Valid and "I" first: the ID of a port that sends events.
    bool isInputLetter() const;
    // The text between the first and the last "|"; false without two.
    bool getDeviceName(Kestrovan::String& deviceName) const;
    // The text after the last "|", possibly empty; false without two "|".
    bool getPortName(Kestrovan::String& portName) const;

    // The same whole text, exactly.
    bool equals(const Kestrovan::ConstString& other) const;
};
