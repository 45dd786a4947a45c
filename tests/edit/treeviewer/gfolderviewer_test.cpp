// The folder viewer: its rows follow the master's opened folder, its title
// bar, navigation into sub-folders, the cell editor's moves, its commands,
// sorting and refreshes.
#include "edit/treeviewer/gfolderviewer.h"

#include "edit/treeviewer/gfoldertitleview.h"
#include "gui/lists/ucolumnlist.h"
#include "support/folderdoubles.h"
#include "treeviewerfixture.h"

namespace KestrovanTest {

class FolderViewerFixture : public TreeViewerFixture {
protected:
    void SetUp() override {
        TreeViewerFixture::SetUp();
        informer->dropReference();
        columns = new ColumnTreeInformer(tree, GTreeInformer::kNoRenaming);
        informer = columns;
    }
    void TearDown() override {
        if (title) {
            window.removeView(title);
            title->dropReference();
        }
        if (folderViewer) {
            window.removeView(folderViewer);
            folderViewer->dropReference();
        }
        TreeViewerFixture::TearDown();
    }
    // An outline in the left half and a folder viewer on it in the right.
    void openBoth() {
        open(0, kHeight);
        viewer->setFrame(URect(0, 0, 100, kHeight), false);
        folderViewer = new GFolderViewer(URect(100, 0, kWidth, kHeight), viewer);
        window.addView(folderViewer);
        deliver();
    }
    void openFolder(GTreeEntry* entry) {
        click(entry, true);
        deliver();
    }
    std::vector<std::u16string> folderRows() {
        std::vector<std::u16string> titles;
        for (int32 row = 0;; row++) {
            GTreeRowInfo info;
            info.row = row;
            if (!folderViewer->locateRow(info))
                break;
            titles.emplace_back(tree->getEntryTitle(info.entry).chars16());
        }
        return titles;
    }
    std::u16string titleOf(GTreeEntry* entry) { return tree->getEntryTitle(entry).chars16(); }

    ColumnTreeInformer* columns = nullptr;
    GFolderViewer* folderViewer = nullptr;
    GFolderTitleView* title = nullptr;
};

using FolderViewerRows = FolderViewerFixture;

TEST_F(FolderViewerRows, ShowsTheChildrenOfTheMastersOpenedFolderFromTheTop) {
    openBoth();
    EXPECT_TRUE(folderRows().empty());
    openFolder(alpha);
    EXPECT_EQ(folderViewer->getFolderEntry(), alpha);
    EXPECT_EQ(folderRows(), (std::vector<std::u16string>{u"a1", u"a2", u"a3"}));
    EXPECT_EQ(folderViewer->getFocusEntry(), a1) << "the first child takes the focus";
    EXPECT_EQ(folderViewer->getRowTop(0), 0);
    EXPECT_EQ(folderViewer->getRowAt(40), 2) << "rows from y = 0, 16 high";
    openFolder(beta);
    EXPECT_EQ(folderRows(), (std::vector<std::u16string>{u"b1"}));
}

TEST_F(FolderViewerRows, TheTitleBarShowsThePathJoinedByBackslashes) {
    openBoth();
    title = new GFolderTitleView(URect(100, 0, kWidth, 20), folderViewer);
    window.addView(title);
    GTreeEntry* deep = tree->insertEntry(alpha, u"Deep", -1);
    openFolder(alpha);
    EXPECT_EQ(std::u16string(title->getTitle()), u"Root\\Alpha");
    folderViewer->revealInMaster(deep);
    deliver();
    EXPECT_EQ(std::u16string(title->getTitle()), u"Root\\Alpha\\Deep");
    EXPECT_EQ(title->getLocalRect().getWidth(), 100 - 1 - 2) << "bounds inset (2, 2, w - 1, h - 2)";
}

TEST_F(FolderViewerRows, ASubFolderIsRevealedExpandedAndOpenedInTheMaster) {
    GTreeEntry* deep = tree->insertEntry(alpha, u"Deep", -1);
    leaf(deep, u"d1");
    openBoth();
    openFolder(alpha);
    tree->setExpanded(alpha, false);
    folderViewer->revealInMaster(deep);
    deliver();
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(viewer->getFocusEntry(), deep);
    EXPECT_EQ(folderRows(), (std::vector<std::u16string>{u"d1"}));
}

TEST_F(FolderViewerRows, OpeningALeafDoesNotNavigate) {
    informer->setFlags(GTreeInformer::kNoRenaming | GTreeInformer::kNoCellEditing);
    openBoth();
    openFolder(alpha);
    EXPECT_FALSE(folderViewer->openFocusEntry());
    EXPECT_EQ(folderViewer->getFolderEntry(), alpha);
}

TEST_F(FolderViewerRows, AViewerWithoutAMasterShowsTheFolderItIsGiven) {
    folderViewer = new GFolderViewer(URect(0, 0, kWidth, kHeight), informer);
    window.addView(folderViewer);
    URect size;
    EXPECT_FALSE(folderViewer->computeContentSize(size)) << "no folder yet";
    EXPECT_EQ(folderViewer->countRows(), 0);
    folderViewer->setFolder(beta);
    EXPECT_EQ(folderRows(), (std::vector<std::u16string>{u"b1"}));
    folderViewer->revealInMaster(b1);  // nothing without a master
    EXPECT_EQ(folderViewer->getFolderEntry(), beta);
    EXPECT_TRUE(folderViewer->computeContentSize(size));
    EXPECT_EQ(size.getWidth(), 150) << "three columns of 50";
}

using FolderViewerEditing = FolderViewerFixture;

TEST_F(FolderViewerEditing, TabWalksTheEditableCellsAndWrapsAround) {
    openBoth();
    openFolder(alpha);
    // Column 0 (the tree column) opens no editor and cannot be renamed.
    folderViewer->setFocusEntry(a1, false, false, true);
    columns->clicks.clear();
    folderViewer->moveEditCell(1);  // from column 0 of a1
    EXPECT_EQ(folderViewer->getEditColumn(), 1);
    folderViewer->moveEditCell(1);
    folderViewer->moveEditCell(1);  // past the last column: a2, column 0 skipped
    EXPECT_EQ(folderViewer->getFocusEntry(), a2);
    EXPECT_EQ(folderViewer->getEditColumn(), 1);
    folderViewer->moveEditCell(0);  // back over column 0 to a1's last column
    EXPECT_EQ(folderViewer->getFocusEntry(), a1);
    EXPECT_EQ(folderViewer->getEditColumn(), 2);
    using Click = std::pair<GTreeEntry*, int32_t>;
    EXPECT_EQ(columns->clicks,
              (std::vector<Click>{{a1, 1}, {a1, 2}, {a2, 0}, {a2, 1}, {a2, 0}, {a1, 2}}));

    folderViewer->setFocusEntry(a3, false, false, true);
    folderViewer->moveEditCell(3);  // down from the last row wraps to row 0
    EXPECT_EQ(folderViewer->getFocusEntry(), a1);
    EXPECT_EQ(folderViewer->getEditColumn(), 2);
}

TEST_F(FolderViewerEditing, PageKeysOnlyCloseTheEditor) {
    openBoth();
    openFolder(alpha);
    folderViewer->moveEditCell(1);
    const int32 column = folderViewer->getEditColumn();
    const size_t calls = columns->clicks.size();
    for (int32 direction : {4, 5}) {
        folderViewer->moveEditCell(direction);
        EXPECT_EQ(folderViewer->getEditColumn(), column);
    }
    EXPECT_EQ(columns->clicks.size(), calls);
    EXPECT_FALSE(folderViewer->onKeyDown(UKeyCode(0, GFolderViewer::kTabKey, 0)))
        << "Tab without an editor is left to the window";
}

TEST_F(FolderViewerEditing, ArrowsMoveTheFocusedColumnAcrossRows) {
    openBoth();
    openFolder(alpha);
    folderViewer->stepIntoOrOut(true);  // left of column 0: last column, a row up (wraps)
    EXPECT_EQ(folderViewer->getEditColumn(), 2);
    folderViewer->setFocusEntry(a1, false, false, true);
    folderViewer->stepIntoOrOut(false);  // right of the last column: column 0, a row down
    EXPECT_EQ(folderViewer->getEditColumn(), 0);
    EXPECT_EQ(folderViewer->getFocusEntry(), a2);
}

using FolderViewerCommands = FolderViewerFixture;

TEST_F(FolderViewerCommands, SelectAllIsPerformedButNotOffered) {
    openBoth();
    openFolder(alpha);
    auto ask = [&](bool perform) {
        auto* action = new GAction("Edit", "Select All");
        auto* message = new FMessage(perform ? "Interpret" : "CanInterpret");
        message->setObject("Action", action, FMessage::kOwn);
        int32 answer = folderViewer->handleMessage(*message);
        message->dropReference();
        return answer;
    };
    EXPECT_EQ(ask(false), 0);
    EXPECT_EQ(ask(true), 1);
    EXPECT_EQ(folderViewer->getTreeSelection()->getCount(), 3);
}

TEST_F(FolderViewerCommands, ADirectionChangeReversesAndAColumnChangeResorts) {
    alpha->changeFlag(GTreeEntry::kKeepSorted, true);
    openBoth();
    openFolder(alpha);
    UColumnList* list = folderViewer->getColumnList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(alpha->getSortKey(), 1) << "sorted by column 0 on opening";
    list->changeSorting(0, true);
    EXPECT_EQ(folderRows(), (std::vector<std::u16string>{u"a3", u"a2", u"a1"}));
    EXPECT_EQ(alpha->getSortKey(), -1);
    list->changeSorting(2, false);
    EXPECT_EQ(alpha->getSortKey(), 3);
}

TEST_F(FolderViewerCommands, AReloadGivesTheFocusToTheInformersChoice) {
    CmObject* box = informer->object(u"Box");
    CmObject* x = informer->object(u"x");
    CmObject* y = informer->object(u"y");
    informer->setChildren(u"Box", {x, y});
    GTreeEntry* folder = tree->addEntry(tree->getRoot(), box, nullptr, -1);
    openBoth();
    openFolder(folder);
    ASSERT_EQ(folderRows(), (std::vector<std::u16string>{u"x", u"y"}));
    columns->focusAfterRefresh = y;
    informer->refreshObject(folder, true, true);
    deliver();
    ASSERT_NE(folderViewer->getFocusEntry(), nullptr);
    EXPECT_EQ(folderViewer->getFocusEntry()->getData(), y);
    EXPECT_TRUE(folderViewer->getTreeSelection()->holdsEntry(folderViewer->getFocusEntry()));
}

}  // namespace KestrovanTest
