// The preset choice control: the menu for few flat presets (tags in menu
// order, the current preset checked, the chosen tag mapped to its global
// index), the popup browser for many or nested presets with its placement,
// the shared filter of the browser's tree and the deferred recall of a
// selection.
#include "devices/ppresetchoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "containers/iptr.h"
#include "devicenodefixture.h"
#include "devices/ppresetchoicevalue.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/app/utimer.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/popups/popupfixture.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uscheme.h"
#include "support/recordingplatformmenu.h"
#include "support/stringtext.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::FixedBank;
using KestrovanTest::ParamNode;

namespace {

// Appends one letter to the prefix: "P" with 3 gives Pa, Pb, Pc. The letters start again after 26,
// so the 27th name is Pa once more; the callers need the number of presets, not distinct names.
std::vector<std::u16string> numbered(const char16* prefix, int count) {
    std::vector<std::u16string> names;
    for (int i = 0; i < count; i++) names.push_back(prefix + std::u16string(1, u'a' + i % 26));
    return names;
}

// Counts the recalls of its presets.
class CountingBank : public FixedBank {
public:
    using FixedBank::FixedBank;
    // Notes the bank's local index before passing the call on, so a recall counts whatever its
    // result. The list shows both how often and in which order recalls came.
    bool recallPreset(int32 index, PDeviceNode* node) override {
        recalls.push_back(index);
        return FixedBank::recallPreset(index, node);
    }
    std::vector<int32> recalls;
};

// Replaces three things shared by the whole process: the main scheme, the platform menu and the
// function that builds views from templates. Tear-down puts the scheme and the function back and
// removes the menu script, so nothing set here reaches other tests.
class PresetChoiceTest : public KestrovanTest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        previousScheme = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        RecordingPlatformMenu::use(&menus);
        previousBuilder = UTemplateViewBuilder::createView;
        // Stands in for the template builder: it notes the asked name and returns no view, so a
        // click shows that the browser was wanted without opening one. The hook is a plain
        // function pointer, which a lambda with captures cannot become; that is why the names go
        // to a static list.
        UTemplateViewBuilder::createView = [](const char* name, IController*) -> UView* {
            built().push_back(name);
            return nullptr;
        };
        built().clear();
        // The filter text is shared by the informers and would otherwise carry over from one test
        // to the next. It is cleared at both ends.
        PPresetChoiceInformer::filterText().assignText16(u"");
    }
    void TearDown() override {
        UTemplateViewBuilder::createView = previousBuilder;
        RecordingPlatformMenu::use(nullptr);
        UScheme::mainScheme = previousScheme;
        PPresetChoiceInformer::filterText().assignText16(u"");
        PopupFixture::TearDown();
    }
    // The static list lasts longer than a test, so set-up clears it, and so does a loop that
    // compares it in each round.
    static std::vector<std::string>& built() {
        static std::vector<std::string> names;
        return names;
    }
    // The control of the node in the owner window, which releases it.
    PPresetChoice* place(PDeviceNode* node) {
        auto* control = new PPresetChoice(URect(10, 10, 110, 28), 0, node);
        owner.addView(control);
        return control;
    }

    USystemScheme scheme;
    UScheme* previousScheme = nullptr;
    UTemplateViewBuilder::CreateView previousBuilder = nullptr;
    // Its choose function plays the user: it gets the menu shown and returns the picked item, or
    // null to cancel.
    RecordingPlatformMenu::Script menus;
};

// The titles of the entries below the entry, loaded on the way.
std::vector<std::u16string> childTitles(GTree* tree, GTreeEntry* entry) {
    // These informers have no viewer that would expand entries, so the children are loaded
    // explicitly before the walk.
    tree->loadChildren(entry);
    std::vector<std::u16string> titles;
    for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling())
        titles.push_back(text16Of(tree->getEntryTitle(child)));
    return titles;
}

}  // namespace

TEST_F(PresetChoiceTest, FewFlatPresetsGiveTheMenuOthersTheBrowser) {
    struct Case {
        int presets;
        bool subBank;
        bool menu;
    };
    // The limit lies between 30 and 31 presets. A sub-bank leads to the browser whatever the
    // number, here with only three presets in total.
    const Case cases[] = {{30, false, true}, {31, false, false}, {2, true, false}};
    for (const Case& c : cases) {
        Held<FixedBank> bank(new FixedBank(numbered(u"P", c.presets)));
        if (c.subBank)
            bank->addChild(new FixedBank({u"S0"}, bank.get()));
        Held<ParamNode> node(new ParamNode("Synth", bank.get()));
        PPresetChoice* control = place(node.get());
        int popups = 0;
        // Returning null cancels the menu at once, so the count of openings is the only effect.
        menus.choose = [&](UMenu*) -> UMenuItem* {
            popups++;
            return nullptr;
        };
        built().clear();
        // The click is taken in both ways, even though the replaced builder gives no browser view.
        EXPECT_TRUE(control->onMouseDown(Point(5, 5))) << c.presets;
        EXPECT_EQ(popups, c.menu ? 1 : 0) << c.presets;
        EXPECT_EQ(built(), c.menu ? std::vector<std::string>{}
                                  : std::vector<std::string>{"PopupPresetBrowser"})
            << c.presets;
        // The control was made for the node of this round and has to leave the window before the
        // node and its bank are released. Taking it out leaves its reference to be dropped here.
        owner.removeView(control);
        control->dropReference();
    }
}

TEST_F(PresetChoiceTest, MenuTagsPutSubBanksFirstAndTheChoiceSetsTheGlobalIndex) {
    Held<FixedBank> bank(new FixedBank({u"P0", u"P1"}));
    auto* sub = new FixedBank({u"S0"}, bank.get());
    sub->setBankName(u"Sub");
    bank->addChild(sub);
    Held<ParamNode> node(new ParamNode("Synth", bank.get()));
    PPresetChoice* control = place(node.get());
    ASSERT_TRUE(control->getValue()->isOfClass(PPresetChoiceValue::kClassName, true));
    // The value is a global index, where the top bank's presets come first: P0 is 0, P1 is 1 and
    // S0 is 2. Menu tags follow another order, with sub-banks first, so the two must not be mixed
    // up.
    control->getValue()->setValue(1);

    // The walk alone: S0 = 1, P0 = 2, P1 = 3; P1 is checked.
    auto* menu = new UMenu;
    int32 counter = 1, checked = UMenu::kNoPreselection;
    // The wanted tag -1 matches no item, so the walk runs to its end, builds the whole menu and
    // returns false. On the way it puts the current preset's tag in the last argument.
    EXPECT_FALSE(control->buildPresetMenu(menu, bank.get(), &counter, -1, node.get(), &checked));
    ASSERT_EQ(menu->getItemCount(), 3);
    UMenu* submenu = menu->getItem(0)->getSubMenu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->getItem(0)->getTag(), 1);
    EXPECT_EQ(menu->getItem(1)->getTag(), 2);
    EXPECT_EQ(menu->getItem(2)->getTag(), 3);
    EXPECT_TRUE(menu->getItem(2)->isChecked());
    EXPECT_EQ(checked, 3);
    menu->dropReference();

    // Through a click, which takes the browser for a nested bank: the walk
    // that finds a tag is the same either way.
    counter = 1;
    // The same walk without a menu looks for tag 1. The counter had to go back to 1 first, because
    // the walk above moved it on. Tag 1 is S0, whose global index is the 2 presets of the top bank
    // plus 0.
    EXPECT_TRUE(control->buildPresetMenu(nullptr, bank.get(), &counter, 1, nullptr, nullptr));
    EXPECT_EQ(control->getValue()->getValue(), 2) << "S0's global index";
}

TEST_F(PresetChoiceTest, TheNodeMakesTheControlOfADescriptionsPresetsElement) {
    Held<FixedBank> bank(new FixedBank({u"P0", u"P1"}));
    Held<ParamNode> node(new ParamNode("Synth", bank.get()));
    UIWizard wizard;
    // The three controls differ so that one alone fits: the second has another name, the third
    // another class.
    wizard.addDescription(
        "<skin><templates><template name=\"Device\" size=\"0,0,300,100\">"
        "<control name=\"Presets\" class=\"PresetChoice\" size=\"10,20,120,18\""
        " style=\"border double-click\" just=\"right\"/>"
        "<control name=\"Patches\" class=\"PresetChoice\" size=\"10,50,120,18\"/>"
        "<control name=\"Presets\" class=\"Other\" size=\"10,80,120,18\"/>"
        "</template></templates></skin>");
    // The node serves as the controller of the view, so the builder can ask it for the control it
    // does not make itself.
    UView* built = wizard.createView("Device", static_cast<IController*>(node.get()), nullptr);
    ASSERT_NE(built, nullptr);
    std::vector<PPresetChoice*> choices;
    for (UView* child = built->getFirstChild(); child; child = built->getChildAfter(child))
        if (child->isOfClass(PPresetChoice::kClassName, true))
            choices.push_back(static_cast<PPresetChoice*>(child));
    ASSERT_EQ(choices.size(), 1u) << "only \"Presets\" of the class \"PresetChoice\"";
    PPresetChoice* control = choices[0];
    // The description gives position and size, the rectangle gives edges: 10 + 120 = 130 and 20 +
    // 18 = 38.
    EXPECT_EQ(control->getFrame(), URect(10, 20, 130, 38));
    EXPECT_EQ(control->getStyle(), 0x801);
    EXPECT_EQ(control->getJustification(), 2);
    EXPECT_EQ(control->getNode(), node.get());
    EXPECT_EQ(control->getValue(), node->findValue("preset")) << "bound to the node's choice";
    built->dropReference();
}

TEST_F(PresetChoiceTest, AMenuChoiceIsAUserEditAndACancelChangesNothing) {
    Held<CountingBank> bank(new CountingBank({u"P0", u"P1", u"P2"}));
    Held<ParamNode> node(new ParamNode("Synth", bank.get()));
    PPresetChoice* control = place(node.get());
    std::vector<int32> preselected;
    menus.choose = [&](UMenu* shown) -> UMenuItem* {
        for (int32 i = 0; i < shown->getItemCount(); i++)
            if (shown->getItem(i)->isChecked())
                preselected.push_back(i);
        return shown->getItem(2);
    };
    EXPECT_TRUE(control->onMouseDown(Point(5, 5)));
    // Just one item is checked when the menu opens, the first, as no preset has been chosen so
    // far.
    EXPECT_EQ(preselected, std::vector<int32>{0});
    EXPECT_EQ(control->getValue()->getValue(), 2);
    // One recall with index 2: the choice reaches the bank through the node, and only once. The
    // menu is flat, so the item's position equals the preset's index.
    EXPECT_EQ(bank->recalls, std::vector<int32>{2}) << "the node recalls the chosen preset";
    String shown;
    control->getValue()->toString(shown);
    EXPECT_EQ(text16Of(shown), u"P2");

    menus.choose = [](UMenu*) -> UMenuItem* { return nullptr; };
    EXPECT_TRUE(control->onMouseDown(Point(5, 5)));
    EXPECT_EQ(control->getValue()->getValue(), 2);
    // The count is still the one from the first click, so a cancel does not recall the current
    // preset again.
    EXPECT_EQ(bank->recalls.size(), 1u);
}

TEST_F(PresetChoiceTest, WithoutABankAClickIsTakenAndNothingOpens) {
    Held<ParamNode> node(new ParamNode("Synth"));
    PPresetChoice* control = place(node.get());
    // With no bank to choose from, the control gets a plain string value in place of a preset
    // choice.
    EXPECT_TRUE(control->getValue()->isOfClass(UStringValue::kClassName, true));
    int popups = 0;
    menus.choose = [&](UMenu*) -> UMenuItem* {
        popups++;
        return nullptr;
    };
    // The control takes the click although nothing opens, while doPresetChoice itself reports
    // false.
    EXPECT_TRUE(control->onMouseDown(Point(5, 5)));
    EXPECT_FALSE(control->doPresetChoice());
    EXPECT_EQ(popups, 0);
    EXPECT_TRUE(built().empty());
}

TEST(PPresetChoice, TheBrowserOpensDownwardsUnlessTooLittleRoomIsLeftBelow) {
    struct Case {
        int32 anchor, top, height;
    };
    // The height available is 800. From 300 the full 400 fit below. From 500 only 300 are left,
    // and the browser still opens downwards, cut to 300. From 600 just 200 are left, so it goes
    // above at full height: 600 - 400 - 18 = 182. From 700 the same sum gives 282.
    const Case cases[] = {{300, 300, 400}, {500, 500, 300}, {600, 182, 400}, {700, 282, 400}};
    for (const Case& c : cases) {
        int32 top = 0, height = 0;
        PPresetChoice::placeBrowser(800, Point(40, c.anchor), top, height);
        EXPECT_EQ(top, c.top) << c.anchor;
        EXPECT_EQ(height, c.height) << c.anchor;
    }
}

// --- The browser's tree -------------------------------------------------------------------

namespace {

// Top ("Library"): T0 "Warm Pad", T1 "Bass"; sub-banks "Pads" (Lead X,
// Soft) and "Keys" (Pad Organ, Piano) with "Keys" holding "Deep" (Rhodes).
struct Library {
    // The order of the calls sets the order of the sub-banks in the tree. The global indexes run
    // from Warm Pad 0 and Bass 1 over Pads 2 and 3 and Keys 4 and 5 to Rhodes 6.
    Library() : top(new CountingBank({u"Warm Pad", u"Bass"})) {
        top->setBankName(u"Library");
        pads = add(top.get(), u"Pads", {u"Lead X", u"Soft"});
        keys = add(top.get(), u"Keys", {u"Pad Organ", u"Piano"});
        deep = add(keys, u"Deep", {u"Rhodes"});
        node.reset(new ParamNode("Synth", top.get()));
    }
    // Returns the new bank as a plain pointer for tests to use; it hangs in the parent's list and
    // is not released by them.
    static CountingBank* add(FixedBank* parent, const char16* name,
                             std::vector<std::u16string> presets) {
        auto* bank = new CountingBank(std::move(presets), parent);
        bank->setBankName(name);
        parent->addChild(bank);
        return bank;
    }
    // Members are destroyed in reverse order, so the node declared last goes before the bank it
    // was made for.
    Held<CountingBank> top;
    CountingBank *pads, *keys, *deep;
    Held<ParamNode> node;
};

}  // namespace

TEST_F(PresetChoiceTest, TheFilterListsMatchingBanksThenTheTopBanksMatchingPresets) {
    Library library;
    Held<PPresetChoiceInformer> informer(new PPresetChoiceInformer(library.node.get()));
    GTree* tree = informer->getTree();
    GTreeEntry* root = tree->getRoot();
    // The tree lists sub-banks before presets, unlike the global numbering, where a bank's own
    // presets come first.
    EXPECT_EQ(childTitles(tree, root),
              (std::vector<std::u16string>{u"Pads", u"Keys", u"Warm Pad", u"Bass"}));

    // Upper and lower case count as the same, so "pad" finds "Pads" and "Pad Organ".
    informer->setFilter(u"pad");
    // "Pads" by its name, "Keys" for "Pad Organ"; "Deep" holds no match; of
    // the top bank's presets only those named with the text.
    EXPECT_EQ(childTitles(tree, root),
              (std::vector<std::u16string>{u"Pads", u"Keys", u"Warm Pad"}));
    // Taken after the filter was set, because the list below the root has changed with it.
    GTreeEntry* pads = root->getFirstChild();
    EXPECT_EQ(childTitles(tree, pads), (std::vector<std::u16string>{u"Lead X", u"Soft"}))
        << "a bank named with the text lists every preset";
    // "Keys" is listed for a preset and not for its own name, so its presets stay filtered and
    // "Piano" is missing. Its sub-bank "Deep" is listed all the same, although "Rhodes" does not
    // match.
    EXPECT_EQ(childTitles(tree, pads->getNextSibling()),
              (std::vector<std::u16string>{u"Deep", u"Pad Organ"}));

    informer->setFilter(u"LIBRARY");
    EXPECT_TRUE(childTitles(tree, root).empty()) << "the top bank's name matches nothing";

    informer->setFilter(u"");
    EXPECT_EQ(childTitles(tree, root),
              (std::vector<std::u16string>{u"Pads", u"Keys", u"Warm Pad", u"Bass"}));
    // setFilter writes the shared text, so clearing it on one informer clears it for the others
    // too.
    EXPECT_TRUE(PPresetChoiceInformer::filterText().isEmpty());
}

TEST_F(PresetChoiceTest, OnlyTheLastOfQuickSelectionChangesIsRecalled) {
    Library library;
    Held<PPresetChoiceInformer> informer(new PPresetChoiceInformer(library.node.get()));
    GTree* tree = informer->getTree();
    // Loads the root's entries; "Bass" is then the last of them, since presets follow the
    // sub-banks.
    childTitles(tree, tree->getRoot());
    GTreeEntry* bass = tree->getRoot()->getLastChild();

    // Each change replaces the timer; a tick of an earlier timer is not ours.
    std::vector<UTimer*> timers;
    for (int i = 0; i < 5; i++) {
        informer->selectionChanged(nullptr);
        timers.push_back(informer->getSelectionTimer());
    }
    // A selection waits 200 milliseconds for a later one to replace it, so stepping quickly
    // through the list does not recall each preset passed.
    EXPECT_EQ(informer->getSelectionTimer()->getInterval(), 200);
    EXPECT_TRUE(informer->getFlags() & PPresetChoiceInformer::kSelectionPending);

    // The selection as a viewer would hold it: a viewer-less informer finds
    // none, so the tick only ends the pending state.
    auto* tick = new FMessage("Timer");
    // The tick is delivered by hand and carries the informer's current timer. The informer
    // compares it with its own, so a tick from a replaced timer would be passed over.
    tick->setObject("Timer", informer->getSelectionTimer(), FMessage::kBorrow);
    informer->handleMessage(*tick);
    tick->dropReference();
    // After its tick the timer is gone and the pending flag is clear, ready for the next change.
    EXPECT_EQ(informer->getSelectionTimer(), nullptr);
    EXPECT_FALSE(informer->getFlags() & PPresetChoiceInformer::kSelectionPending);
    EXPECT_TRUE(library.top->recalls.empty());

    // A click recalls at once; the active preset closes the browser instead.
    EXPECT_TRUE(informer->onEntryClick(bass, URect(), 0, nullptr, 0));
    // No timer is involved in a click: index 1, "Bass", is recalled before the call returns.
    EXPECT_EQ(library.top->recalls, std::vector<int32>{1});
    EXPECT_TRUE(informer->isActivePreset(bass));
    EXPECT_TRUE(informer->onEntryClick(bass, URect(), 0, nullptr, 0));
    // The second click is taken as well, but the count stays at 1 because the entry is already the
    // active preset.
    EXPECT_EQ(library.top->recalls.size(), 1u);
}

TEST_F(PresetChoiceTest, TheBrowserTemplateGetsTheTreeAndTheSharedFilterField) {
    Library library;
    PPresetChoice* control = place(library.node.get());
    // The text is set before the views exist, so the field has to pick it up when it is created.
    PPresetChoiceInformer::filterText().assignText16(u"so");
    FTagNode treeElement("tree"), filterElement("filter"), other("list");
    // The control makes a view only for elements it knows; for another name it returns null.
    EXPECT_EQ(control->createView(&other), nullptr);
    // Asked for first, since making the tree view also provides the informer that the filter field
    // works on.
    UView* treeView = control->createView(&treeElement);
    ASSERT_NE(treeView, nullptr);
    EXPECT_NE(control->getBrowserViewer(), nullptr);
    EXPECT_EQ(control->getBrowserViewer()->getInformer(), control->getInformer());

    auto* field = new UTextEdit(URect(0, 0, 100, 16), 0, nullptr, nullptr, 0);
    // The field is returned as the same object: it gets its text and its link to the filter, but
    // is not replaced.
    EXPECT_EQ(control->viewCreated(field, &filterElement), field);
    String shown;
    field->getText(shown);
    EXPECT_EQ(text16Of(shown), u"so");
    // Typing into the field filters the tree.
    field->getValue()->fromString(u"rho");
    // The change of the field's value has gone through to the shared text, from which the next
    // browser would start.
    EXPECT_EQ(text16Of(PPresetChoiceInformer::filterText()), u"rho");
    // Neither view was added to a window, so both are released here; the control stays with the
    // owner window.
    field->dropReference();
    treeView->dropReference();
}
