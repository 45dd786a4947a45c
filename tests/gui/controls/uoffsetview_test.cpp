// Offset and stretch views: where the values put the block of children or
// the first child's edges, inversion, minimum shares, which changes lay out
// again, and copies that observe the same values.
#include "gui/controls/uoffsetview.h"

#include <gtest/gtest.h>

#include "base/updatehandler.h"
#include "gui/values/unumericvalue.h"

using namespace Kestrovan;

namespace {

URect frameOf(UView* view) {
    return URect(view->getFrame());
}

// A value from 0 to 100 at the percentage.
UIntValue* percentValue(int32 percent, int32 min = 0) {
    auto* value = new UIntValue(min, 100);
    value->setImmediateNotification(true);
    value->setValue(percent);
    return value;
}

TEST(OffsetView, TheBlockLandsAtTheValueTimesTheFreeWidth) {
    struct Case {
        int32 percent, style, left;
    } cases[] = {
        {0, 0, 0},
        {50, 0, 75},
        {100, 0, 150},
        {100, UOffsetView::kInvertX, 0},
        {0, UOffsetView::kInvertX, 150},
    };
    for (const Case& c : cases) {
        UIntValue* x = percentValue(0);
        auto* view = new UOffsetView(URect(0, 0, 200, 100), x, nullptr, c.style);
        view->addView(new UView(URect(0, 10, 20, 30), nullptr));
        view->addView(new UView(URect(30, 40, 50, 60), nullptr));  // block 0..50
        x->setValue(c.percent);
        view->updateLayout();  // a value already at the percentage signals nothing
        EXPECT_EQ(frameOf(view->getFirstChild()), URect(c.left, 10, c.left + 20, 30))
            << c.percent << " style " << c.style;
        EXPECT_EQ(frameOf(view->getLastChild()).left, c.left + 30);
        view->dropReference();
        x->dropReference();
    }
}

TEST(OffsetView, OnlyChangesOfItsValuesMoveAndChildrenInPlaceStay) {
    UIntValue* x = percentValue(0);
    UIntValue* y = percentValue(100);
    UIntValue* other = percentValue(0);
    auto* view = new UOffsetView(URect(0, 0, 200, 100), x, y, 0);
    auto* child = new UView(URect(0, 80, 50, 100), nullptr);  // already at x 0, y 1
    view->addView(child);
    view->updateLayout();
    EXPECT_EQ(frameOf(child), URect(0, 80, 50, 100));
    view->objectUpdated(other, 1);
    other->setValue(50);
    view->objectUpdated(x, 2);
    EXPECT_EQ(frameOf(child), URect(0, 80, 50, 100));
    y->setValue(0);
    EXPECT_EQ(frameOf(child), URect(0, 0, 50, 20));

    // The copy has its own references and observes the values.
    auto* copy = static_cast<UOffsetView*>(view->clone());
    view->dropReference();
    EXPECT_EQ(copy->getXValue(), x);
    copy->addView(new UView(URect(0, 0, 10, 10), nullptr));
    x->setValue(100);
    EXPECT_EQ(frameOf(copy->getFirstChild()), URect(190, 0, 200, 10));
    copy->dropReference();
    x->dropReference();
    y->dropReference();
    other->dropReference();
}

TEST(StretchView, EdgesFollowTheValueDownToTheMinimumShare) {
    struct Case {
        int32 style;
        URect child;
        int32 width, percent;
        float minimum;
        int32 left, right;
    } cases[] = {
        {UOffsetView::kStretchRight, URect(20, 0, 30, 10), 220, 0, 0.1f, 20, 40},
        {UOffsetView::kStretchRight, URect(20, 0, 30, 10), 220, 100, 0.1f, 20, 220},
        {UOffsetView::kStretchAll, URect(5, 0, 6, 10), 100, 0, 0.2f, 40, 60},
        {UOffsetView::kStretchAll, URect(5, 0, 6, 10), 100, 100, 0.2f, 0, 100},
        {UOffsetView::kStretchLeft, URect(0, 0, 100, 10), 200, 0, 0.25f, 75, 100},
        {UOffsetView::kStretchLeft, URect(0, 0, 100, 10), 200, 50, 0.25f, 38, 100},
        {UOffsetView::kStretchLeft, URect(0, 0, 100, 10), 200, 100, 0.25f, 0, 100},
        {UOffsetView::kStretchLeft | UOffsetView::kInvertX, URect(0, 0, 100, 10), 200, 100, 0.25f,
         75, 100},
        {0, URect(7, 0, 9, 10), 200, 100, 0.25f, 7, 9},  // no horizontal word
    };
    for (const Case& c : cases) {
        UIntValue* x = percentValue(c.percent);
        auto* view = new UStretchView(URect(0, 0, c.width, 50), x, nullptr, c.style, c.minimum, 0);
        auto* child = new UView(c.child, nullptr);
        view->addView(child);
        view->updateLayout();
        EXPECT_EQ(frameOf(child), URect(c.left, c.child.top, c.right, c.child.bottom))
            << "style " << c.style << " at " << c.percent;
        view->dropReference();
        x->dropReference();
    }
}

TEST(StretchView, VerticallyAndWithTheValuesOwnMinimumWhenNoneIsGiven) {
    // No minimum given: the value's minimum / maximum, 25 / 100.
    UIntValue* y = percentValue(25, 25);
    auto* view =
        new UStretchView(URect(0, 0, 50, 200), nullptr, y, UOffsetView::kStretchBottom, 0, 0);
    auto* child = new UView(URect(0, 0, 10, 10), nullptr);
    view->addView(child);
    y->setValue(25);  // normalised 0: a quarter of the height
    view->updateLayout();
    EXPECT_EQ(frameOf(child), URect(0, 0, 10, 50));
    y->setValue(100);
    EXPECT_EQ(frameOf(child), URect(0, 0, 10, 200));
    auto* copy = static_cast<UStretchView*>(view->clone());
    EXPECT_EQ(copy->getYValue(), y);
    EXPECT_STREQ(copy->getClassName(), "UStretchView");
    EXPECT_FALSE(copy->isOfClass("UOffsetView", true));
    EXPECT_TRUE(copy->isOfClass("UControl", true));
    copy->dropReference();
    view->dropReference();
    y->dropReference();
}

TEST(StretchView, AMinimumShareOutsideNothingToAllIsTakenAtItsNearerEnd) {
    // Stretching right from 20 in a view 220 wide: the share of the 200
    // pixels the child keeps at the value's minimum, and all at its maximum.
    struct Case {
        int32 min, max;
        float given;
        int32 rightAtMinimum;
    } cases[] = {
        {25, 100, 0, 70},                   // the value's own share, 25 / 100
        {0, 100, 0, 20},                    // none
        {-2000000000, 1, 0, 20},            // below nothing
        {INT32_MIN, INT32_MAX, 0, 20},      // the widest range
        {-100, -25, 0, 220},                // beyond all
        {0, 100, 5.0f, 220},                // a given share beyond all
        {0, 100, -3.0f, 20},                // a given share below nothing
        {INT32_MIN, INT32_MAX, 0.5f, 120},  // a given share over any range
    };
    for (const Case& c : cases) {
        auto* x = new UIntValue(c.min, c.max);
        x->setImmediateNotification(true);
        x->setValue(c.min);
        auto* view = new UStretchView(URect(0, 0, 220, 50), x, nullptr, UOffsetView::kStretchRight,
                                      c.given, 0);
        auto* child = new UView(URect(20, 0, 30, 10), nullptr);
        view->addView(child);
        view->updateLayout();
        EXPECT_EQ(frameOf(child), URect(20, 0, c.rightAtMinimum, 10)) << c.min << ".." << c.max;
        x->setValue(c.max);
        EXPECT_EQ(frameOf(child), URect(20, 0, 220, 10)) << c.min << ".." << c.max;
        view->dropReference();
        x->dropReference();
    }
}

TEST(StretchView, AsksItsValuesForADeferredChangeThatLaysItOutAgain) {
    UpdateHandler* handler = UpdateHandler::instance(true);
    auto* x = new UIntValue(0, 100);
    x->setValue(100);
    auto* view =
        new UStretchView(URect(0, 0, 100, 20), x, nullptr, UOffsetView::kStretchRight, 0.5f, 0);
    auto* child = new UView(URect(0, 0, 10, 10), nullptr);
    view->addView(child);  // after the constructor's layout
    EXPECT_EQ(frameOf(child), URect(0, 0, 10, 10));
    handler->deliverDeferredChanges(nullptr);
    EXPECT_EQ(frameOf(child), URect(0, 0, 100, 10));
    view->dropReference();
    x->dropReference();
    handler->deliverDeferredChanges(nullptr);
}

}  // namespace
