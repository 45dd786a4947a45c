/*
 * Checks how bundles become listed modules and when their code is in memory, using test bundles
 * installed in the fixture's folder. A scan either loads a bundle to register its components or
 * restores them from the defaults, which hold a group with a time stamp for each registered
 * bundle. Those defaults outlive a registry, so a second registry in the same test plays the part
 * of a later program start. Once a module is listed, its use count decides how long it stays
 * loaded.
 */
#include "components/fmodulemanager.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "base/fstring.h"
#include "componentfixture.h"
#include "components/fmodulebase.h"

using namespace Kestrovan;
using KestrovanTest::kWideFirst;
using KestrovanTest::PluginFolderTest;

namespace {

FNPath bundlePath(const std::string& path) {
    FNPath result(FPath::kPackage);
    result.setFromPosixPath(path.c_str());
    return result;
}

// Nothing is loaded to get the name; it comes from the path alone, so the path need not exist.
std::u16string moduleName(const std::string& path) {
    FNPath where = bundlePath(path);
    FModuleBase module(&where);
    String name;
    module.getName(name);
    return name.chars16();
}

// Counts the hooks' registrations.
class CountingRegistry : public FComponentRegistry {
public:
    bool restoreModule(FDefaults* group, FModuleBase* module) override {
        // Counted before the base class answers, so this is the number of attempts and not of
        // successes.
        restored++;
        return FComponentRegistry::restoreModule(group, module);
    }
    bool loadModule(FDefaults* group, FModuleBase* module) override {
        // Stays at 0 when the defaults were enough, which is how the tests tell a restored module
        // from one that was loaded.
        loaded++;
        return FComponentRegistry::loadModule(group, module);
    }
    int restored = 0;
    int loaded = 0;
};

using ModuleManagerTest = PluginFolderTest;

}  // namespace

TEST(FModuleBase, NameIsTheFileNameWithoutItsExtension) {
    // Only the last extension goes, so "a.b.bundle" becomes "a.b". A leading dot starts a name and
    // not an extension, and neither does a dot followed by a space, as in "My. Thing".
    const std::pair<const char*, const char16_t*> cases[] = {
        {"/p/Echo.bundle", u"Echo"},
        {"/p/.hidden", u".hidden"},
        {"/p/My. Thing", u"My. Thing"},
        {"/p/a.b.bundle", u"a.b"},
        {"/p/plain", u"plain"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(moduleName(path), name) << path;
    FModuleBase none;
    String text;
    none.getName(text);
    EXPECT_EQ(text.length(), 0);
}

TEST(FModuleBase, ModulesOfOnePathAreEqual) {
    FNPath first = bundlePath("/p/One.bundle");
    FNPath second = bundlePath("/p/Two.bundle");
    // The first two are separate objects with the same path. Equality follows the path and not the
    // object's identity.
    FModule one(&first), again(&first), two(&second);
    EXPECT_TRUE(one.isEqual(&again));
    EXPECT_FALSE(one.isEqual(&two));
    EXPECT_TRUE(one.isOfClass("FModuleBase", true));
}

TEST_F(ModuleManagerTest, ScansOnceAndFindsBundlesInSubfolders) {
    install("widefactory", components + "/sub");
    install("basicfactory");
    CountingRegistry registry;
    EXPECT_EQ(registry.scanOnce(), 2);
    EXPECT_EQ(registry.scanOnce(), 0);
    EXPECT_EQ(registry.countModules(), 2);
    // Installed second but listed first, so the position does not follow the order of
    // installation.
    EXPECT_EQ(registry.indexOfModule(u"basicfactory"), 0);
    ASSERT_NE(registry.findModule(u"widefactory"), nullptr);
    // The key keeps the subfolder and drops the extension, so bundles with the same name in
    // different subfolders get separate groups in the defaults.
    EXPECT_EQ(registry.getModuleKey(*registry.findModule(u"widefactory")),
              "Components/sub/widefactory");
    EXPECT_EQ(registry.getModuleKey(*registry.findModule(u"basicfactory")),
              "Components/basicfactory");
    // Both were loaded to register them, and let go afterwards.
    EXPECT_FALSE(registry.findModule(u"widefactory")->isLoaded());
}

TEST_F(ModuleManagerTest, ScanningAMissingFolderFindsNothing) {
    CountingRegistry registry;
    // A folder that is not there counts as an empty one: the result is 0 and not an error.
    EXPECT_EQ(registry.scanFolder(bundlePath(root + "/nowhere"), nullptr), 0);
    std::filesystem::remove_all(components);
    EXPECT_EQ(registry.scanOnce(), 0);
}

TEST_F(ModuleManagerTest, AModuleListedAlreadyIsDropped) {
    std::string bundle = install("widefactory");
    CountingRegistry registry;
    EXPECT_EQ(registry.scanOnce(), 1);
    EXPECT_FALSE(registry.addModulePath(bundlePath(bundle)));
    EXPECT_EQ(registry.countModules(), 1);
    // Removal hands the module to the caller, who has to drop the reference, as is done at the
    // end.
    FModuleBase* module = registry.removeModule(registry.getModule(0));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(registry.countModules(), 0);
    module->dropReference();
}

TEST_F(ModuleManagerTest, KeyOfAModuleOutsideTheManagerFolderHasABackslash) {
    std::string bundle = install("widefactory", root + "/elsewhere");
    CountingRegistry registry;
    FNPath where = bundlePath(bundle);
    FModule module(&where);
    // The backslash keeps this key apart from "Components/widefactory", the key of a bundle with
    // the same name directly inside the folder.
    EXPECT_EQ(registry.getModuleKey(module), "Components\\widefactory");
}

TEST_F(ModuleManagerTest, AnUnchangedBundleIsRegisteredFromTheDefaultsWithoutLoading) {
    std::string bundle = install("widefactory");
    {
        // The block ends the first registry before the second starts, so only the defaults carry
        // anything over. Counting components scans on its own; no scan is asked for here.
        CountingRegistry first;
        EXPECT_EQ(first.countComponents("Test Plugin"), 2);
        EXPECT_EQ(first.loaded, 1);
    }
    CountingRegistry second;
    EXPECT_EQ(second.countComponents("Test Plugin"), 2);
    EXPECT_EQ(second.restored, 1);
    EXPECT_EQ(second.loaded, 0);
    FModuleBase* module = second.getModule(0);
    EXPECT_FALSE(module->isLoaded());

    // A restored module has no code in memory yet, so creating the first instance loads it. The
    // instance holds one use, and dropping it takes the count to 0 and unloads the module.
    FUnknown* instance = second.createInstanceByID(nullptr, kWideFirst);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(module->isLoaded());
    EXPECT_EQ(module->getUseCount(), 1);
    instance->dropReference();
    EXPECT_FALSE(module->isLoaded());
}

TEST_F(ModuleManagerTest, AChangedBundleIsLoadedAndRecordedAgain) {
    std::string bundle = install("widefactory");
    std::string group = "Components/widefactory";
    {
        CountingRegistry first;
        first.scanOnce();
    }
    std::u16string stamp = pool.text(group, "LastModified");
    ASSERT_FALSE(stamp.empty());
    // The first entry leaves the access time alone and the second moves the modification time 1000
    // seconds ahead. The stamp is thus sure to differ, even if the whole test runs within one
    // second.
    struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 1000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, executableOf(bundle, "widefactory").c_str(), later, 0), 0);

    CountingRegistry second;
    EXPECT_EQ(second.scanOnce(), 1);
    EXPECT_EQ(second.loaded, 1);
    EXPECT_NE(pool.text(group, "LastModified"), stamp);
    // The class entries are there again after the reload, not just the new stamp.
    EXPECT_EQ(pool.text(group, "Class 00 - Name"), u"First");
}

TEST_F(ModuleManagerTest, UnloadingWaitsForTheLastUseAndTheCountStaysAtZero) {
    std::string bundle = install("widefactory");
    FNPath where = bundlePath(bundle);
    FModule module(&where);
    // Getting the factory with true loads the module but adds no use, which is why the first
    // addUse() returns 1.
    ASSERT_NE(module.getFactory(true), nullptr);
    EXPECT_EQ(module.addUse(), 1);
    EXPECT_EQ(module.addUse(), 2);
    EXPECT_EQ(module.releaseUse(), 1);
    EXPECT_TRUE(module.isLoaded());
    EXPECT_EQ(module.releaseUse(), 0);
    EXPECT_FALSE(module.isLoaded());
    // One release too many stays at 0. If the count went to -1, the next addUse() would return 0
    // for a module in use.
    EXPECT_EQ(module.releaseUse(), 0);
    EXPECT_EQ(module.getUseCount(), 0);
    // With false the factory is only returned if the module is loaded already; the call does not
    // load it again.
    EXPECT_EQ(module.getFactory(false), nullptr);
}

TEST_F(ModuleManagerTest, AModuleKeptLoadedSurvivesItsLastUse) {
    // Set before the scan, because the scan is what loads the bundle.
    setenv("TESTPLUGIN_FLAGS", "24", 1);
    std::string bundle = install("widefactory");
    CountingRegistry registry;
    EXPECT_EQ(registry.scanOnce(), 1);
    FModuleBase* module = registry.getModule(0);
    EXPECT_TRUE(module->isLoaded());
    EXPECT_EQ(module->getUseCount(), 0);
    // Finds the module through the id of one of its components and ends its residence. The next
    // release down to 0 then unloads it as usual.
    EXPECT_TRUE(registry.setModuleResident(kWideFirst, false));
    module->addUse();
    module->releaseUse();
    EXPECT_FALSE(module->isLoaded());
}

TEST_F(ModuleManagerTest, RefusesBundlesThatOthersCanWrite) {
    std::string bundle = install("widefactory");
    // Mode 0777 lets group and others write to the executable. Loading the module directly is
    // refused, and the scan leaves the bundle out.
    ASSERT_EQ(chmod(executableOf(bundle, "widefactory").c_str(), 0777), 0);
    FNPath where = bundlePath(bundle);
    FModule module(&where);
    EXPECT_FALSE(module.load());
    EXPECT_FALSE(FModuleBase::isTrustedFile("relative/path.so"));
    CountingRegistry registry;
    EXPECT_EQ(registry.scanOnce(), 0);
}

TEST_F(ModuleManagerTest, ABundleWhoseEntryRefusesIsNotListedAndItsGroupIsForgotten) {
    setenv("TESTPLUGIN_REFUSE", "1", 1);
    install("widefactory");
    CountingRegistry registry;
    EXPECT_EQ(registry.scanOnce(), 0);
    EXPECT_EQ(registry.countModules(), 0);
    // Unchanged bundles are restored from their group without loading, so a stamp left here could
    // let a later registry list a module whose entry had refused.
    EXPECT_EQ(pool.text("Components/widefactory", "LastModified"), u"");
}

TEST_F(ModuleManagerTest, ReadsTheArchitectureOfTheExecutable) {
    std::string bundle = install("widefactory");
    FNPath where = bundlePath(bundle);
    FModule module(&where);
    std::vector<std::string> names;
    ASSERT_TRUE(module.getArchitectures(names));
    // The test bundle is built for one architecture, that of the machine running the test.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], FModuleBase::hostArchitecture());
    EXPECT_TRUE(module.isArchitectureSupported());
    FNPath missing = bundlePath(root + "/none.bundle");
    // A missing bundle is reported as unsupported.
    EXPECT_FALSE(FModule(&missing).isArchitectureSupported());
}
