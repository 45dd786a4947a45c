// The one interface behind the MIDI services: every call of midiservices.h
// goes to the server in use, the in-process one or the ALSA sequencer.
#pragma once

#include "coremidi/midiservices.h"

// Sets out the contract between callers and a MIDI server: objects are named by numeric
// references, new ones come back through out parameters, and failures come back as status codes. A
// caller makes a client first, then ports and virtual endpoints under it, and then connects
// sources to input ports. Data goes out through send, from an output port to a destination, or
// through received, from a virtual source. MIDIServerCore implements the bookkeeping part and
// leaves name, send, received and waitForDelivery to the concrete servers.
class MIDIServer {
public:
    virtual ~MIDIServer() = default;

    // The server in use, chosen at the first call.
    static MIDIServer& current();

    virtual const char* name() const = 0;

    virtual OSStatus clientCreate(CFStringRef name, MIDINotifyProc notifyProc, void* refCon,
                                  MIDIClientRef* outClient) = 0;
    virtual OSStatus clientDispose(MIDIClientRef client) = 0;
    virtual OSStatus inputPortCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc,
                                     void* refCon, MIDIPortRef* outPort) = 0;
    virtual OSStatus outputPortCreate(MIDIClientRef client, CFStringRef name,
                                      MIDIPortRef* outPort) = 0;
    virtual OSStatus portDispose(MIDIPortRef port) = 0;
    // Connecting a pair that is already connected succeeds and only replaces connRefCon; it does
    // not add a second connection.
    virtual OSStatus portConnectSource(MIDIPortRef port, MIDIEndpointRef source,
                                       void* connRefCon) = 0;
    virtual OSStatus portDisconnectSource(MIDIPortRef port, MIDIEndpointRef source) = 0;
    virtual OSStatus send(MIDIPortRef port, MIDIEndpointRef destination,
                          const MIDIPacketList* packetList) = 0;
    virtual OSStatus received(MIDIEndpointRef source, const MIDIPacketList* packetList) = 0;
    virtual OSStatus sourceCreate(MIDIClientRef client, CFStringRef name,
                                  MIDIEndpointRef* outSource) = 0;
    virtual OSStatus destinationCreate(MIDIClientRef client, CFStringRef name,
                                       MIDIReadProc readProc, void* refCon,
                                       MIDIEndpointRef* outDestination) = 0;
    virtual OSStatus endpointDispose(MIDIEndpointRef endpoint) = 0;
    virtual ItemCount numberOfEndpoints(bool sources) = 0;
    // The index starts at 0 and counts only endpoints of the asked direction; past the end the
    // answer is 0.
    virtual MIDIEndpointRef endpointAt(bool sources, ItemCount index) = 0;
    virtual OSStatus getStringProperty(MIDIObjectRef object, MIDIPropertyID property,
                                       CFStringRef* outValue) = 0;
    virtual OSStatus setStringProperty(MIDIObjectRef object, MIDIPropertyID property,
                                       CFStringRef value) = 0;
    virtual OSStatus getIntegerProperty(MIDIObjectRef object, MIDIPropertyID property,
                                        SInt32* outValue) = 0;
    virtual OSStatus setIntegerProperty(MIDIObjectRef object, MIDIPropertyID property,
                                        SInt32 value) = 0;
    // See MIDITestWaitForDelivery.
    virtual bool waitForDelivery(double seconds) = 0;
};
