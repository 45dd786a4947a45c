/*
 * Pins down where a UAlignView puts its children, with frames written as left, top, right, bottom.
 * Without an adjust style only the first child is placed, by the centre or edge styles, when it is
 * added, when it asks for a new size and when the view is resized; the view may also grow to hold
 * it. With an adjust style the first child is left to the attach layout and the second fills the
 * remaining room. The last test covers group names and cloning.
 */
#include "gui/views/ualignview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/recttext.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using A = UAlignView;

TEST(UAlignView, PlacesItsFirstChildByTheStyle) {
    struct Case {
        const char* name;
        uint32 style;
        Rect child;
        // The view is 100 by 40. A width of 31 leaves 69, halved to 34, so the child spans 34 to
        // 65; a width of 110 leaves -10 and starts at -5.
        Rect placed;
        bool open;
    } cases[] = {
        {"hcenter rounds towards zero; the top stays",
         A::kHCenter,
         {0, 7, 31, 27},
         {34, 7, 65, 27},
         true},
        {"vcenter", A::kVCenter, {3, 0, 13, 11}, {3, 14, 13, 25}, true},
        {"right and bottom: the bottom-right corner",
         A::kRight | A::kBottom,
         {0, 0, 30, 10},
         {70, 30, 100, 40},
         true},
        {"hcenter wins over right, vcenter over bottom",
         A::kHCenter | A::kRight | A::kVCenter | A::kBottom,
         {0, 0, 30, 10},
         {35, 15, 65, 25},
         true},
        {"no style: where it lies", 0, {5, 6, 15, 16}, {5, 6, 15, 16}, true},
        {"wider than the view: left negative",
         A::kHCenter,
         {0, 0, 110, 10},
         {-5, 0, 105, 10},
         true},
        {"hideclipped closes what sticks out",
         A::kHCenter | A::kHideClipped,
         {0, 0, 110, 10},
         {-5, 0, 105, 10},
         false},
        {"hideclipped keeps what lies inside open",
         A::kRight | A::kHideClipped,
         {0, 0, 100, 40},
         {0, 0, 100, 40},
         true},
    };
    for (const Case& c : cases) {
        UAlignView align(URect(0, 0, 100, 40), c.style);
        auto* child = new UView(URect(c.child), "child");
        EXPECT_TRUE(align.addView(child));
        EXPECT_EQ(bracketedRect(child->getFrame()), bracketedRect(c.placed)) << c.name;
        // The open flag is what kHideClipped changes; without that style the 110 wide child stays
        // open though it sticks out by 5 on both sides.
        EXPECT_EQ((child->getFlags() & UView::kOpen) != 0, c.open) << c.name;
    }

    // A closed child that fits again is reopened; only the first child moves.
    UAlignView align(URect(0, 0, 100, 40), A::kHCenter | A::kHideClipped);
    auto* first = new UView(URect(0, 0, 120, 10), "first");
    auto* second = new UView(URect(1, 2, 3, 4), "second");
    align.addView(first);
    align.addView(second);
    EXPECT_FALSE(first->getFlags() & UView::kOpen);
    // A width of 40 leaves 60, so the child lands at 30 to 70 and, lying inside again, is opened.
    align.onChildSizeRequest(first, URect(0, 0, 40, 10), true);
    EXPECT_EQ(bracketedRect(first->getFrame()), bracketedRect(Rect(30, 0, 70, 10)));
    EXPECT_TRUE(first->getFlags() & UView::kOpen);
    EXPECT_EQ(bracketedRect(second->getFrame()), bracketedRect(Rect(1, 2, 3, 4)));
}

TEST(UAlignView, ResizesToAWiderChildButNeverShrinks) {
    UView parent(URect(0, 0, 500, 500), "parent");
    auto* align = new UAlignView(URect(10, 10, 110, 50), A::kResizeToChild | A::kHCenter);
    parent.addView(align);
    auto* child = new UView(URect(0, 0, 150, 20), "child");
    align->addView(child);
    // The width grows from 100 to the child's 150 and moves the right edge to 160; the height of
    // 40 already holds the child's 20.
    EXPECT_EQ(bracketedRect(align->getFrame()), bracketedRect(Rect(10, 10, 160, 50)));
    EXPECT_EQ(child->getFrame().left, 0);
    align->onChildSizeRequest(child, URect(0, 0, 50, 60), true);
    // Width and height are judged separately: 60 raises the height and puts the bottom edge at 70,
    // while the width stays 150 and centres the 50 wide child at 50.
    EXPECT_EQ(bracketedRect(align->getFrame()), bracketedRect(Rect(10, 10, 160, 70)));
    EXPECT_EQ(child->getFrame().left, 50);

    // Without a parent the view sets its own frame.
    UAlignView lone(URect(0, 0, 10, 10), A::kResizeToChild);
    lone.addView(new UView(URect(0, 0, 30, 5), "child"));
    EXPECT_EQ(bracketedRect(lone.getFrame()), bracketedRect(Rect(0, 0, 30, 10)));
}

TEST(UAlignView, AdjustGivesTheSecondChildTheRoomTheFirstLeaves) {
    struct Case {
        const char* name;
        uint32 style;
        // The second child starts at the first one's width of 30 or height of 10, not at its right
        // edge 35 or bottom 15, and runs to the far edges of the view.
        Rect second;
        Rect afterResize;
    } cases[] = {
        {"hadjust", A::kHAdjust, {30, 0, 100, 40}, {30, 0, 120, 60}},
        {"vadjust", A::kVAdjust, {0, 10, 100, 40}, {0, 10, 120, 60}},
        {"both", A::kHAdjust | A::kVAdjust, {30, 10, 100, 40}, {30, 10, 120, 60}},
    };
    for (const Case& c : cases) {
        UAlignView align(URect(0, 0, 100, 40), c.style | A::kHCenter);
        auto* first = new UView(URect(5, 5, 35, 15), "first");
        first->setAttachFlags(UView::kAttachRight);
        align.addView(first);
        EXPECT_EQ(bracketedRect(first->getFrame()), bracketedRect(Rect(5, 5, 35, 15)))
            << c.name;  // alone: nothing
        auto* second = new UView(URect(0, 0, 1, 1), "second");
        align.addView(second);
        EXPECT_EQ(bracketedRect(second->getFrame()), bracketedRect(c.second)) << c.name;
        // kHCenter alone would put the first child at 35 to 65; under an adjust style it stays at
        // 5.
        EXPECT_EQ(bracketedRect(first->getFrame()), bracketedRect(Rect(5, 5, 35, 15))) << c.name;
        // Resized: the attach layout runs first (the first child follows its
        // right side), then the second child is set again.
        align.setFrame(URect(0, 0, 120, 60), false);
        EXPECT_EQ(bracketedRect(first->getFrame()), bracketedRect(Rect(25, 5, 55, 15))) << c.name;
        EXPECT_EQ(bracketedRect(second->getFrame()), bracketedRect(c.afterResize)) << c.name;
        // A third child stops the adjusting.
        align.addView(new UView(URect(0, 0, 1, 1), "third"));
        // The first child moves 10 more with the right edge, from 25 to 35, while the second keeps
        // its right side at 120 although the view is now 130 wide.
        align.setFrame(URect(0, 0, 130, 60), false);
        EXPECT_EQ(bracketedRect(first->getFrame()), bracketedRect(Rect(35, 5, 65, 15))) << c.name;
        EXPECT_EQ(bracketedRect(second->getFrame()), bracketedRect(c.afterResize))
            << c.name << ": the attach layout alone";
    }
}

TEST(UAlignView, ResizingWithoutAdjustRealignsOnlyTheFirstChild) {
    UAlignView align(URect(0, 0, 100, 40), A::kRight);
    auto* first = new UView(URect(0, 0, 20, 10), "first");
    auto* attached = new UView(URect(0, 20, 10, 30), "attached");
    attached->setAttachFlags(UView::kAttachRight | UView::kAttachBottom);
    align.addView(first);
    align.addView(attached);
    align.setFrame(URect(0, 0, 150, 60), false);
    EXPECT_EQ(bracketedRect(first->getFrame()), bracketedRect(Rect(130, 0, 150, 10)));
    // Had the attach layout run, the growth by 50 and 20 would have moved this child to 50, 40,
    // 60, 50; without an adjust style it stays put.
    EXPECT_EQ(bracketedRect(attached->getFrame()), bracketedRect(Rect(0, 20, 10, 30)));

    UAlignView empty(URect(0, 0, 10, 10), A::kHCenter | A::kResizeToChild);
    empty.realign();
    EXPECT_EQ(bracketedRect(empty.getFrame()), bracketedRect(Rect(0, 0, 10, 10)));
}

TEST(UAlignView, KnowsItsGroupByNameAndClonesStyleAndGroup) {
    UAlignView grouped(URect(0, 0, 10, 10), A::kVCenter, "buttons");
    EXPECT_TRUE(grouped.isGroup("buttons"));
    EXPECT_FALSE(grouped.isGroup("dialog"));
    // 0 stands for no group. The number depends on the name and not on the view, so plain gets the
    // same one below once it is given the same name.
    EXPECT_NE(grouped.getGroup(), 0u);
    UAlignView plain(URect(0, 0, 10, 10), 0);
    EXPECT_EQ(plain.getGroup(), 0u);
    plain.setGroup("buttons");
    EXPECT_EQ(plain.getGroup(), grouped.getGroup());

    grouped.addView(new UView(URect(0, 0, 4, 4), "child"));
    // The clone is reference counted, so the pointer's deleter drops the reference instead of
    // deleting the object.
    std::unique_ptr<CmObject, void (*)(CmObject*)> copy(grouped.clone(),
                                                        [](CmObject* o) { o->dropReference(); });
    auto* clone = static_cast<UAlignView*>(copy.get());
    EXPECT_TRUE(clone->isExactClass("UAlignView"));
    EXPECT_TRUE(clone->isOfClass("UView", true));
    EXPECT_EQ(clone->getStyle(), A::kVCenter);
    EXPECT_TRUE(clone->isGroup("buttons"));
    EXPECT_EQ(bracketedRect(clone->getFrame()), bracketedRect(Rect(0, 0, 10, 10)));
    EXPECT_EQ(clone->getChildCount(), 0);
}

}  // namespace
