// The folder viewer: its rows follow the master's opened folder, its title
// bar, navigation into sub-folders, clicks and double clicks, the rows it
// draws (read back from the window's pixels), the cell editor's moves, its
// commands, sorting and refreshes.
#include "edit/treeviewer/gfolderviewer.h"

#include "edit/treeviewer/gfoldertitleview.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolor.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "support/folderdoubles.h"
#include "support/scriptedeventhandler.h"
#include "treeviewerfixture.h"

namespace KestrovanTest {

class FolderViewerFixture : public TreeViewerFixture {
protected:
    void SetUp() override {
        TreeViewerFixture::SetUp();
        // The base class has made its own informer by now. It is released before the pointer is
        // set to the new one, and the base class goes on working with that.
        informer->dropReference();
        columns = new ColumnTreeInformer(tree, GTreeInformer::kNoRenaming);
        informer = columns;
    }
    // Takes things down in the reverse order of their making. The title bar was built on the
    // folder viewer, and the folder viewer on what the base class cleans up, so each goes before
    // the thing it depends on. The null checks serve tests that open only some of them.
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
        // The outline keeps x = 0 to 99 and the folder viewer takes the rest, so the two do not
        // overlap.
        viewer->setFrame(URect(0, 0, 100, kHeight), false);
        folderViewer = new GFolderViewer(URect(100, 0, kWidth, kHeight), viewer);
        window.addView(folderViewer);
        deliver();
    }
    void openFolder(GTreeEntry* entry) {
        click(entry, true);
        deliver();
    }
    // Asks the viewer for its rows instead of walking the folder's children, so the tests see what
    // the viewer shows. The loop has no limit of its own and ends at the first row that locateRow
    // refuses; without a folder that is row 0, which gives an empty list.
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

    // The same object as informer under its fuller type, for the clicks and the focus choice that
    // the base type does not offer. It holds no second reference.
    ColumnTreeInformer* columns = nullptr;
    // Null until a test opens one, and TearDown relies on that. The same goes for title.
    GFolderViewer* folderViewer = nullptr;
    GFolderTitleView* title = nullptr;
};

using FolderViewerRows = FolderViewerFixture;

TEST_F(FolderViewerRows, ShowsTheChildrenOfTheMastersOpenedFolderFromTheTop) {
    openBoth();
    // No folder has been opened in the outline yet, so there is nothing to list.
    EXPECT_TRUE(folderRows().empty());
    openFolder(alpha);
    EXPECT_EQ(folderViewer->getFolderEntry(), alpha);
    EXPECT_EQ(folderRows(), (std::vector<std::u16string>{u"a1", u"a2", u"a3"}));
    EXPECT_EQ(folderViewer->getFocusEntry(), a1) << "the first child takes the focus";
    EXPECT_EQ(folderViewer->getRowTop(0), 0);
    // 40 / 16 is 2.5, so the point lies in row 2, which covers y = 32 to 47.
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
    // The title bar is built on the folder viewer and not on the outline, so going to Deep through
    // the master also checks that the new folder comes back to the viewer and on to the title.
    folderViewer->revealInMaster(deep);
    deliver();
    EXPECT_EQ(std::u16string(title->getTitle()), u"Root\\Alpha\\Deep");
    // The bounds are 100 wide, so the left edge 2 and the right edge 99 leave 97.
    EXPECT_EQ(title->getLocalRect().getWidth(), 100 - 1 - 2) << "bounds inset (2, 2, w - 1, h - 2)";
}

TEST_F(FolderViewerRows, ASubFolderIsRevealedExpandedAndOpenedInTheMaster) {
    GTreeEntry* deep = tree->insertEntry(alpha, u"Deep", -1);
    leaf(deep, u"d1");
    openBoth();
    openFolder(alpha);
    // With Alpha collapsed, Deep has no visible row in the outline. Revealing it has to expand
    // Alpha first, or there would be no row to focus.
    tree->setExpanded(alpha, false);
    folderViewer->revealInMaster(deep);
    deliver();
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(viewer->getFocusEntry(), deep);
    EXPECT_EQ(folderRows(), (std::vector<std::u16string>{u"d1"}));
}

TEST_F(FolderViewerRows, OpeningALeafDoesNotNavigate) {
    // Renaming and cell editing are both switched off, so opening the focused leaf a1 has no
    // editor to fall back on and answers false.
    informer->setFlags(GTreeInformer::kNoRenaming | GTreeInformer::kNoCellEditing);
    openBoth();
    openFolder(alpha);
    EXPECT_FALSE(folderViewer->openFocusEntry());
    EXPECT_EQ(folderViewer->getFolderEntry(), alpha);
}

TEST_F(FolderViewerRows, AViewerWithoutAMasterShowsTheFolderItIsGiven) {
    // Built on an informer instead of an outline, so no master tells it which folder to show and
    // setFolder has to.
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

using FolderViewerClicks = FolderViewerFixture;

// A click selects the row and hands the cell under the point to the
// informer; a cell it takes becomes the edit column. Below the rows a click
// does nothing more.
TEST_F(FolderViewerClicks, AClickSelectsTheRowAndOffersTheCellUnderIt) {
    // Box is a data entry whose children come from the informer, so the cells clicked below belong
    // to data entries and not to plain ones.
    CmObject* box = informer->object(u"Box");
    informer->setChildren(u"Box", {informer->object(u"x"), informer->object(u"y")});
    GTreeEntry* folder = tree->addEntry(tree->getRoot(), box, nullptr, -1);
    openBoth();
    openFolder(folder);
    ASSERT_EQ(folderRows(), (std::vector<std::u16string>{u"x", u"y"}));
    GTreeRowInfo second;
    second.row = 1;
    ASSERT_TRUE(folderViewer->locateRow(second));
    // Opening the folder may already have offered cells; only the coming click should be in the
    // list.
    columns->clicks.clear();

    // With columns 50 wide and rows 16 high, x = 75 lies in column 1 (50 to 99) and y = 24 in row
    // 1 (16 to 31).
    EXPECT_TRUE(folderViewer->onMouseDown(Point(75, 16 + 8)));  // column 1 of row 1
    EXPECT_TRUE(folderViewer->getTreeSelection()->holdsEntry(second.entry));
    EXPECT_EQ(folderViewer->getTreeSelection()->getCount(), 1);
    using Click = std::pair<GTreeEntry*, int32_t>;
    EXPECT_EQ(columns->clicks, (std::vector<Click>{{second.entry, 1}}));
    EXPECT_EQ(folderViewer->getEditColumn(), 1);

    columns->clicks.clear();
    // The two rows end at y = 32. The press is still answered with true, yet no cell is offered
    // and the selection stays as it was.
    EXPECT_TRUE(folderViewer->onMouseDown(Point(75, 150)));
    EXPECT_TRUE(columns->clicks.empty()) << "no row there";
    EXPECT_TRUE(folderViewer->getTreeSelection()->holdsEntry(second.entry));
}

// A double click on a sub-folder's row opens it through the master; on a
// row that cannot have children it does not navigate.
TEST_F(FolderViewerClicks, ADoubleClickOpensASubFolderThroughTheMaster) {
    GTreeEntry* deep = tree->insertEntry(alpha, u"Deep", -1);
    leaf(deep, u"d1");
    openBoth();
    openFolder(alpha);
    // Collapsed so that the double click has to expand it again on the way to Deep.
    tree->setExpanded(alpha, false);
    ASSERT_EQ(folderRows(), (std::vector<std::u16string>{u"a1", u"a2", u"a3", u"Deep"}));
    ScriptedEventHandler events;
    // From here on presses count as double clicks, for as long as the handler is in scope.
    events.doubleClickAnswer = true;
    // Deep is the fourth entry, row 3, so y = 56 hits the middle of its row.
    EXPECT_TRUE(folderViewer->onMouseDown(Point(10, 3 * 16 + 8)));
    deliver();
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(viewer->getFocusEntry(), deep);
    ASSERT_EQ(folderRows(), (std::vector<std::u16string>{u"d1"}));

    // The list now shows Deep's children, so the top row, which was a1 before, is d1.
    EXPECT_TRUE(folderViewer->onMouseDown(Point(10, 8)));
    deliver();
    EXPECT_EQ(folderViewer->getFolderEntry(), deep) << "d1 cannot have children";
    EXPECT_EQ(viewer->getFocusEntry(), deep);
}

// Four clearly different colours, so that a single pixel tells whether background, highlight,
// focus frame or informer painted it last.
constexpr uint32_t kFolderBack = 0xffffff;
constexpr uint32_t kFolderSelected = 0x3060c0;
constexpr uint32_t kFolderFocus = 0xe02020;
constexpr uint32_t kFolderCell = 0x20c020;

// Paints every cell it is asked to draw outside the tree column and notes
// the row, the column and the cell.
class FolderPaintingInformer : public ColumnTreeInformer {
public:
    FolderPaintingInformer(GTree* tree, uint32 flags, bool withColumns)
        : ColumnTreeInformer(tree, flags), withColumns(withColumns) {}
    bool setupColumns(CmObject* object, UColumnList* list, int32_t style) override {
        // Without columns the base class is not asked at all, so the list stays empty and the
        // viewer works with a single column.
        return withColumns && ColumnTreeInformer::setupColumns(object, list, style);
    }
    bool drawCell(GTreeEntry*, UDrawPort& port, const URect& cell, int32 column,
                  int32 row) override {
        // Noted before anything is decided, so the record also holds the cells of column 0 that
        // are then declined.
        drawn.push_back({row, column, cell});
        if (column == 0)
            return false;
        port.setBrush(UBrush(UColor(kFolderCell)));
        // Only a strip of 6 pixels at the left is painted. The rest of the cell keeps the
        // background or the highlight below it, and the tests read that too.
        port.paintRect(URect(cell.left, cell.top, cell.left + 6, cell.bottom));
        return true;
    }
    struct Drawn {
        int32 row, column;
        URect cell;
    };
    // Kept in the order of the calls, so the first element is the topmost row drawn. Cleared
    // before each drawing by the fixture's draw.
    std::vector<Drawn> drawn;
    bool withColumns;
};

class FolderViewerDrawing : public FolderViewerFixture {
protected:
    void TearDown() override {
        // The keyboard focus is taken away before the viewer is removed and released, so that the
        // desktop does not go on naming a view that is gone.
        UDesktop::instance()->setFocusView(nullptr);
        FolderViewerFixture::TearDown();
    }
    // A folder viewer without a master over Alpha, as wide as the window;
    // a2 selected, a1 focused with the keyboard focus.
    void openAlpha(bool withColumns) {
        // The second exchange of the informer, after the one in SetUp. All three pointers must end
        // up on the new object, as the base classes use informer and the tests use columns and
        // painter.
        informer->dropReference();
        painter = new FolderPaintingInformer(tree, GTreeInformer::kNoRenaming, withColumns);
        informer = columns = painter;
        GTreeDrawStyle& style = informer->getStyle();
        style.setBrush(UBrush(UColor(kFolderBack)));
        style.colors[GTreeDrawStyle::kSelectedBackground] = UColor(kFolderSelected);
        style.colors[GTreeDrawStyle::kFocusFrame] = UColor(kFolderFocus);
        folderViewer = new GFolderViewer(URect(0, 0, kWidth, kHeight), informer);
        window.addView(folderViewer);
        folderViewer->setFolder(alpha);
        GTreeRowInfo info;
        info.entry = a2;
        URect rect;
        // Only the entry is filled in beforehand. This call supplies the rectangle that selectRow
        // needs along with it.
        ASSERT_TRUE(folderViewer->getEntryRowRect(info, rect));
        folderViewer->selectRow(info, rect, true);
        // Comes after the selection, and moves the focus to a1 while a2 stays selected. With
        // highlight and frame on different rows, each can be checked by itself.
        folderViewer->setFocusEntry(a1, false, false, false);
        folderViewer->takeFocus();
        ASSERT_TRUE(folderViewer->hasFocus());
        deliver();
    }
    void draw(const URect& region) {
        painter->drawn.clear();
        folderViewer->drawRect(region);
    }
    uint32_t at(int x, int y) { return pixel(x, y); }

    FolderPaintingInformer* painter = nullptr;
};

TEST_F(FolderViewerDrawing, ColumnsCellsTheSelectedRowAcrossTheWidthAndTheFocusedCell) {
    openAlpha(true);
    ASSERT_NE(folderViewer->getColumnList(), nullptr);
    ASSERT_EQ(folderViewer->getColumnList()->getCount(), 3);
    draw(folderViewer->getLocalRect());
    const int32 width = folderViewer->getWidth();  // 200: past the three columns of 50
    // The informer's cells of columns 1 and 2, in every row.
    for (int32 row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        // Columns 1 and 2 start at x = 50 and 100, and the informer's strip covers the first 6
        // pixels of each, so 52 and 102 lie inside it.
        EXPECT_EQ(at(52, row * 16 + 8), kFolderCell);
        EXPECT_EQ(at(102, row * 16 + 8), kFolderCell);
    }
    // a2's row is highlighted across the whole width, a3's is not.
    EXPECT_EQ(at(45, 16 + 8), kFolderSelected);
    // x = 197 is past the end of the last column at 150. The highlight has to follow the width of
    // the view and not that of the columns.
    EXPECT_EQ(at(width - 3, 16 + 8), kFolderSelected);
    EXPECT_EQ(at(45, 32 + 8), kFolderBack);
    EXPECT_EQ(at(width - 3, 32 + 8), kFolderBack);
    // The focused entry's edit column is framed: column 0 of a1, then
    // column 1.
    ASSERT_EQ(folderViewer->getEditColumn(), 0);
    EXPECT_EQ(at(0, 8), kFolderFocus);
    // The right line of a cell's frame lies two pixels before the next column starts: 48 for
    // column 0, and 98 for column 1, whose left line is at 50.
    EXPECT_EQ(at(48, 8), kFolderFocus);
    EXPECT_NE(at(98, 8), kFolderFocus);
    // One step to the right keeps the row and moves the edit column from 0 to 1.
    folderViewer->stepIntoOrOut(false);
    ASSERT_EQ(folderViewer->getEditColumn(), 1);
    draw(folderViewer->getLocalRect());
    EXPECT_NE(at(0, 8), kFolderFocus);
    EXPECT_EQ(at(50, 8), kFolderFocus);
    EXPECT_EQ(at(98, 8), kFolderFocus);

    // Rows are drawn from y = 0: a region from y = 40 starts with the row at
    // y = 32.
    draw(URect(0, 40, width, 44));
    ASSERT_FALSE(painter->drawn.empty());
    EXPECT_EQ(painter->drawn.front().row, 2);
    for (const auto& cell : painter->drawn) EXPECT_EQ(cell.row, 2);
}

TEST_F(FolderViewerDrawing, OneColumnFramesTheWholeRowAndDrawsElevenPixelsAfterTheTitle) {
    openAlpha(false);
    EXPECT_EQ(folderViewer->getColumnList(), nullptr);
    draw(folderViewer->getLocalRect());
    const int32 width = folderViewer->getWidth();
    std::vector<int32> rows;
    for (const auto& cell : painter->drawn) {
        // Without a column list the informer is asked once for each row, with -1 in place of a
        // column number.
        EXPECT_EQ(cell.column, -1);
        rows.push_back(cell.row);
    }
    EXPECT_EQ(rows, (std::vector<int32>{0, 1, 2}));
    // After the title, an 11-pixel gap, then what the informer draws.
    const URect after = painter->drawn.front().cell;
    int32 titleWidth = 0;
    {
        // The title is drawn once more just to get its width, which drawEntryTitle returns. The
        // inner block ends the port before any pixel is read.
        UDrawPort port(folderViewer);
        const int32 margin = folderViewer->getLeftMargin();
        titleWidth =
            folderViewer->drawEntryTitle(port, URect(margin, 0, width, 16), a1, false, false);
    }
    EXPECT_GT(titleWidth, 0);
    EXPECT_EQ(after.left, folderViewer->getLeftMargin() + titleWidth + 11);
    EXPECT_EQ(at(after.left + 1, 8), kFolderCell);
    // Covers exactly the 11 pixels between the end of the title and the informer's part; neither
    // of them may reach into the gap.
    for (int x = after.left - 11; x < after.left; x++) EXPECT_EQ(at(x, 8), kFolderBack) << x;
    // The focus frame goes round the whole row of a1.
    for (int x : {0, width / 2, width - 1}) EXPECT_EQ(at(x, 0), kFolderFocus) << x;
    // The right edge at half height shows that the frame is closed at the side and is not just a
    // line along the top.
    EXPECT_EQ(at(width - 1, 8), kFolderFocus);
    EXPECT_EQ(at(width - 1, 16 + 8), kFolderSelected) << "a2's highlight, not framed";
}

using FolderViewerEditing = FolderViewerFixture;

TEST_F(FolderViewerEditing, TabWalksTheEditableCellsAndWrapsAround) {
    openBoth();
    openFolder(alpha);
    // Column 0 (the tree column) opens no editor and cannot be renamed.
    folderViewer->setFocusEntry(a1, false, false, true);
    columns->clicks.clear();
    // Direction 1 goes on to the next cell and 0 to the one before, while 3 goes down a row. Each
    // cell on the way is offered to the informer until it takes one.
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
    // Four moves make six offers, since column 0 of a2 is offered and declined once in each
    // direction before the walk goes on.
    EXPECT_EQ(columns->clicks,
              (std::vector<Click>{{a1, 1}, {a1, 2}, {a2, 0}, {a2, 1}, {a2, 0}, {a1, 2}}));

    folderViewer->setFocusEntry(a3, false, false, true);
    // The edit column is still 2 from the walk. Moving down keeps it while the row wraps from a3
    // to a1.
    folderViewer->moveEditCell(3);  // down from the last row wraps to row 0
    EXPECT_EQ(folderViewer->getFocusEntry(), a1);
    EXPECT_EQ(folderViewer->getEditColumn(), 2);
}

TEST_F(FolderViewerEditing, PageKeysOnlyCloseTheEditor) {
    openBoth();
    openFolder(alpha);
    folderViewer->moveEditCell(1);
    const int32 column = folderViewer->getEditColumn();
    // The number of offers so far. The page directions 4 and 5 must not add to it, as they look
    // for no new cell.
    const size_t calls = columns->clicks.size();
    for (int32 direction : {4, 5}) {
        folderViewer->moveEditCell(direction);
        EXPECT_EQ(folderViewer->getEditColumn(), column);
    }
    EXPECT_EQ(columns->clicks.size(), calls);
    // The page moves have closed the editor, so the viewer answers false and does not use up the
    // key.
    EXPECT_FALSE(folderViewer->onKeyDown(UKeyCode(0, GFolderViewer::kTabKey, 0)))
        << "Tab without an editor is left to the window";
}

TEST_F(FolderViewerEditing, ArrowsMoveTheFocusedColumnAcrossRows) {
    openBoth();
    openFolder(alpha);
    // Starting at column 0 of a1, a step to the left leaves the row at its start, so it goes on at
    // the last column of the row above, which is a3 after wrapping.
    folderViewer->stepIntoOrOut(true);  // left of column 0: last column, a row up (wraps)
    EXPECT_EQ(folderViewer->getEditColumn(), 2);
    folderViewer->setFocusEntry(a1, false, false, true);
    // Column 2 was kept when the focus was set back to a1, so this step leaves the row at its end
    // and lands on column 0 of a2.
    folderViewer->stepIntoOrOut(false);  // right of the last column: column 0, a row down
    EXPECT_EQ(folderViewer->getEditColumn(), 0);
    EXPECT_EQ(folderViewer->getFocusEntry(), a2);
}

using FolderViewerCommands = FolderViewerFixture;

TEST_F(FolderViewerCommands, SelectAllIsPerformedButNotOffered) {
    openBoth();
    openFolder(alpha);
    // Sends the same action either as a question ("CanInterpret") or as an order ("Interpret") and
    // returns the viewer's answer, so both can be compared.
    auto ask = [&](bool perform) {
        auto* action = new GAction("Edit", "Select All");
        auto* message = new FMessage(perform ? "Interpret" : "CanInterpret");
        // With kOwn the message takes over the action. Releasing the message is therefore enough,
        // and the action must not be released here as well.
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
    // Must be set before the folder is opened, as the sorting by column 0 checked below happens on
    // opening.
    alpha->changeFlag(GTreeEntry::kKeepSorted, true);
    openBoth();
    openFolder(alpha);
    UColumnList* list = folderViewer->getColumnList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(alpha->getSortKey(), 1) << "sorted by column 0 on opening";
    // Same column with the other direction: the rows a1, a2, a3 are turned round and key 1 becomes
    // -1.
    list->changeSorting(0, true);
    EXPECT_EQ(folderRows(), (std::vector<std::u16string>{u"a3", u"a2", u"a1"}));
    EXPECT_EQ(alpha->getSortKey(), -1);
    // Another column in rising order, so the key is 2 + 1 = 3.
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
    // y and not x, because the first child gets the focus when a folder is opened. Only the second
    // one shows that the informer's choice was followed.
    columns->focusAfterRefresh = y;
    informer->refreshObject(folder, true, true);
    deliver();
    ASSERT_NE(folderViewer->getFocusEntry(), nullptr);
    // Compared by data object and not by entry, since the reload may have made new entries for the
    // same objects.
    EXPECT_EQ(folderViewer->getFocusEntry()->getData(), y);
    EXPECT_TRUE(folderViewer->getTreeSelection()->holdsEntry(folderViewer->getFocusEntry()));
}

}  // namespace KestrovanTest
