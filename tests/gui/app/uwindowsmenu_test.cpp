// The Windows menu of a menu bar: its fixed entries, the workspaces of an
// initialised window manager, the window entries in the flat and the tree
// form with their limit and overflow list, the separator before them, and
// the window commands.
#include "gui/app/uwindowsmenu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "containers/iptr.h"
#include "edit/commands/gaction.h"
#include "gui/app/controllerfixture.h"
#include "gui/app/uwindowmanager.h"
#include "gui/core/uapplication.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/nativepaths.h"
#include "support/windowfactorydouble.h"

using namespace Kestrovan;

namespace {

// A window that answers the close request as told and, when it closes,
// leaves the bar's list as the window layer makes it do.
class ListedWindow : public UWindow {
public:
    ListedWindow(const char* title, UMenuBar* bar)
        : UWindow(URect(0, 0, 100, 100), title, kMinimize | kSizable | kMaximize), bar(bar) {}
    bool requestClose() override {
        asked++;
        if (refuse)
            return false;
        bar->removeWindowEntry(this);
        return true;
    }
    using UWindow::setWindowState;
    void setWindowState(int32 newState) override {
        states.push_back(newState);
        UWindow::setWindowState(newState);
    }
    std::vector<int32> states;  // the states set, in turn
    UMenuBar* bar;
    bool refuse = false;
    int asked = 0;
};

// The process's application while it lives, of the kind given (1: the
// application's bar lists the windows flat).
class KindApplication : public UApplication {
public:
    explicit KindApplication(int32 kind) : UApplication(kind), previous(getApplication()) {
        setApplication(this);
    }
    ~KindApplication() override { setApplication(previous); }

private:
    UApplication* previous;
};

class WindowsMenuTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // Without a window manager the menu has no "Workspaces" entry (the
        // device library makes one as it loads).
        UWindowManager::releaseInstance();
        bar = new UMenuBar;
        ASSERT_TRUE(bar->addWindowsMenu());
        ASSERT_TRUE(bar->addWindowsMenu()) << "a second call builds nothing";
        ASSERT_EQ(bar->countMenus(), 1);
        menu = static_cast<UWindowsMenu*>(bar->getWindowsMenu());
    }
    void TearDown() override {
        bar->dropReference();
        for (ListedWindow* window : windows) window->dropReference();
        ControllerFixture::TearDown();
    }
    ListedWindow* window(const char* title, UWindow* parent = nullptr) {
        auto* made = new ListedWindow(title, bar);
        windows.push_back(made);
        if (parent)
            parent->addChildWindow(made);
        return made;
    }
    std::vector<std::string> titles(int32 from) {
        std::vector<std::string> out;
        for (int32 i = from; i < menu->getItemCount(); i++)
            out.push_back(KestrovanTest::text8(String(menu->getItem(i)->getTitle())));
        return out;
    }
    int32 send(const char* id, int32 tag) {
        FMessage message(id);
        message.setInt("Tag", tag);
        return bar->handleMessage(message);
    }
    int32 interpret(const char* name, bool canOnly) {
        Held<GAction> action(new GAction("Windows", name));
        FMessage message(canOnly ? "CanInterpret" : "Interpret");
        message.setUnknown("Action", action.get());
        return bar->handleMessage(message);
    }
    UMenuBar* bar = nullptr;
    UWindowsMenu* menu = nullptr;
    std::vector<ListedWindow*> windows;
};

TEST_F(WindowsMenuTest, TheFixedEntriesComeFirstAndWindowsFollowASeparator) {
    EXPECT_EQ(titles(0),
              (std::vector<std::string>{"Minimize", "Zoom", "~-~", "Close All", "Minimize All",
                                        "Restore All", "~-~", "Windows..."}));
    EXPECT_EQ(menu->getFixedCount(), 8);
    EXPECT_EQ(menu->getItem(0)->getItemTag(), UWindowsMenu::kMinimizeTag);
    EXPECT_EQ(send("MenuCanSelect", UWindowsMenu::kBrowserTag), 1) << "even without windows";

    ListedWindow* only = window("Only");
    bar->addWindowEntry(only);
    EXPECT_EQ(titles(8), (std::vector<std::string>{"~-~", "Only"}));
    only->setTitle(u"Renamed");
    bar->updateWindowEntry(only);
    EXPECT_EQ(titles(9), (std::vector<std::string>{"Renamed"}));
    CmArray collected;
    collected.setOwnership(0);
    EXPECT_TRUE(bar->collectWindows(collected));
    EXPECT_EQ(collected.getCount(), 1);

    bar->removeWindowEntry(only);
    EXPECT_EQ(menu->getItemCount(), 8) << "the separator goes with the last window";
}

// Whether a new bar's Windows menu holds the "Workspaces" submenu.
bool offersWorkspaces() {
    Held<UMenuBar> bar(new UMenuBar);
    bar->addWindowsMenu();
    for (UMenuItem* entry : bar->getWindowsMenu()->getItemArray())
        if (entry->getSubMenu() && KestrovanTest::text8(String(entry->getTitle())) == "Workspaces")
            return true;
    return false;
}

// In a process of its own, where nothing has initialised the window manager
// yet: a registered window factory makes the manager, the application then
// initialises it.
[[noreturn]] void offerWorkspacesBeforeAndAfterInitialising() {
    Held<KestrovanTest::TestWindowFactory> factory(new KestrovanTest::TestWindowFactory("Panel"));
    const bool made = UWindowManager::peekInstance() != nullptr;
    const bool before = offersWorkspaces();
    UWindowManager::initialize();
    const bool after = offersWorkspaces();
    std::fprintf(stderr, "manager %d; before %d; after %d;\n", made, before, after);
    std::exit(0);
}

TEST_F(WindowsMenuTest, WorkspacesAreOfferedOnlyOnceTheWindowManagerIsInitialised) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(offerWorkspacesBeforeAndAfterInitialising(), ::testing::ExitedWithCode(0),
                "manager 1; before 0; after 1;");
}

// A component's window that attaches itself to the desktop is listed in the
// application's Windows menu, and leaves it with the desktop's list.
TEST_F(WindowsMenuTest, AWindowAttachedToTheDesktopIsListedInTheApplicationsMenu) {
    controller->installMenuBar(bar);
    ListedWindow* component = window("Component");
    component->asIWindow()->attachToDesktop();
    CmArray listed;
    listed.setOwnership(0);
    EXPECT_TRUE(bar->collectWindows(listed));
    ASSERT_EQ(listed.getCount(), 1);
    EXPECT_EQ(listed.at(0), static_cast<CmObject*>(component));
    EXPECT_EQ(menu->getItemCount(), 8 + 2) << "a separator and the window's entry";
    EXPECT_EQ(titles(8), (std::vector<std::string>{"~-~", "Component"}))
        << "a window whose parent is the desktop is on the first level";
    UDesktop::instance()->removeChildWindow(component);
    EXPECT_EQ(menu->getItemCount(), 8);
    controller->installMenuBar(nullptr);
}

TEST_F(WindowsMenuTest, TenWindowsAreListedFlatAndTheRestWaitInTurn) {
    KindApplication application(1);
    std::vector<ListedWindow*> made;
    for (int i = 0; i < 12; i++) {
        made.push_back(window(("W" + std::to_string(i)).c_str()));
        bar->addWindowEntry(made.back());
    }
    EXPECT_EQ(menu->getItemCount(), 8 + 1 + 10);
    ASSERT_EQ(menu->getOverflow().size(), 2u);
    EXPECT_EQ(menu->getOverflow()[0], made[10]);

    bar->removeWindowEntry(made[11]);  // waiting: the menu stays as it is
    EXPECT_EQ(menu->getItemCount(), 19);
    EXPECT_EQ(menu->getOverflow().size(), 1u);

    bar->removeWindowEntry(made[3]);
    EXPECT_EQ(titles(18), (std::vector<std::string>{"W10"}));
    EXPECT_TRUE(menu->getOverflow().empty());
}

TEST_F(WindowsMenuTest, TheTreeFormListsAChildBelowItsParentAndItsListedDescendants) {
    ListedWindow* top = window("Top");
    ListedWindow* other = window("Other");
    bar->addWindowEntry(top);
    bar->addWindowEntry(other);
    ListedWindow* child = window("Child", top);
    bar->addWindowEntry(child);
    ListedWindow* grandchild = window("Grandchild", child);
    bar->addWindowEntry(grandchild);
    ListedWindow* second = window("Second", top);
    bar->addWindowEntry(second);
    EXPECT_EQ(titles(9),
              (std::vector<std::string>{"Top", "  Child", "    Grandchild", "  Second", "Other"}));

    // A window of the desktop is on the first level, and so are its
    // children's parents: the desktop is no level.
    ListedWindow* attached = window("Attached", UDesktop::instance());
    bar->addWindowEntry(attached);
    ListedWindow* below = window("Below", attached);
    bar->addWindowEntry(below);
    attached->setTitle(u"Retitled");
    bar->updateWindowEntry(attached);
    EXPECT_EQ(titles(14), (std::vector<std::string>{"Retitled", "  Below"}));
    UDesktop::instance()->removeChildWindow(attached);
}

TEST_F(WindowsMenuTest, CloseAllPassesAWindowThatRefuses) {
    ListedWindow* first = window("First");
    ListedWindow* stubborn = window("Stubborn");
    ListedWindow* last = window("Last");
    for (ListedWindow* each : {first, stubborn, last}) bar->addWindowEntry(each);
    stubborn->refuse = true;
    EXPECT_EQ(interpret("Close All", false), 1);
    EXPECT_EQ(first->asked, 1);
    EXPECT_EQ(stubborn->asked, 1);
    EXPECT_EQ(last->asked, 1);
    EXPECT_EQ(titles(9), (std::vector<std::string>{"Stubborn"}));
}

TEST_F(WindowsMenuTest, MinimizeAllAndRestoreAllReachWaitingWindowsToo) {
    std::vector<ListedWindow*> made;
    KindApplication application(1);
    for (int i = 0; i < 11; i++) {
        made.push_back(window("W"));
        bar->addWindowEntry(made.back());
    }
    // The menu entry un-maximises a window before it minimises it; the
    // command only minimises.
    made[0]->setMaximized(true);
    made[0]->states.clear();
    EXPECT_EQ(send("MenuSelect", UWindowsMenu::kMinimizeAllTag), 1);
    for (ListedWindow* each : made) EXPECT_TRUE(each->isMinimized());
    EXPECT_EQ(made[0]->states, (std::vector<int32>{UWindow::kNormal, UWindow::kMinimized}));
    EXPECT_EQ(interpret("Restore All", false), 1);
    for (ListedWindow* each : made) EXPECT_FALSE(each->isMinimized());
    made[0]->setMaximized(true);
    made[0]->states.clear();
    EXPECT_EQ(interpret("Minimize All", false), 1);
    for (ListedWindow* each : made) EXPECT_TRUE(each->isMinimized());
    EXPECT_EQ(made[0]->states, (std::vector<int32>{UWindow::kMinimized}));
    EXPECT_EQ(interpret("Restore All", false), 1);

    EXPECT_EQ(interpret("Unknown", true), 0);
    Held<GAction> foreign(new GAction("Edit", "Undo"));
    FMessage message("CanInterpret");
    message.setUnknown("Action", foreign.get());
    EXPECT_EQ(bar->handleMessage(message), 0);
    FMessage none("Interpret");
    EXPECT_EQ(bar->handleMessage(none), -1);
}

TEST(WindowsMenuWithoutMenu, ABarWithoutAWindowsMenuAnswersNotApplicable) {
    Held<UMenuBar> bar(new UMenuBar);
    FMessage select("MenuSelect");
    select.setInt("Tag", UWindowsMenu::kCloseAllTag);
    EXPECT_EQ(bar->handleMessage(select), -1);
    UWindow* window = new UWindow(URect(0, 0, 10, 10));
    bar->addWindowEntry(window);
    CmArray collected;
    EXPECT_FALSE(bar->collectWindows(collected));
    window->dropReference();
}

}  // namespace
