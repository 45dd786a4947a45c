// The pixel reads of the X11 tests on their screenshots (Cairo image
// surfaces of 24 or 32 bits): a pixel as 0xRRGGBB, nearness of two colours
// channel by channel, and darkness.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace Kestrovan {

inline uint32_t pixelAt(cairo_surface_t* image, int x, int y) {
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

}  // namespace Kestrovan
