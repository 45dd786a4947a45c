// Alternative key sets in the preferences folder of a temporary XDG home:
// what a set holds with and without marks, names that must stay inside the
// sets folder, replacing, loading, deleting, toggling through the sets with
// the notice of the loaded one, and the first run's copy of the sets shipped
// in the application's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/trees/gtreeiterator.h"
#include "gui/lists/ustringlist.h"
#include "gui/views/udesktop.h"
#include "gui/views/upopupwindow.h"
#include "keycommandsfixture.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;
using namespace KestrovanTest;
namespace fs = std::filesystem;

namespace {

// Each test works on set files under the temporary preferences folder. The toggle index and the
// global manager are static and outlive a test, so SetUp and TearDown put them right around it.
class KeySetsTest : public KeyCommandsFixture {
protected:
    void SetUp() override {
        KeyCommandsFixture::SetUp();
        // The index names the set the next load takes. It comes back by reference to shared state,
        // so without this reset an earlier test would decide which set loads first.
        GCommandEditController::toggleIndex() = 0;
    }
    void TearDown() override {
        // This is not the fixture's own manager. The toggle test registers its category here, and
        // it would still be there for later tests.
        if (GCommandManager* global = GCommandManager::instance())
            global->removeCategory("Toggled");
        // The notice of a loaded set is a popup window on the desktop. One left open would be what
        // notice() finds in the next test.
        for (UWindow* window : UDesktop::instance()->getWindows())
            if (window->isExactClass(UPopupWindow::kClassName))
                window->closeWindow();
        KeyCommandsFixture::TearDown();
    }
    fs::path setsFolder() { return fs::path(folder / "prefs") / "Alt_Keycommands"; }
    // A folder that does not exist counts as holding no files, so a test can expect an empty list
    // before the first set is stored.
    std::vector<std::string> setFiles() {
        std::vector<std::string> names;
        if (fs::exists(setsFolder()))
            for (const auto& entry : fs::directory_iterator(setsFolder()))
                names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no specified order; sorting makes the lists
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The set's categories with their commands, "Category:Command=Key,...".
    static std::vector<std::string> content(FAttributes& tree) {
        std::vector<std::string> lines;
        int32 count = tree.getListCount("Categories");
        // The count is taken first and the list reset, so that the loop reads from the first item
        // and ends after that many.
        tree.resetList("Categories");
        for (int32 c = 0; c < count; c++) {
            Held<FAttributes> category(tree.getNextSubAttributes("Categories"));
            if (!category)
                continue;
            String name;
            category->getStringObject("Name", name);
            std::string line = utf8(name) + ":";
            int32 commands = category->getListCount("Commands");
            category->resetList("Commands");
            for (int32 i = 0; i < commands; i++) {
                Held<FAttributes> command(category->getNextSubAttributes("Commands"));
                String commandName;
                command->getStringObject("Name", commandName);
                // Keys are left out and a blank follows each name, so a category with two commands
                // reads "Edit:Copy Undo " with the blank at the end. Expected strings need that
                // last blank.
                line += utf8(commandName) + " ";
            }
            lines.push_back(line);
        }
        return lines;
    }
    // Marks the commands of the command tree (Store column shown).
    void mark(GCommandEditController& controller, std::vector<GCommand*> commands) {
        // The marks count for a set while the Store column is shown, so the column is switched on
        // before anything is marked.
        press(controller, "storageFilter", 1);
        GTree* tree = controller.getCommandInformer()->getTree();
        // Entries have to be loaded before they can be found by their command. A command missing
        // from the tree would give a null entry below, which is not checked.
        tree->loadAllChildren();
        for (GCommand* command : commands)
            tree->findEntryByData(command)->changeFlag(GCommandInformer::kMarked, true);
    }
    // Reads the title of the first child in the first popup window that has one, or gives an empty
    // string when there is no such window.
    std::u16string notice() {
        for (UWindow* window : UDesktop::instance()->getWindows())
            if (window->isExactClass(UPopupWindow::kClassName) && window->getFirstChild())
                return window->getFirstChild()->getTitle();
        return u"";
    }
};

TEST_F(KeySetsTest, ASetHoldsEverythingWithoutTheStoreColumnOrOnlyTheMarkedCommands) {
    run([&](GCommandEditController& controller, UWindow*) {
        Held<FAttributes> all(FAttributes::newTree());
        ASSERT_TRUE(controller.buildKeySetAttributes(*all));
        // The four are File, Edit, View and Macro, as the fixture fills them. The Store column is
        // still hidden here, so marks play no part.
        EXPECT_EQ(content(*all).size(), 4u) << "every category";
        EXPECT_EQ(all->getListCount("Macros"), 1);

        // With the column shown and nothing marked there is nothing to store. Building and storing
        // both return false, and unlike a bad name this raises no alert.
        press(controller, "storageFilter", 1);
        Held<FAttributes> none(FAttributes::newTree());
        EXPECT_FALSE(controller.buildKeySetAttributes(*none));
        EXPECT_FALSE(controller.storeAltKeySetAs(String(u"Nothing")));
        EXPECT_TRUE(setFiles().empty()) << "nothing marked: no file";
        EXPECT_TRUE(alerts().empty());

        // The flags are set on the command entries alone; their categories stay unmarked and still
        // appear in the set as the parents of marked commands.
        mark(controller,
             {manager.findCommand("File", "Save"), manager.findCommand("File", "Open"),
              manager.findCommand("Edit", "Copy"), manager.findCommand("Edit", "Undo")});
        Held<FAttributes> marked(FAttributes::newTree());
        ASSERT_TRUE(controller.buildKeySetAttributes(*marked));
        // Both levels come out alphabetically, although the manager registered File before Edit
        // and Save before Open.
        EXPECT_EQ(content(*marked),
                  (std::vector<std::string>{"Edit:Copy Undo ", "File:Open Save "}));
        // The macro was not marked, so the list that held one macro in the full set is empty here.
        EXPECT_EQ(marked->getListCount("Macros"), 0);
    });
}

TEST_F(KeySetsTest, NamesStayInsideTheSetsFolderAndTheSameNameReplaces) {
    run([&](GCommandEditController& controller, UWindow*) {
        for (const char16* name : {u"../outside", u"/tmp/absolute", u".", u"..", u""}) {
            // The recorded alerts are static and would add up over the loop; clearing them lets
            // the test count one for each refused name.
            alerts().clear();
            EXPECT_FALSE(controller.storeAltKeySetAs(String(name)));
            EXPECT_EQ(alerts().size(), 1u);
        }
        // "../outside" would have landed here, one level above the sets folder.
        EXPECT_FALSE(fs::exists(fs::path(folder / "prefs") / "outside.xml"));
        EXPECT_TRUE(setFiles().empty());

        ASSERT_TRUE(controller.storeAltKeySetAs(String(u"Laptop")));
        EXPECT_EQ(setFiles(), std::vector<std::string>{"Laptop.xml"});
        // Storing also updates the list in the dialog, without a reload by the test.
        ASSERT_EQ(controller.getAltKeySetList()->getCount(), 1);
        EXPECT_EQ(utf8(controller.getAltKeySetList()->getString(0)), "Laptop");

        // The second store differs from the first by this missing key. That is how the load
        // further down shows that the file's content was replaced and not just its name kept.
        manager.removeKeys("File", "Save");
        ASSERT_TRUE(controller.storeAltKeySetAs(String(u"Laptop")));
        EXPECT_EQ(setFiles(), std::vector<std::string>{"Laptop.xml"}) << "replaced, no leftovers";

        // Loading the set gives its keys back; deleting asks first.
        manager.addKeyCommand("File", "Save", UKeyCode(0, 44, 0));
        controller.getAltKeySetList()->selectRow(0);
        // Save has a key again by now, one the stored set does not know. Loading takes it away,
        // because the set lists Save without keys.
        press(controller, "loadAlternateSet");
        EXPECT_TRUE(keysOf("File", "Save").empty()) << "listed without keys";
        answers() = {2};
        press(controller, "deleteAlternateSet");
        EXPECT_EQ(setFiles().size(), 1u);
        controller.getAltKeySetList()->selectRow(0);
        // Puts the button's value back to 0, so that the next press is again a change from 0 to 1.
        press(controller, "deleteAlternateSet", 0);
        press(controller, "deleteAlternateSet");
        EXPECT_TRUE(setFiles().empty());
        EXPECT_EQ(controller.getAltKeySetList()->getCount(), 0);
    });
}

TEST_F(KeySetsTest, TheToggleLoadsTheSetsInTurnAndTellsWhichOne) {
    GCommandManager* global = GCommandManager::instance();
    ASSERT_NE(global, nullptr);
    EXPECT_FALSE(GCommandEditController::loadNextAltKeySet()) << "no set";
    EXPECT_EQ(notice(), u"");

    // The toggle is a static function without a controller and loads into the global manager, so
    // the command must be registered there and not in the fixture's manager.
    global->registerCommand("Toggled", "Run");
    fs::create_directories(setsFolder());
    // Each set gives the same command another key: SetA has F1, SetB F2 and SetC F3. The key found
    // after a load therefore tells which set it was.
    const char* keys[] = {"F1", "F2", "F3"};
    for (int i = 0; i < 3; i++)
        std::ofstream(setsFolder() / (std::string("Set") + char('A' + i) + ".xml"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeyCommands>"
               "<list name=\"Categories\" type=\"list\"><item>"
               "<string name=\"Name\" value=\"Toggled\"/>"
               "<list name=\"Commands\" type=\"list\"><item>"
               "<string name=\"Name\" value=\"Run\"/><string name=\"Key\" value=\""
            << keys[i] << "\"/></item></list></item></list></KeyCommands>\n";
    std::ofstream(setsFolder() / "notes.txt") << "not a set";

    // The listing's order is the sets' order.
    std::vector<FNPath*> sets;
    // The order is taken from the collecting function itself and not assumed to be alphabetical.
    // The caller owns the returned paths and drops each one below.
    GCommandEditController::collectAltKeySets(sets);
    ASSERT_EQ(sets.size(), 3u) << "the text file is no set";
    std::vector<std::string> listed;
    for (FNPath* set : sets) {
        String name;
        set->getNameWithoutExtension(name, false);
        listed.push_back(utf8(name));
        set->dropReference();
    }
    // The fourth letter of the name picks the key: for "SetB", '1' + 'B' - 'A' is '2', which gives
    // "F2".
    auto keyOf = [](const std::string& set) { return std::string("F") + char('1' + set[3] - 'A'); };

    // Four loads over three sets: at i = 3 the remainder is 0, so the last round expects the first
    // set again.
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(GCommandEditController::loadNextAltKeySet());
        const std::string& expected = listed[size_t(i % 3)];
        EXPECT_EQ(keysOf(*global, "Toggled", "Run"), std::vector<std::string>{keyOf(expected)});
        EXPECT_EQ(utf8(String(notice().c_str())), "'" + expected + "' Key Commands Loaded");
    }

    // The index past the end after a deletion starts again at the first.
    GCommandEditController::toggleIndex() = 2;
    // Two sets are left, at places 0 and 1, while the index stands at 2.
    fs::remove(setsFolder() / (listed[2] + ".xml"));
    EXPECT_TRUE(GCommandEditController::loadNextAltKeySet());
    EXPECT_EQ(keysOf(*global, "Toggled", "Run"), std::vector<std::string>{keyOf(listed[0])});

    // Through the manager's action.
    Held<GAction> toggle(new GAction("Any", "Toggle Alternate Key Commands"));
    FMessage interpret("Interpret");
    // The message only borrows the action; the holder above keeps it alive until the test ends.
    interpret.setObject("Action", toggle.get(), FMessage::kBorrow);
    EXPECT_EQ(global->handleMessage(interpret), 1);
    // The load before took the first set and moved the index on, so the action continues with the
    // second.
    EXPECT_EQ(keysOf(*global, "Toggled", "Run"), std::vector<std::string>{keyOf(listed[1])});
}

TEST_F(KeySetsTest, PresetsHoldWhatASetHoldsAndRestoreIt) {
    auto* controller = new GCommandEditController(&manager);
    IController* presets = controller->getController("Preset");
    ASSERT_NE(presets, nullptr);
    // Asking twice must give the same object, and a name the controller does not know gives null.
    EXPECT_EQ(controller->getController("Preset"), presets) << "made once";
    EXPECT_EQ(controller->getController("Other"), nullptr);

    FAttributes* state = controller->createPresetState(nullptr);
    ASSERT_NE(state, nullptr);
    // With the keys wiped, a Command+S found afterwards can only come from the restored state. The
    // restore also counts as a change, which isModified shows.
    manager.removeAllKeyCommands();
    EXPECT_TRUE(controller->restorePresetState(nullptr, state));
    EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>{"Command+S"});
    EXPECT_TRUE(controller->isModified());
    // The caller owns the created state and releases it, as it does the controller, which was made
    // here without running a dialog.
    state->dropReference();
    controller->dropReference();
}

TEST_F(KeySetsTest, TheFirstRunCopiesTheShippedSetsOnlyWhileThePreferencesHaveNone) {
    fs::path shipped = fs::path(folder / "app") / "Alt_Keycommands";
    fs::create_directories(shipped);
    std::ofstream(shipped / "Shipped.xml") << "<KeyCommands/>\n";
    EXPECT_TRUE(GCommandEditController::migrateAltKeySets(nullptr));
    EXPECT_EQ(setFiles(), std::vector<std::string>{"Shipped.xml"});

    // A second shipped set appears after the first copy. The call still returns true but leaves
    // the folder alone, since the preferences already hold a set.
    std::ofstream(shipped / "Later.xml") << "<KeyCommands/>\n";
    EXPECT_TRUE(GCommandEditController::migrateAltKeySets(nullptr));
    EXPECT_EQ(setFiles(), std::vector<std::string>{"Shipped.xml"});
}

}  // namespace
