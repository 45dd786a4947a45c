#include "devices/pportregistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "base/istring.h"
#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmarray.h"
#include "containers/cmobjectfilter.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "devices/pdevice.h"
#include "devices/pportaddress.h"
#include "devices/pportdescriptor.h"
#include "devices/pportfilter.h"
#include "devices/pportid.h"
#include "devices/pstudio.h"
#include "support/recordingportregistry.h"
#include "support/typedport.h"

using namespace Kestrovan;
using KestrovanTest::RecordingPortRegistry;
using KestrovanTest::TypedInput;
using KestrovanTest::TypedOutput;

namespace {

// The std::string takes its own copy of the characters before the local String is destroyed.
std::string text(const ConstString& string) {
    String copy(string);
    return copy.chars8();
}

std::string idOf(const PPort* port) {
    PPortID id;
    port->getPortID(id);
    return text(id);
}

// Refuses the ports named "refused".
class RefusingFilter : public CmObjectFilter {
public:
    // Returning true is what keeps a port out: with this filter in place "refused" stays
    // unregistered and "taken" gets in.
    bool accept(CmObject* object) override {
        return text(static_cast<PPort*>(object)->getName()) == "refused";
    }
};

// Receives a text from the registry. It lives on the stack, so its reference count is a constant 1
// and dropping a reference deletes nothing. The start value "unset" keeps a delivered empty text
// apart from no delivery at all.
class TextResult : public IStringResult {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    void setText(const char* given) override { value = given; }
    std::string value = "unset";
};

class RegistryFixture : public ::testing::Test {
protected:
    // A port of the device "MIDI System", owned by the test.
    template <class Kind>
    Kind* make(const char* name, const char* type = "midi", const char* subType = nullptr) {
        auto* port = new Kind(device.get(), name, type, subType);
        // Held from here on, so tests can use the bare pointer until the fixture ends without
        // releasing it.
        held.emplace_back(port);
        return port;
    }
    template <class Kind>
    Kind* add(const char* name, const char* type = "midi", const char* subType = nullptr) {
        Kind* port = make<Kind>(name, type, subType);
        registry->registerPort(port);
        return port;
    }

    // Ports are disconnected first because unregistering leaves connections in place. The registry
    // is looked up through peekInstance, since a test may have reset the fixture's own;
    // unregistering a port that isn't registered merely returns false.
    ~RegistryFixture() override {
        for (auto& port : held) {
            port->disconnectAll();
            if (PPortRegistry* current = PPortRegistry::peekInstance())
                current->unregisterPort(port.get());
        }
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // ports go before their device, and both before the registry.
    std::unique_ptr<RecordingPortRegistry> registry{new RecordingPortRegistry};
    Held<PDevice> device{new PDevice("MIDI System", nullptr)};
    std::vector<Held<PPort>> held;
};

using PPortRegistryPorts = RegistryFixture;
using PPortRegistryFilters = RegistryFixture;
using PPortRegistryMissing = RegistryFixture;
using PPortRegistryAddresses = RegistryFixture;

TEST(PPortID, BuildsAndParsesIDs) {
    PPortID id;
    EXPECT_TRUE(id.build("MIDI System", "12345", 1));
    EXPECT_EQ("I|MIDI System|12345", text(id));
    // A failed build also clears the ID: the valid text from the call before must be gone
    // afterwards.
    EXPECT_FALSE(id.build("MIDI System", "", 1));
    EXPECT_TRUE(id.isEmpty());
    EXPECT_FALSE(id.build(nullptr, "x", 0));

    // Validity and splitting are separate questions. "I|dev" is valid, as it has a known letter
    // and a bar, but without a second bar it yields no names; "X|dev|port" yields both names yet
    // is invalid. The port name starts after the last bar, so "I|a|b|c" splits into device "a|b"
    // and port "c".
    struct Case {
        const char* id;
        bool valid, inputLetter, parts;
        const char* device;
        const char* port;
    } cases[] = {
        {"I|MIDI System|12345", true, true, true, "MIDI System", "12345"},
        {"O|dev|port", true, false, true, "dev", "port"},
        {"I|a|b|c", true, true, true, "a|b", "c"},
        {"O|dev|", true, false, true, "dev", ""},
        {"O||port", true, false, true, "", "port"},
        {"I|dev", true, true, false, "", ""},
        {"X|dev|port", false, false, true, "dev", "port"},
        {"I", false, false, false, "", ""},
        {"", false, false, false, "", ""},
    };
    for (const Case& c : cases) {
        PPortID parsed(c.id);
        String device("unchanged");
        String port("unchanged");
        EXPECT_EQ(c.valid, parsed.isValid()) << c.id;
        EXPECT_EQ(c.inputLetter, parsed.isInputLetter()) << c.id;
        EXPECT_EQ(c.parts, parsed.getDeviceName(device)) << c.id;
        EXPECT_EQ(c.parts, parsed.getPortName(port)) << c.id;
        // The output strings are compared only where the getters report success; what they hold
        // after a failure is left open.
        if (c.parts) {
            EXPECT_EQ(c.device, text(device)) << c.id;
            EXPECT_EQ(c.port, text(port)) << c.id;
        }
    }
}

// The letter is the reverse of what the port's own direction suggests. Neither port is registered,
// so the ID comes from the port and its device alone.
TEST_F(PPortRegistryPorts, APortWithoutTheInputFlagGetsTheLetterI) {
    EXPECT_EQ("I|MIDI System|12345", idOf(make<TypedOutput>("12345")));
    EXPECT_EQ("O|MIDI System|12345", idOf(make<TypedInput>("12345")));
}

TEST_F(PPortRegistryPorts, RegisteringFlagsNumbersAppendsAndAnnounces) {
    TypedOutput* out = add<TypedOutput>("12345");
    TypedInput* in = add<TypedInput>("12345");
    EXPECT_TRUE(out->hasFlag(PPort::kRegistered));
    EXPECT_GT(out->getIndex(), 0);
    // Numbers are handed out one after another and start above 0, so 0 can mean no port. They are
    // not positions: getPort counts from 0 within the list.
    EXPECT_EQ(out->getIndex() + 1, in->getIndex());
    EXPECT_EQ(2, registry->getPortCount());
    EXPECT_EQ(out, registry->getPort(0));
    EXPECT_EQ(nullptr, registry->getPort(2));
    EXPECT_EQ(nullptr, registry->getPort(-1));
    EXPECT_EQ(static_cast<IPort*>(in), registry->getPortInterface(1));
    EXPECT_EQ(nullptr, registry->getPortInterface(2));
    ASSERT_EQ(2u, registry->changes.size());
    EXPECT_EQ(std::make_pair(static_cast<PPort*>(out), 100), registry->changes[0]);

    // Both ports share device and name, so the letter alone decides which one is found.
    EXPECT_EQ(out, registry->findPortByID(PPortID("I|MIDI System|12345")));
    EXPECT_EQ(in, registry->findPortByID(PPortID("O|MIDI System|12345")));
    EXPECT_EQ(nullptr, registry->findPortByID(PPortID("I|midi system|12345"))) << "exact";
    // A shorter name that is merely the beginning of a registered one must not be found.
    EXPECT_EQ(nullptr, registry->findPortByID(PPortID("I|MIDI System|1234")));
    EXPECT_EQ(static_cast<IPort*>(out), registry->findPortByIDText("I|MIDI System|12345"));
    EXPECT_EQ(in, registry->findPortByNumber(in->getIndex()));
    EXPECT_EQ(nullptr, registry->findPortByNumber(0));
    EXPECT_TRUE(registry->hasDeviceNamed("MIDI System"));
    EXPECT_FALSE(registry->hasDeviceNamed("MIDI"));
}

TEST_F(PPortRegistryPorts, APortRefusedByAFilterGetsNoFlagNumberOrAnnouncement) {
    RefusingFilter filter;
    PPortRegistry::addPortFilter(&filter);
    TypedOutput* refused = add<TypedOutput>("refused");
    TypedOutput* taken = add<TypedOutput>("taken");
    // The filter was added through the class, not through this registry, and points to a local
    // object, so it has to be taken out before the test ends.
    PPortRegistry::removePortFilter(&filter);
    EXPECT_FALSE(refused->hasFlag(PPort::kRegistered));
    // The index of a port that was never registered is -1.
    EXPECT_EQ(-1, refused->getIndex());
    EXPECT_EQ(1, registry->getPortCount());
    ASSERT_EQ(1u, registry->changes.size());
    EXPECT_EQ(taken, registry->changes[0].first);
}

TEST_F(PPortRegistryPorts, APortWithoutIDIsRegisteredButNeverFound) {
    // Built by hand because make would give it the fixture's device. Without a device it has no
    // ID, so even a text with an empty device part misses it, while its number still works.
    auto* orphan = new TypedOutput(nullptr, "orphan", "midi");
    held.emplace_back(orphan);
    EXPECT_TRUE(registry->registerPort(orphan));
    EXPECT_EQ(1, registry->getPortCount());
    EXPECT_EQ(nullptr, registry->findPortByIDText("I||orphan"));
    EXPECT_EQ(orphan, registry->findPortByNumber(orphan->getIndex()));
}

TEST_F(PPortRegistryPorts, UnregisteringKeepsConnectionsButTheInterfaceDisconnects) {
    TypedOutput* out = add<TypedOutput>("out");
    TypedInput* in = add<TypedInput>("in");
    out->connect(in);
    registry->changes.clear();
    EXPECT_TRUE(registry->unregisterPort(out));
    EXPECT_FALSE(out->hasFlag(PPort::kRegistered));
    EXPECT_TRUE(out->isConnectedTo(in));
    EXPECT_FALSE(registry->unregisterPort(out));
    // The code for leaving is the same 100 as for registering, and the second, failed call
    // announces nothing.
    EXPECT_EQ(std::vector<int32>({100}), registry->codes());

    // A live object that is not a port is answered with 2, just like null. A port that isn't
    // registered gives 1, and 0 means it was removed.
    Held<CmObject> foreign(new CmObject);
    EXPECT_EQ(2, registry->unregisterPortInterface(nullptr));
    EXPECT_EQ(2, registry->unregisterPortInterface(static_cast<FObject*>(foreign.get())));
    EXPECT_EQ(1, registry->unregisterPortInterface(static_cast<FObject*>(out)));
    EXPECT_FALSE(in->isConnected()) << "disconnected even when not registered";
    // Connected again so that the next call has something to break; this time the registered side
    // is removed and the effect is checked on the other.
    out->connect(in);
    EXPECT_EQ(0, registry->unregisterPortInterface(static_cast<FObject*>(in)));
    EXPECT_FALSE(out->isConnected());
    EXPECT_EQ(0, registry->getPortCount());
}

TEST_F(PPortRegistryPorts, MakePortIDDeliversTheIDOrTheEmptyText) {
    TextResult result;
    EXPECT_EQ(2, registry->makePortID(nullptr, "a", "b", 1));
    EXPECT_EQ(0, registry->makePortID(&result, "a", "b", 0));
    EXPECT_EQ("O|a|b", result.value);
    // A missing name is not an error to the caller: the result is still 0, and the receiver gets
    // the empty text in place of the "O|a|b" from before.
    EXPECT_EQ(0, registry->makePortID(&result, "a", nullptr, 0));
    EXPECT_EQ("", result.value);
}

TEST_F(PPortRegistryPorts, PortChangesReachListenersInOrderAndDependentsLater) {
    class Listener : public IPortRegistryNotification {
    public:
        Listener(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
        void portChanged(IPort*, int32 code) override {
            log.push_back(name + std::to_string(code));
        }
        // A reference, so that both listeners write into one log and their order relative to each
        // other can be seen.
        std::vector<std::string>& log;
        std::string name;
    };
    class Dependent : public CmObject {
    public:
        void objectUpdated(CmObject*, int32 message) override { heard.push_back(message); }
        std::vector<int32> heard;
    };
    std::vector<std::string> log;
    Listener a(log, "a");
    Listener b(log, "b");
    registry->addNotification(&a);
    registry->addNotification(&b);
    Held<Dependent> dependent(new Dependent);
    registry->attachDependent(dependent.get());

    TypedOutput* out = add<TypedOutput>("out");
    out->setUserName(u"Mine");
    out->setVisible(false);
    registry->removeNotification(&a);
    // The argument is evaluated first, so the new port's 100 comes before the connection.
    // Connecting then announces 103 twice, once for each end, which gives b100, b103, b103 at the
    // end of the log.
    out->connect(add<TypedInput>("in"));
    EXPECT_EQ(std::vector<std::string>(
                  {"a100", "b100", "a101", "b101", "a102", "b102", "b100", "b103", "b103"}),
              log);
    EXPECT_EQ(out, registry->changes[1].first);
    EXPECT_TRUE(dependent->heard.empty()) << "dependents hear later";
    UpdateHandler::instance()->deliverDeferredChanges(static_cast<FObject*>(registry.get()));
    // Repeated codes are merged: the listeners saw 100 and 103 twice, a dependent hears each once.
    EXPECT_EQ(std::vector<int32>({100, 101, 102, 103}), dependent->heard);
    // The dependent and both listeners are local to this test, so they have to leave the registry
    // before they are destroyed.
    registry->detachDependent(dependent.get());
    registry->removeNotification(&b);
}

TEST_F(PPortRegistryPorts, SystemPortsTakeTheirStoredSettingsAndKeepThemWhenTheyLeave) {
    TypedOutput* system = add<TypedOutput>("1", "midi", "system");
    system->setUserName(u"Keys");
    system->setVisible(false);
    registry->unregisterPort(system);
    // Leaving the registry is what stored the settings, under the port's ID.
    FAttributes* stored = registry->findSettings(PPortID("I|MIDI System|1"));
    ASSERT_NE(nullptr, stored);
    String userName;
    EXPECT_TRUE(stored->getStringObject("UserName", userName));
    EXPECT_EQ("Keys", text(userName));

    // Both values are changed while the port is away, so finding the old ones after registering
    // proves that they came from the store.
    system->setUserName(u"");
    system->setVisible(true);
    registry->registerPort(system);
    EXPECT_EQ("Keys", text(system->getUserName()));
    EXPECT_FALSE(system->isVisible());

    // Has the same ID as the stored settings, so its sub-type is the one thing that keeps them
    // from being applied.
    TypedOutput* plain = make<TypedOutput>("1", "midi", "virtual");
    TypedOutput* other = make<TypedOutput>("1", "midi");
    other->setName(u"2");
    registry->unregisterPort(system);
    registry->registerPort(plain);
    EXPECT_TRUE(text(plain->getUserName()).empty()) << "only system ports read settings";
    registry->unregisterPort(plain);
    EXPECT_EQ(nullptr, registry->findSettings(PPortID("I|MIDI System|2")));
}

TEST_F(PPortRegistryPorts, TheRegistryAnswersItsInterfacesAndTheClassFactory) {
    EXPECT_EQ(registry.get(), PPortRegistry::peekInstance());
    IPortRegistry2* face = PPortRegistry::getPortRegistry();
    EXPECT_EQ(static_cast<IPortRegistry2*>(registry.get()), face);
    void* asked = nullptr;
    EXPECT_EQ(kResultOk, registry->getInterface(IPortRegistry::iid, &asked));
    // asked is a void pointer, so the exact face counts: a request for the older interface is
    // answered with the IPortRegistry2 one.
    EXPECT_EQ(static_cast<IPortRegistry2*>(registry.get()), asked);
    EXPECT_EQ(kNoInterface, registry->getInterface(IConnector::iid, &asked));
    // A refused request also sets the pointer to null, so the face from the call before can't be
    // used by mistake.
    EXPECT_EQ(nullptr, asked);
    // The count stays at 1 in both directions, so references don't decide how long the registry
    // lives.
    EXPECT_EQ(1, registry->addReference());
    EXPECT_EQ(1, registry->dropReference());
    // The factory hands out the current registry instead of creating a second one.
    EXPECT_EQ(static_cast<FObject*>(registry.get()),
              ClassFactory::instance()->createByCID(IPortRegistry2::iid.bytes()));

    {
        // A newer registry takes the place of the current one and gives it back when it is
        // destroyed.
        RecordingPortRegistry inner;
        EXPECT_EQ(&inner, PPortRegistry::peekInstance());
    }
    EXPECT_EQ(registry.get(), PPortRegistry::peekInstance());
    registry.reset();
    ASSERT_NE(nullptr, PPortRegistry::peekInstance()) << "the process's own registry";
    EXPECT_EQ(0, PPortRegistry::peekInstance()->getPortCount());
}

TEST_F(PPortRegistryFilters, FiltersSelectPortsByTheirCriteria) {
    TypedOutput* out = add<TypedOutput>("out");
    TypedInput* in = add<TypedInput>("in");
    TypedOutput* system = add<TypedOutput>("sys", "midi", "system");
    add<TypedInput>("virt", "midi", "virtual");
    add<TypedOutput>("audio", "audio");
    TypedInput* hidden = add<TypedInput>("hidden");
    hidden->setVisible(false);
    out->connect(in);
    // Not registered, so it appears in no list below; it is there to give "sys" an exclusive first
    // connection.
    TypedInput* exclusive = make<TypedInput>("exclusive");
    exclusive->setFlag(PPort::kExclusive, true);
    system->connect(exclusive);

    // Joins the names of the found ports in registration order, each followed by a space, and
    // checks that the returned flag agrees with whether anything was found.
    auto list = [&](const PPortFilter& filter) {
        CmArray found(0, 10);
        bool any = registry->collectPorts(filter, &found);
        std::string names;
        for (int32 i = 0; i < found.getCount(); i++)
            names += text(static_cast<PPort*>(found.at(i))->getName()) + " ";
        EXPECT_EQ(any, !names.empty());
        return names;
    };
    PPortFilter outputs(PPortFilter::kOutputs);
    EXPECT_EQ("out sys audio ", list(outputs));
    PPortFilter midiInputs(PPortFilter::kInputs, "MIDI");
    // The type compares without regard to case. "hidden" fits it too but is left out, because a
    // filter takes visible ports unless told otherwise.
    EXPECT_EQ("in virt ", list(midiInputs));
    midiInputs.visibility = PPortFilter::kAnyVisibility;
    EXPECT_EQ("in virt hidden ", list(midiInputs));
    midiInputs.visibility = PPortFilter::kHidden;
    EXPECT_EQ("hidden ", list(midiInputs));

    PPortFilter connection;
    connection.connection = PPortFilter::kConnected;
    EXPECT_EQ("out in sys ", list(connection));
    connection.connection = PPortFilter::kUnconnected;
    EXPECT_EQ("virt audio ", list(connection));
    connection.connection = PPortFilter::kNoExclusiveFirstConnection;
    // Drops just "sys", whose first connection is the exclusive port. Ports with no connection,
    // "virt" and "audio", pass as well.
    EXPECT_EQ("out in virt audio ", list(connection));

    PPortFilter subTypes;
    subTypes.addSubType("system");
    subTypes.addSubType("virtual");
    EXPECT_EQ("system|virtual", text(subTypes.subTypes));
    // Fitting one of the listed sub-types is enough, and ports without a sub-type fall out.
    EXPECT_EQ("sys virt ", list(subTypes));
    PPortFilter excluded;
    // Excluding works the other way round: ports without a sub-type stay in. Together with the
    // single excluded port this removes "sys" and "out".
    excluded.addExcludedSubType("SYSTEM");
    excluded.excludePort(out);
    EXPECT_EQ("in virt audio ", list(excluded));
    PPortFilter copy(excluded);
    EXPECT_EQ("in virt audio ", list(copy));

    Held<PDevice> otherDevice(new PDevice("Other", nullptr));
    auto* foreign = new TypedOutput(otherDevice.get(), "foreign", "midi");
    otherDevice->addOutputPort(foreign, true);
    PPortFilter ofDevice;
    ofDevice.device = otherDevice.get();
    EXPECT_EQ("foreign ", list(ofDevice));
    // The criteria must all fit: the port is on the right device but has the type midi, so nothing
    // is left.
    ofDevice.type.assignText8("audio");
    EXPECT_EQ("", list(ofDevice));
    otherDevice.reset();
}

TEST_F(PPortRegistryMissing, AFirstMappingDecidesEvenWhenItsPortIsAbsent) {
    add<TypedOutput>("present");
    PPortID missing("I|MIDI System|gone");
    // A mapping may point to a port that isn't registered, and one missing ID may have several
    // targets. Only the repetition of an existing pair is turned down.
    EXPECT_TRUE(registry->addMapping(missing, PPortID("I|MIDI System|absent")));
    EXPECT_TRUE(registry->addMapping(missing, PPortID("I|MIDI System|present")));
    EXPECT_FALSE(registry->addMapping(missing, PPortID("I|MIDI System|present")));
    // The first target, "absent", settles the search with no port; "present" is not tried although
    // it is registered.
    EXPECT_EQ(nullptr, registry->findMappedPort(missing));

    PPortID other("I|MIDI System|old");
    registry->addMapping(other, PPortID("I|MIDI System|present"));
    EXPECT_EQ(registry->findPortByID(PPortID("I|MIDI System|present")),
              registry->lookupPort(other, false));
}

TEST_F(PPortRegistryMissing, WithoutADescriptorNothingIsResolvedAndNoAliasIsMade) {
    add<TypedOutput>("present");
    EXPECT_EQ(nullptr, registry->resolveMissingPort(PPortID("I|MIDI System|gone"), false));
    EXPECT_EQ(nullptr, registry->lookupPort(PPortID("I|MIDI System|gone"), true));
    // Still the one port, so no alias was registered along the way.
    EXPECT_EQ(1, registry->getPortCount());
}

TEST_F(PPortRegistryMissing, AnAliasPortGivesItsConnectionsToTheReturningPort) {
    Held<PPortDescriptor> descriptor(new PPortDescriptor);
    descriptor->setID(PPortID("I|MIDI System|back"));
    auto* list = new PPortDescriptorList;
    // One reference for the list, so that the local Held can release its own.
    descriptor->addReference();
    list->add(descriptor.get());
    registry->setDescriptors(list);
    // The registry keeps using the list after this, so the test gives up just the reference it got
    // from creating it.
    list->dropReference();

    // No port is registered yet, so the descriptor leads to an alias, which is registered and
    // numbered like other ports.
    PPort* alias = registry->lookupPort(PPortID("I|MIDI System|back"), false);
    ASSERT_NE(nullptr, alias);
    EXPECT_TRUE(alias->hasFlag(PPort::kRegistered));
    EXPECT_GT(alias->getIndex(), 0);
    EXPECT_EQ(alias, registry->findAliasPort(PPortID("I|MIDI System|back")));
    TypedInput* listener = make<TypedInput>("listener");
    alias->connect(listener);
    EXPECT_FALSE(registry->removeAliasPort(alias)) << "still connected";

    registry->changes.clear();
    // Registering a port with the alias's ID moves the alias's connections over to it, so the
    // listener changes partner without being touched.
    TypedOutput* returning = add<TypedOutput>("back");
    EXPECT_TRUE(returning->isConnectedTo(listener));
    EXPECT_FALSE(alias->isConnected());
    FObject* receiver = static_cast<FObject*>(registry.get());
    EXPECT_TRUE(registry->postCheckAliasPort(receiver, nullptr));
    // The check looks at the alias when the message is delivered, not when it is posted. Connected
    // again by then, the alias stays; once disconnected, it goes at the next check.
    alias->connect(listener);
    EXPECT_TRUE(registry->postCheckAliasPort(receiver, alias));
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(alias, registry->findAliasPort(PPortID("I|MIDI System|back")))
        << "reconnected before the check";
    alias->disconnect(listener);
    registry->postCheckAliasPort(receiver, alias);
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(nullptr, registry->findAliasPort(PPortID("I|MIDI System|back")));
    // Searches by comparing pointers alone, since the alias may no longer exist at this point and
    // must not be dereferenced.
    EXPECT_EQ(-1, [&] {
        for (int32 i = 0; i < registry->getPortCount(); i++)
            if (registry->getPort(i) == alias)
                return i;
        return -1;
    }());
    int32 announced = 0;
    for (int32 code : registry->codes()) announced += code == 100;
    EXPECT_EQ(2, announced) << "the registration and the alias's removal";
    FMessage other("Something");
    // A message with a name the registry doesn't know is answered with 0.
    EXPECT_EQ(0, registry->handleMessage(other));
}

TEST_F(PPortRegistryMissing, NothingPostedToAGoneRegistryIsDelivered) {
    TypedOutput* port = add<TypedOutput>("out");
    auto inner = std::make_unique<RecordingPortRegistry>();
    inner->postCheckAliasPort(static_cast<FObject*>(inner.get()), port);
    // Destroyed while its message is still waiting, so the dispatch below must not reach it.
    inner.reset();
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(registry.get(), PPortRegistry::peekInstance());
    EXPECT_EQ(1, registry->getPortCount());
}

TEST_F(PPortRegistryAddresses, TheAddressOfAPortIsItsFirstRegisteredConnection) {
    TypedOutput* out = add<TypedOutput>("out");
    PPortAddress address;
    address.deviceName.assignText8("stale");
    EXPECT_TRUE(registry->getConnectionAddress(out, address));
    EXPECT_EQ(PPortAddress::kDeviceAndPortName, address.kind);
    // The old name has to be cleared even though there is no connection; two empty names say that
    // the port is connected to nothing.
    EXPECT_TRUE(address.deviceName.isEmpty());
    EXPECT_TRUE(address.portName.isEmpty());
    EXPECT_TRUE(registry->getConnectionAddress(nullptr, address));

    TypedInput* unregistered = make<TypedInput>("loose");
    TypedInput* in = add<TypedInput>("in");
    // Connected first but not registered, so the search passes over it and takes "in".
    out->connect(unregistered);
    out->connect(in);
    EXPECT_TRUE(registry->getConnectionAddress(out, address));
    EXPECT_EQ("MIDI System", text(address.deviceName));
    EXPECT_EQ("in", text(address.portName));

    auto* orphan = new TypedInput(nullptr, "orphan", "midi");
    held.emplace_back(orphan);
    registry->registerPort(orphan);
    TypedOutput* second = make<TypedOutput>("second");
    second->connect(orphan);
    // The connection is registered, but without a device its address can't be written as device
    // and port name, hence the failure.
    EXPECT_FALSE(registry->getConnectionAddress(second, address)) << "no device name";
}

TEST_F(PPortRegistryAddresses, ConnectingToAnAddressFindsThePortByIDOrInTheStudio) {
    TypedInput* local = make<TypedInput>("local");
    PPortAddress address;
    EXPECT_FALSE(registry->connectToAddress(nullptr, address));
    EXPECT_TRUE(registry->connectToAddress(local, address)) << "kind 0 names nothing";
    EXPECT_FALSE(local->isConnected());

    TypedOutput* registered = add<TypedOutput>("registered");
    address.kind = PPortAddress::kDeviceAndPortName;
    address.deviceName.assignText16(u"MIDI System");
    address.portName.assignText8("registered");
    // The letter follows from the port being connected: for an input the partner is an output, so
    // the ID looked up is "I|MIDI System|registered".
    EXPECT_TRUE(registry->connectToAddress(local, address));
    EXPECT_TRUE(local->isConnectedTo(registered));

    PStudio studio;
    auto* synth = new PDevice("Synth", nullptr);
    studio.getDeviceTree()->addDevice(synth);
    auto* synthOut = new TypedOutput(synth, "Out", "midi");
    // The test doesn't register this port itself; it is meant to be reached through the studio's
    // device tree.
    synth->addOutputPort(synthOut, false);
    address.deviceName.assignText8("Synth");
    address.portName.assignText8("Out");
    EXPECT_TRUE(registry->connectToAddress(local, address));
    EXPECT_TRUE(local->isConnectedTo(synthOut));
    // Clears both earlier connections, so that the alias made next is connection 0.
    local->disconnectAll();
    address.deviceName.assignText8("Synth\\Nowhere");
    EXPECT_TRUE(registry->connectToAddress(local, address)) << "an alias stands in";
    ASSERT_TRUE(local->isConnected());
    PPort* alias = local->getConnection(0);
    EXPECT_TRUE(alias->isOfClass("PAliasPort", false));
    local->disconnectAll();
    // With its last connection gone the alias can be dropped. The check is handed over directly
    // instead of posted, so it happens before the studio is destroyed.
    FMessage check("CheckAliasPort");
    check.setObject("Port", alias, FMessage::kBorrow);
    registry->handleMessage(check);
}

TEST_F(PPortRegistryAddresses, ACloneCopiesTheListsWithoutTakingThePlace) {
    add<TypedOutput>("out");
    registry->addMapping(PPortID("I|a|b"), PPortID("I|a|c"));
    std::unique_ptr<PPortRegistry> copy(registry->clone());
    EXPECT_EQ(1, copy->getPortCount());
    // Unlike a newly constructed registry, a clone does not become the current instance.
    EXPECT_EQ(registry.get(), PPortRegistry::peekInstance());
}

}  // namespace
