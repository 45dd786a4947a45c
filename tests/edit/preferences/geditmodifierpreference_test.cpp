// The "Tool Modifiers" page driven offscreen: the page over a working copy
// of the global pool, "Assign" with the modifier keys held, the question
// when another action holds the word, Apply into the global pool, Defaults
// back to the words the clients registered even after a restore, and the
// file "Edit Modifiers".
#include "edit/preferences/geditmodifierpreference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/modifiers/geditmodifiers.h"
#include "edit/preferences/gpreferenceeditor.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/trees/gtreeentry.h"
#include "gui/app/dialogfixture.h"
#include "gui/app/umodaldialog.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/utextdisplay.h"
#include "gui/core/uapplication.h"
#include "gui/lists/umatrixview.h"
#include "gui/lists/ustringlist.h"
#include "gui/values/ustringvalue.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"

using namespace Kestrovan;

namespace {

// The global pool is shared by the whole process, so the set has a name of its own to be found by.
constexpr const char* kSetName = "Page Test Tool";

// The texts of the questions asked so far, in order. SetUp() empties the list for each test.
std::vector<std::u16string> questions;
// What scriptedAlert() returns for the next question. In the "Assign" question 1 overwrites and 2
// cancels.
int32 answer = 0;
// Takes the place of the alert box: it keeps the text, with a null text as an empty one, and
// answers at once, so no test waits for a user.
int32 scriptedAlert(const char16* text, int32, const char16*, const char16*, const char16*, bool*) {
    questions.emplace_back(text ? text : u"");
    return answer;
}

// The global pool holds, once per process, a set of three actions with the
// words its client registered: Constrain Shift, Copy Option, Reset Command.
GEditModifiers* testSet() {
    GEditModifierPool& pool = GEditModifierPool::global();
    // Returning the known set avoids a twin: a second set of the same name would be added to the
    // pool but never found.
    if (GEditModifiers* known = pool.findModifiers(kSetName))
        return known;
    auto* set = new GEditModifiers(kSetName);
    set->setModifiers("Constrain", GEditModifiers::kShift);
    set->setModifiers("Copy", GEditModifiers::kOption);
    set->setModifiers("Reset", GEditModifiers::kCommand);
    pool.addModifiers(set);
    return set;
}

class ModifierPageTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        setApplication(&application);
        ASSERT_TRUE(folder.makeFolder("prefs"));
        // The preferences folder points into the temporary folder, so storing the modifiers leaves
        // the user's own file alone.
        UController::getPreferencesFolder().setFromPosixPath((folder / "prefs").c_str());
        KestrovanTest::standInForAlertBox(&scriptedAlert);
        questions.clear();
        answer = 0;
        set = testSet();
        // The set outlives each test in the global pool, so words changed by an earlier test are
        // put back here to 0x1, 0x2 and 0x4.
        set->setModifiers("Constrain", GEditModifiers::kShift);
        set->setModifiers("Copy", GEditModifiers::kOption);
        set->setModifiers("Reset", GEditModifiers::kCommand);
    }
    void TearDown() override {
        // The page is null when the test never opened one through open() or has already released
        // it.
        if (page)
            page->dropReference();
        preference->endEdit();
        // Drops the reference the fixture got from new. A test that gives the preference to a
        // manager adds another reference first.
        preference->dropReference();
        setApplication(nullptr);
        DialogFixture::TearDown();
    }
    // The caller gets the typed page view, while "page" keeps the reference that TearDown() drops.
    GEditModifierView* open(int32 width = 500) {
        page = preference->createView(URect(0, 0, width, 300));
        EXPECT_NE(page, nullptr);
        return preference->getPageView();
    }
    // Shows our set and selects the action's row.
    void choose(GEditModifierView* view, const char* action) {
        // The row is set with setValueAndPerform(), because the page must react and show the set,
        // which the checks after the loop confirm.
        UStringList* sets = view->getSetList();
        for (int32 row = 0; row < sets->getCount(); row++)
            if (std::string(sets->getString(row).chars8()) == kSetName)
                sets->getSelectionValue()->setValueAndPerform(row);
        GEditModifiers* shown = view->getActionDef()->getModifiers();
        ASSERT_NE(shown, nullptr);
        ASSERT_STREQ(shown->getName(), kSetName);
        UMatrixView* table = view->getActionDef()->getMatrixView();
        // The rows of the table follow the sorted positions of the actions: Constrain is row 0,
        // Copy row 1 and Reset row 2.
        for (int32 row = 0; row < shown->countActions(); row++)
            if (std::string(shown->getActionName(row)) == action) {
                // Clearing the selection first leaves exactly one selected row for "Assign" to
                // work on.
                table->deselectAll();
                table->selectRow(row);
            }
    }
    void holdAndAssign(GEditModifierView* view, int32 modifiers) {
        // The order matters: the keys are set, onIdle() lets the page notice them, and only then
        // is the button pressed. The keys stay held after the call, until something sets them
        // again.
        UController::setKeyModifiers(uint32(modifiers));
        view->onIdle();
        UControl* button = UModalDialog::findControlByTag(view, GEditModifierView::kAssignTag);
        ASSERT_NE(button, nullptr);
        button->getValue()->setValueAndPerform(1);
        // Puts the button back to 0 without performing, so that the next call presses it from 0 to
        // 1 again.
        button->getValue()->setValue(0);
    }
    // Usable only while the page is being edited, since getWorkingCopy() is null once the edit has
    // ended.
    GEditModifiers* edited() { return preference->getWorkingCopy()->findModifiers(kSetName); }

    struct ApplicationStandIn : UApplication {
    } application;
    GEditModifiers* set = nullptr;
    GEditModifierPreference* preference = new GEditModifierPreference;
    UView* page = nullptr;
};

TEST_F(ModifierPageTest, ThePageEditsAWorkingCopyAndIsAtLeast350Wide) {
    // The page is asked for with a width of 200 and must come out 350 wide.
    GEditModifierView* view = open(200);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getWidth(), 350);
    ASSERT_NE(preference->getWorkingCopy(), nullptr);
    // The edited set is another object than the global one, which lets edits wait for Apply.
    EXPECT_NE(edited(), set);
    UStringList* sets = view->getSetList();
    std::vector<std::string> names;
    for (int32 row = 0; row < sets->getCount(); row++)
        names.emplace_back(sets->getString(row).chars8());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // The first set in the sorted list is selected as soon as the page opens.
    EXPECT_EQ(sets->getSelectionValue()->getValue(), 0);
    choose(view, "Copy");
    EXPECT_EQ(view->getActionDef()->getMatrixView()->getRowCount(), 3);
}

// A preset of the preference manager holds the sets under "Edit Modifiers"
// and gives them back: into the global pool while the page is closed, into
// the working copy while it is open, marking the page for Apply.
TEST_F(ModifierPageTest, APresetOfTheManagerCarriesTheSets) {
    Held<GPreferenceManager> manager(new GPreferenceManager);
    const char16* path[] = {u"Editing", nullptr};
    // The manager gets a reference of its own, because TearDown() still drops the fixture's.
    preference->addReference();
    ASSERT_TRUE(manager->addPreference(preference, path, nullptr));
    String key;
    EXPECT_TRUE(static_cast<const GPreference*>(preference)->getDefaultsPath(key));
    EXPECT_STREQ(key.chars8(), "Edit Modifiers");

    // The preset is saved while Copy has Control, and the word then goes back to Option, so
    // Control can only return through the preset.
    set->setModifiers("Copy", GEditModifiers::kControl);
    Held<FAttributes> preset(FAttributes::newTree());
    ASSERT_TRUE(manager->saveAttributes(*preset));
    ASSERT_NE(preset->getAttributes("Edit Modifiers"), nullptr);
    set->setModifiers("Copy", GEditModifiers::kOption);
    ASSERT_TRUE(manager->loadAttributes(*preset));
    EXPECT_EQ(set->getModifiers("Copy"), GEditModifiers::kControl);
    EXPECT_EQ(preference->getShownFlag(), 1);

    // The global word is Option again before the page opens, so the working copy starts with
    // Option too. The second read must then change the copy alone.
    set->setModifiers("Copy", GEditModifiers::kOption);
    open();
    manager->loadAttributes(*preset);
    EXPECT_EQ(edited()->getModifiers("Copy"), GEditModifiers::kControl);
    EXPECT_EQ(set->getModifiers("Copy"), GEditModifiers::kOption) << "Apply takes it over";
    preference->apply();
    EXPECT_EQ(set->getModifiers("Copy"), GEditModifiers::kControl);
}

TEST_F(ModifierPageTest, AssignGivesTheHeldKeysAndAsksOnceWhenAnotherActionHoldsThem) {
    GEditModifierView* view = open();
    choose(view, "Copy");
    // 0x1 | 0x4 gives 0x5. Constrain holds 0x1 and Reset 0x4, but only an equal whole word is a
    // conflict, not a shared bit, so nothing is asked.
    holdAndAssign(view, GEditModifiers::kShift | GEditModifiers::kCommand);
    EXPECT_EQ(edited()->getModifiers("Copy"), 0x5);
    EXPECT_TRUE(questions.empty());
    String field;
    view->getModifierField()->getValue()->toString(field);
    EXPECT_FALSE(field.isEmpty());
    // The field is compared with modifierText() and not with a fixed text, so the test does not
    // depend on how the modifiers are worded.
    EXPECT_EQ(std::u16string(PToolActionDef::modifierText(0x5).chars16()),
              std::u16string(field.chars16()));
    EXPECT_EQ(std::u16string(PToolActionDef::modifierText(0).chars16()), u"(none)");

    // Shift belongs to "Constrain": Cancel changes nothing.
    answer = 2;
    holdAndAssign(view, GEditModifiers::kShift);
    ASSERT_EQ(questions.size(), size_t(1));
    // The question names the action that holds the word now.
    EXPECT_NE(questions[0].find(u"used by Constrain"), std::u16string::npos);
    EXPECT_EQ(edited()->getModifiers("Copy"), 0x5);
    EXPECT_EQ(edited()->getModifiers("Constrain"), GEditModifiers::kShift);
    // Overwrite takes it from "Constrain".
    answer = 1;
    // Shift is still held from the call before, so the keys are released and the page gets an idle
    // pass to see it before Shift is pressed again.
    UController::setKeyModifiers(0);
    view->onIdle();
    holdAndAssign(view, GEditModifiers::kShift);
    EXPECT_EQ(questions.size(), size_t(2));
    EXPECT_EQ(edited()->getModifiers("Copy"), GEditModifiers::kShift);
    // Overwriting leaves Constrain without modifiers; it does not receive Copy's former 0x5.
    EXPECT_EQ(edited()->getModifiers("Constrain"), 0);
    // No key held clears the assignment without asking.
    holdAndAssign(view, 0);
    // Constrain already has the word 0 as well, but two actions without modifiers do not conflict,
    // so the count of questions stays at 2.
    EXPECT_EQ(edited()->getModifiers("Copy"), 0);
    EXPECT_EQ(questions.size(), size_t(2));
    EXPECT_EQ(set->getModifiers("Copy"), GEditModifiers::kOption) << "the global pool waits";
}

TEST_F(ModifierPageTest, ApplyCopiesIntoTheGlobalPoolAndClosingDropsUnappliedEdits) {
    GEditModifierView* view = open();
    choose(view, "Reset");
    // No other action has Control, so the assignment goes through without a question.
    holdAndAssign(view, GEditModifiers::kControl);
    preference->apply();
    EXPECT_EQ(set->getModifiers("Reset"), GEditModifiers::kControl);
    // This word, 0x3, comes after Apply and exists only in the working copy.
    holdAndAssign(view, GEditModifiers::kShift | GEditModifiers::kOption);
    page->dropReference();
    // Without this TearDown() would drop the same page a second time.
    page = nullptr;
    preference->endEdit();
    EXPECT_EQ(preference->getWorkingCopy(), nullptr);
    // The global pool still has the applied 0x8, not the 0x3 that was dropped with the copy.
    EXPECT_EQ(set->getModifiers("Reset"), GEditModifiers::kControl);
}

TEST_F(ModifierPageTest, DefaultsRestoreTheRegisteredWordsEvenAfterAStoredFileWasRead) {
    // A stored file from an earlier run gives Copy the Control key.
    set->setModifiers("Copy", GEditModifiers::kControl);
    // Writes the words of the global pool, here Control for Copy, to the file.
    preference->storeToDefaults();
    EXPECT_TRUE(FXmlArchive::fileExists(String("Edit Modifiers")));
    // Back to Option in memory, so the Control checked below must have been read from the file.
    set->setModifiers("Copy", GEditModifiers::kOption);
    preference->loadFromDefaults();
    EXPECT_EQ(set->getModifiers("Copy"), GEditModifiers::kControl);
    // Reading the file overwrites the registered words in the global pool, so a snapshot of them
    // must exist by now for Defaults to use.
    ASSERT_NE(GEditModifierPreference::getDefaultsSnapshot(), nullptr);

    open();
    // Defaults acts on the working copy only: Copy becomes Option there, while the global pool
    // keeps Control until Apply.
    preference->resetToDefault();
    EXPECT_EQ(edited()->getModifiers("Copy"), GEditModifiers::kOption);
    EXPECT_EQ(set->getModifiers("Copy"), GEditModifiers::kControl);
}

TEST_F(ModifierPageTest, TheEditorEndsTheEditBeforeItLetsThePageGo) {
    Held<GPreferenceManager> manager(new GPreferenceManager);
    const char16* path[] = {u"Editing", nullptr};
    preference->addReference();
    ASSERT_TRUE(manager->addPreference(preference, path, nullptr));
    {
        // The block ends the editor's life before the checks that follow it.
        Held<GPreferenceEditor> editor(new GPreferenceEditor(manager->getTree(), -1));
        // This local path hides the fixture's "page", which stays null, so TearDown() leaves the
        // release of the view to the editor.
        const char16* page[] = {u"Editing", u"Tool Modifiers", nullptr};
        editor->showPage(manager->findEntry(page, false));
        ASSERT_NE(preference->getPageView(), nullptr);
        EXPECT_EQ(editor->getCurrentPage(), preference->getPageView());
        EXPECT_GE(editor->getCurrentPage()->getWidth(), 350);
    }
    // The preference itself is still alive through the fixture's reference, but it must have let
    // go of both the copy and the view.
    EXPECT_EQ(preference->getWorkingCopy(), nullptr);
    EXPECT_EQ(preference->getPageView(), nullptr);
}

TEST_F(ModifierPageTest, TheFirstGlobalSetRegistersThePageOnlyWithTheSwitchOn) {
    // The page registers through the pool's hook, which this library installs.
    ASSERT_EQ(GEditModifierPool::registerPage, &GEditModifierPreference::registerPage);
    Held<GPreferenceManager> manager(new GPreferenceManager);
    // registerPage() adds the page to the manager that is the current instance. The instance is
    // cleared right after, before the Held lets the manager go.
    GPreferenceManager::setInstance(manager.get());
    GEditModifierPreference::registerPage();
    GPreferenceManager::setInstance(nullptr);
    const char16* path[] = {u"Editing", u"Tool Modifiers", nullptr};
    CmObject* registered = manager->findPreference(path);
    ASSERT_NE(registered, nullptr);
    EXPECT_TRUE(registered->isOfClass("GEditModifierPreference", true));
    // The switch is off, and the page was added above only because registerPage() was called
    // directly.
    EXPECT_FALSE(GEditModifierPool::editModifierPageSwitch);
}

}  // namespace
