/*
 * Tests a device as the owner of its ports, as a connector for ports offered from outside, and as
 * the parent of its channels. Ports passed to addInputPort() or addOutputPort() belong to the
 * device, which disconnects, unregisters and releases them. The peers made by the fixture stay
 * with the test and show what happened at the other end of a connection. A recording registry and
 * typed ports keep logs, so the order of steps can be checked as well as their result. Channels
 * sit below one child node that appears with the first of them.
 */
#include "devices/pdevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/fcomponentregistry.h"
#include "containers/cmarray.h"
#include "containers/iptr.h"
#include "devices/pport.h"
#include "gui/views/uview.h"
#include "support/recordingportregistry.h"
#include "support/typedport.h"

using namespace Kestrovan;
using KestrovanTest::RecordingPortRegistry;
using KestrovanTest::TypedInput;
using KestrovanTest::TypedOutput;

namespace {

class DeviceFixture : public ::testing::Test {
protected:
    // A port of another device, not owned by the test's device.
    TypedInput* peerInput(const char* type = "midi") {
        // The holder takes over the reference that new gives, and the caller only borrows the
        // pointer. It stays valid when the vector grows, because the holders move and the ports do
        // not.
        peers.emplace_back(new TypedInput(nullptr, "peer in", type));
        return static_cast<TypedInput*>(peers.back().get());
    }
    TypedOutput* peerOutput(const char* type = "midi") {
        peers.emplace_back(new TypedOutput(nullptr, "peer out", type));
        return static_cast<TypedOutput*>(peers.back().get());
    }
    // Goes through FObject, so that an object which is no port at all can be offered too.
    static int32 connectObject(PDevice& device, CmObject* object) {
        return device.connectPort(static_cast<FObject*>(object));
    }

    // Declared first and so destroyed last, after the device and the peers: ports can still be
    // unregistered while those go.
    std::unique_ptr<RecordingPortRegistry> registry{new RecordingPortRegistry};
    // Destroyed after the device: the device disconnects from them first.
    std::vector<Held<PPort>> peers;
    Held<PDevice> device{new PDevice("Synth", nullptr)};
};

using PDevicePorts = DeviceFixture;
using PDeviceConnector = DeviceFixture;
using PDeviceChannels = DeviceFixture;

TEST_F(PDevicePorts, TypedLookupsCountWithoutRegardToCase) {
    auto* p1 = new TypedOutput(device.get(), "P1", "midi");
    auto* p2 = new TypedOutput(device.get(), "P2", "audio");
    auto* p3 = new TypedOutput(device.get(), "P3", "midi");
    for (PPort* port : {static_cast<PPort*>(p1), static_cast<PPort*>(p2), static_cast<PPort*>(p3)})
        device->addOutputPort(port, false);
    EXPECT_EQ(2, device->countOutputPorts("MIDI"));
    EXPECT_EQ(3, device->countOutputPorts(nullptr));
    // With a type given, the index counts matching ports only: "P2" is passed over, so 1 means
    // "P3". Without a type the same index means "P2". An index that is negative or past the end
    // gives null.
    EXPECT_EQ(p3, device->getOutputPort(1, "midi"));
    EXPECT_EQ(p2, device->getOutputPort(1, nullptr));
    EXPECT_EQ(nullptr, device->getOutputPort(2, "midi"));
    EXPECT_EQ(nullptr, device->getOutputPort(-1, nullptr));
    EXPECT_EQ(0, device->countInputPorts(nullptr));
}

TEST_F(PDevicePorts, FindingByNameIsExactAndFindPortChecksTheDeviceName) {
    auto* out = new TypedOutput(device.get(), "Out", "midi");
    auto* in = new TypedInput(device.get(), "In", "midi");
    device->addOutputPort(out, false);
    device->addInputPort(in, false);
    EXPECT_EQ(out, device->findOutputPort("Out"));
    EXPECT_EQ(nullptr, device->findOutputPort("out"));
    EXPECT_EQ(nullptr, device->findInputPort("Out"));
    // The last argument picks the side, true for inputs. A null device name accepts the device
    // whatever it is called, while a given name has to match.
    EXPECT_EQ(in, device->findPort("Synth", "In", true));
    EXPECT_EQ(in, device->findPort(nullptr, "In", true));
    EXPECT_EQ(nullptr, device->findPort("Synth 2", "In", true));
    EXPECT_EQ(nullptr, device->findPort("Synth", "In", false));
}

TEST_F(PDevicePorts, AddingWithRegisterRegistersAndRemovingUnregistersAndReleases) {
    auto* out = new TypedOutput(device.get(), "Out", "midi");
    IPtr<PPort> watch(out);  // keeps the port alive to look at it afterwards
    device->addOutputPort(out, true);
    EXPECT_TRUE(out->hasFlag(PPort::kRegistered));
    EXPECT_EQ(1, registry->getPortCount());
    out->connect(peerInput());

    EXPECT_TRUE(device->removeOutputPort(out));
    EXPECT_FALSE(out->isConnected());
    EXPECT_FALSE(out->hasFlag(PPort::kRegistered));
    EXPECT_EQ(0, registry->getPortCount());
    EXPECT_EQ(0, device->countOutputPorts(nullptr));
    // The first 100 comes from registering and the last from unregistering, with the connecting
    // and disconnecting between them. The removal therefore has to cut the connection before it
    // takes the port out of the registry.
    EXPECT_EQ(std::vector<int32>({100, 103, 103, 103, 103, 100}), registry->codes());
    // A port the device does not hold is still disconnected and unregistered.
    auto* stranger = new TypedOutput(nullptr, "Stranger", "midi");
    Held<PPort> heldStranger(stranger);
    registry->registerPort(stranger);
    // True is no sign that the port was in the device's list.
    EXPECT_TRUE(device->removeOutputPort(stranger));
    EXPECT_FALSE(stranger->hasFlag(PPort::kRegistered));
}

TEST_F(PDevicePorts, ADestroyedDeviceLeavesNoPeerListingItsPorts) {
    auto* out = new TypedOutput(device.get(), "Out", "midi");
    auto* in = new TypedInput(device.get(), "In", "midi");
    device->addOutputPort(out, true);
    device->addInputPort(in, true);
    TypedInput* listener = peerInput();
    TypedOutput* sender = peerOutput();
    out->connect(listener);
    in->connect(sender);
    ASSERT_EQ(2, registry->getPortCount());

    // Releases the last reference, so the device and its ports are destroyed here. The peers live
    // on, and an entry left in one of them would point to a port that is gone.
    device.reset();
    EXPECT_EQ(0, listener->getConnectionCount());
    EXPECT_EQ(0, sender->getConnectionCount());
    EXPECT_EQ(0, registry->getPortCount());
}

TEST_F(PDevicePorts, OpenAndCloseGoOutputsFirstAndReconnectEndsInThePortsHook) {
    std::vector<std::string> log;
    device->addInputPort(new TypedInput(device.get(), "i", "midi", nullptr, &log), false);
    device->addOutputPort(new TypedOutput(device.get(), "o1", "midi", nullptr, &log), false);
    device->addOutputPort(new TypedOutput(device.get(), "o2", "midi", nullptr, &log), false);
    // All ports are closed before the first is opened again, and in both passes the outputs come
    // first, although the input was added before them.
    EXPECT_TRUE(device->reconnectPorts());
    EXPECT_EQ(std::vector<std::string>(
                  {"close o1", "close o2", "close i", "open o1", "open o2", "open i"}),
              log);
}

TEST_F(PDevicePorts, CollectingConnectionsFollowsTheConnectionOrder) {
    auto* in = new TypedInput(device.get(), "In", "midi");
    device->addInputPort(in, false);
    TypedOutput* first = peerOutput();
    TypedOutput* second = peerOutput();
    in->connect(first);
    in->connect(second);
    CmArray collected(0, 5);
    EXPECT_TRUE(device->collectInputConnections(0, &collected));
    ASSERT_EQ(2, collected.getCount());
    EXPECT_EQ(first, collected.at(0));
    EXPECT_EQ(second, collected.at(1));
    // The device has one input and no output, so input 1 and output 0 do not exist; false tells
    // that apart from a port that was found.
    EXPECT_FALSE(device->collectInputConnections(1, &collected));
    EXPECT_FALSE(device->collectOutputConnections(0, &collected));
}

TEST_F(PDevicePorts, FreezeLockTellsThePeersOfTheMidiInputs) {
    auto* in = new TypedInput(device.get(), "In", "midi");
    device->addInputPort(in, false);
    TypedOutput* peer = peerOutput();
    in->connect(peer);
    device->setFreezeLock(true);
    // The message goes to the port at the other end of the connection, and it brings the state and
    // the device that is being locked.
    ASSERT_EQ(std::vector<std::string>({"SetFreezeLock"}), peer->messages);
    EXPECT_EQ(1, peer->state);
    EXPECT_EQ(device.get(), peer->device);
    EXPECT_TRUE(device->hasFlag(PDeviceNode::kFreezeLock));

    // The counter-example: this device has an audio input only, and its peer hears nothing. The
    // type of the input decides who is told.
    Held<PDevice> plain(new PDevice("Plain", nullptr));
    auto* audioIn = new TypedInput(plain.get(), "In", "audio");
    plain->addInputPort(audioIn, false);
    TypedOutput* audioPeer = peerOutput("audio");
    audioIn->connect(audioPeer);
    plain->setFreezeLock(true);
    EXPECT_TRUE(audioPeer->messages.empty());
}

TEST_F(PDevicePorts, CloneCopiesTheClassAndGivesItsOwnUnregisteredPorts) {
    device->setDeviceClass("Synths");
    device->addOutputPort(new POutput(device.get(), "Plain"), true);
    device->addInputPort(new PInput(device.get(), "In"), true);
    Held<PDevice> copy(device->clone());
    EXPECT_STREQ("Synths", copy->getDeviceClass());
    ASSERT_EQ(1, copy->countOutputPorts(nullptr));
    ASSERT_EQ(1, copy->countInputPorts(nullptr));
    // The copy makes ports of its own that name the copy as their device. Registration is not
    // taken over, so the registry still counts the two originals.
    PPort* copied = copy->getOutputPort(0, nullptr);
    EXPECT_NE(device->getOutputPort(0, nullptr), copied);
    EXPECT_EQ(copy.get(), copied->getDevice());
    EXPECT_FALSE(copied->hasFlag(PPort::kRegistered));
    EXPECT_EQ(2, registry->getPortCount());
}

TEST_F(PDevicePorts, DeviceClassFallsBackToTheDefault) {
    EXPECT_STREQ("Device Class", device->getDeviceClass());
    device->setDeviceClass("Synths");
    EXPECT_STREQ("Synths", device->getDeviceClass());
    // Setting the default text reads the same as setting no class at all.
    device->setDeviceClass("Device Class");
    EXPECT_STREQ("Device Class", device->getDeviceClass());
    EXPECT_EQ(nullptr, device->getKindText());
    EXPECT_EQ(nullptr, device->createSetupView(100)) << "no setup component is registered";
    EXPECT_EQ(nullptr, device->createSetupView(0));
}

TEST_F(PDevicePorts, TheSetupViewComesFromTheComponentOfTheDevicesClass) {
    static constexpr FUID kSetupID{0x5E7A9D11, 1, 2, 3};
    FComponentRegistry* components = FComponentRegistry::instance();
    ASSERT_NE(nullptr, components);
    // Registered for "PDeviceNode", not for the device's own class, so createSetupView() has to go
    // on to the base classes to find it.
    components->registerCompiledInComponent(
        1, "PDeviceNode", "Setup", kSetupID,
        [](void*) -> FUnknown* { return static_cast<FObject*>(new UView); }, nullptr);
    UView* view = device->createSetupView(100);
    EXPECT_NE(nullptr, view) << "found for a base class";
    if (view)
        view->dropReference();
    // The component is still registered, so only the argument makes the difference: 100 gives a
    // view and 1 does not.
    EXPECT_EQ(nullptr, device->createSetupView(1));
    // The component registry is a shared instance. Left in it, the entry would break the test that
    // expects no setup component.
    components->removeComponent(kSetupID);
}

TEST_F(PDeviceConnector, ConnectPortAnswersByCase) {
    auto* out = new TypedOutput(device.get(), "Out", "midi");
    device->addOutputPort(out, false);
    TypedInput* old = peerInput();
    out->connect(old);

    // The answers fall into groups: 2 for an object that cannot be used, being no port or of
    // another type, 4 when the device has no port of the opposite direction, and 0 for success.
    Held<CmObject> notAPort(new CmObject);
    EXPECT_EQ(2, connectObject(*device, notAPort.get()));
    EXPECT_EQ(2, connectObject(*device, peerInput("audio"))) << "another type";
    EXPECT_EQ(4, connectObject(*device, peerOutput())) << "no input to pair with an output";
    Held<PDevice> inputsOnly(new PDevice("Inputs only", nullptr));
    inputsOnly->addInputPort(new TypedInput(inputsOnly.get(), "In", "midi"), false);
    EXPECT_EQ(4, connectObject(*inputsOnly, peerInput())) << "no output";
    EXPECT_TRUE(out->isConnectedTo(old)) << "refusals leave the ports as they were";

    TypedInput* wanted = peerInput();
    // The device picks its own port to pair with the one offered. "Out" is the only candidate and
    // already connected to old, so that connection is dropped for the new one.
    EXPECT_EQ(0, connectObject(*device, wanted));
    EXPECT_TRUE(out->isConnectedTo(wanted));
    EXPECT_FALSE(out->isConnectedTo(old)) << "the new connection replaces the old ones";
    EXPECT_TRUE(device->isPortConnected(static_cast<FObject*>(wanted)));
    EXPECT_FALSE(device->isPortConnected(static_cast<FObject*>(old)));
    EXPECT_FALSE(device->isPortConnected(nullptr));

    // Null is a valid request that means no connection: it answers 0 like a success and leaves the
    // output free.
    EXPECT_EQ(0, device->connectPort(nullptr));
    EXPECT_FALSE(out->isConnected());
}

TEST_F(PDeviceConnector, TheDeviceAnswersTheConnectorFace) {
    IConnector* connector = nullptr;
    ASSERT_EQ(kResultOk,
              device->getInterface(IConnector::iid, reinterpret_cast<void**>(&connector)));
    EXPECT_EQ(static_cast<IConnector*>(device.get()), connector);
    connector->dropReference();
    void* controller = nullptr;
    EXPECT_EQ(kResultOk, device->getInterface(IController::iid, &controller));
    // getInterface() added a reference for the controller as well. A void pointer cannot release
    // it, so it is dropped through the device, which is the same object.
    device->dropReference();
}

TEST_F(PDeviceChannels, TheFirstChannelMakesTheChannelsNode) {
    // No channels node exists yet, and asking must cope with that: the count is 0, the index -1
    // and the removals fail.
    EXPECT_EQ(0, device->countChannels());
    Held<PDeviceNode> stranger(new PDeviceNode("X", nullptr, nullptr));
    EXPECT_EQ(-1, device->getChannelIndex(stranger.get()));
    EXPECT_FALSE(device->removeChannel(stranger.get()));
    EXPECT_FALSE(device->removeChannelAt(0));

    auto* a = new PDeviceNode("A", nullptr, nullptr);
    auto* b = new PDeviceNode("B", nullptr, nullptr);
    // The first call creates the node "Channels" and puts B below it. A is then inserted at 0, so
    // the order is A, B, while the device itself still has one child.
    EXPECT_TRUE(device->addChannel(b));
    EXPECT_TRUE(device->insertChannel(a, 0));
    ASSERT_EQ(1, device->countChildren());
    EXPECT_STREQ("Channels", String(device->getChild(0)->getName()).chars8());
    EXPECT_EQ(2, device->countChannels());
    EXPECT_EQ(a, device->getChannel(0));
    EXPECT_EQ(1, device->getChannelIndex(b));
    EXPECT_EQ(b, device->findChannel("B"));
    EXPECT_EQ(nullptr, device->findChannel("b"));
    // Removing A moves B up from index 1 to 0.
    EXPECT_TRUE(device->removeChannelAt(0));
    EXPECT_EQ(b, device->getChannel(0));
    // B hangs below the channels node and not directly below the device, yet it still finds the
    // device.
    EXPECT_EQ(device.get(), b->getDevice());
}

TEST_F(PDeviceChannels, RemovingTheChannelsNodeForgetsIt) {
    device->addChannel(new PDeviceNode("A", nullptr, nullptr));
    // The holder takes the pointer without adding a reference. That balances only because
    // removeChild() below hands the child's reference back.
    Held<FNode> channels(device->getChild(0));
    ASSERT_TRUE(device->removeChild(channels.get()));  // its reference comes back
    EXPECT_EQ(0, device->countChannels());
    EXPECT_EQ(nullptr, device->findChannel("A"));
    device->addChannel(new PDeviceNode("B", nullptr, nullptr));
    ASSERT_EQ(1, device->countChildren());
    // The old node is still held here, so its address cannot have been used again. Different
    // pointers therefore prove that a new node was made.
    EXPECT_NE(channels.get(), device->getChild(0));
    EXPECT_EQ(1, device->countChannels());
}

TEST(PDeviceTree, DevicesHangBelowTheRoot) {
    Held<PDeviceTree> tree(new PDeviceTree);
    Held<PDevice> device(new PDevice("Synth", nullptr));
    EXPECT_TRUE(tree->addDevice(device.get()));
    // addDevice() takes over the caller's reference instead of adding one, and the holder still
    // needs its own. After removeDevice() the extra one is back with the test and has to be
    // dropped.
    device->addReference();  // the root holds one
    EXPECT_EQ(tree->getRoot(), device->getParent());
    EXPECT_TRUE(tree->removeDevice(device.get()));
    device->dropReference();  // handed back by the root
    EXPECT_FALSE(tree->removeDevice(device.get()));
}

}  // namespace
