// Option menus: menu mode over a menu value (with its prepare and end
// hooks), the value menu of a ranged value, the list popup, a value's own
// popup in list mode, one bracketed user edit per choice, the wheel, the
// keys (a tag-mode menu value steps through its menu), toggles, value menus
// popped up anywhere and the builder's maker.
#include "gui/popups/uoptionmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/udibitmap.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/lists/ustringlist.h"
#include "gui/menus/umenuvalue.h"
#include "gui/menus/uvaluemenu.h"
#include "gui/popups/upopupselector.h"
#include "gui/popups/upopupstringlist.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uscheme.h"
#include "popupfixture.h"
#include "support/recordingplatformmenu.h"
#include "support/recordingpopupstringlist.h"
#include "support/virtualkeys.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::Owned;

namespace {

// Logs the edits made to it.
template <class Base>
class Logged : public Base {
public:
    using Base::Base;
    void beginEdit() override {
        log.push_back("begin");
        Base::beginEdit();
    }
    void endEdit(bool perform) override {
        log.push_back(perform ? "end" : "end without");
        Base::endEdit(perform);
    }
    void setValueAndPerform(int32 value) override {
        log.push_back("set " + std::to_string(value));
        Base::setValueAndPerform(value);
    }
    std::vector<std::string> log;
};

// A menu value with the prepare and end hooks logged.
class LoggedMenuValue : public Logged<UMenuValue> {
public:
    using Logged<UMenuValue>::Logged;
    void updateMenuState() override {
        log.push_back("prepare");
        UMenuValue::updateMenuState();
    }
    void popupEnded() override { log.push_back("ended"); }
};

// A menu value with a popup of its own.
class SelectingMenuValue : public UMenuValue, public IMenuPopupSelector {
public:
    using UMenuValue::UMenuValue;
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == IMenuPopupSelector::iid) {
            *obj = static_cast<IMenuPopupSelector*>(this);
            addReference();
            return kResultOk;
        }
        return UMenuValue::getInterface(iid, obj);
    }
    int32 addReference() override { return UMenuValue::addReference(); }
    int32 dropReference() override { return UMenuValue::dropReference(); }
    int32 popup(const UPoint& where, UView* optionMenu) override {
        shownAt = where;
        shownFor = optionMenu;
        return 1;
    }
    UPoint shownAt;
    UView* shownFor = nullptr;
};

// A menu of entries with the tags (a separator for "~-~").
UMenu* menuOf(std::vector<std::pair<const char16*, int32>> entries) {
    auto* menu = new UMenu(u"Ports");
    for (const auto& [title, tag] : entries) menu->addCommandItem(title, tag);
    return menu;
}

class OptionMenuTest : public KestrovanTest::PopupFixture {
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
    // An option menu in the owner window at (20, 40).
    UOptionMenu* place(UOptionMenu* menu) {
        owner.addView(menu);
        return menu;
    }
    UOptionMenu* optionMenu(UValue* value, int32 style) {
        return place(new UOptionMenu(URect(20, 40, 140, 58), style, value, nullptr, 0));
    }

    USystemScheme scheme;
    UScheme* previous = nullptr;
    RecordingPlatformMenu::Script menus;
};

// The leftmost column of the text drawn into the menu's field: the first
// with a pixel of another colour than the field's; -1 when there is none.
int32 drawnTextLeft(UOptionMenu& menu) {
    UDIBitmap* shot = menu.createSnapshot(false, 1, 1);
    int32 left = -1;
    const uint8* field = shot->getRow(0);
    for (int32 x = 0; x < shot->getWidth() && left < 0; x++)
        for (int32 y = 0; y < shot->getHeight(); y++)
            if (!std::equal(field, field + 4, shot->getRow(y) + 4 * x)) {
                left = x;
                break;
            }
    shot->dropReference();
    return left;
}

// A subclass that is made bare and given its frame and value later (the
// preset option menu's way) draws its text at the left of the field, where a
// menu made with its frame draws it.
TEST_F(OptionMenuTest, ABareMadeMenuStandsItsTextLeftAsAFramedOneDoes) {
    Owned<UStringValue> value(new UStringValue(u"Port"));
    Owned<UOptionMenu> bare(new UOptionMenu);
    bare->setFrame(URect(20, 40, 140, 58), false);
    bare->setValue(value.get());
    Owned<UOptionMenu> framed(new UOptionMenu(URect(20, 40, 140, 58), 0, value.get(), nullptr, 0));
    const int32 left = drawnTextLeft(*framed.get());
    ASSERT_GT(left, 0) << "the text is drawn inside the field";
    EXPECT_LT(left, 20) << "the text stands left, a margin in";
    EXPECT_EQ(drawnTextLeft(*bare.get()), left);
}

TEST_F(OptionMenuTest, MenuModePreparesTheMenuAndMakesTheChoiceOneEdit) {
    auto* value = new LoggedMenuValue(menuOf({{u"In A", 0}, {u"In B", 3}, {u"In C", 7}}), true);
    value->getUMenu()->dropReference();
    value->setValue(3);
    UOptionMenu* menu = optionMenu(value, 0);
    std::vector<bool> checked;
    int32 popups = 0;
    menus.choose = [&](UMenu* shown) -> UMenuItem* {
        popups++;
        for (int32 i = 0; i < shown->getItemCount(); i++)
            checked.push_back(shown->getItem(i)->isChecked());
        EXPECT_TRUE(menu->isMenuOpen());
        return shown->getItem(2);
    };
    value->log.clear();
    EXPECT_TRUE(menu->onMouseDown(Point(5, 5)));
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(checked, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(value->getUMenu()->getItem(1)->isChecked());
    EXPECT_FALSE(menu->isMenuOpen());
    EXPECT_EQ(value->getValue(), 7);
    EXPECT_EQ(value->log, (std::vector<std::string>{"prepare", "begin", "set 7", "end", "ended"}));

    // Cancelled: no edit, the end hook still runs.
    value->log.clear();
    menus.choose = [](UMenu*) -> UMenuItem* { return nullptr; };
    menu->onMouseDown(Point(5, 5));
    EXPECT_EQ(value->log, (std::vector<std::string>{"prepare", "ended"}));
    EXPECT_EQ(value->getValue(), 7);
    value->dropReference();
}

TEST_F(OptionMenuTest, TheValueMenuOffersEveryStateTaggedOneAbove) {
    auto* value = new Logged<UIntValue>(2, 5);
    value->setValue(3);
    UOptionMenu* menu = optionMenu(value, 0);
    std::vector<int32> tags;
    std::vector<std::string> titles;
    int32 checkedTag = -1;
    menus.choose = [&](UMenu* shown) -> UMenuItem* {
        for (int32 i = 0; i < shown->getItemCount(); i++) {
            UMenuItem* entry = shown->getItem(i);
            tags.push_back(entry->getItemTag());
            titles.push_back(String(entry->getTitle()).chars8());
            if (entry->isChecked())
                checkedTag = entry->getItemTag();
        }
        return shown->getItem(0);
    };
    menu->onMouseDown(Point(5, 5));
    EXPECT_EQ(tags, (std::vector<int32>{3, 4, 5, 6}));
    EXPECT_EQ(titles, (std::vector<std::string>{"2", "3", "4", "5"}));
    EXPECT_EQ(checkedTag, 4);
    EXPECT_EQ(value->getValue(), 2);
    EXPECT_EQ(value->log, (std::vector<std::string>{"begin", "set 2", "end"}));
    value->dropReference();
}

TEST_F(OptionMenuTest, ListModeOffersTheStatesInAPopupListUnderTheField) {
    KestrovanTest::ScopedPopupStringLists lists;
    auto* value = new Logged<UIntValue>(2, 5);
    value->setValue(3);
    UOptionMenu* menu = optionMenu(value, UOptionMenu::kListMode);
    menu->setMenuRect(URect(4, 2, 104, 62));
    std::vector<std::string> rows;
    int32 selectedAtOpen = -2;
    URect popupFrame;
    eachPass([&] {
        UPopupSelectorWindow* window = UPopupSelector::getOpenWindow();
        ASSERT_NE(window, nullptr);
        popupFrame = window->getFrame();
        rows = lists.last->texts;
        UMatrixView* view = lists.last->view;
        selectedAtOpen = view->getFirstSelectedRow();
        lists.last->selectRow(3);
        window->onKeyDown(UKeyCode(0, kReturn));
    });
    value->log.clear();
    menu->onMouseDown(Point(5, 5));
    EXPECT_EQ(rows, (std::vector<std::string>{"2", "3", "4", "5"}));
    EXPECT_EQ(selectedAtOpen, 1);
    EXPECT_EQ(value->getValue(), 5);
    EXPECT_EQ(value->log, (std::vector<std::string>{"begin", "set 5", "end"}));
    ASSERT_EQ(lists.frames.size(), 1u);
    EXPECT_EQ(lists.frames[0].getHeight(), 60);
    // Under the field's lower-left corner (owner at 100, 100; the field at
    // 20, 40 and 18 high), moved by the menu rectangle.
    EXPECT_EQ(popupFrame.left, 100 + 20 + 4);
    EXPECT_EQ(popupFrame.top, 100 + 58 + 2);
    value->dropReference();
}

TEST_F(OptionMenuTest, ListModePopsUpAStringListWithTheCurrentEntryMarked) {
    // The maker this library registers: a UStringList of the option menu's
    // list style.
    ASSERT_NE(UPopupStringList::maker, nullptr);
    auto* value = new UIntValue(2, 5);
    value->setValue(3);
    UOptionMenu* menu = optionMenu(value, UOptionMenu::kListMode);
    std::vector<std::string> rows;
    int32 marked = -2, selectedAtOpen = -2;
    bool typeAhead = false;
    eachPass([&] {
        UPopupSelectorWindow* window = UPopupSelector::getOpenWindow();
        ASSERT_NE(window, nullptr);
        UScrollView* view = window->getScrollView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isExactClass("UStringList"));
        auto* list = static_cast<UStringList*>(view);
        for (int32 i = 0; i < list->getCount(); i++)
            rows.push_back(KestrovanTest::asciiOf(list->getString(i)));
        marked = list->getMarkedRow();
        selectedAtOpen = list->getFirstSelectedRow();
        typeAhead = list->hasStyle(UMatrixView::kKeySelection) && list->getGrid()->getKeySelector();
        list->deselectAll();
        list->selectRow(0);
        window->onKeyDown(UKeyCode(0, kReturn));
    });
    menu->onMouseDown(Point(5, 5));
    EXPECT_EQ(rows, (std::vector<std::string>{"2", "3", "4", "5"}));
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(selectedAtOpen, 1);
    EXPECT_TRUE(typeAhead);
    EXPECT_EQ(value->getValue(), 2);
    value->dropReference();
}

TEST_F(OptionMenuTest, ListModeOfATagModeMenuValueListsTitlesAndChoosesTags) {
    KestrovanTest::ScopedPopupStringLists lists;
    auto* value =
        new LoggedMenuValue(menuOf({{u"Out 1", 10}, {u"Out 2", 20}, {u"Out 3", 30}}), true);
    value->getUMenu()->dropReference();
    value->setValue(20);
    UOptionMenu* menu = optionMenu(value, UOptionMenu::kListMode);
    std::vector<std::string> rows;
    int32 selectedAtOpen = -2;
    eachPass([&] {
        rows = lists.last->texts;
        selectedAtOpen = lists.last->view->getFirstSelectedRow();
        lists.last->selectRow(2);
        UPopupSelector::getOpenWindow()->onKeyDown(UKeyCode(0, kReturn));
    });
    menu->onMouseDown(Point(5, 5));
    EXPECT_EQ(rows, (std::vector<std::string>{"Out 1", "Out 2", "Out 3"}));
    EXPECT_EQ(selectedAtOpen, 1);
    EXPECT_EQ(value->getValue(), 30);
    value->dropReference();

    // A value with a popup of its own shows it instead, at the field's
    // lower-left corner; nothing else happens.
    auto* selecting = new SelectingMenuValue(nullptr, true);
    UOptionMenu* own = optionMenu(selecting, UOptionMenu::kListMode);
    int32 passes = 0;
    eachPass([&] { passes++; });
    own->onMouseDown(Point(5, 5));
    EXPECT_EQ(selecting->shownFor, own);
    EXPECT_EQ(selecting->shownAt, UPoint(120, 158));
    EXPECT_EQ(passes, 0);
    selecting->dropReference();
}

TEST_F(OptionMenuTest, NothingHappensForADisabledValue) {
    Owned<UIntValue> value(new UIntValue(0, 3));
    value->setEnabled(false);
    UOptionMenu* menu = optionMenu(value.get(), 0);
    int32 popups = 0;
    menus.choose = [&](UMenu*) -> UMenuItem* {
        popups++;
        return nullptr;
    };
    EXPECT_TRUE(menu->onMouseDown(Point(5, 5)));
    EXPECT_EQ(popups, 0);
}

TEST_F(OptionMenuTest, KeysStepAPlainValueByOneWithinItsRange) {
    Owned<UIntValue> value(new UIntValue(2, 5));
    UOptionMenu* menu = optionMenu(value.get(), 0);
    struct Case {
        int32 start;
        uint8 key;
        uint8 modifiers;
        bool handled;
        int32 after;
    } cases[] = {
        {3, kDown, 0, true, 4}, {3, kPageDown, 0, true, 4}, {5, kDown, 0, true, 5},
        {3, kUp, 0, true, 2},   {2, kUp, 0, true, 2},       {4, kPageUp, 0, true, 3},
        {3, kHome, 0, true, 2}, {3, kEnd, 0, true, 5},      {3, 35, 0, true, 4},
        {3, 37, 0, true, 2},    {3, kUp, 1, false, 3},      {3, 20, 0, false, 3},
    };
    for (const Case& c : cases) {
        value->setValue(c.start);
        EXPECT_EQ(menu->onKeyDown(UKeyCode(0, c.key, c.modifiers)), c.handled)
            << int(c.key) << " from " << c.start;
        EXPECT_EQ(value->getValue(), c.after) << int(c.key) << " from " << c.start;
    }
    UOptionMenu* titled = optionMenu(value.get(), UOptionMenu::kTitleMode);
    EXPECT_FALSE(titled->onKeyDown(UKeyCode(0, kDown)));
}

// Stepping a tag-mode menu value by one could pick a tag its menu does not
// offer (an output port as an input): its keys step through the menu.
TEST_F(OptionMenuTest, KeysStepATagModeMenuValueThroughItsMenuOnly) {
    auto* value = new LoggedMenuValue(
        menuOf({{u"In A", 0}, {kSeparatorTitle, 0}, {u"In B", 3}, {u"In C", 7}}), true);
    value->getUMenu()->dropReference();
    value->setValue(0);
    UOptionMenu* menu = optionMenu(value, 0);
    struct Case {
        uint8 key;
        int32 after;
    } steps[] = {{kDown, 3}, {kPageDown, 7}, {kDown, 7}, {kUp, 3},
                 {kUp, 0},   {kUp, 0},       {kEnd, 7},  {kHome, 0}};
    for (const Case& c : steps) {
        value->log.clear();
        EXPECT_TRUE(menu->onKeyDown(UKeyCode(0, c.key)));
        EXPECT_EQ(value->getValue(), c.after) << int(c.key);
        ASSERT_GE(value->log.size(), 2u);
        EXPECT_EQ(value->log.front(), "prepare");
        EXPECT_EQ(value->log.back(), "ended");
    }
    value->dropReference();
}

TEST_F(OptionMenuTest, TheWheelStepsOnceAndSkipsSeparators) {
    const char16* texts[] = {u"A", u"~-~", u"B", u"~-~", u"~-~", u"C", nullptr};
    Owned<UStringListValue> value(new UStringListValue(texts));
    UOptionMenu* menu = optionMenu(value.get(), 0);
    auto wheel = [&](int64 distance, int64 axis = 1) {
        FMessage message("Wheel");
        message.setInt("Axis", axis);
        message.setInt("Distance", distance);
        return menu->handleMessage(message);
    };
    value->setValue(0);
    EXPECT_EQ(wheel(-3), 1);  // down: one step whatever the distance
    EXPECT_EQ(value->getValue(), 2);
    wheel(-1);
    EXPECT_EQ(value->getValue(), 4);  // two separators: stops on the second
    wheel(1);
    EXPECT_EQ(value->getValue(), 2);
    wheel(-1, 2);
    EXPECT_EQ(value->getValue(), 2);
    UOptionMenu* titled = optionMenu(value.get(), UOptionMenu::kTitleMode);
    FMessage other("Other");
    EXPECT_EQ(titled->handleMessage(other), 0);
    FMessage message("Wheel");
    message.setInt("Distance", -1);
    titled->handleMessage(message);
    EXPECT_EQ(value->getValue(), 2);
}

TEST_F(OptionMenuTest, TogglesStepToTheNextStateAndWrap) {
    auto* toggle = new UOptionToggle(URect(0, 0, 60, 18), 0, nullptr, nullptr, 0);
    owner.addView(toggle);
    UValue* onOff = toggle->getValue();
    std::vector<int32> seen;
    for (int i = 0; i < 3; i++) {
        toggle->onMouseDown(Point(1, 1));
        seen.push_back(onOff->getValue());
    }
    EXPECT_EQ(seen, (std::vector<int32>{1, 0, 1}));

    const char16* texts[] = {u"One", u"Two", u"Three", nullptr};
    Owned<UStringListValue> list(new UStringListValue(texts));
    auto* cycling = new UOptionToggle(URect(0, 20, 60, 38), 0, list.get(), nullptr, 0);
    owner.addView(cycling);
    seen.clear();
    for (int i = 0; i < 4; i++) {
        cycling->onMouseDown(Point(1, 1));
        seen.push_back(list->getValue());
    }
    EXPECT_EQ(seen, (std::vector<int32>{1, 2, 0, 1}));
}

TEST_F(OptionMenuTest, PopupValueMenuSetsATagModeValueToTheChosenTag) {
    auto* value = new LoggedMenuValue(menuOf({{u"A", 5}, {u"B", 9}}), true);
    value->getUMenu()->dropReference();
    value->setValue(5);
    menus.choose = [](UMenu* shown) { return shown->getItem(1); };
    value->log.clear();
    EXPECT_EQ(popupValueMenu(value, UPoint(10, 10), false, false), 1);
    EXPECT_EQ(value->getValue(), 9);
    EXPECT_EQ(value->log, (std::vector<std::string>{"prepare", "ended", "begin", "set 9", "end"}));
    EXPECT_FALSE(value->getUMenu()->getItem(0)->isChecked());
    value->dropReference();

    // A ranged value: a menu of its states, tagged with them.
    Owned<UIntValue> plain(new UIntValue(1, 3));
    UMenu* made = UMenu::createFromValue(plain.get(), nullptr, true, false);
    ASSERT_EQ(made->getItemCount(), 3);
    EXPECT_EQ(made->getItem(2)->getItemTag(), 3);
    EXPECT_TRUE(made->getItem(0)->isChecked());
    EXPECT_TRUE(made->hasFlag(0x4));
    made->dropReference();
}

TEST_F(OptionMenuTest, TheBuilderMakesOptionMenusWithTheirPopupRectangle) {
    ASSERT_NE(UElementMakers::optionMenu, nullptr);
    ASSERT_NE(UElementMakers::optionToggle, nullptr);
    Owned<UIntValue> value(new UIntValue(0, 3));
    Owned<UView> made(UElementMakers::optionMenu(URect(0, 0, 100, 18), 0x10001, value.get(),
                                                 nullptr, 0, Rect(0, 0, 120, 80)));
    ASSERT_TRUE(made->isExactClass("UOptionMenu"));
    auto* menu = static_cast<UOptionMenu*>(made.get());
    EXPECT_EQ(menu->getMenuRect(), URect(0, 0, 120, 80));
    EXPECT_EQ(menu->getStyle(), 0x10001);
    EXPECT_EQ(menu->getValue(), value.get());
    // The theme look keeps 15 pixels for the arrow.
    EXPECT_EQ(menu->getArrowWidth(), 15);
    Owned<UView> toggle(
        UElementMakers::optionToggle(URect(0, 0, 60, 18), 0, value.get(), nullptr, 0));
    EXPECT_TRUE(toggle->isExactClass("UOptionToggle"));
}

}  // namespace
