// Column lists: numbering and flags of new columns, geometry and look-ups,
// width, visibility and order changes with what dependents see while a
// change is signalled, and the stored forms (attribute tree, binary archive,
// view setups) read back as written.
#include "gui/lists/ucolumnlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bitset.h"
#include "base/updatehandler.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/uscheme.h"
#include "storage/fnewarchive.h"
#include "support/fixedtranslator.h"
#include "support/fuzzseedfile.h"
#include "support/memorydefaults.h"

using namespace Kestrovan;

namespace {

// Records the list flags and the sorting column seen during each change.
struct ListWatcher : CmObject {
    // Attached from here on, so earlier changes to the list go unrecorded. The list is held by
    // reference and used again in the destructor, so declare the watcher after the list it
    // watches.
    explicit ListWatcher(UColumnList& list) : list(list) {
        UpdateHandler::instance();  // dependents need the handler
        list.attachDependent(this);
    }
    ~ListWatcher() override { list.detachDependent(this); }
    void objectUpdated(CmObject*, int32 message) override {
        // The state is copied during the call because some flags exist only while a change is
        // signalled; a test that asked the list afterwards would find them cleared.
        heard.push_back({message, list.getFlags(), list.getSortingColumn()});
    }
    struct Change {
        int32 message;
        uint16 flags;
        int16 sorting;
    };
    UColumnList& list;
    std::vector<Change> heard;
};

// Gives the columns in list order as number, an "h" if hidden, and width: "2:77 0h:33 " is column
// 2 at 77, then hidden column 0 at 33. Each entry ends in a space, so expected texts need the
// trailing one too.
std::string order(const UColumnList& list) {
    std::string text;
    for (int32 i = 0; i < list.getCount(); i++) {
        UColumn* column = list.getColumnAt(i);
        text += std::to_string(column->getNumber()) + (column->isVisible() ? "" : "h") + ":" +
                std::to_string(column->getWidth()) + " ";
    }
    return text;
}

// Each 16-bit unit is cut to a char, so the result is meaningful for ASCII titles only. A null
// text gives an empty string.
std::string title(const UColumn& column) {
    const char16* text = column.getTitle().chars16();
    std::string out;
    for (; text && *text; text++) out += char(*text);
    return out;
}

// Three columns of widths 40, 50, 60 in a list of the flags.
Held<UColumnList> threeColumns(uint16 flags) {
    Held<UColumnList> list(new UColumnList(flags));
    // A minimum of -1 makes the width the minimum, 40 here, while the second column gets 20 and
    // has room to shrink. This is also the one column with a tooltip.
    list->addColumn(40, u"A", -1, 0, u"tip a");
    list->addColumn(50, u"B", 20, 0, nullptr);
    list->addColumn(60, u"C", -1, 0, nullptr);
    return list;
}

// The archive lives in an inner block so that it is finished before the stream is measured and
// read. A failed write is reported as a test failure, yet the bytes written so far are still
// returned.
std::vector<uint8> archived(CmObject* object) {
    Held<FMemoryStream> stream(new FMemoryStream);
    {
        FNewArchive archive(stream.get(), FArchive::kWriting);
        EXPECT_TRUE(archive.writeObject(object));
    }
    std::vector<uint8> bytes(size_t(stream->getSize()));
    stream->rewind();
    stream->readRaw(bytes.data(), int64(bytes.size()));
    return bytes;
}

// The result belongs to the caller and is null when the reader refuses the bytes, so callers wrap
// it in Held and check it. Lists are read with their class name, attribute trees with null.
CmObject* unarchived(const std::vector<uint8>& bytes, const char* className) {
    Held<FMemoryStream> stream(new FMemoryStream);
    stream->writeRaw(bytes.data(), int64(bytes.size()));
    stream->rewind();
    FNewArchive archive(stream.get(), FArchive::kReading);
    return archive.readObject(className);
}

// A seed of the column list's fuzz target: the reader's selector (0 binary
// list, 1 attribute tree), then the bytes.
void keepSeed(const char* name, uint8 reader, const std::vector<uint8>& bytes) {
    // Braces make a vector holding the one selector byte; parentheses would make one of that many
    // zero bytes.
    std::vector<uint8> seed{reader};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    KestrovanTest::keepFuzzSeed("columnlist", name, seed.data(), seed.size());
}

}  // namespace

TEST(UColumnList, NewColumnsTakeNumbersAndFlagsFromTheListUnlessExcepted) {
    Held<UColumnList> list = threeColumns(UColumnList::kMove | UColumnList::kSize);
    for (int32 i = 0; i < 3; i++) {
        UColumn* column = list->getColumnAt(i);
        EXPECT_EQ(column->getNumber(), i);
        // The list's kMove turns into kMovable on each column, while kSize leaves no mark on them.
        // kUntranslated is there because the list was made without kTranslate.
        EXPECT_EQ(column->getFlags(),
                  UColumn::kMovable | UColumn::kVisible | UColumn::kUntranslated)
            << i;
    }
    EXPECT_EQ(list->getColumnAt(0)->getMinWidth(), 40);
    EXPECT_EQ(list->getColumnAt(1)->getMinWidth(), 20);
    // Per-column flags work against the list's: kNotMovable withholds the kMovable that the list
    // would grant, and kFixed adds kFixedWidth.
    UColumn* fixed =
        list->addColumn(10, u"D", -1, UColumnList::kNotMovable | UColumnList::kFixed, nullptr);
    EXPECT_EQ(fixed->getFlags(), UColumn::kVisible | UColumn::kUntranslated | UColumn::kFixedWidth);

    Held<UColumnList> sorting(new UColumnList(UColumnList::kSort | UColumnList::kHideable));
    EXPECT_EQ(sorting->addColumn(10, u"x", -1, 0, nullptr)->getFlags(),
              UColumn::kVisible | UColumn::kSortable | UColumn::kHideable | UColumn::kUntranslated);
    // Both exceptions together cancel both list flags, leaving what a column of a plain list has.
    EXPECT_EQ(sorting
                  ->addColumn(10, u"y", -1, UColumnList::kNotSortable | UColumnList::kNotHideable,
                              nullptr)
                  ->getFlags(),
              UColumn::kVisible | UColumn::kUntranslated);
}

TEST(UColumnList, WidthsFromTitlesTranslationAndRefusedWidths) {
    KestrovanTest::FixedTranslator translator(u"Name", u"Nom");
    Held<UColumnList> list(new UColumnList(UColumnList::kTranslate));
    UFont font;
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    // The expected width is measured here, with the scheme's font if there is a scheme and a
    // default one otherwise, because a fixed number would depend on the fonts at hand.
    int32 measured = measureStringWidth(scheme ? scheme->getFont(11) : font, u"Name");
    ASSERT_GT(measured, 0);
    UColumn* named = list->addColumn(-1, u"Name", -1, 0, nullptr);
    ASSERT_NE(named, nullptr);
    // The title is measured as given, then translated.
    EXPECT_EQ(title(*named), "Nom");
    // Taken from "Name", not from the shorter "Nom" that is shown; with no minimum given, the
    // measured width becomes the minimum as well.
    EXPECT_EQ(named->getWidth(), measured + 11);
    EXPECT_EQ(named->getMinWidth(), named->getWidth());
    EXPECT_EQ(title(*list->addColumn(30, u"Name", -1, UColumnList::kNotTranslated, nullptr)),
              "Name");
    // Refused are a width of 0 and a width of -1 with no text to measure, be it null or empty. A
    // refused column must not stay in the list, hence the count of 2 below.
    EXPECT_EQ(list->addColumn(0, u"Name", -1, 0, nullptr), nullptr);
    EXPECT_EQ(list->addColumn(-1, nullptr, -1, 0, nullptr), nullptr);
    EXPECT_EQ(list->addColumn(-1, u"", -1, 0, nullptr), nullptr);
    EXPECT_EQ(list->insertColumn(0, 0, u"Z", -1, 0, nullptr), nullptr);
    EXPECT_EQ(list->getCount(), 2);
    // Inserting numbers above the highest, at the position asked for.
    UColumn* inserted = list->insertColumn(1, 25, u"Z", -1, UColumnList::kFixed, nullptr);
    ASSERT_NE(inserted, nullptr);
    // Numbers 0 and 1 are taken, so the new column gets 2 although it stands at index 1: number
    // and position are independent.
    EXPECT_EQ(inserted->getNumber(), 2);
    EXPECT_EQ(list->getColumnAt(1), inserted);
    // Here kFixed does not reach the column, unlike in addColumn, where it sets kFixedWidth.
    EXPECT_FALSE(inserted->hasFlag(UColumn::kFixedWidth));
    // The form without a position inserts at the front, again with the next free number.
    EXPECT_EQ(list->insertColumn(10, u"First", -1, 0, nullptr)->getNumber(), 3);
    EXPECT_EQ(list->getColumnAt(0)->getNumber(), 3);
}

TEST(UColumnList, GeometryAndLookupsSkipHiddenColumns) {
    Held<UColumnList> list = threeColumns(UColumnList::kHideable);
    EXPECT_EQ(list->getVisibleWidth(), 150);
    list->setColumnVisible(1, false);
    EXPECT_EQ(list->getVisibleWidth(), 100);
    EXPECT_EQ(list->countVisibleColumns(), 2);
    struct Case {
        int32 x, number, index;
    } cases[] = {{-5, 0, 0}, {0, 0, 0}, {39, 0, 0}, {40, 2, 1}, {99, 2, 1}, {100, -1, -1}};
    // With the 50 wide column 1 hidden, column 0 covers x 0 to 39 and column 2 covers 40 to 99.
    // Positions left of the list count as the first column, while 100 is already past the end.
    // Number and visible index differ for column 2, which is the second one shown.
    for (const Case& c : cases) {
        EXPECT_EQ(list->getColumnNumberAt(c.x), c.number) << c.x;
        EXPECT_EQ(list->getVisibleIndexAt(c.x), c.index) << c.x;
    }
    // Visible index 1 leads to number 2, and number 2 leads back to index 1. A hidden column has
    // no visible index, and an index past the shown columns has no number.
    EXPECT_EQ(list->getVisibleColumnNumber(1), 2);
    EXPECT_EQ(list->getVisibleColumnNumber(2), -1);
    EXPECT_EQ(list->getVisibleIndex(1), -1);
    EXPECT_EQ(list->getVisibleIndex(2), 1);
    EXPECT_EQ(list->findColumnByName(String(u"C")), list->findColumn(2));
    EXPECT_EQ(list->findColumnByName(String(u"Q")), nullptr);
    int32 left = -1, right = -1;
    // A hidden column's edges are those it would have.
    EXPECT_EQ(list->getColumnExtent(1, left, right), 1);
    // Column 1 would start after the 40 of column 0 and end 50 further on, at 90. Being hidden it
    // takes up no room, so column 2 starts at 40 as well.
    EXPECT_EQ(left, 40);
    EXPECT_EQ(right, 90);
    EXPECT_EQ(list->getColumnExtent(2, left, right), 1);
    EXPECT_EQ(left, 40);
    EXPECT_EQ(list->getColumnExtent(7, left, right), 0);
    // Removing the second visible column closes up the numbers above it.
    EXPECT_EQ(list->removeVisibleColumnAt(5), 0);
    // Visible index 1 is column 2, as the hidden column is not counted; 5 is past the end and
    // removes nothing.
    EXPECT_EQ(list->removeVisibleColumnAt(1), 1);
    EXPECT_EQ(order(*list), "0:40 1h:50 ");
}

TEST(UColumnList, WidthsMinimumsAndMovesSignalChanges) {
    Held<UColumnList> list = threeColumns(UColumnList::kMove);
    ListWatcher watcher(*list);
    // One below the minimum of 20: the width is refused, not raised to the minimum. An unknown
    // number is refused in the same way.
    EXPECT_EQ(list->setColumnWidth(1, 19), 0);
    EXPECT_EQ(list->setColumnWidth(9, 100), 0);
    EXPECT_EQ(list->setColumnWidth(1, 70), 1);
    EXPECT_TRUE(watcher.heard.empty()) << "a new width is a deferred change";
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    // One signal for three calls: the two refused ones queued nothing.
    ASSERT_EQ(watcher.heard.size(), 1u);
    // A minimum above the present width widens the column, here from 60 to 80. This signal arrives
    // at once, with no delivery by hand as the plain width change needed.
    EXPECT_EQ(list->setColumnMinWidth(2, 80), 1);
    EXPECT_EQ(list->findColumn(2)->getWidth(), 80);
    EXPECT_EQ(watcher.heard.size(), 2u);
    EXPECT_EQ(list->setColumnMinWidth(9, 1), 0);

    watcher.heard.clear();
    EXPECT_EQ(list->moveColumn(0, 2), 1);
    // The arguments are positions, not numbers. Column 0 goes from the first place to the last and
    // the two others move up.
    EXPECT_EQ(order(*list), "1:70 2:80 0:40 ");
    EXPECT_EQ(watcher.heard.size(), 1u);
    // Refused are a move onto the same place and positions past the end on either side.
    for (auto [from, to] : {std::pair{1, 1}, {5, 0}, {0, 5}})
        EXPECT_EQ(list->moveColumn(from, to), 0) << from << "," << to;
    // In the order 1, 2, 0 the column numbered 2 stands in the middle, so a move from the first
    // place to the last would have to pass it.
    list->findColumn(2)->setFlag(UColumn::kMovable, false);
    EXPECT_EQ(list->moveColumn(0, 2), 0) << "an immovable column between";
    EXPECT_EQ(order(*list), "1:70 2:80 0:40 ");
    // Still the one signal of the accepted move; refused moves tell dependents nothing.
    EXPECT_EQ(watcher.heard.size(), 1u);
}

TEST(UColumnList, HidingTheSortingColumnIsSeenDuringTheNotificationOnly) {
    Held<UColumnList> list = threeColumns(UColumnList::kHideable);
    // Column 0 must stay visible, so that a column is left to take over the sorting when column 2
    // is hidden.
    list->findColumn(0)->setFlag(UColumn::kHideable, false);
    list->setSortingColumn(2);
    ListWatcher watcher(*list);
    BitSet bits;  // empty: hides every hideable column
    EXPECT_EQ(list->setVisibleColumns(bits), 1);
    EXPECT_EQ(order(*list), "0:40 1h:50 2h:60 ");
    ASSERT_EQ(watcher.heard.size(), 1u);
    // Both bits of the mask are up while dependents are told. The check after the call finds them
    // cleared, so a dependent has to read them during the notification.
    EXPECT_EQ(watcher.heard[0].flags & 0x140, 0x140);
    // Sorting has passed from the hidden column 2 to column 0 before dependents hear of the
    // change.
    EXPECT_EQ(watcher.heard[0].sorting, 0);
    EXPECT_EQ(list->getFlags() & 0x1C0, 0);
    // Unchanged: nothing signalled.
    EXPECT_EQ(list->setVisibleColumns(bits), 1);
    EXPECT_EQ(watcher.heard.size(), 1u);
    BitSet shown;
    EXPECT_EQ(list->getVisibleColumns(shown), 1);
    // There is a bit for each of the three columns, shown or not; the clear ones stand for the
    // hidden columns.
    EXPECT_EQ(shown.getBitCount(), 3u);
    EXPECT_TRUE(shown.test(0));
    EXPECT_FALSE(shown.test(2));
    EXPECT_EQ(list->setColumnVisible(2, true), 1);
    EXPECT_EQ(list->setColumnVisible(2, true), 0);
    EXPECT_EQ(list->setColumnVisible(0, false), 0) << "not hideable";
    EXPECT_EQ(list->setColumnVisible(8, true), 0);
    // One bit of the two this time: showing a column leaves the sorting column as it was.
    EXPECT_EQ(watcher.heard.back().flags & 0x140, 0x100);
    // The header's sorting protocol: a second click on the sorting column
    // toggles the direction.
    list->changeSorting(2, false);
    list->changeSorting(2, true);
    // The indexing counts on one signal per changeSorting call: the last entry but one belongs to
    // the first click, the last entry to the second.
    EXPECT_EQ(watcher.heard[watcher.heard.size() - 2].flags & 0xE0, 0x40);
    EXPECT_EQ(watcher.heard.back().flags & 0xE0, 0xE0);
    // Of the three bits seen during the second click one remains, which is the lasting direction;
    // the other two describe the change and are dropped.
    EXPECT_EQ(list->getFlags() & 0xE0, 0x20);
    Held<UColumnList> empty(new UColumnList);
    EXPECT_EQ(empty->getVisibleColumns(shown), 0);
}

TEST(UColumnList, TheAttributeFormReadsBackWithTooltipsAndColumnAttributes) {
    Held<UColumnList> list = threeColumns(UColumnList::kMove | UColumnList::kSort);
    list->setSortingColumn(1);
    list->setColumnVisible(2, false);
    list->findColumn(1)->getAttributes().setInt64("kind", 7);
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(list->saveAttributes(*tree));
    // Needed between saving and archiving: the tree may hold objects, which are first turned into
    // a form that can be stored.
    ASSERT_TRUE(FAttributes::convertObjectsForStorage(tree.get()));
    // Through the tree's stored form.
    std::vector<uint8> bytes = archived(tree.get());
    keepSeed("attributes.bin", 1, bytes);
    Held<FAttributes> read(static_cast<FAttributes*>(unarchived(bytes, nullptr)));
    ASSERT_NE(read, nullptr);
    Held<UColumnList> back(new UColumnList);
    ASSERT_TRUE(back->loadAttributes(*read));
    EXPECT_EQ(order(*back), order(*list));
    // Compared with the source list instead of fixed values, so that whatever state the calls
    // above left is what must come back.
    EXPECT_EQ(back->getFlags(), list->getFlags());
    EXPECT_EQ(back->getSortingColumn(), 1);
    // compareFrom answers 0 for equal texts. Tooltips survive in this form, while the binary one
    // drops them.
    EXPECT_EQ(back->findColumn(0)->getTooltip().compareFrom(0, String(u"tip a")), 0);
    EXPECT_EQ(back->findColumn(1)->getAttributes().getIntValue("kind"), 7);
    EXPECT_EQ(back->findColumn(1)->getFlags(), list->findColumn(1)->getFlags());
    EXPECT_EQ(title(*back->findColumn(2)), "C");
    // Missing keys give the defaults.
    Held<FAttributes> bare(new FAttributes);
    // Read from an empty tree, so the width and minimum checked below come from the reader's
    // defaults.
    Held<UColumn> column(new UColumn);
    ASSERT_TRUE(column->loadAttributes(*bare));
    EXPECT_EQ(column->getWidth(), 100);
    EXPECT_EQ(column->getMinWidth(), 50);
}

TEST(UColumnList, TheBinaryFormReadsBackWithoutTooltipsAndTranslates) {
    KestrovanTest::FixedTranslator translator(u"B", u"Bee");
    Held<UColumnList> list = threeColumns(UColumnList::kMove);
    // The list was made without kTranslate, so its columns start out untranslated. Clearing the
    // flag on column 1 alone lets the translator change "B" on reading, while "A" must come back
    // as it was.
    list->findColumn(1)->setFlag(UColumn::kUntranslated, false);
    list->setSortingColumn(2);
    std::vector<uint8> bytes = archived(list.get());
    keepSeed("list.bin", 0, bytes);
    Held<UColumnList> back(static_cast<UColumnList*>(unarchived(bytes, UColumnList::kClassName)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(order(*back), order(*list));
    // kTranslate is set on the list read back although the one written had kMove alone, so the
    // flags cannot simply be compared with those of the source.
    EXPECT_EQ(back->getFlags(), UColumnList::kMove | UColumnList::kTranslate);
    EXPECT_EQ(back->getSortingColumn(), 2);
    EXPECT_TRUE(back->findColumn(0)->getTooltip().isEmpty());
    EXPECT_EQ(title(*back->findColumn(1)), "Bee");
    EXPECT_EQ(title(*back->findColumn(0)), "A");
}

TEST(UColumnList, BinaryReadersRefuseCutAndOutOfRangeRecords) {
    Held<UColumnList> list = threeColumns(UColumnList::kMove);
    std::vector<uint8> bytes = archived(list.get());
    // Cut short anywhere: no list, or a list without a damaged column.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        std::vector<uint8> part(bytes.begin(), bytes.begin() + long(cut));
        Held<CmObject> read(unarchived(part, UColumnList::kClassName));
        // Null is an accepted outcome. If a list does come back, each column it kept must have its
        // original width of 40, 50 or 60 by position, so a half-read column would show.
        if (read) {
            auto* partial = static_cast<UColumnList*>(read.get());
            for (int32 i = 0; i < partial->getCount(); i++)
                EXPECT_EQ(partial->getColumnAt(i)->getWidth(), 40 + 10 * i) << cut;
        }
    }
    // A column wider than any view: the first width field follows the
    // column's class record; find 40 and make it huge.
    std::vector<uint8> wide = bytes;
    // Looks for 40 as a 32-bit number with the high byte first. Adding 4 to the index avoids
    // subtracting it from the unsigned size, which would wrap for fewer than four bytes.
    for (size_t i = 0; i + 4 <= wide.size(); i++)
        if (wide[i] == 0 && wide[i + 1] == 0 && wide[i + 2] == 0 && wide[i + 3] == 40) {
            // Changes 40 into 0x7f000028, or 2130706472: huge, yet still positive as a signed
            // 32-bit number, so a check for negative widths alone would let it through.
            wide[i] = 0x7f;
            break;
        }
    Held<CmObject> read(unarchived(wide, UColumnList::kClassName));
    // Two outcomes are allowed: no list at all, or a list that lacks the column.
    if (read) {
        EXPECT_EQ(static_cast<UColumnList*>(read.get())->findColumn(0), nullptr);
    }
}

TEST(UColumnList, AColumnWhoseAttributesCannotBeWrittenFailsTheWrite) {
    // An object with no attribute form (as a damaged or foreign file can put
    // into a column's attributes): the tree cannot be written, and neither
    // can the list, instead of leaving a cut record that reads as nothing.
    struct Unstorable : CmObject {};
    Held<UColumnList> list = threeColumns(UColumnList::kMove);
    // With kOwn the attributes take over the new object, so removing the entry below needs no
    // release here.
    list->findColumn(1)->getAttributes().setObject("held", new Unstorable, FAttributes::kOwn);
    Held<FMemoryStream> stream(new FMemoryStream);
    FNewArchive archive(stream.get(), FArchive::kWriting);
    EXPECT_FALSE(archive.writeObject(list.get()));
    // Without the object the same list can be written again, which shows that the failed attempt
    // left it intact.
    list->findColumn(1)->getAttributes().remove("held");
    // The list read back is a temporary that lives until the end of the statement; order copies
    // what it needs into a string before then.
    EXPECT_EQ(order(*Held<UColumnList>(static_cast<UColumnList*>(
                  unarchived(archived(list.get()), UColumnList::kClassName)))),
              order(*list));
}

TEST(UColumnList, AListHoldingOneColumnTwiceIsRefused) {
    Held<UColumnList> list(new UColumnList(0));
    UColumn* column = list->addColumn(40, u"A", -1, 0, nullptr);
    // The same column at two places, as a damaged file may hold it.
    column->addReference();
    // Appending straight to the inner list goes round addColumn, which would create a new column
    // with its own number. getColumns gives read-only access, hence the cast, and the added
    // reference stands for the second place.
    const_cast<CmLinkedList&>(list->getColumns()).append(column);
    std::vector<uint8> bytes = archived(list.get());
    Held<CmObject> back(unarchived(bytes, UColumnList::kClassName));
    // Writing such a list works, as archived checks; it is the reader that turns it down.
    EXPECT_EQ(back, nullptr);
    list->removeColumn(column);  // one of the two places
    // With the duplicate gone the same column is accepted again, so the refusal was due to its
    // second place.
    Held<CmObject> single(unarchived(archived(list.get()), UColumnList::kClassName));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(static_cast<UColumnList*>(single.get())->getCount(), 1);
}

TEST(UColumnList, AStoredSetupOrdersSizesAndHidesTheColumns) {
    Held<UColumnList> list = threeColumns(UColumnList::kMove);
    Held<FAttributes> setup(new FAttributes);
    // Two entries name columns of the list and one a number it does not have. The order in which
    // the entries are appended matters, as it becomes the order of the columns.
    for (auto [number, width, visible] : {std::tuple{2, 77, 1}, {0, 33, 0}, {9, 5, 1}}) {
        auto* entry = new FAttributes;
        entry->setInt64("width", width);
        entry->setInt64("number", number);
        entry->setInt64("visible", visible);
        setup->appendSubAttributes("columns", entry);
    }
    auto* unnumbered = new FAttributes;
    unnumbered->setInt64("width", 1);
    setup->appendSubAttributes("columns", unnumbered);
    ListWatcher watcher(*list);
    EXPECT_TRUE(list->applySetup(setup.get()));
    // Column 2 comes first at 77, then column 0 at 33 and hidden, even though 33 is below its
    // minimum of 40. The entries for 9 and without a number are passed over. Column 1, which no
    // entry names, keeps its 50 and goes last.
    EXPECT_EQ(order(*list), "2:77 0h:33 1:50 ");
    // Unlike the single setters, applying a setup has told no dependent by the time it returns.
    EXPECT_TRUE(watcher.heard.empty());
    // An object that is not an attribute tree is refused, as is null.
    Held<CmObject> notATree(new UColumn);
    EXPECT_FALSE(list->applySetup(notATree.get()));
    EXPECT_FALSE(list->applySetup(nullptr));

    // Written by the list, stored in the defaults and read back.
    KestrovanTest::MemoryDefaultPool pool;
    // The setup goes to the pool installed just above, which holds it in memory, so no real
    // defaults are touched.
    ASSERT_TRUE(list->storeSetup("Ports"));
    Held<UColumnList> fresh = threeColumns(UColumnList::kMove);
    // The fresh list starts in the order 0, 1, 2 with its first widths, so a match with the
    // changed list can come only from the stored setup.
    ASSERT_TRUE(fresh->restoreSetup("Ports"));
    EXPECT_EQ(order(*fresh), order(*list));
    EXPECT_FALSE(fresh->restoreSetup(""));
    // The caller owns the created tree, and it needs the same conversion before archiving as one
    // from saveAttributes.
    Held<FAttributes> written(list->createSetup());
    ASSERT_TRUE(FAttributes::convertObjectsForStorage(written.get()));
    std::vector<uint8> bytes = archived(written.get());
    keepSeed("setup.bin", 1, bytes);
    Held<CmObject> back(unarchived(bytes, nullptr));
    Held<UColumnList> third = threeColumns(UColumnList::kMove);
    ASSERT_TRUE(third->applySetup(back.get()));
    EXPECT_EQ(order(*third), order(*list));
}

TEST(UColumnList, ClonesCopyColumnsAndFlagsButNotTheWidthSource) {
    struct Source : UColumnListWidthSource {
        int32 getColumnContentWidth(int32) override { return 1; }
    } source;
    Held<UColumnList> list = threeColumns(UColumnList::kSort);
    list->setSortingColumn(2);
    // The list is given a bare pointer to a local object. The source is declared before the list
    // and so outlives it.
    list->setWidthSource(&source);
    Held<UColumnList> copy(static_cast<UColumnList*>(list->clone()));
    EXPECT_EQ(order(*copy), order(*list));
    EXPECT_EQ(copy->getSortingColumn(), 2);
    EXPECT_EQ(copy->getFlags(), list->getFlags());
    // A clone sharing the source would depend on an object whose lifetime it knows nothing about.
    EXPECT_EQ(copy->getWidthSource(), nullptr);
    // The columns are objects of their own, so resizing one in the clone leaves the original
    // alone.
    EXPECT_NE(copy->getColumnAt(0), list->getColumnAt(0));
}
