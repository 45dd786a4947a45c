/*
 * Checks a layouter that places form controls one after another from a moving insertion point.
 * Each add call makes a view at that point, hands it to the parent if there is one, and then
 * either moves along the line or ends it and starts the next. The alignment decides which way the
 * point moves and where a new line begins. Since every position depends on the calls before it,
 * the order of the calls within a test matters.
 */
#include "gui/controls/uformlayouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmarray.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextedit.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/useparatorview.h"
#include "support/recttext.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A 300 x 200 parent under a main scheme of the default metrics (margin 8,
// button 82 x 28, field height 20).
class FormTest : public ::testing::Test {
protected:
    FormTest() {
        // The main scheme is a static pointer. The parent is released while the test's scheme is
        // still in place, and the old pointer returns before the scheme member is destroyed.
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    ~FormTest() override {
        parent->dropReference();
        UScheme::mainScheme = saved;
    }
    UScheme scheme;
    UScheme* saved = nullptr;
    UView* parent = new UView(URect(0, 0, 300, 200), nullptr);
};

TEST_F(FormTest, LeftModeAdvancesAlongTheLineAndLineViewsStartTheNext) {
    UFormLayouter form(parent);
    EXPECT_EQ(form.getSpacing(), 8);
    UView* first = form.addLabel(50, u"Name", UView::kAttachLeft | UView::kAttachTop);
    EXPECT_EQ(rectFigures(first->getFrame()), "8,8,58,28");
    EXPECT_EQ(first->getParent(), parent);
    EXPECT_EQ(first->getAttachFlags(), uint32(UView::kAttachLeft | UView::kAttachTop));
    EXPECT_EQ(static_cast<ULabel*>(first)->getAlignment(), int32(ULabel::kLeft));
    UView* field = form.addTextEdit(100);
    ASSERT_NE(dynamic_cast<UTextEdit*>(field), nullptr);
    // The field starts one spacing after the label, 58 + 8 = 66. It ends the line, so the next one
    // begins at 8 + 20 + 8 = 36.
    EXPECT_EQ(rectFigures(field->getFrame()), "66,8,166,28");
    // The field ended the line.
    EXPECT_EQ(form.getX(), 8);
    EXPECT_EQ(form.getY(), 36);

    UView* button = form.addStandardButton(u"OK");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(rectFigures(button->getFrame()), "8,36,90,64");
    EXPECT_EQ(form.getLineHeight(), 28);
    // The text follows the button at 90 + 8 = 98 and is as wide as its string measures in the
    // scheme's font 1.
    UView* sized = form.addText(u"Abc");
    UScheme& s = scheme;
    int32 measured = measureStringWidth(s.getFont(1), u"Abc");
    EXPECT_EQ(rectFigures(sized->getFrame()),
              rectFigures(Rect(98, 36, 98 + measured, 56)));  // fields are 20 high again

    UView* frame = form.addFrame(120, 40, 0);
    ASSERT_NE(dynamic_cast<UFrame*>(frame), nullptr);
    // The frame's height of 40 counts for the line, not the button's 28.
    EXPECT_EQ(form.getY(), 36 + 8 + 40);
    UView* line = form.addSeparator();
    ASSERT_NE(dynamic_cast<USeparator*>(line), nullptr);
    // A separator ignores the insertion point's x and spans the parent's full width. It lies 4
    // below the line start at 84, is 4 high, and uses up 16 in all.
    EXPECT_EQ(rectFigures(line->getFrame()), "0,88,300,92");
    EXPECT_EQ(form.getY(), 84 + 16);
    // The lists library makes the string list through the maker slot (a
    // stand-in here, which shows what the form hands it); without a maker
    // nothing is made, but the line still ends.
    static Rect madeFrame;
    static int32 madeStyle = 0;
    UFormLayouter::StringListMaker maker = UFormLayouter::stringListMaker;
    UFormLayouter::stringListMaker = [](const URect& frame, int32 style) -> UView* {
        madeFrame = frame;
        madeStyle = style;
        return new UView(frame, nullptr);
    };
    UView* list = form.addStringList(100, 50);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rectFigures(madeFrame), "8,100,108,150");
    EXPECT_EQ(madeStyle, UFormLayouter::kStringListStyle);
    EXPECT_EQ(list->getParent(), parent);
    EXPECT_EQ(form.getY(), 100 + 8 + 50);
    // Without a maker the result is null, yet y still moves on by 8 + 50, so the views after it
    // keep their places.
    UFormLayouter::stringListMaker = nullptr;
    EXPECT_EQ(form.addStringList(100, 50), nullptr);
    UFormLayouter::stringListMaker = maker;
    EXPECT_EQ(form.getY(), 158 + 8 + 50);
}

TEST_F(FormTest, RightAndCentreModesPlaceFromTheInsertionPoint) {
    UFormLayouter form(parent);
    form.setAlignment(UFormLayouter::kRight);
    form.moveTo(292, 8);
    // The insertion point is the right edge here: 292 - 50 = 242, and the next label ends at 242 -
    // 8 = 234.
    EXPECT_EQ(rectFigures(form.addLabel(50, u"a")->getFrame()), "242,8,292,28");
    EXPECT_EQ(rectFigures(form.addLabel(60, u"b")->getFrame()), "174,8,234,28");
    form.addTextEdit(40);
    EXPECT_EQ(form.getX(), 292);  // a right line starts at the right

    form.setAlignment(UFormLayouter::kCentre);
    form.moveTo(150, 8);
    UView* centred = form.addLabel(51, u"c");
    // Half of 51 is 25 in whole numbers and is used on both sides of 150, so the label comes out
    // 50 wide. The insertion point stays in the middle instead of moving on.
    EXPECT_EQ(rectFigures(centred->getFrame()), "125,8,175,28");
    EXPECT_EQ(static_cast<ULabel*>(centred)->getAlignment(), 0);
    EXPECT_EQ(form.getX(), 150);
    form.addTextEdit(40);
    EXPECT_EQ(form.getX(), 150);  // the middle of the area

    form.reset();
    EXPECT_EQ(form.getAlignment(), UFormLayouter::kLeft);
    EXPECT_EQ(form.getX(), 8);
    EXPECT_EQ(form.getY(), 8);
}

TEST_F(FormTest, RowsAreLaidOutByAlignment) {
    struct Case {
        int16 alignment;
        std::vector<std::string> rects;
        int32 xAfter;
    };
    // Left and right step by 30 + 8 = 38 from x = 100 and move the point; a right row may run past
    // the left edge, down to -6. Spread ignores x and divides the area's free width, while centre
    // balances the row around x, and both leave the point alone. An unknown alignment such as 7
    // leaves the rects untouched.
    const Case cases[] = {
        {UFormLayouter::kLeft, {"100,8,130,28", "138,8,168,28", "176,8,206,28"}, 100 + 3 * 38},
        {UFormLayouter::kRight, {"70,8,100,28", "32,8,62,28", "-6,8,24,28"}, 100 - 3 * 38},
        // gap (300 - 90) / 4 = 52
        {UFormLayouter::kSpread, {"52,8,82,28", "134,8,164,28", "216,8,246,28"}, 100},
        // start 100 - 45 - 8 = 47
        {UFormLayouter::kCentre, {"47,8,77,28", "85,8,115,28", "123,8,153,28"}, 100},
        {7, {"0,0,0,0", "0,0,0,0", "0,0,0,0"}, 100},
    };
    for (const Case& c : cases) {
        UFormLayouter form(parent);
        form.setAlignment(c.alignment);
        form.moveTo(100, 8);
        // The size of the vector tells placeRow() how many places to compute. It only fills in
        // rects and makes no views, as the child count at the end shows.
        std::vector<URect> rects(3);
        form.placeRow(30, rects);
        std::vector<std::string> placed;
        for (const URect& r : rects) placed.push_back(rectFigures(r));
        EXPECT_EQ(placed, c.rects) << c.alignment;
        EXPECT_EQ(form.getX(), c.xAfter) << c.alignment;
    }
    EXPECT_EQ(parent->getChildCount(), 0);
}

TEST_F(FormTest, EqualizeWidthsGivesEveryViewTheLargestWidth) {
    CmArray views;
    for (int32 w : {40, 70, 55}) views.add(new UView(URect(10, 0, 10 + w, 20), nullptr));
    // The result is 10 more than the width used: 80 for the largest view's 70, and 100 for the
    // requested 90 below.
    EXPECT_EQ(UFormLayouter::equalizeWidths(views.newIterator(), parent, 0), 80);
    for (int32 i = 0; i < 3; i++) {
        auto* view = static_cast<UView*>(views.at(i));
        EXPECT_EQ(view->getFrame().getWidth(), 70);
        EXPECT_EQ(view->getParent(), parent);
    }
    // A larger width asked wins; the views stay in their container once.
    EXPECT_EQ(UFormLayouter::equalizeWidths(views.newIterator(), parent, 90), 100);
    EXPECT_EQ(parent->getChildCount(), 3);
    parent->removeAllViews();  // the container's references
    // Without an iterator the result is 0, even though a width of 5 was asked for.
    EXPECT_EQ(UFormLayouter::equalizeWidths(nullptr, nullptr, 5), 0);
}

TEST_F(FormTest, WithoutParentViewsAreMadeButAddedNowhere) {
    UFormLayouter form(URect(20, 10, 220, 110));
    // The start is the area's corner plus the margin of 8: 20 + 8 = 28 and 10 + 8 = 18.
    EXPECT_EQ(form.getX(), 28);
    EXPECT_EQ(form.getY(), 18);
    UView* label = form.addLabel(40, u"free");
    EXPECT_EQ(rectFigures(label->getFrame()), "28,18,68,38");
    EXPECT_EQ(label->getParent(), nullptr);
    // No parent took the label over, so the caller has to release it.
    label->dropReference();
    auto* copy = static_cast<UFormLayouter*>(form.clone());
    // The copy carries on from the original's insertion point, 28 + 40 + 8 = 76, not from the
    // start of the area.
    EXPECT_EQ(copy->getX(), 76);
    EXPECT_TRUE(copy->getArea().isEqual(form.getArea()));
    copy->dropReference();
}

}  // namespace
