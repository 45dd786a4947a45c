// The port setup file "Port Setup", the stored port descriptors and the port
// lists in the defaults. Every test works in a fresh preferences folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "components/fmessenger.h"
#include "containers/cmarray.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "devices/pdevice.h"
#include "devices/pportdescriptor.h"
#include "devices/pportidmapping.h"
#include "devices/pportregistry.h"
#include "storage/fdefaults.h"
#include "storage/fxmlarchive.h"
#include "support/applicationfolders.h"
#include "support/recordedalerts.h"
#include "support/recordingportregistry.h"
#include "support/testports.h"
#include "support/unprivilegeduser.h"

using namespace Kestrovan;
using KestrovanTest::RecordingPortRegistry;
using KestrovanTest::TestPort;

namespace {

// A registry whose settings list a test may fill directly.
class SetupRegistry : public RecordingPortRegistry {
public:
    void addSettingsTree(FAttributes* tree) { settings.add(tree); }
    int32 countSettings() const { return settings.getCount(); }
};

// An object that cannot be written.
class Unwritable : public CmObject {
public:
    bool saveAttributes(FAttributes&) override { return false; }
};

class PortSetupFixture : public KestrovanTest::ApplicationFolders {
protected:
    void SetUp() override {
        ApplicationFolders::SetUp();
        KestrovanTest::recordAlerts();
    }
    void TearDown() override {
        KestrovanTest::restoreAlertBox();
        // Saving tells the file system's listeners through the messenger.
        while (FMessenger::instance()->hasPosted(nullptr, nullptr))
            FMessenger::instance()->dispatchPosted();
        ApplicationFolders::TearDown();
    }
    std::string setupFile() const { return "prefs/Port Setup.xml"; }
    bool setupExists() const { return temporary.exists(setupFile()); }
    std::string setupText() const { return temporary.read(setupFile()); }

    SetupRegistry registry;
    Held<PDevice> system{new PDevice("MIDI System", nullptr)};
    Held<PDevice> synth{new PDevice("Synth", nullptr)};
};

using PPortSetupFile = PortSetupFixture;
using PPortSetupData = PortSetupFixture;

}  // namespace

TEST_F(PPortSetupFile, SystemPortSettingsAndMappingsSurviveARun) {
    TestPort port(system.get(), "Port 1", false, "midi", "system");
    TestPort other(synth.get(), "Out", false, "midi", "virtual");
    registry.registerPort(&port);
    registry.registerPort(&other);
    port.setUserNameText8("Keyboard");
    port.setVisible(false);
    other.setUserNameText8("Not stored");
    EXPECT_TRUE(registry.addMapping(PPortID("I|Gone|A"), PPortID("I|MIDI System|Port 1")));
    EXPECT_FALSE(registry.addMapping(PPortID("I|Gone|A"), PPortID("I|MIDI System|Port 1")));
    EXPECT_TRUE(registry.addMapping(PPortID("I|Gone|A"), PPortID("I|Synth|Out")));
    ASSERT_TRUE(registry.saveSetup());
    ASSERT_TRUE(setupExists());
    EXPECT_NE(setupText().find("PortSetup"), std::string::npos);
    EXPECT_EQ(setupText().find("Not stored"), std::string::npos);
    registry.unregisterPort(&port);
    registry.unregisterPort(&other);

    // The next run: the system port comes back with its name and state; a
    // port of another sub-type with the same ID does not take them.
    SetupRegistry next;
    ASSERT_EQ(next.loadSetup(), PPortRegistry::kSetupLoaded);
    ASSERT_EQ(next.countMappings(), 2);
    EXPECT_STREQ(next.getMapping(1)->getDestID().chars8(), "I|Synth|Out");
    TestPort again(system.get(), "Port 1", false, "midi", "system");
    next.registerPort(&again);
    EXPECT_STREQ(String(again.getUserName()).chars8(), "Keyboard");
    EXPECT_FALSE(again.isVisible());
    next.unregisterPort(&again);
    TestPort impostor(system.get(), "Port 1", false, "midi", "virtual");
    next.registerPort(&impostor);
    EXPECT_TRUE(impostor.getUserName().isEmpty());
    EXPECT_TRUE(impostor.isVisible());
    next.unregisterPort(&impostor);
}

TEST_F(PPortSetupFile, AbsentPortsKeepTheirSettingsAndAnEmptySetupDeletesTheFile) {
    {
        TestPort port(system.get(), "Absent", false, "midi", "system");
        registry.registerPort(&port);
        port.setUserNameText8("Kept");
        registry.unregisterPort(&port);  // its settings are stored
    }
    ASSERT_TRUE(registry.saveSetup());
    SetupRegistry next;
    ASSERT_EQ(next.loadSetup(), PPortRegistry::kSetupLoaded);
    ASSERT_TRUE(next.saveSetup());  // the absent port's tree is written back
    EXPECT_NE(setupText().find("Kept"), std::string::npos);

    // A registry that never read the file leaves it, having nothing to keep.
    SetupRegistry never;
    ASSERT_TRUE(never.saveSetup());
    EXPECT_NE(setupText().find("Kept"), std::string::npos);

    // One that read it and now keeps nothing (a port with an unchanged name
    // and visible stores an "ID" only) removes it.
    SetupRegistry empty;
    ASSERT_EQ(empty.loadSetup(), PPortRegistry::kSetupLoaded);
    Held<FAttributes> nothing(new FAttributes);
    empty.applySetup(*nothing);
    ASSERT_TRUE(empty.saveSetup());
    EXPECT_FALSE(setupExists());
    EXPECT_EQ(empty.loadSetup(), PPortRegistry::kSetupMissing);
}

// A file the registry could not read at start is never lost at quit: with
// no port present nothing is stored and it stays where it is; with
// something to store it is kept as "Port Setup.damaged" first. Each way of
// being unreadable, the last for a user whom the file's mode keeps out.
TEST_F(PPortSetupFile, AFileThatCouldNotBeReadIsNeverLostAtQuit) {
    registry.addMapping(PPortID("I|A|1"), PPortID("I|B|1"));
    ASSERT_TRUE(registry.saveSetup());
    const std::string whole = setupText();
    const struct {
        const char* what;
        std::string stored;
        bool unreadable;
    } cases[] = {
        {"cut", whole.substr(0, whole.size() / 2), false},
        {"empty", "", false},
        {"garbage", "\x01\xff garbage <<<", false},
        {"one damaged byte",
         whole.substr(0, whole.find("<list") - 1) + "a" + whole.substr(whole.find("<list")), false},
        {"unreadable", whole, true},
    };
    for (const auto& one : cases) {
        for (bool storing : {false, true}) {
            SCOPED_TRACE(std::string(one.what) + (storing ? ", storing" : ", nothing to store"));
            std::remove((temporary / "prefs/Port Setup.damaged").c_str());
            ASSERT_TRUE(temporary.write(setupFile(), one.stored));
            KestrovanTest::gAlerts8.clear();
            auto quit = [&, storing] {
                SetupRegistry run;
                EXPECT_EQ(run.loadSetup(), PPortRegistry::kSetupDamaged);
                // Told as it is refused (once for each new refusal), naming
                // the file.
                EXPECT_LE(KestrovanTest::gAlerts8.size(), 1u);
                for (const std::string& alert : KestrovanTest::gAlerts8)
                    EXPECT_NE(alert.find("\"" + temporary / setupFile() + "\" could not be read"),
                              std::string::npos)
                        << alert;
                if (storing)
                    run.addMapping(PPortID("I|C|1"), PPortID("I|D|1"));
                EXPECT_TRUE(run.saveSetup());
            };
            if (one.unreadable) {
                ASSERT_EQ(0, chmod((temporary / setupFile()).c_str(), 0));
                EXPECT_TRUE(KestrovanTest::runAsUnprivilegedUser(temporary.path(), quit));
                chmod((temporary / setupFile()).c_str(), 0600);
                chmod((temporary / "prefs/Port Setup.damaged").c_str(), 0600);
            } else {
                quit();
            }
            if (storing) {
                EXPECT_EQ(one.stored, temporary.read("prefs/Port Setup.damaged"));
                EXPECT_NE(setupText().find("I|C|1"), std::string::npos);
            } else {
                EXPECT_EQ(one.stored, setupText());
                EXPECT_FALSE(temporary.exists("prefs/Port Setup.damaged"));
            }
        }
    }
}

// A setup that now keeps nothing removes the file it read; when the system
// refuses the removal, the file stays and the user is told as of any failed
// save at quit, naming the file and the reason.
TEST_F(PPortSetupFile, ARefusedRemovalIsToldAsAFailedSave) {
    registry.addMapping(PPortID("I|A|1"), PPortID("I|B|1"));
    ASSERT_TRUE(registry.saveSetup());
    const std::string whole = setupText();
    ASSERT_EQ(0, chmod((temporary / "prefs").c_str(), 0500));
    EXPECT_TRUE(KestrovanTest::runAsUnprivilegedUser(temporary.path(), [&] {
        SetupRegistry empty;
        ASSERT_EQ(empty.loadSetup(), PPortRegistry::kSetupLoaded);
        Held<FAttributes> nothing(new FAttributes);
        empty.applySetup(*nothing);
        KestrovanTest::gAlerts8.clear();
        {
            FXmlArchive::FailedSaves told;
            EXPECT_FALSE(empty.saveSetup());
        }
        ASSERT_EQ(1u, KestrovanTest::gAlerts8.size());
        EXPECT_NE(KestrovanTest::gAlerts8[0].find("\"" + temporary / setupFile() +
                                                  "\" could not be saved (Permission denied)"),
                  std::string::npos)
            << KestrovanTest::gAlerts8[0];
    }));
    chmod((temporary / "prefs").c_str(), 0700);
    EXPECT_EQ(whole, setupText());
}

TEST_F(PPortSetupFile, BrokenItemsAreSkippedOrEndTheirList) {
    ASSERT_TRUE(temporary.makeFolder("prefs"));
    // Written by our own writer; the second mapping has no "DestID".
    Held<FAttributes> tree(new FAttributes);
    auto* first = new FAttributes;
    first->setString8("ID", "I|MIDI System|A", true);
    first->setString8("UserName", "First", true);
    tree->appendSubAttributes("Settings", first);
    for (const char* dest : {"O|X|1", static_cast<const char*>(nullptr), "O|X|3"}) {
        auto* mapping = new FAttributes;
        mapping->setString8("SourceID", "O|Y|1", true);
        if (dest)
            mapping->setString8("DestID", dest, true);
        tree->appendSubAttributes("Mappings", mapping);
    }
    ASSERT_TRUE(FXmlArchive::saveFile(String(u"Port Setup"), "PortSetup", tree.get(), false));

    ASSERT_EQ(registry.loadSetup(), PPortRegistry::kSetupLoaded);
    EXPECT_EQ(registry.countSettings(), 1);
    ASSERT_EQ(registry.countMappings(), 2);
    EXPECT_STREQ(registry.getMapping(1)->getDestID().chars8(), "O|X|3");
}

TEST_F(PPortSetupFile, DamagedFileChangesNothingAndIsReported) {
    registry.addMapping(PPortID("I|A|1"), PPortID("I|B|1"));
    ASSERT_TRUE(registry.saveSetup());
    std::string whole = setupText();
    // Cut off in the middle: the file cannot be read whole.
    ASSERT_TRUE(temporary.write(setupFile(), whole.substr(0, whole.size() / 2)));
    registry.addMapping(PPortID("I|C|1"), PPortID("I|D|1"));
    EXPECT_EQ(registry.loadSetup(), PPortRegistry::kSetupDamaged);
    EXPECT_EQ(registry.countMappings(), 2);
}

TEST_F(PPortSetupFile, FailedWriteLeavesTheOldFile) {
    registry.addMapping(PPortID("I|A|1"), PPortID("I|B|1"));
    ASSERT_TRUE(registry.saveSetup());
    std::string old = setupText();
    auto* broken = new FAttributes;
    broken->setString8("ID", "I|MIDI System|Odd", true);
    broken->setObject("Odd", new Unwritable, FAttributes::kOwn);
    registry.addSettingsTree(broken);
    EXPECT_FALSE(registry.saveSetup());
    EXPECT_EQ(setupText(), old);
    EXPECT_FALSE(temporary.exists("prefs/Port Setup_old.xml"));
}

TEST_F(PPortSetupFile, DefaultsSaveWritesTheSetupFirst) {
    registry.addMapping(PPortID("I|A|1"), PPortID("I|B|1"));
    FDefaultPool pool;
    FDefaultPool* installed = FDefaultPool::instance();
    FDefaultPool::setInstance(&pool);
    ASSERT_TRUE(pool.applyLoadedData());
    EXPECT_TRUE(pool.save(true));
    FDefaultPool::setInstance(installed);
    EXPECT_TRUE(setupExists());
    EXPECT_TRUE(PPortRegistry::loadPortSetupProcedure(nullptr));
}

TEST_F(PPortSetupData, DescriptorsOfConnectedPortsRoundTripUpToABrokenItem) {
    TestPort out(synth.get(), "Out", false, "midi");
    TestPort in(system.get(), "In", true, "midi", "system");
    TestPort merged(synth.get(), "Merged", false, "midi", "merged");
    TestPort idle(synth.get(), "Idle", false, "midi");
    for (PPort* port : {static_cast<PPort*>(&out), static_cast<PPort*>(&in),
                        static_cast<PPort*>(&merged), static_cast<PPort*>(&idle)})
        registry.registerPort(port);
    out.connect(&in);
    merged.connect(&in);
    Held<FAttributes> stored(new FAttributes);
    ASSERT_TRUE(registry.storePortDescriptors(*stored));
    ASSERT_EQ(stored->getListCount("PortDescriptors"), 2);  // out and in

    registry.loadPortDescriptors(*stored);
    ASSERT_NE(registry.getDescriptors(), nullptr);
    EXPECT_EQ(registry.getDescriptors()->getCount(), 2);
    EXPECT_STREQ(registry.getDescriptors()->at(1)->getSubType().chars8(), "system");

    // A second item without "ID" leaves exactly the first.
    Held<FAttributes> broken(new FAttributes);
    auto* good = new FAttributes;
    good->setString8("ID", "I|Synth|Out", true);
    broken->appendSubAttributes("PortDescriptors", good);
    auto* bad = new FAttributes;
    bad->setString8("Type", "midi", true);
    broken->appendSubAttributes("PortDescriptors", bad);
    auto* late = new FAttributes;
    late->setString8("ID", "I|Synth|Late", true);
    broken->appendSubAttributes("PortDescriptors", late);
    registry.loadPortDescriptors(*broken);
    ASSERT_EQ(registry.getDescriptors()->getCount(), 1);
    registry.clearPortDescriptors();
    EXPECT_EQ(registry.getDescriptors(), nullptr);

    // A stored descriptor of a missing port: matched among the present
    // ports, or stood in for by an alias port.
    registry.loadPortDescriptors(*stored);
    out.disconnectAll();
    merged.disconnectAll();
    registry.unregisterPort(&in);
    EXPECT_EQ(registry.resolveMissingPort(PPortID("I|Nowhere|X"), false), nullptr);
    PPort* alias = registry.resolveMissingPort(PPortID("O|MIDI System|In"), false);
    ASSERT_NE(alias, nullptr);
    EXPECT_TRUE(alias->isSubType("alias"));
    EXPECT_TRUE(registry.removeAliasPort(alias));
    for (PPort* port :
         {static_cast<PPort*>(&out), static_cast<PPort*>(&merged), static_cast<PPort*>(&idle)})
        registry.unregisterPort(port);
}

TEST_F(PPortSetupData, PortListsKeepOnlyPresentVisiblePorts) {
    FDefaultPool pool;
    FDefaultPool* installed = FDefaultPool::instance();
    FDefaultPool::setInstance(&pool);
    TestPort a(synth.get(), "A", false);
    TestPort b(synth.get(), "B", false);
    TestPort c(synth.get(), "C", false);
    for (PPort* port : {static_cast<PPort*>(&a), static_cast<PPort*>(&b), static_cast<PPort*>(&c)})
        registry.registerPort(port);
    CmArray chosen(0, 10);
    chosen.setOwnership(CmContainer::kPointsOnly);
    chosen.add(&a);
    chosen.add(&b);
    chosen.add(&c);
    registry.storePortList(&chosen, "Chooser", "Ports");

    b.setVisible(false);
    registry.unregisterPort(&c);
    CmArray restored(0, 10);
    restored.setOwnership(CmContainer::kPointsOnly);
    EXPECT_TRUE(registry.restorePortList(&restored, "Chooser", "Ports"));
    ASSERT_EQ(restored.getCount(), 1);
    EXPECT_EQ(restored.at(0), &a);

    // The older form: pairs of device and port names, letter "O" (ports
    // with the input flag).
    TestPort in(synth.get(), "In", true);
    registry.registerPort(&in);
    auto* pairs = new CmArray(0, 10);
    pairs->setOwnership(CmContainer::kOwns);
    pairs->add(new CmString("Synth"));
    pairs->add(new CmString("In"));
    pairs->add(new CmString("Synth"));
    pool.setObject("Chooser", "Old", pairs, 0);
    CmArray old(0, 10);
    old.setOwnership(CmContainer::kPointsOnly);
    EXPECT_TRUE(registry.restorePortList(&old, "Chooser", "Old"));
    EXPECT_EQ(old.getCount(), 1);

    registry.unregisterPort(&a);
    registry.unregisterPort(&b);
    CmArray none(0, 10);
    none.setOwnership(CmContainer::kPointsOnly);
    EXPECT_FALSE(registry.restorePortList(&none, "Chooser", "Missing"));
    registry.unregisterPort(&in);
    FDefaultPool::setInstance(installed);
}

// The seeds of the fuzz target of the port setup file (fuzz/corpus/portsetup/),
// written by the registry itself. With KESTROVAN_FUZZ_SEEDS naming a folder
// they are copied there:
//
//     KESTROVAN_FUZZ_SEEDS=fuzz/corpus build/tests/devices_tests
//     --gtest_filter='PPortSetupFile.WritesTheFuzzSeeds'
TEST_F(PPortSetupFile, WritesTheFuzzSeeds) {
    TestPort port(system.get(), "Port 1", false, "midi", "system");
    registry.registerPort(&port);
    port.setUserNameText8("Keyboard");
    port.setVisible(false);
    registry.addMapping(PPortID("I|Gone|A"), PPortID("I|MIDI System|Port 1"));
    ASSERT_TRUE(registry.saveSetup());
    std::string full = setupText();
    registry.unregisterPort(&port);

    // The stored descriptors, in a document of the same root.
    TestPort out(synth.get(), "Out", false);
    TestPort in(system.get(), "In", true, "midi", "system");
    registry.registerPort(&out);
    registry.registerPort(&in);
    out.connect(&in);
    Held<FAttributes> stored(new FAttributes);
    registry.storePortDescriptors(*stored);
    ASSERT_TRUE(FXmlArchive::saveFile(String(u"Descriptors"), "PortSetup", stored.get(), false));
    std::string descriptors = temporary.read("prefs/Descriptors.xml");
    out.disconnectAll();
    registry.unregisterPort(&out);
    registry.unregisterPort(&in);

    SetupRegistry next;
    ASSERT_EQ(next.loadSetup(), PPortRegistry::kSetupLoaded);
    EXPECT_EQ(next.countMappings(), 1);

    if (const char* folder = std::getenv("KESTROVAN_FUZZ_SEEDS")) {
        std::string dir = std::string(folder) + "/portsetup";
        std::filesystem::create_directories(dir);
        for (auto [name, text] : {std::pair<const char*, std::string*>{"setup.xml", &full},
                                  {"descriptors.xml", &descriptors}}) {
            std::ofstream file(dir + "/" + name, std::ios::binary | std::ios::trunc);
            file << *text;
            EXPECT_TRUE(file.good()) << name;
        }
    }
}
