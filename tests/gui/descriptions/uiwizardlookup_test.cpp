// The view builder's lookups: text expansion of template variables, values
// by name through the shared values, the controller and the preferences,
// and colours by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/descriptions/gpreferencevalueaccessor.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ucolor.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "nodesupport.h"
#include "support/fixedtranslator.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// One template variable for the cases. Its number is ignored as soon as text is set, so text cases
// simply pass 0.
struct Variable {
    const char* name;
    const char* text;  // null: the integer
    int64 number;
};

// Expands the text with the variables pushed outermost first.
std::string expanded(const std::vector<Variable>& declared, const char* text) {
    UIWizard wizard;
    std::vector<String> names;
    // Each variable is constructed from the address of a string in this vector. Without the
    // reservation a growing vector would move its strings and leave the earlier addresses
    // dangling.
    names.reserve(declared.size());
    std::vector<UIWizardVariable*> pushed;
    for (const Variable& v : declared) {
        names.emplace_back(v.name);
        auto* variable = new UIWizardVariable(&names.back());
        if (v.text)
            variable->value.setString(v.text, true);
        else
            variable->value.setInt(v.number);
        wizard.pushVariable(variable);
        pushed.push_back(variable);
    }
    String source(text);
    // The result is copied into a std::string while the variables are still pushed and the source
    // text is still alive, so nothing returned depends on either.
    std::string result = text8(*wizard.expandText(source, false));
    for (UIWizardVariable* variable : pushed) {
        wizard.popVariable();
        variable->dropReference();
    }
    return result;
}

TEST(UIWizardExpansion, VariablesArePutInForTheirNames) {
    struct Case {
        std::vector<Variable> variables;
        const char* text;
        const char* result;
    };
    // With a = "x" outside b = "a", the text "b" first becomes "a" and then "x", so an inner value
    // is still open to the outer variables. A variable's own value is not scanned again: "$v" set
    // to "$v$v" gives "<$v$v>" and stops. Names need no prefix or word boundary ("i" turns "pin"
    // into "p1n"), and an empty name matches nothing.
    const Case cases[] = {
        {{{"$n", nullptr, 3}}, "row$n", "row3"},   {{{"$n", nullptr, 3}}, "$n$n", "33"},
        {{{"$n", nullptr, -12}}, "x$ny", "x-12y"}, {{{"a", "x", 0}, {"b", "a", 0}}, "b", "x"},
        {{{"i", "1", 0}}, "pin", "p1n"},           {{{"$v", "$v$v", 0}}, "<$v>", "<$v$v>"},
        {{{"", "boom", 0}}, "text", "text"},       {{{"$n", nullptr, 1}}, "", ""},
        {{{"$n", nullptr, 1}}, "none", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(expanded(c.variables, c.text), c.result) << c.text;
}

TEST(UIWizardExpansion, WithoutVariablesTheSameTextComesBack) {
    FixedTranslator translator(u"Hello", u"Hallo");
    UIWizard wizard;
    String text("Hello");
    // Compares addresses, not contents: with no variable pushed the argument itself is returned.
    // That it comes back unchanged also shows that the literal text is not translated, although
    // the translator knows it and translation was asked for.
    EXPECT_EQ(wizard.expandText(text, true), &text);
}

TEST(UIWizardExpansion, OnlyTheValuesAreTranslatedWhenAsked) {
    FixedTranslator translator(u"Hello", u"Hallo");
    UIWizard wizard;
    String name("$w");
    // This variable lives on the stack and goes before the wizard does, so it has to be popped at
    // the end of the test.
    UIWizardVariable variable(&name);
    variable.value.setString("Hello", true);
    wizard.pushVariable(&variable);
    // The temporary String lives until the end of the full expression, so the returned pointer is
    // only read inside it. Of the two equal words just the one that came from the variable turns
    // into "Hallo".
    EXPECT_EQ(text8(*wizard.expandText(String("Hello $w"), true)), "Hello Hallo");
    EXPECT_EQ(text8(*wizard.expandText(String("Hello $w"), false)), "Hello Hello");
    wizard.popVariable();
}

TEST(UIWizardValues, SharedValuesThenTheControllerThenThePreferences) {
    UIWizard wizard;
    ScriptedController first;
    ScriptedController second;
    auto* own = new UValue;
    first.addValue("level", own);

    // A "ctrl:" value belongs to the pair of name and controller: asking again with the same
    // controller gives the same object, another controller gets its own. A "glob:" value is one
    // object whichever controller asks.
    UValue* shared = wizard.getValue("ctrl:bool:zoom", &first);
    ASSERT_NE(shared, nullptr);
    UValue* again = wizard.getValue("ctrl:bool:zoom", &first);
    UValue* other = wizard.getValue("ctrl:bool:zoom", &second);
    EXPECT_EQ(again, shared);
    EXPECT_NE(other, shared);
    UValue* global = wizard.getValue("glob:int:0:10:5:wizardzoom", &first);
    UValue* globalAgain = wizard.getValue("glob:int:0:10:5:wizardzoom", &second);
    EXPECT_EQ(global, globalAgain);
    // Each getValue call hands out a reference of its own, so the list repeats pointers to the
    // same object and drops once per call.
    for (UValue* value : {shared, again, other, global, globalAgain}) value->dropReference();

    UValue* found = wizard.getValue("level", &first);
    EXPECT_EQ(found, own);
    if (found)
        found->dropReference();
    EXPECT_EQ(wizard.getValue("level", &second), nullptr);

    // The lookup lambda captures nothing, so the value it returns needs static storage. It is
    // assigned on a separate line because a static initializer would run only once, even if the
    // test is repeated in one process.
    static UValue* preference;
    preference = new UValue;
    GPreferenceValueAccessor::FindValue previous = GPreferenceValueAccessor::findValue;
    GPreferenceValueAccessor::findValue = [](const char16* const* path) -> UValue* {
        // The path is an array of parts ended by a null. The tests run left to right, so path[2]
        // is read only after two parts are known to exist.
        return path[0] && path[1] && !path[2] && std::u16string(path[0]) == u"Edit" &&
                       std::u16string(path[1]) == u"Undo"
                   ? preference
                   : nullptr;
    };
    UValue* pref = wizard.getValue("pref:Edit:Undo", &first);
    EXPECT_EQ(pref, preference);
    if (pref)
        pref->dropReference();
    // One part fails the two-part match, and "Edit:Undo" without the "pref:" prefix does not reach
    // the preferences at all.
    EXPECT_EQ(wizard.getValue("pref:Other", &first), nullptr);
    EXPECT_EQ(wizard.getValue("Edit:Undo", &first), nullptr);
    // The hook is global and hands out this pointer, so it is put back before the value is
    // released.
    GPreferenceValueAccessor::findValue = previous;
    preference->dropReference();
}

TEST(UIWizardColors, LiteralsThenSchemeColoursThenSkinColours) {
    MainScheme scheme;
    UIWizard wizard;
    UColor out;
    EXPECT_FALSE(wizard.getColorByName(nullptr, out));
    ASSERT_TRUE(wizard.getColorByName("#808080", out));
    // Colour components are 16 bits wide, and the shift leaves the high byte to compare with the
    // two hex digits of the literal.
    EXPECT_EQ(out.red >> 8, 0x80);

    int32 index = UScheme::findColor("buttonface");
    ASSERT_GE(index, 0);
    UColor expected = scheme->getColor(index);
    ASSERT_TRUE(wizard.getColorByName("buttonface", out));
    EXPECT_EQ(out.red, expected.red);
    EXPECT_EQ(out.blue, expected.blue);

    // The same name is asked for before and after the scheme learns it, so the later success can
    // only come from the skin colour.
    EXPECT_FALSE(wizard.getColorByName("skinred", out));
    UColor red;
    UColor::fromText("#FF0000", red);
    scheme->setSkinColor("skinred", red);
    ASSERT_TRUE(wizard.getColorByName("skinred", out));
    EXPECT_EQ(out.red >> 8, 0xFF);
    EXPECT_EQ(out.green, 0);
}

TEST(UIWizardColors, ASkinColourChangeIsRecordedInTheDescription) {
    MainScheme scheme;
    UIWizard wizard;
    UColor red;
    UColor::fromText("#FF0000", red);
    scheme->setSkinColor("accent", red);
    // The call returns the colour it changed. The scheme and the description are both compared
    // with that, which leaves the rounding of 0, 0, 255 to the wizard.
    UColor& changed = wizard.setSkinColor("accent", 0, 0, 255, nullptr);
    UColor now;
    ASSERT_EQ(scheme->findSkinColor("accent", now), 1);
    EXPECT_EQ(now.red, changed.red);
    EXPECT_EQ(now.green, changed.green);
    UColor recorded;
    ASSERT_TRUE(wizard.getDescription()->findSchemeColor("accent", recorded));
    EXPECT_EQ(recorded.red, changed.red);
    // A name the scheme has no skin colour of changes nothing.
    wizard.setSkinColor("nothing", 10, 10, 10, nullptr);
    EXPECT_FALSE(wizard.getDescription()->findSchemeColor("nothing", recorded));
}

}  // namespace
