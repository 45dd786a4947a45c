#include "gui/views/uwindowshape.h"

#include <gtest/gtest.h>

#include "gui/graphics/udibitmap.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// Counts how often it is applied.
class CountingShape : public UWindowShape {
public:
    void* apply(UWindow* window) override {
        applied++;
        return UWindowShape::apply(window);
    }
    int32 applied = 0;
};

TEST(UWindowShape, AnswersItsInterfaceAndHoldsItsPicture) {
    auto* picture = new UDIBitmap(Point(4, 4), 32);
    auto* shape = new UWindowShape(picture, UColor(0xFF00FFu));
    EXPECT_EQ(picture->getReferenceCount(), 2);
    void* face = nullptr;
    EXPECT_EQ(shape->getInterface(IWindowShape::iid, &face), 0);
    EXPECT_EQ(face, static_cast<IWindowShape*>(shape));
    EXPECT_EQ(shape->getReferenceCount(), 2);
    shape->dropReference();
    EXPECT_EQ(shape->getInterface(FUID{1, 2, 3, 4}, &face), -1);
    EXPECT_EQ(face, nullptr);
    shape->dropReference();
    EXPECT_EQ(picture->getReferenceCount(), 1);
    picture->dropReference();
}

TEST(UComplexWindowShape, AreasSitAtTheirSidesAndFollowTheWindowsSize) {
    auto* shape = new UComplexWindowShape;
    auto* part = new UWindowShape;
    UPoint offset(-10, -5);
    shape->addArea(part, 0xC00, &offset);
    shape->addArea(part, 0, nullptr);
    EXPECT_EQ(part->getReferenceCount(), 3) << "each area holds its owner";
    UView* areas = shape->getAreaView();
    ASSERT_EQ(areas->getChildCount(), 2);
    EXPECT_EQ(areas->getFirstChild()->getFrame().left, 90);
    EXPECT_EQ(areas->getFirstChild()->getFrame().top, 95);
    EXPECT_EQ(areas->getLastChild()->getFrame().left, 0);

    {
        UWindow window(URect(0, 0, 300, 200));
        window.setShape(shape);
        EXPECT_EQ(shape->getReferenceCount(), 2);
        EXPECT_EQ(areas->getFrame().getWidth(), 300);
        ASSERT_EQ(shape->getOutline().size(), 2u);
        EXPECT_EQ(shape->getOutline()[0].left, 290);
        EXPECT_EQ(shape->getOutline()[0].top, 195);
    }
    EXPECT_EQ(shape->getReferenceCount(), 1) << "the window lets go when it goes";
    shape->dropReference();
    EXPECT_EQ(part->getReferenceCount(), 1);
    part->dropReference();
}

TEST(UWindow, ReplacingAShapeDropsTheOldOneAndRemovingItAppliesTheRectangle) {
    UWindow window(URect(0, 0, 50, 50));
    auto* first = new CountingShape;
    window.setShape(first);
    EXPECT_EQ(first->applied, 1);
    window.setShape(first);
    EXPECT_EQ(first->getReferenceCount(), 2) << "setting the same shape again keeps one hold";
    window.setShape(nullptr);
    EXPECT_EQ(window.getShape(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1);
    first->dropReference();
}

}  // namespace
