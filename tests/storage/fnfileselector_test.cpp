/*
 * Drives the file and folder selectors without a window: a callback takes the dialog's place,
 * notes how each selector was set up and answers with paths queued in choices. A test puts up the
 * dialog object, runs a selector through FNFileSystem or runFileSelector, then compares the
 * returned paths, the recorded set-up and the texts kept in the memory pool. The dialog object
 * registers its callback on construction and takes it away on destruction, so it has to outlive
 * the selector calls of its test. The last test asks lookupDefaultPath directly and needs no
 * dialog.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "containers/cmlinkedlist.h"
#include "containers/ffiletype.h"
#include "storage/fnfilesystem.h"
#include "storage/ufileselector.h"
#include "support/memorydefaults.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The dialog of the tests: records what each selector was made with and
// chooses the paths set beforehand (none: cancelled).
struct ScriptedDialog {
    // Values are noted while the callback runs, because the selector is passed in for that call. A
    // typeCount of -1 means the selector had no type container, which keeps it apart from an empty
    // one with 0.
    struct Shown {
        int32 mode;
        std::u16string title;
        int32 typeCount;
        int32 typeIndex;
        std::string initial;
        FObject* customView;
        FObject* focusWindow;
    };
    ScriptedDialog() {
        // The callback is static and receives just the selector, so it finds its object through
        // current. Two of these alive at once would share that pointer, and the first one
        // destroyed would unhook both.
        current = this;
        UFileSelector::setOpenFileSelector(&show);
    }
    ~ScriptedDialog() {
        UFileSelector::setOpenFileSelector(nullptr);
        current = nullptr;
    }
    static bool show(UFileSelector& selector) {
        CmContainer* types = selector.getTypes();
        current->shown.push_back({selector.getMode(), selector.getTitle(),
                                  types ? types->getCount() : -1, selector.getTypeIndex(),
                                  posixOf(selector.getInitialPath()), selector.customView,
                                  selector.focusWindow});
        // Mode 3 selects folders, so its choices are built as folder paths; choices in the other
        // modes become file paths.
        for (const std::string& choice : current->choices)
            selector.addPath(
                *nativePath(choice, selector.getMode() == 3 ? FPath::kFolder : FPath::kFile));
        return !current->choices.empty();
    }
    std::vector<std::string> choices;
    std::vector<Shown> shown;
    static inline ScriptedDialog* current = nullptr;
};

}  // namespace

TEST(FNFileSelector, RemembersTheFolderOfEachFileType) {
    MemoryDefaultPool pool;
    ScriptedDialog dialog;
    FNFileSystem& system = *FNFileSystem::instance();
    const char* key = "Default Path for \".txt\" Files";
    pool.group.texts[key] = u"/stored/texts";

    FFileType text("Text", "TEXT", "txt");
    CmLinkedList types;
    // Set to owning on purpose: the kPointsOnly found after the call then shows that running the
    // selector changed it.
    types.setOwnership(CmContainer::kOwns);
    types.add(&text);
    // text lives on the stack, so a container that owns its entries must not be able to drop the
    // last reference to it; the extra one covers that.
    text.addReference();
    dialog.choices = {"/chosen/folder/notes.txt"};
    Held<FNPath> chosen(runFileSelector(u"Open", &types, 0, nullptr, nullptr, 0, nullptr));
    ASSERT_TRUE(chosen);
    EXPECT_EQ("/chosen/folder/notes.txt", posixOf(chosen.get()));
    ASSERT_EQ(1u, dialog.shown.size());
    EXPECT_EQ(0, dialog.shown[0].mode);
    EXPECT_EQ(u"Open", dialog.shown[0].title);
    EXPECT_EQ("/stored/texts", dialog.shown[0].initial);
    // The folder of the choice is stored, not the file: "/chosen/folder/notes.txt" replaces
    // "/stored/texts" with "/chosen/folder" under the same key.
    EXPECT_EQ(u"/chosen/folder", pool.group.texts[key]);
    EXPECT_EQ(CmContainer::kPointsOnly, types.getOwnership()) << "the caller keeps the types";

    // Cancelled: nothing chosen, nothing remembered.
    dialog.choices.clear();
    pool.group.texts[key] = u"/kept";
    EXPECT_EQ(nullptr, system.runSaveSelector(u"Save", &types, 0, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(2, dialog.shown[1].mode);
    EXPECT_EQ(u"/kept", pool.group.texts[key]);
    // The list merely points to its entries by now, so emptying it must leave the count of text
    // unchanged.
    int32 references = text.getReferenceCount();
    types.removeAll();
    EXPECT_EQ(references, text.getReferenceCount());
}

TEST(FNFileSelector, AGivenInitialPathFollowsTheChoice) {
    MemoryDefaultPool pool;
    ScriptedDialog dialog;
    FNFileSystem& system = *FNFileSystem::instance();
    // This path goes both ways: it sets where the dialog starts and is rewritten from the choice
    // afterwards.
    PathPtr initial = nativePath("/start/here", FPath::kFolder);
    FObject customView, focusWindow;
    dialog.choices = {"/a/one.mid", "/b/two.mid"};
    CmLinkedList results;
    EXPECT_EQ(2, system.runMultiFileSelector(u"Files", &results, nullptr, 0, initial.get(),
                                             &customView, 0, &focusWindow));
    EXPECT_EQ(CmContainer::kShares, results.getOwnership());
    ASSERT_EQ(2, results.getCount());
    EXPECT_EQ("/b/two.mid", posixOf(static_cast<FPath*>(results.at(1))));
    EXPECT_EQ(1, dialog.shown[0].mode);
    EXPECT_EQ("/start/here", dialog.shown[0].initial);
    EXPECT_EQ(&customView, dialog.shown[0].customView);
    EXPECT_EQ(&focusWindow, dialog.shown[0].focusWindow);
    EXPECT_EQ("/a", posixOf(initial.get())) << "moved to the first choice's folder";
    // No types were passed and the start came from the caller, so no folder is remembered in the
    // pool.
    EXPECT_TRUE(pool.group.texts.empty());
    results.removeAll();
}

TEST(FNFileSelector, SelectsOnlyAnExistingFolder) {
    TemporaryFolder folder;
    ScriptedDialog dialog;
    FNFileSystem& system = *FNFileSystem::instance();
    ASSERT_TRUE(folder.makeFolder("music"));
    PathPtr initial = nativePath(folder.path(), FPath::kFolder);
    dialog.choices = {folder / "music"};
    Held<FNPath> chosen(system.selectFolder(u"Folder", initial.get()));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(3, dialog.shown[0].mode);
    EXPECT_EQ(folder / "music", posixOf(chosen.get()));
    // A chosen folder becomes the initial path itself, whereas a chosen file moves it to the
    // file's parent folder.
    EXPECT_EQ(folder / "music", posixOf(initial.get()));

    // The dialog does report a choice here, so the null result comes from the folder not existing
    // rather than from a cancel.
    dialog.choices = {folder / "missing"};
    EXPECT_EQ(nullptr, system.selectFolder(u"Folder", initial.get()));
    dialog.choices.clear();
    EXPECT_EQ(nullptr, system.selectFolder(u"Folder", initial.get()));
}

TEST(FNFileSelector, LookupNeedsATypeAtTheIndex) {
    MemoryDefaultPool pool;
    FNFileSystem& system = *FNFileSystem::instance();
    FNPath* path = nullptr;
    String key;
    EXPECT_FALSE(system.lookupDefaultPath(&path, key, nullptr, 0));
    CmLinkedList types;
    types.setOwnership(CmContainer::kPointsOnly);
    FFileType midi("MIDI", "Midi", "mid");
    types.add(&midi);
    // With one type in the list, index 1 is just past the end and is refused like a null
    // container.
    EXPECT_FALSE(system.lookupDefaultPath(&path, key, &types, 1));
    // Success means that a key could be built from the type. Whether a folder is stored under it
    // is told by path alone, which stays null until the pool has an entry.
    EXPECT_TRUE(system.lookupDefaultPath(&path, key, &types, 0));
    EXPECT_EQ("Default Path for \".mid\" Files", text8(key));
    EXPECT_EQ(nullptr, path) << "nothing stored";
    pool.group.texts["Default Path for \".mid\" Files"] = u"/songs";
    EXPECT_TRUE(system.lookupDefaultPath(&path, key, &types, 0));
    ASSERT_NE(nullptr, path);
    EXPECT_EQ("/songs", posixOf(path));
    types.removeAll();
}
