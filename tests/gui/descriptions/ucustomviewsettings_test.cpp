// Custom view settings and the customisable view: the "Customize View" menu
// and its commands, the content built from item templates or a variant, the
// state stored in the defaults and applied as a preset (with stored orders
// that come from user files), and the view's right click, context menu and
// life cycle.
#include "gui/descriptions/ucustomviewsettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fpresetpool.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/ucustomview.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/menus/umenu.h"
#include "storage/fnewarchive.h"
#include "support/fuzzseedfile.h"
#include "support/memorydefaults.h"
#include "support/recordingplatformmenu.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Works on a copy because narrow() converts in place. An empty string is answered here, without
// asking for its characters.
std::string text(const String& s) {
    String narrow(s);
    narrow.narrow(65001);
    return narrow.isEmpty() ? "" : narrow.chars8();
}

// A null pointer counts as empty text, so titles can be passed on unchecked.
std::string text(const char16* s) {
    return text(String(s ? s : u""));
}

// Items A, B, C (40, 50 and 60 wide), a fixed item F and the variant
// "Wide" (200 x 30).
const char* kDescription =
    "<skin><templates>"
    "<template name=\"A\" size=\"0,0,40,20\"/>"
    "<template name=\"B\" size=\"0,0,50,20\"/>"
    "<template name=\"C\" size=\"0,0,60,20\"/>"
    "<template name=\"F\" size=\"0,0,10,20\"/>"
    "<template name=\"Wide\" size=\"0,0,200,30\"/>"
    "</templates></skin>";

// The settings "Mixer" of the description: A, B (hidden), C, F (fixed) and
// the variant "Wide".
void addMixer(UIDescription& description) {
    auto* node = new FCustomSettingsNode("Mixer");
    struct Entry {
        const char* name;
        const char* title;
        uint32 style;
    };
    // The order fixes the menu tags, which are the item's position plus one: A is 1, B is 2, C is
    // 3 and F is 4. "Wide" goes to the list of variants and takes no item tag.
    for (Entry e : {Entry{"A", "Alpha", 0}, Entry{"B", "Beta", 2}, Entry{"C", "Gamma", 0},
                    Entry{"F", "Fixed", 1}, Entry{"Wide", "Wide", 8}}) {
        auto* item = new FCustomItemNode(e.name);
        item->title.assignText8(e.title);
        item->style = e.style;
        node->addChild(item);
    }
    // The node goes straight into the resources of the loaded description, where
    // getCustomSettings() finds it by the name "Mixer".
    description.getResourcesNode()->appendChild(node);
}

// The default wizard over the description for one test.
class CustomSettingsTest : public ::testing::Test {
protected:
    // The description has to be added first: addMixer() writes into it, and before that there may
    // be none to peek at.
    void SetUp() override {
        ScopedRecordingRoots* made = new ScopedRecordingRoots;
        roots.reset(made);
        UIWizard::getDefault()->addDescription(kDescription);
        ASSERT_NE(UIWizard::getDefault()->peekDescription(), nullptr);
        addMixer(*UIWizard::getDefault()->peekDescription());
        RecordingPlatformMenu::use(&menus);
    }
    // Undoes what outlives the fixture. The preset pool is a shared instance, so presets left
    // under "Mixer" would show up in the menus of the next test.
    void TearDown() override {
        RecordingPlatformMenu::use(nullptr);
        UIWizard::releaseDefault();
        if (FPresetList* list = FPresetPool::instance()->findList(String(u"Mixer")))
            list->clear();
    }

    // Gives settings in their starting state, "A Bh C F ", whatever an earlier test step did to
    // another set. The caller holds the reference.
    Held<UCustomViewSettings> fresh() {
        return Held<UCustomViewSettings>(
            UIWizard::getDefault()->getDescription()->getCustomSettings("Mixer"));
    }
    // Names the items in their present order, with "h" after a hidden one and a space after each,
    // as in "A Bh C F ". Variants are kept in a list of their own and do not appear.
    static std::string order(UCustomViewSettings& settings) {
        std::string out;
        for (int32 i = 0; i < settings.getItems().getCount(); i++) {
            UCustomSettingsItem* item = settings.getItem(i);
            out += text(item->name) + (item->isHidden() ? "h" : "") + " ";
        }
        return out;
    }
    // Writes each entry as title, colon and tag, then "*" if checked and "-" if disabled. A
    // separator reads "~-~:0", so the whole menu can be compared as one string.
    static std::string menuText(UMenu& menu) {
        std::string out;
        for (int32 i = 0; i < menu.getItemCount(); i++) {
            UMenuItem* entry = menu.getItem(i);
            out += text(entry->getTitle()) + ":" + std::to_string(entry->getItemTag());
            if (entry->isChecked())
                out += "*";
            if (!entry->isEnabled())
                out += "-";
            out += " ";
        }
        return out;
    }
    // Writes left, top and width of each child in order, so "40,0,60 " is a child at x 40 that is
    // 60 wide. Heights are left out.
    static std::string children(UView& view) {
        std::string out;
        for (UView* child = view.getFirstChild(); child; child = view.getChildAfter(child)) {
            const URect& f = child->getFrame();
            out += std::to_string(f.left) + "," + std::to_string(f.top) + "," +
                   std::to_string(f.getWidth()) + " ";
        }
        return out;
    }

    // Made in SetUp and destroyed with the fixture, which is after TearDown has released the
    // default wizard.
    std::unique_ptr<ScopedRecordingRoots> roots;
    RecordingPlatformMenu::Script menus;
    ScriptedController controller;
};

TEST_F(CustomSettingsTest, TheMenuListsItemsVariantsPresetsAndSetup) {
    Held<UCustomViewSettings> settings = fresh();
    ASSERT_TRUE(settings);
    Held<UMenu> menu(settings->buildMenu());
    // The fixed item is never listed; "Show All" is on while B is hidden.
    EXPECT_EQ(menuText(*menu),
              "Alpha:1* Beta:2 Gamma:3* ~-~:0 Show All:1001 Default:2001 ~-~:0 Wide:1002 ");

    // Nothing hidden and no variant: "Show All" is off. A variant checks
    // itself and no item. 30 presets list the first 21; the setup dialog
    // is offered when its template exists.
    settings->getItem(1)->setHidden(false);
    // -1 stands for no variant, 0 for the first one.
    settings->setCurrentVariant(-1);
    FPresetList* list = FPresetPool::instance()->getPresetList(u"Mixer", 0, nullptr);
    // The letters start again after 26 names, so the last four repeat "Pa" to "Pd". There are
    // still more distinct names than the 21 the menu takes.
    for (int32 i = 0; i < 30; i++) {
        std::u16string name = u"P" + std::u16string(1, char16(u'a' + i % 26));
        list->addPreset(new FAttributes, name.c_str(), true, -1);
    }
    UIWizard::getDefault()->addDescription(
        "<skin><templates><template name=\"CustomViewSetup\"/></templates></skin>");
    // The template was added after the first menu was built, which is why that one had no setup
    // entry. The presets take the tags 2002 to 2022, and "Setup..." follows at 2023.
    Held<UMenu> full(settings->buildMenu());
    EXPECT_FALSE(full->findItemByTag(UCustomViewSettings::kShowAllTag)->isEnabled());
    EXPECT_NE(full->findItemByTag(2022), nullptr);
    EXPECT_EQ(full->findItemByTag(2023)->getTitleText(), u"Setup...");
    int32 presets = 0;
    for (int32 i = 0; i < full->getItemCount(); i++)
        if (int32 tag = full->getItem(i)->getItemTag(); tag >= 2002 && tag <= 2022)
            presets++;
    EXPECT_EQ(presets, 21);
    // With a variant chosen the items are not on display, so "Alpha" loses its check mark although
    // it is not hidden. "Show All" is enabled with nothing hidden, since it also leads back from
    // the variant.
    settings->setCurrentVariant(0);
    Held<UMenu> withVariant(settings->buildMenu());
    EXPECT_FALSE(withVariant->findItemByTag(1)->isChecked());
    EXPECT_TRUE(withVariant->findItemByTag(1002)->isChecked());
    EXPECT_TRUE(withVariant->findItemByTag(UCustomViewSettings::kShowAllTag)->isEnabled());
}

TEST_F(CustomSettingsTest, MenuCommandsHideShowAndKeepTheLastShownItem) {
    Held<UCustomViewSettings> settings = fresh();
    // A and C hide; the fixed F never does.
    settings->runCommand(1);
    EXPECT_EQ(order(*settings), "Ah Bh C F ");
    // C may be hidden because F is still shown: a fixed item counts as one that remains. X further
    // down has no such neighbour and stays.
    settings->runCommand(3);
    EXPECT_EQ(order(*settings), "Ah Bh Ch F ");
    settings->runCommand(4);
    EXPECT_EQ(order(*settings), "Ah Bh Ch F ");
    // Shows B too, although it was hidden from the start and not by a command.
    settings->runCommand(UCustomViewSettings::kShowAllTag);
    EXPECT_EQ(order(*settings), "A B C F ");

    // Two items of which one is hidden: hiding the other does nothing.
    UCustomViewSettings two("Two", u"Two");
    two.addItem(new UCustomSettingsItem("X", u"X", "", 0));
    two.addItem(new UCustomSettingsItem("Y", u"Y", "", UCustomSettingsItem::kHidden));
    // Y is hidden already, so hiding X would leave nothing to see and the command is dropped.
    two.runCommand(1);
    EXPECT_EQ(order(two), "X Yh ");
    // Tags of positions that hold nothing change nothing.
    two.runCommand(999);
    // 999 is far beyond the two items, and 2021 lies among the preset tags (2002 to 2022) of
    // settings that have no presets.
    two.runCommand(2021);
    EXPECT_EQ(order(two), "X Yh ");
}

// restoreState() takes the hidden flags even from an incomplete state, but changes the order only
// if each item has a usable slot of its own. In "one missing", X and Y become hidden while the
// order stays X Y Z and the answer is false.
TEST_F(CustomSettingsTest, StoredOrdersAreAppliedOnlyWhenComplete) {
    // Slots are ranks, not positions. 0, 5 and 2000000000000 are accepted and give X Y Z, and the
    // last would turn negative if cut to 32 bits. So it is the -3 that spoils "beyond the count",
    // as the 5 appears in both cases. In "reordered", Y has slot 0, Z 1 and X 2, which gives "Yh Z
    // X ".
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::pair<int64, int64>>> stored;  // order, hidden
        const char* expected;
        bool complete;
    };
    // X, Y, Z (Z fixed in the last case only).
    const Case cases[] = {
        {"reordered", {{"X", {2, 0}}, {"Y", {0, 1}}, {"Z", {1, 0}}}, "Yh Z X ", true},
        {"one missing", {{"X", {2, 1}}, {"Y", {0, 1}}}, "Xh Yh Z ", false},
        {"beyond the count", {{"X", {0, 0}}, {"Y", {5, 0}}, {"Z", {-3, 0}}}, "X Y Z ", false},
        {"slots far apart",
         {{"X", {0, 0}}, {"Y", {5, 0}}, {"Z", {2000000000000, 0}}},
         "X Y Z ",
         true},
        {"two in one slot", {{"X", {1, 0}}, {"Y", {1, 0}}, {"Z", {0, 0}}}, "X Y Z ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCustomViewSettings settings("S", u"S");
        for (const char* n : {"X", "Y", "Z"})
            settings.addItem(new UCustomSettingsItem(n, nullptr, "", 0));
        Held<FAttributes> state(new FAttributes);
        // The state holds one attribute set per item, filed under the item's name. With kOwn the
        // state takes the entry over, so it is not dropped here.
        for (auto& [item, values] : c.stored) {
            auto* entry = new FAttributes;
            entry->setInt64(UCustomViewSettings::kOrderKey, values.first);
            entry->setInt64(UCustomViewSettings::kHiddenKey, values.second);
            state->setObject(item, entry, FAttributes::kOwn);
        }
        // A variant is chosen first to show that a state without a variant key puts it back to -1,
        // even when the order is refused.
        settings.setCurrentVariant(0);
        EXPECT_EQ(settings.restoreState(*state), c.complete);
        EXPECT_EQ(order(settings), c.expected);
        EXPECT_EQ(settings.getCurrentVariant(), -1);
    }

    // A fixed item stored as hidden stays shown, and a stored move of it
    // leaves the order alone.
    UCustomViewSettings fixed("S", u"S");
    fixed.addItem(new UCustomSettingsItem("X", nullptr, "", UCustomSettingsItem::kFixed));
    fixed.addItem(new UCustomSettingsItem("Y", nullptr, "", 0));
    Held<FAttributes> state(new FAttributes);
    // Taken literally this state would give "Yh Xh ". X is fixed, so it keeps its place and stays
    // visible, while Y still takes its hidden flag.
    for (auto [n, slot] : {std::pair{"X", 1}, {"Y", 0}}) {
        auto* entry = new FAttributes;
        entry->setInt64(UCustomViewSettings::kOrderKey, slot);
        entry->setInt64(UCustomViewSettings::kHiddenKey, 1);
        state->setObject(n, entry, FAttributes::kOwn);
    }
    EXPECT_FALSE(fixed.restoreState(*state));
    EXPECT_EQ(order(fixed), "X Yh ");
}

// Follows one view through items, variant, a variant that does not exist, and back to the items.
TEST_F(CustomSettingsTest, TheContentIsBuiltFromItemsOrTheCurrentVariant) {
    controller.notifyAnswer = 1;
    // release() passes the reference on to the view, which keeps the settings from here on. The
    // settings pointer below is borrowed from the view.
    auto* view = new UCustomView(fresh().release(), &controller, URect(0, 0, 10, 10));
    Held<UCustomView> held(view);
    UCustomViewSettings* settings = view->getSettings();
    settings->rebuild();
    // A and C side by side (B hidden), the fixed F after them.
    EXPECT_EQ(children(*view), "0,0,40 40,0,60 100,0,10 ");
    ASSERT_FALSE(controller.heard.empty());
    EXPECT_EQ(controller.heard.back(), "Reset State");

    // The variant's template takes the place of the items, and the view, made 10 x 10, grows to
    // the template's 200 x 30.
    settings->runCommand(UCustomViewSettings::kFirstVariantTag);
    EXPECT_EQ(children(*view), "0,0,200 ");
    EXPECT_EQ(view->getFrame().getWidth(), 200);
    EXPECT_EQ(view->getFrame().getHeight(), 30);
    // A variant position that names no variant leaves the view empty.
    settings->setCurrentVariant(7);
    settings->rebuild();
    EXPECT_EQ(children(*view), "");
    // Leaves the variant and shows B as well. Each item starts where the one before it ends: 40,
    // then 40 + 50 = 90, then 90 + 60 = 150.
    settings->runCommand(UCustomViewSettings::kShowAllTag);
    EXPECT_EQ(children(*view), "0,0,40 40,0,50 90,0,60 150,0,10 ");

    // "vertical" stacks them.
    Held<UCustomViewSettings> stacked = fresh();
    stacked->setStyle(UCustomViewSettings::kVertical);
    Held<UCustomView> column(new UCustomView(stacked.release(), &controller, URect(0, 0, 9, 9)));
    // B is hidden in fresh settings, so A, C and F form three rows of height 20. C is the widest
    // at 60, and A (40) and F (10) are stretched to it.
    column->getSettings()->rebuild();
    // Stacked, and equally wide ("equalsize").
    EXPECT_EQ(children(*column), "0,0,60 0,20,60 0,40,60 ");
}

// The pool is made before the view, so that it is in place when the view's destruction writes the
// state.
TEST_F(CustomSettingsTest, TheStateIsStoredByNameAndComesBackWithAFreshView) {
    MemoryDefaultPool pool;
    {
        auto* view = new UCustomView(fresh().release(), &controller, URect(0, 0, 10, 10));
        UCustomViewSettings* settings = view->getSettings();
        CmArray moved;
        moved.add(settings->getItem(2));
        // Moves C to the front, giving C A B F. Position 1 in the next line is therefore A, and B
        // is hidden already.
        settings->moveItemsBefore(settings->getItem(0), moved);
        settings->getItem(1)->setHidden(true);
        settings->setCurrentVariant(0);
        // Destroyed: the state goes to the defaults under "Mixer".
        view->dropReference();
    }
    // New settings start from the description. The stored state comes in with the call to
    // restore(), which is why the order is checked before and after it.
    Held<UCustomViewSettings> again = fresh();
    EXPECT_EQ(order(*again), "A Bh C F ");
    again->restore();
    EXPECT_EQ(order(*again), "C Ah Bh F ");
    EXPECT_EQ(again->getCurrentVariant(), 0);

    // A stored state that is no tree is ignored.
    pool.group.setObject(UCustomViewSettings::kSetupKey, new CmString(u"junk"));
    // The setup key now holds a string where an attribute tree is expected, so restore() leaves
    // the settings as they were built.
    Held<UCustomViewSettings> third = fresh();
    third->restore();
    EXPECT_EQ(order(*third), "A Bh C F ");
}

TEST_F(CustomSettingsTest, TheStoredSetupReadsBackThroughAnArchive) {
    Held<UCustomViewSettings> settings = fresh();
    CmArray moved;
    moved.add(settings->getItem(2));
    settings->moveItemsBefore(settings->getItem(0), moved);
    // The preset state carries the order and the hidden flags of the items. The variant key is
    // added by hand so that the archive has to carry it too.
    Held<FAttributes> state(settings->createPresetState(nullptr));
    state->setInt64(UCustomViewSettings::kVariantKey, 0);
    Held<FMemoryStream> stream(new FMemoryStream);
    {
        // The scope ends the archive before the stream's size is read, so whatever it writes on
        // closing is included.
        FNewArchive archive(stream.get(), FArchive::kWriting);
        ASSERT_TRUE(archive.writeObject(state.get()));
    }
    // Copies the written bytes out before the archive reads them. Reading moves the position,
    // hence the rewind before and after the copy.
    std::vector<uint8> bytes(size_t(stream->getSize()));
    stream->rewind();
    stream->readRaw(bytes.data(), int64(bytes.size()));
    stream->rewind();
    FNewArchive reading(stream.get(), FArchive::kReading);
    Held<CmObject> back(reading.readObject(FAttributes::kClassName));
    ASSERT_TRUE(back);
    Held<UCustomViewSettings> again = fresh();
    // Fresh settings would read "A Bh C F ". "C A Bh F " can only come from the stored slots.
    EXPECT_TRUE(again->restoreState(*static_cast<FAttributes*>(back.get())));
    EXPECT_EQ(order(*again), "C A Bh F ");
    // The seed of the setup reader in the column list's fuzz target.
    bytes.insert(bytes.begin(), uint8(3));
    KestrovanTest::keepFuzzSeed("columnlist", "customsetup.bin", bytes.data(), bytes.size());
}

TEST_F(CustomSettingsTest, PresetsAndDefaultApplyAStateAndSignalIt) {
    Held<UCustomViewSettings> settings = fresh();
    // Captures the starting state, with B hidden, before the commands below change it.
    Held<FAttributes> preset(settings->createPresetState(nullptr));
    ASSERT_TRUE(preset);
    FPresetList* list = FPresetPool::instance()->getPresetList(u"Mixer", 0, nullptr);
    list->addPreset(preset.release(), u"Saved", true, -1);
    // Moves the settings away from the preset in both directions: B becomes visible and A hidden.
    // Both must be undone when the preset is applied.
    settings->runCommand(UCustomViewSettings::kShowAllTag);
    settings->runCommand(1);
    EXPECT_EQ(order(*settings), "Ah B C F ");

    settings->runCommand(UCustomViewSettings::kFirstPresetTag);
    EXPECT_EQ(order(*settings), "A Bh C F ");
    // Hides A again so that the default command has something to take back. It returns to the
    // description's state, in which B is hidden.
    settings->runCommand(1);
    settings->runCommand(UCustomViewSettings::kDefaultTag);
    EXPECT_EQ(order(*settings), "A Bh C F ");
    EXPECT_FALSE(settings->restorePresetState(nullptr, nullptr)) << "no state, nothing restored";
}

TEST_F(CustomSettingsTest, MovedItemsFormOneBlockBesideTheAnchor) {
    UCustomViewSettings settings("S", u"S");
    for (const char* n : {"V", "W", "X", "Y", "Z"})
        settings.addItem(new UCustomSettingsItem(n, nullptr, "", 0));
    // Reads the position at the time of the call. After the first move item(1) is Y, not W.
    auto item = [&](int32 i) { return settings.getItem(i); };
    CmArray up;
    up.add(item(1));
    up.add(item(3));
    // W and Y leave their places and stand together before V: V W X Y Z becomes W Y V X Z.
    settings.moveItemsBefore(item(0), up);
    EXPECT_EQ(order(settings), "W Y V X Z ");
    CmArray down;  // from the bottom: Y, then W
    down.add(item(1));
    down.add(item(0));
    // The array names Y before W, yet the block lands as W Y. Moved items keep their order in the
    // list, not that of the selection.
    settings.moveItemsAfter(item(4), down);
    EXPECT_EQ(order(settings), "V X Z W Y ");
}

// The copy has items of its own, so hiding one there leaves the source alone. It points to the
// same controller but belongs to no view.
TEST_F(CustomSettingsTest, ACloneCopiesItemsAndSharesTheController) {
    Held<UCustomViewSettings> settings = fresh();
    settings->setController(&controller);
    settings->setCurrentVariant(0);
    Held<UCustomViewSettings> copy(static_cast<UCustomViewSettings*>(settings->clone()));
    EXPECT_EQ(order(*copy), order(*settings));
    EXPECT_NE(copy->getItem(0), settings->getItem(0));
    EXPECT_EQ(copy->getCurrentVariant(), 0);
    EXPECT_EQ(copy->getHeldController(), &controller);
    EXPECT_EQ(copy->getView(), nullptr);

    // Asked as a controller, the settings reach the view's controller.
    IController* face = queryInterface<IController>(static_cast<FObject*>(settings.get()));
    ASSERT_NE(face, nullptr);
    FMessage message("Hello");
    // The settings pass the message on to the controller they hold, where the test can hear it.
    face->notify(message);
    EXPECT_EQ(controller.heard.back(), "Hello");
    face->dropReference();
    // Going back from the controller face must give the same object. As with the face above, the
    // query adds a reference that is dropped here.
    FObject* object = queryInterface<FObject>(static_cast<IController*>(settings.get()));
    EXPECT_EQ(object, static_cast<FObject*>(settings.get()));
    object->dropReference();
}

// --- The customisable view ----------------------------------------------------------

TEST_F(CustomSettingsTest, TheBuilderMakesACustomViewOverTheNamedSettings) {
    UIWizard::getDefault()->addDescription(
        "<skin><templates><template name=\"Strip\" size=\"0,0,300,40\">"
        "<customview name=\"Mixer\" size=\"0,0,300,40\"/></template></templates></skin>");
    // Building the view links the parts: the custom view finds the settings by its name attribute,
    // and the settings learn both their view and its controller.
    Held<UView> root(UIWizard::getDefault()->createView("Strip", &controller, nullptr));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getChildCount(), 1);
    UView* made = root->getFirstChild();
    ASSERT_TRUE(made->isOfClass("UCustomView", true));
    UCustomViewSettings* settings = static_cast<UCustomView*>(made)->getSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(text(settings->name), "Mixer");
    EXPECT_EQ(settings->getView(), made);
    EXPECT_EQ(settings->getHeldController(), &controller);

    // The controller's own settings of that name come first.
    auto* own = new UCustomViewSettings("Own", u"Own");
    controller.subControllers["Mixer"] = own;
    Held<UView> again(UIWizard::getDefault()->createView("Strip", &controller, nullptr));
    // Emptied before the test drops its reference below, so the shared controller keeps no pointer
    // to these settings.
    controller.subControllers.clear();
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<UCustomView*>(again->getFirstChild())->getSettings(), own);
    own->dropReference();
}

TEST_F(CustomSettingsTest, ExtendedSettingsAddTheirMenuToTheContextMenu) {
    struct Case {
        uint16 style;
        int32 answer;
        int32 entries;
    };
    // Plain settings leave the message unanswered. Extended ones answer 2 and add one entry,
    // unless kNoMenu is set as well.
    for (Case c : {Case{0, 0, 0}, Case{UCustomViewSettings::kExtended, 2, 1},
                   Case{UCustomViewSettings::kExtended | UCustomViewSettings::kNoMenu, 0, 0}}) {
        Held<UCustomViewSettings> settings = fresh();
        settings->setStyle(c.style);
        Held<UCustomView> view(new UCustomView(settings.release(), &controller, URect(0, 0, 9, 9)));
        Held<UMenu> context(new UMenu(u"Context"));
        FMessage message("ContextMenu");
        // Borrowed: the menu still belongs to the Held above, which counts its entries after the
        // call.
        message.setObject("Menu", context.get(), FMessage::kBorrow);
        EXPECT_EQ(view->handleMessage(message), c.answer);
        EXPECT_EQ(context->getItemCount(), c.entries);
        // A view asks for right clicks itself only while its settings are not extended. kNoMenu
        // makes no difference to this, as the third case shows.
        EXPECT_EQ((view->getFlags() & UView::kWantsRightClicks) != 0,
                  !(c.style & UCustomViewSettings::kExtended));
    }
    // Without settings and without a controller the view must still take messages.
    Held<UCustomView> plain(new UCustomView(nullptr, nullptr, URect(0, 0, 9, 9)));
    FMessage aware("UExpandViewAware");
    EXPECT_EQ(plain->handleMessage(aware), 1);
}

}  // namespace
