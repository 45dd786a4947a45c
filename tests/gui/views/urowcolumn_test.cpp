#include "gui/views/urowcolumn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/views/uwindow.h"
#include "support/recttext.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

UView* box(int32 w, int32 h, const char* name = "box") {
    return new UView(URect(0, 0, w, h), name);
}

std::vector<std::string> tops(const UView& view) {
    std::vector<std::string> out;
    for (UView* child = view.getFirstChild(); child; child = view.getChildAfter(child))
        out.push_back(std::string(child->isOfClass("URowColumn", true) ? "rc" : "") +
                      std::to_string(child->getFrame().top));
    return out;
}

TEST(URowColumn, LaysOutOnEveryChangeOfItsChildren) {
    URowColumn column(URect(10, 20, 10, 20), 0);
    column.setUniformMarginsAndLayout(2, 3);  // no children: nothing to do
    UView* a = box(40, 10);
    UView* b = box(30, 20);
    EXPECT_TRUE(column.addView(a));
    EXPECT_TRUE(column.addView(b));
    EXPECT_EQ(tops(column), (std::vector<std::string>{"3", "16"}));
    EXPECT_EQ(bracketedRect(column.getFrame()),
              bracketedRect(Rect(10, 20, 10 + 2 + 42, 20 + 3 + 36)));

    UView* c = box(10, 5);
    EXPECT_TRUE(column.insertView(0, c));
    EXPECT_EQ(tops(column), (std::vector<std::string>{"3", "11", "24"}));

    UView* d = box(10, 7);
    EXPECT_TRUE(column.addViewAfter(d, c));
    EXPECT_EQ(column.getChildAfter(c), d);
    EXPECT_EQ(tops(column), (std::vector<std::string>{"3", "11", "21", "34"}));
    EXPECT_FALSE(column.addViewAfter(nullptr, c));
    // A view that is not a child as the neighbour: added at the end.
    UView stranger(URect(0, 0, 1, 1), "stranger");
    UView* e = box(10, 1);
    EXPECT_TRUE(column.addViewAfter(e, &stranger));
    EXPECT_EQ(column.getLastChild(), e);

    EXPECT_TRUE(column.removeView(a));
    a->dropReference();
    EXPECT_FALSE(column.removeView(a = nullptr));
    EXPECT_EQ(tops(column), (std::vector<std::string>{"3", "11", "21", "44"}));

    // A child that asks for a new size pushes its followers on.
    EXPECT_TRUE(column.onChildSizeRequest(c, URect(0, 0, 10, 25), true));
    EXPECT_EQ(tops(column), (std::vector<std::string>{"3", "31", "41", "64"}));

    // Margins h, v and spacings h, v.
    column.setMarginsAndLayout(1, 2, 0, 0);
    EXPECT_EQ(tops(column), (std::vector<std::string>{"2", "27", "34", "54"}));
    EXPECT_EQ(column.getFrame().getHeight(), 2 + 55);
}

TEST(URowColumn, ANestedRowGrowsItsColumn) {
    // Like a description's column of rows: a label and a field per row.
    URowColumn column(URect(0, 0, 0, 0), 0);
    column.setMarginsAndLayout(4, 4, 0, 6);
    URowColumn* rows[2];
    for (auto& row : rows) {
        row = new URowColumn(URect(0, 0, 0, 0), UViewLayouter::kHorizontal);
        row->setMarginsAndLayout(0, 0, 8, 0);
        row->addView(box(60, 14, "label"));
        row->addView(box(120, 20, "field"));
        column.addView(row);
    }
    EXPECT_EQ(bracketedRect(rows[0]->getFrame()), bracketedRect(Rect(4, 4, 4 + 188, 4 + 20)));
    EXPECT_EQ(bracketedRect(rows[1]->getFrame()), bracketedRect(Rect(4, 30, 4 + 188, 30 + 20)));
    EXPECT_EQ(bracketedRect(column.getFrame()), bracketedRect(Rect(0, 0, 4 + 192, 4 + 50)));

    // A field growing in the second row widens and heightens the column.
    UView* field = rows[1]->getLastChild();
    rows[1]->onChildSizeRequest(field, URect(0, 0, 150, 30), true);
    EXPECT_EQ(bracketedRect(rows[1]->getFrame()), bracketedRect(Rect(4, 30, 4 + 218, 30 + 30)));
    EXPECT_EQ(bracketedRect(column.getFrame()), bracketedRect(Rect(0, 0, 4 + 222, 4 + 60)));
}

TEST(URowColumn, ALockedLayoutKeepsItsChildrenWhenResized) {
    URowColumn row(URect(0, 0, 100, 20), UViewLayouter::kHorizontal | UViewLayouter::kClip);
    row.addView(box(40, 20));
    row.addView(box(40, 20));
    row.addView(box(40, 20));
    UView* third = row.getLastChild();
    EXPECT_FALSE(third->getFlags() & UView::kOpen);  // 80..120 in 100

    third->setAttachFlags(UView::kAttachRight);
    row.setLayoutLocked(true, false);
    row.setFrame(URect(0, 0, 130, 20), false);
    EXPECT_FALSE(third->getFlags() & UView::kOpen);
    EXPECT_EQ(third->getFrame().left, 80);  // nor the attach layout

    row.setLayoutLocked(false, false);
    row.setFrame(URect(0, 0, 140, 20), false);
    // Unlocked: the attach layout moves it by 10, then the clipping pass
    // finds it inside.
    EXPECT_EQ(third->getFrame().left, 90);
    EXPECT_TRUE(third->getFlags() & UView::kOpen);
}

TEST(URowColumn, LaysOutWhenAttachedAndFitsItselfByTheLayouter) {
    UWindow window(URect(0, 0, 300, 300));
    auto* column = new URowColumn(URect(0, 0, 10, 10), 0);
    window.addView(column);
    column->setMargins(5, 5);
    // Children that arrive by the view base's insertion are not placed...
    auto* a = box(20, 20);
    auto* b = box(20, 20);
    column->UView::insertView(0, a);
    column->UView::insertView(1, b);
    EXPECT_EQ(b->getFrame().top, 0);
    // ... until the window opens and attaches them.
    window.attachHeadless();
    EXPECT_EQ(a->getFrame().top, 5);
    EXPECT_EQ(b->getFrame().top, 30);

    // sizeToFit goes through the layouter: the extra plus the margins.
    column->sizeToFit(1, 2);
    EXPECT_EQ(bracketedRect(column->getFrame()),
              bracketedRect(Rect(0, 0, 5 + 20 + 1 + 5, 50 + 2 + 5)));
}

TEST(URowColumn, ClonesItsFrameAndLayouterButNotItsChildren) {
    URowColumn row(URect(3, 4, 50, 60), UViewLayouter::kHorizontal | UViewLayouter::kWordWrap);
    row.setMargins(7, 8);
    row.setLineSize(12);
    row.addView(box(5, 5));
    std::unique_ptr<CmObject, void (*)(CmObject*)> copy(row.clone(),
                                                        [](CmObject* o) { o->dropReference(); });
    auto* clone = static_cast<URowColumn*>(copy.get());
    EXPECT_TRUE(clone->isExactClass("URowColumn"));
    EXPECT_TRUE(clone->isOfClass("UView", true));
    EXPECT_EQ(bracketedRect(clone->getFrame()), bracketedRect(row.getFrame()));
    EXPECT_EQ(clone->getLayoutFlags(), row.getLayoutFlags());
    EXPECT_EQ(clone->getMarginH(), 7);
    EXPECT_EQ(clone->getSpacingV(), 8);
    EXPECT_EQ(clone->getLineSize(), 12);
    EXPECT_EQ(clone->getChildCount(), 0);
    EXPECT_EQ(clone->getParent(), nullptr);
}

}  // namespace
