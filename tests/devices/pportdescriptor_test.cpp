/*
 * Tests how a port descriptor is compared with live ports, filled from a port or an address, and
 * written to and read from attributes. Most descriptors come from descriptorOf, which goes through
 * loadAttributes, so the matching and filling cases depend on reading as well. Those cases share a
 * registry and two devices, which lets a port sit on the device a descriptor names or on another
 * one. The attribute test needs no ports and runs without them.
 */
#include "devices/pportdescriptor.h"

#include <gtest/gtest.h>

#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "devices/paliasport.h"
#include "devices/pdevice.h"
#include "devices/pportaddress.h"
#include "support/recordingportregistry.h"
#include "support/testports.h"

using namespace Kestrovan;
using KestrovanTest::RecordingPortRegistry;
using KestrovanTest::TestAudioPort;
using KestrovanTest::TestPort;

namespace {

// A descriptor read from an attribute tree of the given texts (null: key
// absent).
Held<PPortDescriptor> descriptorOf(const char* id, const char* type, const char* subType = nullptr,
                                   const char* sysName = nullptr, const char* userName = nullptr,
                                   const char* role = nullptr) {
    Held<FAttributes> tree(new FAttributes);
    const char* keys[] = {"ID", "Type", "Subtype", "SysName", "UserName", "Role"};
    const char* values[] = {id, type, subType, sysName, userName, role};
    // A null value leaves its key out, while an empty text is still stored under its key. The row
    // with an empty type relies on the second case.
    for (int i = 0; i < 6; i++)
        if (values[i])
            tree->setString8(keys[i], values[i], true);
    Held<PPortDescriptor> descriptor(new PPortDescriptor);
    // Loading fails without an ID, so callers have to pass one. EXPECT is used because ASSERT
    // can't stand in a function that returns a value.
    EXPECT_TRUE(descriptor->loadAttributes(*tree));
    return descriptor;
}

class PortDescriptorFixture : public ::testing::Test {
protected:
    // Declared first, so it exists before the devices and is destroyed after them.
    RecordingPortRegistry registry;
    Held<PDevice> device{new PDevice("Interface", nullptr)};
    Held<PDevice> other{new PDevice("Other", nullptr)};
};

using PPortDescriptorMatch = PortDescriptorFixture;
using PPortDescriptorFill = PortDescriptorFixture;

}  // namespace

TEST_F(PPortDescriptorMatch, DirectionTypeAndNamesDecideInOrder) {
    TestPort out(device.get(), "1234", false, "MIDI");  // sends events: letter I
    out.setUserNameText8("Keys");
    out.setSystemName("USB Port 1");
    // Shares its name and type with the port above, so where the ID decides, the direction alone
    // tells them apart.
    TestPort in(device.get(), "1234", true, "MIDI");

    // The device part X names neither device, so no match here can rest on it. The ports say MIDI
    // and the rows midi, so types have to compare without regard to case. Rows with the port name
    // "other" can match through the user or system name alone.
    struct Case {
        Held<PPortDescriptor> descriptor;
        PPort* port;
        bool matches;
    } cases[] = {
        {descriptorOf("I|X|1234", "midi"), &out, true},
        {descriptorOf("O|X|1234", "midi"), &out, false},  // wrong direction
        {descriptorOf("O|X|1234", "midi"), &in, true},
        {descriptorOf("I|X|1234", ""), &out, false},  // an empty type accepts nothing
        {descriptorOf("I|X|1234", "audio"), &out, false},
        {descriptorOf("I|X|other", "midi", nullptr, nullptr, "Keys"), &out, true},  // user name
        {descriptorOf("I|X|other", "midi", nullptr, "USB Port 1"), &out, true},     // system name
        {descriptorOf("I|X|other", "midi", nullptr, "USB Port 2", "Pads"), &out, false},
        {descriptorOf("I|X|1234", "midi", "system"), &out, false},  // sub-type must fit
        {descriptorOf("X|X|1234", "midi"), &out, false},            // invalid ID
    };
    for (auto& c : cases)
        EXPECT_EQ(c.descriptor->matches(c.port, false), c.matches)
            << c.descriptor->getID().chars8();
}

TEST_F(PPortDescriptorMatch, AudioPortStandsInByRoleOnlyLooselyAndOnAnotherDevice) {
    // None of the ports below is called Main L, which leaves the role as the way to match.
    Held<PPortDescriptor> descriptor =
        descriptorOf("I|Interface|Main L", "audio", nullptr, nullptr, nullptr, "main");
    TestAudioPort elsewhere(other.get(), "Out 1", false, "main");
    TestAudioPort sameDevice(device.get(), "Out 3", false, "main");
    TestAudioPort otherRole(other.get(), "Out 2", false, "side");
    EXPECT_TRUE(descriptor->matches(&elsewhere, true));
    EXPECT_FALSE(descriptor->matches(&elsewhere, false));
    EXPECT_FALSE(descriptor->matches(&sameDevice, true));
    EXPECT_FALSE(descriptor->matches(&otherRole, true));
}

TEST_F(PPortDescriptorFill, FromPortKeepsOnlyWhatDiffersAndTheDescribedSubType) {
    TestPort port(device.get(), "Port A", false, "midi", "system");
    port.setSystemName("Port A");  // equal to the name: not kept
    PPortDescriptor descriptor;
    descriptor.setFromPort(&port);
    EXPECT_STREQ(descriptor.getID().chars8(), "I|Interface|Port A");
    EXPECT_TRUE(descriptor.getSysName().isEmpty());
    EXPECT_STREQ(descriptor.getType().chars8(), "midi");
    EXPECT_STREQ(descriptor.getSubType().chars8(), "system");
    EXPECT_TRUE(descriptor.getRole().isEmpty());

    // A descriptor made from an alias port keeps the missing port's
    // sub-type, and an audio role through the alias port's audio face.
    Held<PPortDescriptor> stored =
        descriptorOf("O|Interface|Bus", "audio", "virtual", "Bus 1", "Mine", "side");
    // The alias takes its direction from the descriptor too: the letter O stands for a port with
    // the input flag and has to come back unchanged.
    Held<PAliasPort> alias(new PAliasPort(stored.get()));
    PPortDescriptor again;
    again.setFromPort(alias.get());
    EXPECT_STREQ(again.getID().chars8(), "O|Interface|Bus");
    EXPECT_STREQ(again.getSubType().chars8(), "virtual");
    EXPECT_STREQ(again.getSysName().chars8(), "Bus 1");
    EXPECT_STREQ(again.getUserName().chars8(), "Mine");
    EXPECT_STREQ(again.getRole().chars8(), "side");
}

TEST_F(PPortDescriptorFill, FromAddressOnlyForDeviceAndPortNames) {
    PPortAddress address;
    address.kind = PPortAddress::kDeviceAndPortName;
    address.deviceName.assignText8("Synth");
    address.portName.assignText8("In");
    // All fields start with other values, so that a leftover would show.
    Held<PPortDescriptor> descriptor =
        descriptorOf("O|Old|Port", "audio", "proxy", "S", "U", "main");
    ASSERT_TRUE(descriptor->setFromAddress(address, "midi", true));
    EXPECT_STREQ(descriptor->getID().chars8(), "I|Synth|In");
    EXPECT_STREQ(descriptor->getType().chars8(), "midi");
    EXPECT_TRUE(descriptor->getSubType().isEmpty());
    EXPECT_TRUE(descriptor->getUserName().isEmpty());
    EXPECT_STREQ(descriptor->getRole().chars8(), "main");  // the role stays

    // Both names are still in the address, so the refusal comes from the kind alone, and the ID
    // set before has to survive it.
    address.kind = PPortAddress::kNone;
    EXPECT_FALSE(descriptor->setFromAddress(address, "audio", false));
    EXPECT_STREQ(descriptor->getID().chars8(), "I|Synth|In");
}

TEST(PPortDescriptorAttributes, WritesOnlyTheFieldsThatAreSetAndNeedsAnID) {
    Held<PPortDescriptor> descriptor = descriptorOf("I|Dev|Port", "midi", nullptr, nullptr, "Mine");
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(descriptor->saveAttributes(*tree));
    EXPECT_STREQ(tree->getString8("ID"), "I|Dev|Port");
    EXPECT_STREQ(tree->getString8("UserName"), "Mine");
    EXPECT_FALSE(tree->contains("Role"));
    EXPECT_FALSE(tree->contains("Subtype"));

    // Only "ID": five empty fields.
    Held<PPortDescriptor> bare = descriptorOf("O|Dev|Port", nullptr);
    EXPECT_TRUE(bare->getType().isEmpty());
    EXPECT_TRUE(bare->getUserName().isEmpty());

    // No "ID": nothing is read.
    Held<FAttributes> noID(new FAttributes);
    noID->setString8("Type", "midi", true);
    PPortDescriptor unread;
    EXPECT_FALSE(unread.loadAttributes(*noID));
    EXPECT_TRUE(unread.getType().isEmpty());

    // An invalid ID writes nothing.
    PPortDescriptor invalid;
    // Z is neither of the two direction letters, so the ID is invalid although it has a device and
    // a port part.
    invalid.setID(PPortID("Z|a|b"));
    Held<FAttributes> empty(new FAttributes);
    EXPECT_FALSE(invalid.saveAttributes(*empty));
    EXPECT_FALSE(empty->contains("ID"));

    // The class record makes an empty descriptor; a clone copies the fields.
    Held<PPortDescriptor> copy(descriptor->clone());
    EXPECT_STREQ(copy->getUserName().chars8(), "Mine");
    EXPECT_TRUE(copy->isOfClass("FObject", true));
}
