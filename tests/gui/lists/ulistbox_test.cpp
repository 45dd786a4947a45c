// List boxes in an offscreen window: rows from a string list value or from
// a value's range (capped), the selection following the value, clicks that
// set the value once without redrawing the whole control, and the column
// fit.
#include "gui/lists/ulistbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/uelementmakers.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "matrixfixture.h"
#include "support/updaterecorders.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Counts the redraws of the whole control.
class CountingListBox : public UListBox {
public:
    using UListBox::UListBox;
    // The count goes up just for a rectangle equal to the whole local rectangle, so a repaint of
    // single rows passes through uncounted. The base class still does the work and gives the
    // result.
    bool redrawRect(const URect& rect) override {
        if (rect == getLocalRect())
            fullRedraws++;
        return UListBox::redrawRect(rect);
    }
    int fullRedraws = 0;
};

class ListBoxTest : public KestrovanTest::MatrixFixture {
protected:
    static constexpr int32 kStyle =
        int32(UMatrixView::kSelect | UMatrixView::kExclusive) | UListBox::kTakeSelection;

    // The box leaves the window and is released before the base fixture tears down. A test that
    // has already released its box must set the pointer to null, or it would be released twice.
    void TearDown() override {
        if (box) {
            window.removeView(box);
            box->dropReference();
        }
        KestrovanTest::MatrixFixture::TearDown();
    }
    // Takes over the caller's reference to the value: it is dropped once the box has been built on
    // it, so from then on the value lives through the box and tests reach it with box->getValue().
    // Immediate notification is switched on first because the tests read the rows right after
    // setting a value, with no deferred pass in between.
    CountingListBox* make(UValue* value, const char16* title = u"Choice", int32 style = kStyle) {
        value->setImmediateNotification(true);
        box = new CountingListBox(URect(0, 0, kWidth, kHeight), style, title, value);
        value->dropReference();
        window.addView(box);
        return box;
    }
    UMatrixView* list() { return box->getMatrixView(); }
    std::vector<int32> selected() {
        std::vector<int32> rows;
        for (int32 row = 0; row < list()->getRowCount(); row++)
            if (list()->isRowSelected(row))
                rows.push_back(row);
        return rows;
    }
    // The "-" shows that the definition refused the row, which an empty text would not tell apart
    // from a row with no text.
    std::string rowText(int32 row) {
        String text;
        if (!list()->getMatrixDef()->getRowText(row, text))
            return "-";
        return text.chars8();
    }
    // The point is in the grid's own coordinates, 2 pixels below the top of the row, and goes
    // straight to the grid without passing through the window.
    void click(int32 row) {
        UMatrixClient* grid = list()->getGrid();
        grid->onMouseDown(Point(5, row * list()->getRowHeight() + 2));
    }

    CountingListBox* box = nullptr;
};

TEST_F(ListBoxTest, AStringListValueGivesARowPerStringAndTheWidestTextSetsTheColumn) {
    const char16* longest = u"The longest entry of the three, wider than a column";
    // The nullptr ends the list and is not a row, so three rows are expected from four entries.
    const char16* texts[] = {u"One", u"Two", longest, nullptr};
    auto* value = new UStringListValue(texts);
    value->setValue(1);
    make(value);
    EXPECT_EQ(list()->getRowCount(), 3);
    EXPECT_EQ(selected(), std::vector<int32>{1});
    EXPECT_EQ(rowText(2), String(longest).chars8());
    // The expected width is measured with the list's own font, because it depends on the fonts at
    // hand. It must exceed 100, the width that short texts leave the column at, or the test could
    // pass without any fitting.
    const int32 width = measureStringWidth(scheme.getFont(UMatrixView::kListFont), longest) + 6;
    ASSERT_GT(width, 100);
    EXPECT_EQ(list()->getColumnList()->getVisibleWidth(), width);
    EXPECT_EQ(list()->getAttachFlags(), uint32(UView::kAttachAll));
    EXPECT_TRUE(box->isOfClass("UControl", true));
}

TEST_F(ListBoxTest, AClickSetsTheValueOnceWithoutRedrawingTheWholeControl) {
    const char16* texts[] = {u"Red", u"Green", u"Blue", nullptr};
    auto* value = new UStringListValue(texts);
    value->setValue(0);
    ChoiceTarget target;
    value->setTarget(&target, 0, false);
    make(value);
    // Building the box and adding it to the window may already have redrawn it, so the count
    // starts again here.
    box->fullRedraws = 0;
    click(2);
    EXPECT_EQ(box->getValue()->getValue(), 2);
    EXPECT_EQ(target.heard, std::vector<int32>{2});
    EXPECT_EQ(selected(), std::vector<int32>{2});
    EXPECT_EQ(box->fullRedraws, 0);
    EXPECT_FALSE(box->isSelecting());
    // From outside: the list follows and the whole control is redrawn; the
    // target is not told.
    box->getValue()->setValue(0);
    EXPECT_EQ(selected(), std::vector<int32>{0});
    EXPECT_EQ(box->fullRedraws, 1);
    EXPECT_EQ(target.heard, std::vector<int32>{2});
    // The target is a local of this test and the box lives on until TearDown(), so the value has
    // to let go of the target before it goes out of scope.
    box->getValue()->setTarget(nullptr, 0, false);
}

TEST_F(ListBoxTest, AnIntegerValueShowsTheTextsOfItsStates) {
    // Both ends of the range belong to it: 5 to 8 gives 8 - 5 + 1 = 4 rows, and row r stands for
    // the value 5 + r. Row 4 is thus the first without a text, and a click on row 3 sets 8.
    auto* value = new UIntValue(5, 8);
    make(value, nullptr);
    EXPECT_EQ(list()->getRowCount(), 4);
    EXPECT_EQ(rowText(0), "5");
    EXPECT_EQ(rowText(3), "8");
    EXPECT_EQ(rowText(4), "-");
    EXPECT_EQ(list()->getColumnList()->getVisibleWidth(), 100);
    click(3);
    EXPECT_EQ(box->getValue()->getValue(), 8);
    click(0);
    EXPECT_EQ(box->getValue()->getValue(), 5);
}

TEST_F(ListBoxTest, AnEmptyListHasNoRowsAndAHugeRangeStopsAt10000Rows) {
    make(new UStringListValue);
    EXPECT_EQ(list()->getRowCount(), 0);
    EXPECT_TRUE(selected().empty());
    // The first box is released by hand so that make() can put a second one in its place without
    // losing the pointer to the first.
    window.removeView(box);
    box->dropReference();
    box = nullptr;

    // Every state of 0..0x7FFFFFFF would be a row (and a measured text).
    make(new UIntValue(0, 0x7FFFFFFF), nullptr);
    EXPECT_EQ(list()->getRowCount(), UListBox::kMaxRows);
    // The range starts at 0, so row and value agree, and the last row under the cap carries the
    // value 9999.
    EXPECT_EQ(rowText(9999), "9999");
    EXPECT_EQ(rowText(10000), "-");
}

TEST_F(ListBoxTest, TheBuildersListBoxMakerMakesOne) {
    // The maker is called through a pointer, so it is checked before the call.
    ASSERT_NE(UElementMakers::listBox, nullptr);
    auto* value = new UIntValue(0, 2);
    UView* made = UElementMakers::listBox(URect(0, 0, 80, 60), kStyle, u"T", value);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isExactClass("UListBox"));
    EXPECT_EQ(static_cast<UListBox*>(made)->getValue(), value);
    EXPECT_EQ(static_cast<UListBox*>(made)->getMatrixView()->getRowCount(), 3);
    // The clone shares the very same value object with its source but has a matrix view with rows
    // of its own. Neither box was added to the window, so both are released here, and so is the
    // test's own reference to the value, which make() would otherwise have dropped.
    auto* copy = static_cast<UListBox*>(made->clone());
    EXPECT_EQ(copy->getValue(), value);
    EXPECT_EQ(copy->getMatrixView()->getRowCount(), 3);
    copy->dropReference();
    made->dropReference();
    value->dropReference();
}

}  // namespace
