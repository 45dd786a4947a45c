// The editing application's current action processor: an editor's own while
// it is active, else the default processor, else the global one; its class
// test, its menus, and what it leaves behind when it goes.
#include "edit/application/gapplication.h"

#include <gtest/gtest.h>

#include <functional>

#include "containers/iptr.h"

using namespace Kestrovan;

// Checks which action processor GApplication uses and how its menus and Edit commands follow that
// choice. This first test works on a bare GApplication; the later ones use the fixture's
// application, send it "CanInterpret" and "Interpret" messages, and read the titles and states of
// menu items. Several tests release a processor, a menu or the application while others still know
// of it, then run the update that would reach a stale pointer. The global processor and the
// command manager are shared by the process, so replaced processors and services are put back and
// registered commands removed.
TEST(GApplication, TheCurrentProcessorFallsBackToTheDefaultThenTheGlobalOne) {
    GApplication application;
    EXPECT_TRUE(application.isOfClass("GApplication", false));
    EXPECT_TRUE(application.isOfClass("UApplication", true));
    EXPECT_FALSE(application.isOfClass("UApplication", false));

    GActionProcessorBase* global = GActionProcessorBase::getGlobalProcessor();
    Held<GActionProcessor> globalOwn(new GActionProcessor);
    GActionProcessorBase::setGlobalProcessor(globalOwn.get());
    Held<GActionProcessor> editor(new GActionProcessor), fallback(new GActionProcessor);

    application.setCurrentActionProcessor(editor.get());
    EXPECT_EQ(application.getCurrentActionProcessor(), editor.get());
    application.setCurrentActionProcessor(nullptr);
    EXPECT_EQ(application.getCurrentActionProcessor(), globalOwn.get());

    application.setDefaultActionProcessor(fallback.get());
    EXPECT_EQ(application.getCurrentActionProcessor(), fallback.get())
        << "the default replaces the global one";
    application.setCurrentActionProcessor(editor.get());
    application.setCurrentActionProcessor(nullptr);
    EXPECT_EQ(application.getCurrentActionProcessor(), fallback.get());
    application.setDefaultActionProcessor(nullptr);
    EXPECT_EQ(application.getCurrentActionProcessor(), globalOwn.get());

    GActionProcessorBase::setGlobalProcessor(global);
}

// --- Menus and the Edit commands --------------------------------------------------

#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/preferences/gpreferencemanager.h"
#include "editingapplication.h"
#include "gui/app/uwindowmanager.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "support/fontconfigleaks.h"
#include "support/recordingactiontarget.h"

namespace {

using KestrovanTest::EditingApplicationFixture;

// Adds a menu bar that a test may create and an action model whose changes can be undone. The bar
// stays null in tests that need none.
class ApplicationMenus : public EditingApplicationFixture {
protected:
    void TearDown() override {
        // The test owns the bar it created, and it goes while the application still exists.
        if (bar)
            bar->dropReference();
        EditingApplicationFixture::TearDown();
    }
    std::vector<std::string> titles(UMenu* menu) {
        std::vector<std::string> out;
        for (int32 i = 0; i < menu->getItemCount(); i++)
            out.push_back(KestrovanTest::text8(String(menu->getItem(i)->getTitle())));
        return out;
    }
    // Sends an Edit command the way a menu would and returns the application's answer. With
    // canOnly it asks whether the command is possible, 1 or 0; otherwise it carries the command
    // out.
    int32 edit(const char* name, bool canOnly) {
        Held<GAction> action(new GAction("Edit", name));
        FMessage message(canOnly ? "CanInterpret" : "Interpret");
        message.setUnknown("Action", action.get());
        return application->handleMessage(message);
    }
    // Performs an action "Change" of one target of the model.
    bool performChange(GActionProcessorBase* processor) {
        Held<GAction> action(new GAction("Test", "Change"));
        Held<KestrovanTest::RecordingActionTarget> target(
            new KestrovanTest::RecordingActionTarget(model, "a"));
        action->addTarget(target.get(), true);
        // The title given here is what the menus show later, as in "Undo Change".
        return processor->performAction(action.get(), u"Change");
    }
    UMenuBar* bar = nullptr;
    KestrovanTest::ActionModel model;
};

TEST_F(ApplicationMenus, TheFileMenuGetsPreferencesAndKeyCommandsAndItemsTheirCommands) {
    bar = application->createMenuBar();
    ASSERT_NE(bar, nullptr);
    UMenu* file = application->getFileMenu();
    EXPECT_EQ(titles(file), (std::vector<std::string>{
                                "New", "Open...", "Close", "~-~", "Save", "Save As...", "Revert",
                                "~-~", "Preferences...", "Key Commands...", "~-~", "Quit"}));
    UMenuItem* save = file->findItemByTag(4);
    // The handler is checked for null here and for its class below, since the cast itself checks
    // nothing.
    ASSERT_NE(save->getHandler(), nullptr);
    auto* command = static_cast<GCommand*>(save->getHandler());
    EXPECT_TRUE(command->isOfClass("GCommand", true));
    EXPECT_EQ(std::string(command->getName().chars8()), "Save");
    EXPECT_EQ(save->getName(), "kSaveMenuItem");
    // Separators count as items: New is 0, the first separator 3, Save 4, the second separator 7
    // and Preferences 8.
    EXPECT_EQ(file->getItem(8)->getName(), "preferences item");
    EXPECT_EQ(application->getEditMenu()->findItemByTag(9)->getName(), "kRedoMenuItem");
}

TEST_F(ApplicationMenus, AnAttachedItemShowsItsCommandsFirstKeyUpperCaseAndHidesWhenUnimplemented) {
    GCommandManager* manager = GCommandManager::instance();
    manager->registerCommand("Test", "Shown");
    // Keys the command may already have are cleared, so the one added next is its first and the
    // one the item shows.
    manager->removeKeys("Test", "Shown");
    ASSERT_TRUE(manager->addKeyCommand("Test", "Shown", UKeyCode(u's', 0, UKeyCode::kCommand)));
    Held<UMenu> menu(new UMenu(u"Menu"));
    UMenuItem* item = menu->addCommandItem(u"Shown", 1);
    application->attachCommand(item, "Test", "Shown", nullptr);
    UKeyCode key;
    ASSERT_TRUE(item->getKey(key));
    // The key was registered as a small s and is shown as a capital.
    EXPECT_EQ(key.character, u'S');
    EXPECT_FALSE(item->isHidden());

    GCommand* hidden = manager->registerCommand("Test", "Hidden");
    // Set before the item is bound, so that binding is what hides it.
    hidden->setImplemented(false);
    UMenuItem* other = menu->addCommandItem(u"Hidden", 2);
    EXPECT_TRUE(UMenuCommandBinding::bind(other, "Test", "Hidden"));
    EXPECT_TRUE(other->isHidden());
    // The menu has items with tags 1 and 2 but none with 99, so there is nothing to connect and
    // the result is null.
    EXPECT_EQ(application->connectMenuItem(menu.get(), 99, "Test", "Shown"), nullptr);
    // The manager outlives the test, so both commands are taken out again.
    manager->removeCommand("Test", "Shown");
    manager->removeCommand("Test", "Hidden");
}

TEST_F(ApplicationMenus, UndoAndRedoFollowTheCurrentProcessor) {
    bar = application->createMenuBar();
    UMenu* editMenu = application->getEditMenu();
    UMenuItem* undo = editMenu->findItemByTag(8);
    UMenuItem* redo = editMenu->findItemByTag(9);
    // No current or default processor was set, so this is the global one.
    GActionProcessorBase* processor = application->getCurrentActionProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(edit("Undo", true), 0) << "nothing to undo";

    ASSERT_TRUE(performChange(processor));
    EXPECT_EQ(edit("Undo", true), 1);
    EXPECT_EQ(edit("Redo", true), 0);

    // The items are brought up to date by this call, which compares them with what the processor
    // can undo and redo.
    GApplication::updateUndoRedoItems(bar, processor);
    EXPECT_EQ(KestrovanTest::text8(String(undo->getTitle())), "Undo Change");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // Undoing moves the change from one side to the other: the Undo item falls back to its bare
    // title and is disabled, and Redo takes on the change's name.
    EXPECT_EQ(edit("Undo", false), 1);
    GApplication::updateUndoRedoItems(bar, processor);
    EXPECT_EQ(KestrovanTest::text8(String(undo->getTitle())), "Undo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(KestrovanTest::text8(String(redo->getTitle())), "Redo Change");

    // An item retitled by somebody else is left alone.
    redo->setTitle(u"Again");
    GApplication::updateUndoRedoItems(bar, processor);
    // There is still a change to redo, so an item that was not skipped would read "Redo Change"
    // again.
    EXPECT_EQ(KestrovanTest::text8(String(redo->getTitle())), "Again");
}

// An editor's processor that goes while it is the current one (or the
// default one) leaves the Edit commands and menus on the global processor,
// never on the freed one.
TEST_F(ApplicationMenus, AProcessorThatGoesLeavesTheEditMenusOnTheGlobalOne) {
    bar = application->createMenuBar();
    controller->installMenuBar(bar);
    GActionProcessorBase* global = application->getCurrentActionProcessor();
    ASSERT_EQ(global, GActionProcessorBase::getGlobalProcessor());
    // The same steps run once with the editor in the current slot and once in the default slot, as
    // either could keep a pointer to it.
    for (bool asDefault : {false, true}) {
        SCOPED_TRACE(asDefault ? "default" : "current");
        auto* editor = new GActionProcessor;
        // The change is made in the editor's own history while the global one stays empty. The
        // answer to "Undo" therefore tells which of the two is in use: 1 for the editor, 0 for the
        // global one.
        ASSERT_TRUE(performChange(editor));
        if (asDefault)
            application->setDefaultActionProcessor(editor);
        else
            application->setCurrentActionProcessor(editor);
        ASSERT_EQ(application->getCurrentActionProcessor(), editor);
        EXPECT_EQ(edit("Undo", true), 1);

        // Drops the last reference while the application still points to the editor; being set as
        // current or default did not keep it alive.
        editor->dropReference();
        EXPECT_EQ(application->getCurrentActionProcessor(), global);
        EXPECT_EQ(application->getDefaultActionProcessor(), global);
        // Clearing the current slot falls back through the default one, so a stale default would
        // come to light in the next check.
        application->setCurrentActionProcessor(nullptr);
        EXPECT_EQ(application->getCurrentActionProcessor(), global);
        EXPECT_EQ(edit("Undo", true), 0) << "the global processor has nothing to undo";
        application->updateEditMenus();
        EXPECT_FALSE(application->getEditMenu()->findItemByTag(8)->isEnabled());
    }
    // The controller lets go of the bar before TearDown releases it.
    controller->installMenuBar(nullptr);
}

// A menu that goes leaves the lists of menus that the application keeps:
// rebuilding the lists afterwards never reaches it.
TEST_F(ApplicationMenus, AMenuThatGoesLeavesTheListsOfMenusThatAreRebuilt) {
    GCommandManager* commands = GCommandManager::instance();
    // Switched on for the macro menu and off again at the end, because the command manager is
    // shared with other tests.
    commands->setMacrosEnabled(true);
    UWindowManager::initialize();
    UWindowManager* windows = UWindowManager::instance();
    // One row for each list: how to make a menu, count the list and rebuild it, so that the loop
    // can put the three through the same steps. The lambdas hold references to the locals above
    // and are valid only within this test.
    const struct {
        const char* list;
        std::function<UMenu*()> make;
        std::function<int32()> count;
        std::function<void()> rebuild;
    } lists[] = {
        {"recent documents", [&] { return application->createRecentDocumentsMenu(u"Recent"); },
         [&] { return int32(application->getRecentDocumentsMenus().size()); },
         [&] { application->updateRecentDocumentsMenus(nullptr); }},
        {"macros", [&] { return static_cast<UMenu*>(commands->createMacroMenu()); },
         [&] { return commands->getMacroMenus().getCount(); },
         [&] { commands->updateMacroMenus(); }},
        {"workspaces", [&] { return windows->createWorkspacesMenu(); },
         [&] { return windows->getWorkspaceMenus().getCount(); }, [&] { windows->updateMenus(); }},
    };
    for (const auto& each : lists) {
        SCOPED_TRACE(each.list);
        // The list need not start empty, so the checks compare with this count and not with 0 and
        // 1.
        const int32 before = each.count();
        UMenu* menu = each.make();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isOfClass(UMenu::kClassName, true));
        EXPECT_EQ(each.count(), before + 1);
        menu->dropReference();
        // Dropping the menu's last reference is enough to take it off the list; no separate call
        // removes it.
        EXPECT_EQ(each.count(), before);
        each.rebuild();
    }
    commands->setMacrosEnabled(false);
}

TEST_F(ApplicationMenus, KeyCommandsRunTheCommandManagersDialogAndPreferencesNeedAManager) {
    // Static, because the dialog runner below is a lambda without captures. It is set to 0
    // separately, since the initializer runs once even if the test is repeated in the same
    // process.
    static int opened = 0;
    opened = 0;
    // Both services are read first: the runner to be put back at the end, the loader to be passed
    // on unchanged when the runner is replaced.
    auto runner = GCommandManager::getKeyCommandsDialogRunner();
    auto loader = GCommandManager::getAlternateKeySetLoader();
    GCommandManager::setKeyCommandsServices([](GCommandManager&) { opened++; }, loader);
    Held<GAction> action(new GAction("File", "Key Commands"));
    FMessage message("Interpret");
    message.setUnknown("Action", action.get());
    // 1 means the message was handled, and the count shows that the replaced runner was called
    // once.
    EXPECT_EQ(application->handleMessage(message), 1);
    EXPECT_EQ(opened, 1);
    GCommandManager::setKeyCommandsServices(runner, loader);

    Held<GAction> preferences(new GAction("File", "Preferences"));
    FMessage can("CanInterpret");
    can.setUnknown("Action", preferences.get());
    // -1 differs from the 0 that "Undo" gives with an empty history: the command is not handled at
    // all, rather than just not possible now.
    EXPECT_EQ(application->handleMessage(can), -1) << "no preference manager";
}

// --- The end of the application ------------------------------------------------------

using ApplicationEnd = EditingApplicationFixture;

// A program's application takes the controller's idle messages and installs the
// preference manager; once it is gone, the next idle pass must not reach it
// (under AddressSanitizer a use after free) and the manager is released.
TEST_F(ApplicationEnd, LeavesTheIdleReceiversAndReleasesThePreferenceManager) {
    controller->addIdleReceiver(application);
    auto* manager = new GPreferenceManager;
    GPreferenceManager::setInstance(manager);
    manager->addReference();  // the test's own, to watch the application's go
    // One idle pass with the application alive, so that it is known to work as a receiver before
    // it goes.
    nextPass();

    application->dropReference();
    // Cleared so that TearDown does not release it a second time.
    application = nullptr;
    EXPECT_EQ(GPreferenceManager::instance(), nullptr);
    // The application's reference is gone and the test's own is left, so the manager can still be
    // read here.
    EXPECT_EQ(manager->getReferenceCount(), 1);
    manager->dropReference();
    // A receiver left in the controller's list would be called in this pass.
    nextPass();
}

}  // namespace
