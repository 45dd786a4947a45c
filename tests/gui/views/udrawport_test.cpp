// Views drawing through drawing ports onto their window's screen, over the
// window-system stand-in's offscreen back end.
#include "gui/views/udrawport.h"

#include <gtest/gtest.h>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "gui/standinwindow.h"
#include "gui/views/uscreen.h"
#include "gui/views/uwindow.h"
#include "support/fontconfigleaks.h"

namespace Kestrovan {
namespace {

// Draws through ports on a view and reads back the pixels of the native window's offscreen back
// end, or the device's clip and pen position. SetUp installs the back end before the window is
// attached, then puts a 50 by 50 view at 10,20, which is why window coordinates in the tests are
// the view's plus 10 and 20. TearDown uninstalls the back end while that member still exists.
class UDrawPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        window.setNativeObject(&native);
        window.attachHeadless();
        view = new UView(URect(10, 20, 60, 70), "view");
        window.addView(view);
    }
    void TearDown() override { NSSetWindowBackend(nullptr); }
    uint32_t pixel(int x, int v) { return native.window->pixelAt(x, v); }

    // Declared first and therefore destroyed last, so objects autoreleased while the other members
    // go still find a pool.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, 200, 100)};
    UWindow window{URect(0, 0, 200, 100)};
    UView* view = nullptr;
};

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kBlack = 0xff000000u;

TEST_F(UDrawPortTest, ViewsShareTheWindowsScreenWhileAPortLives) {
    {
        UDrawPort port(view);
        ASSERT_NE(port.getDevice(), nullptr);
        Point offset;
        // Gives the screen the port already uses, with the view's origin in the window as offset.
        // The caller receives a reference and must drop it, or the screen would outlive the port.
        UScreen* again = view->getScreen(offset);
        EXPECT_EQ(again, port.getDevice());
        EXPECT_EQ(offset, Point(10, 20));
        again->dropReference();
        // The second user did not make the window begin another context.
        EXPECT_EQ(native.begun, 1);
    }
    // The last port gave the screen back: the window holds none and its
    // context went back to the native window.
    EXPECT_EQ(native.ended, 1);
    EXPECT_GT(backend.flushes, 0);
    Point offset;
    UScreen* fresh = window.getScreen(offset);
    // The earlier screen is gone, so asking again begins a second context.
    EXPECT_EQ(native.begun, 2);
    fresh->dropReference();
}

TEST_F(UDrawPortTest, DrawsInViewCoordinatesClippedToTheView) {
    {
        UDrawPort port(view);
        port.resetBrush(0);  // black
        // Past the view's right and bottom edges: clipped there.
        port.paintRect(URect(0, 0, 100, 100));
    }
    // The rectangle asks for 100 by 100 but the view is 50 by 50, so the window's pixels 10 to 59
    // across and 20 to 69 down turn black. The right and bottom edges, 60 and 70, are outside.
    EXPECT_EQ(pixel(10, 20), kBlack);
    EXPECT_EQ(pixel(59, 69), kBlack);
    EXPECT_EQ(pixel(60, 69), kWhite);
    EXPECT_EQ(pixel(59, 70), kWhite);
    EXPECT_EQ(pixel(9, 20), kWhite);
}

// The group boxes' title plate: a shadow 2 right and down, black at a third,
// with the blur 1.5 that softens its edges; gone once it is set to none.
TEST_F(UDrawPortTest, PaintsWithASoftShadowUntilItIsRemoved) {
    {
        UDrawPort port(view);
        UShadow shadow(Point(2, 2), UColor(int32(0)), 1.5f, 0.333f);
        port.setShadow(&shadow);
        port.setBrush(UBrush(int32(12)));  // red
        port.paintRect(URect(5, 5, 25, 15));
        port.setShadow(nullptr);
        port.paintRect(URect(5, 30, 25, 40));
    }
    // Reads the green byte: 0 on the red plate, 255 on white, and about 255 * (1 - 0.333) = 170
    // under the full shadow.
    auto grey = [&](int x, int v) { return int(pixel(x, v) >> 8 & 0xff); };
    // The plate covers (15, 25) to (35, 35) of the window, its shadow
    // (17, 27) to (37, 37): full in its body, ramping across its edge.
    EXPECT_EQ(pixel(34, 32), 0xffff0000u);
    EXPECT_NEAR(grey(35, 32), 170, 8);
    // Half covered at the bottom edge: the pixels either side mirror.
    EXPECT_NEAR(grey(30, 36) + grey(30, 37), 170 + 255, 6);
    // Going right, away from the plate, the pixels may only get lighter.
    for (int x = 35; x < 40; x++) EXPECT_LE(grey(x, 32), grey(x + 1, 32)) << x;
    EXPECT_GT(grey(36, 32), 180);
    EXPECT_LT(grey(36, 32), 245);
    EXPECT_EQ(pixel(40, 32), kWhite);
    // The second rectangle casts none.
    EXPECT_EQ(pixel(36, 52), kWhite);
    EXPECT_EQ(pixel(30, 60), kWhite);
}

TEST_F(UDrawPortTest, ScaledClipsConvertBothWays) {
    UDrawPort port(view);
    // Drops the view's own offset, so the numbers below come only from the translation and scale
    // set here.
    port.getTransform().reset();
    port.getTransform().translate(Point(10, 10));
    port.scaleBy(UPoint(2, 2));
    UPoint scale;
    port.getScale(scale);
    EXPECT_EQ(scale, Point(2, 2));
    port.setClipRect(URect(0, 0, 5, 5));
    URect deviceClip;
    port.getDevice()->getClipRect(deviceClip);
    // Device = 10 + 2 * port, so 0 to 5 becomes 10 to 20. Reading the clip through the port undoes
    // this and gives 0 to 5 again.
    EXPECT_EQ(Rect(deviceClip), Rect(10, 10, 20, 20));
    URect back;
    port.getClipRect(back);
    EXPECT_EQ(Rect(back), Rect(0, 0, 5, 5));
}

TEST_F(UDrawPortTest, TransformsSegmentsInPlaceAndScalesMovesAndFonts) {
    UDrawPort port(view);
    port.getTransform().reset();
    port.getTransform().translate(Point(100, 100));
    port.scaleBy(UPoint(2, 2));
    int32 segments[4] = {1, 2, 3, 4};
    // The call overwrites the caller's array with device coordinates: 1 becomes 100 + 2 * 1 = 102
    // and 4 becomes 108. An array needed again has to be copied first.
    port.drawLineSegments(segments, 4);
    EXPECT_EQ(segments[0], 102);
    EXPECT_EQ(segments[3], 108);
    port.moveTo(UPoint(0, 0));
    port.moveBy(UPoint(3, 4));
    auto* device = static_cast<UPhysicalDrawDevice*>(port.getDevice());
    // moveTo(0,0) lands on 100,100. moveBy scales its distance but does not translate it, adding 6
    // and 8.
    EXPECT_EQ(Point(device->getPenPosition()), Point(106, 108));
    port.setFont(UFont(2, 12));
    EXPECT_EQ(port.getFont().getSize(), 24);
    int32 wide = port.getStringWidth(u"Hello");
    // Goes past the port straight to the device, so this font stays at 12 where the port's was
    // scaled to 24, and the same text measures narrower.
    port.getDevice()->setFont(UFont(2, 12));
    EXPECT_GT(wide, port.getStringWidth(u"Hello"));
}

TEST_F(UDrawPortTest, EndingRestoresTheDeviceClipAndNestedPortsSaveOneLevelEach) {
    UDrawPort outer(&window);
    URect before;
    UDrawPort windowPort(view);
    windowPort.getDevice()->getClipRect(before);
    {
        auto* inner = new UView(URect(5, 5, 15, 15), "inner");
        view->addView(inner);
        UDrawPort nested(inner);
        URect clip;
        nested.getDevice()->getClipRect(clip);
        // inner lies at 5,5 in a view at 10,20, so its 10 by 10 area starts at 15,25 on the
        // device.
        EXPECT_EQ(Rect(clip), Rect(15, 25, 25, 35));
    }
    URect after;
    windowPort.getDevice()->getClipRect(after);
    // The nested port ended with its block and gave back the clip it found.
    EXPECT_EQ(Rect(after), Rect(before));
    // The port on the window itself has a screen without a context.
    EXPECT_EQ(static_cast<UPhysicalDrawDevice*>(outer.getDevice())->getContext(), nullptr);
}

TEST_F(UDrawPortTest, ContentOffsetIsIgnoredOnceAndRestoredOnlyAfterAnIgnore) {
    UDrawPort port(view);
    const Point before(port.getTransform().offsetH, port.getTransform().offsetV);
    // Nothing has been ignored yet, so this must not move the transform.
    port.restoreContentOffset();
    EXPECT_EQ(port.getTransform().offsetH, before.h);
    port.ignoreContentOffset();
    port.ignoreContentOffset();
    EXPECT_EQ(port.getOptions() & UDrawPort::kIgnoringContentOffset,
              UDrawPort::kIgnoringContentOffset);
    // One restore undoes two ignores: the second ignore must not save the already changed offset
    // over the real one.
    port.restoreContentOffset();
    EXPECT_EQ(port.getTransform().offsetH, before.h);
    EXPECT_EQ(port.getTransform().offsetV, before.v);
}

// With no window there is no device, and drawing and measuring calls must cope with that; the
// width is 0. The clip is only asked for, its value is not compared.
TEST(UDrawPort, AViewWithoutAWindowDrawsNothing) {
    UView lone(URect(0, 0, 10, 10), "lone");
    UDrawPort port(&lone);
    EXPECT_EQ(port.getDevice(), nullptr);
    port.paintRect(URect(0, 0, 5, 5));
    EXPECT_EQ(port.getStringWidth(u"x"), 0);
    URect clip;
    port.getClipRect(clip);
}

TEST(UScreen, AHandedContextKeepsItsGraphicsState) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(nullptr, 8, 8, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    // The bitmap context retains its colour space, so the test's reference can go at once.
    CGColorSpaceRelease(space);
    UWindow window(URect(0, 0, 8, 8));
    CGAffineTransform before = CGContextGetCTM(context);
    {
        auto* screen = new UScreen(&window, context);
        EXPECT_FALSE(screen->ownsContext());
        Point offset;
        UScreen* same = window.getScreen(offset);
        // While the screen lives, the window hands out this one instead of making its own. The
        // reference is dropped right after.
        EXPECT_EQ(same, screen);
        same->dropReference();
        screen->dropReference();
    }
    Point offset;
    // Once the last reference is dropped the window no longer knows the screen, and it has nothing
    // to make another from.
    EXPECT_EQ(window.getScreen(offset), nullptr);
    // The vertical translation is as it was before the screen used the context.
    EXPECT_EQ(CGContextGetCTM(context).ty, before.ty);
    // The screen did not own the context, so its creator still has to release it.
    CGContextRelease(context);
}

}  // namespace
}  // namespace Kestrovan
