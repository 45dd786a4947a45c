// The patch bank editor: its views, the "Commands" menu and the context
// menu following the selection, the rules for deleting and renaming, and
// "Enable Edit" with the preset editor's unsaved changes and "Undo".
#include "devices/ppresetbankeditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "containers/iptr.h"
#include "devicenodefixture.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/popups/popupfixture.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/views/uscheme.h"

using namespace Kestrovan;
using KestrovanTest::FixedBank;
using KestrovanTest::ParamNode;

namespace {

// A preset editor that counts its reverts.
class TestPresetEditor : public PPresetEditController {
public:
    UView* createView(const URect& rect) override { return new UView(rect, nullptr); }
    void detach() override { detached = true; }
    // Only counts, and leaves the modified value alone. A modified value that reads 0 after a
    // revert was therefore reset by the code under test.
    void revertChanges() override { reverts++; }
    bool detached = false;
    int reverts = 0;
};

// A bank whose permissions the test sets; it records what it was asked.
class EditBank : public FixedBank {
public:
    EditBank(std::vector<std::u16string> names, const char16* name, FNode* parent = nullptr)
        : FixedBank(std::move(names), parent) {
        setBankName(name);
    }
    bool isEditable() override { return editable; }
    bool canRenamePresets() override { return renames; }
    // The index must be that of an existing preset. A refusal leaves the name as it was, which the
    // renaming test relies on.
    bool renamePreset(const char16* name, int32 index) override {
        if (!renames)
            return false;
        names[index] = name;
        return true;
    }
    bool canRemovePreset(int32) override { return removes; }
    // Makes a new object on each call, so data for the same preset is not the same pointer twice.
    CmObject* getPresetData(int32 index) override {
        return new CmString(String(names[index].c_str()));
    }
    // Adds up what it was asked to remove and reports success, but keeps the names. The count
    // grows over several calls, so a test that compares it resets it first.
    bool removePresets(CmContainer* container) override {
        removed += container->getSize();
        return true;
    }
    bool canCreateSubBanks() override { return folders; }
    // The pointer is only remembered for the test to look at. The editor goes to the caller, and
    // the pointer is good only as long as the caller keeps it.
    CmObject* createPresetEditor(int32) override {
        lastEditor = new TestPresetEditor;
        return lastEditor;
    }
    // By default a bank can be edited and lets presets go, but allows neither renaming nor
    // sub-banks. Tests flip single flags to see which one a command depends on.
    bool editable = true, renames = false, removes = true, folders = false;
    int removed = 0;
    TestPresetEditor* lastEditor = nullptr;
};

// Builds the editor over a bank "Top" with T0 and two sub-banks, "First" with A0 and A1 and
// "Second" with B0. The objects are plain pointers with references of their own, so set-up and
// tear-down have to mirror each other. The helpers find entries by title, set the selection and
// read the menus back as plain lists.
class PatchBankEditorTest : public KestrovanTest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        // The main scheme is one static pointer, and the scheme put there is a member of this
        // fixture. The old one is kept so that the pointer can be set back before the fixture
        // goes.
        previousScheme = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        top = new EditBank({u"T0"}, u"Top");
        first = new EditBank({u"A0", u"A1"}, u"First", top);
        second = new EditBank({u"B0"}, u"Second", top);
        top->addChild(first);
        top->addChild(second);
        node = new ParamNode("Synth", top);
        editor = new PPresetBankEditController(node);
        frameView = editor->createFrame(URect(0, 0, 300, 200));
        owner.addView(frameView);
        viewer = editor->getInformer()->getTreeView()->getViewer();
        tree = editor->getInformer()->getTree();
        // Expanding the root loads its entries, which the search by title walks through.
        tree->setExpanded(tree->getRoot(), true);
    }
    void TearDown() override {
        // Released in the reverse order of set-up: the view, its controller, the node, then the
        // bank they were built on. The sub-banks are not dropped here because they were handed to
        // the top bank with addChild.
        owner.removeView(frameView);
        frameView->dropReference();
        editor->dropReference();
        node->dropReference();
        top->dropReference();
        UScheme::mainScheme = previousScheme;
        PopupFixture::TearDown();
    }
    // The entry of the titled child below the entry, loaded on the way.
    GTreeEntry* child(GTreeEntry* parent, const char16* title) {
        tree->setExpanded(parent, true);
        for (GTreeEntry* each = parent->getFirstChild(); each; each = each->getNextSibling()) {
            String name = tree->getEntryTitle(each);
            // The title is widened so that it can be compared as 16-bit text with the wanted one.
            name.widen(0);
            if (std::u16string(name.chars16()) == title)
                return each;
        }
        return nullptr;
    }
    GTreeEntry* topEntry() { return child(tree->getRoot(), u"Top"); }
    void select(std::vector<GTreeEntry*> entries) {
        GTreeSelection* selection = viewer->getTreeSelection();
        // The selection is replaced, not extended, so successive calls in one test do not add up.
        selection->removeAll();
        for (GTreeEntry* entry : entries) selection->add(entry);
    }
    std::vector<bool> commandsEnabled() {
        // The menu is built anew for each call and so shows the selection of that moment. Items
        // with tag 0 are left out, which makes the positions in the result match the commands
        // alone.
        UMenu* menu = editor->buildCommandsMenu();
        std::vector<bool> enabled;
        for (int32 i = 0; i < menu->getItemCount(); i++)
            if (menu->getItem(i)->getTag() != 0)
                enabled.push_back(menu->getItem(i)->isEnabled());
        menu->dropReference();
        return enabled;
    }
    std::vector<int32> contextMenu(UMenu* menu) {
        auto* message = new FMessage("ContextMenu");
        // The message only borrows the menu. The controller adds its items to the caller's menu,
        // which the caller reads and releases.
        message->setObject("Menu", menu, FMessage::kBorrow);
        editor->handleMessage(*message);
        message->dropReference();
        std::vector<int32> tags;
        // Unlike the list of commands, this one keeps the tag 0 of a separator, so a test can see
        // where separators stand.
        for (int32 i = 0; i < menu->getItemCount(); i++) tags.push_back(menu->getItem(i)->getTag());
        return tags;
    }
    // Performs the change instead of just setting the value, so that the controller is told, as it
    // would be by a user's click.
    void enableEdit(bool on) { editor->getEditEnableValue()->setValueAndPerform(on ? 1 : 0); }

    USystemScheme scheme;
    UScheme* previousScheme = nullptr;
    EditBank *top = nullptr, *first = nullptr, *second = nullptr;
    ParamNode* node = nullptr;
    PPresetBankEditController* editor = nullptr;
    UView* frameView = nullptr;
    GTreeViewerBase* viewer = nullptr;
    GTree* tree = nullptr;
};

}  // namespace

TEST_F(PatchBankEditorTest, TheViewsStartWithEditingOffAndOneTreeOnly) {
    String title;
    EXPECT_TRUE(editor->getWindowTitle(title));
    title.widen(0);
    EXPECT_EQ(std::u16string(title.chars16()), u"Patch Bank Editor");
    EXPECT_EQ(editor->getEditEnableValue()->getValue(), 0);
    EXPECT_FALSE(editor->getCommandsPopup()->isEnabled());
    EXPECT_FALSE(editor->getUndoValue()->isEnabled());
    // Of the frame's height of 200, 24 are not part of the edit area, which leaves 176.
    EXPECT_EQ(editor->getEditArea()->getFrameSizeRect().getHeight(), 200 - 24);
    // The frame has made its tree view during set-up, so a second request gets nothing.
    EXPECT_EQ(editor->createTreeView(URect(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(frameView->getWidth(), 300);

    enableEdit(true);
    EXPECT_TRUE(editor->getCommandsPopup()->isEnabled());
    EXPECT_TRUE(editor->getInformer()->isEditEnabled());
    // The flag has the opposite sense of the switch: it is clear while editing is on. The mask
    // keeps other flags of the informer out of the comparison.
    EXPECT_EQ(editor->getInformer()->getFlags() & PDeviceBankInformer::kEditingOff, 0u);
    enableEdit(false);
    EXPECT_EQ(editor->getInformer()->getFlags() & PDeviceBankInformer::kEditingOff,
              PDeviceBankInformer::kEditingOff);
}

TEST_F(PatchBankEditorTest, TheCommandsAndTheContextMenuFollowTheSelection) {
    // Create Bank, New Folder, New Preset, Add Multiple Presets.
    EXPECT_EQ(commandsEnabled(), (std::vector<bool>{true, false, false, false}));
    GTreeEntry* firstEntry = child(topEntry(), u"First");
    select({firstEntry});
    // A selected bank gives the other three commands a place to work in. "First" does not allow
    // sub-banks at this point, so this menu does not ask for that; the context menu below does.
    EXPECT_EQ(commandsEnabled(), (std::vector<bool>{true, true, true, true}));

    // The context menu needs "Enable Edit".
    auto* menu = new UMenu;
    menu->addCommandItem(u"Cut", 1);
    EXPECT_EQ(contextMenu(menu), std::vector<int32>{1});
    enableEdit(true);
    // Tag 0 is the separator between the item that was there and the added one.
    EXPECT_EQ(contextMenu(menu), (std::vector<int32>{1, 0, 3003}));
    menu->dropReference();

    first->folders = true;
    menu = new UMenu;
    // With sub-banks allowed, 3002 joins 3003. This menu starts empty, so there is nothing to
    // separate from and tag 0 is missing.
    EXPECT_EQ(contextMenu(menu), (std::vector<int32>{3003, 3002})) << "no separator first";
    menu->dropReference();

    // A preset lies in a bank but is no bank: nothing is offered.
    select({child(firstEntry, u"A1")});
    menu = new UMenu;
    EXPECT_TRUE(contextMenu(menu).empty());
    menu->dropReference();
}

TEST_F(PatchBankEditorTest, DeletingTakesPresetsOfOneFolderThatTheirBankLetsGo) {
    GTreeEntry* a0 = child(child(topEntry(), u"First"), u"A0");
    GTreeEntry* a1 = a0->getNextSibling();
    GTreeEntry* b0 = child(child(topEntry(), u"Second"), u"B0");
    PDeviceBankInformer* informer = editor->getInformer();
    struct Case {
        const char* what;
        std::vector<GTreeEntry*> entries;
        bool edit, removes;
        int32 answer;
        int removed;
    };
    // Each refusal breaks one condition and keeps the others, with -1 as the answer. The
    // successful case has to stay last, since it reloads the folder and the entry pointers fetched
    // above become invalid.
    const Case cases[] = {{"two folders", {a0, b0}, true, true, -1, 0},
                          {"editing off", {a0}, false, true, -1, 0},
                          {"bank refuses", {a0}, true, false, -1, 0},
                          {"two presets", {a0, a1}, true, true, 1, 2}};
    for (const Case& c : cases) {
        informer->setEditEnabled(c.edit);
        first->removes = c.removes;
        // The banks add up their counts, so both are cleared for each case. Their sum shows a
        // removal from either one.
        first->removed = second->removed = 0;
        CmLinkedList entries;
        for (GTreeEntry* entry : c.entries) entries.add(entry);
        EXPECT_EQ(informer->deleteEntries(entries), c.answer) << c.what;
        EXPECT_EQ(first->removed + second->removed, c.removed) << c.what;
        if (c.answer == 1)
            break;  // the folder was reloaded: the entries are gone
    }
}

TEST_F(PatchBankEditorTest, TheTreeNeitherTakesDropsNorMovesNorRemovesPresetsOfItsOwn) {
    // Editing is on, so the refusals below cannot be put down to the switch.
    enableEdit(true);
    GTreeEntry* firstEntry = child(topEntry(), u"First");
    GTreeEntry* a0 = child(firstEntry, u"A0");
    GTreeEntry* secondEntry = child(topEntry(), u"Second");
    EXPECT_FALSE(tree->canDropObject(secondEntry, a0->getData()));
    EXPECT_FALSE(tree->canDropEntry(a0, secondEntry));
    EXPECT_FALSE(tree->canMoveEntry(a0, secondEntry));
    EXPECT_FALSE(tree->canRemoveEntry(a0, false));
    CmLinkedList moved;
    moved.add(a0);
    EXPECT_FALSE(tree->moveEntries(moved, secondEntry));
    moved.removeAll();
    EXPECT_EQ(a0->getParentEntry(), firstEntry) << "the tree shows the banks as they are";
}

TEST_F(PatchBankEditorTest, RenamingAPresetNeedsItsBanksConsent) {
    GTreeEntry* a1 = child(child(topEntry(), u"First"), u"A1");
    PDeviceBankInformer* informer = editor->getInformer();
    // The bank does not allow renaming by default, so the call fails and the name in the bank
    // stays.
    EXPECT_FALSE(informer->rename(a1, u"Lead"));
    EXPECT_EQ(first->names[1], u"A1");

    first->renames = true;
    EXPECT_TRUE(informer->rename(a1, u"Lead"));
    EXPECT_EQ(first->names[1], u"Lead");
    // Read again through the same entry: a rename keeps the entry, and the tree shows the new
    // name.
    String title = tree->getEntryTitle(a1);
    title.widen(0);
    EXPECT_EQ(std::u16string(title.chars16()), u"Lead");
    EXPECT_FALSE(informer->rename(nullptr, u"x"));
}

TEST_F(PatchBankEditorTest, SwitchingEditOffRevertsUnsavedChangesAndDisablesUndo) {
    GTreeEntry* a0 = child(child(topEntry(), u"First"), u"A0");
    enableEdit(true);
    viewer->setFocusEntry(a0, false, true, true);
    // The informer's update is delivered by hand. It makes the controller ask the bank for an
    // editor of the focused preset, which lastEditor then points to.
    editor->objectUpdated(editor->getInformer(), 1);
    TestPresetEditor* presetEditor = first->lastEditor;
    ASSERT_NE(presetEditor, nullptr);
    EXPECT_EQ(editor->getPresetEditor(), presetEditor);
    // Editing was switched on before this editor existed, so it has to take over the state when it
    // is made.
    EXPECT_TRUE(presetEditor->isEditEnabled());
    EXPECT_EQ(editor->getEditArea()->getFirstChild()->getHeight(),
              editor->getEditArea()->getHeight())
        << "the preset editor fills the edit area";

    // Reporting a modification is what makes "Undo" available; until then there is nothing to take
    // back.
    presetEditor->getModifiedValue()->setValueAndPerform(1);
    EXPECT_TRUE(editor->getUndoValue()->isEnabled());
    editor->getUndoValue()->setValueAndPerform(1);
    EXPECT_EQ(presetEditor->reverts, 1) << "Undo reverts";

    enableEdit(false);
    // Switching off reverts as well, so the count goes from 1 to 2.
    EXPECT_EQ(presetEditor->reverts, 2);
    EXPECT_EQ(presetEditor->getModifiedValue()->getValue(), 0);
    EXPECT_FALSE(editor->getUndoValue()->isEnabled());
    EXPECT_FALSE(presetEditor->isEditEnabled());
}
