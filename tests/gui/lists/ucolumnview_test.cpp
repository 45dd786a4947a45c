// The column header in an offscreen window with scripted mouse: resize
// zones and click targets, sorting clicks, edge drags held at the minimum,
// the queued value changes delivered with a new width, title drags that
// move columns, the column menu, the text lightness correction, setups stored and restored through
// the defaults, and the select-all/none items of a matrix view's context menu.
#include "gui/lists/ucolumnview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bitset.h"
#include "components/fmessage.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ugeometry.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/uselectallnoneview.h"
#include "gui/menus/umenu.h"
#include "gui/values/uvalue.h"
#include "matrixfixture.h"
#include "storage/fdefaults.h"
#include "storage/fxmlarchive.h"
#include "support/fuzzseedfile.h"
#include "support/memorydefaults.h"
#include "support/scriptedeventhandler.h"

using namespace Kestrovan;

namespace {

// Adds a column header and its list to the matrix fixture, and drives the header with scripted
// presses. Tests that release the header themselves must set the pointer to null, as TearDown and
// a second make rely on it.
class ColumnHeaderTest : public KestrovanTest::MatrixFixture {
protected:
    void TearDown() override {
        // The header goes before the base TearDown, while the fixture's scheme is still the main
        // one.
        if (header) {
            window.removeView(header);
            header->dropReference();
        }
        window.setObject("mouseLoc", nullptr, UView::kBorrow);
        KestrovanTest::MatrixFixture::TearDown();
    }
    // Columns 100, 50 and 80 wide (the second with minimum 20) in a header
    // 300 wide.
    UColumnView* make(uint16 flags, uint32 columnFlags = 0) {
        list = new UColumnList(flags);
        list->addColumn(100, u"First", 30, columnFlags, nullptr);
        list->addColumn(50, u"Second", 20, columnFlags, nullptr);
        list->addColumn(80, u"Third", 30, columnFlags, nullptr);
        header = new UColumnView(URect(0, 0, 300, 16), list, nullptr);
        // The header keeps a reference of its own, so the first one is given up here. From now on
        // list is valid only as long as the header lives: read what you need from it before
        // dropping the header.
        list->dropReference();
        window.addView(header);
        return header;
    }
    // Puts the position where the header looks for the mouse while tracking. The window owns the
    // point and frees it when the next one replaces it.
    void mouseAt(int32 x) { window.setObject("mouseLoc", new UPoint(x, 5), UView::kOwn); }
    std::string order() {
        std::string text;
        for (int32 i = 0; i < list->getCount(); i++) {
            UColumn* column = list->getColumnAt(i);
            text += std::to_string(column->getNumber()) + (column->isVisible() ? "" : "h") + ":" +
                    std::to_string(column->getWidth()) + " ";
        }
        return text;
    }
    // A press at x; while the scripted buttons are held the mouse moves
    // through the path, one step per tracking pass.
    void press(int32 x, std::vector<int32> path = {}, bool doubleClick = false) {
        KestrovanTest::ScriptedEventHandler events;
        events.doubleClickAnswer = doubleClick;
        // An empty path makes a plain click, with no button held and no drag. Otherwise the button
        // stays down until the path is used up.
        events.dragAnswer = !path.empty();
        events.buttons = path.empty() ? 0 : 1;
        size_t step = 0;
        // For the path 130, 160 the first pass moves to 130, the second to 160, and the third lets
        // go of the button, which ends the tracking. Without that last step the loop would not
        // end.
        events.onTrack = [&] {
            if (step < path.size())
                mouseAt(path[step++]);
            else
                events.buttons = 0;
        };
        // Set before the press, so that no position left from an earlier press is picked up.
        mouseAt(x);
        header->onMouseDown(Point(x, 5));
    }

    UColumnList* list = nullptr;
    UColumnView* header = nullptr;
};

constexpr uint32 kFixed = UColumnList::kFixed;

TEST_F(ColumnHeaderTest, ResizeZonesAndClickTargetsUnderTheMouse) {
    make(UColumnList::kSize | UColumnList::kMove | UColumnList::kSort);
    // The column edges lie at 100, 150 and 230. 97 and 102 fall into the zone around the first
    // edge and 152 into that of the second; 50 and 125 are on titles, and 260 is past the last
    // column. Within a zone there is no click target, so an edge cannot be mistaken for a title.
    struct {
        int32 x;
        int32 resize;  // column number, -1 none
        int32 click;
    } cases[] = {{50, -1, 0}, {97, 0, -1}, {102, 0, -1}, {125, -1, 1}, {152, 1, -1}, {260, -1, -1}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.x);
        header->onMouseMove(Point(each.x, 5));
        EXPECT_EQ(header->getResizeTarget() ? header->getResizeTarget()->getNumber() : -1,
                  each.resize);
        EXPECT_EQ(header->getClickTarget() ? header->getClickTarget()->getNumber() : -1,
                  each.click);
    }
    header->onMouseExit(Point(0, 0));
    EXPECT_EQ(header->getResizeTarget(), nullptr);
}

TEST_F(ColumnHeaderTest, AFixedWidthFirstColumnHasNoZoneAndEndsTheWalk) {
    make(UColumnList::kSize);
    // 102 belongs to this column's zone in the test above. Fixing the width takes the zone away,
    // and the second column, into which 102 falls, does not become a target in its place.
    list->getColumnAt(0)->setFlag(UColumn::kFixedWidth, true);
    header->setTooltip(u"before");
    header->onMouseMove(Point(102, 5));
    EXPECT_EQ(header->getResizeTarget(), nullptr);
    EXPECT_EQ(header->getClickTarget(), nullptr);
    String tip;
    // The tooltip set beforehand is still there, so the mouse move put no other in its place.
    header->getTooltip(Point(), tip);
    EXPECT_EQ(std::string(tip.chars8()), "before");
}

TEST_F(ColumnHeaderTest, ClicksSortAndToggleTheDirection) {
    make(UColumnList::kSort, 0);
    for (int32 i = 0; i < 3; i++) list->getColumnAt(i)->setFlag(UColumn::kSortable, true);
    list->setSortingColumn(0);
    // The first column is already the sorting one, so this click turns the direction instead of
    // choosing a column.
    press(50);
    EXPECT_EQ(list->getSortingColumn(), 0);
    EXPECT_TRUE(list->hasFlag(UColumnList::kDescending));
    press(50);
    EXPECT_FALSE(list->hasFlag(UColumnList::kDescending));
    // Back to descending, so that the next press can show that a newly chosen column starts
    // ascending.
    press(50);
    press(125);
    EXPECT_EQ(list->getSortingColumn(), 1);
    EXPECT_FALSE(list->hasFlag(UColumnList::kDescending));
    // Both flags last only while the change is signalled; left set, they would make the next
    // change look like more than it is.
    EXPECT_FALSE(list->hasFlag(UColumnList::kSortingChanged | UColumnList::kDirectionToggled));
}

TEST_F(ColumnHeaderTest, EdgeDragsAreLiveAndStopAtTheMinimumAndTitleDragsMoveColumns) {
    make(UColumnList::kSize | UColumnList::kMove);
    // The edge follows the mouse from 100 to 160, which adds 60 to the width of 100.
    press(100, {130, 160});
    EXPECT_EQ(order(), "0:160 1:50 2:80 ");
    // At x 10 the column would be 10 wide, but the drag stops at its minimum of 30.
    press(160, {10});
    EXPECT_EQ(order(), "0:30 1:50 2:80 ");

    // The first of three movable columns dragged by +150 goes after the second.
    list->setColumnWidth(0, 100);
    // Equal widths make the drag below easy to follow: 50 to 200 is +150, which carries the first
    // title beyond the second column but not beyond the third.
    list->setColumnWidth(1, 100);
    list->setColumnWidth(2, 100);
    for (int32 i = 0; i < 3; i++) list->getColumnAt(i)->setFlag(UColumn::kMovable, true);
    press(50, {120, 200});
    EXPECT_EQ(order(), "1:100 0:100 2:100 ");
    // A path that stays in place still counts as a drag, unlike the empty path of a click.
    press(150, {150});  // no offset, no move
    EXPECT_EQ(order(), "1:100 0:100 2:100 ");
}

TEST_F(ColumnHeaderTest, ADoubleClickOnAnEdgeFitsTheColumnToItsContent) {
    struct Source : UColumnListWidthSource {
        // Column 1 has content narrower than its minimum of 20; the others ask for 70, well above
        // theirs of 30.
        int32 getColumnContentWidth(int32 number) override { return number == 1 ? 5 : 70; }
    } source;
    make(UColumnList::kSize);
    list->setWidthSource(&source);
    int32 margin = scheme.getMetric(0);
    // A value change waiting in the queue reaches its dependents as the new
    // width is applied, before the window is drawn and without an idle pass.
    struct Dependent : CmObject {
        int32 heard = 0;
        void objectUpdated(CmObject*, int32) override { heard++; }
    } dependent;
    Held<UValue> value(new UValue);
    value->attachDependent(&dependent);
    value->setValue(1);
    EXPECT_EQ(dependent.heard, 0) << "queued";
    press(100, {}, true);
    // The margin is added on both sides of the content.
    EXPECT_EQ(list->getColumnAt(0)->getWidth(), 70 + 2 * margin);
    // Heard exactly once, although the test ran no delivery itself: fitting the column did it.
    EXPECT_EQ(dependent.heard, 1);
    value->detachDependent(&dependent);
    // The second edge has moved with the first column, so it now lies at that column's new width
    // plus 50.
    press(70 + 2 * margin + 50, {}, true);
    // The minimum wins while the margin is below 8: a margin of 7 gives 19, so 20 is kept, and one
    // of 8 gives 21.
    EXPECT_EQ(list->getColumnAt(1)->getWidth(), std::max(20, 5 + 2 * margin));
    // The source is local to this test, while the list lives on until TearDown, so the pointer has
    // to be taken back.
    list->setWidthSource(nullptr);
}

TEST_F(ColumnHeaderTest, TheColumnMenuShowsHidesAndOffersTheChooser) {
    make(UColumnList::kHideMenu);
    for (int32 i = 0; i < 3; i++) list->getColumnAt(i)->setFlag(UColumn::kHideable, true);
    list->setColumnVisible(1, false);
    Held<UMenu> menu(new UMenu(u"Header"));
    FMessage contextMenu("ContextMenu");
    // Lent, because Held keeps the menu and the message must not free it.
    contextMenu.setObject("Menu", menu.get(), FMessage::kBorrow);
    EXPECT_EQ(header->handleMessage(contextMenu), 1);
    // One item per column comes first, at 0 to 2 with a check mark for the visible ones; the
    // commands follow, with the chooser last at 7.
    ASSERT_EQ(menu->getItemCount(), 8);
    EXPECT_TRUE(menu->getItem(0)->isChecked());
    EXPECT_FALSE(menu->getItem(1)->isChecked());
    EXPECT_EQ(menu->getItem(7)->getTag(), UColumnView::kMoreTag);

    // Sends what a chosen menu item would send: its tag together with the item itself.
    auto select = [&](int32 index) {
        FMessage chosen("MenuSelect");
        chosen.setInt("Tag", menu->getItem(index)->getTag());
        chosen.setObject("MenuItem", menu->getItem(index), FMessage::kBorrow);
        return header->handleMessage(chosen);
    };
    EXPECT_EQ(select(1), 1);  // shows the second
    EXPECT_EQ(order(), "0:100 1:50 2:80 ");
    EXPECT_EQ(select(0), 1);  // hides the first (checked)
    EXPECT_EQ(order(), "0h:100 1:50 2:80 ");
    select(5);  // "Hide All"
    EXPECT_EQ(list->countVisibleColumns(), 0);
    select(4);  // "Show All"
    EXPECT_EQ(list->countVisibleColumns(), 3);

    // Static, so that the lambda below can reach it without a capture.
    static UColumnList* chosen = nullptr;
    UColumnView::ColumnChooser previous = UColumnView::columnChooser;
    UColumnView::columnChooser = [](UColumnList* columns, bool inPlace) {
        // The columns are kept only if the chooser is called with inPlace set, so the check below
        // covers both arguments.
        chosen = inPlace ? columns : nullptr;
    };
    select(7);
    // The chooser is shared by all headers, so the earlier one is put back for later tests.
    UColumnView::columnChooser = previous;
    EXPECT_EQ(chosen, list);

    // Only one hideable column: its item alone.
    list->getColumnAt(1)->setFlag(UColumn::kHideable, false);
    list->getColumnAt(2)->setFlag(UColumn::kHideable, false);
    Held<UMenu> small(new UMenu(u"Header"));
    FMessage again("ContextMenu");
    again.setObject("Menu", small.get(), FMessage::kBorrow);
    EXPECT_EQ(header->handleMessage(again), 1);
    EXPECT_EQ(small->getItemCount(), 1);
    // Without the menu flag nothing is offered.
    list->setFlags(0);
    // The message still carries the menu from before, so the 0 is due to the list's flags alone.
    EXPECT_EQ(header->handleMessage(again), 0);
}

TEST_F(ColumnHeaderTest, TextTooCloseToTheBackgroundGetsTheInvertedLightness) {
    make(0);
    window.setBackgroundColor(UBrush(UColor(uint32(0xa0a0a0))));
    // The cast allows the header's own font to be changed in place; drawing then corrects the
    // colour of that same font, where getFont shows it.
    UFont& font = const_cast<UFont&>(header->getFont());
    font.setColor(UColor(uint32(0x808080)));
    header->drawRect(header->getLocalRect());
    int32 hue = 0, saturation = 0, lightness = 0;
    header->getFont().getColor().getHSL(hue, saturation, lightness);
    // The text's 0x80 is 128 and the background's 0xa0 is 160, just 32 apart. The result is 255 -
    // 160 = 95, so it is the background's lightness that is inverted; the text's own would give
    // 127. Black is 160 away and stays.
    EXPECT_EQ(lightness, 95);
    // Far enough apart: kept.
    font.setColor(UColor(uint32(0)));
    header->drawRect(header->getLocalRect());
    header->getFont().getColor().getHSL(hue, saturation, lightness);
    EXPECT_EQ(lightness, 0);
}

TEST_F(ColumnHeaderTest, SetupsAreStoredOnDestructionAndRestoredByNameWithinBounds) {
    KestrovanTest::MemoryDefaultPool pool;
    make(UColumnList::kMove);
    // Nothing is stored under this name yet. The call matters because it gives the header the name
    // under which it stores its setup when it goes.
    header->restoreSetup("Ports");
    list->setColumnWidth(1, 77);
    list->setColumnVisible(2, false);
    list->moveColumn(0, 2);
    // Taken now, because the list goes with the header.
    std::string stored = order();
    window.removeView(header);
    // Releasing the header is what stores the setup, so the second header must not be made before
    // this.
    header->dropReference();
    header = nullptr;

    make(UColumnList::kMove);
    header->restoreSetup("Ports");
    EXPECT_EQ(order(), stored);

    // A setup in the user's defaults with entries no list can take: widths
    // out of range keep the column's width, other objects change nothing.
    Held<FAttributes> bad(new FAttributes);
    // Both entries name column 0, one with a negative width and one with 2 to the power of 40,
    // which does not fit into 32 bits.
    for (int64 width : {int64(-5), int64(1) << 40}) {
        auto* entry = new FAttributes;
        entry->setInt64("number", 0);
        entry->setInt64("width", width);
        bad->appendSubAttributes("columns", entry);
    }
    pool.setObject("Bad", "ColumnListSetup", bad.get(), 0);
    // The pool takes over a reference, as it does with the new column further down, and Held gives
    // up one as well, so a second is needed.
    bad->addReference();
    header->restoreSetup("Bad");
    // The named column comes first, with its own width.
    EXPECT_EQ(order(), "0:100 1:77 2:80 ");
    std::string before = order();
    // A column is no attribute tree, so restoring it must leave the list as it is.
    pool.setObject("Other", "ColumnListSetup", new UColumn, 0);
    header->restoreSetup("Other");
    EXPECT_EQ(order(), before);
    header->restoreSetup("");  // no name: nothing stored when it goes
    window.removeView(header);
    header->dropReference();
    header = nullptr;
}

TEST_F(ColumnHeaderTest, ASetupStoredInADefaultsDocumentReadsBackAsWritten) {
    // The pool written as the defaults file is, then read by a new pool.
    Held<FMemoryStream> document(new FMemoryStream);
    std::string stored;
    // Remembered because the test installs two pools of its own, and later tests need this one
    // back.
    FDefaultPool* installed = FDefaultPool::instance();
    {
        Held<FPlugDefaults> pool(new FPlugDefaults);
        // Installed before the header is made, so that the header looks for its setup here and
        // stores it here.
        FDefaultPool::setInstance(pool.get());
        make(UColumnList::kMove);
        header->restoreSetup("Fuzz");
        list->setColumnWidth(2, 55);
        list->moveColumn(2, 0);
        stored = order();
        window.removeView(header);
        header->dropReference();  // stores the setup
        header = nullptr;
        Held<FAttributes> tree(FAttributes::newTree());
        // Done after the header is gone, since the pool has no setup from it before then.
        ASSERT_TRUE(pool->saveAttributes(*tree));
        FXmlArchive archive(document.get(), FArchive::kWriting);
        ASSERT_TRUE(archive.write(FDefaultPool::kRootName, tree.get()));
        // Put back before the block ends and frees the pool, so that the installed instance is
        // never a dead one.
        FDefaultPool::setInstance(installed);
    }
    document->rewind();
    Held<FPlugDefaults> pool(new FPlugDefaults);
    // Reads into an empty pool under the root name used for writing, so what the next header finds
    // can come only from the document.
    ASSERT_TRUE(FXmlArchive::readObject(document.get(), FDefaultPool::kRootName, pool.get()));
    FDefaultPool::setInstance(pool.get());
    make(UColumnList::kMove);
    header->restoreSetup("Fuzz");
    EXPECT_EQ(order(), stored);
    // Without a name the header stores nothing when TearDown frees it, which happens after this
    // pool has been taken out.
    header->restoreSetup("");
    FDefaultPool::setInstance(installed);

    // Selector 2 marks a defaults document, next to 0 and 1 in the list tests. The stream is
    // rewound because reading the pool has used it up.
    std::vector<uint8> seed{2};
    document->rewind();
    uint8 byte = 0;
    while (document->readRaw(&byte, 1) == 1) seed.push_back(byte);
    KestrovanTest::keepFuzzSeed("columnlist", "defaults.xml", seed.data(), seed.size());
}

TEST_F(ColumnHeaderTest, SelectAllAndNoneItemsFollowTheSelectionInUse) {
    open(UMatrixView::kSelect, nullptr, 0, 3);
    auto* overlay = new USelectAllNoneView(view, nullptr);
    EXPECT_EQ(overlay->getFrame().getWidth(), view->getFrame().getWidth());
    // Builds a fresh overlay for the set, opens its menu and returns each item as tag and state:
    // "0+ 1- " is tag 0 enabled and tag 1 disabled. The outer pointer is captured by reference, so
    // the last overlay made here is the one released later.
    auto items = [&](BitSet* set) {
        overlay->dropReference();
        overlay = new USelectAllNoneView(view, set);
        Held<UMenu> menu(new UMenu(u"List"));
        FMessage message("ContextMenu");
        message.setObject("Menu", menu.get(), FMessage::kBorrow);
        // Without a position the message is not taken; once "Where" is added, the same message
        // yields the two items.
        EXPECT_EQ(overlay->handleMessage(message), -1);
        message.setObject("Where", new UPoint(1, 1), FMessage::kOwn);
        EXPECT_EQ(overlay->handleMessage(message), 2);
        std::string text;
        for (int32 i = 0; i < menu->getItemCount(); i++)
            text += std::to_string(menu->getItem(i)->getTag()) +
                    (menu->getItem(i)->isEnabled() ? "+ " : "- ");
        return text;
    };
    // With nothing selected there is something to select but nothing to clear; selecting all three
    // rows turns this round.
    EXPECT_EQ(items(nullptr), "0+ 1- ");
    view->selectAll();
    EXPECT_EQ(items(nullptr), "0- 1+ ");
    BitSet own(4);
    own.setBit(1);
    // One bit of four is set, so both selecting the rest and clearing are possible. A set without
    // bits allows neither.
    EXPECT_EQ(items(&own), "0+ 1+ ");
    BitSet empty(0);
    EXPECT_EQ(items(&empty), "0- 1- ");

    // Choosing acts on the given set only.
    overlay->dropReference();
    overlay = new USelectAllNoneView(view, &own);
    // Cleared first, so that a row selected afterwards could come only from the message.
    view->deselectAll();
    FMessage all("MenuSelect");
    all.setInt("Tag", 0);
    EXPECT_EQ(overlay->handleMessage(all), 1);
    // The four bits of the set are filled although the view has three rows, so the set's own size
    // counts.
    EXPECT_EQ(own.countSet(4), 4u);
    EXPECT_EQ(view->getFirstSelectedRow(), -1);
    FMessage none("MenuSelect");
    none.setInt("Tag", 1);
    overlay->handleMessage(none);
    EXPECT_TRUE(own.isAllClear());
    overlay->dropReference();

    // Without a set the view's own selection changes.
    USelectAllNoneView direct(view, nullptr);
    // The message is used a second time, now on an overlay without a set, and fills the view's
    // three rows.
    direct.handleMessage(all);
    EXPECT_EQ(view->getSelection().countSet(3), 3u);
}

}  // namespace
