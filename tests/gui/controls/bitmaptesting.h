// Generated bitmaps for the skinned controls and where their pixels land:
// a gradient whose pixel (x, y) has red x and green y, drawn through a
// control's own drawing onto an offscreen bitmap, read back as "x,y" of
// the source pixel at each place ("-" where nothing landed).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "support/recordingdrawport.h"

namespace KestrovanTest {

// A w x h bitmap with red x and green y (blue as given, to tell bitmaps
// apart).
inline Kestrovan::UBitmap* gradientBitmap(int w, int h, uint8 blue = 0) {
    auto* bitmap = new Kestrovan::UBitmap(Kestrovan::Point(w, h));
    EXPECT_EQ(w, bitmap->getWidth());  // makes the pixels
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8* p = bitmap->getRow(y) + x * 4;
            p[0] = 255, p[1] = uint8(x), p[2] = uint8(y), p[3] = blue;
        }
    bitmap->setChanged();
    return bitmap;
}

// Draws onto a w x h offscreen and answers the source pixels at the places
// ("x,y", with "/b" added when the blue is not 0).
template <class F>
std::string landedPixels(int w, int h, const std::vector<Kestrovan::Point>& at, F draw) {
    Kestrovan::UDIBitmap target(Kestrovan::Point(w, h), 32);
    {
        Kestrovan::UOffscreen offscreen(&target);
        draw(static_cast<Kestrovan::UDrawDevice&>(offscreen));
    }
    std::string out;
    for (Kestrovan::Point p : at) {
        const uint8* px = target.getRow(p.v) + p.h * 4;
        if (!px[0])
            out += "-";
        else {
            out += std::to_string(px[1]) + "," + std::to_string(px[2]);
            if (px[3])
                out += "/" + std::to_string(px[3]);
        }
        out += " ";
    }
    return out;
}

// Writes down the bitmap pieces as "src l,t,r,b -> l,t,r,b m<mode>".
class BitmapPiecePort : public RecordingDrawPort {
public:
    using RecordingDrawPort::RecordingDrawPort;
    void drawBitmapRect(Kestrovan::UBitmap*, const URect& src, const URect& dst,
                        int16 mode) override {
        lines.push_back("src " + rectText(src) + " -> " + rectText(dst) + " m" +
                        std::to_string(mode));
    }
};

}  // namespace KestrovanTest
