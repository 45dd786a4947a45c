// Macros: a sequence fired as one undo group titled with the macro, stopping
// at a refusal, silent under a modal dialog; the "Macro" category, the
// macros of the key-command file, the menus; and the sequences kept free of
// removed commands and of steps that lead back to their own macro.
#include "edit/commands/gmacrocommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/commands/gactionnode.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/commands/gcommandmanager.h"
#include "support/recordingactiontarget.h"
#include "support/recordingwindows.h"
#include "support/virtualkeys.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Performs every "Interpret" of the named commands as an undoable edit of the
// object named after the command, recording the "KeyCommand" it came with;
// "Refuse" answers -1.
class EditingHandler : public CmObject {
public:
    // The handler keeps references, so the model and the processor must outlive it; the fixture
    // declares them before it for that reason.
    EditingHandler(ActionModel& model, GActionProcessor& processor)
        : model(model), processor(processor) {}
    int32 handleMessage(FMessage& message) override {
        auto* action = static_cast<GAction*>(message.getObject("Action"));
        // Commands of other categories get 0. Macros therefore pass through here unhandled, and
        // only their "Edit" steps are acted on.
        if (!action || action->getCategory().compareFrom(0, ConstString("Edit")) != 0)
            return 0;
        std::string name = action->getName().chars8();
        // This comes before the message is looked at, so "Refuse" turns down the question
        // "CanInterpret" as well as the firing.
        if (name == "Refuse")
            return -1;
        // Only the real firing removes the macro; being asked must not change anything. The edit
        // below is still performed after the removal.
        if (name == "RemoveTidy" && message.isMessage("Interpret"))
            GCommandManager::instance()->removeCommand("Macro", "Tidy");
        // The question is answered before anything is recorded, so keys and the model's log show
        // real firings alone.
        if (message.isMessage("CanInterpret"))
            return 1;
        keys.push_back(action->getInt64("KeyCommand"));
        auto* target = new RecordingActionTarget(model, name);
        GActionProcessor::performTarget(target, nullptr, &processor);
        // Drops the reference held since new; from here on the target lives only as long as
        // something else holds it.
        target->dropReference();
        return 1;
    }
    std::vector<int64> keys;

private:
    ActionModel& model;
    GActionProcessor& processor;
};

class MacroCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Macros are switched on first, because creating one returns null while they are off. The
        // manager is shared, so what is set up here has to be undone in TearDown.
        manager->setMacrosEnabled(true);
        manager->addCommandHandler(&handler);
        copy = manager->registerCommand("Edit", "Copy");
        paste = manager->registerCommand("Edit", "Paste");
        refuse = manager->registerCommand("Edit", "Refuse");
    }
    void TearDown() override {
        // The handler is a member of the fixture and dies with it while the manager lives on, so
        // it has to be taken out of the manager here.
        manager->removeCommandHandler(&handler);
        manager->removeCategory("Macro");
        manager->removeCategory("Edit");
        // Bindings are kept by category and name, apart from the commands, so they are cleared by
        // name after the categories are gone. Otherwise a macro of the same name in a later test
        // could find them.
        for (const char* name : {"Tidy", "Twice", "Outer", "Inner"})
            manager->removeKeys("Macro", name);
        manager->setMacrosEnabled(false);
    }

    GCommandManager* manager = GCommandManager::instance();
    ActionModel model;
    GActionProcessor processor;
    EditingHandler handler{model, processor};
    GCommand* copy = nullptr;
    GCommand* paste = nullptr;
    GCommand* refuse = nullptr;
};

}  // namespace

TEST_F(MacroCommands, AKeyFiresTheSequenceAsOneUndoStepTitledWithTheMacro) {
    GCommand* made = manager->createMacroWithKey("Tidy", UKeyCode(u't', 0, kCmd));
    ASSERT_NE(made, nullptr);
    // createMacroWithKey returns a plain GCommand, and it can be an ordinary command if one
    // already has that name, so the class is checked before the cast.
    ASSERT_TRUE(made->isOfClass(GMacroCommand::kClassName, true));
    auto* tidy = static_cast<GMacroCommand*>(made);
    tidy->appendCommand(copy);
    tidy->appendCommand(paste);

    EXPECT_TRUE(manager->fireKeyCommand(UKeyCode(u't', 0, kCmd)));
    // Both steps are told the key that fired the macro, although neither Copy nor Paste is bound
    // to it.
    int64 key = UKeyCode(u't', 0, kCmd).toInt();
    EXPECT_EQ(handler.keys, (std::vector<int64>{key, key}));
    EXPECT_EQ(model.log, (std::vector<std::string>{"do Copy", "do Paste"}));
    GAction* undo = processor.getUndoAction();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(std::u16string(undo->getTitle().chars16()), u"Tidy");
    // The two edits hang under one group node, so the root has one child and a single undo takes
    // back both.
    EXPECT_EQ(processor.getRootNode()->countChildren(), 1) << "one entry in the history";
    EXPECT_TRUE(processor.undo());
    EXPECT_EQ(model.applied["Copy"] + model.applied["Paste"], 0) << "both undone at once";
}

TEST_F(MacroCommands, ARefusedStepStopsTheMacroAndTheGroupStillCloses) {
    GMacroCommand* macro = manager->createMacro("Tidy", nullptr);
    ASSERT_NE(macro, nullptr);
    macro->appendCommand(copy);
    macro->appendCommand(refuse);
    macro->appendCommand(paste);
    // Copy is performed, Refuse answers -1 and Paste is never reached. The result is still 1
    // because the closed group holds an edit.
    EXPECT_EQ(macro->fire(0), 1) << "the group recorded the first step";
    EXPECT_EQ(model.log, std::vector<std::string>{"do Copy"});
    EXPECT_EQ(std::u16string(processor.getUndoAction()->getTitle().chars16()), u"Tidy");

    // This macro is never registered, and its single step refuses, so no edit is recorded and the
    // -1 comes through as the result. Its empty title is filled in from the name along the way.
    GMacroCommand untitled;
    untitled.setName("Nameless");
    untitled.appendCommand(refuse);
    EXPECT_EQ(untitled.fire(0), -1) << "nothing recorded: the last step's answer";
    EXPECT_EQ(std::u16string(untitled.getTitle().chars16()), u"Nameless")
        << "the name becomes the title";

    EXPECT_EQ(GMacroCommand().fire(0), 0) << "an empty macro never fires";
    EXPECT_FALSE(GMacroCommand().canFire(nullptr));
    // Only the first step is asked. Copy says 1, so the macro can fire even though its second step
    // will refuse.
    EXPECT_TRUE(macro->canFire(nullptr)) << "what the first step answers";
}

TEST_F(MacroCommands, NothingFiresWhileAModalDialogIsOpen) {
    GMacroCommand* macro = manager->createMacro("Tidy", nullptr);
    macro->appendCommand(copy);
    RecordingWindows windows;
    // The dialog would accept a command with its answer of 1. The empty log shows that it is not
    // even asked.
    windows.add(GCommandManager::kModalDialog, "modal")->answer = 1;
    EXPECT_EQ(macro->fire(0), 0);
    EXPECT_TRUE(windows.log.empty());
    EXPECT_TRUE(model.log.empty());
}

TEST_F(MacroCommands, RegistryRulesForMacros) {
    manager->setMacrosEnabled(false);
    EXPECT_EQ(manager->createMacro("Tidy", nullptr), nullptr);
    EXPECT_EQ(manager->createMacroWithKey("Tidy", UKeyCode(u't', 0, kCmd)), nullptr);
    EXPECT_EQ(manager->createMacroMenu(), nullptr);
    manager->setMacrosEnabled(true);

    // An ordinary command already holds this name. createMacro then returns null, while
    // createMacroWithKey returns that command and gives it the key as a default.
    GCommand* plain = manager->registerCommand("Macro", "Plain");
    EXPECT_EQ(manager->createMacro("Plain", nullptr), nullptr) << "an ordinary command";
    EXPECT_EQ(manager->createMacroWithKey("Plain", UKeyCode(u'p', 0, kCmd)), plain);
    EXPECT_EQ(plain->countDefaultKeys(), 1);
    EXPECT_TRUE(manager->hasKeyCommand("Macro", "Plain"));
    GMacroCommand* tidy = manager->createMacro("Tidy", u"Tidy Up");
    // Asking for an existing macro returns the same object instead of making a second one.
    EXPECT_EQ(manager->createMacro("Tidy", nullptr), tidy);

    EXPECT_FALSE(GMacroCommand::isAllowedInMacro("Edit", "Undo"));
    EXPECT_FALSE(GMacroCommand::isAllowedInMacro("Edit", "Redo"));
    EXPECT_TRUE(GMacroCommand::isAllowedInMacro("Edit", "Copy"));
    // Cut is not registered yet; adding it as a step registers it with the manager too. An empty
    // category, tried below, gives null.
    GCommand* cut = tidy->addCommand("Edit", "Cut", u"Cut");
    EXPECT_NE(cut, nullptr);
    EXPECT_EQ(cut, manager->findCommand("Edit", "Cut")) << "registered for the macro";
    EXPECT_EQ(tidy->addCommand("", "Cut", nullptr), nullptr);
    EXPECT_TRUE(tidy->insertCommand(copy, 0));
    // The macro has two steps at this point, Copy and Cut, so position 5 is out of range and the
    // sequence stays as it is.
    EXPECT_FALSE(tidy->insertCommand(copy, 5));
    EXPECT_TRUE(tidy->removeCommandByName("Edit", "Cut"));
    EXPECT_EQ(tidy->countCommands(), 1);
    manager->removeCommand("Macro", "Plain");
}

TEST_F(MacroCommands, RemovedCommandsLeaveEverySequence) {
    GMacroCommand* tidy = manager->createMacro("Tidy", nullptr);
    GMacroCommand* twice = manager->createMacro("Twice", nullptr);
    tidy->appendCommand(copy);
    tidy->appendCommand(paste);
    tidy->appendCommand(copy);
    twice->appendCommand(tidy);
    twice->appendCommand(copy);

    // Tidy holds Copy twice and loses both, which leaves Paste. Twice also loses its own Copy and
    // keeps Tidy as its one step.
    manager->removeCommand("Edit", "Copy");
    EXPECT_EQ(tidy->countCommands(), 1);
    EXPECT_EQ(tidy->getCommand(0), paste);
    ASSERT_EQ(twice->countCommands(), 1);
    manager->removeCommand("Macro", "Tidy");
    EXPECT_EQ(twice->countCommands(), 0) << "a removed macro leaves the others too";
    manager->removeCategory("Edit");
    // The category's commands are gone, so the fixture's pointers are cleared to keep them from
    // being used again.
    copy = paste = refuse = nullptr;
    EXPECT_EQ(twice->fire(0), 0);
}

TEST_F(MacroCommands, AMacroThatOneOfItsStepsRemovesFinishesSafely) {
    GMacroCommand* tidy = manager->createMacro("Tidy", nullptr);
    tidy->appendCommand(copy);
    tidy->appendCommand(manager->registerCommand("Edit", "RemoveTidy"));
    tidy->appendCommand(paste);
    // The second step removes the macro while it is still running. The pointer must not be used
    // after this call, so the later checks go through the manager and the log.
    EXPECT_EQ(tidy->fire(0), 1);
    EXPECT_EQ(manager->findCommand("Macro", "Tidy"), nullptr);
    EXPECT_EQ(model.log, (std::vector<std::string>{"do Copy", "do RemoveTidy"}))
        << "the removed macro's sequence is empty: Paste is not reached";
}

TEST_F(MacroCommands, StepsThatLeadBackToTheirMacroAreRefused) {
    GMacroCommand* outer = manager->createMacro("Outer", nullptr);
    GMacroCommand* inner = manager->createMacro("Inner", nullptr);
    EXPECT_FALSE(outer->appendCommand(outer)) << "itself";
    EXPECT_TRUE(outer->appendCommand(inner));
    // Outer already contains Inner, so adding Outer to Inner would make firing run in circles. The
    // search has to follow the steps of nested macros, not just compare the two commands.
    EXPECT_FALSE(inner->appendCommand(outer)) << "through another macro";
    EXPECT_TRUE(inner->appendCommand(copy));
    EXPECT_TRUE(outer->appendCommand(inner)) << "twice the same macro is no loop";
    EXPECT_EQ(outer->fire(0), 1);
    // Outer runs Inner twice and Inner runs Copy once, which makes two edits.
    EXPECT_EQ(model.log, (std::vector<std::string>{"do Copy", "do Copy"}));
}

TEST_F(MacroCommands, TheFileCarriesMacrosAndDropsRefusedSteps) {
    auto step = [](const char* category, const char* name) {
        FAttributes* item = FAttributes::newTree();
        item->setString8("Category", category, true);
        item->setString8("Name", name, true);
        return item;
    };
    Held<FAttributes> tree(FAttributes::newTree());
    FAttributes* tidy = FAttributes::newTree();
    tidy->setString8("Name", "Tidy", true);
    // Of these six steps just Copy and Paste survive. Undo is not allowed in macros, Missing is
    // not registered, Tidy would contain itself, and Twice comes later in the file and does not
    // exist yet.
    for (auto [category, name] :
         {std::pair{"Edit", "Copy"}, std::pair{"Edit", "Undo"}, std::pair{"Edit", "Missing"},
          std::pair{"Macro", "Tidy"}, std::pair{"Macro", "Twice"}, std::pair{"Edit", "Paste"}})
        tidy->appendSubAttributes("Commands", step(category, name));
    tree->appendSubAttributes("Macros", tidy);
    FAttributes* twice = FAttributes::newTree();
    twice->setString8("Name", "Twice", true);
    // The other direction works: Tidy is loaded before Twice, so this step finds its macro.
    twice->appendSubAttributes("Commands", step("Macro", "Tidy"));
    tree->appendSubAttributes("Macros", twice);

    GMacroCommand* old = manager->createMacro("Tidy", nullptr);
    ASSERT_NE(old, nullptr);
    GMacroCommand* holder = manager->createMacro("Holder", nullptr);
    holder->appendCommand(old);
    // The load puts a new Tidy in place of the old one and takes the old one out of Holder. The
    // pointer old must not be used after this line.
    manager->loadAttributes(*tree);
    EXPECT_EQ(holder->countCommands(), 0) << "the replaced macro left the others";
    // Holder would otherwise be written as a third macro and upset the count of two below.
    manager->removeCommand("Macro", "Holder");

    auto* loaded = static_cast<GMacroCommand*>(manager->findCommand("Macro", "Tidy"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->countCommands(), 2) << "Undo, missing, itself and later macros dropped";
    EXPECT_EQ(loaded->getCommand(0), copy);
    EXPECT_EQ(loaded->getCommand(1), paste);
    auto* second = static_cast<GMacroCommand*>(manager->findCommand("Macro", "Twice"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->countCommands(), 1);

    // What is written reads back the same.
    Held<FAttributes> written(FAttributes::newTree());
    manager->saveAttributes(*written);
    EXPECT_EQ(written->getListCount("Macros"), 2);
    // With the macros gone, what is found after the second load can only come from the written
    // tree. The pointers loaded and second are stale from here on.
    manager->removeCategory("Macro");
    manager->loadAttributes(*written);
    auto* again = static_cast<GMacroCommand*>(manager->findCommand("Macro", "Tidy"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->countCommands(), 2);
}

TEST_F(MacroCommands, MacroMenusFollowTheMacros) {
    struct Menu : CmObject {
        std::vector<std::string> items;
    };
    // The first function makes a menu and the second fills it again from the manager. The refill
    // is not told what changed, so it clears the items and lists the macros anew.
    GCommandManager::setMacroMenuServices(
        [](const char16*) -> CmObject* { return new Menu; },
        [](GCommandManager& m, CmObject* object) {
            auto* menu = static_cast<Menu*>(object);
            menu->items.clear();
            // When there is no "Macro" category the menu simply stays empty.
            if (GCommandCategory* macros = m.findCategory("Macro"))
                for (int32 i = 0; i < macros->countCommands(); i++)
                    menu->items.push_back(macros->getCommand(i)->getName().chars8());
        });
    Held<CmObject> menu(manager->createMacroMenu());
    ASSERT_NE(menu, nullptr);
    manager->createMacro("Tidy", nullptr);
    manager->createMacroWithKey("Twice", UKeyCode(u'w', 0, kCmd));
    // Nobody refreshes the menu by hand: creating a macro by either call, and removing one, each
    // update its items.
    EXPECT_EQ(static_cast<Menu*>(menu.get())->items, (std::vector<std::string>{"Tidy", "Twice"}));
    manager->removeCommand("Macro", "Tidy");
    EXPECT_EQ(static_cast<Menu*>(menu.get())->items, std::vector<std::string>{"Twice"});
    // The menu is taken out of the manager before Held lets go of it. The services are static, so
    // they are reset as well, or they would carry over into later tests.
    manager->removeMacroMenu(menu.get());
    GCommandManager::setMacroMenuServices(nullptr, nullptr);
}
