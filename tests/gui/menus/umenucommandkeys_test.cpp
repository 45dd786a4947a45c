// The keys in force on the command entries of the menu bars, submenus
// included, and the "Macros" menu filled with the macros and their keys.
#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gmacrocommand.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/virtualkeys.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Folds "no key" into 0, so an entry without a key can be compared with 0u directly.
uint32 shown(UMenuItem* entry) {
    UKeyCode key;
    return entry->getKey(key) ? key.toInt() : 0;
}

}  // namespace

TEST(CommandMenuKeys, EveryBarShowsTheFirstKeyOfEachCommand) {
    GCommandManager* manager = GCommandManager::instance();
    // Both keys are registered with lower-case letters, while the entries are expected to show
    // upper-case ones.
    GCommand* copy = manager->registerCommandWithKey("Edit", "Copy", UKeyCode(u'c', 0, kCmd));
    GCommand* paste = manager->registerCommandWithKey("Edit", "Paste", UKeyCode(u'v', 0, kCmd));

    auto* bar = new UMenuBar;
    auto* edit = new UMenu(u"Edit");
    UMenuItem* copyEntry = edit->addCommandItem(u"Copy", 0, copy);
    // The Paste entry sits one submenu below the bar, so the update reaches it only by descending
    // into nested menus.
    auto* more = new UMenu(u"More");
    UMenuItem* pasteEntry = more->addCommandItem(u"Paste", 0, paste);
    UMenuItem* plain = more->addCommandItem(u"Plain", 0, nullptr);
    edit->addItem(more);
    bar->addMenu(edit);
    auto* window = new UWindow;
    window->setMenuBar(bar);
    UDesktop::instance()->addWindow(window);

    // Paste loses its binding while its entry is given a key by hand. The update has to clear that
    // stale key, not just skip commands without a binding.
    manager->removeKeys("Edit", "Paste");
    pasteEntry->setKey(UKeyCode(u'V', 0, kCmd));
    manager->updateAllMenuKeys();
    EXPECT_EQ(shown(copyEntry), UKeyCode(u'C', 0, kCmd).toInt()) << "upper-case letter";
    EXPECT_EQ(shown(pasteEntry), 0u) << "no binding left: no key";
    EXPECT_EQ(shown(plain), 0u);

    // The key comes straight from the argument here, as Paste has no binding left at this point.
    manager->updateMenuKeys(paste, UKeyCode(u'p', 0, kCmd | UKeyCode::kShift));
    EXPECT_EQ(shown(pasteEntry), UKeyCode(u'P', 0, kCmd | UKeyCode::kShift).toInt());
    EXPECT_EQ(shown(copyEntry), UKeyCode(u'C', 0, kCmd).toInt()) << "other commands stay";

    // The manager and the desktop are shared instances, so the window, the category and the keys
    // are taken out again before the next test.
    UDesktop::instance()->forgetWindow(window);
    window->setMenuBar(nullptr);
    window->dropReference();
    bar->dropReference();
    manager->removeCategory("Edit");
    manager->removeKeys("Edit", "Copy");
}

TEST(CommandMenuKeys, TheMacrosMenuListsTheMacrosWithTheirKeys) {
    GCommandManager* manager = GCommandManager::instance();
    EXPECT_EQ(manager->createMacroMenu(), nullptr) << "macros are off";
    manager->setMacrosEnabled(true);
    // The holder takes over the reference that createMacroMenu returns.
    Held<CmObject> made(manager->createMacroMenu());
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfClass(UMenu::kClassName, true));
    auto* menu = static_cast<UMenu*>(made.get());
    EXPECT_EQ(std::u16string(menu->getTitle()), u"Macros");
    EXPECT_EQ(menu->countItems(), 0);

    // The macros are created after the menu, which has to follow the manager by itself: two
    // creations give two entries, one removal leaves one.
    manager->createMacro("Tidy", u"Tidy Up");
    manager->createMacroWithKey("Twice", UKeyCode(u'w', 0, kCmd));
    ASSERT_EQ(menu->countItems(), 2);
    EXPECT_EQ(std::u16string(menu->getItem(0)->getTitle()), u"Tidy Up");
    EXPECT_EQ(menu->getItem(0)->getHandler(), manager->findCommand("Macro", "Tidy"));
    EXPECT_EQ(shown(menu->getItem(1)), UKeyCode(u'W', 0, kCmd).toInt());
    manager->removeCommand("Macro", "Tidy");
    ASSERT_EQ(menu->countItems(), 1);

    // The manager must let go of the menu while it still exists; the holder drops it at the end of
    // the test.
    manager->removeMacroMenu(menu);
    manager->removeCategory("Macro");
    manager->removeKeys("Macro", "Twice");
    manager->setMacrosEnabled(false);
}
