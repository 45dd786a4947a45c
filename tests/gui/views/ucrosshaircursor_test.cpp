// The cross-hair cursor: its bands, the invalidation of a move (a line that
// stays keeps its band), the repair of the staying line while the old bands
// redraw, the flags, show/hide, the settings copy and the mover's view.
#include "gui/views/ucrosshaircursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/views/uwindow.h"
#include "support/recordingdrawport.h"

using namespace Kestrovan;
using KestrovanTest::RecordingDrawPort;

namespace {

using Log = std::vector<std::string>;

// Records every invalidation of the view.
class BandView : public UView {
public:
    BandView(const URect& frame, Log& log) : UView(frame, nullptr), log(log) {}
    // Nothing is passed to the base class, so an invalidation has no effect beyond the log and the
    // kept rectangle, which the window's updateNow then uses as its update region.
    bool invalidRect(const URect& r) override {
        log.push_back("inval " + RecordingDrawPort::rectText(r));
        last = r;
        return true;
    }
    Log& log;
    URect last;
};

// Records each immediate update and redraws the last invalidated band: the
// cursor's draw on a recording port, as the view's content drawing would.
class BandWindow : public UWindow {
public:
    BandWindow(Log& log) : UWindow(URect(0, 0, 400, 300)), log(log) {}
    // View and window write to the same log, so the order of invalidations, updates and drawing
    // can be checked as one sequence. Drawing lines are indented by two blanks to tell them apart.
    void updateNow() override {
        log.push_back("now");
        if (!cursor)
            return;
        RecordingDrawPort port(view);
        cursor->draw(view->last, port);
        for (const std::string& line : port.take()) log.push_back("  " + line);
    }
    Log& log;
    BandView* view = nullptr;
    UCrossHairCursor* cursor = nullptr;
};

class CrossHairTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are shared by all cursors, so they are saved here and restored in TearDown;
        // otherwise one test's mask width would leak into the next.
        saved = UCrossHairCursor::settings();
        window = new BandWindow(log);
        view = new BandView(URect(0, 0, 200, 100), log);
        window->addView(view);
        window->view = view;
    }
    void TearDown() override {
        // The cursor goes before the window and its view, because it was made for that view.
        if (cursor)
            cursor->dropReference();
        window->dropReference();
        UCrossHairCursor::settings() = saved;
    }
    // The mask width is written to the shared settings first and reaches the cursor through
    // applySettings. The member is overwritten without a drop, so a test that calls this twice
    // must drop the former cursor itself.
    UCrossHairCursor* make(int32 flags, int32 maskWidth) {
        UCrossHairCursor::settings().maskWidth = maskWidth;
        cursor = new UCrossHairCursor(view, flags);
        cursor->applySettings();
        window->cursor = cursor;
        return cursor;
    }
    // Empties the log as it returns it, so each check sees just what happened since the last call.
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }

    UCrossHairCursor::Settings saved;
    Log log;
    BandWindow* window = nullptr;
    BandView* view = nullptr;
    UCrossHairCursor* cursor = nullptr;
};

TEST_F(CrossHairTest, BandsReachTwiceTheMaskWidthRightAndBelowAndOnceLeftAndAbove) {
    // A band runs from the position less the width to the position plus twice the width. With
    // width 3 at y = 40 that is 37 to 46; the held width of 64 gives 40 - 64 = -24 to 40 + 128 =
    // 168, not clipped to the view. Without the horizontal line its band is empty, but without the
    // vertical line the vertical band remains.
    struct Case {
        int32 flags, width;
        URect horizontal, vertical;
    } cases[] = {
        {0, 0, URect(0, 40, 200, 40), URect(50, 0, 50, 100)},
        {0, 1, URect(0, 39, 200, 42), URect(49, 0, 52, 100)},
        {0, 2, URect(0, 38, 200, 44), URect(48, 0, 54, 100)},
        {0, 3, URect(0, 37, 200, 46), URect(47, 0, 56, 100)},
        // Widths from outside are held to 0 .. 64 pixels.
        {0, -5, URect(0, 40, 200, 40), URect(50, 0, 50, 100)},
        {0, INT32_MAX, URect(0, -24, 200, 168), URect(-14, 0, 178, 100)},
        {UCrossHairCursor::kNoHorizontalLine, 2, URect(0, 0, 0, 0), URect(48, 0, 54, 100)},
        {UCrossHairCursor::kNoVerticalLine, 2, URect(0, 38, 200, 44), URect(48, 0, 54, 100)},
    };
    for (const Case& c : cases) {
        make(c.flags, c.width)->moveTo(UPoint(50, 40));
        UCrossHairCursor::LineRects rects;
        cursor->getLineRects(rects);
        EXPECT_EQ(rects.horizontal, c.horizontal) << c.flags << " w" << c.width;
        EXPECT_EQ(rects.vertical, c.vertical) << c.flags << " w" << c.width;
        cursor->dropReference();
        cursor = nullptr;
    }
}

TEST_F(CrossHairTest, ShowingDrawsMasksThenLinesAndHidingWaitsForTheNextRedraw) {
    make(0, 1)->moveTo(UPoint(50, 40));
    EXPECT_TRUE(take().empty()) << "a hidden cursor only records the position";
    cursor->show();
    // The horizontal band is invalidated and updated at once, then the vertical one. Both updates
    // draw the whole cross, as the bands meet. The masks come before the lines, or the second mask
    // would cover part of a line.
    EXPECT_EQ(take(), (Log{"inval 0,39,200,42",   "now",
                           "  pen #000000 w1",    "  brush #DEDEDE",
                           "  paint 50,0,51,100", "  paint 1,40,200,41",
                           "  move 50,0",         "  line 50,100",
                           "  move 0,40",         "  line 200,40",
                           "inval 49,0,52,100",   "now",
                           "  pen #000000 w1",    "  brush #DEDEDE",
                           "  paint 50,0,51,100", "  paint 1,40,200,41",
                           "  move 50,0",         "  line 50,100",
                           "  move 0,40",         "  line 200,40"}));
    cursor->show();
    EXPECT_TRUE(take().empty());
    cursor->hide();
    // There is no "now" entry: hiding marks both bands and leaves the erasing to the next ordinary
    // redraw.
    EXPECT_EQ(take(), (Log{"inval 0,39,200,42", "inval 49,0,52,100"}));
    cursor->hide();
    EXPECT_TRUE(take().empty());
}

TEST_F(CrossHairTest, AHorizontalMoveLeavesTheHorizontalBandAndRepairsItsLineEvenAligned) {
    make(0, 3)->moveTo(UPoint(51, 40));
    cursor->show();
    take();
    cursor->moveTo(UPoint(51, 40));
    EXPECT_TRUE(take().empty()) << "the same point";
    cursor->moveTo(UPoint(80, 40));
    // Old vertical band 48..57: the repaired stretch runs 2*(47/2) = 46 to
    // 2*(58 - 29) = 58 along the staying line.
    EXPECT_EQ(take(), (Log{"inval 48,0,57,100", "now", "  pen #000000 w1", "  brush #DEDEDE",
                           "  paint 46,38,58,43", "  move 46,40", "  line 58,40",
                           "inval 77,0,86,100", "now", "  pen #000000 w1", "  brush #DEDEDE",
                           "  paint 78,0,83,100", "  paint 1,38,200,43", "  move 80,0",
                           "  line 80,100", "  move 0,40", "  line 200,40"}));
    // The erase mode applies just while the old band is redrawn. If it stayed set, later redraws
    // would repair a short stretch instead of drawing the full lines.
    EXPECT_EQ(cursor->getEraseMode(), 0);
    // Vertically: the vertical band stays, the old horizontal one is erased.
    cursor->moveTo(UPoint(80, 61));
    Log vertical = take();
    ASSERT_GE(vertical.size(), 7u);
    EXPECT_EQ(vertical[0], "inval 0,37,200,46");
    // The old horizontal band is 37 to 46. Widened by one on both sides and rounded outward to
    // even numbers it gives 36 to 48. The mask around x = 80 is 5 pixels wide, from 80 - 2 to 80 +
    // 3.
    EXPECT_EQ(vertical[4], "  paint 78,36,83,48");
    EXPECT_EQ(vertical[5], "  move 80,36");
    EXPECT_EQ(vertical[6], "  line 80,48");
    EXPECT_EQ(vertical[7], "inval 0,58,200,67");
    // Both coordinates: both bands go, and no stretch is repaired.
    cursor->moveTo(UPoint(10, 10));
    Log both = take();
    ASSERT_GE(both.size(), 5u);
    EXPECT_EQ(both[0], "inval 0,58,200,67");
    // The next entry is already another invalidation: while both old bands are being erased the
    // cursor draws nothing, not even a pen change. The new bands follow after that, from 10 - 3 =
    // 7 to 10 + 6 = 16.
    EXPECT_EQ(both[1], "now");
    EXPECT_EQ(both[2], "inval 77,0,86,100");
    EXPECT_EQ(both[3], "now");
    EXPECT_EQ(both[4], "inval 0,7,200,16");
}

TEST_F(CrossHairTest, FlagsDropTheHorizontalBandOrOnlyTheVerticalPaint) {
    make(UCrossHairCursor::kNoHorizontalLine, 1)->moveTo(UPoint(50, 40));
    cursor->show();
    EXPECT_EQ(take(), (Log{"inval 49,0,52,100", "now", "  pen #000000 w1", "  brush #DEDEDE",
                           "  paint 50,0,51,100", "  move 50,0", "  line 50,100"}));
    cursor->moveTo(UPoint(70, 40));  // the horizontal line "stays", but there is none
    Log moved = take();
    EXPECT_EQ(moved[0], "inval 49,0,52,100");
    // Entries 1 to 3 are the update, the pen and the brush. The new band follows directly, with no
    // paint, move or line in between.
    EXPECT_EQ(moved[4], "inval 69,0,72,100") << "nothing is repaired without a horizontal line";
    cursor->dropReference();

    make(UCrossHairCursor::kNoVerticalLine, 1)->moveTo(UPoint(50, 40));
    cursor->show();
    // The vertical band is still invalidated and updated, though both updates paint just the
    // horizontal mask and line.
    EXPECT_EQ(take(), (Log{"inval 0,39,200,42", "now", "  pen #000000 w1", "  brush #DEDEDE",
                           "  paint 1,40,200,41", "  move 0,40", "  line 200,40",
                           "inval 49,0,52,100", "now", "  pen #000000 w1", "  brush #DEDEDE",
                           "  paint 1,40,200,41", "  move 0,40", "  line 200,40"}));
}

TEST_F(CrossHairTest, DrawingNeedsARegionThatMeetsABandAndSettingsArriveOnlyWhenApplied) {
    make(0, 1)->moveTo(UPoint(50, 40));
    cursor->show();
    take();
    RecordingDrawPort port(view);
    // The region begins right of the vertical band (49 to 52) and below the horizontal one (39 to
    // 42), so draw returns without even setting a pen.
    cursor->draw(URect(100, 60, 150, 90), port);
    EXPECT_TRUE(port.take().empty());
    cursor->draw(URect(52, 60, 150, 90), port);  // touches the vertical band's right edge
    EXPECT_FALSE(port.take().empty());

    UCrossHairCursor::settings().lineColor = 0xFF0000;
    UCrossHairCursor::settings().lineStyle = UCrossHairCursor::kDashed;
    // The cursor works from its own copy of the settings, so the changed colour has no effect
    // until applySettings.
    cursor->draw(URect(0, 0, 200, 100), port);
    EXPECT_EQ(port.take()[0], "pen #000000 w1");
    cursor->applySettings();
    EXPECT_EQ(cursor->getPen().dotted, 1);
    cursor->draw(URect(0, 0, 200, 100), port);
    EXPECT_EQ(port.take()[0], "pen #FF0000 w1");
}

TEST(CrossHairSettings, StartAtGray20BlackSolidWidthTwoAndOn) {
    // The defaults are read from their own function, as the shared settings can be changed by a
    // running program.
    const UCrossHairCursor::Settings& d = UCrossHairCursor::defaultSettings();
    EXPECT_TRUE(d.enabled);
    EXPECT_EQ(d.maskWidth, 2);
    EXPECT_EQ(d.maskColor, UColor(int32(4)).getRGB());
    EXPECT_EQ(d.lineColor, 0x000000u);
    EXPECT_EQ(d.lineStyle, 0);
}

TEST(CrossHairViewTest, ShowsItsCursorWhileTheMouseIsInsideAndAMoverWithoutCursorIgnoresAll) {
    auto* view = new UCrossHairView(URect(0, 0, 100, 80));
    UCrossHairCursor* cursor = view->getCrossHair();
    ASSERT_NE(cursor, nullptr);
    // The view's cursor picks up the shared settings without a call of applySettings here.
    EXPECT_EQ(cursor->getCursorMaskWidth(), UCrossHairCursor::getMaskWidth());
    EXPECT_TRUE(view->onMouseEnter(Point(10, 20)));
    EXPECT_TRUE(cursor->isShown());
    // Entering both places and shows the cursor, so it appears under the mouse before the first
    // move arrives.
    EXPECT_EQ(cursor->getPosition(), Point(10, 20));
    EXPECT_TRUE(view->onMouseMove(Point(30, 20)));
    EXPECT_EQ(cursor->getPosition(), Point(30, 20));
    EXPECT_TRUE(view->onMouseExit(Point(30, 20)));
    EXPECT_FALSE(cursor->isShown());
    // The cursor belongs to the view and is not dropped here; its pointer must not be used after
    // this line.
    view->dropReference();

    // A mover may have no cursor at all, so each of these calls has to check for that and do
    // nothing.
    UCrossHairMover empty;
    empty.showAt(UPoint(1, 1));
    empty.moveTo(UPoint(2, 2));
    empty.hide();
    empty.draw(URect(0, 0, 10, 10));
    EXPECT_EQ(empty.getCrossHair(), nullptr);
}

}  // namespace
