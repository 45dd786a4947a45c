// The windows browser over test windows: the list follows the desktop, and
// "Activate", "Minimize", "Restore" and "Close Windows" act on the selected
// windows or on all; the window keeps its place in the defaults.
#include "edit/windowsbrowser/gwindowsbrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessenger.h"
#include "containers/cmlinkedlist.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "edit/windowsbrowser/gwindowsinformer.h"
#include "gui/app/dialogfixture.h"
#include "gui/controls/ucontrol.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "support/fontconfigleaks.h"
#include "support/memorydefaults.h"

namespace KestrovanTest {

using namespace Kestrovan;

// A window that may refuse to close.
class RefusingWindow : public UWindow {
public:
    using UWindow::UWindow;
    // The answer is read each time it is asked for, so a test can let a window open normally and
    // raise the flag just before the close it wants refused.
    bool canClose() override { return !refuses; }
    bool refuses = false;
};

// Opens three plain windows, then the browser view in a window of its own, so four titles are on
// the desktop when a test starts. The tests go through the view's own commands and read the result
// back from the windows or from the tree's rows.
class WindowsBrowserFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        UDesktop::instance();
        for (const char* title : {"One", "Two", "Three"}) {
            auto* window =
                new RefusingWindow(URect(40, 40, 240, 200), title, UWindow::kWindowStyle);
            window->open();
            windows.push_back(window);
        }
        host = new UWindow(URect(300, 40, 750, 400), "Browser", UWindow::kWindowStyle);
        view = new GWindowsBrowserView(URect(0, 0, 450, 350));
        host->addView(view);
        host->open();
        settle();
    }
    // Asks each window whether it is open, so the pointers kept here must still be valid. A test
    // that lets one of these windows go has to take it out of the vector, or set the host to null,
    // before it ends.
    void TearDown() override {
        for (UWindow* window : windows)
            if (window->isOpen())
                window->closeWindow();
        if (host && host->isOpen())
            host->closeWindow();
        settle();
        DialogFixture::TearDown();
    }
    // Window changes reach the browser as deferred updates. Until they are delivered the tree
    // still shows the former list, so this runs after opening, closing or a command and before the
    // rows are read.
    void settle() { UpdateHandler::instance()->deliverDeferredChanges(nullptr); }
    GTreeViewerBase* tree() { return view->getTreeView()->getViewer(); }
    // Collects the titles from the top row down without asking for a count: the row number goes
    // in, the entry comes back, and the first row that can't be located ends the list. With four
    // windows and no further rows, rows 0 to 3 succeed and row 4 stops the loop.
    std::vector<std::u16string> rows() {
        std::vector<std::u16string> titles;
        for (int32 row = 0;; row++) {
            GTreeRowInfo info;
            info.row = row;
            if (!tree()->locateRow(info))
                break;
            titles.emplace_back(tree()->getTree()->getEntryTitle(info.entry).chars16());
        }
        return titles;
    }
    // Replaces the tree's selection by the entries of the given windows, looked up afresh on each
    // call. Call it after settle(), since a change to the window list clears the selection. The
    // list is emptied by hand so that its destructor finds none of the tree's entries in it.
    void select(std::initializer_list<UWindow*> chosen) {
        CmLinkedList entries;
        for (UWindow* window : chosen) entries.add(tree()->getTree()->findEntryByData(window));
        tree()->setSelection(entries, false);
        entries.removeAll();
    }
    // The command takes only a tag, so its scope has to be in the mode value before
    // performCommand. The deferred changes are delivered last, so the caller sees the tree as the
    // command left it.
    void run(int32 tag, int32 scope) {
        view->getModeValue()->setValue(scope);
        view->performCommand(tag);
        settle();
    }

    std::vector<RefusingWindow*> windows;
    UWindow* host = nullptr;
    GWindowsBrowserView* view = nullptr;
};

using WindowsBrowser = WindowsBrowserFixture;

TEST_F(WindowsBrowser, ListsTheOpenWindowsAndRebuildsOnEveryChange) {
    std::vector<std::u16string> listed = rows();
    // The titles are searched for and not compared in order, so the test holds however the desktop
    // stacks its windows. The browser's own window is expected among them.
    for (const char16_t* title : {u"One", u"Two", u"Three", u"Browser"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), title), listed.end()) << "missing";
    // Selected only so that the change below has something to clear; the count of 1 proves that
    // the later 0 is not simply the starting state.
    select({windows[0]});
    ASSERT_EQ(tree()->getTreeSelection()->getCount(), 1);
    auto* later = new UWindow(URect(0, 0, 100, 100), "Four", UWindow::kWindowStyle);
    later->open();
    settle();
    EXPECT_EQ(tree()->getTreeSelection()->getCount(), 0) << "a change clears the selection";
    listed = rows();
    EXPECT_NE(std::find(listed.begin(), listed.end(), u"Four"), listed.end());
    later->closeWindow();
    settle();
    listed = rows();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), u"Four"), listed.end());
}

// With two windows selected both are restored, but the first one given, windows[1], ends in front.
// The unselected one has to stay minimized.
TEST_F(WindowsBrowser, ActivateFrontsTheFirstSelectedAndRestoresTheScope) {
    for (UWindow* window : windows) window->setMinimized(true);
    settle();
    select({windows[1], windows[2]});
    run(GWindowsBrowserView::kActivateTag, GWindowsBrowserView::kSelected);
    EXPECT_EQ(UDesktop::instance()->getWindows().front(), windows[1]);
    EXPECT_FALSE(windows[1]->isMinimized());
    EXPECT_FALSE(windows[2]->isMinimized());
    EXPECT_TRUE(windows[0]->isMinimized()) << "not selected";

    for (UWindow* window : windows) window->setMinimized(true);
    settle();
    // windows[0] was never selected, so seeing it restored shows that this scope does not go by
    // the selection.
    run(GWindowsBrowserView::kActivateTag, GWindowsBrowserView::kAll);
    for (UWindow* window : windows) EXPECT_FALSE(window->isMinimized());
}

TEST_F(WindowsBrowser, MinimizeTakesSeveralWindowsOutOfTheMaximizedStateFirst) {
    select({windows[0], windows[1]});
    // The third window stays up, which shows that this scope, too, is limited to the selected
    // windows here and does not spread to the rest of the desktop.
    run(GWindowsBrowserView::kMinimizeTag, GWindowsBrowserView::kCascaded);
    EXPECT_TRUE(windows[0]->isMinimized());
    EXPECT_TRUE(windows[1]->isMinimized());
    EXPECT_FALSE(windows[2]->isMinimized());
    // The flag is static and so shared by every window; left raised, it would reach into later
    // minimizing that has nothing to do with this command.
    EXPECT_FALSE(UWindow::childWindowsFollowMinimize) << "raised only while the command runs";
    // Selected again because the minimizing may have changed the list, and a changed list comes
    // back without a selection.
    select({windows[0], windows[1]});
    run(GWindowsBrowserView::kRestoreTag, GWindowsBrowserView::kSelected);
    EXPECT_FALSE(windows[0]->isMinimized());
    EXPECT_FALSE(windows[1]->isMinimized());
}

TEST_F(WindowsBrowser, CloseAllAsksEveryWindowAndARefusingOneStays) {
    run(GWindowsBrowserView::kCloseTag, GWindowsBrowserView::kSelected);
    EXPECT_TRUE(windows[0]->isOpen()) << "nothing selected, nothing closed";
    windows[1]->refuses = true;
    // Closing may give up the last reference to a window. These extra ones keep the objects alive
    // so that isOpen() can still be asked afterwards.
    for (UWindow* window : windows) window->addReference();
    host->addReference();
    run(GWindowsBrowserView::kCloseTag, GWindowsBrowserView::kAll);
    EXPECT_FALSE(windows[0]->isOpen());
    EXPECT_TRUE(windows[1]->isOpen());
    EXPECT_FALSE(windows[2]->isOpen());
    EXPECT_FALSE(host->isOpen()) << "the browser's own window is asked too";
    host->dropReference();
    for (UWindow* window : windows) window->dropReference();
    // The closed windows leave the vector so that TearDown does not touch them. The higher index
    // goes first: erasing index 0 before it would leave two elements, and begin() + 2 would then
    // be the end.
    windows.erase(windows.begin() + 2);
    windows.erase(windows.begin());
    host = nullptr;
}

TEST_F(WindowsBrowser, TheButtonColumnHoldsTheCommandsInOrder) {
    std::vector<int32> tags;
    std::vector<int32> tops;
    // Walks the children from last to first and inserts each hit at the front, so both vectors end
    // up in child order and share their indices. Views that are not controls, and controls without
    // a value or with a tag of 0, are passed over.
    for (UView* child = view->getLastChild(); child; child = view->getChildBefore(child))
        if (child->isOfClass(UControl::kClassName, true))
            if (UValue* value = static_cast<UControl*>(child)->getValue();
                value && value->getTag()) {
                tags.insert(tags.begin(), value->getTag());
                tops.insert(tops.begin(), child->getFrame().top);
            }
    EXPECT_EQ(tags, (std::vector<int32>{1, 1004, 1000, 1001, 1002}))
        << "without an application the mode word counts as 0";
    const int32 m = metric("margin"), b = metric("buttonheight");
    ASSERT_EQ(tops.size(), size_t(5));
    EXPECT_EQ(tops[0], m);
    // Neighbouring buttons lie one button height plus one margin apart. The metrics are looked up
    // and not written as numbers, so the test follows the dialog's settings.
    EXPECT_EQ(tops[2] - tops[1], b + m);
    EXPECT_EQ(view->getTreeView()->getAttachFlags(), uint32(UView::kAttachAll));
}

using WindowsBrowserWindowTest = DialogFixture;

TEST_F(WindowsBrowserWindowTest, OpensCentredFirstAndWhereItWasLeftAfterwards) {
    // Has to exist before the defaults are set up, because the values checked below are read from
    // its group.
    MemoryDefaultPool pool;
    UDesktop::instance();
    initWindowsBrowserDefaults(nullptr);
    EXPECT_EQ(pool.group.getIntValue("XPos"), -1);
    EXPECT_EQ(pool.group.getIntValue("Width"), 350);
    {
        auto* window = new GWindowsBrowserWindow;
        EXPECT_EQ(window->getWidth(), 350);
        UPoint place;
        window->getPosition(place);
        window->setPosition(UPoint(60, 70));
        window->setSize(UPoint(400, 380));
        URect limits;
        window->getSizeLimits(limits);
        // The multiplication comes before the integer division: a button width of 75 gives 225 / 2
        // = 112 and so a left limit of 224, while 3 / 2 taken first would count as 1.
        const int32 m = metric("margin"), b = metric("buttonheight"),
                    w = metric("buttonwidth") * 3 / 2;
        EXPECT_EQ(limits.left, 2 * w);
        // Room for six button heights with a margin above, between and below them: with a height
        // of 20 and a margin of 10 that is 120 + 70 = 190.
        EXPECT_EQ(limits.top, 6 * b + 7 * m);
        window->closeWindow();
    }
    // The window was moved and resized before it closed, so 60 and 380 can only have been stored
    // on the way out; the starting values were -1 for XPos and 350 for Width.
    EXPECT_EQ(pool.group.getIntValue("XPos"), 60);
    EXPECT_EQ(pool.group.getIntValue("Height"), 380);
    initWindowsBrowserDefaults(nullptr);  // keeps what is stored
    // Had the second set-up written its starting values again, this window would be 350 wide and
    // not 400.
    auto* again = new GWindowsBrowserWindow;
    UPoint place;
    again->getPosition(place);
    EXPECT_EQ(place.h, 60);
    EXPECT_EQ(place.v, 70);
    EXPECT_EQ(again->getWidth(), 400);
    again->closeWindow();
}

// The dialog over the same windows; it is opened, not run, so that its
// answers to the tags can be told apart.
class WindowsBrowserDialogTest : public WindowsBrowserFixture {
protected:
    // Builds on the browser fixture, so the desktop holds its windows as well as the dialog. The
    // cast relies on the browser being the dialog's first child, which the first test below checks
    // by class.
    void SetUp() override {
        WindowsBrowserFixture::SetUp();
        dialog = new GWindowsBrowserDialog;
        dialog->addReference();  // kept past its closing
        dialog->open();
        settle();
        browser = static_cast<GWindowsBrowserView*>(dialog->getFirstChild());
    }
    void TearDown() override {
        if (dialog->isOpen())
            dialog->closeWindow();
        dialog->dropReference();
        // An activation the dialog has posted may still be waiting. It is dispatched while the
        // test windows are open, before the base fixture closes them.
        FMessenger::instance()->dispatchPosted();
        WindowsBrowserFixture::TearDown();
    }
    // The value of a control with the tag, changed by the user (message 1)
    // or by the program (0).
    void answer(int32 tag, int32 message = 1) {
        // A value made for this call and not one of the dialog's own controls, so the dialog can
        // only go by its tag and the message. Calling objectUpdated directly gives the answer at
        // once, without deferred delivery.
        auto* value = new UIntValue(0, 1);
        value->setTag(tag);
        dialog->objectUpdated(value, message);
        value->dropReference();
    }
    // Works on the dialog's own browser; select() would change the tree in the host window, which
    // the dialog does not read.
    void selectInDialog(UWindow* window) {
        GTreeViewerBase* viewer = browser->getTreeView()->getViewer();
        CmLinkedList entries;
        entries.add(viewer->getTree()->findEntryByData(window));
        viewer->setSelection(entries, false);
        entries.removeAll();
    }
    UWindow* front() { return UDesktop::instance()->getWindows().front(); }

    GWindowsBrowserDialog* dialog = nullptr;
    GWindowsBrowserView* browser = nullptr;
};

TEST_F(WindowsBrowserDialogTest, HoldsTheBrowserUnderItsTitle) {
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isOfClass(GWindowsBrowserView::kClassName, true));
    EXPECT_TRUE(dialog->isOfClass("UModalDialog", true));
    EXPECT_EQ(std::u16string(dialog->getTitle()), u"Windows");
    EXPECT_NE(dialog->getStyle() & 0x2000u, 0u) << "it remembers its place";
    // The browser's right and bottom edges must fall inside the dialog, or part of it would be cut
    // off.
    EXPECT_GE(dialog->getWidth(), browser->getFrame().right);
    EXPECT_GE(dialog->getHeight(), browser->getFrame().bottom);
}

TEST_F(WindowsBrowserDialogTest, OkActivatesTheFirstSelectedWindowAfterClosing) {
    selectInDialog(windows[1]);
    // Another window is put in front first, so that the front window tells whether the activation
    // has run: windows[0] before the dispatch, windows[1] after it.
    windows[0]->toFront();
    answer(GWindowsBrowserView::kOkTag);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(front(), windows[0]) << "the activation is posted, not done at once";
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(front(), windows[1]);
}

TEST_F(WindowsBrowserDialogTest, CancelOrOkWithoutSelectionOnlyCloseAndOtherAnswersDoNothing) {
    windows[0]->toFront();
    // Two answers that must leave the dialog open: a tag other than OK or Cancel from the user,
    // and OK with message 0, which stands for a change by the program.
    answer(GWindowsBrowserView::kMinimizeTag);
    answer(GWindowsBrowserView::kOkTag, 0);
    EXPECT_TRUE(dialog->isOpen()) << "only the user's OK or Cancel close it";
    selectInDialog(windows[1]);
    answer(GWindowsBrowserView::kCancelTag);
    EXPECT_FALSE(dialog->isOpen());
    // Dispatched so that an activation wrongly posted by Cancel would take effect and show in the
    // check that follows.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(front(), windows[0]) << "Cancel activates nothing";

    auto* second = new GWindowsBrowserDialog;
    second->addReference();
    second->open();
    settle();
    // answer() speaks to the fixture's dialog, which is closed by now, so the value for the second
    // one is made by hand. Nothing is selected in it, hence OK has no window to bring forward.
    auto* ok = new UIntValue(0, 1);
    ok->setTag(GWindowsBrowserView::kOkTag);
    second->objectUpdated(ok, 1);
    ok->dropReference();
    EXPECT_FALSE(second->isOpen());
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(front(), windows[0]);
    second->dropReference();
}

}  // namespace KestrovanTest
