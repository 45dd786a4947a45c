/*
 * Checks how ports link to each other, hand on events and flushes, and keep their names, settings,
 * class flags and numbers. A fixture test makes its ports, acts on one side of a connection and
 * then asks both sides. The ports announce their changes to a recording registry made anew for
 * each such test, so its log starts empty; where setup has already announced something, the log is
 * cleared before a step that must stay silent. An input that logs events and flushes shows what
 * arrives at the end of a path. Port numbers outlive a single test, so they are checked without
 * the fixture, partly in a child process.
 */
#include "devices/pport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "devices/pdevice.h"
#include "devices/pevent.h"
#include "devices/pportid.h"
#include "support/recordingportregistry.h"
#include "support/testarchive.h"

using namespace Kestrovan;
using KestrovanTest::RecordingPortRegistry;
using KestrovanTest::TestArchive;

namespace {

// An input that answers every event with a fixed code and records what it
// was offered; it may refuse connections.
class AnsweringInput : public PInput {
public:
    explicit AnsweringInput(int32 answer = kTaken, const char* name = "in")
        : PInput(nullptr, name), answer(answer) {}
    int32 receiveEvent(PEvent* event) override {
        received.push_back(event);
        return answer;
    }
    // A refusal returns before the base class is reached, so this side records nothing and
    // connect() on the other port has to cope with a false answer.
    bool addConnection(PPort* other) override { return !refuses && PInput::addConnection(other); }
    void flushEvents(FUnknown* owner) override {
        flushed.push_back(owner);
        PInput::flushEvents(owner);
    }

    int32 answer;
    bool refuses = false;
    // Plain addresses, with no reference taken: the lists serve for comparison only, and the
    // event's reference count stays free of the test's own influence.
    std::vector<PEvent*> received;
    std::vector<FUnknown*> flushed;
};

class PortFixture : public ::testing::Test {
protected:
    // The ports that each lists, as a symmetry check.
    static void expectConnected(PPort& a, PPort& b) {
        // Both directions are asked, because a link known to one side only would pass a single
        // check.
        EXPECT_TRUE(a.isConnectedTo(&b));
        EXPECT_TRUE(b.isConnectedTo(&a));
    }
    static void expectApart(PPort& a, PPort& b) {
        EXPECT_FALSE(a.isConnectedTo(&b));
        EXPECT_FALSE(b.isConnectedTo(&a));
    }

    // Must stay declared before the raw pointer below: members are initialised in order of
    // declaration, and that pointer is read from this one.
    std::unique_ptr<RecordingPortRegistry> heldRegistry{new RecordingPortRegistry};
    RecordingPortRegistry* registry = heldRegistry.get();
};

using PPortConnections = PortFixture;
using PPortNames = PortFixture;

}  // namespace

TEST_F(PPortConnections, SingleConnectionPortDropsItsOldPeerOnBothSides) {
    POutput out(nullptr, "out");
    PInput first(nullptr, "first");
    PInput second(nullptr, "second");
    ASSERT_TRUE(out.connect(&first));
    expectConnected(out, first);
    // A single port accepts a new peer by giving up the old one; connect() succeeds rather than
    // reporting the port as occupied.
    ASSERT_TRUE(out.connect(&second));
    expectApart(out, first);
    expectConnected(out, second);
    EXPECT_EQ(out.getConnectionCount(), 1);

    // Two single ports with other peers each keep only the new connection.
    POutput other(nullptr, "other");
    ASSERT_TRUE(other.connect(&first));
    // Here both ends are occupied, out by second and first by other, so one call has to undo two
    // links before it makes the new one.
    ASSERT_TRUE(out.connect(&first));
    EXPECT_EQ(out.getConnectionCount(), 1);
    EXPECT_EQ(first.getConnectionCount(), 1);
    expectConnected(out, first);
    expectApart(other, first);
    expectApart(out, second);
    EXPECT_EQ(other.getConnectionCount(), 0);
}

TEST_F(PPortConnections, MultiplePortKeepsEveryPeerInOrder) {
    PMultiOutput out(nullptr, "out");
    PInput a(nullptr, "a");
    PInput b(nullptr, "b");
    ASSERT_TRUE(out.connect(&a));
    ASSERT_TRUE(out.connect(&b));
    EXPECT_EQ(out.getConnection(0), &a);
    EXPECT_EQ(out.getConnection(1), &b);
    // An index past the end and a negative one both give null, so a caller may walk the
    // connections until null.
    EXPECT_EQ(out.getConnection(2), nullptr);
    EXPECT_EQ(out.getConnection(-1), nullptr);
    EXPECT_TRUE(out.disconnect(&a));
    expectApart(out, a);
    // Only a link that exists can be undone: a second attempt on the same peer and a null peer
    // both answer false.
    EXPECT_FALSE(out.disconnect(&a));
    EXPECT_FALSE(out.disconnect(nullptr));
    EXPECT_TRUE(out.disconnectAll());
    expectApart(out, b);
}

TEST_F(PPortConnections, RefusedOrRepeatedConnectLeavesThingsAsTheyWere) {
    PMultiOutput out(nullptr, "out");
    AnsweringInput refusing;
    refusing.refuses = true;
    EXPECT_FALSE(out.connect(nullptr));
    EXPECT_FALSE(out.connect(&refusing));
    expectApart(out, refusing);
    // The refusal must not leave half a link behind, with the peer listed by out alone.
    EXPECT_EQ(out.getConnectionCount(), 0);

    PInput in(nullptr, "in");
    ASSERT_TRUE(out.connect(&in));
    registry->changes.clear();
    // A repeat is refused from either end. On the single input it must not count as a replacement
    // either, which would drop the link and announce changes.
    EXPECT_FALSE(out.connect(&in));
    EXPECT_FALSE(in.connect(&out));
    expectConnected(out, in);
    EXPECT_TRUE(registry->changes.empty());

    PInput lonely(nullptr, "lonely");
    // Having nothing to disconnect counts as success, and no change is announced for it.
    EXPECT_TRUE(lonely.disconnectAll());
    EXPECT_TRUE(registry->changes.empty());
    out.disconnectAll();
}

TEST_F(PPortConnections, EachSideOfAConnectionIsAnnounced) {
    POutput out(nullptr, "out");
    PInput in(nullptr, "in");
    out.connect(&in);
    // One connect gives two entries, first the port it was called on, then the peer. The
    // disconnect below adds two more, hence 4.
    ASSERT_EQ(registry->changes.size(), 2u);
    EXPECT_EQ(registry->changes[0], std::make_pair(static_cast<PPort*>(&out), 103));
    EXPECT_EQ(registry->changes[1], std::make_pair(static_cast<PPort*>(&in), 103));
    out.disconnect(&in);
    EXPECT_EQ(registry->changes.size(), 4u);
}

TEST_F(PPortConnections, SendEventStopsAtThePortThatAnswersTwo) {
    PMultiOutput out(nullptr, "out");
    AnsweringInput first(PPort::kTaken);
    AnsweringInput second(PPort::kTakenAndStop);
    AnsweringInput third(PPort::kTaken);
    out.sendEvent(nullptr);
    // Events are offered in the order of connection, so the port that stops the round has to sit
    // in the middle to show both effects.
    for (PPort* peer : {&first, &second, &third}) out.connect(peer);
    PEvent event;
    out.sendEvent(&event);
    EXPECT_EQ(first.received, std::vector<PEvent*>{&event});
    // The stopping port still gets the event itself; only the ports after it miss out.
    EXPECT_EQ(second.received, std::vector<PEvent*>{&event});
    EXPECT_TRUE(third.received.empty());
    // The event lives on the stack, so a reference left behind by the sending would outlast it;
    // the count has to be back at 1.
    EXPECT_EQ(event.getReferenceCount(), 1);
    EXPECT_EQ(PInput().receiveEvent(&event), PPort::kNotTaken);
    // The peers are declared after out and are destroyed before it, so the links are taken down
    // while every port still exists.
    out.disconnectAll();
}

TEST_F(PPortConnections, TakeOverMovesEveryConnection) {
    PMultiOutput from(nullptr, "from");
    PMultiOutput to(nullptr, "to");
    PInput a(nullptr, "a");
    PInput b(nullptr, "b");
    from.connect(&a);
    from.connect(&b);
    // The inputs are single ports, so each has to let go of from as it passes to the new output.
    // The order a, b is kept.
    to.takeOverConnections(&from);
    EXPECT_EQ(from.getConnectionCount(), 0);
    EXPECT_EQ(to.getConnection(0), &a);
    EXPECT_EQ(to.getConnection(1), &b);
    expectConnected(to, a);
    to.disconnectAll();
}

TEST_F(PPortConnections, ConnectionQueries) {
    PMultiOutput out(nullptr, "out");
    PInput a(nullptr, "a");
    PInput b(nullptr, "b");
    EXPECT_FALSE(out.hasEnabledConnection());
    EXPECT_FALSE(out.hasExclusiveFirstConnection());
    EXPECT_EQ(PPort::getFirstRegisteredConnection(nullptr), nullptr);
    out.connect(&a);
    out.connect(&b);
    EXPECT_EQ(out.getFirstRegisteredConnection(), nullptr);
    b.setFlag(PPort::kRegistered, true);
    // The search skips a, which is connected first but not registered, and goes on to b.
    EXPECT_EQ(out.getFirstRegisteredConnection(), &b);
    a.setEnabled(false);
    // One enabled peer is enough: a is off, b still on. With both off the answer turns false, yet
    // the port still counts as connected.
    EXPECT_TRUE(out.hasEnabledConnection());
    b.setEnabled(false);
    EXPECT_FALSE(out.hasEnabledConnection());
    EXPECT_TRUE(out.isConnected());
    out.disconnectAll();
}

TEST_F(PPortConnections, FlushCrossesDevicesAndStopsAtSystemPorts) {
    int ownerToken = 0;
    // Only an identity to compare: no object stands behind this address, so nothing on the path of
    // the flush may call through it.
    auto* owner = reinterpret_cast<FUnknown*>(&ownerToken);
    Held<PDevice> device(new PDevice("Synth", nullptr));
    auto* deviceIn = new PInput(device.get(), "in");
    auto* deviceOut = new POutput(device.get(), "out");
    device->addInputPort(deviceIn, false);
    device->addOutputPort(deviceOut, false);
    AnsweringInput sink;
    deviceOut->connect(&sink);
    POutput source(nullptr, "source");
    source.connect(deviceIn);

    // The flush goes from source into deviceIn, through the device to deviceOut and on to sink,
    // which must see it once with the same owner.
    source.flushConnections(owner);
    EXPECT_EQ(sink.flushed, std::vector<FUnknown*>{owner});

    // A cycle back into the device ends.
    auto* loopOut = new PMultiOutput(device.get(), "loop");
    // A multiple input, since it takes links from both loopOut and deviceOut below.
    auto* loopIn = new PMultiInput(device.get(), "loop in");
    device->addOutputPort(loopOut, false);
    device->addInputPort(loopIn, false);
    loopOut->connect(loopIn);
    deviceOut->connect(loopIn);
    // No expectation follows: the check is that the call returns, although loopOut leads back into
    // the device the flush came through.
    source.flushConnections(owner);

    sink.setFlag(PPort::kSystem, true);
    sink.flushed.clear();
    deviceIn->flushEvents(owner);
    EXPECT_EQ(sink.flushed.size(), 0u);
    device->disconnectAllPorts();
    source.disconnectAll();
}

TEST_F(PPortNames, VisibilityAndUserNameNotifyOnlyWhenTheyChange) {
    PInput port(nullptr, "Port 1");
    port.setVisible(true);
    port.setUserName(u"");
    // A port starts visible and without a user name, so setting just that is no change.
    EXPECT_TRUE(registry->changes.empty());
    port.setVisible(false);
    port.setUserName(u"Keys");
    port.setUserName(u"Keys");
    // Three calls give two entries, because the second "Keys" equals the first. The codes follow
    // the order of the calls: 102 for visibility, 101 for the user name.
    ASSERT_EQ(registry->changes.size(), 2u);
    EXPECT_EQ(registry->changes[0].second, 102);
    EXPECT_EQ(registry->changes[1].second, 101);
    EXPECT_FALSE(port.isVisible());
    EXPECT_EQ(std::u16string(port.getDisplayNameText()), u"Keys");
    EXPECT_EQ(std::u16string(port.getNameText()), u"Port 1");
}

TEST_F(PPortNames, SettingsKeepOnlyWhatDiffers) {
    PInput port(nullptr, "Port 1");
    port.setUserName(u"Port 1");
    Held<FAttributes> tree(new FAttributes);
    port.saveSettings(*tree);
    // A user name equal to the port's own name adds nothing and is left out of the settings.
    EXPECT_FALSE(tree->getString16("UserName"));
    EXPECT_EQ(tree->getIntValue("Hidden"), 0);

    port.setUserName(u"Keys");
    port.setVisible(false);
    port.saveSettings(*tree);
    PInput restored(nullptr, "Port 1");
    // A name that differs from the saved one, so that loading has to replace it and not merely
    // fill a gap.
    restored.setUserName(u"Old");
    registry->changes.clear();
    ASSERT_TRUE(restored.loadSettings(*tree));
    EXPECT_EQ(std::u16string(restored.getDisplayNameText()), u"Keys");
    EXPECT_FALSE(restored.isVisible());
    // Loading changes both name and visibility here, but unlike the setters it announces neither.
    EXPECT_TRUE(registry->changes.empty());

    Held<FAttributes> empty(new FAttributes);
    // Missing entries mean the defaults, not "leave as it is": the user name goes and the port is
    // visible again.
    restored.loadSettings(*empty);
    EXPECT_TRUE(restored.getUserName().isEmpty());
    EXPECT_TRUE(restored.isVisible());
}

TEST_F(PPortNames, BinaryFormKeepsTheNameButNotTheConnections) {
    PMultiOutput port(nullptr, "Out A");
    PInput a(nullptr, "a");
    PInput b(nullptr, "b");
    port.connect(&a);
    port.connect(&b);
    FMemoryStream stream;
    {
        TestArchive writer(stream, FArchive::kWriting);
        ASSERT_TRUE(port.save(writer));
    }
    // Name (int32 6, "Out A", 0), 0, 2, four empty strings.
    ASSERT_EQ(stream.getSize(), 4 + 6 + 4 + 4 + 4 * 4);
    stream.rewind();
    PMultiOutput loaded(nullptr, "x");
    PInput c(nullptr, "c");
    loaded.connect(&c);
    {
        TestArchive reader(stream, FArchive::kReading);
        ASSERT_TRUE(loaded.load(reader));
    }
    EXPECT_STREQ(String(loaded.getName()).chars8(), "Out A");
    // The saved form counts two connections, but loading neither restores them nor disturbs the
    // link the port already has.
    EXPECT_EQ(loaded.getConnection(0), &c);

    // A count beyond the records fails.
    FMemoryStream shortStream;
    // These 22 bytes end after the first of the four empty strings, while the count still says 2,
    // so the reader runs out of data.
    shortStream.writeRaw(stream.getData(), 4 + 6 + 4 + 4 + 4);
    shortStream.rewind();
    TestArchive reader(shortStream, FArchive::kReading);
    EXPECT_FALSE(loaded.load(reader));
    port.disconnectAll();
    loaded.disconnectAll();
}

TEST_F(PPortNames, IDsComeFromTheDeviceNode) {
    Held<PDevice> device(new PDevice("Synth", nullptr));
    POutput out(device.get(), "MIDI Out");
    PInput in(device.get(), "MIDI In");
    PPortID id;
    ASSERT_TRUE(out.getPortID(id));
    // The leading letter is the opposite of the port's own direction: an output gives I, an input
    // O.
    EXPECT_STREQ(id.chars8(), "I|Synth|MIDI Out");
    ASSERT_TRUE(in.getPortID(id));
    EXPECT_STREQ(id.chars8(), "O|Synth|MIDI In");
    EXPECT_STREQ(in.getDeviceNameText(), "Synth");

    PInput orphan(nullptr, "x");
    // The ID is built from the name of the device node, so a port without a device has none.
    EXPECT_FALSE(orphan.getPortID(id));
    EXPECT_EQ(orphan.getDeviceNameText(), nullptr);
    EXPECT_FALSE(orphan.getIDText(nullptr));
}

TEST_F(PPortNames, KindsAndTheirClassRecords) {
    struct Case {
        const char* name;
        // Bit 0x01 marks an input and 0x02 a port with several connections, so PMultiInput has
        // both: 0x03.
        uint32 flags;
    } cases[] = {
        {"PInput", 0x01}, {"POutput", 0x00}, {"PMultiInput", 0x03}, {"PMultiOutput", 0x02}};
    for (const Case& c : cases) {
        FObject* made = ClassFactory::instance()->createByName(c.name);
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(made->isOfClass("PPort", true)) << c.name;
        auto* port = static_cast<PPort*>(made);
        EXPECT_EQ(port->getFlags(), c.flags) << c.name;
        // Creation does not number a port; -1 stands until assignIndex() is called.
        EXPECT_EQ(port->getIndex(), -1);
        EXPECT_EQ(port->isOutput(), (c.flags & 1) == 0);
        PPort* copy = port->clone();
        // Called through a PPort pointer, clone() must still give the actual class, with a
        // reference of its own to drop.
        EXPECT_STREQ(copy->getClassName(), c.name);
        copy->dropReference();
        made->dropReference();
    }
    FObject* plain = ClassFactory::instance()->createByName("PPort");
    ASSERT_NE(plain, nullptr);
    // The name PPort can be created too, but the object does not report itself as a PPort, so it
    // must not be cast to one as in the loop above.
    EXPECT_FALSE(plain->isOfClass("PPort", true));
    plain->dropReference();

    PInput port;
    IPort* face = queryInterface<IPort>(static_cast<CmObject*>(&port));
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->isOutput());
    // The query handed out a reference, which is given back before the port on the stack goes
    // away.
    face->dropReference();
}

TEST(PPortNumbers, FirstPortNumberedGetsOneAndNumbersStay) {
    // In this style the child runs the test program anew. A plainly forked child would inherit the
    // count of ports numbered so far, and the exit code, which carries the index, might not be 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so that no port was numbered before.
    EXPECT_EXIT(
        {
            PInput port;
            port.assignIndex();
            std::exit(port.getIndex());
        },
        ::testing::ExitedWithCode(1), "");
    PInput first;
    PInput second;
    first.assignIndex();
    // Earlier tests in this process may have numbered ports, so the value is read, not assumed. If
    // it is 5, the repeated call must leave 5 and use up no number, and second gets 6.
    int32 number = first.getIndex();
    first.assignIndex();
    EXPECT_EQ(first.getIndex(), number);
    second.assignIndex();
    EXPECT_EQ(second.getIndex(), number + 1);
}
