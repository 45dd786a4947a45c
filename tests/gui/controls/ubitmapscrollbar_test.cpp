// The skinned scroll bar: geometry from the collection's pictures, what it
// draws (collapsed, thumb filling the track, missing pictures), arrows,
// pages, thumb drags, the repeat timing and the wheel.
#include "gui/controls/ubitmapscrollbar.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "bitmaptesting.h"
#include "components/fmessage.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/values/uscrollvalue.h"
#include "gui/values/valuetesting.h"
#include "pressscript.h"
#include "support/clockscale.h"
#include "wideranges.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The twelve pictures of a skin (blue 10 + the entry to tell them apart):
// vertical arrows w x 2a, horizontal arrows 2a x w, tracks, thumbs with
// caps 4 long.
class Skin {
public:
    Skin(int32 thickness, int32 arrow, int32 count = 12) {
        const Point sizes[12] = {
            Point(thickness, 2 * arrow), Point(thickness, 2 * arrow), Point(thickness, 50),
            Point(thickness, 10),        Point(thickness, 4),         Point(thickness, 4),
            Point(2 * arrow, thickness), Point(2 * arrow, thickness), Point(50, thickness),
            Point(10, thickness),        Point(4, thickness),         Point(4, thickness)};
        for (int32 i = 0; i < count; i++) {
            UBitmap* b = gradientBitmap(sizes[i].h, sizes[i].v, uint8(10 + i));
            bitmaps.push_back(b);
            collection->add(b);
        }
    }
    ~Skin() {
        collection->dropReference();
        for (UBitmap* b : bitmaps) b->dropReference();
    }
    UBitmapCollection* collection = new UBitmapCollection;
    std::vector<UBitmap*> bitmaps;
};

UScrollValue* scrollValue(int32 max, int32 visible) {
    auto* value = new UScrollValue;
    value->setMax(max);
    value->setVisibleSize(visible);
    return value;
}

TEST(BitmapScrollBarShape, ArrowsAndTheThumbComeFromThePictures) {
    Skin skin(20, 15);
    Owned<UScrollValue> value(scrollValue(900, 100));
    // 40 wide: narrowed to the arrows' 20; the track is 230 - 30 = 200.
    UBitmapScrollBar bar(URect(0, 0, 40, 230), skin.collection, UBitmapScrollBar::kVertical,
                         value.get());
    EXPECT_EQ(15, bar.getArrowLength());
    EXPECT_EQ(20, bar.getThickness());
    EXPECT_EQ(20, bar.getWidth());
    EXPECT_EQ(200, bar.getTrackLength());
    EXPECT_EQ(4, bar.getLineStep());
    EXPECT_EQ(20, bar.getPageStep());
    value->setValue(450);
    bar.computeThumb();
    EXPECT_EQ(20, bar.getThumbLength());
    EXPECT_EQ(URect(0, 15 + 90, 20, 15 + 110), bar.getThumbRect());
    // Drawn: track around the thumb, the thumb's caps and middle, the
    // arrows' normal halves.
    EXPECT_EQ(landedPixels(20, 230,
                           {Point(0, 0), Point(0, 215), Point(5, 105), Point(5, 109), Point(5, 121),
                            Point(0, 30)},
                           [&](UDrawDevice& d) { bar.drawBar(d, bar.getLocalRect()); }),
              "0,0/10 0,0/11 5,0/14 5,0/13 5,0/15 0,3/12 ");
}

TEST(BitmapScrollBarShape, AShortBarShowsOnlyItsArrowsAndMissingPicturesDrawNothing) {
    Skin skin(20, 15);
    Owned<UScrollValue> value(scrollValue(100, 10));
    UBitmapScrollBar shortBar(URect(0, 0, 20, 20), skin.collection, 0, value.get());
    BitmapPiecePort port(&shortBar);
    shortBar.drawBar(port, shortBar.getLocalRect());
    EXPECT_TRUE(shortBar.isCollapsed());
    EXPECT_EQ((std::vector<std::string>{"src 0,0,10,20 -> 0,0,10,20 m4",
                                        "src 0,0,10,20 -> 10,0,20,20 m4"}),
              port.take());

    // A collection of three pictures: no horizontal pictures at all.
    Skin partial(20, 15, 3);
    UBitmapScrollBar bare(URect(0, 0, 100, 20), partial.collection, 0, value.get());
    EXPECT_EQ(0, bare.getThickness());
    BitmapPiecePort barePort(&bare);
    bare.drawBar(barePort, bare.getLocalRect());
    EXPECT_TRUE(barePort.take().empty());
    // No collection at all.
    UBitmapScrollBar none(URect(0, 0, 100, 20), nullptr, UBitmapScrollBar::kVertical, nullptr);
    none.drawBar(barePort, none.getLocalRect());
    EXPECT_TRUE(barePort.take().empty());
    EXPECT_TRUE(none.getValue()->isOfClass("UScrollValue", false));
    EXPECT_EQ(1, none.getValue()->getReferenceCount());

    // A range of 0 leaves the thumb filling the track: the track drawn whole.
    Owned<UScrollValue> empty(scrollValue(0, 10));
    UBitmapScrollBar filled(URect(0, 0, 100, 20), skin.collection, 0, empty.get());
    filled.drawBar(port, filled.getLocalRect());
    EXPECT_TRUE(filled.thumbFillsTrack());
    EXPECT_EQ("src 0,0,50,20 -> 15,0,86,20 m4", port.take().at(0));
}

TEST(BitmapScrollBarShape, TheWheelStepsSmallRangesAndMovesLargeOnesByHundredths) {
    Skin skin(20, 15);
    Owned<UScrollValue> value(scrollValue(100, 10));
    value->setValue(50);
    UBitmapScrollBar vertical(URect(0, 0, 20, 200), skin.collection, UBitmapScrollBar::kVertical,
                              value.get());
    UBitmapScrollBar horizontal(URect(0, 0, 200, 20), skin.collection, 0, value.get());
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    EXPECT_EQ(1, vertical.handleMessage(wheel));
    EXPECT_EQ(49, value->getValue());
    horizontal.handleMessage(wheel);
    horizontal.handleMessage(wheel);
    EXPECT_EQ(51, value->getValue());
    value->setMax(1000);
    horizontal.handleMessage(wheel);
    EXPECT_EQ(61, value->getValue());
    value->setEnabled(false);
    EXPECT_EQ(1, horizontal.handleMessage(wheel));
    EXPECT_EQ(61, value->getValue());
}

TEST(BitmapScrollBarShape, TheWheelAndTheThumbFollowRangesAsWideAsTheInt32Numbers) {
    Skin skin(20, 15);
    for (const KestrovanTest::IntRange& range : KestrovanTest::kWideRanges) {
        Owned<UIntValue> value(new UIntValue(range.min, range.max));
        value->setNormalized(0.5f);
        UBitmapScrollBar bar(URect(0, 0, 200, 20), skin.collection, 0, value.get());
        EXPECT_EQ(bar.getRange(), int64(range.max) - range.min);
        EXPECT_GE(bar.getLineStep(), 1);
        EXPECT_EQ(bar.getPageStep(), 5 * bar.getLineStep());
        // The thumb sits in the middle of the track.
        bar.computeThumb();
        const URect& thumb = bar.getThumbRect();
        EXPECT_NEAR((thumb.left + thumb.right) / 2, 100, 2) << range.min << ".." << range.max;
        const int64 start = value->getValue();
        FMessage wheel("Wheel");
        wheel.setInt("Distance", 1);
        EXPECT_EQ(1, bar.handleMessage(wheel));
        KestrovanTest::expectHundredths(range, start, value->getValue(), 1.0);
    }
}

// A window that writes down the messages it gets.
class MessageWindow : public PointerWindow {
public:
    using PointerWindow::PointerWindow;
    int32 handleMessage(FMessage& message) override {
        messages.push_back(message.getID() ? message.getID() : "");
        return PointerWindow::handleMessage(message);
    }
    std::vector<std::string> messages;
};

class BitmapScrollBarPress : public PressFixture {
protected:
    // Holds the button at the point for the time (clock milliseconds); the
    // times at which the value changed.
    // With 'until', the button is let go that long after it first answers
    // true (at the latest after the time).
    std::vector<double> holdAt(UBitmapScrollBar& bar, Point at, double milliseconds,
                               std::function<bool()> until = {}, double after = 0.0) {
        double reached = -1.0;
        ClockStopwatch sincePress;
        std::vector<double> changes;
        UValue* value = bar.getValue();
        int32 seen = value->getValue();
        platform.mouse = at;
        platform.buttons = 1;
        platform.onTrack = [&] {
            if (value->getValue() != seen) {
                seen = value->getValue();
                changes.push_back(sincePress.milliseconds());
            }
            const double now = sincePress.milliseconds();
            if (until && reached < 0.0 && until())
                reached = now;
            if (now > milliseconds || (reached >= 0.0 && now > reached + after))
                platform.buttons = 0;
        };
        controller->setMouseEvent(at, 1);
        bar.onMouseDown(at);
        platform.onTrack = nullptr;
        platform.buttons = 0;
        return changes;
    }
    void SetUp() override {
        PressFixture::SetUp();
        recorder.attachHeadless();
    }
    void TearDown() override {
        recorder.removeAllViews();
        PressFixture::TearDown();
    }
    UBitmapScrollBar* make(UValue* value) {
        auto* bar = new UBitmapScrollBar(URect(0, 0, 20, 230), skin.collection,
                                         UBitmapScrollBar::kVertical, value);
        recorder.addView(bar);
        return bar;
    }
    Skin skin{20, 15};
    MessageWindow recorder{platform, URect(0, 0, 400, 300)};
};

TEST_F(BitmapScrollBarPress, ArrowsStepLinesAndTheTrackPagesBack) {
    Owned<UScrollValue> value(scrollValue(900, 100));
    UBitmapScrollBar* bar = make(value.get());
    value->setValue(450);
    press(*bar, Point(5, 5));
    EXPECT_EQ(446, value->getValue());
    EXPECT_EQ((std::vector<std::string>{"VerticalScroll", "ScrollDone"}), recorder.messages);
    // From the first change on, the steps are the scroll value's.
    value->setLineStep(2);
    value->setPageStep(30);
    value->setValue(440);
    deliverChanges();
    press(*bar, Point(5, 225));
    EXPECT_EQ(442, value->getValue());
    EXPECT_EQ(0, bar->getPressedPart());
    // Above the thumb a short press pages back once.
    press(*bar, Point(5, 40));
    EXPECT_EQ(412, value->getValue());
}

TEST_F(BitmapScrollBarPress, ArrowsAndDragsStopAtTheEndsOfTheWidestRange) {
    Owned<UIntValue> value(new UIntValue(INT32_MIN, INT32_MAX));
    UBitmapScrollBar* bar = make(value.get());
    value->setValue(INT32_MIN);
    press(*bar, Point(5, 5));
    EXPECT_EQ(INT32_MIN, value->getValue());
    press(*bar, Point(5, 225));
    EXPECT_EQ(int64(INT32_MIN) + bar->getLineStep(), value->getValue());
    value->setValue(INT32_MAX);
    press(*bar, Point(5, 225));
    EXPECT_EQ(INT32_MAX, value->getValue());
    // Dragged far past either end, the thumb holds the value at the end.
    bar->computeThumb();
    const int32 grab = (bar->getThumbRect().top + bar->getThumbRect().bottom) / 2;
    press(*bar, Point(5, grab), {Point(5, -30000)});
    EXPECT_EQ(INT32_MIN, value->getValue());
    bar->computeThumb();
    press(*bar, Point(5, (bar->getThumbRect().top + bar->getThumbRect().bottom) / 2),
          {Point(5, 30000)});
    EXPECT_EQ(INT32_MAX, value->getValue());
}

TEST_F(BitmapScrollBarPress, AHeldTrackPagesUntilTheThumbPassesThePointerThenDragsIt) {
    SKIP_UNLESS_CLOCK_SCALES();
    ClockScale faster(10.0);
    Owned<UScrollValue> value(scrollValue(900, 100));
    value->setLineStep(2);
    value->setPageStep(30);
    UBitmapScrollBar* bar = make(value.get());
    value->setValue(440);
    deliverChanges();
    // The thumb is at 103..123; held at 200 the track pages down by 30 (6
    // pixels) until the thumb's end passes the pointer; from then on the
    // thumb follows the pointer (grabbed where it was), so it stays over it.
    // Held until the thumb reaches the pointer, and 300 ms more: a bar
    // that went on paging would run on towards the end.
    std::vector<double> changes = holdAt(
        *bar, Point(5, 200), 60000.0, [&] { return bar->getThumbRect().bottom >= 200; }, 300.0);
    EXPECT_GE(changes.size(), 10u);
    bar->computeThumb();
    EXPECT_LE(bar->getThumbRect().top, 200);
    EXPECT_GE(bar->getThumbRect().bottom, 200);
    EXPECT_LT(value->getValue(), 900);
}

TEST_F(BitmapScrollBarPress, TheThumbFollowsTheDragAndAFullTrackReactsOnlyToArrows) {
    Owned<UScrollValue> value(scrollValue(900, 100));
    UBitmapScrollBar* bar = make(value.get());
    // Grabbed 5 below its top at 15, dragged to 105: the thumb's top goes to
    // 100, which is 85 of 180 pixels of travel: 425.
    press(*bar, Point(5, 20), {Point(5, 60), Point(5, 105)});
    EXPECT_EQ(425, value->getValue());
    // Past the end the value is constrained.
    press(*bar, Point(5, 105), {Point(5, 400)});
    EXPECT_EQ(900, value->getValue());

    Owned<UScrollValue> none(scrollValue(0, 100));
    UBitmapScrollBar* full = make(none.get());
    recorder.messages.clear();
    press(*full, Point(5, 100));
    EXPECT_TRUE(recorder.messages.empty());
    press(*full, Point(5, 225));
    EXPECT_EQ(0, none->getValue());  // the arrow steps, the constraint holds
    EXPECT_EQ(2u, recorder.messages.size());
    // A disabled value ignores presses.
    value->setEnabled(false);
    press(*bar, Point(5, 5));
    EXPECT_EQ(900, value->getValue());
}

TEST_F(BitmapScrollBarPress, AHeldArrowRepeatsAfterHalfASecondThenEveryTwentyMilliseconds) {
    SKIP_UNLESS_CLOCK_SCALES();
    ClockScale faster(10.0);
    Owned<UScrollValue> value(scrollValue(900, 100));
    UBitmapScrollBar* bar = make(value.get());
    // Held until the third change (however slowly a loaded machine runs),
    // then a little longer.
    int32 last = value->getValue();
    int changed = 0;
    std::vector<double> changes = holdAt(
        *bar, Point(5, 225), 60000.0,
        [&] {
            if (value->getValue() != last) {
                last = value->getValue();
                changed++;
            }
            return changed >= 3;
        },
        20.0);
    ASSERT_GE(changes.size(), 3u);
    EXPECT_LT(changes[0], 500.0);
    for (size_t k = 1; k < changes.size(); k++)
        EXPECT_GE(changes[k], 499.0 + 20.0 * double(k - 1)) << k;  // whole ticks
}

TEST(BitmapScrollBarMaker, TheBuilderMakesTheBarOnlyForACollection) {
    ASSERT_TRUE(UElementMakers::bitmapScrollBar);
    Skin skin(16, 8);
    Owned<UView> bar(
        UElementMakers::bitmapScrollBar(URect(0, 0, 100, 30), skin.collection, 0, nullptr));
    ASSERT_TRUE(bar->isOfClass("UBitmapScrollBar", false));
    EXPECT_EQ(16, bar->getHeight());
    Owned<UScrollValue> notACollection(new UScrollValue);
    EXPECT_EQ(nullptr, UElementMakers::bitmapScrollBar(URect(0, 0, 100, 30), notACollection.get(),
                                                       0, nullptr));
}

}  // namespace
