// Bitmap and ribbon sliders: the handle size from the bitmaps and the value
// texts, the background layouts as the pieces they draw, the light strips
// and the ribbon's turns.
#include "gui/controls/ubitmapslider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/recordingdrawport.h"

using namespace Kestrovan;
using KestrovanTest::Owned;

namespace {

// Writes down the bitmap pieces as "src l,t,r,b -> l,t,r,b" besides the
// rectangles painted.
class PiecePort : public KestrovanTest::RecordingDrawPort {
public:
    using RecordingDrawPort::RecordingDrawPort;
    // The bitmap and the last argument are left out, so a piece is told apart by its source and
    // target rectangles alone.
    void drawBitmapRect(UBitmap*, const URect& src, const URect& dst, int16) override {
        lines.push_back("src " + rectText(src) + " -> " + rectText(dst));
    }
    void drawBitmap(UBitmap*, const UPoint& p, int16) override {
        lines.push_back("bitmap at " + std::to_string(p.h) + "," + std::to_string(p.v));
    }
};

UDIBitmap* bitmap(int32 width, int32 height) {
    return new UDIBitmap(Point(width, height), 32);
}

// The width of the band drawn from the "on" image (source rows or columns
// in the second half) in the pieces.
int32 litBand(const std::vector<std::string>& pieces, bool vertical, int32 half) {
    int32 lit = 0;
    for (const std::string& piece : pieces) {
        int l, t, r, b, dl, dt, dr, db;
        // Lines that are not bitmap pieces, such as "brush" or "paint", do not yield eight numbers
        // and are passed over. The target rectangle is read just to check the form.
        if (std::sscanf(piece.c_str(), "src %d,%d,%d,%d -> %d,%d,%d,%d", &l, &t, &r, &b, &dl, &dt,
                        &dr, &db) != 8)
            continue;
        // A piece counts when its source starts in the second half, and its length is taken along
        // the slider: with half 10 on a horizontal one, a source of 0,10,6,20 adds 6 columns.
        if (vertical ? l >= half : t >= half)
            lit += vertical ? b - t : r - l;
    }
    return lit;
}

class BitmapSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scheme gets its colours and fonts before it becomes the main one, so that sliders
        // made by the tests find them there.
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        window.attachHeadless();
    }
    void TearDown() override {
        // The views go while the test's scheme is still the main one. The former scheme returns
        // after that, so mainScheme does not point to the fixture's member once it is destroyed.
        window.removeAllViews();
        UScheme::mainScheme = saved;
    }
    template <class T>
    T* place(T* view) {
        // The window takes the view over: the tests do not drop the pointer they get back, and
        // TearDown empties the window.
        window.addView(view);
        return view;
    }
    std::vector<std::string> track(USlider& slider) {
        PiecePort port(&slider);
        slider.drawTrack(port, slider.getLocalRect(), false);
        return port.take();
    }

    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow window{URect(0, 0, 400, 300)};
};

TEST_F(BitmapSliderTest, TheHandleSizeComesFromTheHandleBitmapOrTheValueTexts) {
    Owned<UDIBitmap> handle(bitmap(12, 20));
    Owned<UIntValue> value(new UIntValue(0, 100));
    UBitmapSlider wide(URect(0, 0, 112, 20), USlider::kHorizontal, value.get(), handle.get(),
                       nullptr, UPoint());
    UBitmapSlider tall(URect(0, 0, 20, 112), USlider::kVertical, value.get(), handle.get(), nullptr,
                       UPoint());
    UBitmapSlider none(URect(0, 0, 112, 20), USlider::kHorizontal, value.get(), nullptr, nullptr,
                       UPoint());
    // The size is measured along the slider: the width 12 of the 12 x 20 bitmap when horizontal,
    // its height 20 when vertical, and 1 without a bitmap.
    EXPECT_EQ(wide.getHandleSize(), 12);
    EXPECT_EQ(tall.getHandleSize(), 20);
    EXPECT_EQ(none.getHandleSize(), 1);
    EXPECT_EQ(handle->getReferenceCount(), 3);

    // "showvalue" on a horizontal slider: the wider of the texts "0" and
    // "100" plus 12, plus that sum's remainder by 8.
    UBitmapSlider showing(URect(0, 0, 112, 20), USlider::kHorizontal | USlider::kShowValue,
                          value.get(), handle.get(), nullptr, UPoint());
    const UFont& font = scheme.getFont(5);
    const int32 u = std::max(measureStringWidth(font, u"0"), measureStringWidth(font, u"100")) + 12;
    // The remainder is added and does not round up: a sum of 30 gives 30 + 6 = 36, which is no
    // multiple of 8. The bitmap's width of 12 no longer decides the size.
    EXPECT_EQ(showing.getHandleSize(), u + u % 8);
    // The background-suppressing bit is dropped; the strip starts in the
    // skin's "lightstrip" colour (named colour 15 without one).
    UBitmapSlider plain(URect(0, 0, 112, 20), USlider::kHorizontal | USlider::kNoBackground,
                        value.get(), nullptr, nullptr, UPoint());
    // The constructor clears the bit, so to suppress the background it has to be added afterwards
    // with addStyle.
    EXPECT_EQ(plain.getStyle() & USlider::kNoBackground, 0);
    EXPECT_EQ(plain.getStripColor().getRGB(), UColor(int32(15)).getRGB());
    plain.setStripColor(UColor(uint32(0x336699)));
    EXPECT_EQ(plain.getStripColor().getRGB(), 0x336699u);
}

TEST_F(BitmapSliderTest, BackgroundLayoutsDrawTheirPieces) {
    Owned<UDIBitmap> handle(bitmap(10, 10));
    Owned<UDIBitmap> background(bitmap(40, 20));
    Owned<UIntValue> value(new UIntValue(0, 100));
    // At half the range the split and the segment layouts both divide at 20, although the split
    // counts the handle's travel and the segments count the full width.
    value->setValue(50);
    // For the split and segment layouts the 40 x 20 background holds two images, "off" in rows 0
    // to 10 and "on" in rows 10 to 20; scaling and tiling use it as one. Tiling repeats the middle
    // 30 columns at 5, 35 and 65, which here ends exactly at 95.
    struct Case {
        int32 style;
        URect frame;
        std::vector<std::string> pieces;
    } cases[] = {
        {USlider::kHorizontal | USlider::kScale,
         URect(0, 0, 100, 20),
         {"src 0,0,40,20 -> 0,0,100,20"}},
        // Ends of half a handle, the middle repeated and cut at width - 5.
        {USlider::kHorizontal | USlider::kTiled,
         URect(0, 0, 100, 20),
         {"src 0,0,5,20 -> 0,0,5,20", "src 5,0,35,20 -> 5,0,35,20", "src 5,0,35,20 -> 35,0,65,20",
          "src 5,0,35,20 -> 65,0,95,20", "src 35,0,40,20 -> 95,0,100,20"}},
        // Split at (40 - 10) x 0.5 + 5 = 20: "on" (rows 10..20) to the left.
        {USlider::kHorizontal | USlider::kSplit,
         URect(0, 0, 40, 10),
         {"src 0,10,20,20 -> 0,0,20,10", "src 20,0,40,10 -> 20,0,40,10"}},
        {USlider::kHorizontal | USlider::kSplitReversed,
         URect(0, 0, 40, 10),
         {"src 0,0,20,10 -> 0,0,20,10", "src 20,10,40,20 -> 20,0,40,10"}},
        // Segments: the "on" image's columns up to 40 x 0.5.
        {USlider::kHorizontal | USlider::kSegments,
         URect(0, 0, 40, 10),
         {"src 0,10,20,20 -> 0,0,20,10", "src 20,0,40,10 -> 20,0,40,10"}},
        // The default: the update area, moved by the offset (3, 4).
        {USlider::kHorizontal, URect(0, 0, 30, 10), {"src 3,4,33,14 -> 0,0,30,10"}},
    };
    for (const Case& c : cases) {
        // The offset 3,4 is given in each case but shows up in the pieces of the default layout
        // alone.
        auto* slider = place(new UBitmapSlider(c.frame, c.style, value.get(), handle.get(),
                                               background.get(), UPoint(3, 4)));
        EXPECT_EQ(track(*slider), c.pieces) << "style " << c.style;
    }
    // No background, or the suppressing bit set afterwards: nothing.
    auto* bare = place(new UBitmapSlider(URect(0, 0, 30, 10), USlider::kHorizontal, value.get(),
                                         handle.get(), nullptr, UPoint()));
    EXPECT_TRUE(track(*bare).empty());
    auto* suppressed =
        place(new UBitmapSlider(URect(0, 0, 30, 10), USlider::kHorizontal, value.get(),
                                handle.get(), background.get(), UPoint()));
    suppressed->addStyle(USlider::kNoBackground);
    EXPECT_TRUE(track(*suppressed).empty());
}

TEST_F(BitmapSliderTest, SplitCentredLightsANarrowBandAtTheCentreValue) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(50);
    Owned<UDIBitmap> across(bitmap(100, 20));
    auto* horizontal = place(new UBitmapSlider(URect(0, 0, 100, 10),
                                               USlider::kHorizontal | USlider::kSplitCentered,
                                               value.get(), nullptr, across.get(), UPoint()));
    // Half is 10 because the images lie one above the other in 20 rows; the upright bitmap below
    // has them side by side in 20 columns. The lit band is 6 long here and 4 there.
    EXPECT_EQ(litBand(track(*horizontal), false, 10), 6);
    Owned<UDIBitmap> upright(bitmap(20, 100));
    auto* vertical =
        place(new UBitmapSlider(URect(0, 0, 10, 100), USlider::kVertical | USlider::kSplitCentered,
                                value.get(), nullptr, upright.get(), UPoint()));
    EXPECT_EQ(litBand(track(*vertical), true, 10), 4);
}

TEST_F(BitmapSliderTest, LightStripsRunBetweenTheHandleAndTheirEnd) {
    Owned<UDIBitmap> handle(bitmap(10, 10));
    Owned<UIntValue> value(new UIntValue(0, 100));
    // The strip is inset by 2 across the slider and runs from the handle to the minimum end
    // (linear), to the maximum end (linear max) or to the centre (bilinear): a handle at 70..80
    // gives 50..70, one at 20..30 gives 30..50. Upright, the minimum is at the bottom, so linear
    // covers 50 to 100. At a height of 3 the inset would end at 1, above its start at 2, so the
    // bottom becomes 4, past the frame.
    struct Case {
        int32 style;
        URect frame, handleRect, strip;
    } cases[] = {
        {USlider::kHorizontal | USlider::kLightStripLinear, URect(0, 0, 100, 20),
         URect(40, 0, 50, 20), URect(0, 2, 40, 18)},
        {USlider::kHorizontal | USlider::kLightStripLinearMax, URect(0, 0, 100, 20),
         URect(40, 0, 50, 20), URect(50, 2, 100, 18)},
        {USlider::kHorizontal | USlider::kLightStripBilinear, URect(0, 0, 100, 20),
         URect(70, 0, 80, 20), URect(50, 2, 70, 18)},
        {USlider::kHorizontal | USlider::kLightStripBilinear, URect(0, 0, 100, 20),
         URect(20, 0, 30, 20), URect(30, 2, 50, 18)},
        // Thin sliders keep a strip 2 high.
        {USlider::kHorizontal | USlider::kLightStripLinear, URect(0, 0, 100, 3),
         URect(40, 0, 50, 3), URect(0, 2, 40, 4)},
        {USlider::kVertical | USlider::kLightStripLinear, URect(0, 0, 20, 100),
         URect(0, 40, 20, 50), URect(2, 50, 18, 100)},
        {USlider::kVertical | USlider::kLightStripLinearMax, URect(0, 0, 20, 100),
         URect(0, 40, 20, 50), URect(2, 0, 18, 40)},
        // No orientation word on a horizontal slider: the whole bounds.
        {USlider::kLightStripLinear, URect(0, 0, 100, 20), URect(40, 0, 50, 20),
         URect(0, 0, 100, 20)},
    };
    for (const Case& c : cases) {
        // The handle's place is handed in and not worked out from the value, which stays the same
        // for the whole table.
        UBitmapSlider slider(c.frame, c.style, value.get(), handle.get(), nullptr, UPoint());
        EXPECT_EQ(slider.getLightStripRect(c.handleRect), c.strip) << "style " << c.style;
    }
    // The strip is painted in the strip colour even without a handle bitmap.
    auto* bare = place(new UBitmapSlider(URect(0, 0, 100, 20),
                                         USlider::kHorizontal | USlider::kLightStripLinear,
                                         value.get(), nullptr, nullptr, UPoint()));
    bare->setStripColor(UColor(uint32(0x00FF00)));
    PiecePort port(bare);
    // One pixel wide, like the handle size of a slider without a bitmap.
    URect handleRect(40, 0, 41, 20);
    bare->drawHandle(port, handleRect, false);
    EXPECT_EQ(port.take(), (std::vector<std::string>{"brush #00FF00", "paint 0,2,40,18"}));
}

TEST_F(BitmapSliderTest, ARibbonTurnsAsOftenAsItsMultiplierSays) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    Owned<UDIBitmap> frames(bitmap(10, 100));
    // 100 rows in frames of 10 make a ribbon of ten frames.
    Owned<UFilmStrip> ribbon(new UFilmStrip(frames.get(), 10, UFilmStrip::kVertical, 0, 0));
    URibbonSlider once(URect(0, 0, 10, 10), USlider::kHorizontal, value.get(), ribbon.get(), 0,
                       nullptr);
    URibbonSlider thrice(URect(0, 0, 10, 10), USlider::kHorizontal, value.get(), ribbon.get(), 3,
                         nullptr);
    // With a multiplier of 0 the position is used as it is, and the top end stays 1.0 instead of
    // wrapping round to 0.
    EXPECT_DOUBLE_EQ(once.getRibbonFraction(1.0f), 1.0);
    // The position times the multiplier, with whole turns dropped: 0.5 x 3 = 1.5 gives 0.5 and 0.9
    // x 3 = 2.7 gives 0.7. The margin is needed because a float does not hold 0.1 or 0.9 exactly.
    EXPECT_NEAR(thrice.getRibbonFraction(0.1f), 0.3, 1e-6);
    EXPECT_NEAR(thrice.getRibbonFraction(0.5f), 0.5, 1e-6);
    EXPECT_NEAR(thrice.getRibbonFraction(0.9f), 0.7, 1e-6);
    EXPECT_EQ(ribbon->getReferenceCount(), 3);
    // The clone takes its own reference to the ribbon, which raises the count from three (the test
    // and two sliders) to four.
    Owned<URibbonSlider> copy(static_cast<URibbonSlider*>(thrice.clone()));
    EXPECT_EQ(copy->getRotaryMultiplier(), 3);
    EXPECT_EQ(ribbon->getReferenceCount(), 4);
}

}  // namespace
