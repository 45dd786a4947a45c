/*
 * Puts a studio through its device list, its start and shutdown, its messages, its component-made
 * devices and its stored states, and checks what it did through recording doubles. StudioFixture
 * builds a fresh studio per test and swaps the process-wide defaults pool and component registry
 * for its own, putting the old ones back afterwards. TestDevice objects enter through add() or
 * addDevice() and count the calls the studio makes on them, while alerts land in one shared list.
 * Whether the studio has been started matters throughout: a started studio connects a device as it
 * joins, an idle one waits for detectDevices().
 */
#include "devices/pstudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "components/fcomponentregistry.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "components/fservicemanager.h"
#include "components/imodulefactory.h"
#include "containers/cmarray.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "devices/idevicedetector.h"
#include "devices/pmidiinsocket.h"
#include "devices/pmidiinterface.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/pstudiosetup.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "storage/fdefaults.h"
#include "storage/fnewarchive.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/recordingapplication.h"
#include "support/recordingoutsocket.h"
#include "support/recordingportregistry.h"

using namespace Kestrovan;
using KestrovanTest::RecordingApplication;
using KestrovanTest::RecordingOutSocket;
using KestrovanTest::RecordingPortRegistry;

namespace {

// A device that records what the studio does with it; its state is one
// number in both stored forms.
class TestDevice : public PDevice {
public:
    // The connect failure is chosen at construction because a started studio calls connectPorts()
    // inside addDevice(), before a test gets the pointer back.
    explicit TestDevice(const char* name, bool failConnect = false)
        : PDevice(name), failConnect(failConnect) {}

    // The call is counted before the result is decided, so failed attempts show up in connects
    // too.
    bool connectPorts() override {
        connects++;
        return !failConnect;
    }
    bool disconnectPorts() override {
        disconnects++;
        return true;
    }
    // Counted apart from connects, since a device can get this call after its own connectPorts()
    // returned false.
    void portsConnected() override { hooks++; }
    // The counter goes up before the callback runs, so a callback that changes the device list and
    // restarts the studio's walk already finds this activation counted.
    void activate() override {
        activations++;
        if (onActivate)
            onActivate();
    }
    // The id is noted first and the base class still gives the answer, so recording does not
    // change how the message is handled.
    int32 handleMessage(FMessage& message) override {
        messages.push_back(message.getID());
        return PDevice::handleMessage(message);
    }
    void objectUpdated(CmObject*, int32 message) override { heard.push_back(message); }
    // With failSave set the && stops before the write, so a failing device adds no bytes to the
    // stream. AFailedSaveKeepsTheRecordsAfterItReadable relies on that.
    bool save(FArchive& archive) override {
        return !failSave && archive.getStream()->writeInt32(state);
    }
    // With failLoad set nothing is read, so the stream position and state stay as they were.
    bool load(FArchive& archive) override {
        return !failLoad && archive.getStream()->readInt32(state);
    }
    bool saveAttributes(FAttributes& tree) override { return tree.setInt64("State", state); }
    // The value goes into a local first, so a missing "State" attribute or a forced failure leaves
    // the old state in place.
    bool loadAttributes(FAttributes& tree) override {
        int64 value = 0;
        if (failLoad || !tree.getInt64("State", value))
            return false;
        state = static_cast<int32>(value);
        return true;
    }

    bool failConnect;
    bool failLoad = false;
    bool failSave = false;
    // The counters are totals over the device's life; nothing here sets them back, so a later
    // expectation includes earlier calls.
    int32 connects = 0;
    int32 disconnects = 0;
    int32 hooks = 0;
    int32 activations = 0;
    int32 state = 0;
    // Empty unless a test sets it, hence the check in activate().
    std::function<void()> onActivate;
    std::vector<std::string> messages;
    std::vector<int32> heard;
};

// A function-local static gives the plain callback below and the tests one shared list. It
// outlives a single test, which is why SetUp clears it.
std::vector<std::u16string>& alerts() {
    static std::vector<std::u16string> shown;
    return shown;
}

// A null text is stored as an empty string, because building a std::u16string from a null pointer
// is undefined. The call is recorded in either case, so the number of alerts stays exact.
int32 recordStudioAlert(const char16* text, int32, const char16*, const char16*, const char16*,
                        bool*) {
    alerts().push_back(text ? text : u"");
    return 0;
}

// The result is a std::u16string rather than the raw pointer because the characters belong to the
// local String, which ends with the function.
std::u16string displayNameOf(PDeviceNode* node) {
    String text(node->getDisplayName());
    text.widen(0);
    return text.chars16();
}

std::string nodeNameOf(PDeviceNode* node) {
    return String(node->getName()).chars8();
}

// A studio of the process with a registry, a defaults pool and a component
// registry of the test's own; alerts are recorded.
class StudioFixture : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the studio already exists when the pool and the
    // component registry are swapped in. The previous instances are saved first, as TearDown has
    // to put them back.
    void SetUp() override {
        alerts().clear();
        KestrovanTest::standInForAlertBox(&recordStudioAlert);
        previousPool = FDefaultPool::instance();
        FDefaultPool::setInstance(&pool);
        previousComponents = FComponentRegistry::instance();
        FComponentRegistry::setInstance(&components);
    }
    // The order matters: ports are disconnected while the devices still exist, then the devices
    // go, then the fixture's reference to the studio. The global instances are put back last,
    // while pool and components are still alive; otherwise the process would keep pointers to
    // destroyed members. Calling shutdown() here is fine even if the test already did so.
    void TearDown() override {
        studio->shutdown();
        studio->removeAllDevices();
        studio->dropReference();
        FComponentRegistry::setInstance(previousComponents);
        FDefaultPool::setInstance(previousPool);
        KestrovanTest::restoreAlertBox();
        // Key modifiers are shared by the process, and the setup test leaves some set; without
        // this line the next test would start with keys held down.
        UController::setKeyModifiers(0);
    }

    // Uses EXPECT rather than ASSERT because the function returns a value. Tests treat the
    // returned pointer as borrowed and drop no reference for it, so it should not be used once the
    // device has left the studio.
    TestDevice* add(const char* name, uint32 flags = 0, bool failConnect = false) {
        auto* device = new TestDevice(name, failConnect);
        EXPECT_TRUE(studio->addDevice(device, flags));
        return device;
    }
    // The cast names the CmObject part of the studio, the same target the tests pass to
    // cancelPosted(), so both calls speak of the same posted message.
    bool detectDevicesPosted() {
        return FMessenger::instance()->hasPosted(static_cast<CmObject*>(studio), "DetectDevices");
    }

    // Declared before studio, so the registry exists when the PStudio constructor runs and is
    // destroyed only after TearDown has let the studio go.
    std::unique_ptr<RecordingPortRegistry> registry{new RecordingPortRegistry};
    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    FComponentRegistry components;
    FComponentRegistry* previousComponents = nullptr;
    // A plain pointer, because the studio is reference counted: TearDown gives it up with
    // dropReference() rather than delete.
    PStudio* studio = new PStudio;
};

using PStudioDevices = StudioFixture;
using PStudioStart = StudioFixture;
using PStudioMessages = StudioFixture;
using PStudioComponents = StudioFixture;
using PStudioStates = StudioFixture;

// --- The device list -----------------------------------------------------------------

TEST_F(PStudioDevices, EqualDisplayNamesAreNumberedAndAFreedNumberIsReused) {
    // The first "X" keeps its name and the next two become "X 2" and "X 3". Once "X 2" is removed,
    // the search for a free number stops at 2 again, so the fourth device becomes "X 2" and not "X
    // 4".
    TestDevice* first = add("X");
    TestDevice* second = add("X");
    TestDevice* third = add("X");
    EXPECT_EQ(displayNameOf(first), u"X");
    EXPECT_EQ(displayNameOf(second), u"X 2");
    EXPECT_EQ(displayNameOf(third), u"X 3");
    EXPECT_EQ(nodeNameOf(second), "X 2") << "the root keeps node names unique as well";

    EXPECT_TRUE(studio->removeDevice(second));
    TestDevice* fourth = add("X");
    EXPECT_EQ(displayNameOf(fourth), u"X 2");
    EXPECT_EQ(studio->countDevices(), 3);

    EXPECT_FALSE(studio->addDevice(first, 0)) << "already in the studio";
    EXPECT_FALSE(studio->addDevice(nullptr, 0));
    EXPECT_EQ(studio->countDevices(), 3);
}

TEST_F(PStudioDevices, NumberedDevicesGetTheNextSuffixAndTheirFlags) {
    auto* plain = new TestDevice("Synth");
    // The second argument is a zero-based number: 0 keeps "Synth" as it is, while 1 gives "Drum 2"
    // although no other "Drum" exists. Both devices get flag 0x200; the third argument being 0
    // adds 0x2, which makes 0x202.
    ASSERT_TRUE(studio->addNumberedDevice(plain, 0, 1));
    EXPECT_EQ(plain->getFlags(), 0x200);
    EXPECT_EQ(nodeNameOf(plain), "Synth");

    auto* numbered = new TestDevice("Drum");
    ASSERT_TRUE(studio->addNumberedDevice(numbered, 1, 0));
    EXPECT_EQ(numbered->getFlags(), 0x202);
    EXPECT_EQ(nodeNameOf(numbered), "Drum 2");
    EXPECT_EQ(displayNameOf(numbered), u"Drum 2");
}

TEST_F(PStudioDevices, LookupsCompareWholeTextsWithCase) {
    auto* loader = new TestDevice("PulsarbrickLoader");
    studio->addDevice(loader, 0);
    TestDevice* other = add("Node");
    other->setDisplayName(u"Shown");
    EXPECT_EQ(studio->findDevice("PulsarbrickLoader"), loader);
    EXPECT_EQ(studio->findDevice("pulsarbrickloader"), nullptr);
    EXPECT_EQ(studio->findDevice("Pulsarbrick"), nullptr);
    EXPECT_EQ(studio->findDevice(nullptr), nullptr);
    EXPECT_EQ(studio->findDevice("Shown"), other) << "the second pass: display names";
    EXPECT_EQ(studio->findDeviceByDisplayName(u"Shown"), other);

    // Here the class text is "Node", the name the device was constructed with, and the changed
    // display name plays no part. findDeviceOfClass() below takes the C++ class name instead;
    // TestDevice declares none of its own, so it answers to "PDevice" and the first device in the
    // list is returned.
    EXPECT_EQ(studio->countDevicesOfClass("Node"), 1);
    EXPECT_EQ(studio->getDeviceOfClass("Node", 0), static_cast<IDevice2*>(other));
    EXPECT_EQ(studio->getDeviceOfClass("Node", 1), nullptr);
    // Two devices are present, so index 2 is one past the end and gives null.
    EXPECT_EQ(studio->getDevice(2), nullptr);
    EXPECT_TRUE(studio->isStudioDevice(other));
    EXPECT_EQ(studio->findDeviceOfClass("PDevice"), loader);
}

TEST_F(PStudioDevices, TheClassFactoryHandsOutTheOneStudio) {
    // The factory's result and the interface queried from it each carry a reference, so both are
    // dropped below. The fixture's own reference remains for TearDown.
    FObject* made = ClassFactory::instance()->createByCID(&IDeviceList2::iid);
    ASSERT_EQ(made, static_cast<FObject*>(studio));
    IDeviceList* list = nullptr;
    ASSERT_EQ(made->getInterface(IDeviceList::iid, reinterpret_cast<void**>(&list)), kResultOk);
    EXPECT_EQ(list->countDevices(), 0);
    list->dropReference();
    made->dropReference();
}

TEST_F(PStudioDevices, AProtectedDeviceIsNotRemoved) {
    TestDevice* loader = add("Loader", 0x80);
    // The cast selects the IDevice overload, which answers with a code: 0 for removed, 2 for
    // refused. The PDevice overload further down answers with a bool and shows an alert when flag
    // 0x80 holds the device.
    EXPECT_EQ(studio->removeDevice(static_cast<IDevice*>(loader)), 2);
    EXPECT_TRUE(alerts().empty()) << "the interface shows nothing";

    EXPECT_FALSE(studio->removeDevice(loader));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], u"This device \"Loader\" can not be removed.");
    EXPECT_EQ(studio->countDevices(), 1);

    TestDevice* plain = add("Plain");
    EXPECT_EQ(studio->removeDevice(static_cast<IDevice*>(plain)), 0);
    // Null gets the same code as a protected device, and the count stays at the one remaining
    // loader.
    EXPECT_EQ(studio->removeDevice(static_cast<IDevice*>(nullptr)), 2);
    EXPECT_EQ(studio->countDevices(), 1);
}

TEST_F(PStudioDevices, ChangingTheDisplayNameAvoidsNamesOfDevices) {
    TestDevice* first = add("Alpha");
    TestDevice* second = add("Beta");
    // A taken name is numbered as it is on joining, so "Alpha" turns into "Alpha 2"; "Gamma" is
    // free and is used unchanged.
    studio->changeDisplayName(second, u"Alpha");
    EXPECT_EQ(displayNameOf(second), u"Alpha 2");
    studio->changeDisplayName(first, u"Gamma");
    EXPECT_EQ(displayNameOf(first), u"Gamma");
}

TEST_F(PStudioDevices, ActivationRestartsAfterADeviceThatChangedTheList) {
    TestDevice* first = add("A");
    TestDevice* second = add("B");
    TestDevice* third = add("C");
    // "D" joins while the studio is walking its list, so the walk begins again. "A" and "B" still
    // end at one activation because devices already activated are passed over the second time, and
    // "C" is reached after the restart.
    second->onActivate = [this] {
        static bool once = false;
        if (!once) {
            once = true;
            add("D");
        }
    };
    studio->activateAllDevices();
    EXPECT_EQ(first->activations, 1);
    EXPECT_EQ(second->activations, 1);
    EXPECT_EQ(third->activations, 1);
    // This flag is what makes the second activateAllDevices() call leave the devices alone.
    EXPECT_EQ(studio->getStudioFlags() & PStudio::kActivated, PStudio::kActivated);
    studio->activateAllDevices();
    EXPECT_EQ(first->activations, 1) << "only once until deactivated";
}

// --- The start -------------------------------------------------------------------------

TEST_F(PStudioStart, DetectionConnectsThePresentDevicesOnce) {
    // Has to exist before detectDevices() runs, since it collects the status texts the studio
    // shows while connecting.
    RecordingApplication application;
    TestDevice* good = add("Good");
    TestDevice* broken = add("Broken", 0, true);
    // The start succeeds even though one device fails; the failure is kept as a flag on that
    // device, and shutdown() later uses it to leave the device out.
    ASSERT_TRUE(studio->detectDevices());
    EXPECT_EQ(good->connects, 1);
    EXPECT_EQ(broken->getFlags() & PStudio::kPortsFailed, PStudio::kPortsFailed);
    EXPECT_EQ(broken->hooks, 1) << "a failed device still hears that ports were connected";
    EXPECT_EQ(application.statusTexts, (std::vector<std::u16string>{u"Good", u"Broken"}));
    EXPECT_TRUE(studio->isStarted());
    EXPECT_TRUE(detectDevicesPosted());
    // The studio is listed as a command handler exactly once while started, and no longer after
    // shutdown().
    EXPECT_EQ(GCommandManager::instance()->getCommandHandlers().countEqual(studio), 1);

    // Clears the message posted by the first start, so that the later check shows only what the
    // second call does.
    FMessenger::instance()->cancelPosted(static_cast<CmObject*>(studio));
    EXPECT_TRUE(studio->detectDevices());
    EXPECT_EQ(good->connects, 1) << "a second start does nothing";
    EXPECT_FALSE(detectDevicesPosted());

    TestDevice* late = add("Late");
    EXPECT_EQ(late->connects, 1) << "connected as it joins a started studio";
    EXPECT_EQ(late->hooks, 1);

    EXPECT_TRUE(studio->shutdown());
    EXPECT_EQ(good->disconnects, 1);
    EXPECT_EQ(broken->disconnects, 0) << "ports that failed are not disconnected";
    EXPECT_FALSE(studio->isStarted());
    EXPECT_EQ(GCommandManager::instance()->getCommandHandlers().countEqual(studio), 0);
    // A second shutdown also reports success but disconnects nothing, so the count stays at 1.
    EXPECT_TRUE(studio->shutdown());
    EXPECT_EQ(good->disconnects, 1);
}

TEST_F(PStudioStart, PortListChangesOfTheRegistryAskForDetectionWhileStarted) {
    TestDevice* device = add("Device");
    registry->signalChange(PPortRegistry::kPortListChanged);
    EXPECT_TRUE(device->heard.empty()) << "not started: nothing heard";
    studio->detectDevices();
    // The start itself posts "DetectDevices". Without this cancel the check below would pass even
    // if the port list change posted nothing.
    FMessenger::instance()->cancelPosted(static_cast<CmObject*>(studio));
    // Calls the handler directly in place of a signal from the registry, so the result is there at
    // once. The studio both posts the request and passes the change on to its devices.
    studio->objectUpdated(registry.get(), PPortRegistry::kPortListChanged);
    EXPECT_TRUE(detectDevicesPosted());
    EXPECT_EQ(device->heard, std::vector<int32>{PPortRegistry::kPortListChanged});
}

TEST_F(PStudioStart, TheUploaderStartsItsLoaderAndMidiSystem) {
    // The MIDI interface as the back end makes it: its connect creates and
    // registers one socket per machine endpoint.
    class MachineInterface : public PMidiInterface {
    public:
        // The name has to equal the "InputDevice" and "OutputDevice" settings below, as the loader
        // finds its partner by it.
        MachineInterface() : PMidiInterface("MIDI System") {}
        bool connectPorts() override {
            // Sockets are made only while there are none, so connecting again does not add a
            // second pair.
            if (countOutputPorts(nullptr) == 0) {
                // Directions are seen from the interface: what arrives from a machine source
                // leaves through an output port, and what goes to a machine destination enters
                // through an input port.
                addOutputPort(new PMidiInSocket(this, "Source 1"), true);
                addInputPort(new RecordingOutSocket(this, "Destination 1"), true);
            }
            return PMidiInterface::connectPorts();
        }
    };
    const char* group = PPulsarbrickLoader::kDeviceName;
    // The four settings are stored before the loader is added, because joining a started studio
    // connects the loader at once and its connections follow these names.
    PStudio::setDeviceSetting(group, "InputDevice", new CmString("MIDI System"));
    PStudio::setDeviceSetting(group, "InputPort", new CmString("Source 1"));
    PStudio::setDeviceSetting(group, "OutputDevice", new CmString("MIDI System"));
    PStudio::setDeviceSetting(group, "OutputPort", new CmString("Destination 1"));

    // Starts the studio with an empty list, so that the two addDevice() calls below connect their
    // devices immediately.
    ASSERT_TRUE(studio->detectDevices());
    EXPECT_TRUE(PPortRegistry::loadPortSetupProcedure(nullptr)) << "\"Port Setup\" read or missing";
    auto* midi = new MachineInterface;
    // The MIDI interface joins before the loader, so its two sockets already exist when the loader
    // looks for "Source 1" and "Destination 1".
    ASSERT_TRUE(studio->addDevice(midi, 0x82));
    auto* loader = new PPulsarbrickLoader;
    ASSERT_TRUE(studio->addDevice(loader, 0x80));

    // The mask keeps the low twelve bits, where the flags passed to addDevice() lie, and ignores
    // higher bits.
    EXPECT_EQ(midi->getFlags() & 0xFFF, 0x82);
    EXPECT_EQ(loader->getFlags() & 0xFFF, 0x80);
    EXPECT_EQ(studio->findDevice("PulsarbrickLoader"), loader);
    // The wiring crosses over: the interface's output feeds the loader's input, and the loader's
    // output feeds the interface's input.
    PPort* source = midi->getOutputPort(0, nullptr);
    PPort* destination = midi->getInputPort(0, nullptr);
    ASSERT_TRUE(source && destination);
    EXPECT_TRUE(source->hasFlag(PPort::kRegistered));
    EXPECT_TRUE(loader->getInputPort(0, nullptr)->isConnectedTo(source));
    EXPECT_TRUE(loader->getOutputPort(0, nullptr)->isConnectedTo(destination));

    EXPECT_FALSE(studio->removeDevice(loader));
    EXPECT_TRUE(studio->shutdown());
    EXPECT_FALSE(loader->getInputPort(0, nullptr)->isConnected());
    // Flag 0x80 stops removeDevice(), as seen three lines up, but not the removal of all devices,
    // which also clears out the loader.
    EXPECT_TRUE(studio->removeAllDevices());
    EXPECT_EQ(studio->countDevices(), 0);
}

// --- Messages --------------------------------------------------------------------------

TEST_F(PStudioMessages, AnswersItsMessages) {
    TestDevice* device = add("Device");
    // Each row becomes one message. Menu tag 0x12003 is answered while 0x13003 is not, and an
    // "Interpret" message needs an action of the category "Devices": "Show Panel" is taken there
    // but refused under "Edit".
    struct Case {
        const char* id;
        int64 tag;
        const char* category;
        const char* action;
        int32 answer;
    } cases[] = {
        {"MenuSelect", 0x12000 + 3, nullptr, nullptr, 1},
        {"MenuSelect", 0x13000 + 3, nullptr, nullptr, 0},
        {"Interpret", 0, nullptr, nullptr, 0},
        {"Interpret", 0, "Devices", "Setup", 0},
        {"Interpret", 0, "Devices", "Show Panel", 1},
        {"Interpret", 0, "Devices", "Some Panel", 1},
        {"Interpret", 0, "Edit", "Show Panel", 0},
        {"DetectDevices", 0, nullptr, nullptr, 1},
        {"Quitting", 0, nullptr, nullptr, 1},
        {"Other", 0, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        FMessage message(c.id);
        message.setInt("Tag", c.tag);
        std::unique_ptr<GAction> action;
        if (c.category) {
            action = std::make_unique<GAction>(c.category, c.action);
            // Borrowed, so the message does not own the action; the unique_ptr in this loop pass
            // keeps it alive until handleMessage() has returned.
            message.setObject("Action", action.get(), FMessage::kBorrow);
        }
        EXPECT_EQ(studio->handleMessage(message), c.answer)
            << c.id << " " << (c.action ? c.action : "");
    }
    // Of all the rows, "Quitting" alone is passed on to the devices.
    EXPECT_EQ(device->messages, std::vector<std::string>{"Quitting"});
}

// A detector component that records the calls it gets.
class TestDetector : public FObject, public IPluginLifecycle, public IDeviceDetector {
public:
    // Static because the studio creates the detectors itself through create() and the test never
    // holds one. The log and settings are shared by all instances, so a test sets them before each
    // run.
    static inline std::vector<std::string> calls;
    static inline const char* category = "Remote Devices";
    static inline const char* subcategory = "Plug and Play";
    static inline int32 initResult = 0;

    // Offers the two added interfaces first and leaves any other id to FObject.
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IPluginLifecycle>(this, iid, obj) ||
            supplyInterface<IDeviceDetector>(this, iid, obj))
            return kResultOk;
        return FObject::getInterface(iid, obj);
    }
    // Both interfaces and FObject bring these counting methods; the overrides send all of them to
    // the one count in FObject.
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    int32 initialize(FUnknown* context) override {
        // A wrong context is logged as "init?", so it fails the comparison of the call lists
        // without a check of its own.
        calls.push_back(context == FStandardPluginContext::instance() ? "init" : "init?");
        return initResult;
    }
    int32 terminate() override {
        calls.push_back("terminate");
        return 0;
    }
    int32 detect() override {
        calls.push_back("detect");
        return 0;
    }
    // Not logged, so the expected call lists leave out the query that takes place between "init"
    // and "detect".
    int32 getInfo(DeviceDetectorInfo* info) override {
        info->category = category;
        info->subcategory = subcategory;
        return 0;
    }
    // FUnknown is reachable through several bases, so the cast goes through FObject to name one of
    // them.
    static FUnknown* create(FUnknown*, FComponentDescription*) {
        return static_cast<FObject*>(new TestDetector);
    }
};

TEST_F(PStudioMessages, DetectionRunsTheMatchingDetectors) {
    static const FUID id{0xDE7EC701, 1, 2, 3};
    ASSERT_TRUE(components.registerComponent("Device Detection", "Detector", &TestDetector::create,
                                             0, &id));
    // A detector whose category and subcategory both match runs in full. On a mismatch it is still
    // initialized, since its info must be asked for, and then terminated without detecting. When
    // initialize() returns nonzero nothing follows, not even terminate().
    struct Case {
        const char* category;
        const char* subcategory;
        int32 initResult;
        std::vector<std::string> calls;
    } cases[] = {
        {"Remote Devices", "Plug and Play", 0, {"init", "detect", "terminate"}},
        {"Remote Devices", "Other", 0, {"init", "terminate"}},
        {"Local Devices", "Plug and Play", 0, {"init", "terminate"}},
        {"Remote Devices", "Plug and Play", 1, {"init"}},
    };
    for (const Case& c : cases) {
        // The statics are set before the message is sent because the detector is created and
        // finished inside handleMessage().
        TestDetector::calls.clear();
        TestDetector::category = c.category;
        TestDetector::subcategory = c.subcategory;
        TestDetector::initResult = c.initResult;
        FMessage message("DetectDevices");
        EXPECT_EQ(studio->handleMessage(message), 1);
        EXPECT_EQ(TestDetector::calls, c.calls) << c.category << "/" << c.subcategory;
    }
    TestDetector::calls.clear();
    // The last row left initResult at 1, which would end the run after "init".
    TestDetector::initResult = 0;
    TestDetector::subcategory = "Other";
    studio->runDeviceDetectors("Remote Devices", nullptr);
    EXPECT_EQ(TestDetector::calls, (std::vector<std::string>{"init", "detect", "terminate"}))
        << "no subcategory asked: any matches";
}

// --- Component devices and the stored device list ----------------------------------------

FUnknown* createSynth(FUnknown*, FComponentDescription*) {
    return static_cast<FObject*>(new TestDevice("Synth"));
}
FUnknown* createOnly(FUnknown*, FComponentDescription*) {
    return static_cast<FObject*>(new TestDevice("Only"));
}
// A valid object of the wrong kind, used to check that creation looks at what a component really
// made.
FUnknown* createNotADevice(FUnknown*, FComponentDescription*) {
    return static_cast<FObject*>(new CmString("not a device"));
}

class ComponentsFixture : public StudioFixture {
protected:
    // The base SetUp comes first, since it installs the component registry that these entries go
    // into.
    void SetUp() override {
        StudioFixture::SetUp();
        static const FUID synthID{0x5E7A0001, 1, 2, 3};
        static const FUID onlyID{0x5E7A0002, 1, 2, 3};
        static const FUID strayID{0x5E7A0003, 1, 2, 3};
        components.registerComponent("Device Class", "Synth", &createSynth, 0, &synthID);
        // The 1 in the flags sets "Only" apart from the other two: the menu allows a single device
        // of it.
        components.registerComponent("Device Class", "Only", &createOnly, 1, &onlyID);
        components.registerComponent("Device Class", "Stray", &createNotADevice, 0, &strayID);
    }
};

using PStudioComponentDevices = ComponentsFixture;
using PStudioSetupStore = ComponentsFixture;

TEST_F(PStudioComponentDevices, InterfaceCreatesOnlyDevices) {
    // Number 1 gives "Synth 2" although this is the first device in the studio, as with
    // addNumberedDevice().
    IDevice2* made = studio->createDeviceByName("Device Class", "Synth", 1, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::u16string(made->getDisplayNameText()), u"Synth 2");
    EXPECT_EQ(studio->createDeviceByName("Device Class", "Stray", 0, 0), nullptr);
    EXPECT_EQ(studio->createDeviceByName(nullptr, "Synth", 0, 0), nullptr);
    EXPECT_EQ(studio->createDeviceByClassID(FUID(), 0, 0), nullptr);
    EXPECT_NE(studio->createDeviceByClassID(FUID{0x5E7A0001, 1, 2, 3}, 0, 1), nullptr);
    // The two "Synth" devices count; the failed creations, including the stray object, left
    // nothing behind.
    EXPECT_EQ(studio->countDevices(), 2);
}

TEST_F(PStudioComponentDevices, TheMenuOffersComponentsAndKeepsOneOfAKind) {
    Held<UMenu> menu(studio->buildDeviceMenu());
    // All three components are offered, "Stray" included: that it makes no device shows only when
    // it is created.
    ASSERT_EQ(menu->countItems(), 3);
    // Finds a tag by title, so the test does not depend on the order of the menu. The fallback
    // 0xFFFFFFFF fails the range check on "Only".
    auto tagOf = [&](const char16* title) {
        for (int32 i = 0; i < menu->countItems(); i++) {
            String text(menu->getItem(i)->getTitle());
            text.widen(0);
            if (std::u16string(text.chars16()) == title)
                return static_cast<uint32>(menu->getItem(i)->getItemTag());
        }
        return 0xFFFFFFFFu;
    };
    uint32 only = tagOf(u"Only");
    uint32 synthTag = tagOf(u"Synth");
    uint32 stray = tagOf(u"Stray");
    // The low bits of a tag pick the component and the high bits the category, so three components
    // in the first category have tags below 3. The tag 1u << 24 at the end sets the category part
    // and finds nothing.
    EXPECT_LT(only, 3u);

    PDevice* first = studio->createDeviceFromMenuTag(only);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getDeviceClass(), std::string("Device Class"));
    // The same tag a second time gives null and an alert, because one "Only" is already in the
    // studio.
    EXPECT_EQ(studio->createDeviceFromMenuTag(only), nullptr);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], u"The Studio can only have one \"Only\"!");

    PDevice* synth = studio->createDeviceFromMenuTag(synthTag);
    PDevice* second = studio->createDeviceFromMenuTag(synthTag);
    ASSERT_TRUE(synth && second);
    EXPECT_EQ(displayNameOf(second), u"Synth 2");
    EXPECT_EQ(studio->createDeviceFromMenuTag(stray), nullptr) << "not a device";
    EXPECT_EQ(studio->createDeviceFromMenuTag(1u << 24), nullptr) << "no such category";
}

TEST_F(PStudioSetupStore, StoresAndRestoresTheDevicesToCreate) {
    // Of the three devices just "Synth" is stored: flag 0x80 and flag 0x200 each keep a device out
    // of the list, hence the count of 1 below.
    add("Synth");
    add("Loader", 0x80);
    add("Numbered", 0x200);
    ASSERT_TRUE(studio->storeSetup());
    CmObject* stored = pool.getObject("Studio", "DeviceList", "PStudioSetup", 0);
    ASSERT_NE(stored, nullptr);
    // This is the object held in the pool, so items added to it are seen by restoreSetup() later
    // on.
    auto* setup = static_cast<PStudioSetup*>(stored);
    ASSERT_EQ(setup->countItems(), 1);
    // One entry whose component makes no device and one that no component answers to; both are
    // passed over and the restore still succeeds.
    setup->addItem(new PStudioSetupItem("Device Class", "Stray"));
    setup->addItem(new PStudioSetupItem("Device Class", "Nothing"));

    studio->removeAllDevices();
    UController::setKeyModifiers(1);
    EXPECT_TRUE(studio->restoreSetup());
    EXPECT_EQ(studio->countDevices(), 0) << "Shift alone holds the stored devices back";

    // With a second modifier held it is no longer Shift alone, so the stored devices are created.
    UController::setKeyModifiers(1 | 2);
    // The studio is started first so that the restore has something to restart; the new device
    // then ends with a single connect.
    studio->detectDevices();
    EXPECT_TRUE(studio->restoreSetup());
    ASSERT_EQ(studio->countDevices(), 1) << "only the component that is a device";
    // The cast holds because createSynth() makes a TestDevice.
    auto* restored = static_cast<TestDevice*>(studio->getDeviceAt(0));
    EXPECT_EQ(restored->connects, 1) << "the restart connected it";
    EXPECT_TRUE(studio->isStarted());
}

// A class that the reader of the test below does not know.
class Vanishing : public CmObject {
    CMCLASS(Vanishing, CmObject)

public:
    static FObject* create() { return new Vanishing; }
    // Writes four bytes that no reader here understands, so a reader has to step over the record
    // as a whole.
    bool save(FArchive& archive) override { return archive.getStream()->writeInt32(0x0BADF00D); }
};
MetaClass Vanishing::metaClass("PVanishing", &Vanishing::create, nullptr, &CmObject::metaClass);

// A setup in the older binary form: a container of names, with records of
// other classes among them.
TEST_F(PStudioSetupStore, ReadsTheBinaryFormAndPassesOverOtherRecords) {
    FMemoryStream stream;
    {
        Held<CmLinkedList> names(new CmLinkedList);
        // The list owns its items, which frees the objects created in the lines below along with
        // it.
        names->setOwnership(CmContainer::kOwns);
        names->add(new CmString("Synth"));
        // Two different cases to pass over: CmArray is a known class but no name, while Vanishing
        // will be unknown to the reader.
        names->add(new CmArray);
        names->add(new Vanishing);
        names->add(new CmString("Drum"));
        FNewArchive archive(&stream, FArchive::kWriting);
        ASSERT_TRUE(names->save(archive));
    }
    // Done after writing and before reading, so the stream names a class the factory can no longer
    // create.
    ClassFactory::instance()->unregisterClass(&Vanishing::metaClass);
    stream.rewind();
    Held<PStudioSetup> setup(new PStudioSetup);
    FNewArchive reader(&stream, FArchive::kReading);
    ASSERT_TRUE(setup->load(reader)) << reader.getError();
    ASSERT_EQ(setup->countItems(), 2);
    EXPECT_EQ(std::string(String(setup->getItem(0)->name).chars8()), "Synth");
    EXPECT_EQ(std::string(String(setup->getItem(1)->name).chars8()), "Drum");
    // The older form holds names alone, so the category is filled in as "Device Class".
    EXPECT_EQ(std::string(String(setup->getItem(1)->category).chars8()), "Device Class");
    // The class factory is shared by the process, so the class is put back.
    ClassFactory::instance()->registerClass(&Vanishing::metaClass);

    // A count larger than the bytes can hold is refused.
    FMemoryStream hostile;
    // A two-byte field, then a count of 1000000 with no bytes behind it. The load has to fail and
    // leave the setup empty.
    hostile.writeInt16(1);
    hostile.writeInt32(1000000);
    hostile.rewind();
    FNewArchive hostileReader(&hostile, FArchive::kReading);
    Held<PStudioSetup> refused(new PStudioSetup);
    EXPECT_FALSE(refused->load(hostileReader));
    EXPECT_EQ(refused->countItems(), 0);
}

TEST_F(PStudioSetupStore, TheAttributeFormKeepsTheItems) {
    PStudioSetup setup;
    setup.addItem(new PStudioSetupItem("Device Class", "Synth"));
    // A category other than "Device Class" shows that this form stores the category itself and
    // does not fill it in.
    setup.addItem(new PStudioSetupItem("Other Class", "Drum"));
    FAttributes tree;
    ASSERT_TRUE(setup.saveAttributes(tree));
    PStudioSetup copy;
    ASSERT_TRUE(copy.loadAttributes(tree));
    ASSERT_EQ(copy.countItems(), 2);
    EXPECT_EQ(std::string(String(copy.getItem(1)->category).chars8()), "Other Class");
    EXPECT_EQ(std::string(String(copy.getItem(1)->name).chars8()), "Drum");
}

// --- Device states ---------------------------------------------------------------------

TEST_F(PStudioStates, BinaryStatesRoundTripAndWaitForAbsentDevices) {
    // Flag 0x100 marks a device whose state is stored. "Failed" has it too, but 0x400 beside it
    // keeps its state out, and "Plain" lacks it, so one state of three is written.
    TestDevice* kept = add("Kept", 0x100);
    kept->state = 11;
    TestDevice* failed = add("Failed", 0x100 | 0x400);
    failed->state = 22;
    add("Plain")->state = 33;

    FMemoryStream stream;
    {
        FNewArchive archive(&stream, FArchive::kWriting);
        ASSERT_TRUE(studio->writeDeviceStates(archive));
    }
    stream.rewind();
    int32 count = 0;
    // The stream begins with the count as a 32-bit number. Reading it moves the position, so the
    // stream is rewound before the studio reads it.
    ASSERT_TRUE(stream.readInt32(count));
    EXPECT_EQ(count, 1) << "only states that are written are counted";

    // A studio without the device: the state waits, and is given to the
    // device when it joins the started studio.
    studio->removeAllDevices();
    stream.rewind();
    {
        FNewArchive archive(&stream, FArchive::kReading);
        ASSERT_TRUE(studio->readDeviceStates(archive));
    }
    ASSERT_EQ(studio->countMissingDeviceData(), 1);
    // Started before the device returns, because the waiting state is handed over as the device
    // joins a started studio.
    studio->detectDevices();
    auto* returning = new TestDevice("Kept");
    ASSERT_TRUE(studio->addDevice(returning, 0x100));
    EXPECT_EQ(returning->state, 11);
    EXPECT_EQ(studio->countMissingDeviceData(), 0);

    // A present device reads its record directly.
    returning->state = 0;
    stream.rewind();
    {
        FNewArchive archive(&stream, FArchive::kReading);
        ASSERT_TRUE(studio->readDeviceStates(archive));
    }
    // The same bytes are read again, and this time the state reaches the device without waiting,
    // as the device is present.
    EXPECT_EQ(returning->state, 11);
}

TEST_F(PStudioStates, AFailedSaveKeepsTheRecordsAfterItReadable) {
    add("Broken", 0x100)->failSave = true;
    add("Kept", 0x100)->state = 4;
    FMemoryStream stream;
    {
        FNewArchive archive(&stream, FArchive::kWriting);
        // The result is false because of "Broken", yet writing goes on with the next device, so
        // "Kept" is stored as well.
        EXPECT_FALSE(studio->writeDeviceStates(archive));
    }
    studio->removeAllDevices();
    stream.rewind();
    FNewArchive archive(&stream, FArchive::kReading);
    ASSERT_TRUE(studio->readDeviceStates(archive));
    ASSERT_EQ(studio->countMissingDeviceData(), 1) << "the failed device's record is empty";
    // The waiting record carries the device's name, by which a returning device is matched.
    auto* record = static_cast<PMissingDeviceData*>(studio->getMissingDeviceData().at(0));
    EXPECT_EQ(std::string(String(record->getName()).chars8()), "Kept");
}

TEST_F(PStudioStates, HostileBinaryStatesAreRefused) {
    // Numbers are stored with the high byte first. The second row claims 2147483647 states with
    // four bytes left, and the third claims -2. The fourth has one state with the name "A" and a
    // block of 0x7F000000 bytes where four follow. The fifth announces a name of nine bytes where
    // eight are left.
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
    } cases[] = {
        {"no count", {0, 0}},
        {"count beyond the bytes", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFE}},
        {"block larger than the rest", {0, 0, 0, 1, 0, 0, 0, 2, 'A', 0, 0x7F, 0, 0, 0, 1, 2, 3, 4}},
        {"name cut short", {0, 0, 0, 1, 0, 0, 0, 9, 'A', 'B', 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        FMemoryStream stream;
        stream.writeRaw(c.bytes.data(), static_cast<int64>(c.bytes.size()));
        stream.rewind();
        FNewArchive archive(&stream, FArchive::kReading);
        EXPECT_FALSE(studio->readDeviceStates(archive)) << c.what;
        // A refused stream must not leave part of its records waiting.
        EXPECT_EQ(studio->countMissingDeviceData(), 0) << c.what;
    }
}

TEST_F(PStudioStates, AttributeStatesLoadPresentDevicesAndKeepTheOthers) {
    TestDevice* kept = add("Kept", 0x100);
    kept->state = 5;
    FAttributes tree;
    ASSERT_TRUE(studio->saveDeviceStates(tree));
    EXPECT_EQ(tree.getListCount("StoredDevices"), 1);
    // The same device named twice: the second stands for an absent one.
    tree.appendString8("StoredDevices", "Kept");

    // Set to 0 so that the 5 checked below can come only from the tree.
    kept->state = 0;
    ASSERT_TRUE(studio->loadDeviceStates(tree));
    EXPECT_EQ(kept->state, 5);
    EXPECT_EQ(studio->countMissingDeviceData(), 1);

    // The device now refuses its own entry, so the load reports failure. The second entry waits as
    // before and joins the one already there, making 2.
    kept->failLoad = true;
    EXPECT_FALSE(studio->loadDeviceStates(tree));
    EXPECT_EQ(studio->countMissingDeviceData(), 2) << "waiting states stay";

    // Waiting trees are saved again, and dropped before a binary write.
    FAttributes again;
    ASSERT_TRUE(studio->saveDeviceStates(again));
    // One entry from the present device and two waiting ones make 3.
    EXPECT_EQ(again.getListCount("StoredDevices"), 3);
    FMemoryStream stream;
    FNewArchive archive(&stream, FArchive::kWriting);
    kept->failLoad = false;
    ASSERT_TRUE(studio->writeDeviceStates(archive));
    EXPECT_EQ(studio->countMissingDeviceData(), 0);

    EXPECT_TRUE(studio->resetDeviceStates());
    // The studio was never started in this test, so this one portsConnected() call does not stem
    // from a start.
    EXPECT_EQ(kept->hooks, 1);
}

// --- Fuzz seeds ------------------------------------------------------------------------

// The seeds of the fuzz targets of the stored studio (fuzz/corpus/studiostates/
// and fuzz/corpus/studiosetup/), written by the studio's own writers. With
// KESTROVAN_FUZZ_SEEDS naming a folder they are copied there:
//
//     KESTROVAN_FUZZ_SEEDS=fuzz/corpus build/tests/devices_tests
//     --gtest_filter='PStudioStates.WritesTheFuzzSeeds'
TEST_F(PStudioStates, WritesTheFuzzSeeds) {
    // Both devices are written, so the seed holds two states, one of which finds its device when
    // read back.
    add("Kept", 0x100)->state = 7;
    add("Absent", 0x100)->state = 9;
    FMemoryStream states;
    {
        FNewArchive archive(&states, FArchive::kWriting);
        ASSERT_TRUE(studio->writeDeviceStates(archive));
    }
    // Read back without "Absent": its state waits.
    studio->removeDevice(static_cast<PDevice*>(studio->findDevice("Absent")));
    states.rewind();
    {
        FNewArchive archive(&states, FArchive::kReading);
        ASSERT_TRUE(studio->readDeviceStates(archive));
    }
    EXPECT_EQ(studio->countMissingDeviceData(), 1);

    // The second seed is a list of names in the older binary form, with a CmArray between them as
    // a record to pass over.
    FMemoryStream setup;
    {
        Held<CmLinkedList> names(new CmLinkedList);
        names->setOwnership(CmContainer::kOwns);
        names->add(new CmString("Synth"));
        names->add(new CmArray);
        names->add(new CmString("Drum"));
        FNewArchive archive(&setup, FArchive::kWriting);
        ASSERT_TRUE(names->save(archive));
    }

    // Without the variable no file is written and the test still checks the round trip of the
    // states.
    if (const char* folder = std::getenv("KESTROVAN_FUZZ_SEEDS")) {
        // Each pair ties a target's folder name to its stream. The folder is created if needed,
        // and an earlier "written" file in it is replaced.
        for (auto [target, stream] :
             {std::pair<const char*, FMemoryStream*>{"studiostates", &states},
              {"studiosetup", &setup}}) {
            std::filesystem::path dir = std::filesystem::path(folder) / target;
            std::filesystem::create_directories(dir);
            std::ofstream file(dir / "written", std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(stream->getData()),
                       static_cast<std::streamsize>(stream->getSize()));
            EXPECT_TRUE(file.good()) << target;
        }
    }
}

}  // namespace
