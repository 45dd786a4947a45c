// Pixels of a 32-bit bitmap as the tests read and write them: alpha, red,
// green and blue, one byte each, in the order the bitmap keeps them; a
// gradient bitmap, and where its pixels land when a drawing uses it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"

namespace KestrovanTest {

using Pixel = std::array<uint8, 4>;  // alpha, red, green, blue

constexpr Pixel kWhitePixel{255, 255, 255, 255}, kBlackPixel{255, 0, 0, 0},
    kRedPixel{255, 255, 0, 0};

inline Pixel pixelAt(Kestrovan::UBitmap& bitmap, int32 h, int32 v) {
    const uint8* p = bitmap.getRow(v) + h * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Writes the bytes only; the bitmap is not told that it changed.
inline void setPixel(Kestrovan::UBitmap& bitmap, int32 h, int32 v, Pixel value) {
    std::copy(value.begin(), value.end(), bitmap.getRow(v) + h * 4);
}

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

}  // namespace KestrovanTest
