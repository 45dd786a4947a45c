// A screenshot of part of the X screen as the user sees it (the overlay
// windows above a window included), as a 24-bit Cairo image surface; null
// when the server gives no image.
#pragma once

#include <cairo.h>

#include <cstdint>

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Kestrovan {

inline cairo_surface_t* grabScreen(Display* display, int x, int y, int width, int height) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return nullptr;
    auto channel = [](unsigned long value, unsigned long mask) -> uint32_t {
        if (!mask)
            return 0;
        int shift = __builtin_ctzl(mask);
        return uint32_t(((value & mask) >> shift) * 255 / (mask >> shift));
    };
    cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    for (int row = 0; row < height; row++) {
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(row) * size_t(stride));
        for (int column = 0; column < width; column++) {
            unsigned long value = XGetPixel(image, column, row);
            out[column] = 0xff000000u | channel(value, image->red_mask) << 16 |
                          channel(value, image->green_mask) << 8 | channel(value, image->blue_mask);
        }
    }
    XDestroyImage(image);
    cairo_surface_mark_dirty(shot);
    return shot;
}

}  // namespace Kestrovan
