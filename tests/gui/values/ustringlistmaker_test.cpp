// The lists of names that the module manager and the component registry make
// through the values library's string list maker.
#include "components/ustringlistmaker.h"

#include <gtest/gtest.h>

#include "components/fcomponentregistry.h"
#include "components/fmodulebase.h"
#include "gui/values/ustringvalue.h"
#include "support/listedmodules.h"
#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::vector<std::string> stringsOf(UStringListValue* list) {
    std::vector<std::string> out;
    for (int32 i = 0; i < list->getCount(); i++) out.push_back(asciiOf(String(list->getString(i))));
    return out;
}

}  // namespace

TEST(StringListMaker, IsInstalledByTheValuesLibrary) {
    // The null pointer ends the array; make is given no count.
    const char16* texts[] = {u"one", u"two", nullptr};
    Owned<UStringListValue> list(StringListMaker::make(texts));
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(stringsOf(list.get()), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(list->getValue(), 0);
}

TEST(StringListMaker, ModuleListHasTheFirstEntryAndASeparatorWhenGivenOne) {
    ListedModules manager;
    // The list shows the file name without folder and extension: /opt/a/Alpha.bundle becomes
    // Alpha.
    manager.list("/opt/a/Alpha.bundle");
    manager.list("/opt/b/Beta.bundle");
    Owned<UStringListValue> plain(manager.createModuleListValue(nullptr));
    ASSERT_NE(plain.get(), nullptr);
    EXPECT_EQ(stringsOf(plain.get()), (std::vector<std::string>{"Alpha", "Beta"}));
    // A given text goes first, followed by the separator entry, so two modules make four entries.
    Owned<UStringListValue> headed(manager.createModuleListValue(u"None"));
    ASSERT_NE(headed.get(), nullptr);
    EXPECT_EQ(stringsOf(headed.get()), (std::vector<std::string>{"None", "~-~", "Alpha", "Beta"}));
    // The temporary manager is gone after this statement, so the list has to stand without it. No
    // modules give an empty list, not null.
    Owned<UStringListValue> empty(ListedModules().createModuleListValue(nullptr));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty->getCount(), 0);
}

TEST(StringListMaker, NameListHoldsTheCategoryInOrderAndNothingForAnEmptyOne) {
    FComponentRegistry registry;
    // Registered as zeta then beta, the names come back sorted, and the entry of the other
    // category is left out.
    registry.registerComponent("Tools", "zeta", &makeNothing, 1, nullptr);
    registry.registerComponent("Other", "alpha", &makeNothing, 1, nullptr);
    registry.registerComponent("Tools", "beta", &makeNothing, 1, nullptr);
    Owned<UStringListValue> names(registry.createNameListValue("Tools"));
    ASSERT_NE(names.get(), nullptr);
    EXPECT_EQ(stringsOf(names.get()), (std::vector<std::string>{"beta", "zeta"}));
    // A category without components gives null where the module list gives an empty list, so
    // callers must check. Case counts too: Tools is known, tools is not.
    EXPECT_EQ(registry.createNameListValue("Missing"), nullptr);
    EXPECT_EQ(registry.createNameListValue("tools"), nullptr);
}
