// The preset views: the preset option menu (nested menu with folders, the
// ordinary menu without, renaming by double click), the preset view's two
// layouts and its buttons, and the preset controller's values and views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fpreset.h"
#include "components/fpresetpool.h"
#include "containers/iptr.h"
#include "gui/controls/ucontrol.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuvalue.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/popups/upresetcontroller.h"
#include "gui/popups/upresetoptionmenu.h"
#include "gui/popups/upresetview.h"
#include "gui/views/uscheme.h"
#include "popupfixture.h"
#include "support/presetdoubles.h"
#include "support/recordingplatformmenu.h"
#include "support/scripteddialogs.h"

using namespace Kestrovan;
using KestrovanTest::RecordingPresetStorage;
using KestrovanTest::ScriptedDialogs;

namespace {

// The number is a marker to read back later. The fixture gives its presets their index plus one,
// so when storage.restored ends in 4, the preset at index 3 was the one applied.
FAttributes* numbered(int64 number) {
    FAttributes* tree = FAttributes::newTree();
    tree->setInt64("Number", number);
    return tree;
}

// Copies the titles out as plain strings, so they can still be compared once the menu itself is
// gone. An empty title becomes an empty string without chars8(), because std::string must not be
// built from a null pointer.
std::vector<std::string> titlesOf(UMenu* menu) {
    std::vector<std::string> titles;
    for (int32 i = 0; i < menu->getItemCount(); i++) {
        String title(menu->getItem(i)->getTitle());
        titles.push_back(title.isEmpty() ? std::string() : std::string(title.chars8()));
    }
    return titles;
}

class PresetViewsTest : public KestrovanTest::PopupFixture {
protected:
    // The scheme is filled before it becomes the global one, and the old global is kept for
    // TearDown. The list value comes last, over a root list that already holds its three presets.
    void SetUp() override {
        PopupFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        scheme.setMetric(0, 4);
        previous = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        RecordingPlatformMenu::use(&menus);
        // countPresets() is read before each add, so the numbers come out as 1, 2 and 3 for the
        // indices 0, 1 and 2.
        for (const char16* name : {u"One", u"Two", u"Three"})
            root->addPreset(numbered(root->countPresets() + 1), name, true, -1);
        value.reset(new UPresetListValue(&ownerObject, root.get(), &storage));
    }
    // Undoes SetUp in reverse. The value goes first, while the list, the storage and the scheme it
    // was used with still exist. The two globals are then put back, since they would otherwise
    // point at members of a destroyed fixture.
    void TearDown() override {
        value.reset();
        RecordingPlatformMenu::use(nullptr);
        UScheme::mainScheme = previous;
        PopupFixture::TearDown();
    }
    // Continues the numbering: Four is index 3 and Five is index 4, counted on from the root's own
    // presets. Five is added with false, which makes it the read-only preset that the rename test
    // needs.
    void addFolder() {
        FPresetList* folder = root->addSubList(u"Folder");
        folder->addPreset(numbered(4), u"Four", true, -1);
        folder->addPreset(numbered(5), u"Five", false, -1);
    }
    // The control is 120 wide and 18 high with its corner at (20, 40). click() relies on that
    // corner.
    UPresetOptionMenu* place() {
        auto* menu = new UPresetOptionMenu(URect(20, 40, 140, 58), 0x20, value.get());
        owner.addView(menu);
        return menu;
    }
    // A click, a double click when asked.
    bool click(UView* view, bool twice) {
        // The window point (25, 45) less the control's corner (20, 40) is the local point (5, 5)
        // passed below, so both describe the same spot.
        controller->setMouseEvent(Point(25, 45), 1);
        // Set on every click, so that the answer of an earlier double click does not carry over.
        platform.doubleClickAnswer = twice;
        return view->onMouseDown(Point(5, 5));
    }

    USystemScheme scheme;
    UScheme* previous = nullptr;
    RecordingPlatformMenu::Script menus;
    ScriptedDialogs dialogs;
    RecordingPresetStorage storage;
    CmObject ownerObject;
    Held<FPresetList> root{new FPresetList(u"Root")};
    Held<UPresetListValue> value;
};

// The chosen item lies in a submenu, so its position there (0) has to be turned into the index in
// the whole list (3).
TEST_F(PresetViewsTest, FoldersOpenTheNestedMenuUnderTheControl) {
    addFolder();
    // Index 4 is Five, the second entry of the folder, which is why the check mark is looked for
    // at sub item 1.
    value->setValue(4);
    UPresetOptionMenu* menu = place();
    EXPECT_EQ(menu->getStyle() & 0x10000, 0x10000);
    std::vector<std::string> titles, folder;
    bool fifthChecked = false;
    // Runs while the menu is up. Everything the test wants to know is copied out here, because no
    // menu is left afterwards, as the live count of 0 confirms.
    menus.choose = [&](UMenu* shown) {
        titles = titlesOf(shown);
        UMenu* sub = shown->getItem(0)->getSubMenu();
        folder = titlesOf(sub);
        fifthChecked = sub->getItem(1)->isChecked();
        return sub->getItem(0);
    };
    EXPECT_TRUE(click(menu, false));
    // The folder stands before the root's own presets although it was added after them.
    EXPECT_EQ(titles, (std::vector<std::string>{"Folder", "One", "Two", "Three"}));
    EXPECT_EQ(folder, (std::vector<std::string>{"Four", "Five"}));
    EXPECT_TRUE(fifthChecked);
    EXPECT_EQ(value->getValue(), 3);
    // Index 3 carries the number 4, so the storage was handed the tree of Four and not just a new
    // index.
    EXPECT_EQ(storage.restored.back(), 4);
    EXPECT_EQ(menus.live, 0);
    // At the control's bottom-left corner on the screen.
    Point corner(0, menu->getHeight());
    // Converts the point in place: the local corner (0, 18) becomes the screen position that the
    // log is searched for.
    menu->localToScreenPoint(corner);
    bool shownThere = false;
    // rfind with position 0 is a prefix test, so only log lines that begin with "popup " count.
    // One matching line is enough.
    for (const std::string& line : menus.log)
        shownThere |= line.rfind("popup ", 0) == 0 &&
                      line.find(" at " + std::to_string(corner.h) + "," +
                                std::to_string(corner.v)) != std::string::npos;
    EXPECT_TRUE(shownThere);
}

// The leading "-" entry shifts the items by one against the preset indices: item 3 is Three, which
// is index 2 and carries the number 3.
TEST_F(PresetViewsTest, WithoutFoldersTheOrdinaryMenuShowsEveryState) {
    value->setValue(1);
    UPresetOptionMenu* menu = place();
    std::vector<std::string> titles;
    menus.choose = [&](UMenu* shown) {
        titles = titlesOf(shown);
        return shown->getItem(3);
    };
    EXPECT_TRUE(click(menu, false));
    EXPECT_EQ(titles, (std::vector<std::string>{"-", "One", "Two", "Three"}));
    EXPECT_EQ(value->getValue(), 2);
    EXPECT_EQ(storage.restored.back(), 3);
}

TEST_F(PresetViewsTest, DoubleClickRenamesOnlyAModifiablePreset) {
    addFolder();
    value->setValue(0);
    UPresetOptionMenu* menu = place();
    int32 popups = 0;
    // Counts the popups and chooses nothing, so the selection changes only where the test sets it.
    menus.choose = [&](UMenu*) -> UMenuItem* {
        popups++;
        return nullptr;
    };
    // The scripted answer to the name question. With index 0 selected, it renames One and no menu
    // opens.
    dialogs.names = {u"Uno"};
    EXPECT_TRUE(click(menu, true));
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(std::u16string(root->getPresetName(0)), u"Uno");

    // A read-only preset, or none: the double click is a click.
    value->setValue(4);
    EXPECT_TRUE(click(menu, true));
    EXPECT_EQ(popups, 1);
    // With -1 no preset is selected, so there is nothing to rename and the menu opens instead.
    value->setValue(-1);
    EXPECT_TRUE(click(menu, true));
    EXPECT_EQ(popups, 2);
    // One question in the whole test: neither of the last two double clicks got as far as asking
    // for a name.
    EXPECT_EQ(dialogs.questions.size(), 1u);
}

TEST_F(PresetViewsTest, CompactViewLaysOutOneRow) {
    EXPECT_EQ(UPresetView::getPreferredWidth(true), 264);
    EXPECT_EQ(UPresetView::getPreferredHeight(true), 28 + 4 + 20);
    EXPECT_EQ(UPresetView::getPreferredWidth(false), 100);
    EXPECT_EQ(UPresetView::getPreferredHeight(false), 20 + 4 + 56 + 34);
    URect menu, store, remove;
    // Metric 0 of the scheme is 4 and gives the gaps. Across the row that is 4 + 88 + 4 + 78 + 4 +
    // 78 + 4 = 260.
    UPresetView::layoutControls(&scheme, true, URect(0, 0, 260, 40), menu, store, remove);
    EXPECT_EQ(menu, URect(4, 0, 92, 28));
    EXPECT_EQ(store, URect(96, 0, 174, 28));
    EXPECT_EQ(remove, URect(178, 0, 256, 28));

    // The tall layout stacks upwards from the bottom edge at 110: a gap of 4, Remove 28 high, a
    // gap, Store 28 high, a gap, then the menu 20 high, which leaves 22 free at the top.
    UPresetView::layoutControls(&scheme, false, URect(0, 0, 96, 110), menu, store, remove);
    EXPECT_EQ(remove, URect(4, 78, 92, 106));
    EXPECT_EQ(store, URect(4, 46, 92, 74));
    EXPECT_EQ(menu, URect(4, 22, 92, 42));
}

TEST_F(PresetViewsTest, ViewButtonsStoreAndRemove) {
    auto* view = new UPresetView(Point(10, 20), value.get(), true);
    owner.addView(view);
    // The compact preferred size of 264 by 52, moved to (10, 20).
    EXPECT_EQ(view->getFrame(), URect(10, 20, 274, 72));
    ASSERT_TRUE(view->getOptionMenu());
    EXPECT_EQ(view->getOptionMenu()->getValue(), value.get());
    EXPECT_EQ(view->getOptionMenu()->getFrame(), URect(4, 0, 92, 28));
    UView* frame = view->getFirstChild();
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::u16string(frame->getTitle()), u"Presets");
    ASSERT_EQ(frame->getChildCount(), 3);
    // The casts rest on the child order menu, Store, Remove. The count above and the titles below
    // pin that order down.
    auto* store = static_cast<UControl*>(frame->getChildAfter(view->getOptionMenu()));
    auto* remove = static_cast<UControl*>(frame->getLastChild());
    EXPECT_EQ(std::u16string(store->getTitle()), u"Store");
    EXPECT_EQ(std::u16string(remove->getTitle()), u"Remove");

    // Storing appends the new preset at index 3 and selects it. Remove then acts on that selection
    // and leaves none, hence -1.
    dialogs.names = {u"Stored"};
    store->getValue()->setValueAndPerform(1);
    EXPECT_EQ(root->countPresets(), 4);
    EXPECT_EQ(value->getValue(), 3);
    remove->getValue()->setValueAndPerform(1);
    EXPECT_EQ(root->countPresets(), 3);
    EXPECT_EQ(value->getValue(), -1);
    // A released button and an unknown tag do nothing.
    remove->getValue()->setValueAndPerform(0);
    // The value is 1, as for a pressed button, so the tag 77 alone is the reason to ignore it. The
    // stray value is not wired to the view, so the notification is made by hand.
    UValue stray;
    stray.setTag(77);
    stray.setValue(1);
    view->objectUpdated(&stray, 1);
    EXPECT_EQ(root->countPresets(), 3);
}

// Given an object and a list name instead of a ready value, the view makes its own list value,
// whose list is the one the pool finds under that name.
TEST_F(PresetViewsTest, ViewOfANamedListWatchesTheObject) {
    Held<KestrovanTest::NumberedObject> watched(new KestrovanTest::NumberedObject(3));
    Held<UPresetView> view(new UPresetView(Point(0, 0), watched.get(), u"Preset View Test", false));
    UValue* shown = view->getOptionMenu()->getValue();
    // The class is checked before the static_cast below, which would not notice a wrong type.
    ASSERT_TRUE(shown && shown->isOfClass(UPresetListValue::kClassName, true));
    auto* presets = static_cast<UPresetListValue*>(shown);
    EXPECT_EQ(presets->getWatchedObject(), watched.get());
    EXPECT_EQ(presets->getPresetList(),
              FPresetPool::instance()->findList(ConstString(u"Preset View Test")));
    // A view made without arguments builds no controls. The temporary holder releases it at the
    // end of the statement.
    EXPECT_EQ(Held<UPresetView>(new UPresetView)->getChildCount(), 0);
}

TEST_F(PresetViewsTest, ControllerHandsOutValuesAndRunsTheirActions) {
    Held<UPresetController> presets(new UPresetController(value.get()));
    EXPECT_EQ(presets->getValue("preset list"), value.get());
    UValue* store = presets->getValue("store preset");
    ASSERT_TRUE(store);
    // Asking again by the same name gives the same object, so views that share a name share one
    // value.
    EXPECT_EQ(presets->getValue("store preset"), store);
    EXPECT_EQ(presets->getValue("nothing"), nullptr);

    dialogs.names = {u"By Value"};
    store->setValueAndPerform(1);
    EXPECT_EQ(root->countPresets(), 4);
    // Zero is the release of the button: it asks nothing, and the question count stays at 1.
    store->setValueAndPerform(0);
    EXPECT_EQ(dialogs.questions.size(), 1u);

    // Renaming acts on the selected preset, which is the one just stored at index 3.
    dialogs.names = {u"Renamed"};
    presets->getValue("rename preset")->setValueAndPerform(1);
    EXPECT_EQ(std::u16string(root->getPresetName(3)), u"Renamed");

    UValue* menuValue = presets->getValue("storeremovemenu");
    ASSERT_TRUE(menuValue && menuValue->isOfClass(UMenuValue::kClassName, true));
    UMenu* menu = static_cast<UMenuValue*>(menuValue)->getUMenu();
    EXPECT_EQ(titlesOf(menu), (std::vector<std::string>{"Save Preset...", "~-~", "Remove Preset"}));
    // The menu value is set to a command's tag, not to an item position. The count goes from 4 to
    // 3, back to 4 by the save, and to 3 again through the plain remove value, since a saved
    // preset becomes the selected one.
    menuValue->setValueAndPerform(UPresetController::kRemoveTag);
    EXPECT_EQ(root->countPresets(), 3);
    dialogs.names = {u"From Menu"};
    menuValue->setValueAndPerform(UPresetController::kSaveTag);
    EXPECT_EQ(root->countPresets(), 4);
    presets->getValue("remove preset")->setValueAndPerform(1);
    EXPECT_EQ(root->countPresets(), 3);
}

TEST_F(PresetViewsTest, ControllerBuildsThePresetControl) {
    Held<UPresetController> presets(new UPresetController(value.get()));
    // Answers the style of the control built for a node, or -1 when the controller builds none.
    // The view is released on return, so only the number leaves the lambda.
    auto styleOf = [&](FTagNode* node) -> int32 {
        Held<UView> view(presets->createView(node));
        if (!view)
            return -1;
        EXPECT_TRUE(view->isOfClass(UPresetOptionMenu::kClassName, true));
        EXPECT_EQ(static_cast<UControl*>(view.get())->getValue(), value.get());
        return static_cast<UControl*>(view.get())->getStyle();
    };
    // Each pair becomes a property child of the node. The returned holder lives until the end of
    // the calling statement, so get() on it stays valid while styleOf runs.
    auto withProperties = [](std::vector<std::pair<const char*, const char*>> properties) {
        auto node = KestrovanTest::readNode<FViewNode>({{"name", "preset control"}});
        for (const auto& [name, data] : properties) {
            FTagNode* property = FTagNode::createByTagId(FTagNode::kProperty);
            property->name = String(name);
            property->data = String(data);
            node->addChild(property);
        }
        return node;
    };
    // Without properties the style is 0x10001. The plug style replaces the low bit and gives
    // 0x10220, while the other two properties together add 0xC00000 to the default.
    EXPECT_EQ(styleOf(withProperties({}).get()), 0x10001);
    EXPECT_EQ(styleOf(withProperties({{"midiplugstyle", "true"}}).get()), 0x10220);
    EXPECT_EQ(styleOf(withProperties({{"invisible", "true"}, {"hidefirst", "true"}}).get()),
              0xC10001);
    auto control = KestrovanTest::readNode<FControlNode>(
        {{"name", "preset control"}, {"style", "border"}, {"size", "1,2,30,18"}});
    // The expected bits are parsed from the same word instead of being written out, so the test
    // does not depend on their number.
    const int32 border = static_cast<int32>(parseStyleFlags("border", StyleWords::textDisplay));
    EXPECT_EQ(styleOf(control.get()), border | 0x10000);
    // A control node without a style gets only 0x10000, not the extra low bit that a view node
    // gets by default.
    auto bare = KestrovanTest::readNode<FControlNode>({{"name", "preset control"}});
    EXPECT_EQ(styleOf(bare.get()), 0x10000);
    auto other = KestrovanTest::readNode<FControlNode>({{"name", "presets"}});
    EXPECT_EQ(styleOf(other.get()), -1);
}

}  // namespace
