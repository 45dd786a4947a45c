// The open and save panels of the window-system stand-in, offscreen through
// a scripted run: the folder's listing, typed paths, several files chosen,
// links resolved on OK, new folders, and the pop-up button's choice with
// its notification.
#include "appkit/nssavepanel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsnotificationcenter.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspopupbutton.h"
#include "support/scriptedpanel.h"
#include "support/temporaryfolder.h"

namespace {

using KestrovanTest::ScriptedPanel;
using Names = std::vector<std::string>;

std::string pathOf(CFURLRef url) {
    char text[4096] = {};
    return url && CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(text),
                                                   sizeof text)
               ? text
               : "<none>";
}

Names chosenBy(NSOpenPanel* panel) {
    Names paths;
    for (CFURLRef url : panel->URLs()) paths.push_back(pathOf(url));
    return paths;
}

class SavePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
        for (const char* name : {"a.chf", "b.CHF", "c.txt", ".hidden.chf", "sub/inner.chf"})
            ASSERT_TRUE(folder.write(name, "x"));
        ASSERT_EQ(symlink("sub/inner.chf", (folder / "link.chf").c_str()), 0);
    }
    void TearDown() override { NSSetWindowBackend(nullptr); }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    KestrovanTest::TemporaryFolder folder;
};

TEST_F(SavePanelTest, TheOpenPanelListsByExtensionTakesTypedPathsAndResolvesLinks) {
    NSOpenPanel* panel = NSOpenPanel::openPanel();
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes({"kestrovan.extension.chf"});
    Names listed, afterSub, afterBack;
    std::string missingKept;
    ScriptedPanel scripted([&](NSSavePanel* shown) -> NSInteger {
        for (const auto& entry : shown->entries()) listed.push_back(entry.name);
        // A folder typed relative to the one shown is entered; a missing
        // file changes nothing; an absolute one and "~" work too.
        shown->enterPath("sub");
        for (const auto& entry : shown->entries()) afterSub.push_back(entry.name);
        shown->enterPath("missing.chf");
        missingKept = shown->directory();
        shown->enterPath(folder.path() + "/");
        for (const auto& entry : shown->entries()) afterBack.push_back(entry.name);
        // Two files, the second added with Shift, in the list's order.
        shown->selectEntryAtIndex(shown->indexOfEntry("link.chf"), false);
        shown->selectEntryAtIndex(shown->indexOfEntry("a.chf"), true);
        shown->ok();
        return NSOKButton;
    });
    EXPECT_EQ(panel->runModalForDirectoryFileTypes(folder.path(), "", nullptr), NSOKButton);
    // The way up first; folders always; hidden names never; extensions
    // with their case.
    EXPECT_EQ(listed, (Names{"..", "a.chf", "link.chf", "sub"}));
    EXPECT_EQ(afterSub, (Names{"..", "inner.chf"}));
    EXPECT_EQ(missingKept, folder / "sub");
    EXPECT_EQ(afterBack, listed);
    // The link stands for its target.
    EXPECT_EQ(chosenBy(panel), (Names{folder / "a.chf", folder / "sub/inner.chf"}));

    // Without resolving, the link itself; a typed file is chosen at once.
    panel->setResolvesAliases(false);
    scripted.step = [&](NSSavePanel* shown) -> NSInteger {
        shown->enterPath("link.chf");
        return NSOKButton;
    };
    EXPECT_EQ(panel->runModalForDirectoryFileTypes(folder.path(), "", nullptr), NSOKButton);
    EXPECT_EQ(chosenBy(panel), (Names{folder / "link.chf"}));

    // OK with nothing chosen does not end the run; Cancel forgets.
    scripted.step = [&](NSSavePanel* shown) -> NSInteger {
        shown->ok();
        return NSCancelButton;
    };
    EXPECT_EQ(panel->runModal(), NSCancelButton);
    EXPECT_TRUE(panel->URLs().empty());
}

// A delegate set after the types decides the listing of the run, also when
// the folder given to the run is gone and the panel stays where it is.
TEST_F(SavePanelTest, TheRunListsThroughTheDelegateWhereverItStarts) {
    struct Everything : NSOpenSavePanelDelegate {
        bool panelShouldShowFilename(NSSavePanel*, const std::string&) override { return true; }
    } everything;
    const struct Case {
        const char* start;
        std::string folder;
    } cases[] = {{"no folder", ""}, {"a folder that is gone", folder / "gone"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        NSOpenPanel* panel = NSOpenPanel::openPanel();
        panel->setDirectory(folder.path());
        panel->setAllowedFileTypes({"kestrovan.extension.chf"});
        panel->setDelegate(&everything);
        Names listed;
        ScriptedPanel scripted([&](NSSavePanel* shown) -> NSInteger {
            for (const auto& entry : shown->entries()) listed.push_back(entry.name);
            return NSCancelButton;
        });
        panel->runModalForDirectoryFileTypes(c.folder, "", nullptr);
        EXPECT_EQ(listed, (Names{"..", "a.chf", "b.CHF", "c.txt", "link.chf", "sub"}));
        panel->setDelegate(nullptr);
    }
}

TEST_F(SavePanelTest, TheSavePanelTakesANameOrATypedPathAndMakesNewFolders) {
    NSSavePanel* panel = NSSavePanel::savePanel();
    panel->setCanCreateDirectories(true);
    struct Case {
        std::string typed, chosen;
    } cases[] = {
        {"new.chf", folder / "new.chf"},
        {"sub/other.chf", folder / "sub/other.chf"},
        {folder / "sub/abs.chf", folder / "sub/abs.chf"},
    };
    for (const Case& c : cases) {
        ScriptedPanel scripted([&](NSSavePanel* shown) -> NSInteger {
            shown->setNameFieldStringValue(c.typed);
            shown->ok();
            return NSOKButton;
        });
        EXPECT_EQ(panel->runModalForDirectoryFile(folder.path(), "ignored.chf"), NSOKButton);
        EXPECT_EQ(pathOf(panel->URL()), c.chosen) << c.typed;
    }
    // "New Folder" never replaces: the second gets another name.
    ScriptedPanel scripted([&](NSSavePanel* shown) -> NSInteger {
        shown->tryToPerform("newFolder:", nullptr);
        shown->setDirectory(folder.path());
        shown->tryToPerform("newFolder:", nullptr);
        return NSCancelButton;
    });
    EXPECT_EQ(panel->runModalForDirectoryFile(folder.path(), ""), NSCancelButton);
    struct stat info;
    EXPECT_EQ(stat((folder / "untitled folder").c_str(), &info), 0);
    EXPECT_EQ(stat((folder / "untitled folder 2").c_str(), &info), 0);
    EXPECT_EQ(panel->URL(), nullptr);
}

TEST_F(SavePanelTest, APopUpChoicePostsTheItemIndexAndSelectingDoesNot) {
    auto* popup = new NSPopUpButton(NSRect{{0, 0}, {120, 24}}, false);
    for (const char* title : {"All", "One", "Two"}) popup->addItemWithTitle(title);
    EXPECT_EQ(popup->indexOfSelectedItem(), 0);
    std::vector<NSInteger> heard;
    NSNotificationCenter::defaultCenter()->addObserver(
        this,
        [&](const NSNotification& n) {
            NSInteger index = -1;
            EXPECT_TRUE(n.userInfoInteger("NSMenuItemIndex", index));
            heard.push_back(index);
        },
        "NSMenuDidChangeItemNotification", popup->menu());
    popup->selectItemAtIndex(1);
    popup->chooseItemAtIndex(2);
    popup->chooseItemAtIndex(7);
    // Through its menu, as a click shows it.
    NSPopUpButtonCell::scriptedChoice() = [](NSMenu* menu, NSPoint) {
        return menu->itemAtIndex(1);
    };
    popup->mouseDown(nullptr);
    NSPopUpButtonCell::scriptedChoice() = nullptr;
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    EXPECT_EQ(heard, (std::vector<NSInteger>{2, 1}));
    EXPECT_EQ(popup->titleOfSelectedItem(), "One");
    popup->release();
}

}  // namespace
