/*
 * Checks where a library name is looked up and how long a loaded bundle stays in memory. Each test
 * library returns its own number from pluginAnswer, so the number tells which one was loaded: 3
 * for the bundle, 1 for the framework's folder, 2 for the plugin folder and 5 for the working
 * folder. The fixture adds the plugin folder through a static call before each test and clears the
 * list afterwards, so no test sees folders left by another.
 */
#include "base/fdynlibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "corefoundation/cfbundle.h"

using namespace Kestrovan;

namespace {

typedef int (*AnswerFunction)();

// Gives -1 when the function is not found, so a failed load shows up as a wrong number and not as
// a call through null.
int answerOf(FDynLibrary& library) {
    auto function = reinterpret_cast<AnswerFunction>(library.findFunction("pluginAnswer"));
    return function ? function() : -1;
}

// Reads the bytes as UTF-8, which is code page 65001. Callers pass chars16() of the temporary
// result, which lives until the full expression ends and so outlasts the constructor call.
String wide(const std::string& text) {
    String result(text.c_str());
    result.widen(65001);
    return result;
}

class FDynLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { FDynLibrary::addPluginFolder(wide(TEST_PLUGIN_FOLDER)); }
    void TearDown() override { FDynLibrary::removePluginFolders(); }
};

}  // namespace

TEST_F(FDynLibraryTest, ModulePathNamesTheFrameworksLibrary) {
    String path;
    ASSERT_TRUE(getModulePath(path));
    std::u16string text = path.chars16();
    EXPECT_EQ(u'/', text[0]);
    EXPECT_NE(std::u16string::npos, text.find(u"libkestrovan_base.so"));
}

TEST_F(FDynLibraryTest, RelativeNameTriesTheBundleFirst) {
    FDynLibrary library(wide("answerbundle").chars16(), true);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_TRUE(library.isBundleLoaded());
    EXPECT_EQ(3, answerOf(library));
}

TEST_F(FDynLibraryTest, RelativeNameTriesTheFrameworksFolderBeforePluginFolders) {
    FDynLibrary library(wide("libanswer").chars16(), true);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_FALSE(library.isBundleLoaded());
    // The plugin folder holds a libanswer too, which would answer 2, so 1 proves the order of the
    // search.
    EXPECT_EQ(1, answerOf(library));
    EXPECT_EQ(nullptr, library.findFunction("noSuchFunction"));
}

TEST_F(FDynLibraryTest, AbsolutePathIsTakenAsGiven) {
    FDynLibrary library(wide(std::string(TEST_PLUGIN_FOLDER) + "/libanswer").chars16(), true);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(2, answerOf(library));
    // Loaded objects load nothing more.
    EXPECT_TRUE(library.load(wide("answerbundle").chars16(), true));
    // load reports success for an object that is already loaded, yet the bundle's 3 does not
    // appear: the first library is still in place.
    EXPECT_EQ(2, answerOf(library));
}

TEST_F(FDynLibraryTest, WithoutExtensionFlagThePathIsUsedAsItStands) {
    FDynLibrary library(wide("libanswer.so").chars16(), false);
    EXPECT_EQ(1, answerOf(library));
    // With the flag off no extension is added, so the bare name finds nothing, although the same
    // name with the flag on loads in the test above.
    FDynLibrary missing(wide("libanswer").chars16(), false);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(nullptr, missing.findFunction("pluginAnswer"));
}

TEST_F(FDynLibraryTest, WorkingFolderAndLoaderSearchPathAreNeverUsed) {
    char previous[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(TEST_CWD_FOLDER));
    FDynLibrary relative(wide("libcwdonly").chars16(), true);
    FDynLibrary dotted(wide("./libcwdonly").chars16(), true);
    // The working folder belongs to the whole process, so it is put back before any expectation on
    // the loads is checked.
    ASSERT_EQ(0, chdir(previous));
    EXPECT_FALSE(relative.isLoaded());
    EXPECT_FALSE(dotted.isLoaded());
    // Shows that the file itself can be loaded, so the two failures above come from the search and
    // not from a bad library.
    FDynLibrary absolute(wide(std::string(TEST_CWD_FOLDER) + "/libcwdonly").chars16(), true);
    EXPECT_EQ(5, answerOf(absolute));
}

TEST_F(FDynLibraryTest, BundleHeldByAnotherOwnerStaysLoaded) {
    FDynLibrary* first = new FDynLibrary(wide("answerbundle").chars16(), true);
    FDynLibrary* second = new FDynLibrary(wide("answerbundle").chars16(), true);
    ASSERT_TRUE(first->isBundleLoaded());
    ASSERT_EQ(first->getHandle(), second->getHandle());  // one bundle, two owners
    CFBundleRef bundle = static_cast<CFBundleRef>(second->getHandle());
    first->dropReference();
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
    EXPECT_EQ(3, answerOf(*second));
    // Without this reference the bundle could be freed with its last owner, and the check below
    // would read a dead pointer.
    CFRetain(bundle);  // look at it after the last owner is gone
    second->dropReference();
    // Our own reference keeps it, so the last FDynLibrary did not unload it.
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
    // The owners left the code loaded, so it is unloaded by hand before our reference goes.
    CFBundleUnloadExecutable(bundle);
    CFRelease(bundle);

    FDynLibrary* only = new FDynLibrary(wide("answerbundle").chars16(), true);
    bundle = static_cast<CFBundleRef>(only->getHandle());
    CFRetain(bundle);
    // One reference belongs to the FDynLibrary and one to the CFRetain above; a higher count would
    // mean that an earlier owner had leaked one.
    EXPECT_EQ(2, CFGetRetainCount(bundle));
    CFRelease(bundle);
    only->dropReference();  // the last owner: unloads
}

TEST_F(FDynLibraryTest, PathsOutsideAsciiReachTheLoaderAsUtf8) {
    namespace fs = std::filesystem;
    // The two escaped bytes are one non-ASCII letter in UTF-8. The process id keeps test runs at
    // the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("Pl\xC3\xBCg-ins " + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(fs::path(TEST_PLUGIN_FOLDER) / "libanswer.so", folder / "libanswer.so",
                  fs::copy_options::overwrite_existing);
    {
        // The inner scope destroys the library before its folder is removed.
        FDynLibrary library(wide((folder / "libanswer").string()).chars16(), true);
        EXPECT_EQ(2, answerOf(library));
    }
    fs::remove_all(folder);
}
