// The outline's rows, geometry and focus, its edit commands with their
// "CanInterpret" answers, deletes through the action processor, refreshes
// that reload the opened entry's parent, and sorting by the column list.
#include <gtest/gtest.h>

#include "containers/cmlinkedlist.h"
#include "edit/commands/gactionprocessor.h"
#include "gui/lists/ucolumnlist.h"
#include "treeviewerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using Titles = std::vector<std::u16string>;
using V = GTreeViewerBase;

class TreeViewerRows : public TreeViewerFixture {};

TEST_F(TreeViewerRows, RowsFollowExpansionAndTheRootCanHide) {
    open(0);
    EXPECT_EQ(rows(), (Titles{u"Root", u"Alpha", u"Beta", u"Gamma"}));
    tree->setExpanded(alpha, true);
    EXPECT_EQ(rows(), (Titles{u"Root", u"Alpha", u"a1", u"a2", u"a3", u"Beta", u"Gamma"}));
    EXPECT_EQ(viewer->rowOfEntry(a2), 3);
    EXPECT_EQ(viewer->rowOfEntry(b1), -1) << "a collapsed entry's children have no row";

    // Without the root the seven rows become six and a1 moves up from row 2 to row 1. Its depth of
    // 2 still counts the hidden root: Root 0, Alpha 1, a1 2.
    viewer->setStyle(viewer->getStyle() | GTreeViewerBase::kHideRoot);
    EXPECT_EQ(viewer->countRows(), 6);
    GTreeRowInfo info;
    // locateRow works from whichever field is set: given an entry it fills in the row and depth,
    // and given a row, as in the next test, it looks up that row.
    info.entry = a1;
    ASSERT_TRUE(viewer->locateRow(info));
    EXPECT_EQ(info.row, 1);
    EXPECT_EQ(info.depth, 2);
}

TEST_F(TreeViewerRows, HiddenLeavesAndAnEmptyHiddenRoot) {
    tree->setExpanded(alpha, true);
    open(0x1);  // hideLeaves
    // Gamma stays although it has no children: a row is hidden for being a leaf, not for being
    // empty.
    EXPECT_EQ(rows(), (Titles{u"Root", u"Alpha", u"Beta", u"Gamma"}));

    // The old viewer is taken out and released before open() sets up another with a different
    // style.
    window.removeView(viewer);
    viewer->dropReference();
    viewer = nullptr;
    GTreeEntry* root = tree->getRoot();
    while (root->getFirstChild()) tree->removeEntry(root->getFirstChild());
    open(GTreeViewerBase::kHideRoot);
    EXPECT_EQ(viewer->countRows(), 0);
    GTreeRowInfo info;
    info.row = 0;
    EXPECT_FALSE(viewer->locateRow(info));
    URect size;
    viewer->computeContentSize(size);
    // An outline without rows still keeps 12 pixels of height.
    EXPECT_EQ(size.getHeight(), 12);
}

TEST_F(TreeViewerRows, RowsUnderPointsAndTheirTops) {
    open(0);
    // Rows are 16 pixels high below a top margin of 6, so the row is (y - 6) / 16 with the
    // division cut off towards zero. 21 gives 15 / 16 = 0 and 22 gives 1; -9 gives -15 / 16 = 0,
    // and only -10 reaches -1. Points in the margin and just above it thus count as row 0.
    const struct { int32 y, row; } cases[] = {{0, 0}, {5, 0}, {21, 0}, {22, 1}, {-9, 0}, {-10, -1}};
    for (const auto& c : cases) EXPECT_EQ(viewer->getRowAt(c.y), c.row) << "y " << c.y;
    EXPECT_EQ(viewer->getRowTop(2), 38);

    window.removeView(viewer);
    viewer->dropReference();
    open(GTreeViewerBase::kColumnLines | GTreeViewerBase::kRowLines);
    // With column and row lines the top margin is gone, so the first row starts at 0 instead of 6.
    EXPECT_EQ(viewer->getRowTop(0), 0);
    GTreeRowInfo info;
    info.entry = tree->getRoot();
    URect rect;
    ASSERT_TRUE(viewer->getEntryRowRect(info, rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
}

TEST_F(TreeViewerRows, FocusOpensTheEntryAndRevealsIt) {
    open(0);
    viewer->setFocusEntry(a2, false, true, true);
    deliver();
    EXPECT_EQ(viewer->getFocusEntry(), a2);
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kExpanded)) << "ancestors are expanded";
    EXPECT_EQ(viewer->getOpenedEntry(), alpha) << "a leaf opens its folder";
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kOpened));
    EXPECT_EQ(selected(), (Titles{u"a2"}));

    // The second argument asks for the other branches to be closed. Alpha was expanded only to
    // reveal a2, and it also loses its opened flag, since one entry is open at a time.
    viewer->setFocusEntry(beta, true, true, true);
    EXPECT_FALSE(alpha->hasFlag(GTreeEntry::kExpanded)) << "collapse others";
    EXPECT_FALSE(alpha->hasFlag(GTreeEntry::kOpened));
    EXPECT_EQ(viewer->getOpenedEntry(), beta);
}

TEST_F(TreeViewerRows, AViewerIsNotCloned) {
    open(V::kTypeAhead);
    EXPECT_EQ(viewer->clone(), nullptr) << "a copy would release what it never held";
}

// --- Commands ----------------------------------------------------------------------------

class TreeViewerCommands : public TreeViewerFixture {
protected:
    // The viewer's edit commands reach the processor through the global pointer, so it is set
    // before a test runs any command.
    void SetUp() override {
        TreeViewerFixture::SetUp();
        processor = new GActionProcessor;
        GActionProcessorBase::setGlobalProcessor(processor);
    }
    void TearDown() override {
        // The global pointer is cleared before the reference is dropped, so it never points to a
        // released processor.
        GActionProcessorBase::setGlobalProcessor(nullptr);
        processor->dropReference();
        TreeViewerFixture::TearDown();
    }
    GActionProcessor* processor = nullptr;
};

TEST_F(TreeViewerCommands, SelectAllNeedsMultipleSelectionAndTakesSiblings) {
    GTreeEntry* d1 = dataLeaf(gamma, u"d1");
    dataLeaf(gamma, u"d2");
    open(0);
    tree->setExpanded(alpha, true);
    tree->setExpanded(gamma, true);
    click(d1, true);
    // With false the command is only asked whether it could run; with true it is carried out.
    // Select All answers 0 to both in single selection, otherwise 1 to the question and 2 once
    // done.
    EXPECT_EQ(command("Edit", "Select All", false), 0);
    EXPECT_EQ(command("Edit", "Select All", true), 0);
    EXPECT_EQ(selected(), (Titles{u"d1"}));

    viewer->setStyle(viewer->getStyle() | GTreeViewerBase::kMultiSelect);
    EXPECT_EQ(command("Edit", "Select All", false), 1);
    EXPECT_EQ(command("Edit", "Select All", true), 2);
    EXPECT_EQ(selected(), (Titles{u"d1", u"d2"})) << "the leaf's siblings, not every row";

    click(alpha, true);
    EXPECT_EQ(command("Edit", "Select All", true), 2);
    EXPECT_EQ(selected(), (Titles{u"a1", u"a2", u"a3"})) << "a plain folder: its children";

    informer->setFlags(GTreeInformer::kFreeSelections);
    EXPECT_EQ(command("Edit", "Select All", true), 2);
    // With free selections the sibling rule no longer applies, so every row is taken, the root
    // included.
    EXPECT_EQ(selection()->getCount(), viewer->countRows());
    EXPECT_EQ(command("Edit", "Select None", false), 1);
    EXPECT_EQ(command("Edit", "Select None", true), 1);
    EXPECT_EQ(selection()->getCount(), 0);
    EXPECT_EQ(command("Edit", "Select None", false), 0);
}

TEST_F(TreeViewerCommands, QuestionsChangeNothing) {
    open(GTreeViewerBase::kMultiSelect);
    tree->setExpanded(alpha, true);
    click(a1, true);
    EXPECT_EQ(command("Edit", "Rename", false), 1);
    EXPECT_EQ(viewer->getEditControl(), nullptr);
    EXPECT_EQ(command("Navigate", "Toggle Selection", false), 1);
    EXPECT_EQ(selected(), (Titles{u"a1"}));
    // The same command, now carried out, takes the focused a1 back out of the selection.
    EXPECT_EQ(command("Navigate", "Toggle Selection", true), 2);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(command("Edit", "Delete", false), 0) << "nothing selected";
    // -1 differs from the 0 of a command that cannot run at the moment, and also from the 0 of an
    // unknown name below.
    EXPECT_EQ(command("Edit", "Copy", false), -1) << "the informer offers no copy";
    EXPECT_EQ(command("Edit", "Unknown", false), 0);

    informer->setFlags(GTreeInformer::kNoRenaming);
    EXPECT_EQ(command("Edit", "Rename", false), 0);
}

TEST_F(TreeViewerCommands, DeletingTheLastRowSelectsTheNewLastAndUndoes) {
    open(0);
    tree->setExpanded(alpha, true);
    // Gamma is the last row, so no row can move up into its place and the selection has to fall
    // back to Beta.
    click(gamma, true);
    EXPECT_EQ(command("Edit", "Delete", false), 1);
    EXPECT_EQ(command("Edit", "Delete", true), 1);
    deliver();
    EXPECT_EQ(rows(), (Titles{u"Root", u"Alpha", u"a1", u"a2", u"a3", u"Beta"}));
    EXPECT_EQ(selected(), (Titles{u"Beta"}));
    EXPECT_EQ(viewer->getFocusEntry(), beta);
    ASSERT_NE(processor->getUndoAction(), nullptr) << "one undoable action";
    EXPECT_TRUE(processor->undo());
    deliver();
    EXPECT_EQ(rows().back(), u"Gamma");
}

TEST_F(TreeViewerCommands, ASelectionAcrossALoadedParentIsNotDeleted) {
    open(GTreeViewerBase::kMultiSelect);
    informer->setFlags(GTreeInformer::kFreeSelections);
    tree->setExpanded(alpha, true);
    tree->setExpanded(beta, true);
    // Set by hand to make Beta look like a parent whose children came from the informer. Alpha
    // stays unmarked, so the selection mixes both kinds.
    beta->changeFlag(GTreeEntry::kLoaded, true);
    click(a1, true);
    click(b1, false);
    // The command answers 1 although neither entry goes: both keep their rows, and no undo action
    // is recorded.
    EXPECT_EQ(command("Edit", "Delete", true), 1);
    deliver();
    // Row 2: Root is 0 and Alpha is 1.
    EXPECT_EQ(viewer->rowOfEntry(a1), 3 - 1);
    EXPECT_GE(viewer->rowOfEntry(b1), 0);
    EXPECT_EQ(processor->getUndoAction(), nullptr);
}

TEST_F(TreeViewerCommands, SortingByTheColumnListSetsTheRootsKey) {
    open(0);
    auto* columns = new UColumnList(UColumnList::kSort);
    columns->addColumn(80, u"Name", 20, 0, nullptr);
    columns->addColumn(40, u"Size", 20, 0, nullptr);
    columns->addColumn(40, u"Kind", 20, 0, nullptr);
    EXPECT_TRUE(viewer->setColumnList(columns));
    // Setting the list that is already in place changes nothing and answers false.
    EXPECT_FALSE(viewer->setColumnList(columns));
    EXPECT_FALSE(columns->getColumnAt(0)->hasFlag(UColumn::kMovable));
    columns->changeSorting(2, true);
    deliver();
    // Sort keys count columns from one so that the sign can carry the direction even for the first
    // column: index 2 becomes 3, negated to -3.
    EXPECT_EQ(tree->getRoot()->getSortKey(), -3);
    // The viewer lets go of the list before the test drops its own reference.
    viewer->setColumnList(nullptr);
    columns->dropReference();
}

TEST_F(TreeViewerCommands, AReloadOfTheOpenedEntrysParentKeepsItFocused) {
    open(0);
    viewer->setFocusEntry(beta, false, false, true);
    deliver();
    GTreeEntry* root = tree->getRoot();
    root->changeFlag(GTreeEntry::kLoaded, true);
    // Refreshing the loaded root moves focus, opened entry and selection from beta up to the root
    // itself, so all three agree on an entry that outlives the reload.
    informer->refreshObject(root, true, true);
    deliver();
    EXPECT_EQ(viewer->getFocusEntry(), root);
    EXPECT_EQ(viewer->getOpenedEntry(), root);
    EXPECT_EQ(selection()->getFirstEntry(), root);
}

TEST_F(TreeViewerCommands, MatchesAreRevealedAndSelectedWithTheRestCollapsed) {
    open(V::kMultiSelect);
    tree->setExpanded(beta, true);
    struct Named : GTreeFilter {
        bool accept(GTreeEntry* entry) override {
            const char16* name = entry->getOwnName();
            // An entry may have no name of its own, so null is tested before the first character
            // is read. The comparison is case-sensitive: a1 to a3 and Gamma match, while Alpha
            // does not and is expanded only as their parent.
            return name && (name[0] == u'a' || name[0] == u'G');
        }
    } filter;
    ASSERT_TRUE(viewer->expandToMatches(filter));
    EXPECT_EQ(selected(), (Titles{u"a1", u"a2", u"a3", u"Gamma"}));
    // Focus goes to the first match in row order.
    EXPECT_EQ(viewer->getFocusEntry(), a1);
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kExpanded));
    EXPECT_FALSE(beta->hasFlag(GTreeEntry::kExpanded));
    struct Nothing : GTreeFilter {
        bool accept(GTreeEntry*) override { return false; }
    } nothing;
    // A filter that accepts no entry makes the call answer false.
    EXPECT_FALSE(viewer->expandToMatches(nothing));
}

TEST_F(TreeViewerCommands, ANewFolderIsInsertedUndoablyAndRenamedAtOnce) {
    open(0);
    viewer->insertNewEntry(beta);
    GTreeEntry* made = beta->getLastChild();
    // The new folder is appended behind b1, so a last child other than b1 proves the insertion.
    ASSERT_NE(made, b1);
    EXPECT_EQ(std::u16string(tree->getEntryTitle(made).chars16()), u"New Folder");
    EXPECT_EQ(viewer->getFocusEntry(), made);
    EXPECT_EQ(viewer->getEditEntry(), made);
    EXPECT_NE(viewer->getEditControl(), nullptr);
    // The editor is closed first because the undo takes away the entry it is editing.
    viewer->setEditControl(nullptr);
    EXPECT_TRUE(processor->undo());
    EXPECT_EQ(beta->getLastChild(), b1);
}

}  // namespace
