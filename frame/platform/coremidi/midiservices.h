// MIDI services: clients, ports, endpoints and time-stamped packet lists, with
// the calls and types the framework's MIDI back end uses.
//
// One MIDI server serves the process. It is the ALSA sequencer (the machine's
// real MIDI ports) when /dev/snd/seq can be opened, otherwise an in-process
// server (said once on stderr); test programs (KESTROVAN_TEST=1) use the
// in-process server unless miditestcontrol.h picks the sequencer. Both behave
// alike:
// - a client made on a thread gets its notifications on that thread's run
//   loop (corefoundation/cfrunloop.h), so a client made on the main thread is
//   notified while the main run loop runs (CFRunLoopRun, CFRunLoopRunInMode);
//   several changes before the loop runs give one setup-changed notification;
// - read procedures of input ports and of virtual destinations run on a
//   delivery thread of the server, never on the sender's thread, one call at a
//   time;
// - MIDIPortDisconnectSource, MIDIPortDispose, MIDIEndpointDispose and
//   MIDIClientDispose return only when no read procedure of what they end is
//   running any more, and none is called afterwards (called from inside that
//   very read procedure they return at once: it finishes after them);
// - a time stamp of 0 on MIDISend or MIDIReceived means now: the packet is
//   delivered with the host time of the call (coreaudio/hosttime.h); other
//   stamps are passed on unchanged and the packets delivered at once;
// - every endpoint has a unique ID that stays the same for its whole life; on
//   the sequencer it is derived from the client's and the port's names, so
//   that a replugged device gets its ID back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "corefoundation/cfstring.h"

typedef int32_t OSStatus;
typedef uint8_t Byte;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef uint64_t ItemCount;
typedef uint64_t ByteCount;

// Object references; 0 is none. A reference is never given out twice in a
// process, so a stale one is refused (kMIDIObjectNotFound), never mistaken.
typedef UInt32 MIDIObjectRef;
typedef MIDIObjectRef MIDIClientRef;
typedef MIDIObjectRef MIDIPortRef;
typedef MIDIObjectRef MIDIEndpointRef;

// Ticks of the host clock (AudioConvertHostTimeToNanos); 0 means now.
typedef UInt64 MIDITimeStamp;

enum : OSStatus {
    noErr = 0,
    kMIDIInvalidClient = -10830,
    kMIDIInvalidPort = -10831,
    kMIDIWrongEndpointType = -10832,
    kMIDINoConnection = -10833,
    kMIDIUnknownEndpoint = -10834,
    kMIDIUnknownProperty = -10835,
    kMIDIWrongPropertyType = -10836,
    kMIDINoCurrentSetup = -10837,
    kMIDIMessageSendErr = -10838,
    kMIDIServerStartErr = -10839,
    kMIDISetupFormatErr = -10840,
    kMIDIWrongThread = -10841,
    kMIDIObjectNotFound = -10842,
    kMIDIIDNotUnique = -10843,
    kMIDINotPermitted = -10844,
    kMIDIParamErr = -50
};

// Packets in host byte order, in the published layout: a 32-bit packet
// count, then packets one after another, each a 64-bit time stamp, a 16-bit
// byte count and that many MIDI bytes, the next one beginning directly after
// the last byte of the one before (no padding). A packet may therefore start
// at any address: the structures are packed (alignment 1), and code that
// walks a list reads a packet's time stamp and length with memcpy (see
// MIDIPacketTimeStamp and MIDIPacketLength) rather than binding a reference or
// a pointer to them. A packet holds length MIDI bytes from data on; a packet
// list may hold packets longer than data's 256 bytes when its buffer is
// larger. Walk a list with MIDIPacketNext, never by hand. A zero-filled
// buffer of 272 bytes holds a list of one packet of up to 258 bytes.
#pragma pack(push, 1)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    UInt16 length;
    Byte data[256];
};
struct MIDIPacketList {
    UInt32 numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)
static_assert(offsetof(MIDIPacket, data) == 10);
static_assert(offsetof(MIDIPacketList, packet) == 4);
static_assert(alignof(MIDIPacket) == 1 && alignof(MIDIPacketList) == 1);

// The packet's time stamp and byte count, read byte-wise wherever it lies.
inline MIDITimeStamp MIDIPacketTimeStamp(const MIDIPacket* packet) {
    MIDITimeStamp time;
    std::memcpy(&time, reinterpret_cast<const Byte*>(packet) + offsetof(MIDIPacket, timeStamp),
                sizeof time);
    return time;
}
inline UInt16 MIDIPacketLength(const MIDIPacket* packet) {
    UInt16 length;
    std::memcpy(&length, reinterpret_cast<const Byte*>(packet) + offsetof(MIDIPacket, length),
                sizeof length);
    return length;
}

// The packet after packet in its list (to be read only while the list's count
// says there is one).
MIDIPacket* MIDIPacketNext(const MIDIPacket* packet);
// Empties the list; answers its first packet, the current packet for the
// first MIDIPacketListAdd.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* packetList);
// Adds a packet of nData bytes stamped time after curPacket (the answer of
// MIDIPacketListInit or of the last MIDIPacketListAdd) in the list, whose
// buffer holds listSize bytes. Answers the new packet, or null (the list
// unchanged) when it does not fit or curPacket is null.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* packetList, ByteCount listSize, MIDIPacket* curPacket,
                              MIDITimeStamp time, ByteCount nData, const Byte* data);

// Notifications to a client.
typedef int32_t MIDINotificationMessageID;
enum : MIDINotificationMessageID {
    kMIDIMsgSetupChanged = 1  // sources or destinations came, went or changed
};
struct MIDINotification {
    MIDINotificationMessageID messageID;
    UInt32 messageSize;  // of the whole notification, in bytes
};

// Called on the delivery thread with the packets of one source: refCon is the
// port's (or the virtual destination's) reference, connRefCon the one given
// to MIDIPortConnectSource (null for a virtual destination).
typedef void (*MIDIReadProc)(const MIDIPacketList* packetList, void* readProcRefCon,
                             void* srcConnRefCon);
// Called on the run loop of the thread that made the client.
typedef void (*MIDINotifyProc)(const MIDINotification* message, void* refCon);

// Clients. The name is copied; notifyProc may be null.
OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc notifyProc, void* notifyRefCon,
                          MIDIClientRef* outClient);
// Disposes the client's ports and virtual endpoints too; a notification not
// yet delivered is dropped.
OSStatus MIDIClientDispose(MIDIClientRef client);

// Ports of a client: an input port receives the packets of the sources
// connected to it, an output port sends to destinations.
OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIReadProc readProc,
                             void* refCon, MIDIPortRef* outPort);
OSStatus MIDIOutputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIPortRef* outPort);
OSStatus MIDIPortDispose(MIDIPortRef port);
// From now on the port receives what source sends, with connRefCon handed to
// its read procedure. Connecting a source twice replaces its connRefCon.
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);
// kMIDINoConnection when the source was not connected to the port.
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source);

// Sends the packets of the list to a destination through an output port.
OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef dest, const MIDIPacketList* packetList);
// Makes a virtual source of the client send the packets of the list to every
// input port connected to it.
OSStatus MIDIReceived(MIDIEndpointRef src, const MIDIPacketList* packetList);

// Virtual endpoints made by a client, seen by every client as sources and
// destinations. A new endpoint gets a fresh unique ID.
OSStatus MIDISourceCreate(MIDIClientRef client, CFStringRef name, MIDIEndpointRef* outSrc);
OSStatus MIDIDestinationCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc,
                               void* refCon, MIDIEndpointRef* outDest);
// Disposes a virtual endpoint of a client; its connections end.
OSStatus MIDIEndpointDispose(MIDIEndpointRef endpoint);

// The machine's sources and destinations (the virtual ones included), in a
// stable order; 0 for an index outside the list.
ItemCount MIDIGetNumberOfSources();
MIDIEndpointRef MIDIGetSource(ItemCount sourceIndex0);
ItemCount MIDIGetNumberOfDestinations();
MIDIEndpointRef MIDIGetDestination(ItemCount destIndex0);

// Properties of endpoints (and, for the name, of clients and ports). The
// answered string is the caller's to release.
typedef CFStringRef MIDIPropertyID;
// The endpoint's own name (string; settable on virtual endpoints).
extern const MIDIPropertyID kMIDIPropertyName;
// The name to show: the device's and the endpoint's names together (string).
extern const MIDIPropertyID kMIDIPropertyDisplayName;
// The endpoint's unique ID (integer; settable on virtual endpoints, refused
// with kMIDIIDNotUnique when another endpoint has it).
extern const MIDIPropertyID kMIDIPropertyUniqueID;
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef obj, MIDIPropertyID propertyID,
                                     CFStringRef* str);
OSStatus MIDIObjectSetStringProperty(MIDIObjectRef obj, MIDIPropertyID propertyID, CFStringRef str);
OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef obj, MIDIPropertyID propertyID,
                                      SInt32* outValue);
OSStatus MIDIObjectSetIntegerProperty(MIDIObjectRef obj, MIDIPropertyID propertyID, SInt32 value);
