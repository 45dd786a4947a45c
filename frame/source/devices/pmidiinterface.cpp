/*
 * Keeps a device's MIDI ports and its tree of port nodes in step: each port added gets a node, and
 * a port's node goes before the port does. Nodes are found again through findNode, which goes by a
 * port's name, device and direction. Connecting the ports also moves older stored settings onto
 * them and deletes the old keys. Thru messages are checked here and carried out by the in-socket.
 */
#include "devices/pmidiinterface.h"

#include <string>

#include "components/fmessage.h"
#include "devices/pmidiinsocket.h"
#include "devices/pmidioutsocket.h"
#include "devices/pmidiparameternode.h"
#include "devices/pport.h"
#include "gui/values/uvalue.h"
#include "storage/fdefaults.h"

using namespace Kestrovan;

MetaClass PMidiInterface::metaClass("PMidiInterface", &PMidiInterface::create, nullptr,
                                    &PDevice::metaClass);

namespace {

constexpr int32 kChannelCount = 16;

bool sameText(const String& a, const String& b) {
    return a.length() == b.length() && a.compareFrom(0, b) == 0;
}

// The 8-bit key of a setting of a port: the prefix followed by its name.
std::string settingKey(const char* prefix, PPort* port) {
    // The prefix brings its own trailing space: "In Flags " and a port named "Keys" give "In Flags
    // Keys".
    String name(port->getName());
    return std::string(prefix) + name.chars8();
}

}  // namespace

PMidiInterface::PMidiInterface(const char* name, FNode* parent)
    : PDevice(name, parent), useSystemTimestamp(new UValue) {}

PMidiInterface::~PMidiInterface() {
    // The ports go before the children: no node may point at a port gone.
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = getChild(i);
        if (child && child->isOfClass(PMidiPortNode::kClassName, true))
            static_cast<PMidiPortNode*>(child)->setPort(nullptr);
    }
    // Releases the reference held since the constructor made the value.
    useSystemTimestamp->dropReference();
}

FObject* PMidiInterface::create() {
    return new PMidiInterface;
}

PMidiInterface* PMidiInterface::clone() const {
    // The copy starts with its own useSystemTimestamp object, so only the value is carried over
    // and later changes on one device do not show on the other.
    auto* copy = new PMidiInterface;
    copy->copyNodeFrom(*this);
    copy->setDeviceClass(getDeviceClass());
    copy->useSystemTimestamp->setValue(useSystemTimestamp->getValue());
    for (int32 i = 0; i < countInputPorts(nullptr); i++) {
        PPort* port = getInputPort(i, nullptr)->clone();
        // The cloned port brings the flags of its original, but the copy's ports are not
        // registered, so the flag is cleared to match the false passed to addInputPort.
        port->setFlag(PPort::kRegistered, false);
        // The device is set before the port is added, so that the port already belongs to the copy
        // when its node is made. findNode compares devices and would miss a port that still named
        // the original.
        port->setDevice(copy);
        copy->addInputPort(port, false);
    }
    for (int32 i = 0; i < countOutputPorts(nullptr); i++) {
        PPort* port = getOutputPort(i, nullptr)->clone();
        port->setFlag(PPort::kRegistered, false);
        port->setDevice(copy);
        copy->addOutputPort(port, false);
    }
    return copy;
}

int32 PMidiInterface::handleMessage(FMessage& message) {
    const bool connect = message.isMessage("ConnectMidiThru");
    if (!connect && !message.isMessage("DisconnectMidiThru"))
        return PDeviceNode::handleMessage(message);
    CmObject* input = message.getObject("Input");
    CmObject* output = message.getObject("Output");
    // The class tests must pass before the casts below. The names look crossed but are meant so:
    // "Input" is an input of this device, which is an out-socket.
    if (!input || !input->isOfClass(PMidiOutSocket::kClassName, true) || !output ||
        !output->isOfClass(PMidiInSocket::kClassName, true))
        return 0;
    auto* outSocket = static_cast<PMidiOutSocket*>(input);
    auto* inSocket = static_cast<PMidiInSocket*>(output);
    const auto source = static_cast<int32>(message.getInt("SourceChannel"));
    const auto destination = static_cast<int32>(message.getInt("DestinationChannel"));
    // The bool becomes 1 or 0. PMidiInSocket itself answers false, so a result of 1 needs a
    // derived socket that overrides the call.
    return connect ? inSocket->connectThru(outSocket, source, destination)
                   : inSocket->disconnectThru(outSocket, source, destination);
}

UView* PMidiInterface::createSetupView(int32) {
    return nullptr;
}

const char16* PMidiInterface::getKindText() {
    return u"MIDI";
}

UValue* PMidiInterface::getValue(const char* name) {
    // Comparing through std::string compares the text rather than the addresses. The null test has
    // to come first, because a std::string cannot be made from null.
    if (name && std::string(name) == kUseSystemTimestamp)
        return useSystemTimestamp;
    return PDevice::getValue(name);
}

// --- Ports and their nodes -----------------------------------------------------------

bool PMidiInterface::connectPorts() {
    PDevice::connectPorts();
    FDefaultPool* pool = FDefaultPool::instance();
    String deviceName(getName());
    // Without a defaults pool or a group for this device there is nothing to take over, and the
    // ports stay as they are.
    if (FDefaults* group = pool ? pool->getGroup(deviceName.chars8(), 0, false) : nullptr) {
        takeOverSettings(*group, true);
        takeOverSettings(*group, false);
    }
    return true;
}

// The sockets' user names and visibility were kept in the device's group
// under "In <name>" and "In Flags <name>" (out-sockets, 8-bit names) and
// "Out <name>" and "Out Flags <name>" (in-sockets, 16-bit names). They are
// taken over once; the keys go.
void PMidiInterface::takeOverSettings(FDefaults& group, bool inputs) {
    const int32 count = inputs ? countInputPorts(nullptr) : countOutputPorts(nullptr);
    for (int32 i = 0; i < count; i++) {
        PPort* port = inputs ? getInputPort(i, nullptr) : getOutputPort(i, nullptr);
        const std::string nameKey = settingKey(inputs ? "In " : "Out ", port);
        const std::string flagsKey = settingKey(inputs ? "In Flags " : "Out Flags ", port);
        String userName;
        if (inputs)
            userName.assignText8(group.getString8(nameKey.c_str()));
        else
            userName.assignText16(group.getString16(nameKey.c_str()));
        // A missing or empty stored name leaves the port's present user name alone.
        if (!userName.isEmpty())
            port->setUserName(userName.chars16());
        int32 flags = 0;
        // Bit 0 means hidden: stored flags of 1 hide the port, 0 or 2 show it. Without a stored
        // number the visibility is not touched.
        if (group.getInt(flagsKey.c_str(), &flags))
            port->setVisible((flags & 1) == 0);
        group.removeKey(nameKey.c_str());
        group.removeKey(flagsKey.c_str());
    }
}

bool PMidiInterface::disconnectPorts() {
    PDevice::disconnectPorts();
    return true;
}

bool PMidiInterface::addPortNode(PPort* port) {
    auto* node = new PMidiPortNode(port, this);
    // Once added, the node is kept by the tree; a node that was refused is released here, as
    // nothing else holds it.
    if (addChild(node))
        return true;
    node->dropReference();
    return false;
}

bool PMidiInterface::addInputPort(PPort* port, bool registerPort) {
    // The node is made only after the device has taken the port, so a refused port leaves no node
    // behind.
    return PDevice::addInputPort(port, registerPort) && addPortNode(port);
}

bool PMidiInterface::addOutputPort(PPort* port, bool registerPort) {
    return PDevice::addOutputPort(port, registerPort) && addPortNode(port);
}

bool PMidiInterface::removePortNode(PPort* port) {
    // Channel -1 asks for the port node itself rather than one of its channel nodes.
    PMidiParameterNode* node = findNode(port, -1);
    if (!node || !removeChild(node))
        return false;
    node->dropReference();
    return true;
}

bool PMidiInterface::removeInputPort(PPort* port) {
    // The node goes first, while the port is still there to be looked up, so no node is left
    // pointing at a removed port. A port without a node stops the chain, and the device keeps it.
    return port && removePortNode(port) && PDevice::removeInputPort(port);
}

bool PMidiInterface::removeOutputPort(PPort* port) {
    return port && removePortNode(port) && PDevice::removeOutputPort(port);
}

PMidiParameterNode* PMidiInterface::findNode(PPort* port, int32 channel) {
    if (!port)
        return nullptr;
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = getChild(i);
        if (!child || !child->isOfClass(PMidiPortNode::kClassName, true))
            continue;
        auto* node = static_cast<PMidiPortNode*>(child);
        PPort* target = node->getPort();
        // The ports are compared by identity in the device, not by address, so another object for
        // the same port finds the node too. The direction is needed because an in-socket and an
        // out-socket may share a name.
        if (!target || !sameText(target->getName(), port->getName()) ||
            target->getDevice() != port->getDevice() ||
            target->hasFlag(PPort::kInput) != port->hasFlag(PPort::kInput))
            continue;
        // Channels count from 0: 15 looks for a channel node, while 16 or -1 answers the port
        // node.
        if (channel < 0 || channel >= kChannelCount)
            return node;
        if (PMidiChannelNode* channelNode = node->findChannelNode(channel))
            return channelNode;
    }
    return nullptr;
}
