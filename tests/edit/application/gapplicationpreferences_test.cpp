// The framework preferences of the editing application: where they are
// registered, how each carries its setting both ways, the unlimited undo
// limit, the send button and the usage-profiling link.
#include <gtest/gtest.h>

#include <functional>

#include "containers/cmarray.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpreferencevalue.h"
#include "edit/preferences/gpreflink.h"
#include "editingapplication.h"
#include "gui/controls/ghtmlbrowser.h"
#include "gui/controls/ulinkview.h"
#include "gui/core/udesktop.h"
#include "gui/core/uknobmode.h"
#include "gui/core/uslidermode.h"
#include "gui/values/uvalue.h"
#include "gui/views/utooltip.h"
#include "storage/fdefaults.h"
#include "support/recordingurlopener.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The tests register the application's settings as preferences, find them again by page and title,
// and check that values travel both ways: a preference fetches the present setting, and an edit
// performed on its value is written back. Registration goes to whichever manager is installed, so
// the fixture installs one of its own. Most of the settings are static and outlive a test; the
// fixture therefore notes them when it is constructed and restores them afterwards. Page paths are
// arrays of titles that end with null, which the lookup relies on to find their end.
const char16* const kGeneral[] = {u"General", nullptr};
const char16* const kEditing[] = {u"Editing", nullptr};
const char16* const kControls[] = {u"Editing", u"Controls", nullptr};

// Gives each test its own preference manager and defaults pool, and undoes what the test did to
// static settings. Setting up and tearing down mirror each other, with the base fixture first on
// the way in and last on the way out.
class ApplicationPreferencesTest : public EditingApplicationFixture {
protected:
    void SetUp() override {
        EditingApplicationFixture::SetUp();
        previousPool = FDefaultPool::instance();
        // The pool is a member of the fixture and dies with it, so the previous one is noted first
        // and has to be put back in TearDown.
        FDefaultPool::setInstance(&pool);
        GPreferenceManager::setInstance(manager);
        // The link is static, and registration adds a further preference when it is set, so it
        // must not carry over between tests.
        GApplication::setUsageProfileInfoLink(nullptr);
    }
    void TearDown() override {
        // Uninstalled before its reference is dropped, so that the current manager is never a
        // released object.
        GPreferenceManager::setInstance(nullptr);
        manager->dropReference();
        FDefaultPool::setInstance(previousPool);
        KnobGlobals::knobMode = knobMode;
        SliderGlobals::sliderMode = sliderMode;
        UToolTipCollection::setEnabled(tips);
        GActionProcessor::setMaximumUndo(maximumUndo);
        GActionProcessor::setUndoBranchesEnabled(branches);
        GApplication::setUsageProfileInfoLink(nullptr);
        // Only a test that sends makes a browser; for the others the pointer is null and there is
        // nothing to release.
        if (GHTMLBrowser::instance) {
            GHTMLBrowser::instance->dropReference();
            GHTMLBrowser::instance = nullptr;
        }
        EditingApplicationFixture::TearDown();
    }
    // The preference of the title on the page, or null.
    GPreference* find(const char16* const* page, const char16* title) {
        // Builds the full path by putting the title behind the page's own titles: kControls and
        // "Knob Mode" give "Editing", "Controls", "Knob Mode" and the closing null. The vector
        // must live until findPreference returns.
        std::vector<const char16*> path;
        for (; *page; page++) path.push_back(*page);
        path.push_back(title);
        path.push_back(nullptr);
        CmObject* found = manager->findPreference(path.data());
        // The result is a plain CmObject, so its class is checked before the cast. With true,
        // derived classes pass too, which is why a GPreferenceValue is found here as well.
        return found && found->isOfClass(GPreference::kClassName, true)
                   ? static_cast<GPreference*>(found)
                   : nullptr;
    }
    // Narrows find to preferences that carry a value, so a test gets null both for a missing title
    // and for another kind of preference.
    GPreferenceValue* value(const char16* const* page, const char16* title) {
        GPreference* found = find(page, title);
        return found && found->isOfClass(GPreferenceValue::kClassName, true)
                   ? static_cast<GPreferenceValue*>(found)
                   : nullptr;
    }

    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    // The raw pointer holds the reference that came with new; TearDown drops it.
    GPreferenceManager* manager = new GPreferenceManager;
    // These initializers run when the fixture is constructed, before SetUp and the test body, so
    // they catch the settings as they were before the test changed them.
    int16 knobMode = KnobGlobals::knobMode;
    int16 sliderMode = SliderGlobals::sliderMode;
    bool tips = UToolTipCollection::isEnabled();
    int32 maximumUndo = GActionProcessor::getMaximumUndo();
    bool branches = GActionProcessor::isUndoBranchesEnabled();
};

TEST_F(ApplicationPreferencesTest, PreferencesLandOnTheirPagesWithTheirKeysAndKinds) {
    GApplication::registerPreferences(0x7f);
    // One expected preference. Title and key are separate because they can differ: "Enable Undo
    // Branches" is stored under "Undo Branches".
    struct Row {
        const char16* const* page;
        const char16* title;
        const char* key;
        const char* sortKey;
        int32 kind;
    } rows[] = {
        {kControls, u"Knob Mode", "Knob Mode", "z Controls", GPreferenceValue::kList},
        {kControls, u"Slider Mode", "Slider Mode", "z Controls", GPreferenceValue::kList},
        {kGeneral, u"Show Tips", "Show Tips", "edit", GPreferenceValue::kOnOff},
        {kEditing, u"Drag Delay", "Drag Delay", "edit", GPreferenceValue::kNumber},
        {kGeneral, u"Maximum Undo", "Maximum Undo", "edit undo", GPreferenceValue::kNumber},
        {kGeneral, u"Enable Undo Branches", "Undo Branches", "edit undo",
         GPreferenceValue::kOnOff},
        {kGeneral, u"Usage Profile", "Usage Profile", "usage profile", GPreferenceValue::kOnOff},
        {kGeneral, u"Send Usage Profile to Kestrovan", "", "usage profile",
         GPreferenceValue::kButton},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(text8(String(row.title)));
        GPreferenceValue* found = value(row.page, row.title);
        // An assertion rather than an expectation, as the checks that follow use the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getKind(), row.kind);
        EXPECT_EQ(text8(found->getDefaultsKey()), row.key);
        // A preference with a key is stored in the section "GApplication"; one without a key is
        // expected to name no section either.
        EXPECT_EQ(text8(found->getDefaultsSection()), *row.key ? "GApplication" : "");
        EXPECT_EQ(text8(found->getSortKey()), row.sortKey);
    }
    EXPECT_EQ(text8(value(kEditing, u"Drag Delay")->getUnitText()), "ms");
    UValue* knob = value(kControls, u"Knob Mode")->getValue();
    String entry;
    // A plain setValue is enough here, as only the text of entry 1 is wanted and not a changed
    // setting.
    knob->setValue(1);
    knob->toString(entry);
    EXPECT_EQ(text8(entry), "Relative Circular");
    // The highest entry of the list is number 3, the same value that the test of fetching and
    // applying starts from.
    EXPECT_EQ(value(kControls, u"Slider Mode")->getValue()->getMax(), 3);
    // No link without the program's page on usage profiling.
    EXPECT_EQ(find(kGeneral, u"Usage Profiling Info"), nullptr);
}

TEST_F(ApplicationPreferencesTest, OnlyTheFlaggedPreferencesAndNothingWithoutAManager) {
    // Registering with no manager installed must be harmless. The fixture's manager is put back
    // afterwards to show that nothing reached it in the meantime.
    GPreferenceManager::setInstance(nullptr);
    GApplication::registerPreferences(0x7f);
    GPreferenceManager::setInstance(manager);
    CmArray found;
    EXPECT_FALSE(manager->collectPreferences(nullptr, found));

    GApplication::registerPreferences(GApplication::kPrefShowTips | GApplication::kPrefDragDelay);
    EXPECT_NE(value(kGeneral, u"Show Tips"), nullptr);
    EXPECT_NE(value(kEditing, u"Drag Delay"), nullptr);
    EXPECT_EQ(value(kGeneral, u"Maximum Undo"), nullptr);
    // A page exists only through its preferences: with neither the knob nor the slider flag given,
    // "Controls" is absent.
    EXPECT_EQ(manager->findEntry(kControls, false), nullptr);
    EXPECT_TRUE(manager->collectPreferences(kGeneral, found));
    // Two preferences were registered, but Drag Delay lies under "Editing", so only Show Tips is
    // collected from this page.
    EXPECT_EQ(found.getCount(), 1);
    found.removeAll();
}

TEST_F(ApplicationPreferencesTest, EachPreferenceFetchesItsSettingAndAppliesEdits) {
    // A lambda cannot capture a member by its name, so the pointer is copied to a local. The drag
    // delay belongs to the controller, unlike the static settings around it.
    UController* settings = controller;
    // Each row reaches its setting directly through set and get, past the preference, so the two
    // can be compared independently. The values before and edited differ in every row; otherwise
    // an edit that was not applied would go unnoticed.
    struct Row {
        const char16* const* page;
        const char16* title;
        std::function<void(int32)> set;
        std::function<int32()> get;
        int32 before, edited;
    } rows[] = {
        {kControls, u"Knob Mode", [](int32 v) { KnobGlobals::knobMode = int16(v); },
         [] { return int32(KnobGlobals::knobMode); }, 1, 0},
        {kControls, u"Slider Mode", [](int32 v) { SliderGlobals::sliderMode = int16(v); },
         [] { return int32(SliderGlobals::sliderMode); }, 3, 1},
        {kGeneral, u"Show Tips", [](int32 v) { UToolTipCollection::setEnabled(v != 0); },
         [] { return UToolTipCollection::isEnabled() ? 1 : 0; }, 0, 1},
        {kEditing, u"Drag Delay", [settings](int32 v) { settings->setDragDelay(v); },
         [settings] { return settings->getDragDelay(); }, 120, 300},
        {kGeneral, u"Maximum Undo", [](int32 v) { GActionProcessor::setMaximumUndo(v); },
         [] { return GActionProcessor::getMaximumUndo(); }, 40, 250},
        {kGeneral, u"Enable Undo Branches",
         [](int32 v) { GActionProcessor::setUndoBranchesEnabled(v != 0); },
         [] { return GActionProcessor::isUndoBranchesEnabled() ? 1 : 0; }, 0, 1},
        {kGeneral, u"Usage Profile", [this](int32 v) { application->setUsageProfiling(v != 0); },
         [this] { return application->isUsageProfiling() ? 1 : 0; }, 1, 0},
    };
    // The settings get their values before registration, so that the first comparison below tests
    // the fetching.
    for (Row& row : rows) row.set(row.before);
    GApplication::registerPreferences(0x7f);
    for (Row& row : rows) {
        SCOPED_TRACE(text8(String(row.title)));
        GPreferenceValue* found = value(row.page, row.title);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getValue()->getValue(), row.before);
        // This changes the value and also performs the change, which is what carries it to the
        // setting: Drag Delay goes from 120 to 300 on the controller.
        found->getValue()->setValueAndPerform(row.edited);
        EXPECT_EQ(row.get(), row.edited);
    }
    // The application was told of one knob mode, the edited 0. Fetching the earlier 1 was not
    // reported, nor was the change of the slider mode.
    EXPECT_EQ(application->knobModes, std::vector<int32>{0});
}

TEST_F(ApplicationPreferencesTest, MaximumUndoShowsInfinityAtItsLimitAndMeansUnlimited) {
    // The processor stores "unlimited" as -1, while the preference holds its largest number,
    // kMaximumUndoLimit, and shows that as the infinity sign.
    GActionProcessor::setMaximumUndo(-1);
    GApplication::registerPreferences(GApplication::kPrefMaximumUndo);
    GPreferenceValue* found = value(kGeneral, u"Maximum Undo");
    ASSERT_NE(found, nullptr);
    UValue* limit = found->getValue();
    String shown;
    EXPECT_EQ(limit->getValue(), GApplication::kMaximumUndoLimit);
    limit->toString(shown);
    EXPECT_EQ(std::u16string(shown.chars16()), u"\u221E");

    // One typed text, the limit the processor must then hold, and the text shown afterwards. The
    // two can differ: "0" is raised to 1 and shown as "1", and the word "unlimited" turns into the
    // sign.
    struct Typed {
        const char16* text;
        int32 maximumUndo;
        const char16* shownAfter;
    } cases[] = {
        {u"250", 250, u"250"},
        {u"\u221E", -1, u"\u221E"},
        {u"0", 1, u"1"},  // the limit never reaches 0
        {u"12", 12, u"12"},
        {u"unlimited", -1, u"\u221E"},
        {u"", -1, u"\u221E"},
    };
    for (const Typed& typed : cases) {
        SCOPED_TRACE(text8(String(typed.text)));
        // Reading a text also applies it: the processor has the new limit without a separate call
        // to perform the change.
        limit->fromString(typed.text);
        EXPECT_EQ(GActionProcessor::getMaximumUndo(), typed.maximumUndo);
        // The string is reused in each round, which works because toString replaces the text that
        // it held.
        limit->toString(shown);
        EXPECT_EQ(std::u16string(shown.chars16()), typed.shownAfter);
    }
}

TEST_F(ApplicationPreferencesTest, TheSendButtonSendsOnceAndFallsBackToZero) {
    // Records the addresses it is asked to open, so sending can be counted. It must exist before
    // the button is pressed.
    RecordingUrlOpener opener;
    GHTMLBrowser::instance = new GHTMLBrowser(0);
    application->setUsageProfiling(true);
    // Five entries of 5 uses make 25 actions, enough for sending, which needs five entries and 20
    // actions.
    for (int32 i = 0; i < 5; i++)
        application->recordUsage("Group", ("n" + std::to_string(i)).c_str(), 5);
    GApplication::registerPreferences(GApplication::kPrefUsageProfile);
    GPreferenceValue* button = value(kGeneral, u"Send Usage Profile to Kestrovan");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getValue()->getValue(), 0);

    button->getValue()->setValueAndPerform(1);
    EXPECT_EQ(opener.opened.size(), 1u);
    // The value returns to 0 by itself after sending, so the next press is again a change from 0
    // to 1.
    EXPECT_EQ(button->getValue()->getValue(), 0);
    // A successful send clears the counts. The copied list is expected to be empty, so there are
    // no entries to release.
    EXPECT_TRUE(application->copyUsageEntries().empty());
    EXPECT_TRUE(alerts().empty());

    // Setting the button back to 0 as an edit sends nothing.
    button->getValue()->setValueAndPerform(0);
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(alerts().empty());

    // The reserved tag and foreign tags leave the value alone.
    for (int32 tag : {int32(GApplication::kTagReserved), 999, 1009}) {
        // A clone is retagged so that the registered button keeps its own tag for the rest of the
        // test.
        UValue* other = button->getValue()->clone();
        other->setTag(tag);
        // For the send button a 1 would start a send and fall back to 0, so a value that stays 1
        // shows that the tag was not taken for it.
        other->setValue(1);
        GApplication::onPreferenceChanged(other, GPreferenceValue::kApply);
        GApplication::onPreferenceChanged(other, GPreferenceValue::kFetch);
        EXPECT_EQ(other->getValue(), 1) << tag;
        other->dropReference();
    }
    EXPECT_EQ(opener.opened.size(), 1u);
}

TEST_F(ApplicationPreferencesTest, TheInfoLinkShowsAsALinkViewOnlyWithTitleAndLink) {
    // The link has to be set before registering, because registration decides then whether to add
    // this preference.
    GApplication::setUsageProfileInfoLink(u"https://example.invalid/usage");
    GApplication::registerPreferences(GApplication::kPrefUsageProfile);
    GPreference* found = find(kGeneral, u"Usage Profiling Info");
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isOfClass(GPrefLink::kClassName, true));
    EXPECT_TRUE(found->hasValue());
    EXPECT_EQ(text8(found->getSortKey()), "usage profile");
    EXPECT_TRUE(found->getDefaultsKey().isEmpty());

    // The caller owns the view that createView makes and drops it when done.
    UView* view = found->createView(URect(0, 0, 200, 16));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isOfClass(ULinkView::kClassName, true));
    EXPECT_EQ(text8(static_cast<ULinkView*>(view)->getLink()), "https://example.invalid/usage");
    view->dropReference();

    // A clone must carry the link and the sort key along with the title; it is a separate object
    // with its own reference to drop.
    GPrefLink* copy = static_cast<GPrefLink*>(found->clone());
    EXPECT_EQ(text8(copy->getTitle()), "Usage Profiling Info");
    EXPECT_EQ(text8(copy->getLink()), "https://example.invalid/usage");
    EXPECT_EQ(text8(copy->getSortKey()), "usage profile");
    copy->dropReference();

    for (auto [title, link] : {std::pair{u"", u"https://example.invalid/"}, {u"Info", u""}}) {
        GPrefLink* empty = new GPrefLink(title, link);
        // createView can answer null, so a caller has to check the result before using it.
        EXPECT_EQ(empty->createView(URect(0, 0, 200, 16)), nullptr);
        empty->dropReference();
    }
}

}  // namespace
