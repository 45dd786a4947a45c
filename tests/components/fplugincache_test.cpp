/*
 * Checks how the component registry caches plug-in classes. The first scan loads a module and
 * writes its factory and class data into a defaults group; a later scan restores the classes from
 * there without loading. Each run uses a fresh FComponentRegistry, while the fixture's pool
 * carries the cache from one to the next. The tests steer the path taken by editing that pool or
 * by setting TESTPLUGIN_ variables before the module is used, and a hook shared by the whole
 * process tells loaded classes from restored ones. The last test turns the same data into fuzz
 * seeds.
 */
#include <gtest/gtest.h>

#include "base/fobject.h"
#include "componentfixture.h"
#include "components/fcomponentregistry.h"
#include "components/fmodulebase.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/cmuid.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fxmlarchive.h"
#include "support/fixedtranslator.h"
#include "support/fuzzseedfile.h"
#include "support/recordingapplicationhooks.h"

using namespace Kestrovan;
using KestrovanTest::kWideFirst;
using KestrovanTest::PluginFolderTest;

namespace {

// In the cache an ID is its four numbers as eight hex digits each, so this one reads 7E570001
// 00000001 00000000 00000002 without the spaces.
constexpr FUID kWideSecond{0x7E570001, 1, 0, 2};
constexpr FUID kBasicFirst{0x7E570001, 2, 0, 1};
const char* const kGroup = "Components/widefactory";

// Counts what the registries of the process tell their init hooks.
struct CountingHook : IPluginInitHook {
    void classRestored(FModule*, const ModuleClassRecordWide*, int32, FDefaults*) override {
        restored++;
    }
    void classLoaded(FModule*, const ModuleClassRecordWide*, int32, FDefaults*) override {
        loaded++;
    }
    int restored = 0;
    int loaded = 0;
};

// Made and registered on first use, then kept for good. Registering one per test would leave
// earlier hooks in the list, with no object to go with them once a test had ended.
CountingHook& hook() {
    static CountingHook* counting = [] {
        auto* made = new CountingHook;
        FComponentRegistry::addPluginInitHook(made);
        return made;
    }();
    return *counting;
}

class PluginCacheTest : public PluginFolderTest {
protected:
    void SetUp() override {
        PluginFolderTest::SetUp();
        // The hook outlives the tests, so its counts start again from zero for the tests that read
        // them directly.
        hook().restored = hook().loaded = 0;
    }
    void TearDown() override {
        // Wrappers are registered for the process and not for a registry, so one left here would
        // also wrap the instances of the next test.
        FPluginWrapper::removeAll();
        PluginFolderTest::TearDown();
    }
    // One run of the program: a fresh registry scans the folder.
    void run(int expectedLoads, int expectedRestores) {
        // Compares differences, so a test can call run several times. The numbers count classes
        // and not modules: widefactory alone accounts for 2. The registry ends with the call, and
        // just the pool is left for the next run.
        int loads = hook().loaded, restores = hook().restored;
        FComponentRegistry registry;
        registry.scanOnce();
        EXPECT_EQ(hook().loaded - loads, expectedLoads);
        EXPECT_EQ(hook().restored - restores, expectedRestores);
    }
    std::u16string cached(const char* key) { return pool.text(kGroup, key); }
};

}  // namespace

TEST_F(PluginCacheTest, RecordsTheFactoryAndItsClasses) {
    install("widefactory");
    run(2, 0);
    EXPECT_EQ(cached("Vendor"), u"Factory Vendor");
    EXPECT_EQ(cached("Url"), u"https://factory.example");
    EXPECT_EQ(cached("Flags"), u"16");
    EXPECT_EQ(cached("NumClasses"), u"2");
    EXPECT_EQ(cached("Class 00 - CID"), u"7E57000100000001000000000000000" u"1");
    EXPECT_EQ(cached("Class 01 - Name"), u"Second");
    EXPECT_EQ(cached("Class 01 - Cardinality"), u"4");
    EXPECT_EQ(cached("Class 01 - Category"), u"Test Plugin");
    // These entries must be stored as integers. That text is accepted as well when reading is the
    // subject of the next test.
    for (const char* key : {"Flags", "NumClasses", "Class 01 - Cardinality", "LastModified"})
        EXPECT_TRUE(pool.holdsInteger(kGroup, key)) << key;
    // Nothing has changed since the first run, so both classes come from the cache and none from
    // the module.
    run(0, 2);
}

TEST_F(PluginCacheTest, NumbersKeptAsTextByEarlierRunsAreStillRead) {
    install("widefactory");
    run(2, 0);
    FDefaults& group = pool.groups[kGroup];
    for (const char* key : {"Flags", "NumClasses", "LastModified", "Class 00 - Cardinality",
                            "Class 01 - Cardinality", "Class 00 - ClassFlags"}) {
        // The text is taken before the key is removed; afterwards the entry exists in its text
        // form alone. LastModified is among the keys, so the check whether the cache is current
        // has to cope with text too.
        std::u16string text = pool.text(kGroup, key);
        group.removeKey(key);
        group.setText(key, text.c_str());
    }
    run(0, 2);
}

TEST_F(PluginCacheTest, AModuleOutsideTheCacheIsLoadedAtEveryStart) {
    // 17 is the usual 16 with the lowest bit added. With it the module is recorded with a class
    // count of -1 and no class entries, so the next run has nothing to restore and loads again.
    setenv("TESTPLUGIN_FLAGS", "17", 1);
    install("widefactory");
    run(2, 0);
    EXPECT_EQ(cached("NumClasses"), u"-1");
    EXPECT_EQ(cached("Class 00 - CID"), u"");
    run(2, 0);
}

TEST_F(PluginCacheTest, TheCategoryCheckRefusesModulesUntilTheirCategoryIsAccepted) {
    // Without the usual 16, the module's category is checked against acceptedCategories. The list
    // is empty at first, so both the classes and the module are turned away.
    setenv("TESTPLUGIN_FLAGS", "0", 1);
    std::string bundle = install("widefactory");
    FComponentRegistry registry;
    // No scanOnce is needed before this: asking for the count makes the registry scan the folder.
    EXPECT_EQ(registry.countComponents("Test Plugin"), 0);
    EXPECT_EQ(registry.countModules(), 0);
    // A refused module is not marked as failed: it may come in later.
    registry.acceptedCategories.push_back("Test Plugin");
    FNPath path(FPath::kPackage);
    path.setFromPosixPath(bundle.c_str());
    // The same registry takes the same path now, unlike a module that failed to load, which
    // AModuleThatFailedIsNotLoadedAgainInTheRun shows to be refused for the rest of the run.
    EXPECT_TRUE(registry.addModulePath(path));
    EXPECT_EQ(registry.countComponents("Test Plugin"), 2);
}

TEST_F(PluginCacheTest, AClassRegisteredAlreadyIsSkippedAndLeavesTheCacheUnusable) {
    install("widefactory");
    {
        FComponentRegistry registry;
        // Takes the ID of the module's first class before the scan. The module's own class is then
        // skipped, so the 2 counted below are Resident and Second.
        registry.registerComponent("Test Plugin", "Resident", nullptr, 1, &kWideFirst);
        EXPECT_EQ(registry.countComponents("Test Plugin"), 2);
        EXPECT_EQ(std::string(registry.getComponentNameByID(kWideFirst)), "Resident");
    }
    // The skipped class leaves a gap at number 00 while 01 is written. The next run finds the
    // record incomplete and loads the module, and as that registry has no Resident, both classes
    // register.
    EXPECT_EQ(cached("Class 00 - CID"), u"");
    EXPECT_NE(cached("Class 01 - CID"), u"");
    run(2, 0);
}

TEST_F(PluginCacheTest, CachedTextsAreCutToTheirFields) {
    install("widefactory");
    run(2, 0);
    // Longer than the fields can hold. One place goes to the terminator, so 40 characters are cut
    // to 31 here and the 100 of the name to 63.
    pool.groups[kGroup].setText("Class 00 - Category", std::u16string(40, u'c').c_str());
    pool.groups[kGroup].setText("Class 00 - Name", std::u16string(100, u'n').c_str());
    FComponentRegistry registry;
    FComponentDescription* description = registry.findComponentByID(kWideFirst);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->getCategory(), std::string(31, 'c'));
    EXPECT_EQ(description->getName(), std::u16string(63, u'n'));
    // The description came from the cache, so the cut was made on the restoring path and not by
    // the module.
    EXPECT_FALSE(registry.getModule(0)->isLoaded());
}

TEST_F(PluginCacheTest, AMalformedCacheIsReplacedByLoading) {
    install("widefactory");
    run(2, 0);
    // One bad entry spoils the whole record: class 00 is still intact, yet no restored class is
    // reported, and the load writes a proper ID back.
    pool.groups[kGroup].setText("Class 01 - CID", u"not hex");
    run(2, 0);
    EXPECT_EQ(cached("Class 01 - CID"), u"7E57000100000001000000000000000" u"2");
}

TEST_F(PluginCacheTest, AModuleThatFailedIsNotLoadedAgainInTheRun) {
    setenv("TESTPLUGIN_REFUSE", "1", 1);
    std::string bundle = install("widefactory");
    FComponentRegistry registry;
    EXPECT_EQ(registry.scanOnce(), 0);
    // The module would load now, but the registry remembers the failure for this path. The hook
    // count of 0 shows that no second attempt got as far as a class.
    unsetenv("TESTPLUGIN_REFUSE");
    FNPath path(FPath::kPackage);
    path.setFromPosixPath(bundle.c_str());
    EXPECT_FALSE(registry.addModulePath(path));
    EXPECT_EQ(hook().loaded, 0);
}

TEST_F(PluginCacheTest, ABasicFactoryLendsItsVendorToItsClasses) {
    install("basicfactory");
    FComponentRegistry registry;
    auto* description =
        static_cast<FPluginComponent*>(registry.findComponentByID(kBasicFirst));
    ASSERT_NE(description, nullptr);
    // The basic class records bring no vendor, so this text comes from the factory record, as do
    // the address and the mail below. What the factory cannot supply either, such as
    // sub-categories and version, stays empty.
    EXPECT_EQ(description->getVendor(), u"Factory Vendor");
    EXPECT_EQ(description->getUrl(), u"https://factory.example");
    EXPECT_EQ(description->getEmail(), u"factory@example.org");
    EXPECT_EQ(description->subCategories, "");
    EXPECT_EQ(description->version, u"");
    EXPECT_EQ(description->classFlags, 0u);
    EXPECT_EQ(description->getName(), u"First");
    EXPECT_EQ(description->getCardinality(), 1);
    EXPECT_EQ(registry.getComponentCardinality("Test Plugin", 1),
              FComponentDescription::kUnlimited);
    EXPECT_EQ(description->getFileName(), u"basicfactory.bundle");
}

TEST_F(PluginCacheTest, UnterminatedRecordTextsAreCutAtTheirFields) {
    // Makes the modules fill their text fields without a terminator. Reading has to stop at the
    // end of the field, or the sizes below would exceed 31 and 63.
    setenv("TESTPLUGIN_NOISY", "1", 1);
    install("widefactory");
    install("basicfactory");
    FComponentRegistry registry;
    registry.scanOnce();
    // Two classes from each of the two modules.
    ASSERT_EQ(registry.countDescriptions(), 4);
    for (int32 i = 0; i < registry.countDescriptions(); i++) {
        auto* description = static_cast<FPluginComponent*>(registry.getDescription(i));
        EXPECT_EQ(description->getCategory().size(), 31u);
        EXPECT_EQ(description->getName().size(), 63u);
        EXPECT_LE(description->getVendor().size(), 63u);
    }
}

TEST_F(PluginCacheTest, PlainInstancesCountAsUsesUntilTheyAreGivenBack) {
    install("widefactory");
    FComponentRegistry registry;
    void* answer = nullptr;
    registry.getInterface(IComponentFactory::iid, &answer);
    auto* factory = static_cast<IComponentFactory*>(answer);
    // The class is named "Second"; the lookup by name ignores case.
    FUnknown* object = factory->createInstance("Test Plugin", "second");
    ASSERT_NE(object, nullptr);
    FModuleBase* module = registry.getModule(0);
    auto* description = static_cast<FPluginComponent*>(registry.findComponentByID(kWideSecond));
    EXPECT_EQ(description->countInstances(), 1);
    EXPECT_EQ(module->getUseCount(), 1);
    // Asks the module for its own count, to compare with the registry's. The pointer leads into
    // the module's code, so it may be called only until releaseInstance below, which unloads the
    // module.
    auto live = reinterpret_cast<int (*)()>(module->getFunction("testPluginLiveInstances"));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live(), 1);
    factory->releaseInstance(object);
    EXPECT_EQ(description->countInstances(), 0);
    // The instance was the last use, and a module without uses is unloaded at once.
    EXPECT_EQ(module->getUseCount(), 0);
    EXPECT_FALSE(module->isLoaded());
}

TEST_F(PluginCacheTest, AWrapperThatFailsMakesCreationFailWithoutActivating) {
    // Starts the class as inactive. The failed creation must leave it so, where a successful one
    // could have switched it on.
    pool.groups["Components\\Category Test Plugin\\Available"].setText("First", u"0");
    install("widefactory");
    FPluginWrapper::registerForCategory(
        "Test Plugin", [](FUnknown*, FComponentDescription*) -> FUnknown* { return nullptr; });
    FComponentRegistry registry;
    EXPECT_EQ(registry.createInstanceByID(nullptr, kWideFirst), nullptr);
    EXPECT_EQ(registry.isComponentActive(kWideFirst), 0);
    // The plug-in instance made for the wrapper has to be given back when the wrapper answers
    // null; a use left behind would keep the module loaded.
    EXPECT_FALSE(registry.getModule(0)->isLoaded());
}

TEST_F(PluginCacheTest, AWrapperReceivesTheHolderOfThePluginInstance) {
    install("widefactory");
    // Static, so that the lambda can reach it without a capture.
    static FComponentDescription* described = nullptr;
    FPluginWrapper::registerForCategory("Test Plugin",
                                        [](FUnknown* held, FComponentDescription* description) {
                                            described = description;
                                            return held;
                                        });
    FComponentRegistry registry;
    FUnknown* object = registry.createInstanceByID(nullptr, kWideFirst);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(described, registry.findComponentByID(kWideFirst));
    EXPECT_EQ(registry.getModule(0)->getUseCount(), 1);
    // The wrapper returned the holder itself, so dropping this one reference ends the plug-in
    // instance, its use of the module and with that the module's stay in memory.
    object->dropReference();
    EXPECT_FALSE(registry.getModule(0)->isLoaded());
}

TEST_F(PluginCacheTest, RegisterFactoryTakesTheClassesOfALoadedModule) {
    setenv("TESTPLUGIN_FLAGS", "24", 1);
    install("widefactory");
    FComponentRegistry registry;
    registry.scanOnce();
    // The classes of this module are registered by hand below, so it has to be still loaded after
    // the scan; the check on the factory makes sure of it.
    auto* module = static_cast<FModule*>(registry.getModule(0));
    IModuleFactory* factory = module->getFactory(false);
    ASSERT_NE(factory, nullptr);
    // Empties the registry, so the 2 classes counted afterwards can come from registerFactory
    // alone and not from the scan.
    registry.removeAllComponents();
    EXPECT_EQ(registry.registerFactory(factory, nullptr), 0);
    EXPECT_EQ(registry.countComponents("Test Plugin"), 2);
    // A null factory is refused with 2, where success is 0.
    EXPECT_EQ(registry.registerFactory(nullptr, nullptr), 2);
}

TEST_F(PluginCacheTest, AFactoryAnsweringGarbageIsSkipped) {
    install("widefactory");
    // Each pair is the class count the module claims and the number of classes that should
    // register. An absurd or negative count registers none. A claim of 3 is plausible, so the two
    // real classes are taken and the third, which has no record, is skipped.
    const std::pair<const char*, int32> cases[] = {{"2000000000", 0}, {"-5", 0}, {"3", 2}};
    for (const auto& [count, registered] : cases) {
        setenv("TESTPLUGIN_CLASSES", count, 1);
        // Drops the cache of the round before, so the classes have to come from the module.
        pool.groups.clear();
        FComponentRegistry registry;
        // A fresh path each time: a module that failed is not tried again.
        std::string folder = root + "/try" + count;
        FNPath path(FPath::kPackage);
        path.setFromPosixPath(install("widefactory", folder).c_str());
        registry.addModulePath(path);
        EXPECT_EQ(registry.countDescriptions(), registered) << count;
    }
}

TEST_F(PluginCacheTest, StartUpStatusNamesTheScanAndEachClassOrModuleRegistered) {
    install("widefactory");
    KestrovanTest::FixedTranslator translator(u"Test Plugin", u"Testmodul");
    {
        KestrovanTest::RecordingApplicationHooks application;
        run(2, 0);
        // While loading, the status names each class behind its translated category. A restored
        // module is named once, by its file, as the second run shows. Both runs finish with an
        // empty text that clears the status.
        EXPECT_EQ(application.statusTexts,
                  (std::vector<std::u16string>{u"Components", u"Testmodul -> First",
                                               u"Testmodul -> Second", u""}));
        EXPECT_EQ(application.added, (std::vector<std::string>{"First", "Second"}));
    }
    KestrovanTest::RecordingApplicationHooks application;
    run(0, 2);
    EXPECT_EQ(application.statusTexts,
              (std::vector<std::u16string>{u"Components", u"widefactory", u""}));
}

TEST_F(PluginCacheTest, AHolderGivesBackTheModuleUseOfAnInstanceItRecreated) {
    install("widefactory");
    FComponentRegistry registry;
    FComponentRegistry* process = FComponentRegistry::instance();
    // The holder below is given no registry and recreates its object through the process-wide one,
    // so the test's registry has to stand in for it.
    FComponentRegistry::setInstance(&registry);
    Held<FAttributes> stored(FAttributes::newTree());
    // Stores the class ID and nothing more, which is enough for the holder to find the class and
    // make an instance.
    ASSERT_TRUE(CmUID(kWideSecond).saveAttributes(*stored));
    FModuleBase* module = nullptr;
    {
        CmDelegatingUnknown holder;
        // The test class keeps no state, so the load itself fails; the
        // instance is made all the same.
        holder.loadAttributes(*stored);
        ASSERT_NE(holder.getInstance(), nullptr);
        module = registry.getModule(0);
        EXPECT_EQ(module->getUseCount(), 1);
        // Loading again replaces the instance. The use count must stay at 1: if the holder forgot
        // the use of the first instance it would be 2, and the module could not be unloaded.
        holder.loadAttributes(*stored);
        EXPECT_EQ(module->getUseCount(), 1);
        auto* description = static_cast<FPluginComponent*>(registry.findComponentByID(kWideSecond));
        EXPECT_EQ(description->countInstances(), 1);
    }
    // The holder has ended with its block, and its instance and module use must have ended with
    // it.
    EXPECT_EQ(module->getUseCount(), 0);
    EXPECT_FALSE(module->isLoaded());
    // Put back before the local registry goes out of scope, or the process would be left with a
    // pointer to a destroyed object.
    FComponentRegistry::setInstance(process);
}

// The seeds of fuzz/corpus/plugincache: a "Defaults" file holding the cache
// group that loading a module wrote (first byte 0), and the records the test
// modules' factories hand out (then the factory record and the class
// records; 2 for wide records, 3 for basic ones). The file restores the
// module's classes.
TEST_F(PluginCacheTest, FuzzSeedsAreTheCacheAndTheFactoryRecords) {
    std::string bundle = install("widefactory");
    run(2, 0);
    FDefaultPool stored;
    {
        // The group is copied through its attributes, with its name added as "Group", because the
        // pool that is saved below has to hold it under the same name.
        Held<FAttributes> group(new FAttributes);
        ASSERT_TRUE(pool.groups[kGroup].saveAttributes(*group));
        group->setString8("Group", kGroup, true);
        ASSERT_TRUE(stored.getGroup(kGroup, 0, true)->loadAttributes(*group));
    }
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(stored.saveAttributes(*tree));
    FMemoryStream file;
    {
        FXmlArchive writer(&file, FXmlArchive::kWriting);
        ASSERT_TRUE(writer.write("Defaults", tree.get()));
    }
    std::string defaults(reinterpret_cast<const char*>(file.getData()),
                         static_cast<size_t>(file.getSize()));

    // Read back as the target reads it, the group restores both classes.
    file.rewind();
    Held<FAttributes> read(new FAttributes);
    FXmlArchive reader(&file, FXmlArchive::kReading);
    ASSERT_TRUE(reader.read("Defaults", read.get()));
    FDefaultPool restored;
    ASSERT_TRUE(restored.loadAttributes(*read));
    FDefaults* group = restored.getGroup(kGroup, 0, false);
    ASSERT_NE(group, nullptr);
    {
        FComponentRegistry registry;
        FNPath path(FPath::kPackage);
        path.setFromPosixPath(bundle.c_str());
        // The module is made but not scanned, so both classes found below can come from the
        // restored group alone.
        Held<FModuleBase> module(registry.createModule(path));
        ASSERT_TRUE(registry.restoreModule(group, module.get()));
        EXPECT_NE(registry.findComponentByID(kWideFirst), nullptr);
        EXPECT_NE(registry.findComponentByID(kWideSecond), nullptr);
    }
    // Built with a count, because a plain "\0" literal would end at once and give an empty string.
    std::string seed = std::string(1, '\0') + defaults;
    KestrovanTest::keepFuzzSeed("plugincache", "defaults", seed.data(), seed.size());

    std::string basicBundle = install("basicfactory");
    const struct {
        const char* name;
        std::string bundle;
        char first;
    } factories[] = {{"wide", bundle, 2}, {"basic", basicBundle, 3}};
    for (const auto& f : factories) {
        SCOPED_TRACE(f.name);
        FNPath path(FPath::kPackage);
        path.setFromPosixPath(f.bundle.c_str());
        Held<FModule> module(new FModule(&path));
        IModuleFactory* factory = module->getFactory(true);
        ASSERT_NE(factory, nullptr);
        std::string bytes(1, f.first);
        // Zeroed first, so text behind a terminator that the factory does not write brings no
        // stray memory into the seed.
        ModuleFactoryRecord record{};
        EXPECT_EQ(factory->getFactoryRecord(&record), kResultOk);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
        // The query gives a reference of its own, dropped after the loop. It succeeds for the
        // factory marked 2 and gives null for the one marked 3, which selects the record type
        // below.
        auto* wide = queryInterface<IModuleFactoryWide>(factory);
        EXPECT_EQ(wide != nullptr, f.first == 2);
        for (int32 i = 0; i < factory->countClasses(); i++) {
            if (wide) {
                ModuleClassRecordWide classRecord{};
                EXPECT_EQ(wide->getClassRecordWide(i, &classRecord), kResultOk);
                bytes.append(reinterpret_cast<const char*>(&classRecord), sizeof classRecord);
            } else {
                ModuleClassRecord classRecord{};
                EXPECT_EQ(factory->getClassRecord(i, &classRecord), kResultOk);
                bytes.append(reinterpret_cast<const char*>(&classRecord), sizeof classRecord);
            }
        }
        if (wide)
            wide->dropReference();
        // Matches getFactory(true) above. It comes last because the factory's code lies in the
        // module, which may be unloaded once this use is gone.
        module->releaseUse();
        KestrovanTest::keepFuzzSeed("plugincache", f.name, bytes.data(), bytes.size());
    }
}
