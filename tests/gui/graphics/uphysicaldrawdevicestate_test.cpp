// The drawing device applies pen, brush, shadow and clip lazily, comparing
// with what it last applied: whatever was drawn before, in whichever order,
// the same call must draw the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "support/bitmappixels.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

constexpr int32 kCellWidth = 32, kCellHeight = 24;

// One primitive with the pen, brush or shadow it needs, drawn into the cell
// whose top-left corner is o.
struct Shape {
    const char* name;
    void (*draw)(UPhysicalDrawDevice& device, const Point& o);
};

UPen penOf(int32 antialias, int16 dotted = 0, int32 width = 1) {
    UPen pen(int32(0));
    pen.antialias = antialias;
    pen.dotted = dotted;
    pen.width = width;
    return pen;
}

UBrush brushOf(int32 antialias) {
    UBrush brush(int32(12));
    brush.antialias = antialias;
    return brush;
}

void drawLine(UPhysicalDrawDevice& device, const Point& o, const UPen& pen) {
    device.setPen(pen);
    device.moveTo(UPoint(o.h + 2, o.v + 10));
    device.lineTo(UPoint(o.h + 26, o.v + 10));
}

const Shape kShapes[] = {
    {"dotted", [](UPhysicalDrawDevice& d, const Point& o) { drawLine(d, o, penOf(0, 1)); }},
    {"dotted antialiased",
     [](UPhysicalDrawDevice& d, const Point& o) { drawLine(d, o, penOf(1, 1)); }},
    {"thick aliased line",
     [](UPhysicalDrawDevice& d, const Point& o) { drawLine(d, o, penOf(0, 0, 3)); }},
    {"antialiased round rect",
     [](UPhysicalDrawDevice& d, const Point& o) {
         d.setBrush(brushOf(1));
         d.fillRoundRect(URect(o.h + 2, o.v + 2, o.h + 28, o.v + 22), 8);
     }},
    {"aliased round rect",
     [](UPhysicalDrawDevice& d, const Point& o) {
         d.setBrush(brushOf(0));
         d.fillRoundRect(URect(o.h + 2, o.v + 2, o.h + 28, o.v + 22), 8);
     }},
    {"antialiased ellipse",
     [](UPhysicalDrawDevice& d, const Point& o) {
         d.setPen(penOf(1, 0, 2));
         d.frameEllipse(URect(o.h + 2, o.v + 2, o.h + 28, o.v + 22), 0, float(2 * M_PI));
     }},
    {"shadowed rect",
     [](UPhysicalDrawDevice& d, const Point& o) {
         UShadow shadow(Point(2, 2));
         d.setShadow(&shadow);
         d.setBrush(brushOf(0));
         d.paintRect(URect(o.h + 4, o.v + 4, o.h + 20, o.v + 16));
         d.setShadow(nullptr);
     }},
    {"erased rect",
     [](UPhysicalDrawDevice& d, const Point& o) {
         d.setBrush(brushOf(1));
         d.eraseRect(URect(o.h + 4, o.v + 4, o.h + 24, o.v + 18));
     }},
};
constexpr int32 kShapeCount = int32(std::size(kShapes));

// How each shape is drawn: as it comes, inside a drawing port's bracket, or
// after the clip was set to its cell (which re-applies the clip each time).
enum class Framing { kPlain, kBracketed, kClipped };

// A white row of cells and an offscreen device drawing into it.
class Cells {
public:
    Cells() : bitmap(Point(kCellWidth * kShapeCount, kCellHeight), 32) {
        bitmap.fill(UColor(int32(1)));
        device = new UOffscreen(&bitmap);
    }
    ~Cells() { device->dropReference(); }
    Cells(const Cells&) = delete;
    Cells& operator=(const Cells&) = delete;

    void draw(int32 shape, int32 cell, Framing framing) {
        Point o(cell * kCellWidth, 0);
        if (framing == Framing::kBracketed)
            device->saveState();
        if (framing == Framing::kClipped)
            device->setClipRect(URect(o.h, 0, o.h + kCellWidth, kCellHeight));
        kShapes[shape].draw(*device, o);
        if (framing == Framing::kBracketed)
            device->restoreState();
    }
    // The pixels of a cell, row by row.
    std::vector<Pixel> cell(int32 index) {
        CGContextSynchronize(device->getContext());
        std::vector<Pixel> pixels;
        for (int32 v = 0; v < kCellHeight; v++)
            for (int32 h = 0; h < kCellWidth; h++) {
                const uint8* p = bitmap.getRow(v) + (index * kCellWidth + h) * 4;
                pixels.push_back({p[0], p[1], p[2], p[3]});
            }
        return pixels;
    }

    UDIBitmap bitmap;
    UOffscreen* device;
};

Pixel at(const std::vector<Pixel>& cell, int32 h, int32 v) {
    return cell[size_t(v * kCellWidth + h)];
}

bool pure(const Pixel& p) {
    return p == kWhitePixel || p == kBlackPixel || p == kRedPixel;
}

// Each shape alone on a fresh device.
std::vector<std::vector<Pixel>> drawnAlone() {
    std::vector<std::vector<Pixel>> alone;
    for (int32 shape = 0; shape < kShapeCount; shape++) {
        Cells cells;
        cells.draw(shape, 0, Framing::kPlain);
        alone.push_back(cells.cell(0));
    }
    return alone;
}

// What each shape draws on its own: the dots of a dotted pen, and the
// antialiased shapes' soft edges against the aliased shapes' hard ones.
TEST(DrawingState, EachShapeDrawsWhatItsPenOrBrushSaysWithAliasedDotsShiftedOnPurpose) {
    auto alone = drawnAlone();

    // Aliased dots are shifted half a pixel too, so that each one marks its pixel.
    const auto& dotted = alone[0];
    for (int32 h = 2; h < 26; h++)
        EXPECT_EQ(at(dotted, h, 10), h % 2 == 0 ? kBlackPixel : kWhitePixel) << "dotted, h " << h;
    for (int32 v : {9, 11})
        for (int32 h = 0; h < kCellWidth; h++)
            EXPECT_EQ(at(dotted, h, v), kWhitePixel) << h << ", " << v;

    const auto& softDots = alone[1];
    for (int32 h = 2; h < 26; h += 2) {
        EXPECT_NE(at(softDots, h, 10), kWhitePixel) << "antialiased dot at " << h;
        EXPECT_NE(at(softDots, h, 10), kBlackPixel) << "antialiased dot at " << h;
    }

    const auto& thick = alone[2];
    for (int32 v : {9, 10, 11}) EXPECT_EQ(at(thick, 14, v), kBlackPixel) << v;
    EXPECT_TRUE(std::all_of(thick.begin(), thick.end(), pure));

    const auto& soft = alone[3];
    const auto& hard = alone[4];
    EXPECT_EQ(at(soft, 15, 12), kRedPixel);
    EXPECT_EQ(at(hard, 15, 12), kRedPixel);
    EXPECT_EQ(at(hard, 2, 2), kWhitePixel);  // the corner is cut
    EXPECT_TRUE(std::all_of(hard.begin(), hard.end(), pure));
    EXPECT_FALSE(std::all_of(soft.begin(), soft.end(), pure));

    const auto& ellipse = alone[5];
    EXPECT_FALSE(std::all_of(ellipse.begin(), ellipse.end(), pure));

    const auto& shadowed = alone[6];
    EXPECT_EQ(at(shadowed, 10, 10), kRedPixel);
    EXPECT_NE(at(shadowed, 21, 17), kWhitePixel);  // the shadow, right and down

    const auto& erased = alone[7];
    EXPECT_EQ(at(erased, 10, 10), kRedPixel);
    EXPECT_TRUE(std::all_of(erased.begin(), erased.end(), pure));  // never antialiased
}

// Every sequence of three shapes (repeats included), each in its own cell,
// plain, bracketed as the drawing ports bracket their views, and with the
// clip re-applied for each: every cell holds what its shape draws alone.
TEST(DrawingState, EveryOrderDrawsTheSamePixels) {
    auto alone = drawnAlone();
    const std::pair<Framing, const char*> framings[] = {{Framing::kPlain, "plain"},
                                                        {Framing::kBracketed, "bracketed"},
                                                        {Framing::kClipped, "clipped"}};
    for (auto [framing, framingName] : framings) {
        int32 failures = 0;
        for (int32 first = 0; first < kShapeCount; first++)
            for (int32 second = 0; second < kShapeCount; second++)
                for (int32 third = 0; third < kShapeCount && failures < 5; third++) {
                    const int32 order[3] = {first, second, third};
                    Cells cells;
                    for (int32 i = 0; i < 3; i++) cells.draw(order[i], i, framing);
                    for (int32 i = 0; i < 3; i++) {
                        if (cells.cell(i) == alone[size_t(order[i])])
                            continue;
                        failures++;
                        ADD_FAILURE()
                            << framingName << ": \"" << kShapes[order[i]].name
                            << "\" differs from its pixels alone after \"" << kShapes[first].name
                            << "\", \"" << kShapes[second].name << "\", \"" << kShapes[third].name
                            << "\" (position " << i + 1 << ")";
                    }
                }
    }
}

// A drawing port's bracket brings the context's state back, and the record
// of what was applied with it: antialiasing turned on inside the bracket is
// off again after it, and the clip is the one of the matching bracket, also
// when brackets nest.
TEST(DrawingState, BracketsBringTheRecordBackWithTheContext) {
    auto alone = drawnAlone();
    Cells cells;
    UOffscreen& device = *cells.device;
    cells.draw(2, 0, Framing::kPlain);  // antialiasing off
    device.saveState();
    cells.draw(3, 1, Framing::kPlain);  // on
    device.restoreState();              // off again
    cells.draw(3, 2, Framing::kPlain);  // on once more
    EXPECT_EQ(cells.cell(2), alone[3]);

    const URect outer(3 * kCellWidth, 0, 4 * kCellWidth, kCellHeight);
    const URect inner(4 * kCellWidth, 0, 5 * kCellWidth, kCellHeight);
    const URect innermost(5 * kCellWidth, 0, 6 * kCellWidth, kCellHeight);
    device.setBrush(brushOf(0));
    device.setClipRect(outer);
    device.paintRect(URect(outer.left, 0, outer.left + 1, 1));
    device.saveState();
    device.setClipRect(inner);
    device.paintRect(URect(inner.left, 0, inner.left + 1, 1));
    device.saveState();
    device.setClipRect(innermost);
    device.paintRect(URect(innermost.left, 0, innermost.left + 1, 1));
    device.restoreState();
    device.restoreState();  // the context's clip is the outer one again
    device.setClipRect(inner);
    device.paintRect(URect(outer.left, 10, innermost.right, 12));
    auto outerCell = cells.cell(3), innerCell = cells.cell(4), innermostCell = cells.cell(5);
    EXPECT_EQ(at(outerCell, 10, 10), kWhitePixel);
    EXPECT_EQ(at(innerCell, 10, 10), kRedPixel);
    EXPECT_EQ(at(innermostCell, 10, 10), kWhitePixel);
}

}  // namespace
