// PPortID: the text identity of a port, "I|device|port" or "O|device|port":
// the letter "I" for a port that sends events (its input flag clear), "O"
// for one that receives them, then the name of the port's device node and the
// port's name. IDs are compared as whole texts, exactly.
//
// Of the ID, the ports need only the building; the port registry completes
// the class with the parsing of IDs.
#pragma once

#include "containers/cmstring.h"

class PPort;

class PPortID : public Kestrovan::FString {
public:
    PPortID() = default;

    // The ID of a device and port name with the letter "I" (letterFlag not
    // 0) or "O"; the empty text and false when a name is null or empty.
    bool build(const char* deviceName, const char* portName, int32 letterFlag);
    // The ID of a port: its device name, name and direction.
    bool fromPort(const PPort& port);
};
