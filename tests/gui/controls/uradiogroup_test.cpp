// Radio groups: members joining a group and who decides the first state,
// a member switched on moving the group value (one edit for its target), the
// group value switching members, out-of-range indexes, disabling, buttons
// built from a string list, and groups of plain values.
#include "gui/controls/uradiogroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/ucheckbox.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uradiovaluegroup.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;
using KestrovanTest::deliverChanges;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

class RadioGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Called only for its effect, so that the handler exists before the first value changes;
        // the result is not needed.
        UpdateHandler::instance();
        scheme.initColors();
        scheme.initFonts();
        previous = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        // The groups built from a string list get their buttons from the scheme, so its radio
        // button maker has to be registered first.
        UCheckBoxBase::registerSchemeControls();
    }
    void TearDown() override { UScheme::mainScheme = previous; }

    // A member control over a new 0..1 value; the group keeps it.
    UControl* member(int32 on, int32 top) {
        // The local reference ends with the method and the control holds its own, so the value
        // lives on with the control.
        Owned<UIntValue> value(new UIntValue(0, 1));
        value->setValue(on);
        auto* control = new UControl(URect(0, top, 80, top + 20), nullptr, value.get(), 0);
        return control;
    }
    // Reads the members through the group in index order, so a member that failed to join would
    // shorten the list.
    std::vector<int32> states(URadioGroup& group) {
        std::vector<int32> out;
        for (int32 i = 0; i < group.getMemberCount(); i++)
            out.push_back(group.getMember(i)->getValue());
        return out;
    }

    UScheme scheme;
    UScheme* previous = nullptr;
};

TEST_F(RadioGroupTest, MembersDecideTheIndexOfAGroupWithoutTargetAndSwitchEachOther) {
    Owned<UIntValue> value(new UIntValue(0, 5));
    Owned<URadioGroup> group(new URadioGroup(URect(0, 0, 100, 60), nullptr, value.get(), 0));
    // The range 0..5 given above has shrunk to 0..0, since the group has no members yet.
    EXPECT_EQ(value->getMax(), 0);  // no target: the members set the range
    for (int32 i = 0; i < 3; i++) group->addView(member(i == 1 ? 1 : 0, i * 20));
    EXPECT_EQ(group->getChildCount(), 3);
    // Only the second member came in switched on, so the index is 1; the maximum is the member
    // count less one, 3 - 1 = 2.
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_EQ(value->getMax(), 2);
    // The same control again, or a view that is no control, changes nothing.
    group->addControl(static_cast<UView*>(group->getChildList().at(0)));
    group->addControl(nullptr);
    Owned<UView> plain(new UView(URect(0, 0, 5, 5), nullptr));
    group->addControl(plain.get());
    EXPECT_EQ(group->getMemberCount(), 3);

    RecordingTarget target;
    // Joins after the members, so their effect on the index is not among the edits counted below.
    value->setTarget(&target, 9, false);
    // A click switches the third member on.
    group->getMember(2)->setValueAndPerform(1);
    // Value changes are held back until they are delivered. Only then does the group hear of its
    // member, move the index and switch the others off.
    deliverChanges();
    EXPECT_EQ(value->getValue(), 2);
    // One click is one edit for the group's target, even though the second member was switched off
    // by the same step.
    EXPECT_EQ(target.edits(), 1);
    EXPECT_EQ(states(*group.get()), (std::vector<int32>{0, 0, 1}));

    // From outside: the first member goes on through its own edit.
    RecordingTarget first;
    group->getMember(0)->setTarget(&first, 1, false);
    value->setValue(0);
    deliverChanges();
    EXPECT_EQ(states(*group.get()), (std::vector<int32>{1, 0, 0}));
    EXPECT_EQ(first.edits(), 1);
    // Still the one edit from the click: setting the index from outside performs the member's edit
    // but not the group's own.
    EXPECT_EQ(target.edits(), 1);
    // An index beyond the members switches nothing.
    value->setMax(5);
    value->setValue(5);
    deliverChanges();
    EXPECT_EQ(states(*group.get()), (std::vector<int32>{1, 0, 0}));
    // Both targets were declared after the value and the group and are destroyed before them, so
    // they are detached here.
    group->getMember(0)->setTarget(nullptr, 0, false);
    value->setTarget(nullptr, 0, false);
}

TEST_F(RadioGroupTest, AGroupValueWithTargetDecidesTheMembersAndRespectValueSetsTheRangeOnce) {
    RecordingTarget target;
    Owned<UIntValue> value(new UIntValue(0, 9));
    // Having a target before the group is built is what makes this value decide over its members,
    // the reverse of the case without one.
    value->setTarget(&target, 1, false);
    value->setValue(1);
    Owned<URadioGroup> group(
        new URadioGroup(URect(0, 0, 100, 60), nullptr, value.get(), URadioGroup::kRespectValue));
    // All three come in switched on, and the index 1 turns the first and the last one off.
    for (int32 i = 0; i < 3; i++) group->addView(member(1, i * 20));
    EXPECT_EQ(states(*group.get()), (std::vector<int32>{0, 1, 0}));
    // With kRespectValue the joining members leave the maximum alone. It changes to 3 - 1 = 2 only
    // when the group gets into an attached window, as checked below.
    EXPECT_EQ(value->getMax(), 9);
    UWindow window(URect(0, 0, 200, 100));
    window.addView(group.get());
    // The window has taken over the first reference, and this second one is for the Owned holder.
    group->addReference();
    window.attachHeadless();
    EXPECT_EQ(value->getMax(), 2);
    // Neither the joining members nor the new range count as an edit by the user.
    EXPECT_EQ(target.edits(), 0);

    // Disabling the value disables every member and takes the focus away.
    window.setFocusView(group.get());
    value->setEnabled(false);
    deliverChanges();
    for (int32 i = 0; i < 3; i++) EXPECT_FALSE(group->getMember(i)->isEnabled()) << i;
    EXPECT_FALSE(window.isFocusView(group.get()));
    // A disabled member is not switched on.
    value->setValue(0);
    deliverChanges();
    // The index is now 0 while member 1 is still the one switched on; the two differ as long as
    // the members are disabled.
    EXPECT_EQ(states(*group.get()), (std::vector<int32>{0, 1, 0}));
    window.removeView(group.get());
    group->dropReference();  // the window's, handed back by removeView
    value->setTarget(nullptr, 0, false);
}

TEST_F(RadioGroupTest, AStringListBuildsOneButtonPerEntryAndKeepsItsIndex) {
    // The null at the end closes the list; it makes no fourth entry.
    const char16* texts[] = {u"Low", u"Mid", u"High", nullptr};
    Owned<UStringListValue> list(new UStringListValue(texts));
    list->setValue(2);
    struct Case {
        int32 style;
        URect frame;
        std::vector<URect> buttons;
    };
    // The frame is shared out evenly among the three entries: a column of 90 gives each 30 in
    // height, a row of 150 gives each 50 in width.
    const Case cases[] = {
        {URadioGroupControl::kColumn,
         URect(0, 0, 80, 90),
         {URect(0, 0, 80, 30), URect(0, 30, 80, 60), URect(0, 60, 80, 90)}},
        {URadioGroupControl::kRow,
         URect(0, 0, 150, 20),
         {URect(0, 0, 50, 20), URect(50, 0, 100, 20), URect(100, 0, 150, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Owned<URadioGroupControl> control(
            new URadioGroupControl(c.frame, c.style, list.get(), nullptr));
        ASSERT_EQ(control->getChildCount(), 3);
        for (int32 i = 0; i < 3; i++) {
            UControl* button = control->getButton(i);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isOfClass("UCustomRadioButton", true));
            // The buttons fit their width to their titles.
            const URect& frame = button->getFrame();
            const URect& cell = c.buttons[size_t(i)];
            EXPECT_EQ(frame.left, cell.left);
            EXPECT_EQ(frame.top, cell.top);
            // The right edge is not compared, because it follows the title and not the cell.
            EXPECT_EQ(frame.bottom, cell.bottom);
            EXPECT_EQ(KestrovanTest::asciiOf(String(button->getTitle())),
                      KestrovanTest::asciiOf(String(texts[i])));
            EXPECT_EQ(button->getIntValue(), i == 2 ? 1 : 0);
        }
        // Three buttons have joined, and the index set beforehand has survived it; they take their
        // state from the list.
        EXPECT_EQ(list->getValue(), 2);
        EXPECT_EQ(control->getButton(3), nullptr);
    }
}

TEST_F(RadioGroupTest, AButtonSwitchedOnMovesTheListIndexOnce) {
    const char16* texts[] = {u"A", u"B", u"C", nullptr};
    Owned<UStringListValue> list(new UStringListValue(texts));
    list->setValue(0);
    RecordingTarget target;
    list->setTarget(&target, 3, false);
    Owned<URadioGroupControl> control(new URadioGroupControl(
        URect(0, 0, 60, 60), URadioGroupControl::kColumn, list.get(), nullptr));
    deliverChanges();  // what the construction signalled
    // The tag sits on the button's value, and findButtonByTag finds the button through it.
    control->getButton(1)->getValue()->setTag(42);
    EXPECT_EQ(control->findButtonByTag(42), control->getButton(1));
    EXPECT_EQ(control->findButtonByTag(7), nullptr);
    // The button performs its own edit first; with the delivery the list index follows to 1, its
    // target hears of it once and button 0 goes off.
    control->getButton(1)->getValue()->setValueAndPerform(1);
    deliverChanges();
    EXPECT_EQ(list->getValue(), 1);
    EXPECT_EQ(target.edits(), 1);
    EXPECT_EQ(control->getButton(0)->getIntValue(), 0);
    // The index set from outside switches its button on.
    list->setValue(2);
    deliverChanges();
    EXPECT_EQ(control->getButton(2)->getIntValue(), 1);
    EXPECT_EQ(control->getButton(1)->getIntValue(), 0);
    EXPECT_EQ(list->getValue(), 2);
    list->setTarget(nullptr, 0, false);

    Owned<URadioGroupControl> empty(
        new URadioGroupControl(URect(0, 0, 60, 60), URadioGroupControl::kColumn, nullptr, nullptr));
    // Without a list there are no entries and so no buttons, but the control still makes a string
    // list value of its own.
    EXPECT_EQ(empty->getChildCount(), 0);
    EXPECT_TRUE(empty->getValue()->isExactClass("UStringListValue"));
    Owned<URadioGroupControl> bare(new URadioGroupControl(nullptr));
    EXPECT_EQ(bare->getValue()->getMax(), 1);
}

TEST_F(RadioGroupTest, ValueGroupsHandOutTheirValuesAndSwitchThem) {
    Owned<URadioValueGroup> group(new URadioValueGroup);
    Owned<UIntValue> a(new UIntValue(0, 1)), b(new UIntValue(0, 1)), c(new UIntValue(0, 1));
    group->addValue(a.get(), "First");
    // Without a name the entry is called by its position, so the second one reads "1" below.
    group->addValue(b.get(), nullptr);
    group->addValue(c.get(), "");
    UStringListValue* index = group->getIndex();
    EXPECT_EQ(group->getValue("index"), index);
    EXPECT_EQ(index->getCount(), 3);
    EXPECT_EQ(KestrovanTest::asciiOf(String(index->getString(1))), "1");
    struct Case {
        const char* name;
        UValue* expected;
    };
    // The number at the end of the name, sign included, picks the value: "value2" gives 2 and "+1"
    // gives 1. "x-1" reads as -1 and "7" lies beyond the last position 2, so both find nothing, as
    // does a name without a number.
    const Case cases[] = {{"value2", c.get()}, {"x-1", nullptr}, {"member 0", a.get()},
                          {"none", nullptr},   {"7", nullptr},   {"+1", b.get()}};
    for (const Case& k : cases) EXPECT_EQ(group->getValue(k.name), k.expected) << k.name;

    b->setValue(1);
    deliverChanges();
    EXPECT_EQ(index->getValue(), 1);
    RecordingTarget target;
    c->setTarget(&target, 0, false);
    // The opposite direction: the index moves to 2, and on delivery c goes on through its own edit
    // while b goes off.
    index->setValueAndPerform(2);
    deliverChanges();
    EXPECT_EQ(target.edits(), 1);
    EXPECT_EQ(c->getValue(), 1);
    EXPECT_EQ(b->getValue(), 0);
    EXPECT_EQ(index->getValue(), 2);
    c->setTarget(nullptr, 0, false);

    // The copy shares the index and the values with the original, so a change through one shows in
    // the other. It comes with a reference that the caller drops.
    URadioValueGroup* copy = group->clone();
    EXPECT_EQ(copy->getIndex(), index);
    EXPECT_EQ(copy->getValue("1"), b.get());
    copy->dropReference();
}

TEST_F(RadioGroupTest, TheBuildersRadioMakersMakeGroupsAndAddMembers) {
    // The builder reaches radio groups through these three pointers; checking them first keeps a
    // null one from being called.
    ASSERT_TRUE(UElementMakers::radioGroup && UElementMakers::radioGroupAdd &&
                UElementMakers::radioGroupControl);
    Owned<UIntValue> value(new UIntValue(0, 3));
    Owned<UView> group(UElementMakers::radioGroup(URect(0, 0, 50, 50), u"G", value.get(), 0));
    // The maker returns a plain UView, so the exact class is settled here before the cast further
    // down relies on it.
    ASSERT_TRUE(group->isExactClass("URadioGroup"));
    Owned<UView> one(member(1, 0));
    UElementMakers::radioGroupAdd(group.get(), one.get());
    EXPECT_EQ(static_cast<URadioGroup*>(group.get())->getMemberCount(), 1);
    const char16* texts[] = {u"x", u"y", nullptr};
    Owned<UStringListValue> list(new UStringListValue(texts));
    // Two texts before the closing null make two buttons.
    Owned<UView> buttons(
        UElementMakers::radioGroupControl(URect(0, 0, 40, 40), 0x100, list.get(), nullptr));
    ASSERT_TRUE(buttons->isExactClass("URadioGroupControl"));
    EXPECT_EQ(buttons->getChildCount(), 2);
}

}  // namespace
