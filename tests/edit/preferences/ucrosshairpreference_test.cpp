// The cross-hair preference installed into the preference manager: an entry
// on its category's page in the preference editor, reset by that page's
// Defaults, and its settings held by the manager's presets.
#include "gui/controls/ucrosshairpreference.h"

#include <gtest/gtest.h>

#include <string>

#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gpreference.h"
#include "edit/preferences/gpreferenceeditor.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpreferencevalue.h"
#include "edit/trees/gtreeentry.h"
#include "gui/app/dialogfixture.h"
#include "gui/app/umodaldialog.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/uapplication.h"
#include "gui/graphics/ucolor.h"
#include "gui/values/ufurthervalues.h"
#include "gui/views/ucrosshaircursor.h"
#include "gui/views/uview.h"
#include "storage/fdefaults.h"
#include "support/crosshairpreferencefixture.h"

using namespace Kestrovan;
using KestrovanTest::CrossHairPreferenceTest;

// Exercises one preference in three ways: installed and reached by a command, shown and reset
// inside the preference editor, and saved and loaded through the manager's attributes. The manager
// instance is set before install runs, and the installed object is then looked up by a
// null-terminated path ending in "Cross Hair Cursor". The settings are shared state behind
// UCrossHairCursor::settings(), so the page tests start from the defaults and put them back
// afterwards. A value edited on the page is separate from those settings, while loading attributes
// writes straight into them.
TEST_F(CrossHairPreferenceTest, InstallRegistersTheCommandAndTheManagerKeepsAWorkingHandler) {
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands, nullptr);
    GPreferenceManager manager;
    // This manager lives on the test's stack, so the global pointer is set around install and
    // cleared before the first check can end the test. Left set, it would dangle after the test
    // returns.
    GPreferenceManager::setInstance(&manager);
    const char16* path[] = {u"Editing", u"Cursor", nullptr};
    UCrossHairPreference::install(path);
    GPreferenceManager::setInstance(nullptr);
    EXPECT_NE(commands->findCommand(UCrossHairPreference::kCommandCategory,
                                    UCrossHairPreference::kCommandName),
              nullptr);
    const char16* at[] = {u"Editing", u"Cursor", u"Cross Hair Cursor", nullptr};
    CmObject* installed = manager.findPreference(at);
    ASSERT_NE(installed, nullptr);
    EXPECT_TRUE(installed->isOfClass("UCrossHairPreference", true));
    // An entry on the "Cursor" page, not a page of its own.
    EXPECT_FALSE(manager.findEntry(at, false)->mayHaveChildren());

    // Fired through the command manager's handlers.
    FMessage message("Interpret");
    message.setObject(
        "Action",
        new GAction(UCrossHairPreference::kCommandCategory, UCrossHairPreference::kCommandName),
        FMessage::kOwn);
    // The global instance is already null here, so a non-zero result shows that the handler does
    // its work without looking the manager up.
    EXPECT_NE(commands->dispatchToHandlers(message), 0);
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
    // The manager's end releases it, which leaves the handlers.
}

namespace {

// The preference installed under "Editing" / "Cursor" of a manager of its
// own, beside a number on the same page; its page template is a stand-in
// whose controls bind the five values, as the skin's template does.
class CrossHairPreferencePageTest : public KestrovanTest::DialogFixture {
protected:
    // The application, pool, settings, view builder and manager are replaced in this order, and
    // TearDown undoes them in exactly the reverse order. Keep the two in step when adding another
    // piece of global state.
    void SetUp() override {
        DialogFixture::SetUp();
        setApplication(&application);
        previousPool = FDefaultPool::instance();
        FDefaultPool::setInstance(&pool);
        UCrossHairCursor::settings() = UCrossHairCursor::defaultSettings();
        savedBuilder = UTemplateViewBuilder::createView;
        UTemplateViewBuilder::createView = [](const char* name, IController* controller) -> UView* {
            // Wrapping the name in std::string compares the characters; comparing two const char
            // pointers would compare addresses.
            if (std::string(name) != UCrossHairPreference::kPageTemplate)
                return nullptr;
            for (const char* value :
                 {"enabled", "maskWidth", "maskColor", "lineColor", "lineStyle"})
                controller->getValue(value);
            return new UView(URect(0, 0, 200, 60), nullptr);
        };
        GPreferenceManager::setInstance(manager);
        UCrossHairPreference::install(cursorPage);
        manager->addPreference(new GPreferenceValue(GPreferenceValue::kNumber, u"Speed", nullptr),
                               cursorPage, nullptr);
        const char16* at[] = {u"Editing", u"Cursor", u"Cross Hair Cursor", nullptr};
        CmObject* installed = manager->findPreference(at);
        // The class is checked before the static_cast, which checks nothing itself. If this fails,
        // the test body is skipped but TearDown still runs, so the globals are restored.
        ASSERT_TRUE(installed && installed->isOfClass("UCrossHairPreference", true));
        preference = static_cast<UCrossHairPreference*>(installed);
    }
    void TearDown() override {
        // The instance is cleared before the reference is dropped, so nothing can reach the
        // manager through it during its destruction.
        GPreferenceManager::setInstance(nullptr);
        manager->dropReference();
        UTemplateViewBuilder::createView = savedBuilder;
        UCrossHairCursor::settings() = UCrossHairCursor::defaultSettings();
        FDefaultPool::setInstance(previousPool);
        setApplication(nullptr);
        DialogFixture::TearDown();
    }
    static void press(UWindow* window, int32 tag) {
        UControl* button = UModalDialog::findControlByTag(window, tag);
        ASSERT_TRUE(button) << tag;
        // The value performs at 1 and then returns to 0 without performing, so one call of press
        // means one action.
        button->getValue()->setValueAndPerform(1);
        button->getValue()->setValue(0);
    }

    const char16* cursorPage[3] = {u"Editing", u"Cursor", nullptr};
    struct ApplicationStandIn : UApplication {
    } application;
    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    UTemplateViewBuilder::CreateView savedBuilder = nullptr;
    GPreferenceManager* manager = new GPreferenceManager;
    UCrossHairPreference* preference = nullptr;
};

TEST_F(CrossHairPreferencePageTest, TheCrossHairIsAnEntryOnItsCategoryPageThatDefaultsReset) {
    const char16* at[] = {u"Editing", u"Cursor", u"Cross Hair Cursor", nullptr};
    GTreeEntry* entry = manager->findEntry(at, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->mayHaveChildren());
    {
        // Not among the editor's pages; its view stands on the "Cursor" page.
        Held<GPreferenceEditor> editor(new GPreferenceEditor(manager->getTree(), -1));
        // The entry's index is fed back into pageAt, and nullptr there means that the entry has no
        // page of its own.
        EXPECT_EQ(GPreferenceEditor::pageAt(manager->getTree(), GPreferenceEditor::pageIndexOf(
                                                                    manager->getTree(), entry)),
                  nullptr);
        UView* page =
            editor->buildPage(manager->findEntry(cursorPage, false), URect(0, 0, 300, 200));
        ASSERT_NE(page, nullptr);
        int32 views = 0;
        for (UView* child = page->getFirstChild(); child; child = page->getChildAfter(child))
            views++;
        EXPECT_EQ(views, 2) << "the number and the cross-hair";
        EXPECT_EQ(preference->getShownFlag(), 1);
        page->dropReference();
    }

    // Defaults on the "Cursor" page puts the page's values back; the settings
    // wait for Apply, and Cancel leaves them.
    int32 resetWidth = 0;
    uint32 resetColour = 0;
    // The script runs while the dialog is up, so it copies what it sees into the outer locals,
    // which are checked after openEditor returns.
    runs.script = [&](UWindow* window) {
        UValue* width = preference->getValue("maskWidth");
        ASSERT_NE(width, nullptr);
        width->setValue(3);
        static_cast<UColorValue*>(preference->getValue("lineColor"))->setColor(UColor(0x123456u));
        press(window, GPreferenceEditor::kDefaultsTag);
        resetWidth = width->getValue();
        UColor colour;
        static_cast<UColorValue*>(preference->getValue("lineColor"))->getColor(colour);
        resetColour = colour.getRGB();
        press(window, GPreferenceEditor::kCancelTag);
    };
    // Three different widths tell the sources apart: 1 is the live setting, 3 the edit on the page
    // and 2 the default. Reading 2 after Defaults rules out a reread of the live setting, and the
    // final 1 shows that neither button wrote to it.
    UCrossHairCursor::settings().maskWidth = 1;
    manager->openEditor(u"Editing-Cursor");
    EXPECT_EQ(runs.runs, 1);
    EXPECT_EQ(resetWidth, 2);
    EXPECT_EQ(resetColour, UCrossHairCursor::defaultSettings().lineColor);
    EXPECT_EQ(UCrossHairCursor::settings().maskWidth, 1);
}

TEST_F(CrossHairPreferencePageTest, APresetOfTheManagerCarriesTheSettings) {
    String key;
    EXPECT_TRUE(static_cast<GPreference*>(preference)->getDefaultsPath(key));
    EXPECT_STREQ(key.chars8(), "Cross Hair Cursor");
    EXPECT_EQ(std::u16string(preference->getTitle().chars16()), u"Cross Hair Cursor");

    // This is a reference to the live settings, so the later assignment of the defaults overwrites
    // them in place and the checks through s read what loadAttributes wrote.
    UCrossHairCursor::Settings& s = UCrossHairCursor::settings();
    s.enabled = false;
    s.maskWidth = 3;
    s.lineColor = 0x123456;
    s.lineStyle = 1;
    Held<FAttributes> preset(FAttributes::newTree());
    ASSERT_TRUE(manager->saveAttributes(*preset));
    ASSERT_NE(preset->getAttributes("Cross Hair Cursor"), nullptr);

    // Without this reset the checks below would pass on the values assigned earlier, even if
    // loading did nothing.
    s = UCrossHairCursor::defaultSettings();
    ASSERT_TRUE(manager->loadAttributes(*preset));
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.maskWidth, 3);
    EXPECT_EQ(s.lineColor, 0x123456u);
    EXPECT_EQ(s.lineStyle, 1);
    EXPECT_EQ(s.maskColor, UCrossHairCursor::defaultSettings().maskColor);
    // The flag is 1 although enabled was just loaded as false, so it does not mirror whether the
    // cross-hair is switched on.
    EXPECT_EQ(preference->getShownFlag(), 1);
}

}  // namespace
