// The colour set popup and its view: the swatch for each value and style,
// the view's cells, names and hit test, and choosing a cell in the popup.
#include "gui/popups/ucolorsetpopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ucolorset.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "popupfixture.h"
#include "support/recordingdrawport.h"
#include "support/virtualkeys.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::RecordingDrawPort;

namespace {

class ColorSetPopupTest : public KestrovanTest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        previous = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        set = new UColorSet("Marks");
        set->insertColor(ConstString("Dark"), UColor(uint32(0x202020)), 0);
        set->insertColor(ConstString("Light"), UColor(uint32(0xE0E0E0)), 1);
        set->insertColor(ConstString("Red"), UColor(uint32(0xC00000)), 2);
    }
    void TearDown() override {
        platform.onDispatch = nullptr;
        set->dropReference();
        UScheme::mainScheme = previous;
        PopupFixture::TearDown();
    }
    std::vector<std::string> swatch(int32 style, int32 value, bool enabled = true) {
        auto* popup = new UColorSetPopup(set, URect(0, 0, 20, 12), style, nullptr);
        popup->setIntValue(value);
        popup->getValue()->setEnabled(enabled);
        RecordingDrawPort port(popup);
        popup->draw(port);
        popup->dropReference();
        return port.take();
    }

    USystemScheme scheme;
    UScheme* previous = nullptr;
    UColorSet* set = nullptr;
};

TEST_F(ColorSetPopupTest, TheSwatchShowsTheChosenColourOrItsDefault) {
    using V = std::vector<std::string>;
    const std::string gray = "brush " + RecordingDrawPort::colourText(UColor(int32(7)));
    EXPECT_EQ(swatch(0, -1), (V{gray, "paint 0,0,20,12"}));
    EXPECT_EQ(swatch(UColorSetPopup::kBlankDefault, -1), V{});
    EXPECT_EQ(swatch(0, 2), (V{"brush #C00000", "paint 0,0,20,12"}));
    EXPECT_EQ(swatch(UColorSetPopup::kBlankWhenDisabled, 2, false), V{});
    EXPECT_EQ(swatch(0, 2, false), (V{"brush #C00000", "paint 0,0,20,12"}));
    // The arrow: black on a bright colour, white on a dark one.
    EXPECT_EQ(swatch(UColorSetPopup::kArrow, 1).at(2), "brush #000000");
    EXPECT_EQ(swatch(UColorSetPopup::kArrow, 0).at(2), "brush #FFFFFF");

    // An index beyond the set draws white.
    auto* popup = new UColorSetPopup(set, URect(0, 0, 20, 12), 0, nullptr);
    popup->getValue()->setMax(10);
    popup->setIntValue(7);
    UColor shown;
    ASSERT_TRUE(popup->getShownColor(shown));
    EXPECT_EQ(shown, UColor(int32(1)));
    EXPECT_EQ(popup->getStyle() & UColorSetPopup::kAddedStyle, UColorSetPopup::kAddedStyle);
    FMessage wheel("Wheel");
    popup->setStyle(popup->getStyle() | UColorSetPopup::kNoWheel);
    popup->setIntValue(1);
    EXPECT_EQ(popup->handleMessage(wheel), 0);
    EXPECT_EQ(popup->getIntValue(), 1);
    popup->dropReference();
}

TEST_F(ColorSetPopupTest, TheViewHasACellPerColourAfterTheDefaultAndNamesBelow) {
    UView* owner = new UView(URect(0, 0, 10, 10), nullptr);
    auto* view = new UColorSetView(22, 16, set, UColor(int32(7)), owner, true);
    EXPECT_EQ(view->getCellCount(), 4);
    EXPECT_EQ(view->getCellsRect(), URect(2, 2, 90, 18));
    const URect& names = view->getNameRect();
    EXPECT_EQ(names.left, 2);
    EXPECT_EQ(names.top, 22);
    EXPECT_EQ(view->getFrame(), URect(2, 2, std::max(90, names.right) + 4, names.bottom + 4));

    struct Case {
        Point where;
        bool hit;
        int32 index;
    } cases[] = {{{2, 2}, true, 0}, {{23, 10}, true, 0}, {{24, 10}, true, 1}, {{89, 17}, true, 3},
                 {{90, 10}, false, -1}, {{10, 30}, false, -1}};
    for (const Case& c : cases) {
        int32 index = -1;
        EXPECT_EQ(view->hitTest(c.where, index), c.hit) << c.where.h << "," << c.where.v;
        EXPECT_EQ(index, c.index) << c.where.h << "," << c.where.v;
    }
    String name;
    for (auto [cell, text] : {std::pair{-1, "No Change"}, {0, "Default Color"}, {3, "Red"}}) {
        view->setHighlight(cell);
        view->getHighlightName(name);
        EXPECT_STREQ(name.chars8(), text);
    }
    // The highlighted cell: black, its colour inside.
    RecordingDrawPort port(view);
    view->draw(port);
    const std::vector<std::string> drawn = port.take();
    const auto at = std::find(drawn.begin(), drawn.end(), "paint 68,2,90,18");
    ASSERT_NE(at, drawn.end());
    EXPECT_EQ(*(at - 1), "brush #000000");
    EXPECT_EQ(*(at + 2), "paint 70,4,88,16");
    EXPECT_NE(view->getWindowShape(), nullptr);
    view->dropReference();

    // An empty set: one cell, the default entry.
    UColorSet empty;
    auto* lone = new UColorSetView(22, 16, &empty, UColor(int32(7)), owner, false);
    EXPECT_EQ(lone->getCellCount(), 1);
    EXPECT_TRUE(lone->getNameRect().isEmpty());
    lone->dropReference();
    owner->dropReference();
}

TEST_F(ColorSetPopupTest, ChoosingACellSetsTheValueAndLeavingKeepsIt) {
    auto* popup = new UColorSetPopup(set, URect(10, 10, 40, 26), 0, nullptr);
    owner.addView(popup);
    popup->setIntValue(1);
    struct Case {
        int32 hoverCell;  // -1: none
        uint8 key;
        int32 value;
    } cases[] = {{3, kReturn, 2}, {0, kReturn, -1}, {2, kEscape, -1}};
    for (const Case& c : cases) {
        int32 firstHighlight = -2;
        eachPass([&] {
            UPopupSelectorWindow* window = UPopupSelector::getOpenWindow();
            ASSERT_NE(window, nullptr);
            auto* view = static_cast<UColorSetView*>(window->getChildList().at(0));
            firstHighlight = view->getHighlight();
            const URect& cells = view->getCellsRect();
            window->onMouseMove(Point(cells.left + 22 * c.hoverCell + 5, cells.top + 5));
            window->onKeyDown(UKeyCode(0, c.key));
        });
        const int32 before = popup->getIntValue();
        EXPECT_TRUE(popup->openPopup(Point(1, 1)));
        EXPECT_EQ(firstHighlight, before + 1) << "the current cell is highlighted";
        EXPECT_EQ(popup->getIntValue(), c.value);
    }
    popup->setStyle(popup->getStyle() | UColorSetPopup::kNoPopup);
    EXPECT_FALSE(popup->openPopup(Point(1, 1)));
    owner.removeView(popup);
    popup->dropReference();
}

}  // namespace
