// Macro editing in the Key Commands dialog: one new empty macro at a time,
// adding the selected command after a step or at a macro's end, the
// refusals, deleting steps and macros, and the Store column shown and
// hidden with its marks kept.
#include <gtest/gtest.h>

#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gtreeview.h"
#include "gui/lists/ucolumnlist.h"
#include "keycommandsfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The tests start from the fixture's macro "Twice", whose two steps are both the command Copy, and
// drive the dialog through its button values.
class KeyCommandsMacrosTest : public KeyCommandsFixture {
protected:
    // The class is checked before the cast. The result is null both for a missing command and for
    // one that is no macro.
    GMacroCommand* macro(const char* name) {
        GCommand* found = manager.findCommand("Macro", name);
        return found && found->isOfClass(GMacroCommand::kClassName, true)
                   ? static_cast<GMacroCommand*>(found)
                   : nullptr;
    }
    // A null macro gives an empty list, the same as a macro without steps. Where the difference
    // matters, a test must check the macro itself as well.
    static std::vector<std::string> steps(GMacroCommand* macro) {
        std::vector<std::string> names;
        for (int32 i = 0; macro && i < macro->countCommands(); i++)
            names.emplace_back(macro->getCommand(i)->getName().chars8());
        return names;
    }
    // Selects the entry of the macro tree: the macro, or its step.
    static void selectInMacroTree(GCommandEditController& controller, CmObject* data,
                                  int32 step = -1) {
        GTree* tree = controller.getMacroInformer()->getTree();
        tree->loadAllChildren();
        GTreeEntry* entry = tree->findEntryByData(data);
        ASSERT_NE(entry, nullptr);
        // A step is reached by its place and not by its command, because one command may be
        // several steps: in "Twice", Copy is both 0 and 1. With -1 the macro's own entry is kept.
        if (step >= 0)
            entry = entry->getChildAt(step);
        // A failed ASSERT leaves this helper only, not the test that called it; the test goes on
        // with the old selection.
        ASSERT_NE(entry, nullptr);
        controller.getMacroViewer()->setFocusEntry(entry, false, true, true);
    }
};

TEST_F(KeyCommandsMacrosTest, NewMacroMakesOneEmptyMacroAtATimeAndDeletingItDropsItsKeys) {
    run([&](GCommandEditController& controller, UWindow*) {
        press(controller, "showMacros");
        press(controller, "newMacro");
        GMacroCommand* made = macro("New Command");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(utf8(made->getTitle()), "New Command");
        EXPECT_TRUE(controller.isModified());
        EXPECT_EQ(controller.getMacroInformer()->getTree()->findEntryByData(made) != nullptr, true);
        // The value goes back to 0 between two presses of the same button, here and in the tests
        // below.
        press(controller, "newMacro", 0);
        press(controller, "newMacro");
        // The two are "Twice" and "New Command". The second press adds nothing as long as the new
        // macro has no steps.
        EXPECT_EQ(manager.findCategory("Macro")->countCommands(), 2) << "still empty: no second";

        // The macro gets a key of its own so that the lookup after the deletion can show that the
        // key went too.
        manager.addKeyCommand("Macro", "New Command", UKeyCode(0, 44, 0));
        selectInMacroTree(controller, made);
        press(controller, "deleteMacro");
        EXPECT_EQ(macro("New Command"), nullptr);
        EXPECT_EQ(manager.findKeyCommand(UKeyCode(0, 44, 0)), nullptr) << "its keys go with it";
        // Only "Twice" is left under the root of the macro tree.
        EXPECT_EQ(controller.getMacroInformer()->getTree()->getRoot()->getChildren()->getCount(),
                  1);
    });
}

TEST_F(KeyCommandsMacrosTest, AddingInsertsAfterTheSelectedStepOrAppendsAndRefusesWhatItMust) {
    run([&](GCommandEditController& controller, UWindow*) {
        GMacroCommand* twice = macro("Twice");
        ASSERT_TRUE(controller.selectCommand("File", "Save"));
        // With step 0 selected the new command goes to place 1, so Copy, Copy becomes Copy, Save,
        // Copy.
        selectInMacroTree(controller, twice, 0);
        press(controller, "addToMacro");
        EXPECT_EQ(steps(twice), (std::vector<std::string>{"Copy", "Save", "Copy"}));
        GTreeEntry* selected = controller.getMacroViewer()->getFocusEntry();
        ASSERT_NE(selected, nullptr);
        // The selection moves on to the inserted step, so a further command would go in behind it.
        EXPECT_EQ(selected->getData(), manager.findCommand("File", "Save")) << "the new step";

        selectInMacroTree(controller, twice);
        GTree* tree = controller.getMacroInformer()->getTree();
        // The macro itself is now selected, and collapsed on purpose: the command is appended at
        // the end, and the entry must be opened again to show it.
        tree->setExpanded(tree->findEntryByData(twice), false);
        ASSERT_TRUE(controller.selectCommand("File", "Open"));
        press(controller, "addToMacro", 0);
        press(controller, "addToMacro");
        EXPECT_EQ(steps(twice), (std::vector<std::string>{"Copy", "Save", "Copy", "Open"}));
        EXPECT_TRUE(tree->findEntryByData(twice)->hasFlag(GTreeEntry::kExpanded));

        // Undo is refused with the alert; a macro into itself does nothing.
        ASSERT_TRUE(controller.selectCommand("Edit", "Undo"));
        press(controller, "addToMacro", 0);
        press(controller, "addToMacro");
        ASSERT_EQ(alerts().size(), 1u);
        // The recorded form is the text and two button titles with bars between them. The two bars
        // at the end mean that the alert names neither button.
        EXPECT_EQ(alerts()[0], u"This command is not allowed to be used in a macro!||");
        ASSERT_TRUE(controller.selectCommand("Macro", "Twice"));
        press(controller, "addToMacro", 0);
        press(controller, "addToMacro");
        // The count is still the one alert from Undo: adding the macro to itself is refused
        // without a message.
        EXPECT_EQ(steps(twice).size(), 4u);
        EXPECT_EQ(alerts().size(), 1u);
    });
}

TEST_F(KeyCommandsMacrosTest, DeletingTheOnlyStepSelectsTheMacro) {
    // Made before the dialog runs, so that its trees are built with this macro in them.
    GMacroCommand* single = manager.createMacro("Single", u"Single");
    single->appendCommand(manager.findCommand("File", "Open"));
    run([&](GCommandEditController& controller, UWindow*) {
        selectInMacroTree(controller, single, 0);
        // The same button serves both cases: with a step selected it removes the step, with a
        // macro selected the macro.
        press(controller, "deleteMacro");
        EXPECT_TRUE(steps(single).empty());
        EXPECT_NE(macro("Single"), nullptr) << "only the step goes";
        CmIterator* walk = controller.getMacroViewer()->newSelectedEntriesIterator();
        ASSERT_NE(walk, nullptr);
        CmObject* first = walk->done() ? nullptr : walk->next();
        // The caller owns the iterator. It is deleted before the next ASSERT, which could
        // otherwise leave the test without freeing it.
        delete walk;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(static_cast<GTreeEntry*>(first)->getData(), single);
    });
}

TEST_F(KeyCommandsMacrosTest, TheStoreColumnComesAndGoesWithItsMarksKept) {
    run([&](GCommandEditController& controller, UWindow*) {
        GCommandInformer* informer = controller.getCommandInformer();
        GTreeViewerBase* viewer = controller.getCommandViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_FALSE(informer->isStoreShown());
        // The command and its keys take the two columns; Store is the third.
        EXPECT_EQ(viewer->getColumnList()->getCount(), 2);

        press(controller, "storageFilter", 1);
        EXPECT_TRUE(informer->isStoreShown());
        EXPECT_EQ(viewer->getColumnList()->getCount(), 3);
        // Both of these style bits come with the Store column and are gone again once it is
        // hidden.
        EXPECT_EQ(viewer->getStyle() & 0xC0, 0xC0u);
        GTree* tree = informer->getTree();
        tree->loadAllChildren();
        GTreeEntry* open = tree->findEntryByData(manager.findCommand("File", "Open"));
        ASSERT_NE(open, nullptr);
        // The click goes straight to the informer, so an empty cell rectangle is enough.
        informer->onEntryClick(open, URect(), GCommandInformer::kStoreColumn, viewer, 0);
        EXPECT_TRUE(open->hasFlag(GCommandInformer::kMarked));

        press(controller, "storageFilter", 0);
        // The entry is looked up afresh after the column returns, so the test does not rely on the
        // old pointer outliving the change.
        open = nullptr;
        EXPECT_FALSE(informer->isStoreShown());
        EXPECT_EQ(viewer->getColumnList()->getCount(), 2);
        EXPECT_EQ(viewer->getStyle() & 0xC0, 0u);
        press(controller, "storageFilter", 1);
        open = tree->findEntryByData(manager.findCommand("File", "Open"));
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(open->hasFlag(GCommandInformer::kMarked)) << "marks stay while hidden";
    });
}

}  // namespace
