// Tool buttons and the option panel: a button follows its tool's icon and,
// pressed while its tool is current, offers the tool's options (with "Open
// as Palette" for palette tools); the panel lays its option switches out in
// balanced rows, shows the current option and chooses the one switched on.
#include "gui/popups/gtoolpanel.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "gui/controls/uradiogroup.h"
#include "gui/menus/umenu.h"
#include "gui/popups/gtoolbutton.h"
#include "gui/popups/popupfixture.h"
#include "gui/values/unumericvalue.h"
#include "support/editdoubles.h"
#include "support/recordingplatformmenu.h"
#include "support/toolskin.h"

namespace Kestrovan {
namespace {

using KestrovanTest::NamedTool;

// Records each update it is told of as sender and message. The tests use it both as a panel's
// owner and as the target of a button's value.
struct Owner : CmObject {
    void objectUpdated(CmObject* changed, int32 message) override {
        told.push_back({changed, message});
    }
    std::vector<std::pair<CmObject*, int32>> told;
};

class ToolPanelTest : public KestrovanTest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        RecordingPlatformMenu::use(&menus);
    }
    void TearDown() override {
        RecordingPlatformMenu::use(nullptr);
        PopupFixture::TearDown();
    }
    // Makes a tool whose options are tagged from 100, so the option at index 1 reads as 101 from
    // getCurrentOption. Icons repeat after four options. The caller owns the one reference of the
    // new tool.
    static NamedTool* tool(int32 options, bool palette = false) {
        auto* made = new NamedTool;
        for (int32 i = 0; i < options; i++)
            made->addOption(("Option " + std::to_string(i)).c_str(), 100 + i,
                            GTool::findSkinBitmap(KestrovanTest::ToolSkin::kIcons[i % 4]), nullptr);
        if (palette)
            made->setFlags(GTool::kPalette);
        return made;
    }
    // The cells of the option switches (the invisible member left out).
    static std::vector<URect> cells(GToolPanel* panel) {
        std::vector<URect> out;
        URadioGroup* group = panel->getOptionGroup();
        for (UView* child = group->getFirstChild(); child; child = group->getChildAfter(child))
            if (child->getFrame().left < 10000)
                out.push_back(child->getFrame());
        return out;
    }

    RecordingPlatformMenu::Script menus;
};

TEST_F(ToolPanelTest, OptionsLieInBalancedRows) {
    // The skin has to exist before tool() looks up the option icons; with it the cells are 32
    // square.
    KestrovanTest::ToolSkin skin;
    struct Case {
        int32 n;
        // Expected cells in each row from the top. Six options still fit one row, while seven
        // split into 4 and 3, giving a panel of 128 by 64.
        std::vector<int32> rows;
    } cases[] = {{3, {3}}, {6, {6}}, {7, {4, 3}}, {12, {6, 6}}, {13, {5, 5, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Held<NamedTool> options(tool(c.n));
        Held<GToolPanel> panel(new GToolPanel(options.get(), nullptr));
        std::vector<int32> rows;
        for (const URect& cell : cells(panel.get())) {
            EXPECT_EQ(cell.getWidth(), 32);
            EXPECT_EQ(cell.getHeight(), 32);
            size_t row = size_t(cell.top / 32);
            if (rows.size() <= row)
                rows.resize(row + 1);
            // rows[row] counts the cells already seen in this row, so it is also the column of the
            // next one. This needs the children to come in order from left to right: the third
            // cell of a row must start at 2 * 32 = 64.
            EXPECT_EQ(cell.left, rows[row] * 32) << "no gaps in a row";
            rows[row]++;
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(GToolPanel::rowWidth(c.n), c.rows[0]);
        EXPECT_EQ(panel->getWidth(), c.rows[0] * 32);
        EXPECT_EQ(panel->getHeight(), int32(c.rows.size()) * 32);
    }
}

TEST_F(ToolPanelTest, WithoutTheSkinCellsAre30Square) {
    Held<NamedTool> options(tool(2));
    Held<GToolPanel> panel(new GToolPanel(options.get(), nullptr));
    EXPECT_EQ(cells(panel.get()), (std::vector<URect>{URect(0, 0, 30, 30), URect(30, 0, 60, 30)}));
}

TEST_F(ToolPanelTest, TheSwitchedOnOptionBecomesCurrentAndTheOwnerIsTold) {
    Held<NamedTool> options(tool(3));
    // Selected before the panel exists, so the panel has to read the current option when it is
    // built.
    options->selectOptionIndex(1);
    Owner owner;
    Held<GToolPanel> panel(new GToolPanel(options.get(), &owner));
    UValueContainer& values = panel->getValues();
    // The switches are tagged 1000 plus the option's index, not with the option's own tag: 1001
    // here stands for option 101.
    ASSERT_EQ(values.getValueByTag(1001)->getValue(), 1) << "the current option is on";
    EXPECT_EQ(values.getValueByTag(1000)->getValue(), 0);

    values.getValueByTag(1002)->setValueAndPerform(1);
    EXPECT_EQ(options->getCurrentOption(), 102);
    ASSERT_FALSE(owner.told.empty());
    EXPECT_EQ(owner.told.back(), (std::pair<CmObject*, int32>{options.get(), 1}));

    size_t before = owner.told.size();
    // Both updates are passed in by hand. With three options tag 1003 is the member after the last
    // option, and neither it nor a switch that is off may change the tool or reach the owner.
    panel->objectUpdated(values.getValueByTag(1003), 1);  // the "no option" member
    values.getValueByTag(1000)->setValue(0);
    panel->objectUpdated(values.getValueByTag(1000), 1);  // a switch turned off
    EXPECT_EQ(options->getCurrentOption(), 102);
    EXPECT_EQ(owner.told.size(), before);

    // False shows the panel without a choice but leaves the tool's current option alone, which is
    // why true can bring index 2 back.
    panel->updateSelection(false);
    UValue* group = panel->getOptionGroup()->getValue();
    EXPECT_EQ(group->getValue(), group->getMax()) << "the invisible member: no option shown";
    EXPECT_EQ(group->getMax(), 3);
    panel->updateSelection(true);
    EXPECT_EQ(group->getValue(), 2);
}

TEST_F(ToolPanelTest, TheToolOpensOnePanelAndFollowsItWhileOpen) {
    Held<NamedTool> options(tool(3));
    Owner owner;
    options->openOptionPanel(&owner);
    IToolOptionPanel* open = options->getOptionPanel();
    ASSERT_NE(open, nullptr);
    auto* panel = static_cast<GToolPanel*>(open->getPanelWindow());
    EXPECT_TRUE(panel->isOpen());
    EXPECT_EQ(std::u16string(panel->getTitle()), u"Test Tool");
    options->openOptionPanel(&owner);
    EXPECT_EQ(options->getOptionPanel(), open) << "one panel at a time";

    options->selectOptionIndex(2);
    EXPECT_EQ(panel->getOptionGroup()->getValue()->getValue(), 2);
    panel->closeWindow();
    EXPECT_EQ(options->getOptionPanel(), nullptr) << "a panel going away is forgotten";
}

TEST_F(ToolPanelTest, APanelClosesWithItsTool) {
    // A plain pointer, because the test itself drops the tool's last reference halfway through.
    auto* options = tool(2);
    options->openOptionPanel(nullptr);
    ASSERT_NE(options->getOptionPanel(), nullptr);
    auto* panel = static_cast<GToolPanel*>(options->getOptionPanel()->getPanelWindow());
    // Keeps the panel object alive after it closes, so its state can still be examined.
    panel->addReference();
    options->dropReference();
    EXPECT_FALSE(panel->isOpen()) << "no switch of it reaches a tool that is gone";
    EXPECT_EQ(panel->getTool(), nullptr);
    panel->objectUpdated(panel->getValues().getValueByTag(1001), 1);  // nothing happens
    panel->dropReference();
}

TEST_F(ToolPanelTest, AButtonFollowsItsToolsOptionIcon) {
    KestrovanTest::ToolSkin skin;
    Held<NamedTool> options(tool(2));
    // One reference is for the Held above and one for the button, which takes over the reference
    // it is given instead of adding its own.
    options->addReference();
    Held<GToolButton> button(new GToolButton(URect(0, 0, 32, 32), nullptr, options.get()));
    EXPECT_EQ(std::u16string(button->getTitle()), u"Test Tool");
    EXPECT_EQ(button->getIcon(), options->getOption(0)->getIcon());
    options->selectOptionIndex(1);
    EXPECT_EQ(button->getIcon(), options->getOption(1)->getIcon());
    int32 references = options->getReferenceCount();
    Held<CmObject> copy(button->clone());
    EXPECT_EQ(options->getReferenceCount(), references + 1) << "a copy holds its own reference";
    copy = Held<CmObject>();
    EXPECT_EQ(options->getReferenceCount(), references);
}

TEST_F(ToolPanelTest, PressingTheCurrentToolsButtonOffersItsOptions) {
    Held<NamedTool> options(tool(2, true));
    options->addReference();
    auto* value = new UIntValue(0, 1);
    Owner target;
    value->setTarget(&target, 7, false);
    auto* button = new GToolButton(URect(10, 10, 42, 42), nullptr, options.get(), 0, value);
    value->dropReference();
    owner.addView(button);

    std::vector<std::string> offered;
    int32 choice = 1;
    // choice is captured by reference, so each press below can pick another item; a negative one
    // stands for a cancelled menu. Index 2 is the separator and 3 the palette item.
    menus.choose = [&](UMenu* menu) -> UMenuItem* {
        offered.clear();
        for (int32 i = 0; i < menu->countItems(); i++) {
            UMenuItem* item = menu->getItem(i);
            std::u16string title(item->getTitle());
            offered.push_back(std::string(title.begin(), title.end()) +
                              (item->isChecked() ? " *" : ""));
        }
        return choice < 0 ? nullptr : menu->getItem(choice);
    };
    // Plain setValue does not reach the target: the single entry checked below comes from the menu
    // choice.
    button->getValue()->setValue(1);  // the tool is the current one
    EXPECT_TRUE(button->onMouseDown(Point(5, 5)));
    EXPECT_EQ(offered,
              (std::vector<std::string>{"Option 0 *", "Option 1", "~-~", "Open as Palette"}));
    EXPECT_EQ(options->getCurrentOption(), 101);
    ASSERT_EQ(target.told.size(), 1u);
    EXPECT_EQ(target.told[0].first, options.get());

    choice = -1;
    button->onMouseDown(Point(5, 5));
    EXPECT_EQ(options->getCurrentOption(), 101) << "a cancelled menu changes nothing";
    EXPECT_EQ(target.told.size(), 1u);

    choice = 3;
    button->onMouseDown(Point(5, 5));
    ASSERT_NE(options->getOptionPanel(), nullptr) << "Open as Palette";
    auto* panel = static_cast<GToolPanel*>(options->getOptionPanel()->getPanelWindow());
    // Opening the panel told the target nothing, so this switch accounts for the step from one
    // entry to two.
    panel->getValues().getValueByTag(1000)->setValueAndPerform(1);
    EXPECT_EQ(target.told.size(), 2u) << "the button's target owns the panel";

    // With two options the indexes are 0 and 1, so 2 is the invisible member.
    button->getValue()->setValue(0);
    EXPECT_EQ(panel->getOptionGroup()->getValue()->getValue(), 2)
        << "the button turned off shows no option in the panel";
    // The panel's owner is the local target, so the panel is closed before that goes out of scope.
    panel->closeWindow();
    owner.removeView(button);  // before the value's target goes
    button->dropReference();
}

}  // namespace
}  // namespace Kestrovan
