// The preference kinds: stepping, binding to the defaults without
// overwriting a stored value, loading through a callback that has the last
// word, the edit copy that keeps the program untouched until apply,
// password values that never leave the program, the on/off preference over
// a variable, and the path preference editing a copy of the program's path.
#include "edit/preferences/gpreferencevalue.h"

#include <gtest/gtest.h>

#include <string>

#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/preferences/gpathpreference.h"
#include "gui/app/upathselectorview.h"
#include "gui/values/ustringvalue.h"
#include "storage/fdefaults.h"
#include "storage/fnpath.h"

using namespace Kestrovan;

namespace {

// The program's setting behind the callback preferences: it accepts 0 to 5
// and records what it was told.
int32 programState = 0;
// Counts the applies and not the fetches, so a test can tell whether the program was touched at
// all.
int32 applyCount = 0;
// When applied, 40 becomes 5 and -2 becomes 0 in programState, but the value passed in is left as
// it was. A preference therefore learns what was accepted only by fetching afterwards.
void clampingCallback(UValue* value, int32 direction) {
    if (direction == GPreferenceValue::kApply) {
        programState = std::min(std::max(value->getValue(), 0), 5);
        applyCount++;
    } else {
        value->setValue(programState);
    }
}

// Gives a path as text for comparison, and an empty string for a null path or one that cannot be
// converted. The buffer is copied into the result before it goes away.
std::string posixOf(const FNPath* path) {
    char buffer[4096] = {};
    return path && path->getPosixPath(buffer) ? buffer : "";
}

// A pool of the test's own installed as the process's.
class PreferenceValueTest : public ::testing::Test {
protected:
    // Both counters are globals shared by the tests, so they start over here; the pool must be in
    // place before a preference is bound.
    void SetUp() override {
        previous = FDefaultPool::instance();
        FDefaultPool::setInstance(&pool);
        programState = 0;
        applyCount = 0;
    }
    // Runs before the member pool is destroyed, so the global does not keep pointing at it.
    void TearDown() override { FDefaultPool::setInstance(previous); }
    // Makes the group if it is missing. A test for a group that must not exist therefore has to
    // ask the pool with false instead.
    FDefaults& group(const char* name) { return *pool.getGroup(name, 0, true); }

    FDefaultPool pool;
    FDefaultPool* previous = nullptr;
};

TEST_F(PreferenceValueTest, StepValueTogglesOnOffWrapsListsAndRefusesOtherKindsOrWhileEdited) {
    Held<GPreferenceValue> onOff(new GPreferenceValue(GPreferenceValue::kOnOff, u"Flag", nullptr));
    EXPECT_EQ(onOff->stepValue(), 1);
    EXPECT_EQ(onOff->stepValue(), 0);

    const char16* names[] = {u"Red", u"Green", u"Blue", nullptr};
    Held<GPreferenceValue> list(
        new GPreferenceValue(GPreferenceValue::kList, u"Colour", new UStringListValue(names)));
    EXPECT_EQ(list->stepValue(), 1);
    EXPECT_EQ(list->stepValue(), 2);
    // The list wraps after its last choice: with three names, stepping from 2 gives 0.
    EXPECT_EQ(list->stepValue(), 0);

    Held<GPreferenceValue> number(new GPreferenceValue(GPreferenceValue::kNumber, u"N", nullptr));
    // A refused step is reported as -1, which cannot be mistaken for a state.
    EXPECT_EQ(number->stepValue(), -1);

    UView* view = list->createView(URect(0, 0, 200, 20));
    // With a view made, the preference is being edited and refuses to step; the check after this
    // one shows that its value stayed at 0.
    EXPECT_EQ(list->stepValue(), -1);
    EXPECT_EQ(list->getValue()->getValue(), 0);
    if (view)
        view->dropReference();
    // Dropping the view is not enough to end the edit. Only after this call does stepping work
    // again, from 0 to 1.
    list->endEdit();
    EXPECT_EQ(list->stepValue(), 1);
}

TEST_F(PreferenceValueTest, BindingWritesOnlyMissingKeysAndTheDefaultsPathJoinsSectionAndKey) {
    // Stored before the binding and different from the program's 2, so that an overwritten key or
    // an early load would both show.
    group("GApplication").setInt("Knob Mode", 4);
    programState = 2;
    Held<GPreferenceValue> knob(
        new GPreferenceValue(GPreferenceValue::kList, u"Knob", &clampingCallback, 7, nullptr));
    EXPECT_EQ(knob->bindDefaults("GApplication", "Knob Mode"), 1);
    EXPECT_EQ(group("GApplication").getIntValue("Knob Mode"), 4);
    EXPECT_EQ(programState, 2);  // binding never reads the stored value
    String path;
    EXPECT_TRUE(knob->getDefaultsPath(path));
    // Section and key are joined without a separator.
    EXPECT_STREQ(path.chars8(), "GApplicationKnob Mode");

    Held<GPreferenceValue> text(new GPreferenceValue(GPreferenceValue::kText, u"Name", nullptr));
    // This key is missing, so binding writes the value's present text to the pool at once.
    text->bindDefaults("Texts", "Name");
    EXPECT_EQ(std::u16string(group("Texts").getText("Name")), u"Name");

    // A key alone: presets only, never the defaults.
    Held<GPreferenceValue> keyed(new GPreferenceValue(GPreferenceValue::kOnOff, u"K", nullptr));
    keyed->setKey("Only Presets");
    // Not zero, so that the preset further down shows a stored state and not a default.
    keyed->getValue()->setValue(1);
    keyed->storeToDefaults();
    EXPECT_TRUE(keyed->getDefaultsPath(path));
    EXPECT_STREQ(path.chars8(), "Only Presets");
    EXPECT_EQ(pool.getGroup("", 0, false), nullptr);
    FAttributes preset;
    EXPECT_TRUE(keyed->saveAttributes(preset));
    int64 stored = 0;
    // A number is kept in a preset under "Value" as a 64-bit integer.
    EXPECT_TRUE(preset.getInt64("Value", stored));
    EXPECT_EQ(stored, 1);

    Held<GPreferenceValue> unbound(new GPreferenceValue(GPreferenceValue::kOnOff, u"U", nullptr));
    // Filled first to show that a failed call leaves the caller's string alone.
    path = String("unchanged");
    EXPECT_FALSE(unbound->getDefaultsPath(path));
    EXPECT_STREQ(path.chars8(), "unchanged");
}

TEST_F(PreferenceValueTest, LoadingLetsTheProgramDecideAndTheValueMirrorsWhatItAccepted) {
    Held<GPreferenceValue> preference(
        new GPreferenceValue(GPreferenceValue::kNumber, u"Steps", &clampingCallback, 7, nullptr));
    preference->bindDefaults("Program", "Steps");
    group("Program").setInt("Steps", 40);
    // The stored 40 goes to the callback, which accepts 5, and the value is then fetched back. It
    // ends at 5, the program's number, and not at the 40 from the pool.
    preference->loadFromDefaults();
    EXPECT_EQ(programState, 5);
    EXPECT_EQ(preference->getValue()->getValue(), 5);

    // Storing fetches the program's state first.
    programState = 3;
    // The program moved to 3 without telling the preference, whose value is still 5. Writing that
    // value without a fetch would store an outdated number.
    preference->storeToDefaults();
    EXPECT_EQ(group("Program").getIntValue("Steps"), 3);

    // A missing key reads as 0; without a callback the value takes it.
    Held<GPreferenceValue> plain(new GPreferenceValue(GPreferenceValue::kNumber, u"P", nullptr));
    plain->getValue()->setValue(9);
    plain->bindDefaults("Program", "Missing");
    // Binding has just written the 9 under this key, so it is removed again to get a key that is
    // really missing.
    group("Program").removeKey("Missing");
    plain->loadFromDefaults();
    EXPECT_EQ(plain->getValue()->getValue(), 0);
}

// Follows the edit copy through 1 from the program, 4 from a preset, 1 from the default and 3
// typed in, while programState stays at 1 until apply.
TEST_F(PreferenceValueTest, TheEditCopyTakesPresetsAndDefaultsAndOnlyApplyReachesTheProgram) {
    programState = 1;
    Held<GPreferenceValue> preference(
        new GPreferenceValue(GPreferenceValue::kNumber, u"Level", &clampingCallback, 7, nullptr));
    UView* view = preference->createView(URect(0, 0, 300, 20));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(preference->getEditValue(), nullptr);
    EXPECT_EQ(preference->getEditValue()->getValue(), 1);

    FAttributes preset;
    preset.setInt64("Value", 4);
    preference->loadAttributes(preset);
    EXPECT_EQ(preference->getEditValue()->getValue(), 4);
    EXPECT_EQ(programState, 1);
    // The count proves that the callback was not run at all, which an unchanged programState alone
    // would not.
    EXPECT_EQ(applyCount, 0);

    preference->resetToDefault();  // the value the program had at construction
    EXPECT_EQ(preference->getEditValue()->getValue(), 1);
    preference->getEditValue()->setValue(3);
    preference->apply();
    EXPECT_EQ(programState, 3);

    // A second view reuses the edit copy and refreshes it from the program.
    programState = 2;
    // The edit copy held 3 and the program now says 2, so the second view shows that a refresh
    // took place.
    UView* again = preference->createView(URect(0, 0, 300, 20));
    EXPECT_EQ(preference->getEditValue()->getValue(), 2);
    // Each createView gives the caller a reference, so both views are dropped. The edit copy stays
    // until endEdit.
    for (UView* each : {view, again})
        if (each)
            each->dropReference();
    preference->endEdit();
    EXPECT_EQ(preference->getEditValue(), nullptr);
}

TEST_F(PreferenceValueTest, AButtonPreferenceActsAtOnceAndIgnoresApplyAndDefaults) {
    Held<GPreferenceValue> button(
        new GPreferenceValue(GPreferenceValue::kButton, u"Rescan", &clampingCallback, 7, nullptr));
    EXPECT_TRUE(button->isButtonKind());
    UView* view = button->createView(URect(0, 0, 100, 20));
    EXPECT_EQ(applyCount, 0);  // refreshing the edit copy does not press it
    // Performing the edit value runs the callback right away, without waiting for apply.
    button->getEditValue()->setValueAndPerform(1);
    EXPECT_EQ(programState, 1);
    EXPECT_EQ(applyCount, 1);
    // The press has already been carried out. If either call ran the callback again, pressing OK
    // in the dialog would repeat the action.
    button->apply();
    button->resetToDefault();
    EXPECT_EQ(applyCount, 1);
    if (view)
        view->dropReference();
}

// Covers both directions for the defaults and for presets: nothing is written, and nothing found
// there is taken over.
TEST_F(PreferenceValueTest, PasswordValuesNeverReachTheDefaultsOrPresets) {
    auto* secret = new UStringValue(u"hunter2");
    Held<GPreferenceValue> password(
        new GPreferenceValue(GPreferenceValue::kPassword, u"Password", secret));
    password->bindDefaults("Account", "Password");
    password->storeToDefaults();
    EXPECT_EQ(group("Account").getText("Password"), nullptr);

    FAttributes preset;
    // Saving still reports success, so a password on a page does not make the whole preset fail;
    // only its text is left out.
    EXPECT_TRUE(password->saveAttributes(preset));
    EXPECT_EQ(preset.getString("String"), nullptr);
    // Nor is one taken from a preset file.
    preset.setString("String", u"injected", true);
    password->loadAttributes(preset);
    EXPECT_EQ(
        std::u16string(static_cast<UStringValue*>(password->getValue())->getString().chars16()),
        u"hunter2");

    group("Account").setText("Password", u"stored");
    // A text already lying in the defaults group is ignored, and the value keeps what it had.
    password->loadFromDefaults();
    EXPECT_EQ(
        std::u16string(static_cast<UStringValue*>(password->getValue())->getString().chars16()),
        u"hunter2");
}

// The preference holds a pointer to the variable, so the variable is declared first and outlives
// it.
TEST_F(PreferenceValueTest, TheOnOffPreferenceMirrorsItsVariable) {
    int32 variable = 1;
    Held<GPrefBoolValue> preference(new GPrefBoolValue(u"Popup", &variable));
    preference->bindDefaults("GEditor", "Popup Toolbox");
    EXPECT_EQ(group("GEditor").getIntValue("Popup Toolbox"), 1);

    // Outside an edit, performing the value writes the variable at once.
    preference->getValue()->setValueAndPerform(0);
    EXPECT_EQ(variable, 0);
    preference->storeToDefaults();
    EXPECT_EQ(group("GEditor").getIntValue("Popup Toolbox"), 0);
    group("GEditor").setInt("Popup Toolbox", 7);
    // A stored number other than 0 counts as on: 7 becomes 1 in both the variable and the value.
    preference->loadFromDefaults();
    EXPECT_EQ(variable, 1);
    EXPECT_EQ(preference->getValue()->getValue(), 1);

    FAttributes saved;
    preference->saveAttributes(saved);
    int64 state = -1;
    // This kind keeps its state under "State", not under the "Value" used by the numbers.
    EXPECT_TRUE(saved.getInt64("State", state));
    EXPECT_EQ(state, 1);

    // While edited, presets go to the edit copy; an absent "State" changes nothing.
    UView* view = preference->createView(URect(0, 0, 100, 20));
    FAttributes off;
    off.setInt64("State", 0);
    preference->loadAttributes(off);
    EXPECT_EQ(preference->getEditValue()->getValue(), 0);
    EXPECT_EQ(variable, 1);
    FAttributes none;
    preference->loadAttributes(none);
    EXPECT_EQ(preference->getEditValue()->getValue(), 0);
    // The preset's 0 has so far reached only the edit copy; now it goes to the variable.
    preference->apply();
    EXPECT_EQ(variable, 0);
    if (view)
        view->dropReference();
    preference->endEdit();

    Held<GPrefBoolValue> copy(preference->clone());
    // The clone points at the same variable, so switching the clone on is seen there.
    copy->getValue()->setValueAndPerform(1);
    EXPECT_EQ(variable, 1);
}

TEST_F(PreferenceValueTest, ThePathPreferenceEditsACopyAndKeepsTheStoredPath) {
    Held<FNPath> path(new FNPath(String("/tmp/firmware.chf"), FNPath::kFile));
    Held<GPathPreference> preference(new GPathPreference(u"Firmware", path.get()));
    preference->bindDefaults("Paths", "Firmware");
    // Binding stores a missing path at once, as an object of class FNPath and not as plain text.
    ASSERT_NE(group("Paths").getObject("Firmware", "FNPath"), nullptr);

    UView* view = preference->createView(URect(0, 0, 300, 20));
    ASSERT_NE(view, nullptr);
    UPathSelectorView* selector = preference->getPathView();
    ASSERT_EQ(selector, view);
    // The selector works on a path object of its own, which is what keeps the program's path
    // unchanged until apply.
    ASSERT_NE(selector->getPath(), path.get());
    *selector->getPath() = FNPath(String("/tmp/other.chf"), FNPath::kFile);
    EXPECT_EQ(posixOf(path.get()), "/tmp/firmware.chf");
    preference->apply();
    EXPECT_EQ(posixOf(path.get()), "/tmp/other.chf");

    preference->storeToDefaults();
    *path = FNPath(String("/tmp/third.chf"), FNPath::kFile);
    // The path was changed in place to third.chf after storing, so the return to other.chf shows
    // that the load writes into the program's own object.
    preference->loadFromDefaults();
    EXPECT_EQ(posixOf(path.get()), "/tmp/other.chf");

    // During an edit this resets the program's path as well as the selector's, unlike a number
    // preference, where the program waits for apply.
    preference->resetToDefault();
    EXPECT_EQ(posixOf(path.get()), "/tmp/firmware.chf");
    EXPECT_EQ(posixOf(selector->getPath()), "/tmp/firmware.chf");
    preference->endEdit();
    view->dropReference();

    // A missing stored path leaves the program's path as it is.
    group("Paths").removeKey("Firmware");
    *path = FNPath(String("/tmp/kept.chf"), FNPath::kFile);
    // A missing number loads as 0, but a missing path is skipped, so the program does not lose the
    // one it has.
    preference->loadFromDefaults();
    EXPECT_EQ(posixOf(path.get()), "/tmp/kept.chf");
}

}  // namespace
