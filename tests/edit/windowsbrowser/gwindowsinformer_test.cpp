// The informer over the desktop's windows: the tree of top-level windows
// with their child windows under the desktop, the rows' titles and icons,
// and the double click that brings a window to the front.
#include "edit/windowsbrowser/gwindowsinformer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/app/dialogfixture.h"
#include "gui/views/udesktop.h"

namespace KestrovanTest {

using namespace Kestrovan;

// Opens Alpha and Beta as top-level windows and Gamma as a child of Alpha, then makes the informer
// over them. Gamma is not in the vector, so code that loops over it sees top-level windows only.
class WindowsInformerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        UDesktop::instance();
        for (const char* title : {"Alpha", "Beta"}) {
            auto* window = new UWindow(URect(40, 40, 240, 200), title, UWindow::kWindowStyle);
            window->open();
            windows.push_back(window);
        }
        child = new UWindow(URect(60, 60, 120, 120), "Gamma", UWindow::kWindowStyle);
        // Attached before it opens, so that Gamma comes up as Alpha's child and not as a window of
        // its own on the desktop.
        windows[0]->addChildWindow(child);
        child->open();
        informer = new GWindowsInformer;
    }
    void TearDown() override {
        // The fixture's reference goes before the windows close, while the objects behind the
        // tree's entries are still there.
        informer->dropReference();
        for (UWindow* window : windows)
            if (window->isOpen())
                window->closeWindow();
        DialogFixture::TearDown();
    }
    GTreeEntry* entryOf(UWindow* window) { return informer->getTree()->findEntryByData(window); }

    std::vector<UWindow*> windows;
    UWindow* child = nullptr;
    GWindowsInformer* informer = nullptr;
};

TEST_F(WindowsInformerTest, TheTreeHoldsTheDesktopsWindowsWithTheirChildWindowsBelowThem) {
    GTree* tree = informer->getTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getRoot()->getData(), UDesktop::instance());
    for (UWindow* window : windows) {
        GTreeEntry* entry = entryOf(window);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getParent(), tree->getRoot());
    }
    GTreeEntry* inner = entryOf(child);
    ASSERT_NE(inner, nullptr) << "the tree is expanded from the start";
    EXPECT_EQ(inner->getParent(), entryOf(windows[0]));

    // Titles are the windows' own; no row has an icon; only windows have
    // children to give.
    auto* text = new CmString("not a window");
    EXPECT_EQ(std::u16string(informer->getTitle(windows[1]).chars16()), u"Beta");
    EXPECT_TRUE(informer->getTitle(text).isEmpty());
    UBitmap* icon = nullptr;
    EXPECT_EQ(informer->getIcon(windows[1], false, icon), GTreeInformer::kNoIcon);
    EXPECT_TRUE(informer->mayHaveChildren(windows[1], nullptr));
    EXPECT_FALSE(informer->mayHaveChildren(text, nullptr));
    CmLinkedList found;
    // The list only points at what it is given. The windows put into it belong to the desktop and
    // must not be released with the list.
    found.setOwnership(CmContainer::kPointsOnly);
    int32 options = 0;
    // An object that is not a window still gets true, with nothing added: true means the question
    // was answered, not that children were found. The empty list can then serve for the next call.
    EXPECT_TRUE(informer->getChildren(text, found, options));
    EXPECT_EQ(found.getCount(), 0);
    EXPECT_TRUE(informer->getChildren(windows[0], found, options));
    ASSERT_EQ(found.getCount(), 1);
    EXPECT_EQ(found.at(0), child);
    found.removeAll();
    text->dropReference();
}

TEST_F(WindowsInformerTest, ADoubleClickFrontsTheWindowAndFocusesTheFirstViewer) {
    auto* host = new UWindow(URect(300, 40, 600, 340), "Host", UWindow::kWindowStyle);
    auto* view = new GTreeView(URect(0, 0, 300, 300), informer, 0x43A, 0x13, 16);
    host->addView(view);
    host->open();
    // Added to the vector so that TearDown closes it along with the others.
    windows.push_back(host);
    GTreeViewerBase* viewer = view->getViewer();
    // Brings Alpha forward so that Beta is not in front before the clicks; otherwise the cases
    // that take no click would fail.
    windows[0]->toFront();
    GTreeEntry* beta = entryOf(windows[1]);
    ASSERT_NE(beta, nullptr);

    struct Case {
        int32 flags;
        // The case that is taken has to stay last. Once it has brought Beta to the front nothing
        // moves it back, and a later case expecting false would find it there.
        bool taken;
    } cases[] = {{0x0, false}, {0x3, false}, {0x1, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(informer->onEntryClick(beta, URect(), 0, viewer, c.flags), c.taken) << c.flags;
        EXPECT_EQ(UDesktop::instance()->getWindows().front() == windows[1], c.taken) << c.flags;
    }
    // The focus is on the tree viewer in the host window, although Beta is now the front window.
    EXPECT_EQ(UDesktop::instance()->getFocusView(), viewer);
    // The same flags that were accepted above, so the refusal comes from the null entry alone.
    EXPECT_FALSE(informer->onEntryClick(nullptr, URect(), 0, viewer, 0x1));
}

}  // namespace KestrovanTest
