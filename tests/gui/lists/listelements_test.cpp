// The view builder's list boxes and radio groups, which this library and
// the controls register with it.
#include <gtest/gtest.h>

#include <string>

#include "gui/controls/uradiogroup.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixvalue.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uview.h"
#include "support/buildelementfixture.h"
#include "support/memorydefaults.h"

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

namespace {

// Each column in list order: its number, "h" when hidden, its width.
std::string columnOrder(UColumnList* list) {
    std::string text;
    for (int32 i = 0; i < list->getCount(); i++) {
        UColumn* column = list->getColumnAt(i);
        text += std::to_string(column->getNumber()) + (column->isVisible() ? "" : "h") + ":" +
                std::to_string(column->getWidth()) + " ";
    }
    return text;
}

}  // namespace

// A list whose columns element names an "autosave" setup is built again
// with the widths, order and visibility its columns were left with.
TEST_F(BuildElement, AMatrixWithAnAutosaveSetupGetsBackTheColumnsAsTheyWereLeft) {
    KestrovanTest::MemoryDefaultPool pool;
    auto body = [](const char* name) {
        return std::string("<matrix name=\"") + name +
               "\" style=\"title\" size=\"0,0,300,100\"><columns style=\"move size hideable\" "
               "autosave=\"Ports\"><column title=\"A\" width=\"100\"/><column title=\"B\" "
               "width=\"50\"/><column title=\"C\" width=\"80\"/></columns></matrix>";
    };
    controller.addValue("first", new UMatrixValue);
    controller.addValue("second", new UMatrixValue);

    UView* first = build(body("first"));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->isOfClass(UMatrixView::kClassName, true));
    UColumnList* list = static_cast<UMatrixView*>(first)->getColumnList();
    ASSERT_EQ(columnOrder(list), "0:100 1:50 2:80 ");
    list->setColumnWidth(1, 77);
    list->setColumnVisible(2, false);
    list->moveColumn(0, 2);
    const std::string left = columnOrder(list);
    ASSERT_NE(left, "0:100 1:50 2:80 ");
    parent->removeView(first);
    first->dropReference();

    UView* second = build(body("second"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(columnOrder(static_cast<UMatrixView*>(second)->getColumnList()), left);
}
