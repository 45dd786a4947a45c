// Combo boxes: the list of a ranged choice value (rows, selection, the
// chosen text, who hears of it), the cap on the rows of a huge range, a
// menu value's menu in tag mode, the arrow button and the keys that open the
// drop-down, and the description's "combobox" control.
#include "gui/controls/ucombobox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/uupdownbox.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuvalue.h"
#include "gui/popups/upopupselector.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvaluecontainer.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "popupfixture.h"
#include "support/recordingplatformmenu.h"
#include "support/recordingpopupstringlist.h"
#include "support/virtualkeys.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

// Shows its state as "state <n>".
class NamedStates : public UIntValue {
public:
    using UIntValue::UIntValue;
    void toString(String& text) override {
        text = String();
        text.appendText8(("state " + std::to_string(getValue())).c_str());
    }
};

class ComboBoxTest : public KestrovanTest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        previous = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        RecordingPlatformMenu::use(&menus);
    }
    void TearDown() override {
        RecordingPlatformMenu::use(nullptr);
        platform.onDispatch = nullptr;
        UScheme::mainScheme = previous;
        PopupFixture::TearDown();
    }
    UComboBox* combo(UValue* text, UValue* choices) {
        auto* made = new UComboBox(URect(20, 40, 140, 58), 0, text, choices, nullptr, 0);
        owner.addView(made);
        return made;
    }
    // While the list is open: remembers its rows and selection, chooses
    // the row (none: Escape).
    void chooseRow(int32 row) {
        eachPass([this, row] {
            UPopupSelectorWindow* window = UPopupSelector::getOpenWindow();
            ASSERT_NE(window, nullptr);
            rows = lists.last->texts;
            selectedAtOpen = lists.last->view->getFirstSelectedRow();
            listStyle = lists.last->style;
            if (row >= 0) {
                lists.last->selectRow(row);
                window->onKeyDown(UKeyCode(0, kReturn));
            } else
                window->onKeyDown(UKeyCode(0, 6));
        });
    }

    USystemScheme scheme;
    UScheme* previous = nullptr;
    RecordingPlatformMenu::Script menus;
    KestrovanTest::ScopedPopupStringLists lists;
    std::vector<std::string> rows;
    int32 selectedAtOpen = -2;
    int32 listStyle = 0;
};

TEST_F(ComboBoxTest, TheListOffersEveryStateAndTheChoiceWritesItsText) {
    Owned<UStringValue> text(new UStringValue(u"typed"));
    Owned<NamedStates> choices(new NamedStates(3, 5));
    choices->setValue(4);
    RecordingTarget textTarget, choiceTarget;
    text->setTarget(&textTarget, 7, false);
    choices->setTarget(&choiceTarget, 8, false);
    UComboBox* box = combo(text.get(), choices.get());
    // The arrow sits at the right end, the edit fills the rest.
    EXPECT_EQ(box->getArrow()->getFrame(), URect(120 - 13, 0, 120, 17));
    EXPECT_EQ(box->getEdit()->getFrame(), URect(0, 0, 120 - 13, 18));

    chooseRow(2);
    EXPECT_EQ(box->openChoices(), 2);
    EXPECT_EQ(rows, (std::vector<std::string>{"state 3", "state 4", "state 5"}));
    EXPECT_EQ(selectedAtOpen, 1);
    EXPECT_EQ(listStyle, UComboBox::kListStyle);
    EXPECT_EQ(choices->getValue(), 5);
    EXPECT_STREQ(text->getString().chars8(), "state 5");
    EXPECT_EQ(choiceTarget.edits(), 1);
    EXPECT_EQ(textTarget.edits(), 1);
    EXPECT_EQ(UDesktop::instance()->getFocusView(), box->getEdit());

    text->setTarget(nullptr, 0, false);
    choices->setTarget(nullptr, 0, false);
}

TEST_F(ComboBoxTest, WithoutTellingTheTextTargetOnlyTheChoiceValuesTargetHears) {
    Owned<UStringValue> text(new UStringValue(u"typed"));
    Owned<NamedStates> choices(new NamedStates(3, 5));
    RecordingTarget textTarget, choiceTarget;
    text->setTarget(&textTarget, 7, false);
    choices->setTarget(&choiceTarget, 8, false);
    UComboBox* box = combo(text.get(), choices.get());
    // "noTargetUpdateOnSelect": the text changes, its target hears nothing
    // (and stays its target); the choice value's target still hears.
    box->setOptions(0);
    chooseRow(1);
    box->openChoices();
    EXPECT_STREQ(text->getString().chars8(), "state 4");
    EXPECT_EQ(textTarget.edits(), 0);
    EXPECT_EQ(choiceTarget.edits(), 1);
    EXPECT_EQ(text->getTarget(), &textTarget);
    EXPECT_EQ(text->getTag(), 7);
    text->setTarget(nullptr, 0, false);

    // Cancelled: nothing changes.
    Owned<UStringValue> other(new UStringValue(u"kept"));
    UComboBox* second = combo(other.get(), choices.get());
    chooseRow(-1);
    EXPECT_LT(second->openChoices(), 0);
    EXPECT_EQ(choices->getValue(), 4);
    EXPECT_STREQ(other->getString().chars8(), "kept");
    EXPECT_EQ(choiceTarget.edits(), 1);
    choices->setTarget(nullptr, 0, false);
}

TEST_F(ComboBoxTest, AHugeRangeListsAtMostTenThousandRowsAroundTheCurrentState) {
    Owned<UStringValue> text(new UStringValue());
    Owned<UIntValue> choices(new UIntValue(0, 0x7FFFFFFF));
    choices->setValue(123456);
    UComboBox* box = combo(text.get(), choices.get());
    chooseRow(1);
    EXPECT_EQ(box->openChoices(), 1);
    ASSERT_EQ(rows.size(), size_t(UComboBox::kMaxRows));
    EXPECT_EQ(rows[size_t(selectedAtOpen)], "123456");
    EXPECT_EQ(choices->getValue(), 123456 - UComboBox::kMaxRows / 2 + 1);
    // The window stays inside the range at both ends.
    EXPECT_EQ(UComboBox::firstListedState(0, 0x7FFFFFFF, 3), 0);
    EXPECT_EQ(UComboBox::firstListedState(0, 0x7FFFFFFF, 0x7FFFFFFF),
              0x7FFFFFFF - UComboBox::kMaxRows + 1);
    EXPECT_EQ(UComboBox::firstListedState(INT32_MIN, INT32_MAX, INT32_MIN), INT32_MIN);
    EXPECT_EQ(UComboBox::firstListedState(-5, 20, 7), -5);
}

TEST_F(ComboBoxTest, AMenuValueInTagModeIsSetToTheChosenItemsTag) {
    Owned<UStringValue> text(new UStringValue());
    auto* menu = new UMenu(u"Choices");
    menu->addCommandItem(u"Ten", 10);
    menu->addCommandItem(u"Twenty", 20);
    menu->addCommandItem(u"Thirty", 30);
    Owned<UMenuValue> choices(new UMenuValue(menu, true));
    menu->dropReference();
    RecordingTarget choiceTarget;
    choices->setTarget(&choiceTarget, 0, false);
    UComboBox* box = combo(text.get(), choices.get());
    int32 popups = 0;
    menus.choose = [&](UMenu* shown) -> UMenuItem* {
        popups++;
        return shown->getItem(1);
    };
    EXPECT_EQ(box->openChoices(), 1);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(choices->getValue(), 20);
    EXPECT_STREQ(text->getString().chars8(), "Twenty");
    EXPECT_EQ(choiceTarget.edits(), 1);
    // Nothing chosen: no change.
    menus.choose = [](UMenu*) -> UMenuItem* { return nullptr; };
    EXPECT_LT(box->openChoices(), 0);
    EXPECT_EQ(choices->getValue(), 20);
    choices->setTarget(nullptr, 0, false);
}

TEST_F(ComboBoxTest, TheArrowAndTheDownArrowKeyOpenTheDropDown) {
    Owned<UStringValue> text(new UStringValue());
    Owned<NamedStates> choices(new NamedStates(0, 2));
    UComboBox* box = combo(text.get(), choices.get());
    int32 opened = 0;
    eachPass([&] {
        opened++;
        UPopupSelector::getOpenWindow()->onKeyDown(UKeyCode(0, 6));
    });
    EXPECT_TRUE(box->onKeyDown(UKeyCode(0, kDown, UKeyCode::kShift)));
    EXPECT_EQ(opened, 1);
    box->onKeyDown(UKeyCode(0, kUp));
    EXPECT_EQ(opened, 1);
    // The arrow's value going to its maximum opens it; back to 0 does not.
    UValue* arrow = box->getArrow()->getValue();
    arrow->setValueAndPerform(arrow->getMax());
    EXPECT_EQ(opened, 2);
    arrow->setValueAndPerform(arrow->getMin());
    EXPECT_EQ(opened, 2);
    // A disabled text value disables the edit only: a click on the arrow
    // still opens the list.
    text->setEnabled(false);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_TRUE(box->getEdit()->getFlags() & UView::kDisabled);
    EXPECT_FALSE(box->getFlags() & UView::kDisabled);
    Point onArrow(3, 3);
    box->getArrow()->localToWindowPoint(onArrow);
    platform.buttons = 1;
    eachPass([&] {
        opened++;
        platform.buttons = 0;
        UPopupSelector::getOpenWindow()->onKeyDown(UKeyCode(0, 6));
    });
    EXPECT_TRUE(owner.onMouseDown(onArrow));
    platform.buttons = 0;
    EXPECT_EQ(opened, 3);
    text->setEnabled(true);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    // Without a choice value nothing opens.
    UComboBox* bare = combo(text.get(), nullptr);
    EXPECT_EQ(bare->openChoices(), -1);
    EXPECT_TRUE(bare->onKeyDown(UKeyCode(0, kDown)));
    EXPECT_EQ(opened, 3);
}

TEST_F(ComboBoxTest, TheDescriptionsComboboxBindsItsValuesAndReadsItsStyle) {
    KestrovanTest::ScopedRecordingRoots roots;
    UIWizard wizard;
    UValueContainer controller;
    controller.addValue(new UStringValue(u"x"), "name");
    controller.addValue(new NamedStates(0, 3), "names");
    ASSERT_NE(wizard.addTemplateText(
                  "<template name=\"t\">"
                  "<control class=\"combobox\" name=\"name\" menu=\"names\"/>"
                  "<control class=\"combobox\" name=\"name\" menu=\"names\" size=\"0,30,80,20\""
                  " style=\"border noTargetUpdateOnSelect\"/>"
                  "<control class=\"combobox\" name=\"name\" size=\"0,60,80,20\""
                  " style=\"immediate always-notify default\"/>"
                  "</template>"),
              nullptr);
    UView* view = wizard.createView("t", &controller, nullptr);
    ASSERT_NE(view, nullptr);
    std::vector<UComboBox*> boxes;
    for (int32 i = 0; i < view->getChildCount(); i++) {
        auto* child = static_cast<UView*>(view->getChildList().at(i));
        if (child->isExactClass(UComboBox::kClassName))
            boxes.push_back(static_cast<UComboBox*>(child));
    }
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->getValue(), controller.getValue("name"));
    EXPECT_EQ(boxes[0]->getChoices(), controller.getValue("names"));
    // Width 0: the scheme's data-field width and height.
    EXPECT_EQ(boxes[0]->getWidth(), scheme.getMetric(UScheme::findMetric("datafieldwidth")));
    EXPECT_EQ(boxes[0]->getHeight(), scheme.getMetric(UScheme::findMetric("datafieldheight")));
    EXPECT_EQ(boxes[0]->getOptions(), UComboBox::kTellTextTarget);
    EXPECT_EQ(boxes[1]->getWidth(), 80);
    EXPECT_EQ(boxes[1]->getOptions(), 0);
    EXPECT_TRUE(boxes[1]->getEdit()->getStyle() & 0x1);
    // The box is an edit: it reads the edit's words, and "default" (a
    // button's word) sets nothing.
    const int32 editWords = UTextEdit::kImmediate | UTextEdit::kAlwaysNotify;
    EXPECT_EQ(boxes[2]->getEdit()->getStyle() & editWords, editWords);
    EXPECT_EQ(boxes[2]->getEdit()->getStyle() & 0x1, 0) << "no border";
    view->dropReference();
}

}  // namespace
