// The view builder's list boxes and radio groups, which this library and
// the controls register with it.
#include <gtest/gtest.h>

#include "gui/controls/uradiogroup.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uview.h"
#include "support/buildelementfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

TEST_F(BuildElement, ListBoxesAndRadioGroupsAreMadeByTheirLibraries) {
    auto* choices = new UStringListValue;
    for (const char16* text : {u"One", u"Two", u"Three"}) choices->addString(text);
    choices->setValue(1);
    controller.addValue("choice", choices);
    controller.addValue("number", new UIntValue(0, 2));

    UView* list = build(
        "<listbox name=\"choice\" style=\"select exclusive selectAlways\" "
        "size=\"0,0,120,90\"/>");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isExactClass("UListBox"));
    ASSERT_EQ(list->getChildCount(), 1);
    EXPECT_TRUE(static_cast<UView*>(list->getChildList().at(0))->isOfClass("UMatrixView", true));

    // A string list value gets built buttons (a column for "vert"), any
    // other value a group of the element's children.
    UView* buttons = build("<radiogroup name=\"choice\" align=\"vert\" size=\"0,0,100,90\"/>");
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->isExactClass("URadioGroupControl"));
    EXPECT_EQ(buttons->getChildCount(), 3);
    UView* group = build(
        "<radiogroup name=\"number\" align=\"bySubView\" size=\"0,0,100,100\">"
        "<radiobutton title=\"a\" size=\"0,0,50,20\"/><radiobutton title=\"b\" "
        "size=\"0,20,50,40\"/></radiogroup>");
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->isExactClass("URadioGroup"));
    EXPECT_EQ(static_cast<URadioGroup*>(group)->getMemberCount(), 2);
}
