// The preference editor driven offscreen: Apply, Cancel and OK against the
// program and the defaults file on disk, passwords kept out of it, the page remembered between
// runs, pages in sort-key order that grow the dialog once, Defaults on a page, the "Store" column
// with its marks, and a second "Preferences" command.
#include "edit/preferences/gpreferenceeditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "containers/iptr.h"
#include "edit/commands/gaction.h"
#include "edit/preferences/gpathpreference.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpreferencevalue.h"
#include "edit/preferences/gtreeprefinformer.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/app/dialogfixture.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/utextdisplay.h"
#include "gui/core/uapplication.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uframe.h"
#include "storage/fdefaults.h"
#include "storage/fnpath.h"
#include "support/fontconfigleaks.h"

using namespace Kestrovan;

namespace {

// The program's side of "Level". It outlives a test, so SetUp puts it back to 3 before the
// preferences are built.
int32 programLevel = 0;
// Plays the program for "Level". kApply moves the edited value into programLevel; any other
// direction fills the value from programLevel, so a fetch overwrites whatever the value held
// before.
void levelCallback(UValue* value, int32 direction) {
    if (direction == GPreferenceValue::kApply)
        programLevel = value->getValue();
    else
        value->setValue(programLevel);
}

// Installs a pool and a manager of its own and builds two pages: Audio-Sound with "Level" and
// "Flag", and Display with "Other". A test assigns runs.script, which plays the user on the open
// dialog while openEditor runs; the checks after openEditor see what the closed dialog left
// behind. Edit copies exist only during such a run, so scripts have to reach them through
// getEditValue from inside.
class PreferenceEditorTest : public KestrovanTest::DialogFixture {
protected:
    // The order matters: folder and pool come first because binding a preference works on the
    // installed pool, and programLevel has to be set before "Level" is constructed.
    void SetUp() override {
        DialogFixture::SetUp();
        // Files are written only while there is an application.
        setApplication(&application);
        ASSERT_TRUE(folder.makeFolder("prefs"));
        // Points the preferences folder into the fixture's folder, which is where settingsFile
        // searches for what OK has written.
        UController::getPreferencesFolder().setFromPosixPath((folder / "prefs").c_str());
        // Kept for TearDown: the pool installed next is a member and is destroyed with the
        // fixture, so the global pointer must not go on naming it.
        previousPool = FDefaultPool::instance();
        FDefaultPool::setInstance(&pool);
        ASSERT_TRUE(pool.applyLoadedData());
        GPreferenceManager::setInstance(manager);
        // The constructor of "Level" remembers this state as its default. The Defaults test later
        // expects exactly this 3, so setting it after the construction would change that result.
        programLevel = 3;
        level =
            new GPreferenceValue(GPreferenceValue::kNumber, u"Level", &levelCallback, 5, nullptr);
        // Only "Level" is bound to the defaults here; "Flag" and "Other" are not, so checks on the
        // "Sound" group concern this one preference.
        level->bindDefaults("Sound", "Level");
        // Adding a preference also makes the pages on its path, here Audio and below it Sound. The
        // last argument is the sort key; null means none.
        manager->addPreference(level, sound, nullptr);
        flag = new GPreferenceValue(GPreferenceValue::kOnOff, u"Flag", nullptr);
        manager->addPreference(flag, sound, "a");
        manager->addPreference(new GPreferenceValue(GPreferenceValue::kNumber, u"Other", nullptr),
                               display, nullptr);
    }
    // Takes the manager out of the global before dropping the reference, so nobody can reach it
    // there once it is gone. The pool and the application are members too and are uninstalled
    // before the fixture destroys them.
    void TearDown() override {
        GPreferenceManager::setInstance(nullptr);
        manager->dropReference();
        FDefaultPool::setInstance(previousPool);
        setApplication(nullptr);
        DialogFixture::TearDown();
    }
    // Presses a button through its value, without mouse events: 1 is set and performed like a
    // click, then 0 is set without performing, which releases the button.
    static void press(UWindow* window, int32 tag) {
        UControl* button = UModalDialog::findControlByTag(window, tag);
        // A fatal assertion leaves only the function it stands in. With an unknown tag the test is
        // marked as failed, but the script that called press carries on.
        ASSERT_TRUE(button) << tag;
        Held<UValue> value(button->getValue());
        // Held gives up one reference at its end, while getValue hands out none, so one is added
        // here. It also keeps the value alive if performing OK or Cancel takes the dialog and its
        // controls away before the 0 is set.
        value->addReference();
        value->setValueAndPerform(1);
        value->setValue(0);
    }
    // The defaults file wherever the test's folders put it.
    std::string defaultsFile() { return settingsFile("Defaults.xml"); }
    // Searches all folders below the test's and returns the first file of that name, or an empty
    // string, which callers take as "not written".
    std::string settingsFile(const char* name) {
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder.path()))
            if (item.path().filename() == name)
                return item.path().string();
        return "";
    }
    // A file that cannot be opened gives an empty string. A check that some text is absent would
    // then pass for the wrong reason, so callers first assert that the file exists.
    static std::string contentsOf(const std::string& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool fileExists() { return !defaultsFile().empty(); }
    // Looks up an entry by its titles from the top down. findEntry expects a null at the end,
    // which an initializer list lacks, so it is appended. The false means that a missing entry
    // gives null instead of being made.
    GTreeEntry* entry(std::initializer_list<const char16*> names) {
        std::vector<const char16*> path(names);
        path.push_back(nullptr);
        return manager->findEntry(path.data(), false);
    }
    // Moving the tree's focus reports to the editor through deferred changes. Tests deliver them
    // here before looking at the page, which could otherwise still be the former one.
    void settle() { UpdateHandler::instance()->deliverDeferredChanges(nullptr); }

    // Page paths are arrays of titles closed by a null, the form addPreference and findEntry take.
    const char16* sound[3] = {u"Audio", u"Sound", nullptr};
    const char16* display[2] = {u"Display", nullptr};
    struct ApplicationStandIn : UApplication {
    } application;
    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    // Starts with the one reference that TearDown drops. The two preferences below are borrowed
    // pointers: they were handed to the manager with addPreference and are not dropped by the
    // tests.
    GPreferenceManager* manager = new GPreferenceManager;
    GPreferenceValue* level = nullptr;
    GPreferenceValue* flag = nullptr;
};

// Level goes 3, 7 by Apply, then 9 is typed and dropped by Cancel, so 7 remains. The second run
// types 8 and presses OK, which applies it and writes the file as well.
TEST_F(PreferenceEditorTest, ApplyAndCancelKeepTheFileAndOkWritesIt) {
    runs.script = [&](UWindow* window) {
        auto* editor = static_cast<GPreferenceEditor*>(window);
        ASSERT_NE(editor->getCurrentPage(), nullptr);
        ASSERT_NE(level->getEditValue(), nullptr);
        level->getEditValue()->setValue(7);
        press(window, GPreferenceEditor::kApplyTag);
        EXPECT_EQ(programLevel, 7);
        level->getEditValue()->setValue(9);
        press(window, GPreferenceEditor::kCancelTag);
    };
    // The focus path joins the page titles with a hyphen: page Sound below page Audio.
    manager->openEditor(u"Audio-Sound");
    EXPECT_EQ(runs.runs, 1);
    EXPECT_EQ(programLevel, 7) << "Apply stays, the edit after it is dropped";
    // Closing the dialog ends the edit, so the edit copy is gone and a later run starts from the
    // program's state.
    EXPECT_EQ(level->getEditValue(), nullptr);
    // Apply reaches the program but not the disk, and Cancel writes nothing either. The file first
    // appears after OK below.
    EXPECT_FALSE(fileExists());

    runs.script = [&](UWindow* window) {
        level->getEditValue()->setValue(8);
        press(window, GPreferenceEditor::kOkTag);
    };
    manager->openEditor(nullptr);  // the page of the last run
    EXPECT_EQ(programLevel, 8);
    ASSERT_TRUE(fileExists());
    EXPECT_NE(contentsOf(defaultsFile()).find("Sound"), std::string::npos);
    // The false keeps getGroup from making the group, so the 8 must have been stored by OK.
    EXPECT_EQ(pool.getGroup("Sound", 0, false)->getIntValue("Level"), 8);
}

// A password in a settings file that users copy and hand on would be read by
// anyone who gets the file: OK stores it in a file of its own that only the
// user may read, never in the defaults, and the next load gives it back.
TEST_F(PreferenceEditorTest, OkKeepsAPasswordOutOfTheDefaultsInAFileOnlyTheUserMayRead) {
    const char16* account[2] = {u"Account", nullptr};
    auto* password = new GPreferenceValue(GPreferenceValue::kPassword, u"Password", nullptr);
    password->bindDefaults("Mail", "Password");
    manager->addPreference(password, account, nullptr);
    // The cast relies on a password preference made without a value creating a UStringValue for
    // itself.
    auto textOf = [](UValue* value) {
        return std::u16string(static_cast<UStringValue*>(value)->getString().chars16());
    };
    runs.script = [&](UWindow* window) {
        ASSERT_NE(password->getEditValue(), nullptr);
        static_cast<UStringValue*>(password->getEditValue())->setString(u"hunter2");
        press(window, GPreferenceEditor::kOkTag);
    };
    manager->openEditor(u"Account");
    EXPECT_EQ(textOf(password->getValue()), u"hunter2");
    ASSERT_TRUE(fileExists());
    // Means something only because the file was just shown to exist; the text of a missing file is
    // empty and would pass too.
    EXPECT_EQ(contentsOf(defaultsFile()).find("hunter2"), std::string::npos);
    const std::string kept = settingsFile("Passwords.xml");
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(contentsOf(kept).find("hunter2"), std::string::npos);
    // Compares the whole permission set, so a read bit for the group or for others fails the test
    // just as a missing owner bit does.
    EXPECT_EQ(std::filesystem::status(kept).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The defaults are read again: the stored password comes back.
    static_cast<UStringValue*>(password->getValue())->setString(u"forgotten");
    // The value was overwritten with "forgotten" just before, so a load that does nothing would be
    // noticed.
    manager->loadAll();
    EXPECT_EQ(textOf(password->getValue()), u"hunter2");
}

// The first run moves from Sound to Display and cancels. The second opens without a path and must
// land on Display, which shows that the page is remembered even when the edits are dropped.
TEST_F(PreferenceEditorTest, OpeningAgainShowsThePageSelectedWhenLastClosed) {
    GTreeEntry* shownPage = nullptr;
    runs.script = [&](UWindow* window) {
        auto* editor = static_cast<GPreferenceEditor*>(window);
        editor->getTreeViewer()->setFocusEntry(entry({u"Display"}), false, true, true);
        // Without this the focus change might not have reached the editor when Cancel closes it.
        settle();
        shownPage = editor->getTreeViewer()->getFocusEntry();
        press(window, GPreferenceEditor::kCancelTag);
    };
    manager->openEditor(u"Audio-Sound");
    ASSERT_EQ(shownPage, entry({u"Display"}));
    // The page is stored as its index among the pages, depth first and without the preference
    // entries: Audio 0, Sound 1, Display 2, so 2 is expected here.
    EXPECT_EQ(pool.getGroup("PreferenceEditor", 0, false)->getIntValue("FocusEntry"),
              GPreferenceEditor::pageIndexOf(manager->getTree(), shownPage));

    runs.script = [&](UWindow* window) {
        shownPage = static_cast<GPreferenceEditor*>(window)->getTreeViewer()->getFocusEntry();
        press(window, GPreferenceEditor::kCancelTag);
    };
    manager->openEditor(nullptr);
    EXPECT_EQ(shownPage, entry({u"Display"}));
    // A focus path names the page to show instead.
    manager->openEditor(u"Audio-Sound");
    EXPECT_EQ(shownPage, entry({u"Audio", u"Sound"}));
}

// Two things are checked on the Display page: the order of its rows by sort key, and that the
// dialog grows for a tall page one time only.
TEST_F(PreferenceEditorTest, PagesFollowSortKeysAndGrowTheDialogOnceWhenTheyAreLarger) {
    // "b" is added before the two "a" keys, so keeping the order of insertion would fail. The
    // equal keys show that neither preference replaces the other.
    for (const char* key : {"b", "a", "a"}) {
        String title(key);
        // Wrapping "b" in a std::string makes this compare the characters; two char pointers would
        // be compared by address.
        title.appendText8(key == std::string("b") ? " last" : " equal");
        manager->addPreference(
            new GPreferenceValue(GPreferenceValue::kNumber, title.chars16(), nullptr), display,
            key);
    }
    // Builds the editor directly, without openEditor, so no script is needed and its views can be
    // measured at leisure. Held drops it at the end of the test.
    Held<GPreferenceEditor> editor(new GPreferenceEditor(manager->getTree(), 0));
    UFrame* frame = editor->getPageFrame();
    // The caller owns the returned page and drops it below; buildPage does not make it the current
    // page.
    UView* page = editor->buildPage(entry({u"Display"}), URect(0, 0, 300, 200));
    ASSERT_NE(page, nullptr);
    std::vector<std::u16string> order;
    std::vector<int32> tops;
    // Collects titles and top edges together, because the order of the child views alone would not
    // prove that they are also laid out from top to bottom.
    for (UView* child = page->getFirstChild(); child; child = page->getChildAfter(child)) {
        order.emplace_back(child->getTitle() ? child->getTitle() : u"");
        tops.push_back(child->getFrame().top);
    }
    // "Other" has no key: it sorts first.
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Other", u"a equal", u"a equal", u"b last"}));
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    page->dropReference();

    // A tall page grows the dialog when it is first built, not again.
    const int32 heightBefore = editor->getHeight();
    // With "z" these rows follow the four already there, which makes 34 rows.
    for (int i = 0; i < 30; i++)
        manager->addPreference(new GPreferenceValue(GPreferenceValue::kNumber, u"Row", nullptr),
                               display, "z");
    editor->showPage(entry({u"Display"}));
    const int32 grown = editor->getHeight();
    EXPECT_GT(grown, heightBefore);
    EXPECT_GE(frame->getHeight(), editor->getCurrentPage()->getHeight());
    // Leaving the page and coming back shows it a second time. The frame is already high enough,
    // so the height must stay exactly at the grown one.
    editor->showPage(entry({u"Audio", u"Sound"}));
    editor->showPage(entry({u"Display"}));
    EXPECT_EQ(editor->getHeight(), grown);
}

// The constructor fits the tree view to its titles; the dialog itself grows later, when a page
// with a header too wide for it is shown.
TEST_F(PreferenceEditorTest, WideTitlesWidenTheTreeAndAWideHeaderGrowsTheDialog) {
    // Three nested levels of long titles make both the indented tree and the joined header wide.
    const char16* deep[4] = {u"Alphabetical Ordering Of Entries", u"Bibliographic Settings",
                             u"Cross References And Footnotes", nullptr};
    manager->addPreference(new GPreferenceValue(GPreferenceValue::kOnOff, u"Flag", nullptr), deep,
                           nullptr);
    Held<GPreferenceEditor> editor(new GPreferenceEditor(manager->getTree(), 0));
    const int32 m = metric("margin");
    URect content;
    ASSERT_TRUE(editor->getTreeViewer()->computeContentSize(content));
    // Measured right after construction, before a page is chosen: the visible width has to hold
    // the widest entry and one margin.
    EXPECT_GE(editor->getTreeView()->getVisibleWidth(), content.getWidth() + m)
        << "the tree view widened to its widest title";
    // The header must have moved along with the wider tree view, or the two would overlap.
    EXPECT_GE(editor->getTitleDisplay()->getFrame().left, editor->getTreeView()->getFrame().right);

    // The page fits its frame, its header does not: the dialog grows by the
    // header's excess.
    const int32 width = editor->getWidth();
    GTreeEntry* page = entry({deep[0], deep[1], deep[2]});
    editor->getTreeViewer()->setFocusEntry(page, false, true, true);
    settle();
    ASSERT_NE(editor->getCurrentPage(), nullptr);
    UTextDisplay* header = editor->getTitleDisplay();
    String text = GPreferenceManager::makeEntryPath(page);
    EXPECT_GT(editor->getWidth(), width);
    // The header shows the titles of the whole path joined, and needs a margin on both sides of
    // that text, hence twice m.
    EXPECT_GE(header->getWidth(),
              measureStringWidth(header->getTextFont(), text.chars16()) + 2 * m);
}

TEST_F(PreferenceEditorTest, APathPageIsTwoButtonsHighAndAnEmptyPageAsksForAnEntry) {
    Held<FNPath> path(new FNPath(String("/tmp/a.chf"), FNPath::kFile));
    const char16* files[2] = {u"Files", nullptr};
    manager->addPreference(new GPathPreference(u"Firmware", path.get()), files, nullptr);
    const char16* empty[2] = {u"Empty", nullptr};
    // The true makes the page, and since no preference is added to it, it stays empty.
    manager->findEntry(empty, true);
    Held<GPreferenceEditor> editor(new GPreferenceEditor(manager->getTree(), 0));
    UView* page = editor->buildPage(entry({u"Files"}), URect(0, 0, 300, 200));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getFirstChild(), nullptr);
    EXPECT_EQ(page->getFirstChild()->getHeight(), 2 * metric("buttonheight"));
    page->dropReference();

    // buildPage answers null for a page without preferences. showPage then puts up a page of its
    // own with a prompt, so there is still a current page.
    EXPECT_EQ(editor->buildPage(entry({u"Empty"}), URect(0, 0, 300, 200)), nullptr);
    editor->showPage(entry({u"Empty"}));
    ASSERT_NE(editor->getCurrentPage(), nullptr);
    EXPECT_EQ(std::u16string(editor->getCurrentPage()->getTitle()), u"Select an entry...");
}

// Three different numbers keep the states apart: 3 is the default, 1 the program's present state
// and 9 the edit. Defaults takes the edit copy from 9 to 3 while the program stays at 1, and
// Cancel leaves it there.
TEST_F(PreferenceEditorTest, DefaultsResetsThePagesEditCopiesAndCancelKeepsTheProgram) {
    runs.script = [&](UWindow* window) {
        level->getEditValue()->setValue(9);
        press(window, GPreferenceEditor::kDefaultsTag);
        EXPECT_EQ(level->getEditValue()->getValue(), 3) << "the state at construction";
        EXPECT_EQ(programLevel, 1);
        press(window, GPreferenceEditor::kCancelTag);
    };
    // Changed after "Level" was constructed, so the remembered default of 3 is not affected.
    programLevel = 1;
    manager->openEditor(u"Audio-Sound");
    EXPECT_EQ(programLevel, 1);
}

// Turning the column on widens dialog and tree view by the same 35, so the area beside the tree
// keeps its width; turning it off takes the dialog back. The editor passes the setting on to the
// manager, which needs it when it saves.
TEST_F(PreferenceEditorTest, TheStoreColumnWidensTheTreeAndMarksPages) {
    Held<GPreferenceEditor> editor(new GPreferenceEditor(manager->getTree(), 0));
    const int32 width = editor->getWidth();
    const int32 treeWidth = editor->getTreeView()->getWidth();
    editor->setStoreMarkedOnly(true);
    EXPECT_EQ(editor->getWidth(), width + 35);
    EXPECT_EQ(editor->getTreeView()->getWidth(), treeWidth + 35);
    EXPECT_TRUE(manager->isStoreMarkedOnly());
    editor->setStoreMarkedOnly(false);
    EXPECT_EQ(editor->getWidth(), width);
    EXPECT_FALSE(manager->isStoreMarkedOnly());

    // A click marks the page and its sub-pages; with a modifier every page.
    GTreeEntry* audio = entry({u"Audio"});
    // The second argument decides whether the click counts: 0 is refused and changes nothing, 1
    // toggles.
    EXPECT_FALSE(GTreePrefInformer::toggleMark(audio, 0, false));
    EXPECT_TRUE(GTreePrefInformer::toggleMark(audio, 1, false));
    EXPECT_TRUE(audio->hasFlag(GPreferenceManager::kMarked));
    EXPECT_TRUE(entry({u"Audio", u"Sound"})->hasFlag(GPreferenceManager::kMarked));
    EXPECT_FALSE(entry({u"Display"})->hasFlag(GPreferenceManager::kMarked));
    // Marks belong to pages; the preference entry below a marked page does not get the flag.
    EXPECT_FALSE(entry({u"Audio", u"Sound", u"Level"})->hasFlag(GPreferenceManager::kMarked));
    // Display was unmarked and becomes marked, and the other pages take over its new state. Audio
    // and Sound were marked already and stay so, which flipping each page by itself would have
    // undone.
    EXPECT_TRUE(GTreePrefInformer::toggleMark(entry({u"Display"}), 1, true));
    for (GTreeEntry* page : {audio, entry({u"Audio", u"Sound"}), entry({u"Display"})})
        EXPECT_TRUE(page->hasFlag(GPreferenceManager::kMarked));
    GTreePrefInformer::toggleMark(entry({u"Display"}), 1, true);
    for (GTreeEntry* page : {audio, entry({u"Audio", u"Sound"}), entry({u"Display"})})
        EXPECT_FALSE(page->hasFlag(GPreferenceManager::kMarked));
}

// The command arrives while the editor is open and acts like Cancel: the edit of 6 is lost, the
// program keeps 3 and no file is written.
TEST_F(PreferenceEditorTest, ASecondPreferencesCommandClosesWithoutApplying) {
    runs.script = [&](UWindow* window) {
        level->getEditValue()->setValue(6);
        FMessage message("Interpret");
        // kOwn hands the new action to the message, so it is not dropped here.
        message.setObject("Action", new GAction("File", "Preferences"), FMessage::kOwn);
        EXPECT_EQ(window->handleMessage(message), 1);
    };
    manager->openEditor(u"Audio-Sound");
    EXPECT_EQ(programLevel, 3);
    EXPECT_FALSE(fileExists());
}

// Names every preset it is asked for "Live".
struct LiveName : IPresetNameCallback {
    // Returning true accepts the name, so the preset can be stored without asking the user, and
    // its file becomes Live.xml.
    bool getPresetName(CmObject*, String& name) override {
        name.assignText16(u"Live");
        return true;
    }
};

// Stores the current configuration as a preset, chooses it again and checks that the recalled
// object was rebuilt from the file.
TEST_F(PreferenceEditorTest, AStoredConfigurationIsReadBackFromItsFileAndRecalled) {
    manager->enablePresets(true);
    LiveName live;
    int32 stored = -1;
    std::vector<std::string> shown;
    runs.script = [&](UWindow* window) {
        // Records the class of each window that is run. An alert about a failed store or load
        // would add a second name and fail the comparison after the run.
        shown.push_back(window->getClassName());
        if (!window->isOfClass(GPreferenceEditor::kClassName, false))
            return;  // an alert: its run ends unanswered
        UPresetListValue* presets = static_cast<GPreferenceEditor*>(window)->getPresetsValue();
        ASSERT_NE(presets, nullptr);
        presets->setNameCallback(&live);
        press(window, GPreferenceEditor::kStorePresetTag);
        // Storing also selects the new preset, so the value is now its index; a negative one would
        // mean that none is selected.
        stored = presets->getValue();
        ASSERT_GE(stored, 0);
        // Choosing it again reads the file and recalls what it holds: the
        // configuration read from the file, not the manager it was stored from.
        presets->setValue(stored);
        EXPECT_EQ(presets->getValue(), stored);
        CmObject* recalled = presets->getWatchedObject();
        EXPECT_TRUE(recalled && recalled->isOfClass(GPreferenceManager::kClassName, true));
        EXPECT_NE(recalled, static_cast<CmObject*>(manager));
        // Takes the pointer to the local callback back before the dialog closes.
        presets->setNameCallback(nullptr);
        press(window, GPreferenceEditor::kCancelTag);
    };
    manager->openEditor(u"Audio-Sound");
    EXPECT_EQ(shown, std::vector<std::string>{GPreferenceEditor::kClassName}) << "no alert";
    std::string file;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder.path()))
        if (item.path().filename() == "Live.xml")
            file = item.path().string();
    ASSERT_NE(file, "");
    // The message prints the path found, so a file stored in another folder can be located at
    // once.
    EXPECT_NE(file.find("Configurations"), std::string::npos) << file;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The file names the class of the stored object, matching the class of the recalled one above.
    EXPECT_NE(text.str().find("GPreferenceManager"), std::string::npos) << text.str();
}

}  // namespace
