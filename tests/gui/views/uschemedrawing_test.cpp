// The scheme's standard elements: what each draws through the port, written
// down by a recording port, and where the theme's elements land on a
// window's pixels.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "appkit/nsoffscreenbackend.h"
#include "gui/standinwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/recordingdrawport.h"

namespace Kestrovan {
namespace {

using KestrovanTest::RecordingDrawPort;
using Lines = std::vector<std::string>;

std::string colour(const UColor& c) {
    return RecordingDrawPort::colourText(c);
}

// Expected lines are built from the face the scheme really holds, so they stay right when the
// platform resolves a face to another one.
std::string family(const UFont& font) {
    return RecordingDrawPort::utf8(font.getName());
}

// The port is declared after the view because its initialiser uses it, and members are built in
// the order of their declaration. The view is counted, so the destructor drops its reference
// instead of deleting it.
class SchemeDrawing : public ::testing::Test {
protected:
    SchemeDrawing() {
        scheme.initColors();
        scheme.initFonts();
    }
    ~SchemeDrawing() override { view->dropReference(); }
    // The line the port writes when a scheme pen of width 1 is set; brush() does the same for
    // fills.
    std::string pen(int32 index) { return "pen " + colour(scheme.getColor(index)) + " w1"; }
    std::string brush(int32 index) { return "brush " + colour(scheme.getColor(index)); }

    UScheme scheme;
    UView* view = new UView(URect(0, 0, 300, 200), "elements");
    RecordingDrawPort port{view};
};

TEST_F(SchemeDrawing, ElementCodesOfThePortDrawWithItsPenAndBrush) {
    URect r(5, 6, 50, 30);
    EXPECT_EQ(scheme.drawElement(port, r, -3, nullptr), 1);
    EXPECT_EQ(scheme.drawElement(port, r, -2, nullptr), 1);
    EXPECT_EQ(scheme.drawElement(port, r, -1, nullptr), 1);
    // take() hands over the lines written so far and empties the record, so each check sees only
    // what was drawn since the last one. The parentheses keep the commas of the list from
    // splitting the macro's arguments.
    EXPECT_EQ(port.take(), (Lines{"frame 5,6,50,30", "round 5,6,50,30 15", "paint 5,6,50,30"}));
    // The theme's elements draw on the device only; unknown codes draw
    // nothing and still answer 1.
    for (int32 code : {-4, 0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(scheme.drawElement(port, r, code, nullptr), 1) << code;
    EXPECT_EQ(port.take(), Lines{});
}

// The plate of a titled group box is the title's rectangle widened by the
// margin and 4 pixels higher, moved right by the margin and the box's left.
// Its colour is the theme's dialog background in a dialog window, else the
// view's background brightened.
TEST_F(SchemeDrawing, ATitledGroupBoxDrawsItsTitleOnAShadowedPlate) {
    // A view without a parent has the background of the application's
    // scheme.
    UScheme application;
    // Slot 17 is the one a view without a parent takes its background from, so this colour,
    // brightened, is the plate expected when there is no window.
    application.getBrush(17).color = UColor(uint32(0x336699));
    UScheme* savedMain = UScheme::mainScheme;
    UScheme::mainScheme = &application;
    UColor brightened(uint32(0x336699));
    // adjustBrightness() changes the colour in place, which is why ownBack is copied before it is
    // brightened.
    brightened.adjustBrightness(1.5);
    UColor ownBack(uint32(0x204060));
    UColor ownBrightened = ownBack;
    ownBrightened.adjustBrightness(1.5);
    std::string font = "font " + family(scheme.getFont(1)) + " 11 #000000";
    struct Case {
        const char* what;
        uint32 windowStyle;  // no window when 0
        bool ownBackground;
        UColor plate;
    } cases[] = {
        {"no window", 0, false, brightened},
        {"a window with its own background", UWindow::kPanelStyle, true, ownBrightened},
        {"a dialog window", UWindow::kDialogStyle, true, UColor(uint32(0xE8E8E8))},
    };
    // The dialog case gives its window a background too, so its plate of 0xE8E8E8 shows that the
    // theme's colour goes before the window's own.
    for (const Case& c : cases) {
        auto* window =
            c.windowStyle ? new UWindow(URect(0, 0, 300, 200), "", c.windowStyle) : nullptr;
        auto* boxView = new UView(URect(0, 0, 300, 200), "box");
        if (window) {
            if (c.ownBackground)
                window->setBackgroundColor(UBrush(ownBack));
            window->addView(boxView);
        }
        RecordingDrawPort boxPort(boxView);
        // The plate's left edge is the margin of 8 plus the box's left of 10, so 18. Its top is 0
        // whatever the box's top, here 20. The shadow is switched off before the text, so only the
        // plate casts one.
        scheme.drawElement(boxPort, URect(10, 20, 210, 120), 2, u"Title");
        EXPECT_EQ(boxPort.take(), (Lines{font, "shadow 2,2", "brush " + colour(c.plate) + " a0.9",
                                         "paint 18,0,56,18", "shadow none",
                                         "text Title 18,0,56,18 align 0 inset 4"}))
            << c.what;
        // Code 3 leaves out the 4 extra pixels: its plate ends at 14 where that of code 2 ends at
        // 18.
        scheme.drawElement(boxPort, URect(10, 20, 210, 120), 3, u"Title");
        EXPECT_EQ(boxPort.take(), (Lines{font, "shadow 2,2", "brush " + colour(c.plate) + " a0.9",
                                         "paint 18,0,56,14", "shadow none",
                                         "text Title 18,0,56,14 align 0 inset 4"}))
            << c.what;
        // A window owns the view added to it, so dropping the window is enough; without one the
        // view has to be dropped itself.
        if (window)
            window->dropReference();
        else
            boxView->dropReference();
    }
    UScheme::mainScheme = savedMain;
    // Without a title there is neither plate nor text, and the box itself is drawn by the theme on
    // the device, which this port does not record.
    scheme.drawGroupBox(port, URect(10, 20, 210, 120), nullptr);
    scheme.drawGroupBoxOffset(port, URect(10, 20, 210, 120), nullptr);
    EXPECT_EQ(port.take(), Lines{});
}

TEST_F(SchemeDrawing, ProgressBarsFillTheirShareAndPaintTheRestAsADataField) {
    UBrush fill(UColor(uint32(0x00FF00)));
    UFont font(0, u"DejaVu Sans", 9);
    std::string windowBack = brush(17), dataBack = brush(12), green = "brush #00FF00";
    struct Case {
        URect rect;
        double fraction;
        Lines drawn;
    } cases[] = {
        {URect(0, 0, 100, 10), -1, {windowBack, "paint 0,0,100,10"}},
        {URect(0, 0, 100, 10), 0, {dataBack, "paint 0,0,100,10", green, "paint 0,0,0,10"}},
        {URect(0, 0, 100, 10), 0.3, {dataBack, "paint 30,0,100,10", green, "paint 0,0,30,10"}},
        {URect(0, 0, 100, 10), 1, {dataBack, "paint 100,0,100,10", green, "paint 0,0,100,10"}},
        // The share is of the right edge: a bar not at 0 is whole at 1.
        {URect(20, 0, 120, 10), 1, {dataBack, "paint 120,0,120,10", green, "paint 20,0,120,10"}},
    };
    // A negative fraction paints the whole bar in the window's background. Otherwise the bar is
    // split: 0.3 of a right edge of 100 puts the split at 30, the rest is painted first and the
    // fill after it. At 0 and at 1 one of the two is an empty rectangle that is still painted.
    for (const Case& c : cases) {
        scheme.fillProgressBar(port, c.rect, 0, nullptr, fill, font, c.fraction);
        EXPECT_EQ(port.take(), c.drawn) << c.fraction;
    }
    // The text comes last, over both parts, and is centred on the whole bar, not on the filled
    // share.
    scheme.fillProgressBar(port, URect(0, 0, 100, 10), 0, u"half", fill, font, 0.5);
    EXPECT_EQ(port.take(),
              (Lines{dataBack, "paint 50,0,100,10", green, "paint 0,0,50,10",
                     "font DejaVu Sans 9 #000000", "text half 0,0,100,10 align 0 inset 0"}));
    // A negative fraction drops the text as well, so not even its font is set.
    scheme.fillProgressBar(port, URect(0, 0, 100, 10), 0, u"none", fill, font, -1);
    EXPECT_EQ(port.take(), (Lines{windowBack, "paint 0,0,100,10"}));

    // The scheme's own bar: the data font in the data field's colour, blue.
    scheme.drawProgressBar(port, URect(0, 0, 100, 10), 0, nullptr, 0.3);
    std::string dataFont =
        "font " + family(scheme.getFont(4)) + " 11 " + colour(scheme.getColor(13));
    EXPECT_EQ(port.take(), (Lines{dataFont, dataBack, "paint 30,0,100,10",
                                  "brush " + colour(UColor(int32(18))), "paint 0,0,30,10"}));
}

TEST_F(SchemeDrawing, CrossesAndCheckBoxCellsKeepToAnEvenSquare) {
    UColor red(uint32(0xFF0000));
    // The arms span the shorter side cut to an even number, and half of the spare length goes
    // before them: in 10 by 7 they span 6 and start at (10 - 7) / 2 = 1. In 5 by 9 they span 4 and
    // start at 2 from the top.
    scheme.drawCross(port, URect(0, 0, 10, 7), red);
    EXPECT_EQ(port.take(),
              (Lines{"pen #FF0000 w2 aa", "move 1,0", "line 7,6", "move 7,0", "line 1,6"}));
    scheme.drawCross(port, URect(0, 0, 5, 9), red);
    EXPECT_EQ(port.take(),
              (Lines{"pen #FF0000 w2 aa", "move 0,2", "line 4,6", "move 4,2", "line 0,6"}));

    UColor frame(uint32(0x000000)), fillColour(uint32(0xFFFFFF)), mark(uint32(0x404040));
    // A box of 12 in a cell of 20 starts at (20 - 12) / 2 = 4 and ends at 16. It is painted before
    // it is framed, so the fill cannot cover the outline.
    Lines box{"pen #000000 w1", "brush #FFFFFF", "paint 4,4,16,16", "frame 4,4,16,16"};
    scheme.drawCheckBoxCell(port, URect(0, 0, 20, 20), 0, frame, fillColour, mark, 12);
    EXPECT_EQ(port.take(), box);
    // State 1 adds a cross that keeps 3 pixels off the box on each side, so it runs from 7 to 13.
    scheme.drawCheckBoxCell(port, URect(0, 0, 20, 20), 1, frame, fillColour, mark, 12);
    Lines crossed = box;
    for (const char* line :
         {"pen #404040 w2 aa", "move 7,7", "line 13,13", "move 13,7", "line 7,13"})
        crossed.push_back(line);
    EXPECT_EQ(port.take(), crossed);
    // State 2 draws the same cross in a mark colour brightened by 1.5, and state 3 draws the empty
    // box just as state 0 does.
    scheme.drawCheckBoxCell(port, URect(0, 0, 20, 20), 2, frame, fillColour, mark, 12);
    UColor lighter(mark);
    lighter.adjustBrightness(1.5);
    // The first four lines are the box, so index 4 is the pen of the cross.
    crossed[4] = "pen " + colour(lighter) + " w2 aa";
    EXPECT_EQ(port.take(), crossed);
    scheme.drawCheckBoxCell(port, URect(0, 0, 20, 20), 3, frame, fillColour, mark, 12);
    EXPECT_EQ(port.take(), box);
}

TEST_F(SchemeDrawing, ColumnHeadersAreRaisedEdgesWithTheTitleInsetAtTheLeft) {
    scheme.drawColumnHeaderFrame(port, URect(0, 0, 50, 16));
    scheme.drawColumnHeaderTitle(port, URect(0, 0, 50, 16), u"Name");
    // Right and bottom edges are exclusive, so the last pixel of a width of 50 is 49. The first
    // line stops at 48 because column 49 belongs to the second one, and the two pens never meet on
    // a pixel.
    EXPECT_EQ(port.take(),
              (Lines{pen(7), "move 0,15", "line 0,0", "line 48,0", pen(8), "move 1,15",
                     "line 49,15", "line 49,0", "text Name 0,0,50,16 align 1 inset 5"}));
    // Passing false swaps the two pens and keeps the path, which turns the raised edge into a
    // sunken one.
    scheme.drawEdgeFrame(port, URect(0, 0, 50, 16), false);
    EXPECT_EQ(port.take(), (Lines{pen(8), "move 0,15", "line 0,0", "line 48,0", pen(7), "move 1,15",
                                  "line 49,15", "line 49,0"}));
}

TEST_F(SchemeDrawing, SeparatorBarsAndButtonFramesUseTheirSchemeColours) {
    // The bar is filled first, or the fill would cover its lines. The right line runs from 38 to
    // 1, one pixel short of the left one at each end.
    scheme.drawSeparatorBar(port, URect(0, 0, 8, 40), true);
    EXPECT_EQ(port.take(), (Lines{brush(17), "paint 0,0,8,40", pen(16), "move 0,0", "line 0,39",
                                  pen(15), "move 7,38", "line 7,1"}));
    // This frame's outer lines run on the rectangle's own right and bottom edges, 30 and 20, where
    // the edge frame above stays one pixel inside.
    scheme.drawButtonFrame(port, URect(0, 0, 30, 20), true);
    EXPECT_EQ(port.take(), (Lines{pen(3), "move 0,19", "line 0,0", "line 30,0", pen(4), "move 0,20",
                                  "line 30,20", "line 30,0"}));
}

// --- On a window's pixels ---------------------------------------------------------

constexpr uint32_t kOpaqueWhite = 0xffffffffu;

class SchemeDrawingOnAWindow : public ::testing::Test {
protected:
    // The backend is set before the window attaches. The second view starts at 10,20, so an
    // element that ignored its view's position would land in the wrong place.
    void SetUp() override {
        NSSetWindowBackend(&backend);
        window.setNativeObject(&native);
        window.attachHeadless();
        whole = new UView(URect(0, 0, 200, 100), "whole");
        moved = new UView(URect(10, 20, 190, 90), "moved");
        window.addView(whole);
        window.addView(moved);
        scheme.initColors();
        scheme.initFonts();
    }
    // The backend is a member of this fixture and is about to be destroyed, so the library must
    // not keep pointing at it.
    void TearDown() override { NSSetWindowBackend(nullptr); }

    // Paints the whole window white, since drawnExtent() takes what is not white for drawn.
    void clear() {
        UDrawPort port(whole);
        port.resetBrush(1);
        port.paintRect(URect(0, 0, 200, 100));
    }
    // The smallest rectangle of the pixels that are not white (left, top,
    // right, bottom); all zero when there are none.
    std::array<int, 4> drawnExtent() {
        // Starts inside out, with left and top at the far edges, so the first drawn pixel sets all
        // four values. Right and bottom get one added to make them exclusive, as in URect.
        std::array<int, 4> extent{200, 100, 0, 0};
        for (int v = 0; v < 100; v++)
            for (int h = 0; h < 200; h++)
                if (native.window->pixelAt(h, v) != kOpaqueWhite) {
                    extent = {std::min(extent[0], h), std::min(extent[1], v),
                              std::max(extent[2], h + 1), std::max(extent[3], v + 1)};
                }
        // A drawn pixel makes the right edge at least 1, so 0 there means none was found.
        return extent[2] ? extent : std::array<int, 4>{0, 0, 0, 0};
    }
    std::vector<uint32_t> pixels() {
        std::vector<uint32_t> all;
        for (int v = 0; v < 100; v++)
            for (int h = 0; h < 200; h++) all.push_back(native.window->pixelAt(h, v));
        return all;
    }

    // Members are destroyed in reverse order, so the pool, declared first, outlives the window and
    // the backend.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, 200, 100)};
    UWindow window{URect(0, 0, 200, 100)};
    UView* whole = nullptr;
    UView* moved = nullptr;
    UScheme scheme;
};

TEST_F(SchemeDrawingOnAWindow, ThemeElementsLandOnTheirRectanglesInDeviceCoordinates) {
    // The rectangle is 10,10,110,40 throughout. The frame keeps 2 pixels inside it and so gives
    // 12,12,108,38; in the moved view 10 and 20 are added, giving 22,32,118,58. The separator
    // draws one visible row in the middle, at 24.
    struct Case {
        const char* what;
        int32 code;
        bool inMovedView;
        std::array<int, 4> extent;
    } cases[] = {
        {"frame, identity", 0, false, {12, 12, 108, 38}},
        {"frame, moved view", 0, true, {22, 32, 118, 58}},
        {"text field frame", 7, false, {12, 12, 108, 38}},
        {"group box without title", 2, false, {10, 10, 110, 40}},
        {"offset group box", 3, false, {11, 11, 110, 40}},
        {"button face", 4, true, {20, 30, 120, 60}},
        {"tab pane", 12, false, {10, 10, 110, 40}},
        {"front tab", 13, false, {10, 10, 110, 40}},
        // The groove's light line is white, as the window is.
        {"separator", 17, false, {10, 24, 110, 25}},
        {"nothing", 18, false, {0, 0, 0, 0}},
        {"nothing", -4, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        clear();
        {
            UDrawPort port(c.inMovedView ? moved : whole);
            scheme.drawElement(port, URect(10, 10, 110, 40), c.code, nullptr);
        }
        EXPECT_EQ(drawnExtent(), c.extent) << c.what;
    }
}

TEST_F(SchemeDrawingOnAWindow, CodeSixIsThePressedButtonAndOffFacesDiffer) {
    // Takes a picture of the whole window for one code on a fresh white ground, so two codes can
    // be compared pixel by pixel.
    auto drawn = [this](int32 code) {
        clear();
        {
            UDrawPort port(whole);
            scheme.drawElement(port, URect(10, 10, 60, 30), code, nullptr);
        }
        return pixels();
    };
    std::vector<uint32_t> pressed = drawn(5);
    EXPECT_EQ(drawn(6), pressed);
    // Keeps the equalities from passing on nothing: if no code drew at all, the pictures would all
    // be equal and this check would fail.
    EXPECT_NE(drawn(4), pressed);
    EXPECT_EQ(drawn(9), drawn(4));
    EXPECT_EQ(drawn(10), pressed);
}

TEST_F(SchemeDrawingOnAWindow, ADisclosureTrianglePointsRightOrDown) {
    // Black for both colours, so whatever part a pixel belongs to, it differs from the white
    // ground.
    UColor black(int32(0));
    clear();
    {
        UDrawPort port(whole);
        scheme.drawDisclosureTriangle(port, URect(10, 10, 22, 22), false, black, black);
    }
    // Pointing right: the tip at the right, the left edge tall.
    EXPECT_NE(native.window->pixelAt(13, 12), kOpaqueWhite);
    EXPECT_NE(native.window->pixelAt(20, 15), kOpaqueWhite);
    // This corner of the rectangle has to stay white, which tells a triangle from a filled square.
    EXPECT_EQ(native.window->pixelAt(20, 11), kOpaqueWhite);
    clear();
    {
        UDrawPort port(whole);
        scheme.drawDisclosureTriangle(port, URect(10, 10, 22, 22), true, black, black);
    }
    // Pointing down: the top edge wide, the tip at the bottom.
    EXPECT_NE(native.window->pixelAt(12, 13), kOpaqueWhite);
    // The same three probes with the axes exchanged: the corner that must stay white is now at the
    // bottom left.
    EXPECT_NE(native.window->pixelAt(16, 20), kOpaqueWhite);
    EXPECT_EQ(native.window->pixelAt(12, 20), kOpaqueWhite);
}

}  // namespace
}  // namespace Kestrovan
