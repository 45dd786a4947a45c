// Test control of the MIDI services: the choice of server and injected
// faults. Test code only; the program never calls these.
#pragma once

#include "coremidi/midiservices.h"

enum MIDITestServer : int32_t {
    kMIDITestServerDefault = 0,    // the sequencer, or in-process without one
    kMIDITestServerInProcess = 1,  // the in-process server
    kMIDITestServerSequencer = 2   // the ALSA sequencer only
};

// Chooses the server before the first call of the process that needs one.
// False once a server is in use, or when the sequencer was asked for and
// cannot be opened.
bool MIDITestSelectServer(MIDITestServer server);
// The name of the server in use ("in-process" or "ALSA sequencer"); chooses
// it when none is in use yet.
const char* MIDITestServerName();
// Whether the ALSA sequencer can be opened on this machine.
bool MIDITestSequencerAvailable();

// Faults, until MIDITestResetFaults.
// The next count client creations fail with status (count -1: all of them).
void MIDITestFailClientCreate(OSStatus status, int32_t count);
// The next count MIDIPortConnectSource calls fail with status (-1: all).
void MIDITestFailConnect(OSStatus status, int32_t count);
// Every packet sent from now on (MIDISend and MIDIReceived) is cut at the
// given byte offsets (offsets of 0 or beyond the packet's end are ignored):
// the pieces keep the packet's time stamp and are delivered in order, each in
// a list of its own (separateLists) or as packets of one list.
void MIDITestSplitPackets(const UInt32* offsets, UInt32 count, bool separateLists);
// Ends every fault.
void MIDITestResetFaults();

// Waits until every packet sent so far has been delivered or dropped and no
// read procedure is running; false when that took longer than the given
// seconds of real time. Never call it from a read procedure.
bool MIDITestWaitForDelivery(double seconds);
