/*
 * Runs the skin manager against real files in the test's own folder and checks which skins it
 * finds, accepts, lists and makes current. The fixture installs a new manager for each test and
 * replaces the alert box and the skin loader with recorders, so that messages and load requests
 * can be read back. A scan starts from the application folder and looks for a "Skins" folder, with
 * a package in "Resources" as the fallback. Choosing a menu entry only posts a "loadSkin" message;
 * the loader is called when that message is handled. The name, alert and loader settings are
 * global, so they are put back after each test.
 */
#include "gui/descriptions/fskinmanager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/iptr.h"
#include "gui/menus/umenu.h"
#include "gui/values/ustringvalue.h"
#include "skinsupport.h"
#include "storage/farchivemanager.h"
#include "storage/fnfilesystem.h"
#include "storage/fresourcearchive.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/nativepaths.h"
#include "support/recordedalerts.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Bare pointers to the paths passed to the loader, with no reference taken. They may only be read
// while the owner of the path is alive, and SetUp empties the list so that none is left from an
// earlier test.
std::vector<FNPath*> gLoaded;

bool recordLoad(FNPath* path, bool) {
    gLoaded.push_back(path);
    return true;
}

class FSkinManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.folder.isValid());
        // Skins are accepted or refused by comparing the application text in the file with this
        // name, so it has to be in place before a test scans or validates.
        FNPath::setApplicationName("Pulsarbrick Firmware Uploader");
        gAlerts8.clear();
        gLoaded.clear();
        recordAlerts();
        ApplicationGlobals::skinLoader = &recordLoad;
        manager = new FSkinManager;
        FSkinManager::setInstance(manager);
    }
    void TearDown() override {
        // Gives up the fixture's reference to the manager. A test that still holds skins or paths
        // taken from it must be done with them by now.
        manager->dropReference();
        KestrovanTest::restoreAlertBox();
        ApplicationGlobals::skinLoader = nullptr;
        FNPath::setApplicationName(FNPath::kDefaultApplicationName);
    }

    // Writes the skin file below the application's "Skins" folder.
    void skin(const std::string& relative, const std::string& xml) {
        // Makes only the "Skins" folder itself. A test that writes to a subfolder, such as
        // "Blue/skin.xml", has to create that folder first.
        world.folder.makeFolder("App.app/Contents/Skins");
        ASSERT_TRUE(world.folder.write("App.app/Contents/Skins/" + relative, xml));
    }

    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (int32 i = 0; i < manager->countSkins(); i++) {
            String title;
            manager->getSkin(i)->getTitle(title);
            out.push_back(text8(title));
        }
        // Sorted so that the expected lists do not depend on the order in which the scan met the
        // files.
        std::sort(out.begin(), out.end());
        return out;
    }

    SkinWorld world;
    FSkinManager* manager = nullptr;
};

TEST_F(FSkinManagerTest, ScanListsTheSkinsMeantForThisApplication) {
    world.folder.makeFolder("App.app/Contents/Skins");
    world.folder.makeFolder("App.app/Contents/Skins/Blue");
    // An empty application text places no limit on the skin, so this one is accepted.
    skin("Blue/skin.xml", SkinWorld::skinXml("Blue", ""));
    // The application's name is found inside a longer text and in capitals, so neither an exact
    // match nor the same case is required.
    skin("Red.xml", SkinWorld::skinXml("Red", "the PULSARBRICK FIRMWARE UPLOADER, 2.0"));
    skin("Other.xml", SkinWorld::skinXml("Other", "Another Program"));
    skin("Broken.xml", "<skin><text name=\"x\"/></skin>");
    skin("notes.txt", "text");
    // Five files give two skins: "Other" is meant for another program, "Broken" does not validate
    // and the text file is no skin. The argument is the name of the preferred default without its
    // extension, so "Red" picks Red.xml.
    EXPECT_EQ(manager->scanSkins(FString(u"Red")), 2);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Blue - skin.xml", "Red - Red.xml"}));
    EXPECT_EQ(text8(manager->getDefaultSkinPath().getName()), "Red.xml");
    // A scan passes over unsuitable files silently. Only validateSkin with true as its second
    // argument, in the next test, reports them to the user.
    EXPECT_TRUE(gAlerts8.empty());
    // Found again: listed once.
    EXPECT_EQ(manager->scanSkins(FString(u"Red")), 2);
}

TEST_F(FSkinManagerTest, ValidatingForTheUserExplainsWhatIsWrong) {
    skin("Other.xml", SkinWorld::skinXml("Other", "Another Program"));
    skin("Broken.xml", "<skin><text name=\"x\"/></skin>");
    PathPtr other = nativePath(world.folder / "App.app/Contents/Skins/Other.xml");
    PathPtr broken = nativePath(world.folder / "App.app/Contents/Skins/Broken.xml");
    EXPECT_FALSE(manager->validateSkin(other.get(), true));
    EXPECT_FALSE(manager->validateSkin(broken.get(), true));
    ASSERT_EQ(gAlerts8.size(), 2u);
    EXPECT_EQ(gAlerts8[0], "'Other.xml' is no valid skin file for this application!");
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message. The wording after it is left open, apart from the line that gives
    // the place of the error.
    EXPECT_EQ(gAlerts8[1].rfind("Skin validation failed: ", 0), 0u);
    EXPECT_NE(gAlerts8[1].find("\nLine "), std::string::npos);
}

TEST_F(FSkinManagerTest, WithoutSkinsThePackageInResourcesIsTheDefault) {
    // The "Skins" folder exists but is empty, which is what sends the scan on to "Resources".
    world.folder.makeFolder("App.app/Contents/Skins");
    world.folder.makeFolder("App.app/Contents/Resources");
    world.folder.makeFolder("pack");
    ASSERT_TRUE(world.folder.write("pack/skin.xml", SkinWorld::skinXml("Packed", "")));
    PathPtr archivePath = nativePath(world.folder / "App.app/Contents/Resources/skin.krf");
    PathPtr source = nativePath(world.folder / "pack", FPath::kFolder);
    auto* archive = new FResourceArchive(*archivePath);
    ASSERT_TRUE(archive->buildFromFolder(source.get(), 0, nullptr, nullptr));
    // The package is closed and released before the scan opens the same file from disk.
    archive->close();
    archive->dropReference();

    // No skin is called "none", yet the package is still made the default. Its title comes from
    // the skin.xml inside, the part after the dash from the package file.
    EXPECT_EQ(manager->scanSkins(FString(u"none")), 1);
    EXPECT_EQ(titles(), std::vector<std::string>{"Packed - skin.krf"});
    EXPECT_EQ(text8(manager->getDefaultSkinPath().getName()), "skin.krf");
}

TEST_F(FSkinManagerTest, LinksInTheSkinsFolderAreNotFollowed) {
    world.folder.makeFolder("elsewhere");
    // This is a valid skin that a scan would accept if it reached it, so the count of 0 below can
    // only come from the link not being followed.
    ASSERT_TRUE(world.folder.write("elsewhere/skin.xml", SkinWorld::skinXml("Far", "")));
    world.folder.makeFolder("App.app/Contents/Skins");
    ASSERT_EQ(symlink((world.folder / "elsewhere").c_str(),
                      (world.folder / "App.app/Contents/Skins/Far").c_str()),
              0);
    EXPECT_EQ(manager->scanSkins(FString(u"Far")), 0);
}

TEST_F(FSkinManagerTest, TheSkinsFolderIsLookedForInTheBundleAndFurtherUp) {
    // The application folder deep enough for every place to lie inside the
    // test's folder.
    namespace fs = std::filesystem;
    // Three folders lie above the bundle, so even the furthest place in the table is still below
    // the test's folder and no real folder on the machine can be picked up.
    const std::string contents = "a/b/c/App.app/Contents";
    ASSERT_TRUE(fs::create_directories(world.folder / contents));
    UController::getApplicationFolder().setFromPosixPath((world.folder / contents).c_str());
    // The path was given without a closing slash, so its kind is set separately to mark it as a
    // folder.
    UController::getApplicationFolder().setKind(FPath::kFolder);
    struct Case {
        const char* skins;
        int32 listed;
    };
    const Case cases[] = {
        {"a/b/c/App.app/skins", 1},  // inside the bundle
        {"a/b/c/skins", 1},          // beside it
        {"a/b/skins", 1},            // one folder further up
        {"skins", 1},                // two further up, taken without a test
        {"prefs/Skins", 0},          // the settings folder is not looked in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skins);
        fs::create_directories(world.folder / c.skins);
        ASSERT_TRUE(world.folder.write(std::string(c.skins) + "/Found.xml",
                                       SkinWorld::skinXml("Found", "")));
        // A new manager for each row keeps a skin or default found in the row before from counting
        // in this one.
        Held<FSkinManager> scanning(new FSkinManager);
        EXPECT_EQ(scanning->scanSkins(FString(u"Found")), c.listed);
        if (c.listed) {
            // The folder part of a path ends with a slash, so one is added to the expected text.
            EXPECT_EQ(text8(scanning->getDefaultSkinPath().getFolder()),
                      world.folder / c.skins + "/");
        }
        // Each place is removed again, or the next row could be satisfied by the folder of this
        // one.
        fs::remove_all(world.folder / c.skins);
    }
}

// Two steps up from its "Skins" the search reaches a root: it stops there
// with no skins, looking neither for "skins" at the root and above nor in
// the application's "Resources". The root here is that of a mounted archive,
// whose "Contents" is the application folder and holds a skin in
// "Resources".
TEST_F(FSkinManagerTest, ASearchThatReachesTheRootFindsNoSkinsNotEvenInResources) {
    for (const char* folder :
         {"bundle", "bundle/Contents", "bundle/Contents/Resources", "bundle/skins"})
        world.folder.makeFolder(folder);
    ASSERT_TRUE(
        world.folder.write("bundle/Contents/Resources/skin.xml", SkinWorld::skinXml("Packed", "")));
    ASSERT_TRUE(world.folder.write("bundle/skins/Found.xml", SkinWorld::skinXml("Found", "")));
    PathPtr archivePath = nativePath(world.folder / "bundle.krf");
    PathPtr source = nativePath(world.folder / "bundle", FPath::kFolder);
    Held<FResourceArchive> built(new FResourceArchive(*archivePath));
    // The source folder becomes the root of the archive, so "bundle/Contents" is reached as
    // "Contents". The subfolder flag is needed because both skins lie below the top level.
    ASSERT_TRUE(
        built->buildFromFolder(source.get(), FResourceArchive::kSubFolders, nullptr, nullptr));
    built->close();
    // A second object opens the finished file for reading, after the one that built it has been
    // closed.
    Held<FResourceArchive> archive(new FResourceArchive(*archivePath));
    ASSERT_TRUE(archive->open());
    const std::string root = "krf://0123456789ABCDEF0123456789ABCDEF/";
    // The scheme and the identifier given here must be the same as those in the root text above,
    // since paths below that root find the archive through them.
    ASSERT_TRUE(FArchiveManager::instance()->registerArchive(
        archive.get(), String("krf"), String("0123456789ABCDEF0123456789ABCDEF")));
    UController::getApplicationFolder() =
        FNPath(String((root + "Contents").c_str()), FPath::kFolder);
    FNPath inResources(String((root + "Contents/Resources/skin.xml").c_str()), FPath::kFile);
    FNPath skinsAtTheRoot(String((root + "skins").c_str()), FPath::kFolder);
    // Both places are shown to exist first. Without this, a count of 0 could just as well come
    // from an archive that was not mounted properly.
    ASSERT_TRUE(FNFileSystem::instance()->exists(&inResources)) << "the skin is there";
    ASSERT_TRUE(FNFileSystem::instance()->folderExists(&skinsAtTheRoot));

    EXPECT_EQ(manager->scanSkins(FString(u"skin")), 0);
    EXPECT_TRUE(manager->getDefaultSkinPath().getName().isEmpty());
    // The registration is global and would stay behind for later tests, so it is taken back under
    // the same scheme and identifier.
    FArchiveManager::instance()->unregisterArchive(
        String("krf"), String("0123456789ABCDEF0123456789ABCDEF"), true);
}

TEST_F(FSkinManagerTest, AddingMakesTheSkinCurrentAndTheMenuChecksIt) {
    skin("A.xml", SkinWorld::skinXml("A", ""));
    skin("B.xml", SkinWorld::skinXml("B", ""));
    skin("C.xml", SkinWorld::skinXml("C", ""));
    ASSERT_EQ(manager->scanSkins(FString(u"A")), 3);
    // The order of the scan is not fixed, so the test works with whichever skin is listed third
    // and compares by index and not by title.
    FSkinPack* third = manager->getSkin(2);
    // The path is already listed. Adding it again makes that entry current without a second one,
    // so the count stays at 3.
    manager->addSkin(third->getPath(), nullptr);
    EXPECT_EQ(manager->getCurrentSkin(), third);
    EXPECT_EQ(manager->countSkins(), 3);
    EXPECT_EQ(manager->getSkin(3), nullptr);
    EXPECT_EQ(manager->getSkin(-1), nullptr);

    UStringListValue* value = manager->createSkinListValue();
    EXPECT_EQ(value->getCount(), 3);
    // The value of the list is the index of the current skin, 2 for the third entry.
    EXPECT_EQ(value->getValue(), 2);
    value->dropReference();
    UMenu* menu = FSkinManager::createSkinMenu(manager);
    ASSERT_EQ(menu->countItems(), 3);
    EXPECT_EQ(text8(menu->getTitle()), "Skins");
    EXPECT_TRUE(menu->getItem(2)->isChecked());
    EXPECT_FALSE(menu->getItem(0)->isChecked());
    // Each entry's tag is its index in the skin list. The "MenuSelect" message of the next test
    // carries that tag back to the manager.
    EXPECT_EQ(menu->getItem(1)->getItemTag(), 1);
    menu->dropReference();
}

TEST_F(FSkinManagerTest, SelectingAnEntryPostsLoadSkinForItsSkin) {
    skin("A.xml", SkinWorld::skinXml("A", ""));
    skin("B.xml", SkinWorld::skinXml("B", ""));
    skin("C.xml", SkinWorld::skinXml("C", ""));
    ASSERT_EQ(manager->scanSkins(FString(u"A")), 3);
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);

    // With three skins the valid tags are 0 to 2. A tag outside that range still counts as
    // handled, with 1 returned, but nothing is posted.
    for (int64 tag : {int64(7), int64(-1)}) {
        FMessage select("MenuSelect");
        select.setInt("Tag", tag);
        EXPECT_EQ(manager->handleMessage(select), 1);
        EXPECT_FALSE(messenger->hasPosted(manager, "loadSkin"));
    }
    FMessage select("MenuSelect");
    select.setInt("Tag", 2);
    EXPECT_EQ(manager->handleMessage(select), 1);
    EXPECT_TRUE(messenger->hasPosted(manager, "loadSkin"));
    // The posted message is withdrawn so that it cannot reach the manager later. The second half
    // is then driven by hand with a message of the same name.
    messenger->cancelPosted(manager);

    FMessage load("loadSkin");
    // The path stays the property of the skin; the message only borrows it.
    load.setObject("path", manager->getSkin(2)->getPath(), FMessage::kBorrow);
    // The result is 0 although the loader has run, so the return value does not tell whether a
    // skin was loaded.
    EXPECT_EQ(manager->handleMessage(load), 0);
    ASSERT_EQ(gLoaded.size(), 1u);
    EXPECT_TRUE(gLoaded[0]->isEqual(manager->getSkin(2)->getPath()));
}

}  // namespace
