// The editing application's current action processor: an editor's own while
// it is active, else the default processor, else the global one; its class
// test, its menus, and what it leaves behind when it goes.
#include "edit/application/gapplication.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"

using namespace Kestrovan;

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
#include "gui/menus/umenubar.h"
#include "support/fontconfigleaks.h"
#include "support/recordingactiontarget.h"

namespace {

using KestrovanTest::EditingApplicationFixture;

class ApplicationMenus : public EditingApplicationFixture {
protected:
    void TearDown() override {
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
    int32 edit(const char* name, bool canOnly) {
        Held<GAction> action(new GAction("Edit", name));
        FMessage message(canOnly ? "CanInterpret" : "Interpret");
        message.setUnknown("Action", action.get());
        return application->handleMessage(message);
    }
    UMenuBar* bar = nullptr;
};

TEST_F(ApplicationMenus, TheFileMenuGetsPreferencesAndKeyCommandsAndItemsTheirCommands) {
    bar = application->createMenuBar();
    ASSERT_NE(bar, nullptr);
    UMenu* file = application->getFileMenu();
    EXPECT_EQ(titles(file), (std::vector<std::string>{
                                "New", "Open...", "Close", "~-~", "Save", "Save As...", "Revert",
                                "~-~", "Preferences...", "Key Commands...", "~-~", "Quit"}));
    UMenuItem* save = file->findItemByTag(4);
    ASSERT_NE(save->getHandler(), nullptr);
    auto* command = static_cast<GCommand*>(save->getHandler());
    EXPECT_TRUE(command->isOfClass("GCommand", true));
    EXPECT_EQ(std::string(command->getName().chars8()), "Save");
    EXPECT_EQ(save->getName(), "kSaveMenuItem");
    EXPECT_EQ(file->getItem(8)->getName(), "preferences item");
    EXPECT_EQ(application->getEditMenu()->findItemByTag(9)->getName(), "kRedoMenuItem");
}

TEST_F(ApplicationMenus, AnAttachedItemShowsItsCommandsFirstKeyUpperCaseAndHidesWhenUnimplemented) {
    GCommandManager* manager = GCommandManager::instance();
    manager->registerCommand("Test", "Shown");
    manager->removeKeys("Test", "Shown");
    ASSERT_TRUE(manager->addKeyCommand("Test", "Shown", UKeyCode(u's', 0, UKeyCode::kCommand)));
    Held<UMenu> menu(new UMenu(u"Menu"));
    UMenuItem* item = menu->addCommandItem(u"Shown", 1);
    application->attachCommand(item, "Test", "Shown", nullptr);
    UKeyCode key;
    ASSERT_TRUE(item->getKey(key));
    EXPECT_EQ(key.character, u'S');
    EXPECT_FALSE(item->isHidden());

    GCommand* hidden = manager->registerCommand("Test", "Hidden");
    hidden->setImplemented(false);
    UMenuItem* other = menu->addCommandItem(u"Hidden", 2);
    EXPECT_TRUE(UMenuCommandBinding::bind(other, "Test", "Hidden"));
    EXPECT_TRUE(other->isHidden());
    EXPECT_EQ(application->connectMenuItem(menu.get(), 99, "Test", "Shown"), nullptr);
    manager->removeCommand("Test", "Shown");
    manager->removeCommand("Test", "Hidden");
}

TEST_F(ApplicationMenus, UndoAndRedoFollowTheCurrentProcessor) {
    bar = application->createMenuBar();
    UMenu* editMenu = application->getEditMenu();
    UMenuItem* undo = editMenu->findItemByTag(8);
    UMenuItem* redo = editMenu->findItemByTag(9);
    GActionProcessorBase* processor = application->getCurrentActionProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(edit("Undo", true), 0) << "nothing to undo";

    KestrovanTest::ActionModel model;
    Held<GAction> action(new GAction("Test", "Change"));
    Held<KestrovanTest::RecordingActionTarget> target(
        new KestrovanTest::RecordingActionTarget(model, "a"));
    action->addTarget(target.get(), true);
    ASSERT_TRUE(processor->performAction(action.get(), u"Change"));
    EXPECT_EQ(edit("Undo", true), 1);
    EXPECT_EQ(edit("Redo", true), 0);

    GApplication::updateUndoRedoItems(bar, processor);
    EXPECT_EQ(KestrovanTest::text8(String(undo->getTitle())), "Undo Change");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    EXPECT_EQ(edit("Undo", false), 1);
    GApplication::updateUndoRedoItems(bar, processor);
    EXPECT_EQ(KestrovanTest::text8(String(undo->getTitle())), "Undo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(KestrovanTest::text8(String(redo->getTitle())), "Redo Change");

    // An item retitled by somebody else is left alone.
    redo->setTitle(u"Again");
    GApplication::updateUndoRedoItems(bar, processor);
    EXPECT_EQ(KestrovanTest::text8(String(redo->getTitle())), "Again");
}

TEST_F(ApplicationMenus, KeyCommandsRunTheCommandManagersDialogAndPreferencesNeedAManager) {
    static int opened = 0;
    opened = 0;
    auto runner = GCommandManager::getKeyCommandsDialogRunner();
    auto loader = GCommandManager::getAlternateKeySetLoader();
    GCommandManager::setKeyCommandsServices([](GCommandManager&) { opened++; }, loader);
    Held<GAction> action(new GAction("File", "Key Commands"));
    FMessage message("Interpret");
    message.setUnknown("Action", action.get());
    EXPECT_EQ(application->handleMessage(message), 1);
    EXPECT_EQ(opened, 1);
    GCommandManager::setKeyCommandsServices(runner, loader);

    Held<GAction> preferences(new GAction("File", "Preferences"));
    FMessage can("CanInterpret");
    can.setUnknown("Action", preferences.get());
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
    nextPass();

    application->dropReference();
    application = nullptr;
    EXPECT_EQ(GPreferenceManager::instance(), nullptr);
    EXPECT_EQ(manager->getReferenceCount(), 1);
    manager->dropReference();
    nextPass();
}

}  // namespace
