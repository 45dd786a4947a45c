// The editor's context menus: the menu bar's entries the editor can carry
// out, one entry as "Menu - Entry", more as a submenu with the menu's
// title; "File" and hidden entries never; a separator only when the menu
// had items; flag 0x1 adds nothing but the active unit still gets the
// message; without a menu bar the registered commands by category.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "containers/iptr.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/controller/geditcontroller.h"
#include "editcontrollerdoubles.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/menus/umenuitem.h"
#include "gui/views/uwindow.h"
#include "support/editorapplicationdouble.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Each test offers a menu and a window to a GEditController in a "ContextMenu" message and reads
// the resulting entries back as strings. The fixture's menu bar and its single unit are matched so
// that each entry left out has one reason: its menu, its hidden flag or the unit's refusal. The
// log shows whether the unit heard the message as well.
typedef std::vector<std::string> Log;

// Answers "CanInterpret" for the actions it knows by name; logs the rest.
class AnsweringUnit : public LoggingUnit {
public:
    AnsweringUnit(Log& log, std::set<std::string> known) : LoggingUnit(log, "unit"), known(known) {}
    int32 handleMessage(FMessage& message) override {
        // These queries are answered before the logging base class sees them, so the log holds
        // only the other messages. The category plays no part, and a message without an action
        // gets 0.
        if (message.isMessage("CanInterpret")) {
            auto* action = static_cast<GAction*>(message.getObject("Action"));
            return action && known.count(action->getName().chars8()) ? 1 : 0;
        }
        return LoggingUnit::handleMessage(message);
    }
    std::set<std::string> known;
};

// An application whose windows have menu bars of their own (kind 1).
class WindowMenusApplication : public EditorApplicationDouble {
public:
    WindowMenusApplication() : EditorApplicationDouble(1) {}
};

std::string titleOf(UMenuItem* item) {
    // Narrows each char16 to a char, which is enough for the plain ASCII titles used here.
    std::u16string text(item->getTitle());
    return std::string(text.begin(), text.end());
}

// Flattens one level of submenus into a single string: a "Tools" submenu with two entries reads
// "Tools|Pen|Brush".
Log titlesOf(UMenu* menu) {
    Log titles;
    for (int32 i = 0; i < menu->getItemCount(); i++) {
        UMenuItem* item = menu->getItem(i);
        std::string title = titleOf(item);
        if (UMenu* sub = item->getSubMenu())
            for (int32 j = 0; j < sub->getItemCount(); j++) title += "|" + titleOf(sub->getItem(j));
        titles.push_back(title);
    }
    return titles;
}

struct EditContextMenuTest : ::testing::Test {
    void SetUp() override {
        bar = new UMenuBar;
        auto* file = new UMenu(u"File");
        // The unit knows this action, so only its place in the "File" menu keeps it out.
        file->insertCommandItem("File", "Save Things", u"Save Things", -1);
        auto* edits = new UMenu(u"Edit");
        edits->insertCommandItem("Edit", "Nudge", u"Nudge", -1);
        // The unit does not know this one, which leaves "Edit" with a single usable entry and so
        // the short form "Edit - Nudge".
        edits->insertCommandItem("Edit", "Cut Things", u"Cut Things", -1);
        auto* tools = new UMenu(u"Tools");
        tools->insertCommandItem("Tools", "Pen", u"Pen", -1);
        tools->insertCommandItem("Tools", "Brush", u"Brush", -1);
        UMenuItem* hidden = tools->insertCommandItem("Tools", "Eraser", u"Eraser", -1);
        // The unit would accept "Eraser" too; being hidden is the only reason it is missing from
        // the results.
        hidden->setHidden(true);
        bar->addMenu(file);
        bar->addMenu(edits);
        bar->addMenu(tools);
        window->setMenuBar(bar);
        unit = new AnsweringUnit(log, {"Save Things", "Nudge", "Pen", "Brush", "Eraser"});
        edit->addUnit(unit);
    }
    void TearDown() override {
        // The window lets go of the bar before either is released. This also runs after the test
        // that has already set the bar to null.
        window->setMenuBar(nullptr);
        bar->dropReference();
        window->dropReference();
    }
    // Menu and window are only lent to the message; the entries are added to the caller's own
    // menu.
    int32 offer(UMenu* menu) {
        FMessage message("ContextMenu");
        message.setObject("Menu", menu, FMessage::kBorrow);
        message.setObject("Window", window, FMessage::kBorrow);
        return edit->handleMessage(message);
    }

    // Declared first, so the application exists before the window and the controller are built and
    // outlives the controller.
    WindowMenusApplication application;
    Log log;
    UMenuBar* bar = nullptr;
    UWindow* window = new UWindow(URect(0, 0, 100, 100), "editor", 0);
    AnsweringUnit* unit = nullptr;
    Held<GEditController> edit{new GEditController};
};

TEST_F(EditContextMenuTest, TheEntriesTheEditorCanCarryOutAreCopied) {
    Held<UMenu> menu(new UMenu);
    // The unit answers 0, so the 1 is the controller's own.
    EXPECT_EQ(offer(menu.get()), 1);
    EXPECT_EQ(titlesOf(menu.get()), (Log{"Edit - Nudge", "Tools|Pen|Brush"}));
    EXPECT_EQ(log, (Log{"unit ContextMenu"}));
    // A copied entry carries its command.
    auto* copied = menu->getItem(0);
    // Without a handler the copy would be a bare title that fires nothing.
    ASSERT_NE(copied->getHandler(), nullptr);
    EXPECT_TRUE(copied->getHandler()->isOfClass(GCommand::kClassName, true));
}

TEST_F(EditContextMenuTest, ASeparatorComesFirstOnlyWhenTheMenuHadItems) {
    Held<UMenu> menu(new UMenu);
    menu->addCommandItem(u"Own");
    offer(menu.get());
    // "~-~" is the title under which the separator shows up here.
    EXPECT_EQ(titlesOf(menu.get()), (Log{"Own", "~-~", "Edit - Nudge", "Tools|Pen|Brush"}));
}

TEST_F(EditContextMenuTest, FlagOneAddsNothingButTheUnitStillHears) {
    edit->setFlags(GEditController::kNoContextMenuEntries);
    Held<UMenu> menu(new UMenu);
    EXPECT_EQ(offer(menu.get()), 1);
    EXPECT_EQ(menu->getItemCount(), 0);
    EXPECT_EQ(log, (Log{"unit ContextMenu"}));
    // The controller passes the active unit's -1 on to the caller instead of its own 1.
    unit->answer = -1;
    EXPECT_EQ(offer(menu.get()), -1) << "the unit drops the menu";
}

TEST_F(EditContextMenuTest, WithoutAMenuBarTheRegisteredCommandsServe) {
    window->setMenuBar(nullptr);
    GCommandManager* manager = GCommandManager::instance();
    ASSERT_NE(manager, nullptr);
    // Commands are grouped by category as menus were: "Edit" has one usable command and becomes a
    // single entry, while "Tools" has two and becomes a submenu.
    manager->registerCommand("Tools", "Pen", u"Pen");
    manager->registerCommand("Tools", "Brush", u"Brush");
    manager->registerCommand("Edit", "Nudge", u"Nudge");
    Held<UMenu> menu(new UMenu);
    offer(menu.get());
    Log titles = titlesOf(menu.get());
    // The registry is global and can hold commands from elsewhere, so the test searches for its
    // entries instead of comparing the whole list.
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Edit - Nudge"), titles.end());
    bool toolsMenu = false;
    // Both names must appear in the same title, in either order, which shows that they share one
    // submenu.
    for (const std::string& title : titles)
        toolsMenu |=
            title.find("|Pen") != std::string::npos && title.find("|Brush") != std::string::npos;
    EXPECT_TRUE(toolsMenu);
    for (const std::string& title : titles)
        EXPECT_EQ(title.find("Save Things"), std::string::npos) << "never File";
}

}  // namespace
