// The preference manager: pages made once, key commands that step on/off
// and list preferences with their status texts, the attribute form of all
// or only the marked pages, the defaults hooks, the editor's page index of
// a focus path, and "pref:" names resolved through its tree.
#include "edit/preferences/gpreferencemanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/preferences/gpathpreference.h"
#include "edit/preferences/gpreferenceeditor.h"
#include "edit/preferences/gpreferencevalue.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "gui/descriptions/gpreferencevalueaccessor.h"
#include "gui/popups/popupfixture.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/upopupwindow.h"
#include "storage/fdefaults.h"

using namespace Kestrovan;

namespace {

// The status texts, as the manager hands them to the notice popup; no
// popup opens.
std::vector<std::u16string> shown;
// Takes the place of the maker of notice views. Returning null keeps a popup from opening, and a
// null text is recorded as an empty one so that the number of notices still comes out right.
UView* recordStatus(const char16* text, const UFont*) {
    shown.emplace_back(text ? text : u"");
    return nullptr;
}

// An installed manager with a few pages:
//   Editing / Tools: "Snap" (on/off), "Grid" (list of three)
//   Editing / Cursor: "Speed" (number)
//   General: "Account" (password), "Folder" (path)
class PreferenceManagerTest : public ::testing::Test {
protected:
    // Installs the test's own pool, the recording notice maker and the manager before the
    // preferences are added and bound, since binding writes to the installed pool and the commands
    // are to be made for this manager.
    void SetUp() override {
        previousPool = FDefaultPool::instance();
        FDefaultPool::setInstance(&pool);
        previousNotice = UPopupWindow::noticeViewMaker;
        UPopupWindow::noticeViewMaker = &recordStatus;
        shown.clear();
        GPreferenceManager::setInstance(manager);
        manager->enableCommands(true);
        snap = add(new GPreferenceValue(GPreferenceValue::kOnOff, u"Snap", nullptr), tools);
        snap->bindDefaults("Tools", "Snap");
        // The null closes the list of choices; "Fine" is 0, "Medium" 1 and "Coarse" 2.
        const char16* sizes[] = {u"Fine", u"Medium", u"Coarse", nullptr};
        grid =
            add(new GPreferenceValue(GPreferenceValue::kList, u"Grid", new UStringListValue(sizes)),
                tools);
        grid->bindDefaults("Tools", "Grid");
        speed = add(new GPreferenceValue(GPreferenceValue::kNumber, u"Speed", nullptr), cursor);
        speed->bindDefaults("Cursor", "Speed");
        auto* secret =
            add(new GPreferenceValue(GPreferenceValue::kPassword, u"Account", nullptr), general);
        secret->bindDefaults("General", "Account");
        // This preference has neither a path nor a binding to the defaults. It serves as the one
        // that is not a value preference.
        add(new GPathPreference(u"Folder", nullptr), general);
    }
    // Undoes SetUp in the globals. The notice maker is static and would otherwise keep recording
    // in later tests, among them the one that needs a real popup; the pool is a member about to be
    // destroyed.
    void TearDown() override {
        manager->enableCommands(false);
        GPreferenceManager::setInstance(nullptr);
        manager->dropReference();
        UPopupWindow::noticeViewMaker = previousNotice;
        FDefaultPool::setInstance(previousPool);
    }
    // A template so that the caller gets back the type it passed in and can bind the preference
    // right away. The null sort key leaves the order to the titles.
    template <class T>
    T* add(T* preference, const char16* const* path) {
        EXPECT_TRUE(manager->addPreference(preference, path, nullptr));
        return preference;
    }
    // Sends the manager a command as a key or menu would. The category and name select the
    // preference, while the title is what the status text shows. The result is 1 for handled and 0
    // for not; the message owns the action.
    int32 fire(const char* id, const char* category, const char* name, const char16* title) {
        FMessage message(id);
        auto* action = new GAction(category, name);
        action->setTitle(title);
        message.setObject("Action", action, FMessage::kOwn);
        return manager->handleMessage(message);
    }
    // Looks up an entry without making it, adding the null that findEntry needs at the end of the
    // path.
    GTreeEntry* entry(std::initializer_list<const char16*> names) {
        std::vector<const char16*> path(names);
        path.push_back(nullptr);
        return manager->findEntry(path.data(), false);
    }

    const char16* tools[3] = {u"Editing", u"Tools", nullptr};
    const char16* cursor[3] = {u"Editing", u"Cursor", nullptr};
    const char16* general[2] = {u"General", nullptr};
    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    UPopupWindow::NoticeViewMaker previousNotice = nullptr;
    GPreferenceManager* manager = new GPreferenceManager;
    GPreferenceValue* snap = nullptr;
    GPreferenceValue* grid = nullptr;
    GPreferenceValue* speed = nullptr;
};

// A status text is a notice that stays 2200 ms of the controller's clock.
class PreferenceStatusTime : public KestrovanTest::PopupFixture {};

// Uses the real popup and the fixture's clock, so it needs a manager of its own and not the
// fixture that replaces the notice maker.
TEST_F(PreferenceStatusTime, AStatusTextStaysTwoThousandTwoHundredMilliseconds) {
    auto* manager = new GPreferenceManager;
    GPreferenceManager::setInstance(manager);
    manager->enableCommands(true);
    const char16* tools[2] = {u"Tools", nullptr};
    ASSERT_TRUE(manager->addPreference(
        new GPreferenceValue(GPreferenceValue::kOnOff, u"Snap", nullptr), tools, nullptr));
    // The notice counts its time from this moment, so the clock has to be set before the command
    // is sent.
    clocked->now = 10000;
    FMessage message("Interpret");
    auto* action = new GAction("Preferences", "Tools - Snap");
    action->setTitle(u"Tools - Snap");
    message.setObject("Action", action, FMessage::kOwn);
    EXPECT_EQ(manager->handleMessage(message), 1);
    UPopupWindow* notice = nullptr;
    for (UWindow* window : UDesktop::instance()->getWindows())
        if (window->isExactClass(UPopupWindow::kClassName))
            notice = static_cast<UPopupWindow*>(window);
    ASSERT_NE(notice, nullptr) << "no notice shown";
    // Closing may drop the desktop's reference, and the window state is still read afterwards, so
    // the test holds one of its own.
    notice->addReference();
    auto closed = [notice] { return (notice->getWindowState() & UWindow::kClosed) != 0; };
    // Both sides of the limit: at 12199 the notice must still be open, and at 12200 it must be
    // closed.
    notice->onIdle(10000 + 2199);
    EXPECT_FALSE(closed()) << "closed before its time";
    notice->onIdle(10000 + 2200);
    EXPECT_TRUE(closed()) << "still open after its time";
    notice->dropReference();
    manager->enableCommands(false);
    GPreferenceManager::setInstance(nullptr);
    manager->dropReference();
}

TEST_F(PreferenceManagerTest, PagesAreMadeOnceAndEntriesAreFoundByTitle) {
    GTreeEntry* root = manager->getTree()->getRoot();
    // The false counts only direct children; the deeper pages and their preferences are left out.
    EXPECT_EQ(root->countDescendants(false), 2);  // Editing, General
    GTreeEntry* editing = entry({u"Editing"});
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->countDescendants(false), 2);  // Tools, Cursor
    // A preference is a leaf of the tree whose data is the preference itself.
    EXPECT_EQ(entry({u"Editing", u"Tools", u"Snap"})->getData(), snap);
    EXPECT_FALSE(entry({u"Editing", u"Tools", u"Snap"})->mayHaveChildren());
    // Titles are matched with upper and lower case kept apart, and a miss does not make a page.
    EXPECT_EQ(entry({u"Editing", u"tools"}), nullptr);
    EXPECT_EQ(manager->findEntry(nullptr, false), root);

    CmArray found;
    EXPECT_TRUE(manager->collectPreferences(tools, found));
    EXPECT_EQ(found.getCount(), 2);
    found.removeAll();
    // Skipping the first title leaves the path "Cursor", and there is no such page directly below
    // the root.
    EXPECT_FALSE(manager->collectPreferences(cursor + 1, found));  // "Cursor" at the top: none
}

// The recorded notices are compared as one list at the end of the first part, so their order and
// number count as well as their texts.
TEST_F(PreferenceManagerTest, CommandsToggleAndStepWithTheirStatusTexts) {
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands, nullptr);
    // A command is named after the last page and the preference, without the pages above: "Tools -
    // Snap", not "Editing - Tools - Snap". The number "Speed" gets none, since it cannot be
    // stepped.
    EXPECT_NE(commands->findCommand("Preferences", "Tools - Snap"), nullptr);
    EXPECT_NE(commands->findCommand("Preferences", "Tools - Grid"), nullptr);
    EXPECT_EQ(commands->findCommand("Preferences", "Cursor - Speed"), nullptr);
    // The question whether a command can be interpreted is answered by its category alone: an
    // unknown name in "Preferences" gives 1, a known name in "File" gives 0.
    EXPECT_EQ(fire("CanInterpret", "Preferences", "anything", u""), 1);
    EXPECT_EQ(fire("CanInterpret", "File", "Tools - Snap", u""), 0);

    EXPECT_EQ(fire("Interpret", "Preferences", "Tools - Snap", u"Tools - Snap"), 1);
    EXPECT_EQ(snap->getValue()->getValue(), 1);
    EXPECT_EQ(fire("Interpret", "Preferences", "Tools - Snap", u"Tools - Snap"), 1);
    // Three steps go once around the list, from 0 to 1, 2 and back to 0, which yields Medium,
    // Coarse and Fine in the texts.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(fire("Interpret", "Preferences", "Tools - Grid", u"Grid"), 1);
    EXPECT_EQ(grid->getValue()->getValue(), 0);
    // An unknown name is reported as not handled, yet a text is still shown, made from the
    // action's title.
    EXPECT_EQ(fire("Interpret", "Preferences", "No Such", u"Lost"), 0);
    EXPECT_EQ(shown, (std::vector<std::u16string>{
                         u"Activated: Tools - Snap", u"Deactivated: Tools - Snap", u"Grid: Medium",
                         u"Grid: Coarse", u"Grid: Fine", u"Changed: Lost"}));

    // While the editor shows it, the command does nothing and says nothing.
    shown.clear();
    // Creating a view starts the edit. From here until endEdit the preference refuses to step, so
    // that a command cannot change the program behind the open dialog.
    UView* view = snap->createView(URect(0, 0, 100, 20));
    EXPECT_EQ(fire("Interpret", "Preferences", "Tools - Snap", u"Tools - Snap"), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(snap->getValue()->getValue(), 0);
    if (view)
        view->dropReference();
    snap->endEdit();
}

// Saves one state three ways: everything, marked pages with none marked, and marked pages with
// Tools marked. The last set is then loaded again.
TEST_F(PreferenceManagerTest, PresetsHoldAllOrOnlyTheMarkedPagesAndMarkWhatTheyLoad) {
    snap->getValue()->setValue(1);
    FAttributes all;
    ASSERT_TRUE(manager->saveAttributes(all));
    // The name of each group runs page and preference together, "Tools" and "Snap" giving
    // "ToolsSnap".
    EXPECT_NE(all.getAttributes("ToolsSnap"), nullptr);
    EXPECT_NE(all.getAttributes("ToolsGrid"), nullptr);
    EXPECT_NE(all.getAttributes("CursorSpeed"), nullptr);
    // A password is saved as nothing at all.
    FAttributes* account = all.getAttributes("GeneralAccount");
    // Either form is accepted, no group at all or a group without its text.
    EXPECT_TRUE(!account || !account->getString("String"));

    manager->setStoreMarkedOnly(true);
    FAttributes none;
    manager->saveAttributes(none);
    EXPECT_EQ(none.getAttributes("ToolsSnap"), nullptr);
    EXPECT_EQ(none.getAttributes("CursorSpeed"), nullptr);
    // The mark is set on the page, and both the saving and the skipping of a preference follow
    // from its page.
    entry({u"Editing", u"Tools"})->changeFlag(GPreferenceManager::kMarked, true);
    FAttributes marked;
    manager->saveAttributes(marked);
    EXPECT_NE(marked.getAttributes("ToolsSnap"), nullptr);
    EXPECT_EQ(marked.getAttributes("CursorSpeed"), nullptr);
    manager->setStoreMarkedOnly(false);

    // Changed first, so that the 1 found after loading can only have come from the preset.
    snap->getValue()->setValue(0);
    EXPECT_TRUE(manager->loadAttributes(marked));
    EXPECT_EQ(snap->getValue()->getValue(), 1);
    // Loading flags the preferences found in the preset. "Speed" was not among the saved ones and
    // stays unflagged.
    EXPECT_EQ(snap->getShownFlag(), 1);
    EXPECT_EQ(speed->getShownFlag(), 0);
}

TEST_F(PreferenceManagerTest, TheDefaultsHooksStoreAndReloadEveryPreference) {
    snap->getValue()->setValue(1);
    speed->getValue()->setValue(42);
    manager->storeAll();
    EXPECT_EQ(pool.getGroup("Tools", 0, false)->getIntValue("Snap"), 1);
    EXPECT_EQ(pool.getGroup("Cursor", 0, false)->getIntValue("Speed"), 42);
    // Changes the stored number behind the manager's back, as a newly read file would, so 7 can
    // reach "Speed" only by a load.
    pool.getGroup("Cursor", 0, false)->setInt("Speed", 7);
    // The pool's load hooks reach the installed manager.
    ASSERT_TRUE(pool.applyLoadedData());
    EXPECT_EQ(speed->getValue()->getValue(), 7);
}

// The index counts pages only, so "Snap" and "Grid" do not push General further down. A path that
// names a preference, nothing or an unknown page gives -1.
TEST_F(PreferenceManagerTest, AFocusPathGivesTheEditorsPageIndex) {
    // Pages below the root, depth first, the tree keeping them sorted:
    // Editing, Cursor, Tools, General.
    struct Case {
        const char16* path;
        int32 index;
    } cases[] = {{u"Editing", 0},
                 {u"Editing-Tools", 2},
                 {u"Editing-Cursor", 1},
                 {u"General", 3},
                 {u"Editing-Nothing", -1},
                 {u"", -1},
                 {u"Editing-Tools-Snap", -1}};
    for (const Case& c : cases) {
        const int32 index = manager->findFocusIndex(c.path);
        EXPECT_EQ(index, c.index) << String(c.path).chars8();
        // For a found page the way back is checked too: the index must lead to a page whose path
        // is the text we started from.
        if (index >= 0) {
            EXPECT_EQ(std::u16string(GPreferenceManager::makeEntryPath(
                                         GPreferenceEditor::pageAt(manager->getTree(), index))
                                         .chars16()),
                      c.path)
                << String(c.path).chars8();
        }
    }
    EXPECT_EQ(manager->findFocusIndex(nullptr), -1);
}

TEST_F(PreferenceManagerTest, PrefNamesResolveToLiveValuesOfValuePreferencesOnly) {
    GPreferenceValueAccessor* accessor = GPreferenceValueAccessor::instance(true);
    ASSERT_NE(accessor, nullptr);
    struct Case {
        const char* name;
        // Compared by address: the accessor must hand out the preference's own value, not a copy,
        // so that a control using it changes the setting itself. Null stands for names that must
        // not resolve.
        UValue* value;
    } cases[] = {
        {"pref:Editing:Tools:Snap", snap->getValue()},
        {"pref: Editing ::Tools:: Snap ", snap->getValue()},
        {"pref:Editing:Cursor:Speed", speed->getValue()},
        {"pref:", nullptr},                    // the root
        {"pref:Editing:Tools", nullptr},       // a page
        {"pref:General:Folder", nullptr},      // not a value preference
        {"pref:General:Account", nullptr},     // a password
        {"Pref:Editing:Tools:Snap", nullptr},  // another prefix
        {"pref:Editing:Tools:Snap:More", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(accessor->getValue(c.name), c.value) << c.name;

    // 19 names fit; a 20th is refused rather than cut off.
    std::string deep = "pref";
    std::vector<String> names;
    // The names are finished before the path is built, because the path keeps pointers into these
    // strings and a growing vector could move them.
    for (int i = 0; i < 20; i++) names.emplace_back(("P" + std::to_string(i)).c_str());
    std::vector<const char16*> path;
    // Eighteen pages, P0 to P17, and "Leaf" make the 19 names that fit; P18 and P19 are not used.
    for (int i = 0; i < 18; i++) {
        path.push_back(names[size_t(i)].chars16());
        deep += ":P" + std::to_string(i);
    }
    path.push_back(nullptr);
    auto* leaf = new GPreferenceValue(GPreferenceValue::kOnOff, u"Leaf", nullptr);
    ASSERT_TRUE(manager->addPreference(leaf, path.data(), nullptr));
    EXPECT_EQ(accessor->getValue((deep + ":Leaf").c_str()), leaf->getValue());
    // "Beyond" is the 20th name. If it were dropped silently, the rest would still resolve to
    // "Leaf" and hand out the wrong value.
    EXPECT_EQ(accessor->getValue((deep + ":Leaf:Beyond").c_str()), nullptr);

    // The accessor looks for the installed manager at each request, so without one even a known
    // name gives null. The manager itself lives on until TearDown.
    GPreferenceManager::setInstance(nullptr);
    EXPECT_EQ(accessor->getValue("pref:Editing:Tools:Snap"), nullptr);
}

}  // namespace
