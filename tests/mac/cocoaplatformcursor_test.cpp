// Platform cursors offscreen: the system kinds, the deferred set, cursors
// made from bitmaps and bit planes, and the counted hiding.
#include "frame/mac/cocoaplatformcursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nscursor.h"
#include "appkit/nsoffscreenbackend.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugeometry.h"

using namespace Kestrovan;

namespace {

// Gives each test an offscreen window backend of its own. Cursor sets are deferred through the run
// loop, so a test that wants to see one take effect must call turn() first.
class CocoaPlatformCursorTest : public testing::Test {
protected:
    void SetUp() override { NSSetWindowBackend(&backend); }
    void TearDown() override {
        // A deferred set still queued here would otherwise run in the first turn of a later test,
        // after its cursor is gone.
        NSRunLoop::currentRunLoop()->cancelAllPerforms();
        NSSetWindowBackend(nullptr);
    }
    // One turn of the run loop.
    void turn() {
        // Waits at most 10 ms for an event. The last argument leaves an event that is found in the
        // queue, since only the run loop's own work matters here.
        NSApp->nextEventMatchingMask(NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(0.01),
                                     NSDefaultRunLoopMode, false);
    }
    // The cast is unchecked, so this may be given only cursors made by the Cocoa factory
    // functions.
    static NSCursor* cursorOf(IPlatformCursor* cursor) {
        return static_cast<CocoaPlatformCursor*>(cursor)->getCursor();
    }

    NSOffscreenBackend backend;
};

TEST_F(CocoaPlatformCursorTest, KindsGiveTheirSystemCursorsAndTheArrowOtherwise) {
    struct Case {
        int32 kind;
        NSCursor* expected;
    };
    // Kinds 2, 3, 9, 10 and 11 share the arrow with kind 0, and so do 14 and -1, so an unknown
    // number still yields a usable cursor. The comparison is by pointer and relies on the system
    // cursors being shared objects.
    const Case cases[] = {
        {0, NSCursor::arrowCursor()},         {1, NSCursor::crosshairCursor()},
        {2, NSCursor::arrowCursor()},         {3, NSCursor::arrowCursor()},
        {4, NSCursor::IBeamCursor()},         {5, NSCursor::resizeLeftRightCursor()},
        {6, NSCursor::resizeUpDownCursor()},  {7, NSCursor::crosshairCursor()},
        {8, NSCursor::crosshairCursor()},     {9, NSCursor::arrowCursor()},
        {10, NSCursor::arrowCursor()},        {11, NSCursor::arrowCursor()},
        {12, NSCursor::pointingHandCursor()}, {13, NSCursor::openHandCursor()},
        {14, NSCursor::arrowCursor()},        {-1, NSCursor::arrowCursor()},
    };
    for (const Case& c : cases) {
        IPlatformCursor* cursor = createSystemCursor(c.kind);
        ASSERT_NE(cursor, nullptr) << c.kind;
        EXPECT_EQ(cursorOf(cursor), c.expected) << c.kind;
        cursor->dropReference();
    }
    IPlatformCursor* cursor = createSystemCursor(4);
    auto* object = static_cast<CocoaPlatformCursor*>(cursor);
    EXPECT_STREQ(object->getClassName(), "CocoaPlatformCursor");
    void* part = nullptr;
    // A successful getInterface adds a reference, which is why the cursor is dropped twice below:
    // once for its creation and once for part.
    EXPECT_EQ(object->getInterface(IPlatformCursor::iid, &part), kResultOk);
    EXPECT_EQ(part, cursor);
    cursor->dropReference();
    cursor->dropReference();
}

TEST_F(CocoaPlatformCursorTest, SetTakesEffectOnTheNextTurnAndTheLastSetWins) {
    IPlatformCursor* beam = createSystemCursor(4);
    IPlatformCursor* hand = createSystemCursor(12);
    NSCursor::arrowCursor()->set();
    beam->set();
    hand->set();
    // Neither set has run yet. One turn then handles both, and the hand, set last, is what
    // remains.
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
    turn();
    EXPECT_EQ(NSCursor::currentCursor(), cursorOf(hand));
    EXPECT_EQ(backend.getShownCursor(), cursorOf(hand));

    // A cursor that goes before its set ran changes nothing.
    IPlatformCursor* cross = createSystemCursor(1);
    cross->set();
    // This drops the sole reference while the set is still queued, so the queued call must go with
    // the cursor or it would reach a destroyed object.
    cross->dropReference();
    turn();
    EXPECT_EQ(NSCursor::currentCursor(), cursorOf(hand));
    beam->dropReference();
    hand->dropReference();
}

TEST_F(CocoaPlatformCursorTest, BitPlanesBecomeTransparentWhiteAndBlackPixels) {
    // 10 pixels wide: two bytes a row, of which the second covers pixels 8
    // and 9 only.
    const std::vector<uint8> mask = {0x80, 0x00, 0x00, 0x40};
    // A set mask bit over a clear data bit is transparent; with the mask bit clear, data 1 is
    // white and data 0 black. In the first row pixel 0 has mask 1 and data 0, pixel 1 has data 1,
    // and pixels 2 to 7 have 0 in both. The set bits of 0xFF past pixel 9 are padding and must not
    // widen the image.
    const std::vector<uint8> data = {0x40, 0xFF, 0xFF, 0x80};
    IPlatformCursor* cursor =
        createCursorFromMasks(UPoint(10, 2), mask.data(), data.data(), UPoint(3, 1));
    ASSERT_NE(cursor, nullptr);
    NSCursor* native = cursorOf(cursor);
    EXPECT_EQ(native->hotSpot().x, 3);
    EXPECT_EQ(native->hotSpot().y, 1);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = native->imagePixels(width, height);
    ASSERT_EQ(width, 10);
    ASSERT_EQ(height, 2);
    const uint32_t clear = 0, white = 0xFFFFFFFF, black = 0xFF000000;
    const std::vector<uint32_t> expected = {
        clear, white, black, black, black, black, black, black, white, white,  //
        white, white, white, white, white, white, white, white, white, clear};
    EXPECT_EQ(pixels, expected);
    cursor->dropReference();

    // A size without area, a null bitmap and an empty bitmap all give null instead of a cursor
    // without pixels.
    EXPECT_EQ(createCursorFromMasks(UPoint(0, 4), mask.data(), data.data(), UPoint(0, 0)), nullptr);
    EXPECT_EQ(createCursorFromBitmap(nullptr, UPoint(0, 0)), nullptr);
    UDIBitmap empty(Point(0, 0), 32);
    EXPECT_EQ(createCursorFromBitmap(&empty, UPoint(0, 0)), nullptr);
}

TEST_F(CocoaPlatformCursorTest, HidesAreCountedUntilAsManyShows) {
    setCursorVisible(false);
    setCursorVisible(false);
    EXPECT_FALSE(backend.isPointerVisible());
    setCursorVisible(true);
    EXPECT_FALSE(backend.isPointerVisible());
    setCursorVisible(true);
    EXPECT_TRUE(backend.isPointerVisible());
    setCursorVisible(true);  // one show too many keeps it shown
    // A single hide suffices, so the surplus show was not saved up as credit against later hides.
    setCursorVisible(false);
    EXPECT_FALSE(backend.isPointerVisible());
    setCursorVisible(true);
    EXPECT_TRUE(backend.isPointerVisible());
}

}  // namespace
