// The language preference that the translator's set-up offers through the
// preference manager under the translated "General", titled with the plain
// text "a language" even where the data translates it: it lists the
// declared languages, shows the one in use, and a choice is written to the
// language file for the next start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpreferencevalue.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ulanguage.h"
#include "gui/core/utranslator.h"
#include "gui/values/ustringvalue.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/temporaryfolder.h"
#include "tests/support/freshprocess.h"

using namespace Kestrovan;

namespace {

// The texts of the alerts shown so far, emptied in SetUp().
std::vector<std::u16string> alerts;

// Records the text and answers 1 at once, so a test can count the alerts and never waits for a
// user.
int32 recordAlert(const char16* text, int32, const char16*, const char16*, const char16*, bool*) {
    alerts.emplace_back(text ? text : u"");
    return 1;
}

// The accented letters are written as UTF-8 bytes. The literal is split before "ais" because the
// letter a is a hexadecimal digit and would otherwise become part of the escape \xA7. German comes
// first in the table, so it is choice 0 and French is choice 1.
const std::string kTwoLanguages =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Translation><LanguageTable>"
    "<language key=\"de\">Deutsch</language><language key=\"fr\">Fran\xC3\xA7"
    "ais</language></LanguageTable><StringTable>"
    "<String Key=\"File\"><de>Datei</de><fr>Fichier</fr></String>"
    "<String Key=\"a language\"><de>eine Sprache</de><fr>une langue</fr></String>"
    "<String Key=\"General\"><de>Allgemein</de><fr>G\xC3\xA9n\xC3\xA9ral</fr></String>"
    "<String Key=\"Language\"><de>Sprache</de><fr>Langue</fr></String>"
    "</StringTable></Translation>\n";

class LanguagePreference : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        // Both folders belong to the whole process, so they are saved here and put back in
        // TearDown().
        savedPreferences = UController::getPreferencesFolder();
        savedApplication = UController::getApplicationFolder();
        mkdir((temporary / "prefs").c_str(), 0700);
        mkdir((temporary / "app").c_str(), 0700);
        UController::getPreferencesFolder().setFromPosixPath((temporary / "prefs").c_str());
        UController::getApplicationFolder().setFromPosixPath((temporary / "app").c_str());
        setApplication(&applicationStandIn);
        KestrovanTest::standInForAlertBox(&recordAlert);
        alerts.clear();
        // The test starts from English, so French can only come from the set-up reading the
        // language file.
        ULanguage::instance().setLanguage(ULanguage::kEnglish);
        // The set-up offers the preference to the current manager, so the instance must be in
        // place before startUp() runs.
        GPreferenceManager::setInstance(manager);
    }
    void TearDown() override {
        // The instance is cleared before the manager's reference is dropped, so it never points to
        // a released object.
        GPreferenceManager::setInstance(nullptr);
        manager->dropReference();
        KestrovanTest::restoreAlertBox();
        setApplication(nullptr);
        UController::getPreferencesFolder() = savedPreferences;
        UController::getApplicationFolder() = savedApplication;
    }
    // The preference as the manager holds it on the page and under the
    // title given, after the global translator's set-up.
    GPreferenceValue* startUp(const char16* page, const char16* title) {
        // The set-up must run first, since the lookup below finds only what it has offered.
        UTranslator::getGlobal()->setup(false);
        const char16* const path[] = {page, title, nullptr};
        CmObject* found = manager->findPreference(path);
        // The class is checked before the cast, so null means either that nothing was found or
        // that it is another kind of object.
        return found && found->isOfClass(GPreferenceValue::kClassName, true)
                   ? static_cast<GPreferenceValue*>(found)
                   : nullptr;
    }
    static std::vector<std::u16string> choices(GPreferenceValue* preference) {
        // The cast is not checked, so the preference passed in must be one of the list kind.
        auto* list = static_cast<UStringListValue*>(preference->getValue());
        std::vector<std::u16string> names;
        for (int32 i = 0; i < list->getCount(); i++) names.emplace_back(list->getString(i));
        return names;
    }

    void chooseALanguage();
    void chooseWithoutTranslationData();

    KestrovanTest::TemporaryFolder temporary;
    GPreferenceManager* manager = new GPreferenceManager;
    FNPath savedPreferences{FPath::kFolder};
    FNPath savedApplication{FPath::kFolder};
    struct StandIn : UApplication {
    } applicationStandIn;
};

}  // namespace

// The global translator is set up once in a process, so each test runs in a
// child started afresh.
#define IN_A_FRESH_PROCESS(checks)                                  \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                 \
    EXPECT_EXIT(                                                    \
        {                                                           \
            checks();                                               \
            KestrovanTest::exitWithTheFailures();                   \
        },                                                          \
        testing::ExitedWithCode(0), "")

TEST_F(LanguagePreference, ChoosingALanguageWritesTheLanguageFileForTheNextStart) {
    // In the "threadsafe" style Google Test starts the test program again for the child and runs
    // this test from its beginning, SetUp() included, with a fixture of its own. The test passes
    // only if the child exits with 0.
    IN_A_FRESH_PROCESS([this] { chooseALanguage(); });
}

TEST_F(LanguagePreference, WithoutTranslationDataOnlyTheBuiltInLanguageIsOffered) {
    IN_A_FRESH_PROCESS([this] { chooseWithoutTranslationData(); });
}

void LanguagePreference::chooseALanguage() {
    // Both files must be there before startUp(), because the set-up reads them. The code "fr" also
    // decides the page name expected next, the French form of "General".
    temporary.write("prefs/lang.cfg", "fr");
    temporary.write("app/translation.xml", kTwoLanguages);
    GPreferenceValue* preference = startUp(u"G\u00E9n\u00E9ral", u"a language");
    ASSERT_NE(preference, nullptr) << "on the translated page, under the plain title";
    EXPECT_EQ(std::u16string(preference->getTitle().chars16()), u"a language");
    EXPECT_EQ(preference->getKind(), GPreferenceValue::kList);
    EXPECT_EQ(preference->getValue()->getTag(), int32(UTranslator::kLanguageTag));
    // The choices are the display names from the language table, in its order, not the codes "de"
    // and "fr".
    EXPECT_EQ(choices(preference), (std::vector<std::u16string>{u"Deutsch", u"Fran\u00E7ais"}));
    EXPECT_EQ(preference->getValue()->getValue(), 1) << "shows the language in use";

    // Choosing the language in use writes nothing and tells nothing.
    preference->getValue()->setValueAndPerform(1);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(temporary.read("prefs/lang.cfg"), "fr");

    // Choice 0 is Deutsch, so the file gets its code "de", and one alert tells that a restart is
    // needed.
    preference->getValue()->setValueAndPerform(0);
    EXPECT_EQ(temporary.read("prefs/lang.cfg"), "de");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              u"You must restart the application for the language switch to take effect.");
    EXPECT_STREQ(UTranslator::getGlobal()->getLanguageCode(), "fr") << "not before a restart";

    // The next start reads the choice.
    GPreferenceManager::setInstance(nullptr);
    // The global translator is set up only once in a process, so a second translator plays the
    // part of the next start. With no manager set, it has none to offer its preference to.
    UTranslator next;
    next.setup(false);
    EXPECT_STREQ(next.getLanguageCode(), "de");
    // A word from the table shows that the German texts are in use, not just the code.
    EXPECT_EQ(std::u16string(next.translate(u"File")), u"Datei");
}

void LanguagePreference::chooseWithoutTranslationData() {
    // Neither file is written here, so the page keeps the untranslated name "General".
    GPreferenceValue* preference = startUp(u"General", u"a language");
    ASSERT_NE(preference, nullptr);
    EXPECT_EQ(choices(preference), std::vector<std::u16string>{u"American English (built-in)"});
    // The only entry is already the language in use, so choosing it shows no alert and writes no
    // language code.
    preference->getValue()->setValueAndPerform(0);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(temporary.read("prefs/lang.cfg").empty());
}
