// The command tree and the macro tree over a command manager: their shape
// and titles, the columns, the Keys cell, the Store marks with and without
// a modifier key, and renaming a macro in place.
#include "edit/keycommands/gcommandinformer.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "edit/trees/gtreeiterator.h"
#include "gui/core/ucontroller.h"
#include "gui/lists/ucolumnlist.h"
#include "keycommandsfixture.h"
#include "support/recordingdrawport.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Runs the two informers over plain trees of the fixture's manager, without a dialog or a viewer,
// so that clicks and drawing are called directly.
class CommandInformerTest : public KeyCommandsFixture {
protected:
    void SetUp() override {
        KeyCommandsFixture::SetUp();
        // Unsorted, so that the informer's order shows.
        commandTree = new GTree(nullptr, &manager, 0);
        commands = new GCommandInformer(commandTree, 3);
        macroTree = new GTree(nullptr, &manager, 0);
        macros = new GMacroCommandInformer(macroTree, 2, nullptr);
        // The entries must exist before a test can look them up by their object.
        commandTree->loadAllChildren();
        macroTree->loadAllChildren();
    }
    void TearDown() override {
        // The modifier keys are static state. Option, set by the click test, would otherwise
        // change clicks in later tests.
        UController::setKeyModifiers(0);
        // Each informer is released before the tree it was made over, and both trees before the
        // base class empties the manager they show.
        commands->dropReference();
        commandTree->dropReference();
        macros->dropReference();
        macroTree->dropReference();
        KeyCommandsFixture::TearDown();
    }
    // The titles of the tree in walk order, one level deeper per "  ".
    static std::vector<std::string> outline(GTree* tree) {
        std::vector<std::string> lines;
        GTreeIterator walk(tree, GTreeIterator::kAll);
        // The depth gives the indentation: the root at 0 has none, a category at 1 has two blanks
        // and a command at 2 has four.
        while (GTreeEntry* entry = walk.next())
            lines.push_back(std::string(size_t(2 * entry->getDepth()), ' ') +
                            utf8(tree->getEntryTitle(entry)));
        return lines;
    }
    GTreeEntry* entryOf(GTree* tree, CmObject* data) { return tree->findEntryByData(data); }
    // Collects titles in walk order, not in the order of the clicks. The root is included, and its
    // title is empty.
    std::vector<std::string> marked() {
        std::vector<std::string> names;
        GTreeIterator walk(commandTree, GTreeIterator::kAll);
        while (GTreeEntry* entry = walk.next())
            if (entry->hasFlag(GCommandInformer::kMarked))
                names.push_back(utf8(commandTree->getEntryTitle(entry)));
        return names;
    }

    GTree* commandTree = nullptr;
    GCommandInformer* commands = nullptr;
    GTree* macroTree = nullptr;
    GMacroCommandInformer* macros = nullptr;
};

TEST_F(CommandInformerTest, TreesListCategoriesInTheManagersOrderAndMacrosWithTheirSteps) {
    // The categories and commands stand in the order of their registration, with Macro last. This
    // root has no title, while the macro tree's root is "Macros".
    EXPECT_EQ(outline(commandTree),
              (std::vector<std::string>{"", "  File", "    Save", "    Open", "  Edit", "    Copy",
                                        "    Undo", "    Paste Special", "  View", "    Zoom In",
                                        "  Macro", "    Twice"}));
    // A step's title is its category and its own title, joined by " - ". Both steps are the same
    // command and still get an entry each.
    EXPECT_EQ(outline(macroTree), (std::vector<std::string>{"Macros", "  Twice", "    Edit - Copy",
                                                            "    Edit - Copy"}));

    // A step that is itself a macro is not expanded and, as the informer
    // sees the object alone, titled as a macro; a step whose category the
    // manager lacks has its own title only.
    GMacroCommand* outer = manager.createMacro("Outer", u"Outer");
    outer->appendCommand(manager.findCommand("Macro", "Twice"));
    // A command on the stack whose category is not registered with the manager, so there is no
    // category title to put in front.
    GCommand loose("Gone", "Away", u"Away");
    outer->appendCommand(&loose);
    // The macro was added after the tree was loaded; the refresh from the root makes it appear,
    // and the new entries are then loaded in turn.
    macros->refreshObject(macroTree->getRoot(), true, true);
    macroTree->loadAllChildren();
    EXPECT_EQ(outline(macroTree),
              (std::vector<std::string>{"Macros", "  Twice", "    Edit - Copy", "    Edit - Copy",
                                        "  Outer", "    Twice", "    Away"}));
    // The macro lives on in the manager while the loose command ends with this test, so the steps
    // are taken out before that.
    outer->removeAllSteps();
}

TEST_F(CommandInformerTest, ColumnsKeepTheirPlacesAndStoreComesOnlyWhenShown) {
    Held<UColumnList> list(new UColumnList(UColumnList::kMove | UColumnList::kSize));
    // A tree informer sets up columns for the last argument 0 and refuses 1.
    EXPECT_FALSE(commands->setupColumns(nullptr, list.get(), 1));
    commands->setFlags(commands->getFlags() | GCommandInformer::kStoreHidden);
    ASSERT_TRUE(commands->setupColumns(nullptr, list.get(), 0));
    // The list was made with both flags. The informer takes the moving of columns away, since its
    // cells are told apart by their index, and leaves resizing.
    EXPECT_FALSE(list->hasFlag(UColumnList::kMove));
    EXPECT_TRUE(list->hasFlag(UColumnList::kSize));
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->getColumnAt(0)->getWidth(), 150);
    EXPECT_EQ(list->getColumnAt(1)->getWidth(), 120);
    EXPECT_EQ(list->getColumnAt(1)->getMinWidth(), 50);
    commands->setFlags(commands->getFlags() & ~GCommandInformer::kStoreHidden);
    ASSERT_TRUE(commands->setupColumns(nullptr, list.get(), 0));
    ASSERT_EQ(list->getCount(), 3) << "the list is emptied first";
    EXPECT_EQ(list->getColumnAt(2)->getMinWidth(), 20);

    // The same list is used again: the three columns of the command tree give way to the single
    // one of the macro tree.
    ASSERT_TRUE(macros->setupColumns(nullptr, list.get(), 0));
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_EQ(list->getColumnAt(0)->getWidth(), 150);
    // The least width equals the width, so this column can grow but not shrink.
    EXPECT_EQ(list->getColumnAt(0)->getMinWidth(), 150);
}

TEST_F(CommandInformerTest, TheKeysCellJoinsTheDisplayTextsAndLeavesOtherColumnsToTheViewer) {
    // Save already has its key from the fixture, so the cell has two texts to join.
    manager.addKeyCommand("File", "Save", UKeyCode(0, 44, 0));
    GCommand* save = manager.findCommand("File", "Save");
    String command, f5;
    // The expected text comes from the key codes' own display form, so the test holds for whatever
    // names the platform gives the keys.
    UKeyCode(u'S', 0, kCmd).toString(command, true);
    UKeyCode(0, 44, 0).toString(f5, true);
    EXPECT_EQ(utf8(GCommandInformer::keysText(&manager, save)), utf8(command) + "; " + utf8(f5));

    RecordingDrawPort port(nullptr);
    URect cell(0, 0, 120, 16);
    EXPECT_TRUE(commands->drawCell(entryOf(commandTree, save), port, cell, 1, 0));
    // The text starts 3 pixels into the cell.
    std::string expected = "text " + utf8(command) + "; " + utf8(f5) + " 3,0,120,16";
    bool drewKeys = false;
    // Compares the start of each recorded line only; whatever the port writes after the rectangle
    // does not matter.
    for (const std::string& line : port.take()) drewKeys = drewKeys || line.rfind(expected, 0) == 0;
    EXPECT_TRUE(drewKeys) << expected;

    GCommand* paste = manager.findCommand("Edit", "Paste Special");
    EXPECT_TRUE(commands->drawCell(entryOf(commandTree, paste), port, cell, 1, 0));
    // This relies on the earlier take() having emptied the record, as the text drawn for Save
    // would show up here otherwise. The call itself still returns true: an empty Keys cell is
    // handled too.
    for (const std::string& line : port.take())
        EXPECT_NE(line.rfind("text ", 0), 0u) << "no keys, no text: " << line;
    EXPECT_EQ(utf8(GCommandInformer::keysText(&manager, paste)), "");
    EXPECT_FALSE(
        commands->drawCell(entryOf(commandTree, manager.findCategory("File")), port, cell, 1, 0));
    // False hands the cell to the viewer: a category's Keys cell and the title column of a
    // command. The Store cell in column 2 is drawn by the informer.
    EXPECT_FALSE(commands->drawCell(entryOf(commandTree, save), port, cell, 0, 0));
    EXPECT_TRUE(commands->drawCell(entryOf(commandTree, save), port, cell, 2, 0));
}

TEST_F(CommandInformerTest, StoreClicksMarkAnEntryWithItsCommandsOrWithAModifierTheWholeTree) {
    GTreeEntry* file = entryOf(commandTree, manager.findCategory("File"));
    GTreeEntry* copy = entryOf(commandTree, manager.findCommand("Edit", "Copy"));
    URect cell;
    // A click outside the Store column is not handled and changes no mark.
    EXPECT_FALSE(commands->onEntryClick(file, cell, 1, nullptr, 0));
    EXPECT_TRUE(marked().empty());

    // Marking a category marks its commands with it, so one click gives three entries.
    EXPECT_TRUE(commands->onEntryClick(file, cell, 2, nullptr, 0));
    EXPECT_EQ(marked(), (std::vector<std::string>{"File", "Save", "Open"}));
    EXPECT_TRUE(commands->onEntryClick(copy, cell, 2, nullptr, 0));
    EXPECT_EQ(marked(), (std::vector<std::string>{"File", "Save", "Open", "Copy"}));
    // The category was marked, so this click clears it and its commands. Copy belongs to Edit and
    // keeps its mark.
    EXPECT_TRUE(commands->onEntryClick(file, cell, 2, nullptr, 0));
    EXPECT_EQ(marked(), (std::vector<std::string>{"Copy"}));

    // With Option held, the clicked entry's new state goes to the whole tree. File is unmarked, so
    // everything becomes marked: the root, four categories and seven commands make 12.
    UController::setKeyModifiers(UKeyCode::kOption);
    EXPECT_TRUE(commands->onEntryClick(file, cell, 2, nullptr, 0));
    EXPECT_EQ(marked().size(), 12u) << "every entry, the root too";
    // Copy is marked at this point, so the same kind of click now clears the whole tree.
    EXPECT_TRUE(commands->onEntryClick(copy, cell, 2, nullptr, 0));
    EXPECT_TRUE(marked().empty());
}

TEST_F(CommandInformerTest, RenamingAMacroInPlaceChangesTitleAndNameButNotASteps) {
    GMacroCommand* twice = static_cast<GMacroCommand*>(manager.findCommand("Macro", "Twice"));
    GTreeEntry* macroEntry = entryOf(macroTree, twice);
    ASSERT_NE(macroEntry, nullptr);
    EXPECT_TRUE(macros->canRename(twice));
    EXPECT_FALSE(macros->canRename(manager.findCommand("Edit", "Copy")));
    // The first child is a step, that is, the command Copy itself. Renaming it would change the
    // command outside the macro as well, so it is refused.
    EXPECT_FALSE(macros->rename(macroEntry->getFirstChild(), u"Nope"));
    EXPECT_EQ(utf8(manager.findCommand("Edit", "Copy")->getTitle()), "Copy");

    EXPECT_TRUE(macros->rename(macroEntry, u"Copy Twice"));
    EXPECT_EQ(utf8(twice->getTitle()), "Copy Twice");
    EXPECT_STREQ(twice->getName().chars8(), "Copy Twice");
    // The lookup by the new name finds the same object: the macro is renamed in place and not
    // replaced by another.
    EXPECT_EQ(manager.findCommand("Macro", "Copy Twice"), twice);
}

}  // namespace
