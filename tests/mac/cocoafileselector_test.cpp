// The file selector's panels offscreen, answered through the scripted
// panel: the open, save and folder panels with their types, the accessory's
// type popup and framework view, the file filter with symbolic links
// (aliases) and extensions, the default path (UTF-8 folder names) and the
// results and reports.
#include "frame/mac/cocoafileselector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsnotificationcenter.h"
#include "appkit/nsoffscreenbackend.h"
#include "containers/cmarray.h"
#include "frame/mac/cocoachildwindow.h"
#include "gui/views/uview.h"
#include "support/nativepaths.h"
#include "support/scriptedpanel.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::posixOf;
using KestrovanTest::ScriptedPanel;

namespace {

struct RecordingCallback : IFileSelectorCallback {
    std::vector<std::string> selections, folders;
    std::vector<bool> closes;
    void onNewSelectedPath(FNPath* path) override {
        selections.push_back(path ? posixOf(path) : "<none>");
    }
    void onNewSelectedFolder(FNPath* path) override { folders.push_back(posixOf(path)); }
    void onNewFileType(FFileType*) override { ADD_FAILURE() << "no type reports from the panel"; }
    void onClosed(bool confirmed) override { closes.push_back(confirmed); }
};

std::vector<std::string> namesOf(NSSavePanel* panel) {
    std::vector<std::string> names;
    for (const auto& entry : panel->entries())
        names.push_back(entry.name + (entry.folder ? "/" : ""));
    return names;
}

using Names = std::vector<std::string>;

class CocoaFileSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"a.chf", "b.bin", "c.rbf", "d.txt", "E.CHF", "readme"})
            ASSERT_TRUE(folder.write(name, "x"));
        ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
        ASSERT_EQ(symlink("sub", (folder / "toFolder").c_str()), 0);
        ASSERT_EQ(symlink("a.chf", (folder / "toChunk").c_str()), 0);
        ASSERT_EQ(symlink("d.txt", (folder / "toText").c_str()), 0);
        ASSERT_EQ(symlink("gone.chf", (folder / "dangling").c_str()), 0);
        for (FFileType* type : {&chunk, &binary, &raw}) types.add(type);
    }
    void TearDown() override { NSSetWindowBackend(nullptr); }

    // The selector's run with the folder as its start.
    bool run(UFileSelector& selector) {
        selector.callback = &recorder;
        return openFileSelector(selector);
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    KestrovanTest::TemporaryFolder folder;
    FFileType chunk{"Firmware chunk file", nullptr, "chf"};
    FFileType binary{"Binary image", nullptr, "bin"};
    FFileType raw{"Raw image", nullptr, "rbf"};
    CmArray types{0, 10};
    RecordingCallback recorder;
};

TEST_F(CocoaFileSelectorTest, SeveralTypesGetAPopupThatFiltersTheListAndOkAddsThePathsInOrder) {
    KestrovanTest::PathPtr start = KestrovanTest::nativePath(folder.path(), FPath::kFolder);
    Names all, binOnly, again;
    std::vector<std::string> popup;
    ScriptedPanel scripted([&](NSSavePanel* panel) -> NSInteger {
        auto* open = static_cast<NSOpenPanel*>(panel);
        EXPECT_TRUE(open->isOpenPanel());
        EXPECT_TRUE(open->allowsMultipleSelection());
        EXPECT_TRUE(open->canChooseFiles());
        EXPECT_FALSE(open->canChooseDirectories());
        EXPECT_EQ(panel->getTitle(), "Firmware");
        EXPECT_EQ(panel->allowedFileTypes(),
                  (Names{"kestrovan.extension.chf", "kestrovan.extension.bin",
                         "kestrovan.extension.rbf"}));
        auto* accessory =
            dynamic_cast<DWQLCocoa1250611512_CocoaFileSelectorView*>(panel->accessoryView());
        if (!accessory) {
            ADD_FAILURE() << "no accessory";
            return NSCancelButton;
        }
        NSPopUpButton* menu = accessory->getFileTypeMenu();
        for (NSInteger i = 0; i < menu->numberOfItems(); i++)
            popup.push_back(menu->itemAtIndex(i)->title());
        all = namesOf(panel);
        menu->chooseItemAtIndex(2);
        binOnly = namesOf(panel);
        menu->chooseItemAtIndex(0);
        again = namesOf(panel);
        panel->selectEntryAtIndex(panel->indexOfEntry("c.rbf"), false);
        panel->selectEntryAtIndex(panel->indexOfEntry("a.chf"), true);
        panel->ok();
        return NSOKButton;
    });
    UFileSelector selector(UFileSelector::kOpenFiles, u"Firmware", &types, 0, start.get());
    ASSERT_TRUE(run(selector));
    EXPECT_EQ(scripted.shown, 1);
    EXPECT_EQ(popup, (std::vector<std::string>{"All File Types", "Firmware chunk file",
                                               "Binary image", "Raw image"}));
    // The way up first; folders and volumes always; a link to a folder, a
    // link to a file of an allowed type; a file whose extension matches but
    // for its case; a file of plain data (no extension), of which every
    // allowed type is a kind; never the other types, a link to one, or a
    // link to nothing.
    const Names everything{"../",    "E.CHF", "a.chf",   "b.bin",    "c.rbf",
                           "readme", "sub/",  "toChunk", "toFolder/"};
    EXPECT_EQ(all, everything);
    EXPECT_EQ(binOnly, (Names{"../", "b.bin", "readme", "sub/", "toFolder/"}));
    EXPECT_EQ(again, everything);
    // The paths in the list's order; the selection and the start reported.
    ASSERT_EQ(selector.countPaths(), 2);
    EXPECT_EQ(posixOf(selector.getPath(0)), folder / "a.chf");
    EXPECT_EQ(posixOf(selector.getPath(1)), folder / "c.rbf");
    EXPECT_EQ(recorder.folders, (Names{folder.path()}));
    EXPECT_EQ(recorder.selections, (Names{folder / "c.rbf", folder / "a.chf"}));
    EXPECT_EQ(recorder.closes, (std::vector<bool>{true}));
    // The panel let go of delegate and accessory.
    EXPECT_EQ(NSNotificationCenter::defaultCenter()->observerCount(), 0u);
}

TEST_F(CocoaFileSelectorTest, OneSaveTypeHasNoAccessoryAndCancelChoosesNothing) {
    CmArray one(0, 1);
    one.add(&chunk);
    bool checked = false;
    ScriptedPanel scripted([&](NSSavePanel* panel) -> NSInteger {
        checked = true;
        EXPECT_FALSE(panel->isOpenPanel());
        EXPECT_TRUE(panel->canCreateDirectories());
        EXPECT_EQ(panel->accessoryView(), nullptr);
        EXPECT_EQ(panel->allowedFileTypes(), (Names{"kestrovan.extension.chf"}));
        EXPECT_TRUE(panel->isExtensionHidden());
        EXPECT_TRUE(panel->treatsFilePackagesAsDirectories());
        panel->cancel();
        return NSCancelButton;
    });
    UFileSelector selector(UFileSelector::kSave, u"Save", &one, 0, nullptr);
    selector.flags = UFileSelector::kHideExtension | UFileSelector::kPackagesAsFolders;
    EXPECT_FALSE(run(selector));
    EXPECT_TRUE(checked);
    EXPECT_EQ(selector.countPaths(), 0);
    EXPECT_EQ(recorder.closes, (std::vector<bool>{false}));
}

TEST_F(CocoaFileSelectorTest, ADefaultFileStartsInItsFolderWithItsNameAndUtf8FolderNamesWork) {
    // A folder name beyond ASCII must reach the panel as its UTF-8 bytes.
    const std::string named = folder / "F\xc3\xb6rder \xe2\x9c\x93";
    ASSERT_EQ(mkdir(named.c_str(), 0700), 0);
    ASSERT_TRUE(folder.write("F\xc3\xb6rder \xe2\x9c\x93/update.chf", "x"));
    KestrovanTest::PathPtr start = KestrovanTest::nativePath(named + "/update.chf");
    struct Case {
        int32 mode;
        std::string preset;
        std::string chosen;
    } cases[] = {
        // The save panel takes the name into its field and answers it.
        {UFileSelector::kSave, "update.chf", named + "/update.chf"},
        // The open panel selects the file.
        {UFileSelector::kOpenFile, "", named + "/update.chf"},
    };
    for (const Case& c : cases) {
        recorder = RecordingCallback();
        std::string directory;
        std::string name;
        ScriptedPanel scripted([&](NSSavePanel* panel) -> NSInteger {
            directory = panel->directory();
            name = panel->nameFieldStringValue();
            panel->ok();
            return NSOKButton;
        });
        UFileSelector selector(c.mode, nullptr, &types, 0, start.get());
        EXPECT_TRUE(run(selector)) << c.mode;
        EXPECT_EQ(directory, named) << c.mode;
        EXPECT_EQ(name, c.preset) << c.mode;
        ASSERT_EQ(selector.countPaths(), 1) << c.mode;
        EXPECT_EQ(posixOf(selector.getPath(0)), c.chosen) << c.mode;
        // The selector's own default path is left as it was.
        EXPECT_EQ(posixOf(start.get()), named + "/update.chf");
    }
}

TEST_F(CocoaFileSelectorTest, AFolderPanelChoosesTheFolderShownOrTheOneSelected) {
    KestrovanTest::PathPtr start = KestrovanTest::nativePath(folder.path(), FPath::kFolder);
    struct Case {
        const char* select;
        std::string chosen;
    } cases[] = {{nullptr, folder.path()}, {"sub", folder / "sub"}};
    for (const Case& c : cases) {
        Names listed;
        ScriptedPanel scripted([&](NSSavePanel* panel) -> NSInteger {
            auto* open = static_cast<NSOpenPanel*>(panel);
            EXPECT_TRUE(open->canChooseDirectories());
            EXPECT_FALSE(open->canChooseFiles());
            listed = namesOf(panel);
            if (c.select)
                panel->selectEntryAtIndex(panel->indexOfEntry(c.select), false);
            panel->ok();
            return NSOKButton;
        });
        UFileSelector selector(UFileSelector::kChooseFolder, nullptr, start.get());
        EXPECT_TRUE(run(selector));
        EXPECT_EQ(listed, (Names{"../", "sub/", "toFolder/"}));
        ASSERT_EQ(selector.countPaths(), 1);
        EXPECT_EQ(posixOf(selector.getPath(0)), c.chosen);
        EXPECT_TRUE(selector.getPath(0)->isFolder());
    }
}

// A framework view that checks, as its child window closes, that the
// panel's delegate no longer points at that window.
class WatchedView : public UView {
public:
    explicit WatchedView(const URect& frame) : UView(frame, "watched") {}
    void removed(UView* parent) override {
        if (parent == nullptr || parent->isOfClass("UWindow", true)) {
            closing++;
            delegateWindowAtClose = delegate ? delegate->getWindow() : nullptr;
            observersAtClose = NSNotificationCenter::defaultCenter()->observerCount();
        }
        UView::removed(parent);
    }
    DWQLCocoa1250611512_CocoaFileSelectorDelegate* delegate = nullptr;
    int closing = 0;
    CocoaChildWindow* delegateWindowAtClose = nullptr;
    size_t observersAtClose = 99;
};

TEST_F(CocoaFileSelectorTest,
       TheCustomViewSitsBelowThePopupAndTheDelegateLetsGoBeforeItsWindowCloses) {
    auto* view = new WatchedView(URect(0, 0, 180, 60));
    NSRect accessoryFrame{}, wrapperFrame{};
    CocoaChildWindow* wrapped = nullptr;
    size_t observersWhileRunning = 0;
    ScriptedPanel scripted([&](NSSavePanel* panel) -> NSInteger {
        auto* accessory =
            dynamic_cast<DWQLCocoa1250611512_CocoaFileSelectorView*>(panel->accessoryView());
        view->delegate =
            dynamic_cast<DWQLCocoa1250611512_CocoaFileSelectorDelegate*>(panel->panelDelegate());
        if (!accessory || !view->delegate) {
            ADD_FAILURE() << "no accessory or delegate";
            return NSCancelButton;
        }
        accessoryFrame = accessory->frame();
        wrapperFrame = accessory->customView()->frame();
        wrapped = view->delegate->getWindow();
        observersWhileRunning = NSNotificationCenter::defaultCenter()->observerCount();
        // The panel moves while the delegate follows it.
        panel->setFrameOrigin(NSPoint{50, 60});
        return NSCancelButton;
    });
    UFileSelector selector(UFileSelector::kOpenFile, nullptr, &types, 0, nullptr);
    selector.customView = view;
    EXPECT_FALSE(run(selector));
    // Twice the popup's height, the view between.
    EXPECT_EQ(accessoryFrame.size.height, 40 + (40 + 0 + 60));
    EXPECT_EQ(accessoryFrame.size.width, 200);
    EXPECT_EQ(wrapperFrame.origin.y, 40);
    EXPECT_EQ(wrapperFrame.size.width, 180);
    EXPECT_NE(wrapped, nullptr);
    EXPECT_EQ(view->closing, 1);
    EXPECT_EQ(view->delegateWindowAtClose, nullptr);
    // Its two observations of the panel's moves and size changes ended.
    EXPECT_EQ(view->observersAtClose + 2, observersWhileRunning);
    EXPECT_EQ(view->getAttachFlags(), uint32(UView::kAttachAll));
    // The caller's view outlived the child window.
    EXPECT_EQ(view->getParent(), nullptr);
    view->dropReference();
}

}  // namespace
