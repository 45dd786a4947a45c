/*
 * Runs a PMidiInterface with one socket in each direction and checks the node tree, port settings
 * and messages it handles. Adding a socket gives it a port node with sixteen channel nodes below,
 * and removing the socket takes these away again. Connecting the ports opens the sockets and also
 * moves older settings out of the default pool into them. Thru requests arrive as messages and are
 * passed to the in-socket named in them, where a recording subclass notes the calls.
 */
#include "devices/pmidiinterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "devices/pmidiinsocket.h"
#include "devices/pmidiparameternode.h"
#include "gui/values/uvalue.h"
#include "storage/fdefaults.h"
#include "support/recordingoutsocket.h"
#include "support/recordingportregistry.h"

using namespace Kestrovan;
using KestrovanTest::RecordingOutSocket;
using KestrovanTest::RecordingPortRegistry;

namespace {

// An in-socket whose back end makes thru connections and records them.
class ThruInSocket : public PMidiInSocket {
public:
    using PMidiInSocket::PMidiInSocket;
    // Source and destination both go into the record, as in "connect 2>5"; a disconnect is
    // recorded with its source alone.
    bool connectThru(PPort* out, int32 source, int32 destination) override {
        calls.push_back("connect " + std::to_string(source) + ">" + std::to_string(destination));
        lastOut = out;
        return true;
    }
    bool disconnectThru(PPort*, int32 source, int32) override {
        calls.push_back("disconnect " + std::to_string(source));
        return true;
    }
    std::vector<std::string> calls;
    PPort* lastOut = nullptr;
};

// Records the changes of the object it watches.
class ChangeWatcher : public CmObject {
public:
    void objectUpdated(CmObject*, int32 message) override { heard.push_back(message); }
    std::vector<int32> heard;
};

// The "MIDI System" interface with an out-socket "1" and an in-socket "2",
// registered with the fixture's registry.
class InterfaceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        outSocket = new RecordingOutSocket(device, "1");
        inSocket = new ThruInSocket(device, "2");
        // Directions are seen from the device: the out-socket receives events to send, so it is an
        // input port, and the in-socket is an output port.
        ASSERT_TRUE(device->addInputPort(outSocket, true));
        ASSERT_TRUE(device->addOutputPort(inSocket, true));
    }
    // Only the device is dropped; the sockets were handed to it when they were added. The registry
    // is a member and still exists at this point.
    void TearDown() override { device->dropReference(); }

    // A null socket is left out of the message altogether, which is how the tests make an
    // incomplete request. The channels are fixed at 2 and 5.
    int32 thru(const char* id, CmObject* input, CmObject* output) {
        FMessage message(id);
        if (input)
            message.setObject("Input", input, FMessage::kBorrow);
        if (output)
            message.setObject("Output", output, FMessage::kBorrow);
        message.setInt("SourceChannel", 2);
        message.setInt("DestinationChannel", 5);
        return device->handleMessage(message);
    }

    // Declared before the device so that it is in place when the device is made and the sockets
    // are registered.
    std::unique_ptr<RecordingPortRegistry> registry{new RecordingPortRegistry};
    PMidiInterface* device = new PMidiInterface("MIDI System");
    RecordingOutSocket* outSocket = nullptr;
    ThruInSocket* inSocket = nullptr;
};

using PMidiInterfacePorts = InterfaceFixture;
using PMidiInterfaceSettings = InterfaceFixture;
using PMidiInterfaceMessages = InterfaceFixture;

}  // namespace

TEST_F(PMidiInterfacePorts, EverySocketHasAPortNodeWithSixteenChannels) {
    EXPECT_TRUE(outSocket->hasFlag(PPort::kRegistered));
    ASSERT_EQ(device->countChildren(), 2);
    // A channel of -1 asks for the port node itself.
    PMidiParameterNode* node = device->findNode(outSocket, -1);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->isOfClass("PMidiPortNode", true));
    EXPECT_EQ(static_cast<PMidiPortNode*>(node)->getPort(), outSocket);
    EXPECT_STREQ(node->getName().chars8(), "1");
    EXPECT_TRUE(node->isInputSide());
    EXPECT_EQ(node->getDevice(), device);
    ASSERT_EQ(node->countChildren(), 16);
    // Names count channels from 1 while indexes count from 0, so child 0 is "Channel 1" and child
    // 15 is "Channel 16".
    EXPECT_STREQ(node->getChild(0)->getName().chars8(), "Channel 1");
    EXPECT_STREQ(node->getChild(15)->getName().chars8(), "Channel 16");

    PMidiParameterNode* channel = device->findNode(outSocket, 3);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(static_cast<PMidiChannelNode*>(channel)->getChannel(), 3);
    EXPECT_EQ(channel->getParent(), node);
    EXPECT_TRUE(channel->isInputSide());
    EXPECT_FALSE(device->findNode(inSocket, 3)->isInputSide());
    // Channels outside 0-15 name the port node.
    EXPECT_EQ(device->findNode(outSocket, 16), node);
    EXPECT_EQ(device->findNode(nullptr, -1), nullptr);

    // The same name and device in the other direction is another port.
    PMidiInSocket stranger(device, "1");
    EXPECT_EQ(device->findNode(&stranger, -1), nullptr);
    // The name and direction match here, but the device does not, so no node is found.
    PMidiOutSocket elsewhere(nullptr, "1");
    EXPECT_EQ(device->findNode(&elsewhere, -1), nullptr);
}

TEST_F(PMidiInterfacePorts, RemovingASocketTakesItsNodeAlong) {
    PMidiInput peer;
    // A live connection is made first to show that removing the socket also cuts it.
    ASSERT_TRUE(peer.connect(inSocket));
    EXPECT_TRUE(device->removeOutputPort(inSocket));
    EXPECT_EQ(peer.getConnectionCount(), 0);
    EXPECT_EQ(device->countOutputPorts(nullptr), 0);
    EXPECT_EQ(device->countChildren(), 1);

    EXPECT_FALSE(device->removeInputPort(nullptr));
    // A port without a node stays where it is.
    PMidiOutSocket* orphan = new PMidiOutSocket(device, "3");
    // Calling the base class directly skips the interface's own handling, which is what leaves
    // this port without a node. The later removal is refused, and both "1" and "3" stay.
    ASSERT_TRUE(device->PDevice::addInputPort(orphan, false));
    EXPECT_FALSE(device->removeInputPort(orphan));
    EXPECT_EQ(device->countInputPorts(nullptr), 2);
}

TEST_F(PMidiInterfacePorts, PortNodeTellsItsChannelsOfItsChanges) {
    auto* node = static_cast<PMidiPortNode*>(device->findNode(outSocket, -1));
    ChangeWatcher watcher;
    FNode* channel = node->getChild(7);
    // The watcher hangs on a channel, but the change is signalled on the port node, so hearing it
    // proves that it was passed down.
    channel->attachDependent(&watcher);
    node->signalChange(1);
    // The watcher lives on the stack and must be detached before it goes, or the channel would
    // keep a dead dependent.
    channel->detachDependent(&watcher);
    EXPECT_EQ(watcher.heard, std::vector<int32>{1});
}

TEST_F(PMidiInterfacePorts, ConnectingOpensEverySocketAndCloneCopiesThem) {
    EXPECT_TRUE(device->connectPorts());
    EXPECT_TRUE(outSocket->isPortOpen());
    EXPECT_TRUE(inSocket->isPortOpen());
    // The clone gets new sockets that name it as their device and has nodes for them, but they are
    // not registered even though the originals are.
    PMidiInterface* copy = device->clone();
    ASSERT_EQ(copy->countInputPorts(nullptr), 1);
    PPort* copied = copy->getInputPort(0, nullptr);
    EXPECT_NE(copied, outSocket);
    EXPECT_EQ(copied->getDevice(), copy);
    EXPECT_FALSE(copied->hasFlag(PPort::kRegistered));
    EXPECT_NE(copy->findNode(copied, 0), nullptr);
    EXPECT_EQ(copy->countChildren(), 2);
    copy->dropReference();

    EXPECT_TRUE(device->disconnectPorts());
    EXPECT_FALSE(outSocket->isPortOpen());
    EXPECT_FALSE(inSocket->isPortOpen());
}

TEST_F(PMidiInterfaceSettings, OlderPortSettingsAreTakenOverOnce) {
    // The local pool stands in for the shared one and is put back at the end of the test;
    // otherwise the instance would point at a destroyed object.
    FDefaultPool pool;
    FDefaultPool* before = FDefaultPool::instance();
    FDefaultPool::setInstance(&pool);
    FDefaults* group = pool.getGroup("MIDI System", 0, true);
    // The keys are built from the direction and the port name, so "In 1" belongs to the out-socket
    // "1", an input port of the device. A flags value of 1 hides the port and 0 shows it.
    group->setString8("In 1", "Synth");
    group->setInt("In Flags 1", 1);
    group->setString16("Out 2", u"Keys \u00e9");
    group->setInt("Out Flags 2", 0);
    // Hidden beforehand, so that the stored 0 has something to change.
    inSocket->setVisible(false);

    device->connectPorts();
    EXPECT_TRUE(outSocket->getUserName().compareFrom(0, String("Synth")) == 0);
    EXPECT_FALSE(outSocket->isVisible());
    EXPECT_TRUE(inSocket->getUserName().compareFrom(0, String(u"Keys \u00e9")) == 0);
    EXPECT_TRUE(inSocket->isVisible());
    // The values are removed once they are taken over, which is why a second connect finds nothing
    // to apply.
    EXPECT_FALSE(group->hasValues());

    // Nothing left to take over: the names stay.
    device->disconnectPorts();
    device->connectPorts();
    EXPECT_TRUE(outSocket->getUserName().compareFrom(0, String("Synth")) == 0);
    FDefaultPool::setInstance(before);
}

TEST_F(PMidiInterfaceSettings, MissingGroupIsNotMade) {
    FDefaultPool pool;
    FDefaultPool* before = FDefaultPool::instance();
    FDefaultPool::setInstance(&pool);
    device->connectPorts();
    // Passing false only looks the group up, so null proves that connecting did not create it.
    EXPECT_EQ(pool.getGroup("MIDI System", 0, false), nullptr);
    EXPECT_TRUE(outSocket->getUserName().isEmpty());
    FDefaultPool::setInstance(before);
}

TEST_F(PMidiInterfaceMessages, ThruRequestsGoToTheInSocket) {
    EXPECT_EQ(thru("ConnectMidiThru", outSocket, inSocket), 1);
    EXPECT_EQ(thru("DisconnectMidiThru", outSocket, inSocket), 1);
    EXPECT_EQ(inSocket->calls, (std::vector<std::string>{"connect 2>5", "disconnect 2"}));
    EXPECT_EQ(inSocket->lastOut, outSocket);
    // Missing or swapped sockets.
    EXPECT_EQ(thru("ConnectMidiThru", outSocket, nullptr), 0);
    // With the sockets swapped the request is refused with 0 and reaches no socket; the count
    // below stays at 2.
    EXPECT_EQ(thru("ConnectMidiThru", inSocket, outSocket), 0);
    EXPECT_EQ(inSocket->calls.size(), 2u);
    // Anything else is the node's.
    EXPECT_EQ(thru("Other", outSocket, inSocket), 0);
}

TEST_F(PMidiInterfaceMessages, KindValueAndClassRecord) {
    UValue* value = device->getValue("useSystemTimestamp");
    ASSERT_NE(value, nullptr);
    // Asking twice gives the same value object, so whoever holds it sees later changes.
    EXPECT_EQ(device->getValue("useSystemTimestamp"), value);
    EXPECT_EQ(device->getValue("writeEnable"), device->getWriteEnableValue());
    EXPECT_EQ(std::u16string(device->getKindText()), u"MIDI");
    EXPECT_EQ(device->createSetupView(100), nullptr);

    for (const char* name : {"PMidiInterface", "PMidiPortNode", "PMidiChannelNode"}) {
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_TRUE(made->isOfClass("PDeviceNode", true)) << name;
        made->dropReference();
    }
    // The common node class cannot be made by name, unlike the port and channel nodes above.
    EXPECT_EQ(ClassFactory::instance()->createByName("PMidiParameterNode"), nullptr);
    // A node without a port must still answer: it has a stand-by name and is not on the input
    // side.
    PMidiPortNode unbound;
    EXPECT_STREQ(unbound.getName().chars8(), "ParamNode");
    EXPECT_FALSE(unbound.isInputSide());
    // Valid channels are 0 to 15, so 16 gets an empty name.
    EXPECT_TRUE(PMidiChannelNode::getChannelName(16).isEmpty());
}
