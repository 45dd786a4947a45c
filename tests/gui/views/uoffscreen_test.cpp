// Offscreens: drawing into a bitmap's own memory, the end of an offscreen
// telling the bitmap, the view form and its count, and the drawing limits.
#include "gui/graphics/uoffscreen.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/views/uview.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {
namespace {

// A bitmap that keeps the changes it signals.
class SignallingBitmap : public UDIBitmap {
public:
    SignallingBitmap(const Point& size, int32 depth) : UDIBitmap(size, depth) {}
    void signalChange(int32 message) override {
        signalled.push_back(message);
        UDIBitmap::signalChange(message);
    }
    std::vector<int32> signalled;
};

const uint8* pixel(UDIBitmap& bitmap, int32 x, int32 y) {
    return bitmap.getRow(y) + x * 4;
}

TEST(UOffscreen, PixelZeroZeroIsTheFirstPixelOfTheFirstMemoryRow) {
    UDIBitmap bitmap(Point(100, 20), 32);
    {
        UOffscreen offscreen(&bitmap);
        ASSERT_NE(offscreen.getContext(), nullptr);
        EXPECT_EQ(CGBitmapContextGetWidth(offscreen.getContext()), 100u);
        EXPECT_EQ(CGBitmapContextGetHeight(offscreen.getContext()), 20u);
        offscreen.setBrush(UBrush(UColor(uint32(0xFF0000))));
        offscreen.paintRect(URect(0, 0, 1, 1));
    }
    const uint8* first = bitmap.getRow(0);
    EXPECT_EQ(first[0], 0xFF);  // A
    EXPECT_EQ(first[1], 0xFF);  // R
    EXPECT_EQ(first[2], 0x00);
    EXPECT_EQ(first[3], 0x00);
    EXPECT_EQ(pixel(bitmap, 1, 0)[0], 0);
    EXPECT_EQ(pixel(bitmap, 0, 19)[0], 0);
}

TEST(UOffscreen, EndingItMarksTheBitmapChangedAndAFreshPictureShowsTheDrawing) {
    auto* bitmap = new SignallingBitmap(Point(8, 8), 32);
    CGImageRef before = bitmap->load();
    ASSERT_NE(before, nullptr);
    {
        UOffscreen offscreen(bitmap);
        offscreen.setBrush(UBrush(UColor(uint32(0x0000FF))));
        offscreen.paintRect(URect(2, 2, 6, 6));
        EXPECT_TRUE(bitmap->signalled.empty());
    }
    EXPECT_EQ(bitmap->signalled, std::vector<int32>{1});
    EXPECT_TRUE(bitmap->isChanged());
    // The picture made now holds the blue square; its corner stays clear.
    UDIBitmap copy(Point(8, 8), 32);
    {
        UOffscreen offscreen(&copy);
        offscreen.drawBitmap(bitmap, UPoint(0, 0), 4);
    }
    EXPECT_EQ(pixel(copy, 3, 3)[3], 0xFF);
    EXPECT_EQ(pixel(copy, 0, 0)[0], 0);
    EXPECT_EQ(bitmap->getReferenceCount(), 1);
    bitmap->dropReference();
}

TEST(UOffscreen, DrawingKeepsWhatTheBitmapHeldAroundIt) {
    // Only what the drawings reach passes through the context: a pixel
    // blended over stays blended with the bitmap's own colour, one beside it
    // keeps its bytes exactly (alpha included).
    UDIBitmap bitmap(Point(40, 30), 32);
    for (int32 y = 0; y < 30; y++)
        for (int32 x = 0; x < 40; x++) {
            uint8* p = bitmap.getRow(y) + x * 4;
            p[0] = 0x80, p[1] = uint8(x), p[2] = uint8(y), p[3] = 0x10;
        }
    {
        UOffscreen offscreen(&bitmap);
        offscreen.setBrush(UBrush(UColor(uint32(0xFFFFFF))));
        offscreen.paintRect(URect(2, 2, 4, 4));
        offscreen.paintRect(URect(30, 20, 32, 22));
        offscreen.setBrush(UBrush(int32(0)));
        offscreen.paintRect(URect(10, 10, 12, 12));
    }
    EXPECT_EQ(pixel(bitmap, 2, 2)[0], 0xFF);
    EXPECT_EQ(pixel(bitmap, 31, 21)[1], 0xFF);
    const uint8* beside = pixel(bitmap, 20, 5);
    EXPECT_EQ(beside[0], 0x80);
    EXPECT_EQ(beside[1], 20);
    EXPECT_EQ(beside[2], 5);
    EXPECT_EQ(beside[3], 0x10);
}

TEST(UOffscreen, DrawingLimitsFollowTheArea) {
    UDIBitmap wide(Point(300, 40), 32);
    UOffscreen offscreen(&wide);
    EXPECT_EQ(offscreen.getArea(), URect(0, 0, 300, 40));
    EXPECT_EQ(offscreen.getCoordinateMin(), -5);
    EXPECT_EQ(offscreen.getCoordinateMax(), 310);
    UDIBitmap tall(Point(20, 50), 32);
    EXPECT_EQ(UOffscreen(&tall).getCoordinateMax(), 60);
}

TEST(UOffscreen, ViewFormTakesTheRectangleInWindowCoordinatesAndIsCounted) {
    UWindow window(URect(0, 0, 200, 100));
    auto* view = new UView(URect(10, 20, 60, 70), "view");
    window.addView(view);
    ASSERT_EQ(UOffscreen::getViewFormCount(), 0);
    auto* first = new UOffscreen(view, URect(1, 2, 11, 12));
    EXPECT_EQ(first->getArea(), URect(11, 22, 21, 32));
    EXPECT_EQ(first->getBitmap(), nullptr);
    EXPECT_EQ(first->getContext(), nullptr);
    auto* second = new UOffscreen(view, URect(0, 0, 5, 5));
    EXPECT_EQ(UOffscreen::getViewFormCount(), 2);
    // Two alive: neither attaches.
    EXPECT_FALSE(first->attachToView(true));
    EXPECT_FALSE(second->attachToView(true));
    EXPECT_EQ(view->getOffscreen(), nullptr);
    second->dropReference();
    // One alive: it attaches (and answers that it has no context).
    EXPECT_FALSE(first->attachToView(true));
    EXPECT_TRUE(first->isAttached());
    EXPECT_EQ(view->getOffscreen(), first);
    first->dropReference();
    EXPECT_EQ(view->getOffscreen(), nullptr);
    EXPECT_EQ(UOffscreen::getViewFormCount(), 0);
}

TEST(UOffscreen, BitmapFormWithAViewAttachesAndDetachesAtItsEnd) {
    UView view(URect(0, 0, 10, 10), "owner");
    UDIBitmap bitmap(Point(10, 10), 32);
    auto* offscreen = new UOffscreen(&bitmap, &view);
    // Not asked to attach: it only answers that it has a context.
    EXPECT_TRUE(offscreen->attachToView(false));
    EXPECT_FALSE(offscreen->isAttached());
    EXPECT_EQ(view.getOffscreen(), nullptr);
    EXPECT_TRUE(offscreen->attachToView(true));
    EXPECT_EQ(view.getOffscreen(), offscreen);
    EXPECT_TRUE(offscreen->copyToDevice(offscreen, nullptr, 0));
    EXPECT_FALSE(offscreen->copyToDevice(nullptr, nullptr, 0));
    auto* copy = static_cast<UOffscreen*>(offscreen->clone());
    EXPECT_STREQ(copy->getClassName(), "UOffscreen");
    EXPECT_EQ(copy->getBitmap(), &bitmap);
    EXPECT_NE(copy->getContext(), offscreen->getContext());
    copy->dropReference();
    offscreen->dropReference();
    EXPECT_EQ(view.getOffscreen(), nullptr);
}

}  // namespace
}  // namespace Kestrovan
