#include "devices/paliasport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmarray.h"
#include "containers/iptr.h"
#include "devices/paliasportcontroller.h"
#include "devices/pdevice.h"
#include "devices/pmissingportsdialog.h"
#include "devices/pportcomparer.h"
#include "devices/pportdescriptor.h"
#include "devices/pportidmapping.h"
#include "storage/fattributes.h"
#include "support/recordingportregistry.h"
#include "support/testports.h"

using namespace Kestrovan;
using KestrovanTest::RecordingPortRegistry;
using KestrovanTest::TestPort;

namespace {

// Counts the "CheckAliasPort" messages delivered to it.
class CheckingRegistry : public RecordingPortRegistry {
public:
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("CheckAliasPort"))
            checks++;
        return RecordingPortRegistry::handleMessage(message);
    }
    // Lists kept by the registry, for the checks.
    bool listsAlias(PPort* port) const { return aliasPorts.indexOfIdentical(port) >= 0; }
    bool listsPort(PPort* port) const { return ports.indexOfIdentical(port) >= 0; }
    int32 checks = 0;
};

Held<PPortDescriptor> describe(const char* id, const char* type = "midi",
                               const char* sysName = nullptr, const char* userName = nullptr,
                               const char* subType = nullptr) {
    Held<FAttributes> tree(new FAttributes);
    tree->setString8("ID", id, true);
    tree->setString8("Type", type, true);
    if (sysName)
        tree->setString8("SysName", sysName, true);
    if (userName)
        tree->setString8("UserName", userName, true);
    if (subType)
        tree->setString8("Subtype", subType, true);
    Held<PPortDescriptor> descriptor(new PPortDescriptor);
    descriptor->loadAttributes(*tree);
    return descriptor;
}

std::string text(const String& value) {
    String copy(value);
    return copy.chars8();
}

std::string displayName(PPort& port) {
    String name;
    port.getDisplayName(name);
    return text(name);
}

class AliasFixture : public ::testing::Test {
protected:
    void SetUp() override { PMissingPortsDialog::clearRecord(); }
    void TearDown() override {
        PMissingPortsDialog::setRunner(nullptr);
        FMessenger::instance()->dispatchPosted();
    }
    void deliver() { FMessenger::instance()->dispatchPosted(); }

    CheckingRegistry registry;
    Held<PDevice> interface { new PDevice("Interface", nullptr) };
    Held<PDevice> synth{new PDevice("Synth", nullptr)};
};

using PAliasPortFace = AliasFixture;
using PAliasPortLife = AliasFixture;
using PAliasPortDialog = AliasFixture;

}  // namespace

TEST_F(PAliasPortFace, TakesNameDirectionAndNamesFromTheDescriptor) {
    Held<PPortDescriptor> sending = describe("I|Interface|Port 1", "midi", "USB 1");
    PAliasPort out(sending.get());
    EXPECT_FALSE(out.hasFlag(PPort::kInput));
    EXPECT_TRUE(out.hasFlag(PPort::kMultiple));
    EXPECT_TRUE(out.isSubType("alias"));
    EXPECT_TRUE(out.isType("MIDI"));
    EXPECT_EQ(text(out.getName()), "Port 1");
    EXPECT_EQ(displayName(out), "Missing: USB 1");
    String deviceName;
    ASSERT_TRUE(out.getDeviceName(deviceName));
    EXPECT_EQ(text(deviceName), "Interface");
    PPortID id;
    ASSERT_TRUE(out.getPortID(id));
    EXPECT_STREQ(id.chars8(), "I|Interface|Port 1");

    Held<PPortDescriptor> receiving = describe("O|Interface|Port 2", "midi", nullptr, "Mine");
    PAliasPort in(receiving.get());
    EXPECT_TRUE(in.hasFlag(PPort::kInput));
    EXPECT_EQ(displayName(in), "Missing: Mine");

    // Without a system name or a user name: the port part of the ID.
    Held<PPortDescriptor> plain = describe("O|Interface|Port 3");
    PAliasPort bare(plain.get());
    EXPECT_EQ(displayName(bare), "Missing: Port 3");

    // Fewer than two separators: no name and no device; no port that
    // registers has such an ID, so none takes its connections.
    Held<PPortDescriptor> broken = describe("O|Interface");
    PAliasPort nameless(broken.get());
    EXPECT_TRUE(nameless.getName().isEmpty());
    EXPECT_FALSE(nameless.getDeviceName(deviceName));

    // The audio face answers the descriptor's role.
    IAudioPort* audio = queryInterface<IAudioPort>(static_cast<CmObject*>(&out));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->getPort(), static_cast<IPort*>(&out));
    EXPECT_EQ(audio->getChannelCount(), 0);
    audio->dropReference();

    Held<PAliasPort> copy(out.clone());
    EXPECT_EQ(copy->getDescriptor(), sending.get());
    EXPECT_EQ(copy->getIndex(), out.getIndex());
}

TEST_F(PAliasPortLife, ReturningPortTakesTheConnectionsAndTheAliasGoes) {
    Held<PPortDescriptor> descriptor = describe("I|Interface|Port 1");
    PPort* alias = registry.createAliasPort(descriptor.get());
    ASSERT_NE(alias, nullptr);
    EXPECT_TRUE(alias->hasFlag(PPort::kRegistered));
    EXPECT_GT(alias->getIndex(), 0);
    TestPort first(synth.get(), "In A", true);
    TestPort second(synth.get(), "In B", true);
    first.connect(alias);
    second.connect(alias);
    registry.changes.clear();

    TestPort returning(interface.get(), "Port 1", false);
    ASSERT_TRUE(registry.registerPort(&returning));
    EXPECT_TRUE(returning.isConnectedTo(&first));
    EXPECT_TRUE(returning.isConnectedTo(&second));
    EXPECT_EQ(alias->getConnectionCount(), 0);

    deliver();
    EXPECT_EQ(registry.checks, 1);  // one message for the last connection only
    EXPECT_EQ(registry.findAliasPort(PPortID("I|Interface|Port 1")), nullptr);
    EXPECT_EQ(registry.getPortCount(), 1);
    // 100 twice: the registration and the alias port's removal.
    std::vector<int32> codes = registry.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 100), 2);
    EXPECT_EQ(codes.back(), 100);
    registry.unregisterPort(&returning);
}

TEST_F(PAliasPortLife, ReconnectedAliasSurvivesItsCheck) {
    Held<PPortDescriptor> descriptor = describe("O|Interface|Port 2");
    PPort* alias = registry.createAliasPort(descriptor.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    out.disconnect(alias);
    out.connect(alias);  // connected again before the check arrives
    deliver();
    EXPECT_EQ(registry.checks, 1);
    EXPECT_TRUE(registry.listsAlias(alias));
    out.disconnectAll();
    deliver();
    EXPECT_FALSE(registry.listsPort(alias));
}

TEST_F(PAliasPortLife, MissingPortsWithoutDialogGoToTheFirstMatchingPort) {
    Held<PPortDescriptor> descriptor = describe("O|Interface|Port 3", "midi", nullptr, "Drums");
    PPort* alias = registry.createAliasPort(descriptor.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    TestPort stranger(interface.get(), "Elsewhere", true);
    TestPort renamed(interface.get(), "Port 9", true);  // found by its user name
    renamed.setUserNameText8("Drums");
    registry.registerPort(&stranger);
    registry.registerPort(&renamed);

    registry.checkMissingPorts(false, "audio");  // another type: nothing
    EXPECT_TRUE(out.isConnectedTo(alias));
    registry.checkMissingPorts(false, nullptr);
    EXPECT_TRUE(out.isConnectedTo(&renamed));
    deliver();
    EXPECT_FALSE(registry.listsPort(alias));
    registry.unregisterPort(&stranger);
    registry.unregisterPort(&renamed);
}

TEST(PPortComparers, DirectionTypeAndSubTypeRanks) {
    RecordingPortRegistry registry;
    const char* ranks[] = {"merged", "virtual", "proxy", "system", "extern", "side"};
    for (int i = 0; i + 1 < 6; i++) {
        TestPort a(nullptr, "a", false, "midi", ranks[i]);
        TestPort b(nullptr, "b", false, "midi", ranks[i + 1]);
        EXPECT_LT(PPortComparer::get(2)->compare(&a, &b), 0) << ranks[i];
        EXPECT_GT(PPortComparer::get(2)->compare(&b, &a), 0) << ranks[i];
    }
    // Outside the table: the byte-wise order of the texts.
    TestPort outside(nullptr, "o", false, "midi", "alpha");
    TestPort inside(nullptr, "i", false, "midi", "system");
    EXPECT_LT(PPortComparer::get(2)->compare(&outside, &inside), 0);
    TestPort sameSub(nullptr, "s", false, "midi", "SYSTEM");
    EXPECT_EQ(PPortComparer::get(2)->compare(&inside, &sameSub), 0);

    TestPort sender(nullptr, "s", false, "midi");
    TestPort receiver(nullptr, "r", true, "audio");
    EXPECT_EQ(PPortComparer::get(0)->compare(&sender, &receiver), -1);
    EXPECT_EQ(PPortComparer::get(0)->compare(&receiver, &sender), 1);
    EXPECT_GT(PPortComparer::get(1)->compare(&sender, &receiver), 0);  // "midi" after "audio"
    EXPECT_EQ(PPortComparer::get(3), nullptr);
    EXPECT_EQ(PStdPortSorterComparer::compare(&sender, &receiver), -1);
}

TEST_F(PAliasPortDialog, RowsAreSortedAndTheDialogRecordsWhatItWouldShow) {
    Held<PPortDescriptor> midiIn = describe("O|Interface|Midi In", "midi");
    Held<PPortDescriptor> midiOut = describe("I|Interface|Midi Out", "midi");
    Held<PPortDescriptor> audioIn = describe("O|Interface|Line In", "audio", nullptr, "Line");
    Held<PPortDescriptor> midiOut2 = describe("I|Interface|Midi Out 2", "midi");
    TestPort peer(synth.get(), "peer", false);
    TestPort peerIn(synth.get(), "peerIn", true);
    PPort* aliases[] = {
        registry.createAliasPort(midiIn.get()), registry.createAliasPort(midiOut.get()),
        registry.createAliasPort(audioIn.get()), registry.createAliasPort(midiOut2.get())};
    for (PPort* alias : aliases) (alias->hasFlag(PPort::kInput) ? peer : peerIn).connect(alias);

    registry.checkMissingPorts(true, nullptr);
    const auto& record = PMissingPortsDialog::lastRecord();
    EXPECT_EQ(record.templateName, "MissingPortsDialog");
    EXPECT_EQ(record.flags, 0x2001);
    ASSERT_EQ(record.rows.size(), 4u);
    // Senders first in the order they came; then the receivers, "audio"
    // before "midi"; an audio row names its device.
    EXPECT_EQ(record.rows[0].title, "Midi Out");
    EXPECT_EQ(record.rows[1].title, "Midi Out 2");
    EXPECT_EQ(record.rows[2].title, "Interface - Line");
    EXPECT_EQ(record.rows[3].title, "Midi In");
    EXPECT_EQ(record.rows[0].direction, "In");
    EXPECT_EQ(record.rows[3].direction, "Out");
    EXPECT_EQ(record.rows[3].mapped, "Unmapped");
    // Without a user interface nothing was chosen: the connections stay.
    EXPECT_TRUE(peer.isConnectedTo(aliases[0]));
    peer.disconnectAll();
    peerIn.disconnectAll();
}

namespace {

TestPort* gChoice = nullptr;

// Chooses gChoice for every row, asks for the mapping to be kept, lets one
// idle pass prune and confirms.
int32 chooseAndConfirm(PAliasPortController* controller, const char*, int32) {
    for (int32 i = 0; i < controller->countMappings(); i++) {
        controller->getMapping(i)->setDestPort(gChoice);
        controller->getMapping(i)->setMapAlways(1);
    }
    FMessage apply("modal apply");
    EXPECT_EQ(controller->handleMessage(apply), 1);
    FMessage idle("Idle");
    EXPECT_EQ(controller->handleMessage(idle), 1);
    FMessage other("other");
    EXPECT_EQ(controller->handleMessage(other), 0);
    return 1;
}

}  // namespace

TEST_F(PAliasPortDialog, ApplyMovesTheConnectionsAndRemembersTheMapping) {
    Held<PPortDescriptor> descriptor = describe("O|Interface|Gone", "midi");
    PPort* alias = registry.createAliasPort(descriptor.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    TestPort replacement(interface.get(), "Here", true);
    registry.registerPort(&replacement);
    gChoice = &replacement;
    PMissingPortsDialog::setRunner(&chooseAndConfirm);

    registry.checkMissingPorts(true, "midi");
    EXPECT_TRUE(out.isConnectedTo(&replacement));
    ASSERT_EQ(registry.countMappings(), 1);
    EXPECT_STREQ(registry.getMapping(0)->getSourceID().chars8(), "O|Interface|Gone");
    EXPECT_STREQ(registry.getMapping(0)->getDestID().chars8(), "O|Interface|Here");
    // The emptied row went at the idle pass, and the dialog closed itself.
    EXPECT_EQ(PMissingPortsDialog::lastRecord().closes, 1);
    deliver();
    EXPECT_FALSE(registry.listsPort(alias));
    // Next time the port is missing, the mapping finds its replacement.
    EXPECT_EQ(registry.resolveMissingPort(PPortID("O|Interface|Gone"), false), &replacement);
    out.disconnectAll();
    registry.unregisterPort(&replacement);
}
