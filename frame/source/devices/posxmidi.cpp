/*
 * Connects the program's MIDI ports to CoreMIDI. The start-up procedure puts an interface into the
 * studio; connecting it creates a client with an input and an output port, then a socket for each
 * endpoint. The sockets reach these ports through their owner, so the ports must exist before a
 * socket opens and last until it has closed. Incoming packets pass from readProc through readBytes
 * to deliver and leave as events, while sendNow packs outgoing events and hands them to send. On a
 * setup change, notify rescans the endpoint list and resyncSockets adds, renames and removes
 * sockets to match it.
 */
#include "devices/posxmidi.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/onetimeprocedure.h"
#include "containers/translatedstring.h"
#include "coreaudio/hosttime.h"
#include "corefoundation/cfstring.h"
#include "devices/pportregistry.h"
#include "devices/pstudio.h"
#include "devices/psysexevent.h"
#include "gui/core/uapplication.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"

using namespace Kestrovan;

MetaClass POSXMidi::metaClass("POSXMidi", &POSXMidi::create, nullptr, &PMidiInterface::metaClass);
MetaClass POSXMidiInSocket::metaClass("POSXMidiInSocket", &POSXMidiInSocket::create, nullptr,
                                      &PMidiInSocket::metaClass);
MetaClass POSXMidiOutSocket::metaClass("POSXMidiOutSocket", &POSXMidiOutSocket::create, nullptr,
                                       &PMidiOutSocket::metaClass);

namespace {

TranslatedString couldNotConnect{u"Could not connect to CoreMIDI. You should restart your System.",
                                 nullptr};

// The result says whether the interface is in the studio, not whether CoreMIDI accepted a client:
// createInstance fails only without a studio and does not look at the outcome of connecting.
bool startMidi(OneTimeProcedure*) {
    showStartupStatus(u"CoreMIDI");
    return POSXMidi::createInstance();
}

// Nothing is undone here. Client and ports are disposed of by disconnectPorts, which the
// interface's destructor calls when it is still connected.
bool stopMidi(OneTimeProcedure*) {
    return true;
}

OneTimeProcedure midiStartup(true, &startMidi, "POSXMidi", 50);
OneTimeProcedure midiShutdown(false, &stopMidi, "POSXMidi", 50);

// One endpoint as the endpoint list gives it, its name as 8-bit text.
struct Endpoint {
    MIDIEndpointRef ref;
    String name;
    int32 uniqueID;
};

// A string of CoreFoundation as UTF-8; empty for null.
std::string cfText8(CFStringRef text) {
    if (!text)
        return std::string();
    // The size is an upper bound plus one byte for the terminating zero. The resize below cuts the
    // buffer to the text really written, so a five-letter ASCII name ends as 5 bytes.
    const CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!CFStringGetCString(text, bytes.data(), size, kCFStringEncodingUTF8))
        return std::string();
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

// The current sources (or destinations) of the endpoint list, in its order.
std::vector<Endpoint> listEndpoints(CAMIDIEndpoints* list, bool sources) {
    std::vector<Endpoint> found;
    if (!list)
        return found;
    CAMIDIEndpoints::EntryList* entries =
        list->newEntryList(sources ? CAMIDIEndpoints::kSources : CAMIDIEndpoints::kDestinations,
                           CAMIDIEndpoints::kDisplayName);
    if (!entries)
        return found;
    for (const CAMIDIEndpoints::Entry* entry : *entries) {
        Endpoint one{sources ? entry->source : entry->destination, String(), entry->uniqueID};
        one.name.assignText8(cfText8(entry->name).c_str());
        found.push_back(one);
    }
    // The references and IDs were copied by value and the names as text, so nothing in the result
    // points into the list deleted here.
    CAMIDIEndpoints::deleteEntryList(entries);
    return found;
}

// The direction is the device's, not the endpoint's: a device input is an out-socket leading to a
// destination, and a device output is an in-socket fed by a source. Callers cast on the strength
// of this check.
bool isSocket(PPort* port, bool input) {
    return port && port->isOfClass(
                       input ? POSXMidiOutSocket::kClassName : POSXMidiInSocket::kClassName, true);
}

bool nameIs(PPort* port, const String& name) {
    const String& own = port->getName();
    // Comparing the lengths too keeps a name such as 12 from matching 123.
    return own.length() == name.length() && own.compareFrom(0, name) == 0;
}

// "%d" of the unique ID kept in a socket's port name, "%032d" of it read as
// 32 hexadecimal digits. A negative ID (CoreMIDI allows them) is taken as its
// unsigned 32-bit value, so that its digits stay hexadecimal too.
bool uidOfName(const String& name, FUID& uid) {
    const char* text = name.chars8();
    if (!text)
        return false;
    // The decimal digits are reused as hexadecimal digits, not converted: the name 255 gives 29
    // zeros followed by 255, not by FF. The name -1 becomes 4294967295. Text without a leading
    // number reads as 0 and gives 32 zeros.
    const long long number = std::strtoll(text, nullptr, 10);
    char digits[40];
    std::snprintf(digits, sizeof digits, "%032" PRIu32, static_cast<uint32>(number));
    return uid.fromHexText(digits);
}

// The interface that owns a socket; null when the owner is something else.
POSXMidi* interfaceOf(const PPort* socket) {
    CmObject* owner = socket->getDevice();
    return owner && owner->isOfClass(POSXMidi::kClassName, true) ? static_cast<POSXMidi*>(owner)
                                                                 : nullptr;
}

// The number of data bytes after a status byte; -1 for a byte that is passed
// over (undefined system bytes, 0xF7 outside SysEx).
int32 dataBytesAfter(uint8 status) {
    // Channel messages are told apart by the high four bits: 0xC5 reduces to 0xC0 and takes one
    // byte, 0x93 reduces to 0x90 and takes two. Bytes below 0x80 are not ruled out here, so
    // callers must do that first.
    if (status < 0xF0) {
        const uint8 kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }
    switch (status) {
        case 0xF2:
            return 2;
        case 0xF1:
        case 0xF3:
        case 0xF5:
            return 1;
        case 0xF8:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFE:
            return 0;
        // 0xF0 ends here as well; reader and writer both handle SysEx before they ask for a
        // length.
        default:
            return -1;
    }
}

}  // namespace

// --- POSXMidi ------------------------------------------------------------------------

POSXMidi::POSXMidi(const char* name)
    : PMidiInterface(name),
      connected(0),
      client(0),
      inputPort(0),
      outputPort(0),
      endpoints(new CAMIDIEndpoints) {}

POSXMidi::~POSXMidi() {
    // No read callback may run for a socket once the interface goes.
    if (connected)
        disconnectPorts();
    delete endpoints;
}

FObject* POSXMidi::create() {
    return new POSXMidi;
}

POSXMidi* POSXMidi::clone() const {
    auto* copy = new POSXMidi(nullptr);
    copy->copyNodeFrom(*this);
    copy->setDeviceClass(getDeviceClass());
    auto* self = const_cast<POSXMidi*>(this);
    if (UValue* value = self->getValue(kUseSystemTimestamp))
        copy->getValue(kUseSystemTimestamp)->setValue(value->getValue());
    for (int input = 1; input >= 0; input--) {
        const int32 count = input ? countInputPorts(nullptr) : countOutputPorts(nullptr);
        for (int32 i = 0; i < count; i++) {
            PPort* port = (input ? getInputPort(i, nullptr) : getOutputPort(i, nullptr))->clone();
            // The clone may carry over the registered flag and the owner of the original. Both are
            // corrected before the port is added, so that the copied socket looks for its CoreMIDI
            // ports in the new interface and not in this one.
            port->setFlag(PPort::kRegistered, false);
            port->setDevice(copy);
            if (input)
                copy->addInputPort(port, false);
            else
                copy->addOutputPort(port, false);
        }
    }
    return copy;
}

bool POSXMidi::createInstance() {
    PStudio* studio = PStudio::getStudio();
    if (!studio)
        return false;
    // An interface already in the studio counts as success, so calling this again does not add a
    // second one.
    for (int32 i = 0; i < studio->countDevices(); i++) {
        PDeviceNode* device = studio->getDeviceAt(i);
        if (device && device->isOfClass(kClassName, true))
            return true;
    }
    studio->addDevice(new POSXMidi, kDeviceFlags);
    return true;
}

bool POSXMidi::connectPorts() {
    // A client made before is disposed of, with its ports and the sources
    // connected to them, before the new one takes its place: left behind, it
    // would go on calling the sockets after they are gone.
    if (client || connected)
        disconnectPorts();
    client = 0;
    CFStringRef name =
        CFStringCreateWithCString(nullptr, FNPath::getApplicationName(), kCFStringEncodingUTF8);
    // The string cannot be made when the application name is not valid UTF-8; the fallback name
    // then takes its place.
    if (!name)
        name = CFStringCreateWithCString(nullptr, kFallbackClientName, kCFStringEncodingUTF8);
    const OSStatus made = MIDIClientCreate(name, &POSXMidi::notify, this, &client);
    if (name)
        CFRelease(name);
    if (made != 0) {
        client = 0;
        showAlert(TranslatedString::get(couldNotConnect), 0);
        return false;
    }
    CFStringRef inputName = CFStringCreateWithCString(nullptr, "Input", kCFStringEncodingUTF8);
    CFStringRef outputName = CFStringCreateWithCString(nullptr, "Output", kCFStringEncodingUTF8);
    // The interface is passed as the port's reference, and each source later adds its socket as
    // the connection's reference. Both ports are made before any socket opens, because
    // openEndpoint leaves the source unconnected while the input port is 0.
    MIDIInputPortCreate(client, inputName, &POSXMidiInSocket::readProc, this, &inputPort);
    MIDIOutputPortCreate(client, outputName, &outputPort);
    CFRelease(inputName);
    CFRelease(outputName);
    // Endpoints may have come and gone since the list was made: the client
    // hears only of changes after its creation.
    endpoints->rescan();
    // Sockets left from an earlier connection are found by addSocket and not doubled. They must
    // all be in the port lists before the base class opens the ports.
    createAllSockets();
    PMidiInterface::connectPorts();
    connected = 1;
    return true;
}

bool POSXMidi::disconnectPorts() {
    // The sockets close first, while the input port still exists: closeEndpoint needs it to
    // disconnect its source. Clearing the references afterwards makes a second call harmless and
    // lets connectPorts start afresh.
    if (connected)
        PMidiInterface::disconnectPorts();
    connected = 0;
    if (inputPort)
        MIDIPortDispose(inputPort);
    if (outputPort)
        MIDIPortDispose(outputPort);
    if (client)
        MIDIClientDispose(client);
    inputPort = outputPort = 0;
    client = 0;
    return true;
}

bool POSXMidi::reconnectPorts() {
    return true;
}

void POSXMidi::createAllSockets() {
    for (const Endpoint& source : listEndpoints(endpoints, true))
        addSocket(source.ref, source.name.chars8(), source.uniqueID, true);
    for (const Endpoint& destination : listEndpoints(endpoints, false))
        addSocket(destination.ref, destination.name.chars8(), destination.uniqueID, false);
}

void POSXMidi::socketName(int32 uniqueID, String& name) {
    name.format8("%d", uniqueID);
}

PPort* POSXMidi::findSocket(MIDIEndpointRef endpoint, const char*, int32 uniqueID) {
    String name;
    socketName(uniqueID, name);
    // Endpoint reference and unique ID must both match, so an endpoint that comes back with
    // another reference counts as new. The display name plays no part, which lets a renamed
    // endpoint keep its socket and its connections.
    for (int32 i = 0; i < countInputPorts(nullptr); i++) {
        PPort* port = getInputPort(i, nullptr);
        if (isSocket(port, true) &&
            static_cast<POSXMidiOutSocket*>(port)->getDestination() == endpoint &&
            nameIs(port, name))
            return port;
    }
    for (int32 i = 0; i < countOutputPorts(nullptr); i++) {
        PPort* port = getOutputPort(i, nullptr);
        if (isSocket(port, false) &&
            static_cast<POSXMidiInSocket*>(port)->getSource() == endpoint && nameIs(port, name))
            return port;
    }
    return nullptr;
}

PPort* POSXMidi::addSocket(MIDIEndpointRef endpoint, const char* name, int32 uniqueID,
                           bool isSource) {
    // Null here means that the endpoint is already served, which createAllSockets relies on when
    // it runs again.
    if (findSocket(endpoint, name, uniqueID))
        return nullptr;
    String portName;
    socketName(uniqueID, portName);
    if (isSource) {
        auto* socket = new POSXMidiInSocket(this, portName.chars8(), endpoint, name);
        return addOutputPort(socket, true) ? socket : nullptr;
    }
    auto* socket = new POSXMidiOutSocket(this, portName.chars8(), endpoint, name);
    return addInputPort(socket, true) ? socket : nullptr;
}

bool POSXMidi::updateSocketName(PPort* socket, const char* name) {
    if (isSocket(socket, false))
        static_cast<POSXMidiInSocket*>(socket)->setDisplayName(name);
    else if (isSocket(socket, true))
        static_cast<POSXMidiOutSocket*>(socket)->setDisplayName(name);
    else
        return false;
    // The new name is stored before the registry reports the change, so a listener that asks for
    // the name at that moment gets the new one.
    if (PPortRegistry* registry = PPortRegistry::peekInstance())
        registry->notifyChange(socket, PPort::kUserNameChanged);
    return true;
}

// Works in two stages: each listed endpoint is matched to its socket or given a new one, and these
// sockets are collected in keep; then every socket of this back end that is not in keep is
// removed. Other kinds of ports in the lists are left alone.
void POSXMidi::resyncSockets() {
    std::vector<PPort*> keep;
    for (int source = 1; source >= 0; source--) {
        for (const Endpoint& entry : listEndpoints(endpoints, source != 0)) {
            PPort* socket = findSocket(entry.ref, entry.name.chars8(), entry.uniqueID);
            if (socket && isSocket(socket, source == 0)) {
                updateSocketName(socket, entry.name.chars8());
                keep.push_back(socket);
            } else if ((socket = addSocket(entry.ref, entry.name.chars8(), entry.uniqueID,
                                           source != 0))) {
                // While the interface is not connected, a new socket stays closed, since there is
                // no input port to connect a source to; connectPorts opens it later with the
                // others.
                if (connected)
                    socket->open();
                keep.push_back(socket);
            }
        }
    }
    auto kept = [&keep](PPort* port) {
        for (PPort* one : keep)
            if (one == port)
                return true;
        return false;
    };
    // Counting down keeps the indexes valid during removal: when port 2 of five goes, ports 3 and
    // 4 move down, but both have been looked at already.
    for (int32 i = countInputPorts(nullptr) - 1; i >= 0; i--) {
        PPort* port = getInputPort(i, nullptr);
        if (isSocket(port, true) && !kept(port))
            removeSocket(port, true);
    }
    for (int32 i = countOutputPorts(nullptr) - 1; i >= 0; i--) {
        PPort* port = getOutputPort(i, nullptr);
        if (isSocket(port, false) && !kept(port))
            removeSocket(port, false);
    }
}

void POSXMidi::removeSocket(PPort* socket, bool input) {
    if (!input) {
        // Disconnecting the source waits for a read callback that runs for
        // it; only then are its connections and the socket itself touched.
        auto* inSocket = static_cast<POSXMidiInSocket*>(socket);
        if (inSocket->isEndpointOpen())
            inSocket->closeEndpoint();
    }
    socket->disconnectAll();
    if (input)
        removeInputPort(socket);
    else
        removeOutputPort(socket);
}

bool POSXMidi::removeSocketOfEndpoint(MIDIEndpointRef endpoint) {
    for (int32 i = 0; i < countInputPorts(nullptr); i++) {
        PPort* port = getInputPort(i, nullptr);
        if (isSocket(port, true) &&
            static_cast<POSXMidiOutSocket*>(port)->getDestination() == endpoint) {
            // The search ends with the first match, because the removal changes the list being
            // walked and frees no index to continue from.
            removeSocket(port, true);
            return true;
        }
    }
    for (int32 i = 0; i < countOutputPorts(nullptr); i++) {
        PPort* port = getOutputPort(i, nullptr);
        if (isSocket(port, false) &&
            static_cast<POSXMidiInSocket*>(port)->getSource() == endpoint) {
            removeSocket(port, false);
            return true;
        }
    }
    return false;
}

void POSXMidi::notify(const MIDINotification* notification, void* reference) {
    if (!notification || notification->messageID != kSetupChanged || !reference)
        return;
    // The reference is the interface given to MIDIClientCreate, so the client must be disposed of
    // before the interface is deleted. The rescan has to come first, because resyncSockets reads
    // the endpoint list as it stands.
    auto* interface = static_cast<POSXMidi*>(reference);
    interface->endpoints->rescan();
    interface->resyncSockets();
}

// --- POSXMidiInSocket ----------------------------------------------------------------

POSXMidiInSocket::POSXMidiInSocket(CmObject* device, const char* name, MIDIEndpointRef source,
                                   const char* displayName)
    : PMidiInSocket(device, name), source(source), incomingSysex(nullptr) {
    setDisplayName(displayName);
}

// The copy has no connection of CoreMIDI's: its endpoint starts closed, so
// closing it never disconnects the source of the original.
POSXMidiInSocket::POSXMidiInSocket(const POSXMidiInSocket& other)
    : PMidiInSocket(other),
      source(other.source),
      incomingSysex(nullptr),
      displayName(other.displayName) {
    endpointOpen = 0;
}

// A message still being assembled belongs to the socket alone, as deliver has not handed it on, so
// its reference is released here.
POSXMidiInSocket::~POSXMidiInSocket() {
    dropIncomingSysex();
}

FObject* POSXMidiInSocket::create() {
    return new POSXMidiInSocket;
}

POSXMidiInSocket* POSXMidiInSocket::clone() const {
    return new POSXMidiInSocket(*this);
}

bool POSXMidiInSocket::getUID(FUID& uid) const {
    return uidOfName(getName(), uid);
}

const String& POSXMidiInSocket::getSystemName() const {
    return displayName;
}

void POSXMidiInSocket::setDisplayName(const char* name) {
    displayName.assignText8(name ? name : "");
}

MIDIPortRef POSXMidiInSocket::interfacePort() const {
    POSXMidi* interface = interfaceOf(this);
    return interface ? interface->getClientInputPort() : 0;
}

bool POSXMidiInSocket::openEndpoint() {
    if (!endpointOpen) {
        // The socket itself is the connection's reference that readProc gets back, so it must stay
        // alive while connected. The mark is set only on success; after a failure the next open or
        // added connection can try again.
        if (MIDIPortRef port = interfacePort())
            if (MIDIPortConnectSource(port, source, this) == 0)
                endpointOpen = 1;
    }
    return endpointOpen != 0;
}

bool POSXMidiInSocket::closeEndpoint() {
    if (endpointOpen) {
        endpointOpen = 0;
        // The source is disconnected before the unfinished message is dropped, because the reader
        // on CoreMIDI's thread works on the same message.
        if (MIDIPortRef port = interfacePort())
            MIDIPortDisconnectSource(port, source);
        dropIncomingSysex();
    }
    return true;
}

void POSXMidiInSocket::dropIncomingSysex() {
    if (incomingSysex) {
        incomingSysex->dropReference();
        incomingSysex = nullptr;
    }
}

void POSXMidiInSocket::readProc(const MIDIPacketList* list, void*, void* connection) {
    if (connection)
        static_cast<POSXMidiInSocket*>(connection)->readPackets(list);
}

// Uses up the reference of the caller, who must not touch the event afterwards.
void POSXMidiInSocket::deliver(PEvent* event) {
    event->addFlags(PEvent::kMidiInput);
    sendEvent(event);
    event->dropReference();
}

// Turns one packet into events. A SysEx message may span packets, since incomingSysex outlives the
// call: F0 01 02 in one packet and 03 F7 in the next give one event, stamped with the time of the
// first. Other messages are read within a single packet.
void POSXMidiInSocket::readBytes(double time, const uint8* bytes, int32 count) {
    int32 i = 0;
    while (i < count) {
        const uint8 byte = bytes[i++];
        if (PMidiEvent::interruptsSysex(byte))
            dropIncomingSysex();
        if (byte == 0xF0) {
            // A second 0xF0 before the closing 0xF7 discards the unfinished message and starts a
            // new one.
            dropIncomingSysex();
            incomingSysex = new PSysexEvent;
            incomingSysex->setStart(time);
            incomingSysex->appendSysexByte(byte);
        } else if (byte < 0x80) {
            // Outside SysEx a data byte has no status to belong to, as no running status is kept:
            // after 90 3C 40, a following 3E 40 is skipped.
            if (!incomingSysex)
                continue;
            // The data bytes that follow in the packet go in at once: the
            // message's buffer grows by a fixed step, so growing it once a
            // run instead of once a byte keeps long messages cheap.
            const int32 first = i - 1;
            while (i < count && bytes[i] < 0x80) i++;
            const int32 run = i - first;
            // Room is kept for the closing 0xF7.
            if (incomingSysex->getSysexLength() + run < kMaxIncomingSysex) {
                // The test is strict: with a limit of 1048576 bytes the message holds at most
                // 1048575 here, and the closing byte brings it to the limit.
                incomingSysex->appendSysexBytes(bytes + first, run);
            } else {
                std::fprintf(stderr,
                             "MIDI input %s: a SysEx message longer than %d bytes was dropped\n",
                             getName().chars8(), kMaxIncomingSysex);
                // With no message under assembly, the remaining data bytes and the closing 0xF7
                // are ignored until the next 0xF0.
                dropIncomingSysex();
            }
        } else if (byte == 0xF7) {
            // The member is cleared before delivery, because deliver drops the reference and the
            // pointer would otherwise outlive it. A 0xF7 without a message does nothing.
            if (PSysexEvent* complete = incomingSysex) {
                incomingSysex = nullptr;
                complete->appendSysexByte(byte);
                deliver(complete);
            }
        } else {
            const int32 data = dataBytesAfter(byte);
            if (data < 0)
                continue;
            // The bytes 90 3C 40 become an event with status 90 and data 3C and 40. If the packet
            // ends early, the data values not read stay 0, and nothing is read beyond count.
            auto* event = new PMidiEvent(byte, 0, 0);
            event->setStart(time);
            if (data >= 1 && i < count)
                event->setData1(bytes[i++]);
            if (data >= 2 && i < count)
                event->setData2(bytes[i++]);
            deliver(event);
        }
    }
}

void POSXMidiInSocket::readPackets(const MIDIPacketList* list) {
    if (!list)
        return;
    const MIDIPacket* packet = &list->packet[0];
    for (UInt32 n = 0; n < list->numPackets; n++) {
        // The next packet's address is worked out from the length of the current one, so the step
        // is taken only when another packet is known to follow.
        if (n > 0)
            packet = MIDIPacketNext(packet);
        // Packets lie one after another without padding: their time stamps
        // and lengths are read byte-wise, never through a misaligned access.
        const double time =
            static_cast<double>(AudioConvertHostTimeToNanos(MIDIPacketTimeStamp(packet))) /
            1000000000.0;
        // The time goes to every event of the packet in seconds, so 2500000000 nanoseconds of host
        // time become 2.5. timeStampOf makes the opposite conversion for output.
        readBytes(time, packet->data, MIDIPacketLength(packet));
    }
}

// --- POSXMidiOutSocket ---------------------------------------------------------------

POSXMidiOutSocket::POSXMidiOutSocket(CmObject* device, const char* name,
                                     MIDIEndpointRef destination, const char* displayName)
    : PMidiOutSocket(device, name), destination(destination), sysexSent(0) {
    setDisplayName(displayName);
}

POSXMidiOutSocket::POSXMidiOutSocket(const POSXMidiOutSocket& other)
    : PMidiOutSocket(other),
      destination(other.destination),
      sysexSent(0),
      displayName(other.displayName) {}

POSXMidiOutSocket::~POSXMidiOutSocket() = default;

FObject* POSXMidiOutSocket::create() {
    return new POSXMidiOutSocket;
}

POSXMidiOutSocket* POSXMidiOutSocket::clone() const {
    return new POSXMidiOutSocket(*this);
}

bool POSXMidiOutSocket::getUID(FUID& uid) const {
    return uidOfName(getName(), uid);
}

const String& POSXMidiOutSocket::getSystemName() const {
    return displayName;
}

void POSXMidiOutSocket::setDisplayName(const char* name) {
    displayName.assignText8(name ? name : "");
}

bool POSXMidiOutSocket::openEndpoint() {
    // The mark is bookkeeping for the open and connection hooks. What sending depends on is the
    // interface's output port, which send looks up each time.
    endpointOpen = 1;
    return true;
}

bool POSXMidiOutSocket::closeEndpoint() {
    endpointOpen = 0;
    return true;
}

MIDITimeStamp POSXMidiOutSocket::timeStampOf(double start) {
    // Written as a negated comparison so that a start that is not a number also gives 0.
    if (!(start > 0.0))
        return 0;
    // A start of 1.5 gives 1500000000. The range is tested before the cast because converting a
    // double too large for 64 bits has no defined result.
    const double nanos = start * 1000000000.0;
    // Beyond the 64-bit nanoseconds: the latest time there is.
    const uint64 whole = nanos >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64>(nanos);
    return AudioConvertNanosToHostTime(whole);
}

void POSXMidiOutSocket::send(const MIDIPacketList* list) {
    POSXMidi* interface = interfaceOf(this);
    // Without an owning interface or an output port, the list is dropped silently and nothing is
    // queued for later.
    if (MIDIPortRef port = interface ? interface->getClientOutputPort() : 0)
        MIDISend(port, destination, list);
}

void POSXMidiOutSocket::sendNow(PEvent* event) {
    if (!event || !event->isOfClass(PMidiEvent::kClassName, true))
        return;
    // The one-packet list, built in place without allocating.
    union {
        MIDIPacketList list;
        Byte bytes[kPacketBufferSize];
    } buffer;
    static_assert(offsetof(MIDIPacketList, packet) + offsetof(MIDIPacket, data) + kMaxPacketBytes <=
                      sizeof(buffer),
                  "the buffer holds a packet of the most bytes a packet carries");
    // The buffer is cleared because short messages and SysEx fill only part of it, and its
    // previous content on the stack is undefined.
    std::memset(&buffer, 0, sizeof buffer);
    buffer.list.numPackets = 1;
    MIDIPacket& packet = buffer.list.packet[0];
    // The time is set once and the buffer reused, so all packets of a long SysEx message carry the
    // same time.
    packet.timeStamp = timeStampOf(event->getStart());

    auto* midi = static_cast<PMidiEvent*>(event);
    const uint8 status = midi->getStatus();
    if (status == 0xF0) {
        // The status alone does not prove that the event holds SysEx data; the class check makes
        // the cast below valid.
        if (!midi->isOfClass(PSysexEvent::kClassName, true))
            return;
        auto* sysex = static_cast<PSysexEvent*>(midi);
        const uint8* data = sysex->getSysexData();
        for (;;) {
            // sysexSent counts the bytes already handed over. A message of 500 bytes goes out as
            // 230, 230 and 40; the fourth pass finds nothing left and resets the count, so that
            // the next message starts at its first byte. An empty message sends no packet.
            const int32 remaining = sysex->getSysexLength() - sysexSent;
            if (remaining <= 0) {
                sysexSent = 0;
                break;
            }
            const int32 count = remaining > kMaxPacketBytes ? kMaxPacketBytes : remaining;
            std::memcpy(packet.data, data + sysexSent, static_cast<size_t>(count));
            packet.length = static_cast<UInt16>(count);
            sysexSent += count;
            send(&buffer.list);
        }
        return;
    }
    int32 length = 0;
    const int32 data = dataBytesAfter(status);
    if (status >= 0x80 && data >= 0) {
        // Only channel messages take the channel in their low four bits: status 0x90 on channel 3
        // goes out as 0x93. System bytes such as 0xF8 use those bits for the message itself and
        // stay as they are.
        packet.data[0] = status < 0xF0 ? static_cast<uint8>(status | midi->getChannel()) : status;
        packet.data[1] = midi->getData1();
        packet.data[2] = midi->getData2();
        // Both data bytes are written in any case, but the length decides what is sent: 3 bytes
        // for 0x90, 2 for 0xC0 and 1 for 0xF8.
        length = 1 + data;
    }
    packet.length = static_cast<UInt16>(length);
    send(&buffer.list);
}
