// Window shapes: their interface, the areas of complex shapes, and the
// outline they cut a native window of the offscreen window system to.
#include "gui/views/uwindowshape.h"

#include <gtest/gtest.h>

#include "appkit/nswindow.h"
#include "base/updatehandler.h"
#include "gui/graphics/udibitmap.h"
#include "gui/views/uwindow.h"
#include "support/offscreenwindows.h"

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

// A 60 x 40 picture in the outside colour (magenta) but for a block at
// (10, 5)-(50, 35), a foot below it at (10, 35)-(20, 40), and a fully
// transparent pixel at (30, 20).
UDIBitmap* maskedPicture() {
    auto* picture = new UDIBitmap(Point(60, 40), 32);
    for (int32 v = 0; v < 40; v++)
        for (int32 h = 0; h < 60; h++) {
            uint8* p = picture->getRow(v) + h * 4;
            const bool inside =
                (h >= 10 && h < 50 && v >= 5 && v < 35) || (h >= 10 && h < 20 && v >= 35);
            p[0] = 255, p[1] = inside ? 0x20 : 0xFF, p[2] = inside ? 0x40 : 0x00,
            p[3] = inside ? 0xC0 : 0xFF;
        }
    picture->getRow(20)[30 * 4] = 0;
    return picture;
}

// A recording platform window whose native window is one of the window
// system's, as large as the framework window's content.
class NativeBackedWindow : public KestrovanTest::RecordingPlatformWindow {
public:
    explicit NativeBackedWindow(UWindow* window)
        : RecordingPlatformWindow(window),
          native(new NSWindow(CGRectMake(0, 0, window->getWidth(), window->getHeight()),
                              NSTitledWindowMask)) {}
    ~NativeBackedWindow() override { native->release(); }
    void* getNativeWindow() override { return native; }
    NSWindow* native;
};

class ShapedWindowTest : public ::testing::Test {
protected:
    void SetUp() override { UpdateHandler::instance(); }
    KestrovanTest::OffscreenWindows windows{
        [](UWindow* window, void*) -> IPlatformWindow* { return new NativeBackedWindow(window); }};
};

TEST_F(ShapedWindowTest, APictureShapeCutsTheNativeWindowToItsInsidePixels) {
    UDIBitmap* picture = maskedPicture();
    auto* shape = new UWindowShape(picture, UColor(0xFF00FFu));
    auto* window = new UWindow(URect(100, 100, 160, 140), "shaped");
    // Given before the window has a native one: applied when it opens.
    window->setShape(shape);
    ASSERT_TRUE(window->open());
    NSWindow* native = NSWindow::fromHandle(window->getNativeWindow());
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->shape().empty());
    struct Probe {
        int x, v;
        bool shows;
    } probes[] = {{10, 5, true},  {9, 5, false},   {49, 34, true},  {50, 34, false},
                  {15, 38, true}, {25, 38, false}, {30, 20, false}, {31, 20, true},
                  {0, 0, false},  {59, 39, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(native->shapeContains(p.x, p.v), p.shows) << p.x << "," << p.v;

    // Without a shape the window has its rectangle again.
    window->setShape(nullptr);
    EXPECT_TRUE(native->shape().empty());
    EXPECT_TRUE(native->shapeContains(0, 0));

    // A complex shape cuts it to its areas' pictures where the areas sit:
    // here at the bottom-right corner of the 60 x 40 window, moved by
    // (-30, -20), so the picture's block starts at (40, 25).
    auto* complex = new UComplexWindowShape;
    UPoint offset(-30, -20);
    complex->addArea(shape, 0xC00, &offset);
    window->setShape(complex);
    EXPECT_TRUE(native->shapeContains(40, 25));
    EXPECT_FALSE(native->shapeContains(39, 25));
    EXPECT_FALSE(native->shapeContains(10, 5));

    window->closeWindow();
    complex->dropReference();
    shape->dropReference();
    picture->dropReference();
}

TEST_F(ShapedWindowTest, APictureWithNothingInsideLeavesTheRectangle) {
    auto* picture = new UDIBitmap(Point(8, 8), 32);
    picture->fill(UColor(0xFF00FFu));
    auto* shape = new UWindowShape(picture, UColor(0xFF00FFu));
    auto* window = new UWindow(URect(0, 0, 8, 8), "blank");
    ASSERT_TRUE(window->open());
    window->setShape(shape);
    NSWindow* native = NSWindow::fromHandle(window->getNativeWindow());
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->shape().empty());
    EXPECT_TRUE(native->shapeContains(4, 4));
    window->closeWindow();
    shape->dropReference();
    picture->dropReference();
}

}  // namespace
