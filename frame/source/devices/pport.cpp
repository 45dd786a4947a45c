/*
 * Keeps both sides of a port connection in step and passes events, messages and flushes along it.
 * connect and disconnect work on one side at a time through addConnection and removeConnection,
 * which change the list under connectionLock and report to the registry after releasing it. Calls
 * such as flushes and messages walk a copy of the list made by collectConnections, so the ports
 * they reach may change connections meanwhile; sendEvent instead walks the live list with the lock
 * held. The kinds at the end differ in the flags their constructors set.
 */
#include "devices/pport.h"

#include <strings.h>

#include <atomic>

#include "base/istring.h"
#include "components/fmessage.h"
#include "components/fnode.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "devices/pdevice.h"
#include "devices/pportid.h"
#include "devices/pportregistry.h"

using namespace Kestrovan;

// "PPort" makes plain objects: ports are abstract.
MetaClass PPort::metaClass("PPort", &CmObject::create, nullptr, &CmObject::metaClass);
MetaClass PInput::metaClass("PInput", &PInput::create, nullptr, &PPort::metaClass);
MetaClass POutput::metaClass("POutput", &POutput::create, nullptr, &PPort::metaClass);
MetaClass PMultiInput::metaClass("PMultiInput", &PMultiInput::create, nullptr, &PInput::metaClass);
MetaClass PMultiOutput::metaClass("PMultiOutput", &PMultiOutput::create, nullptr,
                                  &POutput::metaClass);

namespace {

// The last port number given out.
std::atomic<int32> lastPortNumber{0};

// Null matches nothing, not even another null, so a port without a type is of no type at all.
bool sameTextIgnoringCase(const char* a, const char* b) {
    return a && b && strcasecmp(a, b) == 0;
}

}  // namespace

// --- PPort ----------------------------------------------------------------------

PPort::PPort() : PPort(nullptr, static_cast<const char*>(nullptr)) {}

// The cast picks the 8-bit constructor; a bare nullptr would be ambiguous between the two text
// forms. A null text leaves the name empty.
PPort::PPort(CmObject* device, const char16* text)
    : PPort(device, static_cast<const char*>(nullptr)) {
    if (text)
        name.assignText16(text);
}

PPort::PPort(CmObject* device, const char* text)
    : device(device), flags(0), index(-1), flushing(false) {
    connections.setOwnership(CmContainer::kPointsOnly);
    if (text)
        name.assignText8(text);
}

// The number is copied too, and assignIndex numbers only a port at -1, so a copy of port 7 stays
// 7. The text caches start empty and a flush under way in the other port is not carried over.
PPort::PPort(const PPort& other)
    : CmObject(),
      IPort(),
      device(other.device),
      flags(other.flags),
      name(other.name),
      userName(other.userName),
      index(other.index),
      flushing(false) {
    connections.setOwnership(CmContainer::kPointsOnly);
}

PPort::~PPort() = default;

int32 PPort::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IPort>(this, id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

bool PPort::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    FString empty;
    int32 count = getConnectionCount();
    bool written =
        name.writeToArchive(archive) && stream->writeInt32(0) && stream->writeInt32(count);
    // The first failed write ends the loop and nothing more is written. A port with 2 connections
    // writes its name, 0, 2 and then four empty strings.
    for (int32 i = 0; written && i < count; i++)
        written = empty.writeToArchive(archive) && empty.writeToArchive(archive);
    return written && archive.getError() == 0;
}

bool PPort::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    FString loadedName;
    int32 unused = 0;
    int32 count = 0;
    if (!loadedName.readFromArchive(archive) || !stream->readInt32(unused) ||
        !stream->readInt32(count))
        return false;
    // The records are read and dropped; a count beyond the stream ends at
    // the first record that cannot be read.
    FString ignored;
    // A count of zero or less reads no records and the load can still succeed.
    for (int32 i = 0; i < count; i++) {
        if (!ignored.readFromArchive(archive) || !ignored.readFromArchive(archive))
            return false;
    }
    if (archive.getError() != 0)
        return false;
    // The name is replaced only after the whole form has been read, so a failed load leaves the
    // port as it was.
    name = loadedName;
    return true;
}

bool PPort::saveAttributes(FAttributes&) {
    return true;
}

bool PPort::loadAttributes(FAttributes&) {
    return true;
}

bool PPort::isOutput() const {
    return !hasFlag(kInput);
}

const char* PPort::getType() const {
    return nullptr;
}

bool PPort::isType(const char* type) const {
    return sameTextIgnoringCase(getType(), type);
}

const char* PPort::getSubType() const {
    return nullptr;
}

bool PPort::isSubType(const char* subType) const {
    return sameTextIgnoringCase(getSubType(), subType);
}

bool PPort::getPortID(PPortID& id) const {
    return id.fromPort(*this);
}

bool PPort::getUID(FUID&) const {
    return false;
}

// Without a node as owner deviceName is left untouched; a node with an empty name empties it and
// the answer is still false.
bool PPort::getDeviceName(String& deviceName) const {
    if (!device || !device->isOfClass(FNode::kClassName, true))
        return false;
    deviceName.assignString(static_cast<FNode*>(device)->getName());
    return !deviceName.isEmpty();
}

void PPort::setName(const char16* text) {
    name.assignText16(text ? text : u"");
}

const String& PPort::getName() const {
    return name;
}

const String& PPort::getSystemName() const {
    return name;
}

const String& PPort::getUserName() const {
    return userName;
}

void PPort::setUserName(const char16* text) {
    // The text is copied before userName changes, so it may point into userName's own buffer.
    String wanted(text ? text : u"");
    if (wanted.compareFrom(0, userName) == 0 && wanted.length() == userName.length())
        return;
    userName.assignString(wanted);
    notifyRegistry(kUserNameChanged);
}

void PPort::getDisplayName(String& displayName) const {
    displayName.assignString(userName.isEmpty() ? getSystemName() : userName);
}

bool PPort::isVisible() const {
    return !hasFlag(kHidden);
}

void PPort::setVisible(bool state) {
    if (state == isVisible())
        return;
    setFlag(kHidden, !state);
    notifyRegistry(kVisibilityChanged);
}

bool PPort::getPortIndex(int32&) const {
    return false;
}

bool PPort::open() {
    return true;
}

bool PPort::close() {
    return true;
}

void PPort::setEnabled(bool state) {
    // The flag changes before the peers are told, so a peer that looks at this port from
    // connectionEnabledChanged sees the new state.
    setFlag(kDisabled, !state);
    CmLinkedList peers;
    collectConnections(peers);
    for (int32 i = 0; i < peers.getCount(); i++)
        static_cast<PPort*>(peers.at(i))->connectionEnabledChanged(this);
}

void PPort::connectionEnabledChanged(PPort*) {}

void PPort::setFlag(uint32 flag, bool state) {
    // The other bits stay as they are: with flags 0x01, setting kHidden gives 0x09 and clearing it
    // gives 0x01 again.
    flags = state ? (flags | flag) : (flags & ~flag);
}

void PPort::notifyRegistry(int32 code) {
    if (PPortRegistry* registry = PPortRegistry::peekInstance())
        registry->notifyChange(this, code);
}

// The lock is released on return, so the list is a snapshot in connection order. Callers can then
// call into the ports without holding the lock.
void PPort::collectConnections(CmLinkedList& list) const {
    FGuard guard(connectionLock);
    for (int32 i = 0; i < connections.getCount(); i++) list.append(connections.at(i));
}

bool PPort::addConnection(PPort* other) {
    // This test comes before the old connections are dropped, so adding a port already listed
    // changes nothing.
    if (!other || isConnectedTo(other))
        return false;
    // Done before the lock below is taken, because disconnectAll takes it itself, in
    // collectConnections and in removeConnection.
    if (!hasFlag(kMultiple))
        disconnectAll();
    {
        FGuard guard(connectionLock);
        connections.append(other);
    }
    deferChange(1);
    notifyRegistry(kConnectionsChanged);
    return true;
}

// A port that is not listed causes no deferred change and no notice, so a second removal of the
// same peer is silent.
bool PPort::removeConnection(PPort* other) {
    {
        FGuard guard(connectionLock);
        if (!other || !connections.removeElement(other))
            return false;
    }
    deferChange(1);
    notifyRegistry(kConnectionsChanged);
    return true;
}

// This side is entered first and taken back if the other side refuses, so no one-sided entry
// remains. Connections that a port without kMultiple dropped on the way are not restored.
// Connecting a port to itself fails: the second addConnection finds it listed already.
bool PPort::connect(PPort* other) {
    if (!other || !addConnection(other))
        return false;
    if (other->addConnection(this))
        return true;
    removeConnection(other);
    return false;
}

bool PPort::disconnect(PPort* other) {
    if (!other || !removeConnection(other))
        return false;
    // This side's removal decides the answer; the result of the other side's is ignored.
    other->removeConnection(this);
    return true;
}

// Walks a copy because each removeConnection shortens the live list, and an index into that would
// skip entries.
bool PPort::disconnectAll() {
    CmLinkedList peers;
    collectConnections(peers);
    for (int32 i = 0; i < peers.getCount(); i++) {
        auto* peer = static_cast<PPort*>(peers.at(i));
        peer->removeConnection(this);
        removeConnection(peer);
    }
    return true;
}

int32 PPort::getConnectionCount() const {
    FGuard guard(connectionLock);
    return connections.getCount();
}

PPort* PPort::getConnection(int32 position) const {
    FGuard guard(connectionLock);
    return static_cast<PPort*>(connections.at(position));
}

bool PPort::isConnected() const {
    return getConnectionCount() > 0;
}

bool PPort::isConnectedTo(const PPort* other) const {
    FGuard guard(connectionLock);
    return other && connections.containsIdentical(other);
}

// Works in turn with flushEvents: an output's flush reaches the connected inputs, each crosses its
// device to the outputs there, and these flush their own connections in the same way.
void PPort::flushConnections(FUnknown* owner) {
    CmLinkedList peers;
    collectConnections(peers);
    for (int32 i = 0; i < peers.getCount(); i++)
        static_cast<PPort*>(peers.at(i))->flushEvents(owner);
}

void PPort::flushEvents(FUnknown* owner) {
    if (hasFlag(kSystem) || flushing || !device || !device->isOfClass(PDevice::kClassName, true))
        return;
    auto* owningDevice = static_cast<PDevice*>(device);
    // The mark belongs to the port, not the device: a flush that comes back to this port stops
    // here, while a device reached through two of its inputs is crossed once for each. It is
    // cleared at the end so that a later flush can pass.
    flushing = true;
    if (hasFlag(kInput)) {
        // The count is asked for again on each pass, so the loop follows a port list that changes
        // during the flush.
        for (int32 i = 0; i < owningDevice->countOutputPorts(nullptr); i++)
            owningDevice->getOutputPort(i, nullptr)->flushConnections(owner);
    } else {
        for (int32 i = 0; i < owningDevice->countInputPorts(nullptr); i++)
            owningDevice->getInputPort(i, nullptr)->flushConnections(owner);
    }
    flushing = false;
}

// The lock is not held while the peers handle the message, unlike in sendEvent.
void PPort::sendMessageToConnections(FMessage& message) {
    CmLinkedList peers;
    collectConnections(peers);
    for (int32 i = 0; i < peers.getCount(); i++)
        static_cast<PPort*>(peers.at(i))->handleMessage(message);
}

void PPort::sendEvent(PEvent* event) {
    // The lock stays held while the event is delivered: a connected port
    // cannot be disconnected, and so not destroyed, while it receives.
    FGuard guard(connectionLock);
    for (int32 i = 0, count = connections.getCount(); i < count; i++) {
        // kNotTaken and kTaken both let the walk go on: if the first two of three ports answer 0
        // and 2, the third is not called.
        if (static_cast<PPort*>(connections.at(i))->receiveEvent(event) == kTakenAndStop)
            break;
    }
}

int32 PPort::receiveEvent(PEvent*) {
    return kNotTaken;
}

bool PPort::saveSettings(FAttributes& attributes) {
    // A user name equal to the name is not stored. After loading it is empty, and getDisplayName
    // falls back on getSystemName.
    if (!userName.isEmpty() && userName.compareFrom(0, name) != 0)
        attributes.setStringObject("UserName", userName, true);
    if (!isVisible())
        attributes.setInt64("Hidden", 1);
    return true;
}

bool PPort::loadSettings(FAttributes& attributes) {
    // A missing entry clears the user name, so that settings loaded into a port already in use do
    // not leave the older one behind.
    if (!attributes.getStringObject("UserName", userName))
        userName.assignText16(u"");
    setFlag(kHidden, attributes.getIntValue("Hidden") > 0);
    return true;
}

bool PPort::getIDText(IStringResult* result) {
    PPortID id;
    if (!result || !getPortID(id))
        return false;
    result->setText(id.chars8());
    return true;
}

// The text lives in a member so that the pointer outlasts the call; the next call overwrites it. A
// node with an empty name gives an empty text, not null.
const char* PPort::getDeviceNameText() {
    if (!device || !device->isOfClass(FNode::kClassName, true))
        return nullptr;
    deviceNameCache.assignString(static_cast<FNode*>(device)->getName());
    return deviceNameCache.chars8();
}

// Shares textCache with getDisplayNameText, so a call of either one replaces the text the other
// handed out. Copy the first text before asking for the second.
const char16* PPort::getNameText() {
    textCache.assignString(getSystemName());
    return textCache.chars16();
}

const char16* PPort::getDisplayNameText() {
    getDisplayName(textCache);
    return textCache.chars16();
}

bool PPort::setUserNameText(const char16* text) {
    setUserName(text);
    return true;
}

void PPort::assignIndex() {
    // The counter is atomic, so ports numbered on different threads get different numbers. A port
    // that has a number keeps it.
    if (index == -1)
        index = ++lastPortNumber;
}

void PPort::takeOverConnections(PPort* from) {
    if (!from || from == this)
        return;
    CmLinkedList peers;
    peers.setOwnership(CmContainer::kShares);
    from->collectConnections(peers);
    // The peers are collected first, since this empties the list of from and removes from on their
    // side as well.
    from->disconnectAll();
    // If this port lacks kMultiple, each connect drops the one before: taking over A, B and C,
    // when all accept, leaves only C.
    for (int32 i = 0; i < peers.getCount(); i++) connect(static_cast<PPort*>(peers.at(i)));
}

PPort* PPort::getFirstRegisteredConnection(const PPort* port) {
    return port ? port->getFirstRegisteredConnection() : nullptr;
}

PPort* PPort::getFirstRegisteredConnection() const {
    FGuard guard(connectionLock);
    for (int32 i = 0; i < connections.getCount(); i++) {
        auto* peer = static_cast<PPort*>(connections.at(i));
        if (peer->hasFlag(kRegistered))
            return peer;
    }
    return nullptr;
}

// Only position 0 counts: an exclusive port further down the list is not noticed, and an empty
// list answers false.
bool PPort::hasExclusiveFirstConnection() const {
    PPort* first = getConnection(0);
    return first && first->hasFlag(kExclusive);
}

// Looks at the peers' kDisabled, not at this port's own; without connections the answer is false.
bool PPort::hasEnabledConnection() const {
    FGuard guard(connectionLock);
    for (int32 i = 0; i < connections.getCount(); i++) {
        if (!static_cast<PPort*>(connections.at(i))->hasFlag(kDisabled))
            return true;
    }
    return false;
}

// --- The kinds ---------------------------------------------------------------------

PInput::PInput() : PInput(nullptr, static_cast<const char*>(nullptr)) {}
PInput::PInput(CmObject* device, const char16* text) : PPort(device, text) {
    setFlag(kInput, true);
}
PInput::PInput(CmObject* device, const char* text) : PPort(device, text) {
    setFlag(kInput, true);
}
// kInput need not be set here, because PPort's copy constructor takes over all the flags.
PInput::PInput(const PInput& other) : PPort(other) {}
PInput::~PInput() = default;
PInput* PInput::clone() const {
    return new PInput(*this);
}
FObject* PInput::create() {
    return new PInput;
}

POutput::POutput() : POutput(nullptr, static_cast<const char*>(nullptr)) {}
// No flag is set: a clear kInput is what makes a port an output.
POutput::POutput(CmObject* device, const char16* text) : PPort(device, text) {}
POutput::POutput(CmObject* device, const char* text) : PPort(device, text) {}
POutput::POutput(const POutput& other) : PPort(other) {}
POutput::~POutput() = default;
POutput* POutput::clone() const {
    return new POutput(*this);
}
FObject* POutput::create() {
    return new POutput;
}

PMultiInput::PMultiInput() : PMultiInput(nullptr, static_cast<const char*>(nullptr)) {}
// PInput has set kInput already, so a new port ends with flags 0x03.
PMultiInput::PMultiInput(CmObject* device, const char16* text) : PInput(device, text) {
    setFlag(kMultiple, true);
}
PMultiInput::PMultiInput(CmObject* device, const char* text) : PInput(device, text) {
    setFlag(kMultiple, true);
}
PMultiInput::PMultiInput(const PMultiInput& other) : PInput(other) {}
PMultiInput::~PMultiInput() = default;
PMultiInput* PMultiInput::clone() const {
    return new PMultiInput(*this);
}
FObject* PMultiInput::create() {
    return new PMultiInput;
}

PMultiOutput::PMultiOutput() : PMultiOutput(nullptr, static_cast<const char*>(nullptr)) {}
// Only kMultiple is set, so the flags are 0x02 and isOutput stays true.
PMultiOutput::PMultiOutput(CmObject* device, const char16* text) : POutput(device, text) {
    setFlag(kMultiple, true);
}
PMultiOutput::PMultiOutput(CmObject* device, const char* text) : POutput(device, text) {
    setFlag(kMultiple, true);
}
PMultiOutput::PMultiOutput(const PMultiOutput& other) : POutput(other) {}
PMultiOutput::~PMultiOutput() = default;
PMultiOutput* PMultiOutput::clone() const {
    return new PMultiOutput(*this);
}
FObject* PMultiOutput::create() {
    return new PMultiOutput;
}
