// String lists in an offscreen window: rows and their order, the selection
// value and its target, the frame and column fit, drawing of rows,
// separators and the marked row, inline editing, translated lists with
// their keys, and the list the option menu pops up.
#include "gui/lists/ustringlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmstringwithid.h"
#include "gui/controls/uformlayouter.h"
#include "gui/controls/utextedit.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "matrixfixture.h"
#include "support/fixedtranslator.h"
#include "support/recordingdrawport.h"
#include "support/updaterecorders.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// chars8() may give null for an empty string, and a std::string must not be built from null.
std::string text8(const String& text) {
    return text.chars8() ? text.chars8() : "";
}

// Each test builds its list with make() and the base fixture closes the last one. click() and
// drawRow() go straight to the grid and the definition, so no real mouse or painting is involved.
class StringListTest : public KestrovanTest::MatrixFixture {
protected:
    static constexpr uint64 kSelectOne = UMatrixView::kSelect | UMatrixView::kExclusive;

    // Stores the list in the inherited view member, which click() and the clean-up rely on. A test
    // that makes a second list must remove and drop the first itself, because the pointer is
    // overwritten.
    UStringList* make(uint64 style, int32 flags = 0, const char16* title = nullptr,
                      int32 height = kHeight) {
        auto* list = new UStringList(URect(0, 0, kWidth, height), 0, int32(style), flags, title);
        window.addView(list);
        view = list;
        return list;
    }
    // Reads the stored texts; in a list that translates, these are the keys and not what is drawn.
    std::vector<std::string> rows(UStringList* list) {
        std::vector<std::string> texts;
        for (int32 i = 0; i < list->getCount(); i++) texts.push_back(text8(list->getString(i)));
        return texts;
    }
    bool click(int32 row) {
        // Aims 2 pixels below the top of the row: with rows 18 high, row 2 is hit at y = 38.
        return view->getGrid()->onMouseDown(Point(5, row * view->getRowHeight() + 2));
    }
    std::vector<std::string> drawRow(UStringList* list, int32 row) {
        KestrovanTest::RecordingDrawPort port(view->getGrid());
        list->getMatrixDef()->drawCell(port, URect(0, 20, 100, 38), 0, row);
        // Read after the drawing, so it tells the style the row's text was left in. It holds for
        // the latest drawRow() only.
        lastFontStyle = port.getFont().getStyle();
        return port.take();
    }
    static bool contains(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    int16 lastFontStyle = 0;
};

TEST_F(StringListTest, TheFormLayoutersStringListsAreStringLists) {
    ASSERT_NE(UFormLayouter::stringListMaker, nullptr);
    UView* list = UFormLayouter::stringListMaker(URect(8, 100, 108, 150),
                                                 UFormLayouter::kStringListStyle);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isOfClass("UStringList", false));
    EXPECT_EQ(list->getFrame().left, 8);
    EXPECT_EQ(list->getFrame().top, 100);
    list->dropReference();
}

TEST_F(StringListTest, ANewListIsEmptyAndSortedAddingOrdersTheRows) {
    UStringList* list = make(kSelectOne);
    EXPECT_EQ(list->getRowCount(), 0);
    EXPECT_EQ(list->getSelection(), -1);
    // The selection value runs from -1, meaning no row, to the last row. An empty list therefore
    // has -1 at both ends, and four rows give a maximum of 3.
    EXPECT_EQ(list->getSelectionValue()->getMin(), -1);
    EXPECT_EQ(list->getSelectionValue()->getMax(), -1);
    EXPECT_TRUE(list->getString(3).isEmpty());
    // Row numbers outside the list all get a reference to one shared empty string, hence the same
    // address for -1 and 7.
    EXPECT_EQ(&list->getString(-1), &list->getString(7));
    list->addStringSorted(u"b");
    list->addStringSorted(u"a");
    // The sorted additions give a, b; "ab" goes in before row 1 and "z" at the end. Only
    // addStringSorted() looks for a place, the other two use the position given.
    list->insertString(1, u"ab");
    list->addString(u"z");
    EXPECT_EQ(rows(list), (std::vector<std::string>{"a", "ab", "b", "z"}));
    EXPECT_EQ(list->getRowCount(), 4);
    EXPECT_EQ(list->getSelectionValue()->getMax(), 3);
    list->setString(2, u"B");
    // Row 9 doesn't exist; the call is ignored and adds no row.
    list->setString(9, u"nowhere");
    EXPECT_EQ(text8(list->getString(2)), "B");
    EXPECT_TRUE(list->isOfClass("UScrollView", true));
}

TEST_F(StringListTest, ClicksSelectARowAndTheTargetHearsEachChoiceAndItsEnd) {
    UStringList* list = make(kSelectOne);
    for (const char16* text : {u"zero", u"one", u"two", u"three"}) list->addString(text);
    ChoiceTarget target;
    list->setSelectionTarget(&target, 5);
    EXPECT_EQ(list->getSelectionValue()->getTag(), 5);
    click(2);
    EXPECT_EQ(list->getSelection(), 2);
    click(1);
    EXPECT_EQ(list->getSelection(), 1);
    // A click clears the selection before it selects the new row.
    EXPECT_EQ(target.heard, (std::vector<int32>{2, -1, 1}));
    target.heard.clear();

    list->selectRow(2);     // only the new row: the list clears the old one itself
    list->removeString(0);  // before the selected row: its number stays
    EXPECT_EQ(list->getSelection(), 2);
    // Removing row 0 left the selection at number 2, which now means "three" instead of "two".
    // Removing that row is what ends the selection.
    list->removeString(2);  // the selected row itself
    EXPECT_EQ(list->getSelection(), -1);
    list->selectRow(0);
    EXPECT_EQ(list->removeAll(), 1);
    EXPECT_EQ(list->getSelection(), -1);
    EXPECT_EQ(list->getRowCount(), 0);
    // In order: row 2 selected, the selected row removed, row 0 selected, the list emptied.
    // Removing the unselected row 0 was not reported.
    EXPECT_EQ(target.heard, (std::vector<int32>{2, -1, 0, -1}));
    // The target is a local object, so the list must let go of it before the test ends.
    list->setSelectionTarget(nullptr, 0);
}

TEST_F(StringListTest, TheFrameHoldsWholeRowsAndTheFitBitsWidenTheFirstColumn) {
    // Set before the list is made, because its frame is cut to this height at once: 100 pixels
    // hold five rows of 18, so 90 remain.
    scheme.setMetric(UMatrixView::kRowHeightMetric, 18);
    UStringList* cut = make(kSelectOne, 0, nullptr, 100);
    EXPECT_EQ(cut->getHeight(), 90);
    EXPECT_EQ(cut->getRowHeight(), 18);
    window.removeView(cut);
    cut->dropReference();

    // A long text in a list with the fit bit widens its 100-pixel column.
    const char16* wide = u"A text that is much wider than one hundred pixels";
    UStringList* fitting = make(kSelectOne | 0x1, 0, u"Names");
    ASSERT_EQ(fitting->getColumnList()->getCount(), 1);
    EXPECT_EQ(fitting->getColumnList()->getVisibleWidth(), 100);
    EXPECT_TRUE(fitting->hasStyle(UScrollView::kTitle));
    const int32 measured = measureStringWidth(fitting->getListFont(), wide);
    // Makes sure the text with its 6 extra pixels really exceeds the 100 of the column; otherwise
    // the widening below would prove nothing.
    ASSERT_GT(measured + 6, 100);
    fitting->addString(u"short");
    // The fit only widens: a short text doesn't shrink the column below its 100 pixels.
    EXPECT_EQ(fitting->getColumnList()->getVisibleWidth(), 100);
    fitting->addString(wide);
    EXPECT_EQ(fitting->getColumnList()->getVisibleWidth(), measured + 6);
    window.removeView(fitting);
    fitting->dropReference();

    UStringList* plain = make(kSelectOne, 0, u"Names");
    plain->addString(wide);
    EXPECT_EQ(plain->getColumnList()->getVisibleWidth(), 100);
}

TEST_F(StringListTest, RowsDrawTheirTextsSeparatorsAndTheMarkedRowInBold) {
    // Has to stand before rows are added, since sorting already asks for translations. It turns
    // "zebra" into "Aardvark", which puts that row before "mouse".
    KestrovanTest::FixedTranslator translator(u"zebra", u"Aardvark");
    UStringList* list = make(kSelectOne, UStringList::kTranslate);
    list->addStringSorted(u"mouse");
    list->addStringSorted(u"zebra");
    // A text of this form is drawn as a separator. Added unsorted, it stays last; in the cell from
    // y = 20 to 38 its line runs at the middle, 29.
    list->addString(u"~-~");
    // Ordered by the translations, holding the keys.
    EXPECT_EQ(rows(list), (std::vector<std::string>{"zebra", "mouse", "~-~"}));
    EXPECT_TRUE(contains(drawRow(list, 0), "text Aardvark 3,20,100,38 align 1 inset 0"));
    EXPECT_EQ(lastFontStyle & UFont::kBold, 0);
    list->setMarkedRow(1);
    EXPECT_TRUE(contains(drawRow(list, 1), "text mouse "));
    EXPECT_NE(lastFontStyle & UFont::kBold, 0);
    EXPECT_EQ(drawRow(list, 2), (std::vector<std::string>{"move 0,29", "line 100,29"}));
    EXPECT_TRUE(drawRow(list, 5).empty());
    // The grid's pass walks the rows in order and reads the same texts.
    UMatrixDef* def = list->getMatrixDef();
    def->beginDraw();
    // beginDraw() starts at row 0 and nextRow() moves on by one, so row 1 is the current row when
    // its text is asked for.
    def->nextRow();
    String text;
    ASSERT_TRUE(def->getRowText(1, text));
    EXPECT_EQ(text8(text), "mouse");
    // Going back to row 0 in the middle of the pass must still give that row's text, not the one
    // the pass stands on.
    ASSERT_TRUE(def->getRowText(0, text));
    EXPECT_EQ(text8(text), "zebra");
    def->endDraw();
    EXPECT_FALSE(def->getRowText(3, text));
}

TEST_F(StringListTest, TheInlineEditorReplacesTheSelectedRowAndReportsIt) {
    struct Case {
        int32 flags;
        bool forced;
        bool edits;
    };
    // Without an edit flag even a forced call opens nothing. kEditOnClick needs no force, while
    // kEditOnDoubleClick needs a double click or the forced call.
    const Case cases[] = {
        {0, true, false},
        {UStringList::kEditOnClick, false, true},
        {UStringList::kEditOnDoubleClick, false, false},  // no double click here
        {UStringList::kEditOnDoubleClick, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        UStringList* list = make(kSelectOne, c.flags);
        list->addString(u"first");
        list->addString(u"second");
        // Row -1 is refused under each set of flags, although the call is forced.
        EXPECT_EQ(list->getMatrixDef()->editCell(URect(0, 0, 100, 18), 0, -1, true), false);
        // The editor writes its result to the selected row, so row 1 has to be selected before it
        // opens.
        list->selectRow(1);
        EXPECT_EQ(list->getMatrixDef()->editCell(URect(0, 18, 100, 36), 0, 1, c.forced), c.edits);
        if (c.edits) {
            UView* editor = list->getEditControl();
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(editor->isOfClass("UTextEdit", true));
            auto* value = static_cast<UStringValue*>(static_cast<UTextEdit*>(editor)->getValue());
            EXPECT_EQ(text8(value->getString()), "second");
            ChoiceTarget target;
            // Attached only after the selection, so the one report heard is that of the edit: row
            // 1 is sent again though the selection didn't move.
            list->setSelectionTarget(&target, 0);
            value->setStringAndPerform(u"renamed");
            EXPECT_EQ(text8(list->getString(1)), "renamed");
            EXPECT_EQ(target.heard, std::vector<int32>{1});
            list->setSelectionTarget(nullptr, 0);
        }
        // Each round makes a new list, so this one is closed here. Clearing view also keeps the
        // base fixture from closing it a second time.
        window.removeView(list);
        list->dropReference();
        view = nullptr;
    }
}

TEST_F(StringListTest, TranslatedListsSortByTheShownTextsAndKeepTheirKeys) {
    KestrovanTest::FixedTranslator translator(u"zebra", u"Aardvark");
    auto* list =
        new UStringListWithTranslation(URect(0, 0, kWidth, kHeight), int32(kSelectOne), nullptr);
    window.addView(list);
    view = list;
    // With true the text is a key: "zebra" is kept as the key and its translation is shown. With
    // false the text is shown as it is, beside the key given; a null key is stored as an empty
    // one.
    list->addString(u"zebra", true, nullptr);
    list->addString(u"Mango", false, u"mango-key");
    list->addString(u"Beta", false, nullptr);
    ASSERT_EQ(list->getCount(), 3);
    struct Row {
        const char* shown;
        const char* key;
    };
    const Row expected[] = {{"Aardvark", "zebra"}, {"Beta", ""}, {"Mango", "mango-key"}};
    for (int32 i = 0; i < 3; i++) {
        ASSERT_NE(list->getString(i, true), nullptr);
        EXPECT_EQ(text8(*list->getString(i, true)), expected[i].shown);
        ASSERT_NE(list->getString(i, false), nullptr);
        EXPECT_EQ(text8(*list->getString(i, false)), expected[i].key);
    }
    // Beyond the last row this list answers null, unlike the plain string list with its shared
    // empty string.
    EXPECT_EQ(list->getString(3, true), nullptr);
    // Each row is a string with the number of the rows before it.
    CmObject* row = list->getStrings().at(2);
    ASSERT_TRUE(row->isExactClass("CmStringWithId"));
    EXPECT_TRUE(row->isOfClass("CmString", true));
    // The class was checked above, which makes the cast valid. The clone brings a reference of its
    // own that has to be dropped.
    auto* copy = static_cast<CmStringWithId*>(row)->clone();
    EXPECT_EQ(copy->getId(), 1);
    EXPECT_EQ(text8(*copy), "Mango");
    copy->dropReference();
    EXPECT_EQ(list->removeAll(), 1);
    // The keys are kept beside the rows and must be emptied together with them, or new rows would
    // meet old keys.
    EXPECT_EQ(list->getKeys().getCount(), 0);
    EXPECT_TRUE(list->isOfClass("UStringList", true));
}

}  // namespace
