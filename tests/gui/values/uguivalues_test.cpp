/*
 * Checks the registry that turns a name such as "ctrl:int:0:10:5" into a shared value. The first
 * part picks the scope: "glob" values are shared by all callers and kept by the registry, while
 * "ctrl" values belong to the controller passed in and last as long as somebody holds them. The
 * later parts give the kind, the range and the start. Each lookup hands the caller a reference,
 * which the tests put into Owned or drop by hand.
 */
#include "gui/values/uguivalues.h"

#include <gtest/gtest.h>

#include "gui/values/fcontroller.h"
#include "valuetesting.h"

namespace KestrovanTest {
namespace {

// The registry lives for the whole test program, so each test asks for names
// of its own and counts the entries it adds.
struct GuiValuesTest : ::testing::Test {
    // The counts are taken before the test looks anything up. Members are initialised in the order
    // of their declaration, so registry has to stay declared before the two counts that read it.
    GuiValuesTest()
        : registry(UGuiValues::instance()),
          controllers(registry.getControllerValueCount()),
          globals(registry.getGlobalValueCount()),
          one(new FController),
          two(new FController) {}
    int32 addedControllerValues() const { return registry.getControllerValueCount() - controllers; }
    int32 addedGlobalValues() const { return registry.getGlobalValueCount() - globals; }

    UGuiValues& registry;
    int32 controllers;
    int32 globals;
    // Fixture members outlive the locals of a test body, so the controllers are still there when
    // values looked up for them are released.
    Owned<FController> one;
    Owned<FController> two;
};

TEST_F(GuiValuesTest, GlobalValueIsSharedWithOneMoreReferenceEachTime) {
    Owned<UValue> first(UGuiValues::lookup("glob:bool:true", nullptr));
    ASSERT_NE(first.get(), nullptr);
    EXPECT_TRUE(first->isExactClass("UValue"));
    EXPECT_EQ(first->getValue(), 1);
    // The count is read rather than assumed, because the registry holds the value too.
    int32 references = first->getReferenceCount();
    Owned<UValue> second(UGuiValues::lookup("glob:bool:true", one.get()));
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(first->getReferenceCount(), references + 1);

    // Blanks around a part make another name with the same meaning.
    Owned<UValue> spaced(UGuiValues::lookup("glob: bool : true", nullptr));
    EXPECT_NE(spaced.get(), first.get());
    EXPECT_EQ(spaced->getValue(), 1);
    // Global values stay for the process: a repeated run finds both names
    // made already.
    static bool firstRun = true;
    // With --gtest_repeat the body runs again in the same process, where both names exist already
    // and nothing is added.
    EXPECT_EQ(addedGlobalValues(), firstRun ? 2 : 0);
    firstRun = false;
    EXPECT_EQ(addedControllerValues(), 0);
}

TEST_F(GuiValuesTest, GlobalValueOutlivesItsHolders) {
    UValue* value = UGuiValues::lookup("glob:int:0:9:3:outlives", nullptr);
    value->setValue(7);
    value->dropReference();
    // The registry's own reference keeps the value alive without holders, so the 7 is found again
    // and not the start value 3.
    Owned<UValue> again(UGuiValues::lookup("glob:int:0:9:3:outlives", nullptr));
    EXPECT_EQ(again.get(), value);
    EXPECT_EQ(again->getValue(), 7);
}

TEST_F(GuiValuesTest, ControllerValuesArePerController) {
    Owned<UValue> a(UGuiValues::lookup("ctrl:int:0:10:5", one.get()));
    Owned<UValue> b(UGuiValues::lookup("ctrl:int:0:10:5", two.get()));
    Owned<UValue> again(UGuiValues::lookup("ctrl:int:0:10:5", one.get()));
    ASSERT_NE(a.get(), nullptr);
    ASSERT_NE(b.get(), nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(again.get(), a.get());
    // Just a and again are counted: the registry takes no reference for a controller value.
    EXPECT_EQ(a->getReferenceCount(), 2);
    for (UValue* value : {a.get(), b.get()}) {
        EXPECT_TRUE(value->isExactClass("UIntValue"));
        EXPECT_EQ(value->getMin(), 0);
        EXPECT_EQ(value->getMax(), 10);
        EXPECT_EQ(value->getValue(), 5);
    }
    EXPECT_EQ(addedControllerValues(), 2);
    EXPECT_EQ(addedGlobalValues(), 0);
}

TEST_F(GuiValuesTest, ReleasedControllerValueIsMadeAfreshWithItsStart) {
    UValue* value = UGuiValues::lookup("ctrl:bool:true:fresh", one.get());
    EXPECT_EQ(addedControllerValues(), 1);
    value->setValue(0);
    value->dropReference();
    // Dropping the last reference also removes the entry, so the next lookup builds a new value
    // that starts at 1 instead of the 0 set above.
    EXPECT_EQ(addedControllerValues(), 0);

    Owned<UValue> fresh(UGuiValues::lookup("ctrl:bool:true:fresh", one.get()));
    EXPECT_EQ(fresh->getValue(), 1);
    EXPECT_EQ(fresh->getReferenceCount(), 1);
    EXPECT_EQ(addedControllerValues(), 1);
}

TEST_F(GuiValuesTest, NamesSayKindAndStart) {
    struct Case {
        const char* name;
        const char* kind;
        int32 min, max, value;
    };
    // Empty parts are dropped, so in "ctrl:int::10" the 10 is the minimum, and it lifts maximum
    // and start with it. Letters before digits are skipped ("x7" is 7) and a part without digits
    // is 0. 4294967306 is 2^32 + 10 and keeps its low 32 bits, 10. A start of 50 is clamped to 10.
    // "True" is not "true", so it gives 0.
    const Case cases[] = {
        {"ctrl:bool:True", "UValue", 0, 1, 0},
        {"ctrl:bool", "UValue", 0, 1, 0},
        {"ctrl:int::10", "UIntValue", 10, 10, 10},
        {"ctrl:int", "UIntValue", 0, 0, 0},
        {"ctrl:int:1:16:4", "UIntValue", 1, 16, 4},
        {"ctrl:int:-3:x7:5", "UIntValue", -3, 7, 5},
        {"ctrl:int:min:max:none", "UIntValue", 0, 0, 0},
        {"ctrl:int:0:4294967306:3", "UIntValue", 0, 10, 3},
        {"ctrl:int:0:10:50", "UIntValue", 0, 10, 10},
        {"glob::bool:true:dropsEmptyParts", "UValue", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<UValue> value(UGuiValues::lookup(c.name, one.get()));
        ASSERT_NE(value.get(), nullptr);
        EXPECT_TRUE(value->isExactClass(c.kind));
        EXPECT_EQ(value->getMin(), c.min);
        EXPECT_EQ(value->getMax(), c.max);
        EXPECT_EQ(value->getValue(), c.value);
    }
}

TEST_F(GuiValuesTest, UnknownScopeOrKindGivesNullAndNoEntry) {
    // Scope and kind are matched with their case, and a blank before the scope is not skipped,
    // though blanks around later parts are.
    for (const char* name : {"ctrl:float", "glob:", "CTRL:bool", "ctrl:", "glob:Bool:true",
                             "view:bool", "bool", "", " ctrl:bool"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UGuiValues::lookup(name, one.get()), nullptr);
    }
    EXPECT_EQ(UGuiValues::lookup(nullptr, one.get()), nullptr);
    EXPECT_EQ(addedControllerValues(), 0);
    EXPECT_EQ(addedGlobalValues(), 0);
}

TEST(GuiValueEntry, CloneSharesOwnerAndValueWithoutAReference) {
    Owned<FController> owner(new FController);
    GuiValueEntry entry("ctrl:int:0:3:1", owner.get());
    Owned<UValue> value(entry.getValue());
    Owned<GuiValueEntry> copy(entry.clone());
    EXPECT_EQ(copy->getValue(), value.get());
    EXPECT_EQ(copy->getOwner(), owner.get());
    // The one reference is the test's own: neither the entry nor its clone counts as a holder.
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_TRUE(copy->isOfClass("FObject", true));
    EXPECT_EQ(asciiOf(copy->getName()), "ctrl:int:0:3:1");
}

}  // namespace
}  // namespace KestrovanTest
