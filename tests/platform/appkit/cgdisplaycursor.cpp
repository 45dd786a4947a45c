// The display calls that hide, show and move the pointer, on the offscreen
// back end (which counts and simulates them).
#include <gtest/gtest.h>

#include "appkit/cgdirectdisplay.h"
#include "appkit/nscursor.h"
#include "appkit/nsoffscreenbackend.h"

namespace {

// Drives the display-level pointer calls on one simulated 1440 by 900 screen and reads the effect
// back from the back end and from the cursor's hide count. That count lives outside the fixture,
// so teardown brings it back to zero before it removes the back end.
class DisplayCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22)});
        NSSetWindowBackend(&backend);
    }
    void TearDown() override {
        while (NSCursor::hiddenCount() > 0) NSCursor::unhide();
        NSSetWindowBackend(nullptr);
    }
    NSOffscreenBackend backend;
};

TEST_F(DisplayCursorTest, EachHideNeedsItsShowAndExtraShowsChangeNothing) {
    const CGDirectDisplayID display = CGMainDisplayID();
    EXPECT_EQ(CGDisplayHideCursor(display), kCGErrorSuccess);
    EXPECT_EQ(CGDisplayHideCursor(display), kCGErrorSuccess);
    EXPECT_FALSE(backend.isPointerVisible());
    EXPECT_EQ(NSCursor::hiddenCount(), 2);
    // Two hides need two shows: the count goes from 2 to 1 here, which still hides the pointer,
    // and then to 0. The third show leaves it at 0, not below.
    EXPECT_EQ(CGDisplayShowCursor(display), kCGErrorSuccess);
    EXPECT_FALSE(backend.isPointerVisible());
    EXPECT_EQ(CGDisplayShowCursor(display), kCGErrorSuccess);
    EXPECT_TRUE(backend.isPointerVisible());
    EXPECT_EQ(CGDisplayShowCursor(display), kCGErrorSuccess);
    EXPECT_TRUE(backend.isPointerVisible());
    EXPECT_EQ(NSCursor::hiddenCount(), 0);
}

TEST_F(DisplayCursorTest, MovingThePointerTakesTopLeftDisplayPoints) {
    EXPECT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(100, 200)),
              kCGErrorSuccess);
    // The back end's mouse is in y-up screen space.
    EXPECT_EQ(backend.mouseLocation().x, 100);
    // 200 points down from the top of a 900-point screen is 700 up from its bottom.
    EXPECT_EQ(backend.mouseLocation().y, 900 - 200);
    EXPECT_EQ(CGDisplayMoveCursorToPoint(CGMainDisplayID() + 7, CGPointMake(1, 1)),
              kCGErrorIllegalArgument);
}

}  // namespace
