// The pixel reads of the X11 tests on their screenshots (Cairo image
// surfaces of 24 or 32 bits): a pixel as 0xRRGGBB, nearness of two colours
// channel by channel, and darkness.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace Kestrovan {

// A picture that could not be read, or a point outside it, fails the test
// and gives a value no colour has.
inline uint32_t pixelAt(cairo_surface_t* image, int x, int y) {
    constexpr uint32_t kNoPixel = 0x1000000u;
    if (!image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        !cairo_image_surface_get_data(image)) {
        ADD_FAILURE() << "no picture to read (" << x << ", " << y << ") of";
        return kNoPixel;
    }
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(image) ||
        y >= cairo_image_surface_get_height(image)) {
        ADD_FAILURE() << "(" << x << ", " << y << ") lies outside the picture";
        return kNoPixel;
    }
    cairo_surface_flush(image);
    const unsigned char* row = cairo_image_surface_get_data(image) +
                               size_t(y) * size_t(cairo_image_surface_get_stride(image));
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffffu;
}

// Every channel within the tolerance.
inline bool near(uint32_t a, uint32_t b, int tolerance = 2) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)) > tolerance)
            return false;
    return true;
}

// Every channel below the middle.
inline bool dark(uint32_t rgb) {
    return (rgb >> 16 & 0xff) < 0x80 && (rgb >> 8 & 0xff) < 0x80 && (rgb & 0xff) < 0x80;
}

// The colours the list-like views draw with: the background, the selection
// and the grid lines.
constexpr uint32_t kBack = 0xffffff;
constexpr uint32_t kSelected = 0x3060c0;
constexpr uint32_t kLine = 0x909090;

// Three colours far apart, for panes that must be told apart on screen.
constexpr uint32_t kPaneColours[] = {0xd03030, 0x30a030, 0x3030d0};

// The full colours, for pictures made of them.
namespace Rgb {
constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kYellow = 0xffff00,
                   kMagenta = 0xff00ff, kCyan = 0x00ffff, kOrange = 0xff8000;
}  // namespace Rgb

}  // namespace Kestrovan
