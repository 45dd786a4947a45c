// PPortFilter: the criteria by which port lists are built (the port menus,
// the missing-ports dialog). A plain structure: matches applies the tests in
// the order of the fields and the first that fails rejects the port.
#pragma once

#include "base/fstring.h"
#include "containers/cmarray.h"

class PPort;
class PDeviceNode;

struct PPortFilter {
    enum Direction : int16 { kOutputs = 0, kInputs = 1, kBothDirections = 2 };
    enum Visibility : int16 { kVisible = 0, kHidden = 1, kAnyVisibility = 2 };
    enum Connection : int16 {
        kConnected = 0,
        kUnconnected = 1,
        kNoExclusiveFirstConnection = 2,
        kAnyConnection = 3
    };

    // Visible ports, any connection, no sub-type lists, no device.
    PPortFilter(int16 direction = kBothDirections, const char* type = nullptr);
    PPortFilter(const PPortFilter& other);
    PPortFilter& operator=(const PPortFilter& other);

    // Append to the "|"-separated lists.
    void addSubType(const char* subType);
    void addExcludedSubType(const char* subType);
    // The port never passes.
    void excludePort(PPort* port);

    // Visibility, connection, direction, type, excluded sub-types, sub-types,
    // device, excluded ports.
    bool matches(PPort* port) const;

    int16 direction;
    int16 visibility;
    int16 connection;
    Kestrovan::String type;
    Kestrovan::String subTypes;
    Kestrovan::String excludedSubTypes;
    // Not owned.
    PDeviceNode* device;
    // Points only.
    Kestrovan::CmArray excludedPorts;
};
