// The nested preset menu: folders first in every menu, entries tagged with
// the flat index, the current entry checked, the leading separator only
// before a first entry; choosing a preset's object from a popup.
#include "gui/menus/upresetmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fpreset.h"
#include "containers/iptr.h"
#include "gui/menus/umenu.h"
#include "support/recordingplatformmenu.h"

using namespace Kestrovan;

namespace {

// "title:tag" per entry ("title[" ... "]" for a submenu), "*" when checked.
std::string describe(UMenu* menu) {
    // A submenu is described by recursion and its own tag is left out. A separator shows its raw
    // title and tag, "~-~:0".
    std::string text;
    for (int32 i = 0; i < menu->getItemCount(); i++) {
        UMenuItem* entry = menu->getItem(i);
        std::u16string title = entry->getTitle();
        if (!text.empty())
            text += " ";
        // Each 16-bit character is narrowed to one char, which is exact only for ASCII titles like
        // the ones used here.
        text += std::string(title.begin(), title.end());
        if (UMenu* sub = entry->getSubMenu())
            text += "[" + describe(sub) + "]";
        else
            text += ":" + std::to_string(entry->getItemTag()) + (entry->isChecked() ? "*" : "");
    }
    return text;
}

// Records the tags of the select messages in the order they arrive; every message is answered with
// 1, whether recorded or not.
class Selections : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage(kMenuSelect))
            tags.push_back(message.getInt(kTagAttribute));
        return 1;
    }
    std::vector<int64> tags;
};

class PresetMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingPlatformMenu::use(&script);
        // The flat index counts the root's own presets before those of the folder: One to Three
        // are 0 to 2, Four is 3 and Five is 4. The tests rely on this order.
        for (const char16* name : {u"One", u"Two", u"Three"})
            root->addPreset(new CmObject, name, true, -1);
        FPresetList* folder = root->addSubList(u"Folder");
        folder->addPreset(new CmObject, u"Four", true, -1);
        folder->addPreset(new CmObject, u"Five", true, -1);
    }
    // The script is a member of the fixture, so the recording menu must let go of its address
    // before the fixture is destroyed.
    void TearDown() override { RecordingPlatformMenu::use(nullptr); }

    RecordingPlatformMenu::Script script;
    Held<FPresetList> root{new FPresetList(u"Root")};
};

TEST_F(PresetMenuTest, FoldersComeFirstAndTagsAreFlatIndexes) {
    Selections handler;
    Held<UMenu> menu(createPresetMenu(root.get(), 4, &handler, nullptr, false));
    ASSERT_TRUE(menu);
    EXPECT_EQ(describe(menu.get()), "Folder[Four:3 Five:4*] One:0 Two:1 Three:2");
    EXPECT_TRUE(menu->getFlags() & UMenuItem::kFixedMnemonic);
    EXPECT_TRUE(menu->getItem(0)->getFlags() & UMenuItem::kFixedMnemonic);

    // The folder's first entry is Four, so the handler must receive its flat index 3, not its
    // position 0 in the submenu.
    script.choose = [](UMenu* shown) { return shown->getItem(0)->getSubMenu()->getItem(0); };
    EXPECT_GE(menu->popup(Point(10, 10)), 0);
    EXPECT_EQ(handler.tags, (std::vector<int64>{3}));
}

TEST_F(PresetMenuTest, LeadingSeparatorOnlyBeforeAFirstEntry) {
    Held<FPresetList> empty(new FPresetList(u"Empty"));
    Held<UMenu> none(createPresetMenu(empty.get(), -1, nullptr, nullptr, true));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getItemCount(), 0);

    Held<UMenu> given(new UMenu(u"Themes"));
    given->addCommandItem(u"Edit Theme...", 10000);
    // The entries are appended to the given menu and the same pointer comes back, so the answer
    // stays a plain pointer; putting it in a second Held would release the menu twice.
    UMenu* answered = createPresetMenu(root.get(), -1, nullptr, given.get(), true);
    EXPECT_EQ(answered, given.get());
    EXPECT_EQ(describe(given.get()),
              "Edit Theme...:10000 ~-~:0 Folder[Four:3 Five:4] One:0 Two:1 Three:2");

    EXPECT_EQ(createPresetMenu(nullptr, 0, nullptr, nullptr, true), nullptr);
}

TEST_F(PresetMenuTest, ChoosePresetObjectAnswersTheChosenPresetsObject) {
    script.choose = [](UMenu* shown) { return shown->getItem(0)->getSubMenu()->getItem(1); };
    EXPECT_EQ(choosePresetObject(Point(5, 5), root.get()), root->getSubList(0)->getPresetObject(1));
    // The folder takes position 0 in the menu, so position 2 is Two, which is object 1 of the root
    // list.
    script.choose = [](UMenu* shown) { return shown->getItem(2); };
    EXPECT_EQ(choosePresetObject(Point(5, 5), root.get()), root->getPresetObject(1));
    script.choose = [](UMenu*) -> UMenuItem* { return nullptr; };
    EXPECT_EQ(choosePresetObject(Point(5, 5), root.get()), nullptr);
    EXPECT_EQ(choosePresetObject(Point(5, 5), nullptr), nullptr);
    EXPECT_EQ(script.live, 0);
}

}  // namespace
