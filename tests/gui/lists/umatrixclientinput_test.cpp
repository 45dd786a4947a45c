// Scripted mouse and keys on a matrix grid in an offscreen window: clicks
// with Shift and Command around the anchor row, the drag selection and its
// snapshot, right clicks, the selection column, inline edit controls, the
// messages, keyboard navigation of rows and cells, editing navigation, the
// remembered row of a sideways exit and type-ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "edit/commands/gaction.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ugeometry.h"
#include "gui/lists/umatrixclient.h"
#include "matrixfixture.h"
#include "support/scriptedeventhandler.h"
#include "support/virtualkeys.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using Rows = std::vector<int32>;

constexpr uint8 kTab = 2, kSpace = 7, kLeft = 11, kRight = 13;

class MatrixInputTest : public KestrovanTest::MatrixFixture {
protected:
    // The modifiers are held by UController for the whole process, so a test that stops early
    // while they are set would pass them on to the next one.
    void TearDown() override {
        UController::setKeyModifiers(0);
        KestrovanTest::MatrixFixture::TearDown();
    }
    // Three columns of 40 over the rows.
    UMatrixClient* grid(uint64 style, int32 rows, uint32 flags = 0) {
        // The columns cover 0 to 39, 40 to 79 and 80 to 119, which is what at() counts on with its
        // factor of 40.
        auto* list = new UColumnList(0);
        for (int32 i = 0; i < 3; i++) list->addColumn(40, u"C", -1, 0, nullptr);
        open(style, list, flags, rows);
        rowHeight = view->getRowHeight();
        return view->getGrid();
    }
    // For example column 2, row 3 gives x = 2 * 40 + 5 = 85 and y = 3 * rowHeight + 1, just inside
    // the cell.
    Point at(int32 column, int32 row) const { return Point(column * 40 + 5, row * rowHeight + 1); }
    // A click with the modifiers; buttons held through the drag when a
    // handler scripts them.
    bool click(int32 column, int32 row, uint32 modifiers = 0) {
        // The grid reads the modifiers from UController while it handles the press, so they have
        // to be set before the call. They are cleared afterwards so that the next click starts
        // plain.
        UController::setKeyModifiers(modifiers);
        bool result = view->getGrid()->onMouseDown(at(column, row));
        UController::setKeyModifiers(0);
        return result;
    }
    // Sets the position that tracking reads while a button is held. It is kept on the window under
    // "mouseLoc" in window coordinates, hence the conversion from the grid's own. The window owns
    // the point, and tests take it away again by setting a null object.
    void mouseAt(int32 column, int32 row) {
        Point p = at(column, row);
        view->getGrid()->localToWindowPoint(p);
        window.setObject("mouseLoc", new UPoint(p.h, p.v), UView::kOwn);
    }
    Rows selected() {
        Rows rows;
        for (int32 row = 0; row < view->getRowCount(); row++)
            if (view->isRowSelected(row))
                rows.push_back(row);
        return rows;
    }
    // Selects through the view in the order given, without any mouse or key event. The order
    // matters to the key tests, since the row selected last becomes the moving end.
    void selectOnly(const Rows& rows) {
        view->deselectAll();
        for (int32 row : rows) view->selectRow(row);
    }
    // The arguments are in another order than those of UKeyCode, which takes the character first.
    bool key(uint8 virtualKey, uint8 modifiers = 0, char16 character = 0) {
        return view->getGrid()->onKeyDown(UKeyCode(character, virtualKey, modifiers));
    }
    // For tests that open several grids: the view must be gone before grid() is called again.
    // Afterwards view is null, so TearDown() or the next grid() finds a clean start.
    void reset() {
        window.removeView(view);
        view->dropReference();
        view = nullptr;
    }
    int32 rowHeight = 0;
};

constexpr uint64 kSelectMode = UMatrixView::kSelect;

TEST_F(MatrixInputTest, PlainShiftAndCommandClicksWorkFromTheAnchorRow) {
    grid(kSelectMode, 10);
    // A plain press returns false, while presses with Shift or Command return true.
    EXPECT_FALSE(click(0, 2));
    EXPECT_EQ(selected(), Rows({2}));
    EXPECT_EQ(view->getAnchorRow(), 2);
    EXPECT_TRUE(click(0, 5, UController::kShift));
    EXPECT_EQ(selected(), Rows({2, 3, 4, 5}));
    // Row 3 lies inside the selected range 2 to 5 and is taken out alone. Command clicks leave the
    // anchor at 2, which the Shift click further down relies on: it selects 0 to 2 and drops 4, 5
    // and 8.
    EXPECT_TRUE(click(0, 3, UController::kCommand));
    EXPECT_EQ(selected(), Rows({2, 4, 5}));
    EXPECT_TRUE(click(0, 8, UController::kCommand));
    EXPECT_EQ(selected(), Rows({2, 4, 5, 8}));
    // A Shift click makes the selection exactly the range to the anchor.
    EXPECT_TRUE(click(0, 0, UController::kShift));
    EXPECT_EQ(selected(), Rows({0, 1, 2}));
    EXPECT_EQ(view->getAnchorRow(), 2);
}

TEST_F(MatrixInputTest, ClicksOffTheRowsTheSelectionColumnAndExclusiveRules) {
    // Below the last row: with bit 30 the selection goes, with selectAlways
    // too it stays.
    for (bool always : {false, true}) {
        SCOPED_TRACE(always);
        grid(kSelectMode | UMatrixView::kKeepMultipleOnClick |
                 (always ? uint64(UMatrixView::kSelectAlways) : 0),
             3);
        selectOnly({1});
        // Three rows end at 3 * rowHeight, so the point is five pixels below the last of them.
        EXPECT_FALSE(view->getGrid()->onMouseDown(Point(5, 3 * rowHeight + 5)));
        EXPECT_EQ(selected(), always ? Rows({1}) : Rows());
        // The definition was offered the click off the rows first.
        EXPECT_NE(std::find_if(definition->calls.begin(), definition->calls.end(),
                               [](const std::string& call) {
                                   // The definition records "edit column/row", and a click below
                                   // the rows comes with row -1. Just the start and the end are
                                   // compared, so the column may be anything.
                                   return call.rfind("edit ", 0) == 0 && call.ends_with("/-1");
                               }),
                  definition->calls.end());
        reset();
    }
    // With a selection column only clicks there select; others move the
    // focus cell.
    UMatrixClient* client = grid(kSelectMode | UMatrixView::kFocusCell, 4);
    // The click on column 0 moves the focus cell to row 3 and leaves row 1 selected. The click on
    // column 2 of the same row then selects it.
    view->setSelectionColumn(2);
    selectOnly({1});
    click(0, 3);
    EXPECT_EQ(selected(), Rows({1}));
    EXPECT_EQ(client->getFocusRow(), 3);
    EXPECT_EQ(client->getFocusColumn(), 0);
    click(2, 3);
    EXPECT_EQ(selected(), Rows({3}));
}

TEST_F(MatrixInputTest, CommandClickOnTheOnlyRowOfAnExclusiveSelectAlwaysListKeepsIt) {
    grid(kSelectMode | UMatrixView::kExclusive | UMatrixView::kSelectAlways, 4);
    selectOnly({2});
    // A Command click on a selected row would normally take it out, but that would leave nothing
    // selected, which kSelectAlways forbids. On row 3 the selection moves instead of growing
    // because of kExclusive.
    click(0, 2, UController::kCommand);
    EXPECT_EQ(selected(), Rows({2}));
    click(0, 3, UController::kCommand);
    EXPECT_EQ(selected(), Rows({3}));
}

TEST_F(MatrixInputTest, PressingOnOneOfSeveralRowsKeepsThemUntilReleaseOnlyWithBit30) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        grid(kSelectMode | (keep ? uint64(UMatrixView::kKeepMultipleOnClick) : 0), 6);
        selectOnly({1, 2, 3});
        // With a button held, onMouseDown() stays in its tracking loop until the button is up and
        // calls onTrack on the way. That is the one moment to look at the selection in mid-press,
        // and the handler must release the button there or the loop would go on.
        KestrovanTest::ScriptedEventHandler events;
        events.buttons = 1;
        Rows duringDrag;
        events.onTrack = [&] {
            duringDrag = selected();
            events.buttons = 0;
        };
        // The tracked position has to match the row pressed; another position would turn the press
        // into a drag across rows.
        mouseAt(0, 2);
        click(0, 2);
        EXPECT_EQ(duringDrag, keep ? Rows({1, 2, 3}) : Rows({2}));
        // In both cases the release leaves just the pressed row. The style decides when the others
        // go: at the press without it, at the release with it, so that several rows can still be
        // dragged.
        EXPECT_EQ(selected(), Rows({2}));
        window.setObject("mouseLoc", nullptr, UView::kBorrow);
        reset();
    }
}

TEST_F(MatrixInputTest, ARightClickOnASelectedRowKeepsTheSelection) {
    grid(kSelectMode, 6);
    selectOnly({1, 2, 3});
    KestrovanTest::ScriptedEventHandler events;
    // Button 4 is the right one. The style has no kKeepMultipleOnClick, so it is the button alone
    // that keeps the three rows, even after the release.
    events.buttons = 4;
    events.onTrack = [&] { events.buttons = 0; };
    mouseAt(0, 2);
    click(0, 2);
    EXPECT_EQ(selected(), Rows({1, 2, 3}));
    window.setObject("mouseLoc", nullptr, UView::kBorrow);
}

TEST_F(MatrixInputTest, AShiftDragKeepsRowsThatWereSelectedInsideTheRange) {
    grid(kSelectMode, 8);
    click(0, 2);
    click(0, 4, UController::kCommand);
    ASSERT_EQ(selected(), Rows({2, 4}));
    KestrovanTest::ScriptedEventHandler events;
    events.buttons = 1;
    std::vector<int32> path = {6, 3};
    size_t step = 0;
    // Each tracking step moves the mouse to the next row of the path and the step after the last
    // releases the button. The press at row 6 selects 2 to 6 from the anchor at 2; moving back to
    // row 3 shrinks the range to 2 to 3, and row 4 returns from the snapshot taken before the
    // drag.
    events.onTrack = [&] {
        if (step < path.size())
            mouseAt(0, path[step++]);
        else
            events.buttons = 0;
    };
    mouseAt(0, 6);
    UController::setKeyModifiers(UController::kShift);
    view->getGrid()->onMouseDown(at(0, 6));
    UController::setKeyModifiers(0);
    // Back up to row 3: 5 and 6 go, 4 was selected before and stays.
    EXPECT_EQ(selected(), Rows({2, 3, 4}));
    // The tracking state is back at 0 after the drag, so a later press does not find the old one.
    EXPECT_EQ(view->getTracking(), 0);
    window.setObject("mouseLoc", nullptr, UView::kBorrow);
}

TEST_F(MatrixInputTest, ACommittedEditControlGoesAtTheNextIdlePass) {
    UMatrixClient* client = grid(kSelectMode, 3);
    auto* control = new UView(URect(0, 0, 40, 10), nullptr);
    client->setEditControl(control, false);
    ASSERT_TRUE(client->isEditing());
    // The control is still in place right after its signal, because the removal is only posted. It
    // happens when the messenger delivers its posted messages, so code that runs in response to
    // the signal can still use the control.
    control->signalChange(1);
    EXPECT_EQ(client->getEditControl(), control);
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(client->getEditControl(), nullptr);
    EXPECT_FALSE(client->isEditing());
    // A click that the definition takes for editing is handed on again.
    definition->editAnswer = true;
    EXPECT_TRUE(click(1, 1));
    EXPECT_EQ(definition->calls.back(), "edit 1/1");
}

TEST_F(MatrixInputTest, MessagesReachTheDefinitionWithTheCellAndNavigateActsAsKeys) {
    UMatrixClient* client = grid(kSelectMode, 5);
    FMessage menu("ContextMenu");
    EXPECT_EQ(client->handleMessage(menu), 0);  // no "Where"
    // x = 45 lies in column 1, which starts at 40, and y is 3 below the top of row 2. The grid
    // adds "CellPoint" to the message with the position inside the cell, here 45 - 40 = 5 and 3.
    menu.setObject("Where", new UPoint(45, 2 * rowHeight + 3), FMessage::kOwn);
    EXPECT_EQ(client->handleMessage(menu), 5);
    EXPECT_EQ(definition->lastMessageColumn, 1);
    EXPECT_EQ(definition->lastMessageRow, 2);
    auto* cellPoint = static_cast<UPoint*>(menu.getObject("CellPoint"));
    ASSERT_NE(cellPoint, nullptr);
    EXPECT_EQ(cellPoint->h, 5);
    EXPECT_EQ(cellPoint->v, 3);

    selectOnly({3});
    // The cases run on one grid in turn, so each begins with the rows the one before left: 3 goes
    // up to 2 and down again to 3. The unknown name "Jump" and the category "Edit" are both
    // answered with 0 and change nothing, so name and category must both match.
    struct {
        const char* category;
        const char* name;
        int32 answer;
        Rows after;
    } cases[] = {{"Navigate", "Up", 1, {2}},
                 {"Navigate", "Down", 1, {3}},
                 {"Navigate", "Jump", 0, {3}},
                 {"Edit", "Up", 0, {3}}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        FMessage interpret("Interpret");
        interpret.setObject("Action", new GAction(each.category, each.name), FMessage::kOwn);
        EXPECT_EQ(client->handleMessage(interpret), each.answer);
        EXPECT_EQ(selected(), each.after);
    }
}

TEST_F(MatrixInputTest, RowNavigationMovesTheMovingEndAndShiftKeepsTheAnchor) {
    // In {3, 4, 5, 6} row 6 was selected last and is the moving end. Up therefore goes to 6 - 1 =
    // 5 alone, and Shift-Up gives up row 6 and keeps 3 to 5. The grid has 8 rows, so End selects
    // row 7. An answer of false means that the key is left for others to handle.
    struct {
        const char* name;
        Rows before;
        uint8 key;
        uint8 modifiers;
        bool answer;
        Rows after;
    } cases[] = {
        {"Up moves from the moving end", {3, 4, 5, 6}, kUp, 0, true, {5}},
        {"Shift-Up shrinks the range", {3, 4, 5, 6}, kUp, UKeyCode::kShift, true, {3, 4, 5}},
        {"Down on nothing selects row 0", {}, kDown, 0, true, {0}},
        {"Up on row 0 stays", {0}, kUp, 0, true, {0}},
        {"Home with row 0 selected stays", {0, 1, 2}, kHome, 0, true, {0, 1, 2}},
        {"End", {2}, kEnd, 0, true, {7}},
        {"Command-Down is not the grid's", {2}, kDown, UKeyCode::kCommand, false, {2}},
        {"Return without edit cells", {2}, kReturn, 0, false, {2}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case gets a new grid, so no anchor or moving end from the case before can affect
        // the result.
        grid(kSelectMode, 8);
        selectOnly(each.before);
        EXPECT_EQ(key(each.key, each.modifiers), each.answer);
        EXPECT_EQ(selected(), each.after);
        reset();
    }
}

TEST_F(MatrixInputTest, FocusCellNavigationSkipsRefusedCellsAndStopsAtTheEdgeSideways) {
    UMatrixClient* client = grid(UMatrixView::kFocusCell, 4, UMatrixView::kNoLeftWrap);
    client->setFocusRow(1);
    client->setFocusColumn(0);
    // The definition turns down column 1 as a focus cell, so Right goes from column 0 straight to
    // 2.
    definition->refusedColumn = 1;
    EXPECT_TRUE(key(kRight));
    EXPECT_EQ(client->getFocusColumn(), 2);
    EXPECT_TRUE(key(kRight));  // the last column of the row wraps to the next
    EXPECT_EQ(client->getFocusRow(), 2);
    EXPECT_EQ(client->getFocusColumn(), 0);
    // Left at the first column leaves the grid and remembers the row.
    EXPECT_FALSE(key(kLeft));
    // The value is shared by all grids, and -1 means that nothing is remembered. It holds a height
    // and not a row number, so that a list beside this one can find the row at the same level.
    EXPECT_NE(UMatrixClient::rememberedRowPosition, -1);
    int32 remembered = UMatrixClient::rememberedRowPosition;

    // A neighbour with the same flag selects the row at that height.
    auto* neighbourList = new UColumnList(0);
    neighbourList->addColumn(40, u"N", -1, 0, nullptr);
    auto* neighbourDef = new KestrovanTest::RecordingMatrixDef;
    // The neighbour has kNoRightWrap where the first grid has kNoLeftWrap, since it is left on its
    // other side. It selects rows and has no focus cell, so taking the focus shows as a selected
    // row.
    auto* neighbour = new UMatrixView(URect(0, 0, 100, kHeight), kSelectMode, neighbourDef,
                                      neighbourList, 0, UMatrixView::kNoRightWrap);
    window.addView(neighbour);
    neighbour->setRowCount(4);
    // Put back just before the focus arrives, so that nothing done while setting up the neighbour
    // can change what onFocus() finds.
    UMatrixClient::rememberedRowPosition = remembered;
    neighbour->getGrid()->onFocus();
    // The focus cell left the first grid at row 2, and both grids have rows of the same height.
    // Taking the focus also uses the position up, so a later focus change does not jump to an old
    // row.
    EXPECT_TRUE(neighbour->isRowSelected(2));
    EXPECT_EQ(UMatrixClient::rememberedRowPosition, -1);
    window.removeView(neighbour);
    neighbour->dropReference();
}

TEST_F(MatrixInputTest, TabWhileEditingMovesToTheNextEditableCellAndStopsAtTheEnd) {
    UMatrixClient* client = grid(UMatrixView::kFocusCell, 2);
    definition->editAnswer = true;
    client->setFocusRow(0);
    client->setFocusColumn(2);
    // Tab acts as editing navigation only while an edit control is set, so the test installs a
    // plain view as one. The focus is on the last column of row 0, and the next cell is column 0
    // of row 1, recorded as "key-edit 0/1".
    client->setEditControl(new UView(URect(0, 0, 10, 10), nullptr), false);
    EXPECT_TRUE(key(kTab));
    EXPECT_EQ(definition->calls.back(), "key-edit 0/1");
    EXPECT_EQ(client->getFocusRow(), 1);

    client->setFocusColumn(2);
    // Now the focus is on the last cell of the grid, with no cell to go on to. Tab is still
    // handled and ends the editing, but the focus stays where it is and the definition is not
    // asked to edit anything.
    client->setEditControl(new UView(URect(0, 0, 10, 10), nullptr), false);
    definition->calls.clear();
    EXPECT_TRUE(key(kTab));
    EXPECT_FALSE(client->isEditing());
    EXPECT_EQ(client->getFocusRow(), 1);
    EXPECT_EQ(client->getFocusColumn(), 2);
    EXPECT_TRUE(definition->calls.empty());
}

TEST_F(MatrixInputTest, CommandSpaceTogglesTheFocusRowInToggleMode) {
    UMatrixClient* client = grid(kSelectMode, 4, UMatrixView::kToggle);
    // Row 1 has the focus but is not selected. The first press selects it, the second takes it out
    // again, and neither moves the focus.
    client->setFocusRow(1);
    EXPECT_TRUE(key(kSpace, UKeyCode::kCommand, u' '));
    EXPECT_EQ(selected(), Rows({1}));
    EXPECT_TRUE(key(kSpace, UKeyCode::kCommand, u' '));
    EXPECT_EQ(selected(), Rows());
    EXPECT_EQ(client->getFocusRow(), 1);
}

TEST_F(MatrixInputTest, TypeAheadStartsAtTheFirstSelectedRowAndWraps) {
    UMatrixClient* client = grid(kSelectMode | UMatrixView::kKeySelection, 4);
    ASSERT_TRUE(client->hasKeySelector());
    ASSERT_NE(client->getKeySelector(), nullptr);
    definition->rowTexts = {"Alpha", "Beta", "Gamma", "Bravo"};
    // Starting from row 2, "Gamma", the letter b finds "Bravo" in row 3 and not "Beta" in row 1.
    // Texts are matched without regard to case.
    selectOnly({2});
    // The first letter looks past the current row.
    EXPECT_TRUE(key(0, 0, u'b'));
    EXPECT_EQ(selected(), Rows({3}));
    // A key with a modifier ends the search; the next letter wraps round.
    key(0, UKeyCode::kShift, u'X');
    // The search starts after row 3, the last one, so it goes on from the top and finds "Alpha" in
    // row 0.
    EXPECT_TRUE(key(0, 0, u'a'));
    EXPECT_EQ(selected(), Rows({0}));
    // Without row texts nothing is found and the selection stays.
    definition->rowTexts.clear();
    key(0, UKeyCode::kShift, u'X');
    key(0, 0, u'g');
    EXPECT_EQ(selected(), Rows({0}));
}

}  // namespace

namespace {

// A key that moves the selection past the bottom of the visible rows
// scrolls the new row to the top; one above the visible rows scrolls it
// just into view; type-ahead scrolls the same way.
TEST_F(MatrixInputTest, ARowBelowTheVisibleOnesComesIntoViewAsTheTopRow) {
    UMatrixClient* client =
        grid(kSelectMode | UMatrixView::kKeySelection | UScrollView::kVScroll, 40);
    // The scroll position follows at the idle pass.
    auto topRow = [&] {
        // Scrolling is applied with the deferred changes, so without this call the rectangle would
        // still show the old position. Its top is in the grid's coordinates, and dividing by the
        // row height gives the first visible row.
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        URect visible;
        EXPECT_TRUE(client->getVisibleRect(visible));
        return visible.top / rowHeight;
    };
    URect visible;
    ASSERT_TRUE(client->getVisibleRect(visible));
    // The division drops a row that is partly visible, so this is the number of whole rows on a
    // page.
    const int32 perPage = visible.getHeight() / rowHeight;
    ASSERT_GT(perPage, 2);
    ASSERT_EQ(topRow(), 0);

    // Row perPage - 1 is the last that is wholly visible, so Down goes to the first one that is
    // not.
    selectOnly({perPage - 1});
    EXPECT_TRUE(key(kDown));
    EXPECT_EQ(selected(), Rows({perPage}));
    EXPECT_EQ(topRow(), perPage) << "the new row is the top row";

    // After the scroll the row above lies just outside the top edge. It comes in by moving the
    // view one row, not a page.
    EXPECT_TRUE(key(kUp));
    EXPECT_EQ(topRow(), perPage - 1) << "a row above comes in at the top";

    // Every other row reads "row", so the letter t can match row 30 alone.
    definition->rowTexts.assign(40, "row");
    definition->rowTexts[30] = "thirty";
    EXPECT_TRUE(key(0, 0, u't'));
    EXPECT_EQ(selected(), Rows({30}));
    EXPECT_EQ(topRow(), 30);
}

}  // namespace
