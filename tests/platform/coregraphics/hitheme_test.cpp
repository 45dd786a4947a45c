// The appearance theme of the stand-in: where its elements draw, and its
// fixed table of colours and metrics.
#include "coregraphics/hitheme.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "bitmapcontext.h"

namespace {

using CGTest::Bitmap;

// The smallest rectangle holding every pixel that was drawn (h, v, right,
// bottom), on a context cleared to transparent.
std::array<size_t, 4> drawnExtent(Bitmap& bitmap) {
    // The extent starts inside out, with left and top at the bitmap's size and right and bottom at
    // 0, so the first drawn pixel sets all four. A blank 20 x 20 bitmap therefore returns {20, 20,
    // 0, 0}, which the refusal test below compares against.
    std::array<size_t, 4> extent{bitmap.width, bitmap.height, 0, 0};
    for (size_t v = 0; v < bitmap.height; v++)
        for (size_t h = 0; h < bitmap.width; h++)
            if (bitmap.at(h, v)[0] != 0) {
                extent[0] = std::min(extent[0], h);
                extent[1] = std::min(extent[1], v);
                // Right and bottom are exclusive: a last drawn column of 37 gives 38, so right
                // minus left is the width.
                extent[2] = std::max(extent[2], h + 1);
                extent[3] = std::max(extent[3], v + 1);
            }
    return extent;
}

// One drawable element behind a common signature. Bounds and context are the only inputs, so a
// single loop can hold every row of the table to the same rule.
struct Element {
    const char* name;
    std::function<OSStatus(const HIRect*, CGContextRef)> draw;
};

// Each row fills in its own info structure and returns the theme's status unchanged. A further
// element is put under the edge test by adding a row here.
const Element kElements[] = {
    {"list box frame",
     [](const HIRect* r, CGContextRef c) {
         HIThemeFrameDrawInfo info{0, kHIThemeFrameListBox, kThemeStateActive, false};
         return HIThemeDrawFrame(r, &info, c, kHIThemeOrientationNormal);
     }},
    {"inactive text field frame",
     [](const HIRect* r, CGContextRef c) {
         HIThemeFrameDrawInfo info{0, kHIThemeFrameTextFieldSquare, kThemeStateInactive, false};
         return HIThemeDrawFrame(r, &info, c, kHIThemeOrientationNormal);
     }},
    {"group box",
     [](const HIRect* r, CGContextRef c) {
         HIThemeGroupBoxDrawInfo info{0, kThemeStateActive, kHIThemeGroupBoxKindPrimary};
         return HIThemeDrawGroupBox(r, &info, c, kHIThemeOrientationNormal);
     }},
    {"bevel button on",
     [](const HIRect* r, CGContextRef c) {
         HIThemeButtonDrawInfo info{0, kThemeStateActive, kThemeSmallBevelButton, kThemeButtonOn,
                                    kThemeAdornmentNone};
         // The null stands where a label rectangle could be returned. Leaving it out must still
         // succeed, unlike null bounds or a null context.
         return HIThemeDrawButton(r, &info, c, kHIThemeOrientationNormal, nullptr);
     }},
    {"south tab pane",
     [](const HIRect* r, CGContextRef c) {
         HIThemeTabPaneDrawInfo info{0, kThemeStateActive, kThemeTabSouth, kHIThemeTabSizeNormal};
         return HIThemeDrawTabPane(r, &info, c, kHIThemeOrientationNormal);
     }},
    {"front north tab",
     [](const HIRect* r, CGContextRef c) {
         HIThemeTabDrawInfo info{0,
                                 kThemeTabFront,
                                 kThemeTabNorth,
                                 kHIThemeTabSizeNormal,
                                 kThemeAdornmentNone,
                                 kHIThemeTabKindNormal,
                                 kHIThemeTabPositionOnly};
         return HIThemeDrawTab(r, &info, c, kHIThemeOrientationNormal, nullptr);
     }},
};

// What callers build on: an element covers its bounds to the last pixel and
// nothing outside them, in a flipped context as in a view.
TEST(HITheme, EveryElementReachesExactlyTheEdgesOfItsBounds) {
    for (const Element& element : kElements) {
        SCOPED_TRACE(element.name);
        // The bitmap leaves room on all four sides of the bounds, so a stroke that spills over an
        // edge changes the extent instead of falling off the bitmap.
        Bitmap bitmap(60, 40);
        bitmap.flip();
        // Odd sides make a line that is centred on an edge or rounded by half a pixel show up. The
        // expected right and bottom are 7 + 31 = 38 and 5 + 17 = 22.
        HIRect bounds = CGRectMake(7, 5, 31, 17);
        EXPECT_EQ(element.draw(&bounds, bitmap.context), kHIThemeNoErr);
        // The extent proves that some pixel touches each edge and that none lies outside; it says
        // nothing about gaps in the interior.
        EXPECT_EQ(drawnExtent(bitmap), (std::array<size_t, 4>{7, 5, 38, 22}));
    }
}

TEST(HITheme, ASeparatorIsAGrooveAcrossTheMiddleOfItsLongSide) {
    HIThemeSeparatorDrawInfo info{0, kThemeStateActive};
    Bitmap across(60, 40);
    across.flip();
    // The middle of a height of 6 from row 10 is 13, and the two-pixel groove straddles it as rows
    // 12 and 13. Along the other axis it keeps the full length, 4 to 54.
    HIRect wide = CGRectMake(4, 10, 50, 6);
    ASSERT_EQ(HIThemeDrawSeparator(&wide, &info, across.context, 0), kHIThemeNoErr);
    EXPECT_EQ(drawnExtent(across), (std::array<size_t, 4>{4, 12, 54, 14}));
    Bitmap down(60, 40);
    down.flip();
    // A width of 3 cannot centre two pixels: the spare column stays on the left, so the groove
    // takes columns 21 and 22 of 20 to 22. The longer side alone decides the direction, as the
    // info structure is the same for both.
    HIRect high = CGRectMake(20, 2, 3, 30);
    ASSERT_EQ(HIThemeDrawSeparator(&high, &info, down.context, 0), kHIThemeNoErr);
    EXPECT_EQ(drawnExtent(down), (std::array<size_t, 4>{21, 2, 23, 32}));
}

TEST(HITheme, RefusesMissingArgumentsAndUnknownKindsWithoutDrawing) {
    Bitmap bitmap(20, 20);
    HIRect bounds = CGRectMake(0, 0, 10, 10);
    HIThemeFrameDrawInfo unknownFrame{0, 7, kThemeStateActive, false};
    HIThemeButtonDrawInfo pushButton{0, kThemeStateActive, 0, 0, 0};
    HIThemeTabDrawInfo middleStyle{0, 1, kThemeTabNorth, 0, 0, 0, 0};
    HIThemeSeparatorDrawInfo separator{0, kThemeStateActive};
    // Each call has a single bad argument and is valid otherwise, so an error code can only come
    // from the argument under test.
    EXPECT_EQ(HIThemeDrawFrame(&bounds, &unknownFrame, bitmap.context, 0), kHIThemeParamErr);
    EXPECT_EQ(HIThemeDrawButton(&bounds, &pushButton, bitmap.context, 0, nullptr),
              kHIThemeParamErr);
    EXPECT_EQ(HIThemeDrawTab(&bounds, &middleStyle, bitmap.context, 0, nullptr), kHIThemeParamErr);
    EXPECT_EQ(HIThemeDrawSeparator(nullptr, &separator, bitmap.context, 0), kHIThemeParamErr);
    EXPECT_EQ(HIThemeDrawSeparator(&bounds, &separator, nullptr, 0), kHIThemeParamErr);
    // Checked once after all the refusals: one pixel from any of them would move the extent away
    // from its blank value.
    EXPECT_EQ(drawnExtent(bitmap), (std::array<size_t, 4>{20, 20, 0, 0}));
}

// The theme leaves the context's own state alone: a fill set before is the
// fill after.
TEST(HITheme, LeavesTheContextsFillAsItFoundIt) {
    Bitmap bitmap(20, 20);
    bitmap.flip();
    CGContextSetRGBFillColor(bitmap.context, 0, 1, 0, 1);
    HIRect bounds = CGRectMake(0, 0, 10, 10);
    HIThemeTabPaneDrawInfo info{0, kThemeStateActive, kThemeTabNorth, 0};
    HIThemeDrawTabPane(&bounds, &info, bitmap.context, 0);
    // No colour is set again after the pane is drawn, so this fill uses whatever the theme left
    // behind. The square starts at 12, clear of the pane's 0 to 10, so the pixel read shows the
    // fill alone.
    CGContextFillRect(bitmap.context, CGRectMake(12, 12, 4, 4));
    EXPECT_EQ(bitmap.at(13, 13), CGTest::kGreen);
}

// Inactive tabs look paler than active ones; a separator darkens the edge
// it names, inside the bounds.
TEST(HITheme, InactiveTabsAndTabSeparators) {
    // Draws one tab on a fresh bitmap and returns three pixels of row 10: the middle, the first
    // column (5) and the last (34, as 5 + 30 is exclusive). Every call also checks the extent, so
    // separators are held to the bounds too.
    auto drawn = [](ThemeTabStyle style, ThemeButtonAdornment adornment) {
        Bitmap bitmap(40, 20);
        bitmap.flip();
        HIRect bounds = CGRectMake(5, 2, 30, 16);
        HIThemeTabDrawInfo info{
            1, style, kThemeTabNorth, kHIThemeTabSizeNormal, adornment, kHIThemeTabKindNormal,
            kHIThemeTabPositionMiddle};
        EXPECT_EQ(HIThemeDrawTab(&bounds, &info, bitmap.context, 0, nullptr), kHIThemeNoErr);
        EXPECT_EQ(drawnExtent(bitmap), (std::array<size_t, 4>{5, 2, 35, 18}));
        return std::array<CGTest::Pixel, 3>{bitmap.at(20, 10), bitmap.at(5, 10), bitmap.at(34, 10)};
    };
    auto active = drawn(kThemeTabFront, kThemeAdornmentNone);
    auto inactive = drawn(kThemeTabFrontInactive, kThemeAdornmentNone);
    EXPECT_NE(active[0], inactive[0]);
    EXPECT_NE(drawn(kThemeTabNonFrontInactive, kThemeAdornmentNone)[0], inactive[0]);
    auto both = drawn(kThemeTabNonFront, kHIThemeTabAdornmentLeadingSeparator |
                                             kHIThemeTabAdornmentTrailingSeparator);
    auto plain = drawn(kThemeTabNonFront, kThemeAdornmentNone);
    EXPECT_NE(both[1], plain[1]);
    EXPECT_NE(both[2], plain[2]);
    // The middle must match the plain tab, which shows that the separators change the edges and
    // not the tab's body.
    EXPECT_EQ(both[0], plain[0]);
}

TEST(HITheme, AnswersItsMetricsAndBrushesFromOneTable) {
    // No metric is negative here, so a call that reports success without writing its result cannot
    // pass.
    int32_t value = -1;
    EXPECT_EQ(GetThemeMetric(kThemeMetricScrollBarWidth, &value), kHIThemeNoErr);
    EXPECT_EQ(value, 15);
    EXPECT_EQ(GetThemeMetric(kThemeMetricLargeTabHeight, &value), kHIThemeNoErr);
    EXPECT_EQ(value, 23);
    // The controls' sizes: normal and small.
    for (auto [metric, size] : {std::pair{kThemeMetricPushButtonHeight, 21},
                                std::pair{kThemeMetricSmallPushButtonHeight, 18},
                                std::pair{kThemeMetricRadioButtonHeight, 18},
                                std::pair{kThemeMetricSmallCheckBoxHeight, 16},
                                std::pair{kThemeMetricLargeProgressBarThickness, 18}}) {
        EXPECT_EQ(GetThemeMetric(metric, &value), kHIThemeNoErr) << metric;
        EXPECT_EQ(value, size) << metric;
    }
    EXPECT_EQ(GetThemeMetric(99, &value), kHIThemeParamErr);
    // The 18 is left over from the last row of the loop above. Reordering that list or adding to
    // its end changes the number expected here.
    EXPECT_EQ(value, 18) << "left alone";

    CGColorRef colour = nullptr;
    EXPECT_EQ(HIThemeBrushCreateCGColor(kThemeBrushPrimaryHighlightColor, &colour), kHIThemeNoErr);
    ASSERT_NE(colour, nullptr);
    CGColorRelease(colour);
    // The variable still holds the released colour's pointer at this point. The null check that
    // follows shows that a refused brush clears its result, whereas a refused metric leaves its
    // result untouched.
    EXPECT_EQ(HIThemeBrushCreateCGColor(5, &colour), kHIThemeParamErr);
    EXPECT_EQ(colour, nullptr);
}

TEST(HITheme, SystemColoursOutsideTheTableAreTheTextColour) {
    // Components are rounded to whole steps of 255 so that colours compare as integers: 0.5 gives
    // 127.5, plus 0.5 is 128. They are read before the release because the array belongs to the
    // colour.
    auto rgbOf = [](int32_t index) {
        CGColorRef colour = CGColorCreateSystemColor(index);
        const CGFloat* c = CGColorGetComponents(colour);
        std::array<int, 3> rgb{int(c[0] * 255 + 0.5), int(c[1] * 255 + 0.5), int(c[2] * 255 + 0.5)};
        CGColorRelease(colour);
        return rgb;
    };
    std::array<int, 3> text = rgbOf(29);
    EXPECT_EQ(rgbOf(0), text);
    EXPECT_EQ(rgbOf(32), text);
    EXPECT_EQ(rgbOf(-1), text);
    EXPECT_EQ(rgbOf(28), (std::array<int, 3>{255, 255, 255}));  // text background
    // An index with a colour of its own; without this check a function that returned the text
    // colour for nearly everything would pass.
    EXPECT_NE(rgbOf(20), text);
}

}  // namespace
