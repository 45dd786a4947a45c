// The window manager with test factories over recording windows: capturing
// and applying layouts (scaling, order, maximisation, closing, reuse of a
// restored window), the factory list, layouts and workspaces, a new
// document's workspaces, the "Window Layouts" file, the commands and the
// workspaces menu.
#include "gui/app/uwindowmanager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/app/unewlayoutdialog.h"
#include "gui/app/windowlayoutfixture.h"
#include "gui/controls/utextedit.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "containers/fattributes.h"
#include "gui/views/udesktop.h"
#include "storage/fxmlarchive.h"
#include "support/freshprocess.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A Windows menu as far as the window manager looks for one.
class WindowsMenuDouble : public UMenu {
public:
    WindowsMenuDouble() : UMenu(u"Window") {}
    // Answers to the class name "UWindowsMenu" without being that class. A null name fails the
    // first test and is left to UMenu.
    bool isOfClass(const char* name, bool bases) const override {
        return (name && std::string(name) == "UWindowsMenu") || UMenu::isOfClass(name, bases);
    }
};

// Adds shortcuts to the layout fixture, whose manager, desktop, factories, open and order the
// tests use. Factories have to be registered before a capture, since a window that none of them
// recognises is left out.
class WindowManagerTest : public WindowLayoutFixture {
protected:
    // A captured layout of the open windows (one reference for the test).
    UWindowLayout* captured() {
        auto* layout = new UWindowLayout;
        // Called on the layout directly and not through the manager, so no screen size is
        // recorded; tests that scale set one themselves.
        layout->capture(nullptr);
        return layout;
    }
    int32 sendInterpret(const char* category, const char* name) {
        // The Held keeps the action alive until the manager has answered the message that carries
        // it.
        Held<GAction> action(new GAction(category, name));
        FMessage message("Interpret");
        message.setObject("Action", action.get(), 0);
        return manager->handleMessage(message);
    }
    // Three global layouts named G1..G3 with IDs 1..3.
    void addGlobalLayouts(int32 count = 3) {
        for (int32 i = 1; i <= count; i++) {
            auto* layout = new UWindowLayout;
            String name;
            name.format8("G%d", i);
            layout->setName(name);
            layout->setID(i);
            // A layout without this flag refuses to be applied, even when it is merely empty.
            layout->setFlag(UWindowLayout::kCaptured, true);
            manager->getGlobalLayouts().append(layout);
        }
    }
    static std::string titleOf(UMenuItem* item) {
        String text(item ? item->getTitle() : u"");
        text.narrow(0);
        // The pointer is checked because building a std::string from null is undefined.
        return text.chars8() ? text.chars8() : "";
    }
};

}  // namespace

TEST_F(WindowManagerTest, CaptureTakesPanelsThenDocumentsFrontFirstAndApplyRestoresThatOrder) {
    factory("A");
    factory("B");
    factory("D", UWindow::kDocumentWindow);
    open("D", UWindow::kDocumentWindow, URect(300, 300, 600, 500));
    open("X", UWindow::kPanel, URect(0, 0, 100, 100));  // no factory
    open("B", UWindow::kPanel, URect(20, 20, 220, 120));
    open("A", UWindow::kPanel, URect(10, 10, 210, 110));
    // A newly opened window comes to the front, so the list is the reverse of the order of
    // opening.
    EXPECT_EQ(order(), "A B X D");

    Held<UWindowLayout> layout(captured());
    ASSERT_TRUE(layout->isCaptured());
    // X is missing because no factory recognises it.
    ASSERT_EQ(layout->countStates(), 3);
    EXPECT_EQ(layout->getZOrder(), (std::vector<int32>{0, 1, 2}));
    EXPECT_EQ(layout->getScreenWidth(), 0);  // the manager was not capturing

    // The windows are made anew; the old ones go, the one without factory
    // stays; D comes to front first, then B, then A.
    ASSERT_TRUE(layout->apply(nullptr));
    // X is what remains after closing. Bringing the entries to front from the last to the first
    // gives D X, then B D X, then A B D X.
    EXPECT_EQ(order(), "A B D X");
    for (TestWindowFactory* made : factories) EXPECT_EQ(made->created, 1) << made->id;
    // If this flag stayed set, later calls of apply would be refused as coming from inside a
    // restore.
    EXPECT_FALSE(desktop->getWindowState() & UDesktop::kRestoringLayout);
    URect frame;
    String id;
    ASSERT_TRUE(layout->getStateFrame(2, frame, id));
    EXPECT_TRUE(frame.isEqual(Rect(300, 300, 600, 500)));
    EXPECT_TRUE(factories[2]->made[0]->getFrame().isEqual(Rect(300, 300, 600, 500)));
}

TEST_F(WindowManagerTest, ChildrenAreCapturedAfterTheirParentsAndFirstRegisteredFactoryWins) {
    TestWindowFactory* first = factory("P");
    TestWindowFactory* second = factory("Q");
    second->recognises = "P";  // recognises the same windows, registered later
    LayoutWindow* parent = open("P", UWindow::kPanel, URect(50, 50, 150, 150));
    LayoutWindow* child = open("P", UWindow::kPanel, URect(0, 0, 100, 100));
    // The child was opened later and lies in front, so the capture has to depart from the
    // desktop's order to put the parent first.
    parent->addChildWindow(child);
    Held<UWindowLayout> layout(captured());
    ASSERT_EQ(layout->countStates(), 2);
    EXPECT_EQ(first->saves, 2);
    EXPECT_EQ(second->saves, 0);
    URect frame;
    String id;
    layout->getStateFrame(0, frame, id);
    EXPECT_EQ(frame.left, 50);  // the parent, although behind its child
    // The z-order keeps the desktop's order: the child was in front.
    EXPECT_EQ(layout->getZOrder(), (std::vector<int32>{1, 0}));

    // A factory without ID captures nothing; none at all gives an empty
    // captured layout.
    first->hasID = false;
    // The second factory would recognise these windows too, but it is not asked: the first match
    // decides, even when it then has no ID to store.
    Held<UWindowLayout> none(captured());
    EXPECT_TRUE(none->isCaptured());
    EXPECT_EQ(none->countStates(), 0);
    EXPECT_TRUE(none->getZOrder().empty());
}

TEST_F(WindowManagerTest, ApplyingScalesToASmallerScreenOnly) {
    factory("D", UWindow::kDocumentWindow);
    open("D", UWindow::kDocumentWindow, URect(100, 200, 400, 400));
    Held<UWindowLayout> layout(captured());
    // Set by hand because the capture left it at 0, which would switch scaling off.
    layout->setScreenSize(1024, 768);
    // For 800 by 600 both factors are 0.78125: left 100 becomes 78, top 200 becomes 156, width 300
    // becomes 234 and height 200 becomes 156, fractions cut off. In the last row the screen is
    // narrower but taller, and both factors still apply, so the top grows to 266.
    struct Case {
        int32 width, height;
        double fx, fy;
    } const cases[] = {{1280, 1024, 1, 1},
                       {800, 600, 800.0 / 1024, 600.0 / 768},
                       {800, 1024, 800.0 / 1024, 1024.0 / 768}};
    for (const Case& c : cases) {
        desktop->setDesktopFrame(0, 0, c.width, c.height);
        ASSERT_TRUE(layout->apply(nullptr));
        // Each apply makes the window anew, so the newest one made is the one to measure.
        UWindow* window = factories[0]->made.back();
        const Rect& f = window->getFrame();
        EXPECT_EQ(f.left, int32(std::trunc(100 * c.fx))) << c.width;
        EXPECT_EQ(f.top, int32(std::trunc(200 * c.fy))) << c.width;
        EXPECT_EQ(f.getWidth(), int32(std::trunc(300 * c.fx))) << c.width;
        EXPECT_EQ(f.getHeight(), int32(std::trunc(200 * c.fy))) << c.width;
    }
    // A screen size never recorded is never scaled.
    layout->setScreenSize(0, 0);
    desktop->setDesktopFrame(0, 0, 640, 480);
    layout->apply(nullptr);
    // The screen is smaller than the earlier ones, yet left stays at 100.
    EXPECT_EQ(factories[0]->made.back()->getFrame().left, 100);
}

TEST_F(WindowManagerTest, ApplyingClosesWhatTheFactoriesLetGoAndMaximisesTheFrontDocument) {
    TestWindowFactory* documents = factory("D", UWindow::kDocumentWindow);
    TestWindowFactory* keepers = factory("K");
    keepers->mayClose = false;
    LayoutWindow* maximised = open("D", UWindow::kDocumentWindow, URect(10, 10, 300, 200));
    // Held takes over a reference without adding one, so one is added for it below; the window can
    // then be asked isOpen after it has closed.
    Held<LayoutWindow> held(maximised);
    maximised->addReference();  // seen after it closed
    maximised->setMaximized(true);
    Held<UWindowLayout> layout(captured());
    // Opened after the capture, as is the next window, so neither is part of the layout and both
    // are candidates for closing.
    open("K", UWindow::kPanel, URect(0, 0, 100, 100));
    LayoutWindow* stubborn = open("D", UWindow::kDocumentWindow, URect(0, 0, 100, 100));
    stubborn->refuseClose = true;

    // Unlike kRestoringLayout, tried at the end of this test, this flag does not make apply
    // refuse.
    desktop->setWindowState(UDesktop::kApplyingLayout, true);
    ASSERT_TRUE(layout->apply(nullptr));
    desktop->setWindowState(UDesktop::kApplyingLayout, false);
    // The layout holds one document, so one is made; the window that refused to close is not taken
    // for it.
    ASSERT_EQ(documents->made.size(), 1u);
    UWindow* restored = documents->made[0];
    EXPECT_TRUE(restored->isMaximized());
    // The request to maximise is a passing mark and has to be gone once it has been carried out.
    EXPECT_FALSE(restored->getWindowState() & UWindow::kMaximizeAfterLayout);
    EXPECT_FALSE(maximised->isOpen());  // closed: not part of the new windows
    EXPECT_TRUE(stubborn->isOpen());    // refused to close
    EXPECT_EQ(order(), "D D K");        // the keeper's window stays

    // A layout that was never captured, and one applied from inside a
    // restore, do nothing.
    Held<UWindowLayout> fresh(new UWindowLayout);
    EXPECT_FALSE(fresh->apply(nullptr));
    desktop->setWindowState(UDesktop::kRestoringLayout, true);
    EXPECT_FALSE(layout->apply(nullptr));
    desktop->setWindowState(UDesktop::kRestoringLayout, false);
}

TEST_F(WindowManagerTest, AWindowOpenedWithALayoutIsReusedByTheApplyThatFollows) {
    TestWindowFactory* documents = factory("D", UWindow::kDocumentWindow);
    open("D", UWindow::kDocumentWindow, URect(40, 50, 340, 250))->closeWindow();
    EXPECT_EQ(order(), "");
    open("D", UWindow::kDocumentWindow, URect(40, 50, 340, 250));
    Held<UWindowLayout> layout(captured());
    // Closed after the capture, so the layout describes a document for which no window is open.
    desktop->getWindows()[0]->closeWindow();

    auto* window = new LayoutWindow("D", UWindow::kDocumentWindow, URect(0, 0, 100, 100));
    EXPECT_TRUE(manager->openWindowWithLayout(layout.get(), window, nullptr));
    // The given window serves as the restored one: the factory makes none, and the frame moves
    // from left 0 to the stored 40.
    EXPECT_EQ(documents->created, 0);
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->getFrame().left, 40);
    EXPECT_EQ(order(), "D");
    // The mark is static and so shared by all layouts; left set, it could offer this window to a
    // later apply.
    EXPECT_EQ(UWindowLayout::getMarkedWindow(), nullptr);

    // Not a layout: the window just opens in front.
    auto* other = new LayoutWindow("Other", UWindow::kDocumentWindow, URect(0, 0, 100, 100));
    EXPECT_FALSE(manager->openWindowWithLayout(nullptr, other, nullptr));
    EXPECT_TRUE(other->isOpen());
    EXPECT_EQ(order(), "Other D");
}

TEST_F(WindowManagerTest, FactoriesAreFoundByWindowAndByIDInRegistrationOrder) {
    TestWindowFactory* first = factory("Same");
    TestWindowFactory* second = factory("Same");
    EXPECT_EQ(manager->findFactory("Same"), first);
    // IDs are compared with regard to case.
    EXPECT_EQ(manager->findFactory("same"), nullptr);
    EXPECT_EQ(manager->findFactory(nullptr), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 2);  // the test's and the list's
    EXPECT_TRUE(manager->unregisterFactory(first));
    EXPECT_FALSE(manager->unregisterFactory(first));
    // Two factories may share an ID. The earlier one hides the later, which is found once the
    // earlier is unregistered.
    EXPECT_EQ(manager->findFactory("Same"), second);

    // The base factory restores nothing and calls nothing else.
    class Bare : public UWindowFactory {
    public:
        const char* getFactoryID() override { return "Bare"; }
        bool isFactoryOf(UWindow*) override { return false; }
        bool mayCloseWindow(UWindow*, CmObject*) override { return false; }
    };
    Held<Bare> bare(new Bare);
    Held<FAttributes> tree(new FAttributes);
    EXPECT_EQ(bare->restoreWindow(tree.get(), nullptr), nullptr);
}

TEST_F(WindowManagerTest, WorkspacesCaptureWhenLeftUnlessLockedAndRecordTheScreen) {
    factory("P");
    manager->setAutoInstantiate(false);
    // With no global layouts and the switch off, this makes a single workspace called "Main".
    manager->initWorkspaces(nullptr);
    ASSERT_EQ(manager->countWorkspaces(), 1);
    EXPECT_EQ(manager->getWorkspaceName(0).compareFrom(0, ConstString("Main")), 0);
    open("P", UWindow::kPanel, URect(5, 5, 105, 105));

    // A new workspace holds nothing: switching to it keeps the window.
    EXPECT_EQ(manager->newWorkspace(false), 1);
    // The new workspace becomes active at once. The argument false skips the name dialog, which
    // the last test opens with true.
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 1);
    EXPECT_EQ(order(), "P");
    UWindowLayout* main = manager->getWorkspace(0);
    // Filled on leaving: switching to the new workspace captured the open window into "Main".
    EXPECT_EQ(main->countStates(), 1);
    // A capture through the manager records the desktop's width, whereas the fixture's captured()
    // leaves it at 0.
    EXPECT_EQ(main->getScreenWidth(), 1280);
    EXPECT_EQ(main->getName().compareFrom(0, ConstString("Main")), 0);
    EXPECT_TRUE(main->isWorkspace());

    // Activating the active, unlocked workspace does nothing.
    EXPECT_FALSE(manager->activateWorkspace(1));
    // Leaving the second captures the window into it; the first brings its
    // own window back (made anew).
    EXPECT_TRUE(manager->activateWorkspace(0));
    EXPECT_EQ(manager->getWorkspace(1)->countStates(), 1);
    // A single window made so far confirms that switching to the empty workspace restored nothing.
    EXPECT_EQ(factories[0]->created, 1);

    // Locked: leaving does not capture, and activating it again applies it.
    ASSERT_TRUE(manager->toggleWorkspaceLock(1));
    EXPECT_TRUE(manager->getWorkspace(1)->isLocked());
    manager->activateWorkspace(1);
    // Emptied while the window is open: a capture on leaving would put one state back, so the 0
    // below proves that the lock prevents it.
    manager->getWorkspace(1)->getStates().removeAll();
    manager->activateWorkspace(0);
    EXPECT_EQ(manager->getWorkspace(1)->countStates(), 0);
    EXPECT_TRUE(manager->toggleWorkspaceLock(0));  // the active one: captured afresh
    EXPECT_TRUE(manager->getActiveWorkspace()->isLocked());
    EXPECT_EQ(manager->getActiveWorkspace()->getScreenWidth(), 1280);
    EXPECT_TRUE(manager->activateWorkspace(0));  // locked and active: applied again

    // The active workspace cannot be removed, so another has to be activated first. Indices
    // outside the list are refused without a change.
    EXPECT_FALSE(manager->removeWorkspace(0));  // the active one
    EXPECT_TRUE(manager->removeWorkspace(1));
    EXPECT_FALSE(manager->removeWorkspace(5));
    EXPECT_FALSE(manager->toggleWorkspaceLock(5));
    EXPECT_FALSE(manager->activateWorkspace(-1));
}

TEST_F(WindowManagerTest, LayoutsAreMadeActivatedCopiedAndRemovedInTheCurrentList) {
    factory("P");
    manager->setAutoInstantiate(false);
    manager->initWorkspaces(nullptr);
    open("P", UWindow::kPanel, URect(5, 5, 105, 105));
    EXPECT_EQ(manager->newLayout(false), 0);
    // Unnamed layouts are numbered from one, so index 0 becomes "Layout 1".
    EXPECT_EQ(manager->getLayoutName(0).compareFrom(0, ConstString("Layout 1")), 0);
    EXPECT_EQ(manager->getLayout(0)->getScreenWidth(), 0);  // no screen size
    EXPECT_TRUE(manager->isActiveLayout(0));
    EXPECT_TRUE(manager->isModified());

    // Activating a layout replaces the unlocked active workspace by a copy
    // that keeps the workspace's name and the layout's ID.
    manager->setLayoutID(0, 42);
    ASSERT_TRUE(manager->activateLayout(0));
    UWindowLayout* workspace = manager->getActiveWorkspace();
    EXPECT_TRUE(workspace->isWorkspace());
    EXPECT_EQ(workspace->getID(), 42);
    EXPECT_EQ(workspace->getName().compareFrom(0, ConstString("Main")), 0);
    EXPECT_EQ(workspace->countStates(), 1);

    EXPECT_TRUE(manager->workspaceToLayout(0));  // active, unlocked: captured
    ASSERT_EQ(manager->countLayouts(), 2);
    // The copy put into the layout list loses the workspace mark, and layoutToWorkspace sets it
    // again on the way back.
    EXPECT_FALSE(manager->getLayout(1)->isWorkspace());
    EXPECT_TRUE(manager->layoutToWorkspace(1));
    EXPECT_TRUE(manager->getWorkspace(1)->isWorkspace());
    // The layout was given ID 42 at index 0 and the workspace at index 0 took it over on
    // activation, so both calls answer 0.
    EXPECT_EQ(manager->findIndexByID(42, false), 0);
    EXPECT_EQ(manager->findIndexByID(42, true), 0);
    EXPECT_EQ(manager->findIndexByID(9, true), -1);

    // The project list replaces the global one as the current list.
    manager->setUseProjectLayouts(true);
    // The layout that was active belongs to the global list and does not count while the project
    // list is current.
    EXPECT_EQ(manager->getActiveLayout(), nullptr);
    EXPECT_EQ(manager->countLayouts(), 0);
    // An index outside the list answers with this fixed text, and with -1 for the ID, instead of
    // failing.
    EXPECT_EQ(manager->getLayoutName(0).compareFrom(0, ConstString("Not found")), 0);
    EXPECT_EQ(manager->getLayoutID(0), -1);
    manager->setUseProjectLayouts(false);
    // The global list was set aside, not cleared: its layouts are back, and removing the first
    // moves the second to index 0.
    EXPECT_TRUE(manager->removeLayout(0));
    EXPECT_FALSE(manager->removeLayout(3));
    EXPECT_TRUE(manager->toggleLayoutLock(0));
    EXPECT_TRUE(manager->getLayout(0)->isLocked());
}

TEST_F(WindowManagerTest, ANewDocumentCopiesTheGlobalLayoutsAndAStoredOneIsCompleted) {
    addGlobalLayouts();
    manager->initWorkspaces(nullptr);
    ASSERT_EQ(manager->countWorkspaces(), 3);
    for (int32 i = 0; i < 3; i++) EXPECT_TRUE(manager->getWorkspace(i)->isWorkspace());
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 0);
    EXPECT_EQ(manager->getProjectLayouts().getCount(), 3);
    // The project list holds the same objects as the global one, not copies, so a change made
    // through one list shows in the other.
    EXPECT_EQ(manager->getProjectLayouts().at(0), manager->getGlobalLayouts().at(0));

    // The document's part reads back; one stored workspace is completed by
    // copies of the second and third global layout.
    manager->getWorkspaces().removeAt(2);
    // Removed from the back, so that the first removal does not shift the index of the second.
    manager->getWorkspaces().removeAt(1);
    manager->renameWorkspace(0, ConstString("Stored"));
    Held<FAttributes> document(new FAttributes);
    ASSERT_TRUE(manager->saveDocumentState(*document));
    EXPECT_EQ(document->getAttributes("Workspaces")->getIntValue("Active Workspace Index"), 0);
    ASSERT_TRUE(manager->loadDocumentState(*document));
    // The stored workspace replaces the one present instead of being added to it: 1 stored and 2
    // copies make 3.
    ASSERT_EQ(manager->countWorkspaces(), 3);
    EXPECT_EQ(manager->getWorkspaceName(0).compareFrom(0, ConstString("Stored")), 0);
    EXPECT_EQ(manager->getWorkspaceName(2).compareFrom(0, ConstString("G3")), 0);
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 0);
    Held<FAttributes> empty(new FAttributes);
    EXPECT_FALSE(manager->loadDocumentState(*empty));

    // Given workspaces are taken over as they are.
    Held<CmLinkedList> given(new CmLinkedList);
    given->setOwnership(CmContainer::kOwns);
    given->append(new UWindowLayout);
    given->append(new UWindowLayout);
    manager->initWorkspaces(given.get());
    EXPECT_EQ(manager->countWorkspaces(), 2);
    // The layouts have moved over, leaving the caller's list empty, so its Held does not release
    // them a second time.
    EXPECT_EQ(given->getCount(), 0);
}

TEST_F(WindowManagerTest, TheLayoutsFileIsWrittenWholeOrNotAtAllAndReadBack) {
    BindingApplication application;
    // Points the preferences at a folder of the test before anything is saved, so that no real
    // settings are touched.
    UController::getPreferencesFolder().setFromPosixPath((folder / "config").c_str());
    // Needed before saving: without it saveGlobalLayouts writes no file, as the test of messages
    // before initialisation shows.
    UWindowManager::initialize();
    addGlobalLayouts(2);
    UWindowManager::saveGlobalLayouts();
    ASSERT_TRUE(FXmlArchive::fileExists(ConstString(UWindowManager::kFileName)));

    // A manager that cannot be written leaves the file as it was.
    class Unwritable : public UWindowManager {
    public:
        bool saveAttributes(FAttributes&) override { return false; }
    };
    Held<Unwritable> failing(new Unwritable);
    EXPECT_FALSE(FXmlArchive::saveObject(ConstString(UWindowManager::kFileName),
                                         UWindowManager::kRootName, failing.get(), false));

    // Emptied so that the two layouts found afterwards can come from nowhere but the file, which
    // also shows that the failed save left it intact.
    manager->getGlobalLayouts().removeAll();
    UWindowManager::loadGlobalLayouts();
    ASSERT_EQ(manager->getGlobalLayouts().getCount(), 2);
    EXPECT_EQ(static_cast<UWindowLayout*>(manager->getGlobalLayouts().at(1))->getID(), 2);

    // The start-up default of the organizer's switch, not over a stored one.
    int32 keepOpen = 0;
    EXPECT_TRUE(UWindowManager::installPreferenceDefaults());
    ASSERT_TRUE(pool.getInt("Window Manager", "Keep Open", &keepOpen));
    EXPECT_EQ(keepOpen, 1);
    // A stored 0 is a value and not a gap, so installing the defaults again must not turn it back
    // into 1.
    pool.setInt("Window Manager", "Keep Open", 0);
    UWindowManager::installPreferenceDefaults();
    pool.getInt("Window Manager", "Keep Open", &keepOpen);
    EXPECT_EQ(keepOpen, 0);
}

TEST_F(WindowManagerTest, TheWorkspaceCommandsAreRegisteredAndInterpretedByName) {
    UWindowManager::initialize();
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands->findCommand("Workspaces", "Workspace 9"), nullptr);
    ASSERT_NE(commands->findCommand("Workspaces", "Lock/Unlock Active Workspace"), nullptr);
    EXPECT_TRUE(commands->hasKeyCommand("Workspaces", "Organize"));

    addGlobalLayouts(3);
    manager->initWorkspaces(nullptr);
    // While workspaces are disabled the command is answered with 0, as not handled.
    EXPECT_EQ(sendInterpret("Workspaces", "Workspace 2"), 0);  // not enabled yet
    manager->setWorkspacesEnabled(true);
    // Numbers count from one, so "Workspace 2" is index 1. The rows run in sequence on one manager
    // and start from the workspace the row before left active: after "Workspace -2" the index is
    // still 2. Moving a row may change what it proves.
    struct Case {
        const char* name;
        int32 active;
    } const cases[] = {{"Workspace 2", 1},
                       {"Workspace 0", 0},
                       {"Workspace 3", 2},
                       {"Workspace -2", 2},
                       {"Whatever", 0}};
    for (const Case& c : cases) {
        // The answer is 1 for each row, the name "Whatever" included: the category decides whether
        // the command is handled, not whether a workspace was found.
        EXPECT_EQ(sendInterpret("Workspaces", c.name), 1) << c.name;
        EXPECT_EQ(manager->getActiveWorkspaceIndex(), c.active) << c.name;
    }
    // With layout IDs a number is an ID.
    manager->getWorkspace(2)->setID(4);
    manager->setUseLayoutIDs(true);
    sendInterpret("Workspaces", "Workspace 4");
    // ID 4 belongs to the workspace at index 2. Read as a position it would lie past the three
    // workspaces.
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 2);
    manager->setUseLayoutIDs(false);

    // Layouts by number: 0 does nothing, 2 is the second of the list.
    EXPECT_EQ(sendInterpret("Window Layout", "Layout 0"), 1);
    // The command counts as handled although it activated nothing.
    EXPECT_EQ(manager->getActiveLayout(), nullptr);
    sendInterpret("Window Layout", "Layout 2");
    EXPECT_TRUE(manager->isActiveLayout(1));
    EXPECT_EQ(sendInterpret("Other", "Workspace 1"), 0);

    // The menu tags.
    FMessage select("MenuSelect");
    // The offset from kNewWorkspaceTag counts from one, so adding 2 means the workspace at index
    // 1.
    select.setInt("Tag", UWindowManager::kNewWorkspaceTag + 2);
    EXPECT_EQ(manager->handleMessage(select), 1);
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 1);
    select.setInt("Tag", UWindowManager::kLockTag);
    manager->handleMessage(select);
    EXPECT_TRUE(manager->getActiveWorkspace()->isLocked());
    FMessage other("Idle");
    EXPECT_EQ(manager->handleMessage(other), 0);
    manager->setWorkspacesEnabled(false);
    // A third answer beside 1 for handled and 0 for a foreign message: -1 says that the message is
    // known but refused while workspaces are disabled.
    EXPECT_EQ(manager->handleMessage(select), -1);
}

TEST_F(WindowManagerTest, MessagesBeforeInitialisationAreRefused) {
    // In this style the test program is started again for the child, so an initialisation done by
    // an earlier test in this process is not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FMessage select("MenuSelect");
            EXPECT_EQ(manager->handleMessage(select), -1);
            UWindowManager::saveGlobalLayouts();
            EXPECT_FALSE(FXmlArchive::fileExists(ConstString(UWindowManager::kFileName)));
            exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(WindowManagerTest, TheWorkspacesMenuListsNineWorkspacesAndBindsTheirCommands) {
    UWindowManager::initialize();
    BindingApplication application;
    // Twelve, to exceed the nine that the menu lists, so that "More..." has to appear.
    for (int32 i = 0; i < 12; i++) manager->getWorkspaces().append(new UWindowLayout);
    for (int32 i = 0; i < 12; i++) {
        String name;
        name.format8("W%d", i + 1);
        manager->renameWorkspace(i, name);
    }
    // Set apart from the positions on purpose: index 6 has ID 4, and index 5 has an ID above 9.
    manager->getWorkspace(6)->setID(4);
    manager->getWorkspace(5)->setID(12);
    manager->activateWorkspace(1);
    // Set directly after the activation, since toggleWorkspaceLock would also capture the active
    // workspace afresh.
    manager->getWorkspace(1)->setFlag(UWindowLayout::kLocked, true);
    manager->setWorkspacesEnabled(true);

    Held<UMenu> menu(manager->createWorkspacesMenu());
    EXPECT_TRUE(menu->hasFlag(0x40) && menu->hasFlag(0x100));
    // Four items come before the workspaces, so workspace i stands at item 4 + i: the first at 4,
    // the ninth at 12 and "More..." at 13.
    ASSERT_EQ(menu->getItemCount(), 3 + 1 + 9 + 1);
    EXPECT_EQ(titleOf(menu->getItem(0)), "Unlock Active Workspace");
    EXPECT_EQ(titleOf(menu->getItem(4)), "(1) - W1");
    // The dot after the number marks a locked workspace, the check mark the active one.
    EXPECT_EQ(titleOf(menu->getItem(5)), "(2.) - W2");
    EXPECT_TRUE(menu->getItem(5)->isChecked());
    EXPECT_EQ(titleOf(menu->getItem(13)), "More...");
    EXPECT_EQ(menu->getItem(13)->getTag(), UWindowManager::kMoreTag);
    EXPECT_EQ(application.commandOf(menu->getItem(4)), "Workspaces/Workspace 1");
    EXPECT_EQ(application.commandOf(menu->getItem(0)), "Workspaces/Lock/Unlock Active Workspace");

    // With IDs the command follows the ID; IDs outside 1..9 get none.
    application.bound.clear();
    // The existing menu is bound again by this call; the recorded bindings were cleared above so
    // that old ones cannot pass for new.
    manager->setUseLayoutIDs(true);
    // Item 10 shows the seventh workspace, whose ID is 4, so it gets the fourth command and not
    // the seventh.
    EXPECT_EQ(application.commandOf(menu->getItem(4 + 6)), "Workspaces/Workspace 4");
    EXPECT_EQ(application.commandOf(menu->getItem(4 + 5)), "");
    // The first workspace was given no ID and keeps the default of -1, which lies outside the
    // range.
    EXPECT_EQ(application.commandOf(menu->getItem(4)), "");

    // Disabled workspaces empty the menu; a forgotten menu is left alone.
    manager->setWorkspacesEnabled(false);
    EXPECT_EQ(menu->getItemCount(), 0);
    manager->removeWorkspaceMenu(menu.get());
    manager->setWorkspacesEnabled(true);
    // The manager no longer knows this menu, so enabling the workspaces again does not refill it.
    EXPECT_EQ(menu->getItemCount(), 0);
}

TEST_F(WindowManagerTest, TheWindowMenuIsTitledWithTheActiveWorkspace) {
    UWindowManager::initialize();
    for (int32 i = 0; i < 2; i++) manager->getWorkspaces().append(new UWindowLayout);
    manager->activateWorkspace(1);
    manager->getWorkspace(1)->setFlag(UWindowLayout::kLocked, true);
    auto* bar = new UMenuBar;
    auto* windows = new WindowsMenuDouble;
    bar->addMenu(windows);
    controller->installMenuBar(bar);
    // The controller now keeps the bar, and with it the menu that is examined below.
    bar->dropReference();
    manager->setWorkspacesEnabled(true);
    // Index 1 is shown as 2, and the dot stands for the lock.
    EXPECT_EQ(titleOf(windows), "Window (2.)");
    manager->getWorkspace(1)->setFlag(UWindowLayout::kLocked, false);
    // Disabling takes the addition off and leaves the menu's own title.
    manager->setWorkspacesEnabled(false);
    EXPECT_EQ(titleOf(windows), "Window");
    controller->installMenuBar(nullptr);
}

TEST_F(WindowManagerTest, TheNameDialogNamesANewWorkspaceAndCancelMakesNone) {
    int32 index = -1;
    // Set before newWorkspace is called, because that call does not return until the script has
    // closed the dialog.
    runs.script = [&](UWindow* window) {
        // A failed ASSERT leaves just this script, not the test.
        ASSERT_TRUE(window->isOfClass("UNewLayoutDialog", true));
        auto* dialog = static_cast<UNewLayoutDialog*>(window);
        EXPECT_EQ(std::u16string(dialog->getNameField()->getTitle()), u"Workspace Name");
        dialog->getNameField()->getValue()->fromString(u"Recording");
        press(window, 0, UModalDialog::kReturnKey);
    };
    index = manager->newWorkspace(true);
    // The manager had no workspaces before, so the first one gets index 0.
    ASSERT_EQ(index, 0);
    EXPECT_EQ(manager->getWorkspaceName(0).compareFrom(0, ConstString(u"Recording")), 0);
    // This script stays in place for both calls that follow, so the workspace dialog and the
    // layout dialog are each cancelled.
    runs.script = [&](UWindow* window) { press(window, 0, UModalDialog::kEscapeKey); };
    EXPECT_EQ(manager->newWorkspace(true), -1);
    EXPECT_EQ(manager->newLayout(true), -1);
    // Cancelling leaves both lists as they were: the one workspace named above and no layout.
    EXPECT_EQ(manager->countWorkspaces(), 1);
    EXPECT_EQ(manager->countLayouts(), 0);
    EXPECT_FALSE(manager->recaptureLayout());  // no active layout
}
