// The faults tests inject (miditestcontrol.h), as the servers consult them.
#pragma once

#include <vector>

#include "coremidi/midiservices.h"

namespace MIDIFaults {

// The status a client creation or a connection is to fail with now (taking
// one from a counted fault), else noErr.
OSStatus takeClientCreateFailure();
OSStatus takeConnectFailure();
// Where packets are to be cut; false when they are not.
bool packetSplit(std::vector<UInt32>* offsets, bool* separateLists);

}  // namespace MIDIFaults
