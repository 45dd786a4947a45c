// The film-strip display and the level bar with its peak mark: the frames
// and parts of the bitmaps they draw, disabled looks, the drag and the
// guards against empty ranges and segments.
#include "gui/controls/ubitmapdisplay.h"

#include <gtest/gtest.h>

#include "bitmaptesting.h"
#include "components/fmessage.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/ukeycode.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/valuetesting.h"
#include "pressscript.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A value whose maximum lies below its minimum.
class EmptyRange : public UIntValue {
public:
    // The overridden maximum makes the range run from 5 to 3, which counts 3 - 5 + 1 = -1 steps,
    // so there is no number of frames to divide a strip into.
    EmptyRange() : UIntValue(5, 9) {}
    int32 getMax() const override { return 3; }
};

TEST(BitmapDisplay, ShowsTheValuesFrameAndHonoursTheDisabledStyles) {
    Owned<UBitmap> strip(gradientBitmap(20, 120));
    Owned<UIntValue> value(new UIntValue(0, 3));
    value->setValue(2);
    UBitmapDisplay display(URect(0, 0, 20, 30), value.get(), strip.get(), 0);
    EXPECT_EQ(2, strip->getReferenceCount());
    // Four frames of 30: value 2 shows the frame whose top is at 60.
    EXPECT_EQ(landedPixels(20, 30, {Point(0, 0), Point(19, 29)},
                           [&](UDrawDevice& d) { display.drawFrame(d); }),
              "0,60 19,89 ");
    value->setEnabled(false);
    display.setStyle(UBitmapDisplay::kInactiveNoDraw);
    EXPECT_EQ(landedPixels(20, 30, {Point(0, 0)}, [&](UDrawDevice& d) { display.drawFrame(d); }),
              "- ");
    display.setStyle(UBitmapDisplay::kInactiveDimmed);
    BitmapPiecePort port(&display);
    // A dimmed display still draws the value's frame, rows 60 to 90, but the piece is recorded as
    // m5, where the scale's pieces in the tests below are m4.
    display.drawFrame(port);
    EXPECT_EQ(std::vector<std::string>{"src 0,60,20,90 -> 0,0,20,30 m5"}, port.take());
    // The wheel is consumed and changes nothing; the user cannot edit it.
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    // Enabled again first, so that the unchanged 2 comes from the display's own refusal and not
    // from the disabled value.
    value->setEnabled(true);
    EXPECT_EQ(1, display.handleMessage(wheel));
    EXPECT_EQ(2, value->getValue());
    EXPECT_FALSE(display.isUserEditable());
    auto* copy = static_cast<UBitmapDisplay*>(display.clone());
    EXPECT_EQ(3, strip->getReferenceCount());
    copy->dropReference();
}

TEST(BitmapDisplay, ARangeWithoutFramesOrNoBitmapDrawsNothing) {
    Owned<UBitmap> strip(gradientBitmap(20, 120));
    Owned<EmptyRange> value(new EmptyRange);
    UBitmapDisplay display(URect(0, 0, 20, 30), value.get(), strip.get(), 0);
    UBitmapDisplay bare(URect(0, 0, 20, 30), value.get(), nullptr, 0);
    BitmapPiecePort port(&display);
    // Both displays draw into the same port, so the one empty record stands for both guards: the
    // negative range and the null bitmap.
    display.drawFrame(port);
    bare.drawFrame(port);
    EXPECT_TRUE(port.take().empty());
}

class BitmapScaleDrawing : public testing::Test {
protected:
    Owned<UBitmap> bar{gradientBitmap(10, 100)};
    // The third argument marks the background's pixels: they read as "5,7/9", while those of the
    // bar have no suffix.
    Owned<UBitmap> back{gradientBitmap(40, 120, 9)};
    Owned<UIntValue> value{new UIntValue(0, 100)};
    Owned<UIntValue> peak{new UIntValue(0, 100)};
};

// 47 of 100 would fill 47 rows, which is cut down to four whole segments of 10, hence rows 60 to
// 99. Above them the offset 5,7 is added to the place in the control: 0,0 shows the background's
// 5,7 and 9,59 shows its 14,66.
TEST_F(BitmapScaleDrawing, AVerticalBarFillsWholeSegmentsAndTheBackgroundTheRest) {
    value->setValue(47);
    UBitmapScale scale(URect(0, 0, 10, 100), value.get(), UBitmapScale::kVertical, bar.get(),
                       back.get(), UPoint(5, 7));
    scale.setSegmentSize(10);
    // The bottom 40 from the bar, the top 60 from the background moved by
    // the offset.
    EXPECT_EQ(landedPixels(10, 100, {Point(0, 60), Point(9, 99), Point(0, 0), Point(9, 59)},
                           [&](UDrawDevice& d) { scale.drawBar(d); }),
              "0,60 9,99 5,7/9 14,66/9 ");
    EXPECT_EQ(2, bar->getReferenceCount());
}

TEST_F(BitmapScaleDrawing, TheMaximumMarksOneSegmentAndGoesAwayQuietly) {
    Owned<UBitmap> wide(gradientBitmap(100, 10));
    value->setValue(20);
    peak->setValue(50);
    auto* scale = new UBitmapScale(URect(0, 0, 100, 10), value.get(), peak.get(), 0, wide.get(),
                                   back.get(), UPoint(0, 0));
    // With segments of 4 the bar's 20 is exactly five of them, and the peak of 50 lies in the
    // segment from 48 to 52, after twelve whole ones. The mark is the last piece drawn, so it
    // lands on top of the background.
    scale->setSegmentSize(4);
    BitmapPiecePort port(scale);
    scale->drawBar(port);
    EXPECT_EQ((std::vector<std::string>{"src 0,0,20,10 -> 0,0,20,10 m4",
                                        "src 20,0,100,10 -> 20,0,100,10 m4",
                                        "src 48,0,52,10 -> 48,0,52,10 m4"}),
              port.take());
    peak->setValue(0);
    scale->drawBar(port);
    EXPECT_EQ(2u, port.take().size());
    // A segment size of 0 counts as 1: the bar ends exactly at the value.
    scale->setSegmentSize(0);
    EXPECT_EQ(1, scale->getSegmentSize());
    // 33 tells the sizes apart: segments of 4 would stop the bar at 32.
    value->setValue(33);
    scale->drawBar(port);
    EXPECT_EQ("src 0,0,33,10 -> 0,0,33,10 m4", port.take().at(0));
    // The maximum value going away is survived: no mark any more.
    auto* going = new UIntValue(0, 10);
    going->setValue(5);
    auto* other = new UBitmapScale(URect(0, 0, 100, 10), value.get(), going, 0, wide.get(), nullptr,
                                   UPoint(0, 0));
    // The clone is made while the maximum value still exists, so it has to learn of its end on its
    // own.
    auto* copy = static_cast<UBitmapScale*>(other->clone());
    // This ends the value: the scales do not keep it alive, and getMaximum turns null in the
    // original and in the copy.
    going->dropReference();
    EXPECT_EQ(nullptr, other->getMaximum());
    EXPECT_EQ(nullptr, copy->getMaximum());
    EXPECT_EQ(0.0f, other->getNormalizedMaximum());
    copy->dropReference();
    other->dropReference();
    scale->dropReference();
}

class BitmapScaleDrag : public PressFixture {
protected:
    void TearDown() override {
        // The modifiers are static state of UController, so a shift key left set would reach later
        // tests.
        UController::setKeyModifiers(0);
        PressFixture::TearDown();
    }
    UBitmapScale* make(int32 style, const URect& frame, UIntValue* v) {
        return place(new UBitmapScale(frame, v, style | UBitmapScale::kManipulate, bar.get(),
                                      nullptr, UPoint(0, 0)));
    }
    Owned<UBitmap> bar{gradientBitmap(100, 100)};
};

TEST_F(BitmapScaleDrag, ThePointerSetsTheNearestStepAndShiftMovesATenth) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    UBitmapScale* scale = make(0, URect(0, 0, 100, 10), value.get());
    // 44 of 100 pixels is 4.4 of 10 steps and goes to 4; the drag to 46 below gives 4.6 and so 5.
    press(*scale, Point(44, 5));
    EXPECT_EQ(4, value->getValue());
    press(*scale, Point(10, 5), {Point(46, 5)});
    EXPECT_EQ(5, value->getValue());

    Owned<UIntValue> fine(new UIntValue(0, 100));
    fine->setValue(20);
    UBitmapScale* fineScale = make(0, URect(0, 20, 100, 30), fine.get());
    UController::setKeyModifiers(UKeyCode::kShift);
    // With shift the value moves a tenth of the way towards the pointer: from 20 towards 50 that
    // is 20 + 30 / 10 = 23.
    press(*fineScale, Point(50, 25));
    EXPECT_EQ(23, fine->getValue());
    UController::setKeyModifiers(0);

    Owned<UIntValue> upright(new UIntValue(0, 10));
    UBitmapScale* vertical = make(UBitmapScale::kVertical, URect(200, 0, 210, 100), upright.get());
    // Upright, the value grows from the bottom: 30 from the top leaves 70 of 100 pixels, which is
    // 7 of 10.
    press(*vertical, Point(205, 30));
    EXPECT_EQ(7, upright->getValue());
    // Without "manipulate", or disabled, the press is consumed and changes
    // nothing.
    vertical->setStyle(UBitmapScale::kVertical);
    // A press that still set the value would make it 1 here, since 90 from the top leaves 10 of
    // 100.
    EXPECT_TRUE(press(*vertical, Point(205, 90)));
    EXPECT_EQ(7, upright->getValue());
    EXPECT_FALSE(vertical->isUserEditable());
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 3);
    EXPECT_EQ(1, vertical->handleMessage(wheel));
    EXPECT_EQ(7, upright->getValue());
}

TEST(BitmapScaleMaker, TheBuildersMakersMakeBothControls) {
    // The makers are called through pointers, so the test ends here if one is not set instead of
    // calling through null.
    ASSERT_TRUE(UElementMakers::bitmapScale && UElementMakers::bitmapDisplay);
    Owned<UBitmap> bar(gradientBitmap(10, 10));
    Owned<UIntValue> value(new UIntValue(0, 10));
    Owned<UView> scale(UElementMakers::bitmapScale(URect(0, 0, 10, 10), value.get(), nullptr, 1,
                                                   bar.get(), bar.get(), Point(2, 3), 0));
    ASSERT_TRUE(scale->isOfClass("UBitmapScale", false));
    EXPECT_EQ(1, static_cast<UBitmapScale*>(scale.get())->getSegmentSize());
    EXPECT_EQ(UPoint(2, 3), static_cast<UBitmapScale*>(scale.get())->getOffset());
    Owned<UView> display(
        UElementMakers::bitmapDisplay(URect(0, 0, 10, 10), value.get(), bar.get(), 2));
    EXPECT_TRUE(display->isOfClass("UBitmapDisplay", false));
}

}  // namespace
