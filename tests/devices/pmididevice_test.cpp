/*
 * Checks that a PMidiDevice connects its ports to the machine ports named in the stored device
 * settings, and that it can be created by name, cloned and shown in a setup view. The fixture
 * builds a device "Machine" with one source and one destination, and a device under test with one
 * input and one output. Settings are stored under the name of the device under test, and
 * connectPorts looks the named ports up from there. Connections run crosswise: the device's input
 * is joined to a machine output, and its output to a machine input.
 */
#include "devices/pmididevice.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "containers/cmstring.h"
#include "devices/pmidiport.h"
#include "devices/pmidisetupview.h"
#include "devices/pportregistry.h"
#include "devices/pstudio.h"
#include "support/devicesettings.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A MIDI device with one MIDI input and output, as the subclasses make it.
PMidiDevice* deviceWithPorts(const char* name) {
    // The device is made without ports, so they are added here; the caller has to release the
    // device.
    auto* device = new PMidiDevice(name);
    device->addInputPort(new PMidiInput(device, "In", nullptr, nullptr, 0), false);
    device->addOutputPort(new PMidiOutput(device, "Out", nullptr), false);
    return device;
}

}  // namespace

class PMidiDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The machine ports: a source ("I", sends) and a destination of the
        // device "Machine".
        machine = new PDevice("Machine");
        source = new PMidiOutput(machine, "Source 1", nullptr);
        destination = new PMidiInput(machine, "Destination 1", nullptr, nullptr, 0);
        machine->addOutputPort(source, true);
        machine->addInputPort(destination, true);
        device = deviceWithPorts("Synth Test");
    }
    void TearDown() override {
        device->dropReference();
        machine->dropReference();
    }

    // As a member of the fixture the registry exists before SetUp makes the ports and outlasts
    // their release in TearDown.
    PPortRegistry registry;
    PDevice* machine = nullptr;
    PPort* source = nullptr;
    PPort* destination = nullptr;
    PMidiDevice* device = nullptr;
};

TEST_F(PMidiDeviceTest, connectsItsPortsToTheStoredMachinePortsAlone) {
    PPort* in = device->getInputPort(0, nullptr);
    PPort* out = device->getOutputPort(0, nullptr);
    // Connected beforehand so that the count of 1 below proves replacement: if connectPorts only
    // added the stored port, the input would have two connections.
    PPort* stray = new PMidiOutput(nullptr, "Stray", nullptr);
    in->connect(stray);
    storeDeviceSetting("Synth Test", "InputDevice", "Machine");
    storeDeviceSetting("Synth Test", "InputPort", "Source 1");
    storeDeviceSetting("Synth Test", "OutputDevice", "Machine");
    storeDeviceSetting("Synth Test", "OutputPort", "Destination 1");
    EXPECT_TRUE(device->connectPorts());
    ASSERT_EQ(in->getConnectionCount(), 1);
    EXPECT_EQ(in->getConnection(0), source);
    ASSERT_EQ(out->getConnectionCount(), 1);
    EXPECT_EQ(out->getConnection(0), destination);

    EXPECT_TRUE(device->disconnectPorts());
    EXPECT_EQ(in->getConnectionCount(), 0);
    EXPECT_EQ(out->getConnectionCount(), 0);
    stray->dropReference();
}

TEST_F(PMidiDeviceTest, aMissingOrUnregisteredStoredPortLeavesTheConnections) {
    // Settings are looked up by device name. A name of its own keeps the entries stored for "Synth
    // Test" by the other test out of this one.
    device->setName("Synth Missing");
    PPort* in = device->getInputPort(0, nullptr);
    PPort* out = device->getOutputPort(0, nullptr);
    device->connectInputTo(source);
    device->connectOutputTo(destination);
    // Input: "Not Connected" names no port; output: only the device is stored.
    storeDeviceSetting("Synth Missing", "InputDevice", PMidiDevice::kNotConnected);
    storeDeviceSetting("Synth Missing", "InputPort", PMidiDevice::kNotConnected);
    storeDeviceSetting("Synth Missing", "OutputDevice", "Machine");
    EXPECT_EQ(device->findStoredPort(true), nullptr);
    EXPECT_EQ(device->findStoredPort(false), nullptr);
    // With no stored port found on either side, the connections made by hand above must stay; the
    // device is not disconnected first.
    device->connectPorts();
    EXPECT_TRUE(in->isConnectedTo(source));
    EXPECT_TRUE(out->isConnectedTo(destination));
}

TEST_F(PMidiDeviceTest, classSetupViewAndClone) {
    FObject* made = ClassFactory::instance()->createByName("PMidiDevice");
    ASSERT_NE(made, nullptr);
    auto* created = static_cast<PMidiDevice*>(made);
    // An object made by the factory has only a default name and no ports.
    EXPECT_STREQ(String(created->getName()).chars8(), "MIDI Device");
    EXPECT_EQ(created->countInputPorts(nullptr), 0);
    for (const char* base :
         {"PMidiDevice", "PDevice", "PDeviceNode", "FNode", "CmObject", "FObject"})
        EXPECT_TRUE(created->isOfClass(base, true)) << base;
    created->dropReference();

    // The number selects the view: 100 gives the setup view, while a number the device does not
    // know gives null.
    EXPECT_EQ(device->createSetupView(7), nullptr);
    UView* view = device->createSetupView(100);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isExactClass("PMidiSetupView"));
    EXPECT_EQ(static_cast<PMidiSetupView*>(view)->getDevice(), device);
    view->dropReference();

    PMidiDevice* copy = device->clone();
    EXPECT_TRUE(copy->isExactClass("PMidiDevice"));
    // The clone has one port in each direction, although a newly constructed device has none, so
    // the ports are carried over by cloning.
    EXPECT_EQ(copy->countInputPorts(nullptr), 1);
    EXPECT_EQ(copy->countOutputPorts(nullptr), 1);
    copy->dropReference();
}
