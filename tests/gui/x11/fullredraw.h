// The redraw check of the X11 tests: a window as the screen shows it after
// whatever changes, invalidations, exposures and resizes it went through must
// equal, pixel for pixel, the same window drawn anew as a whole. The picture
// on screen is taken, the whole window is then invalidated and drawn, and the
// second picture is compared with the first; both are kept in the build folder
// as "<name>_shown.png" and "<name>_full.png".
#pragma once

#include <cairo.h>

#include <cstdio>
#include <string>

#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "x11pixels.h"

namespace Kestrovan {

struct RedrawComparison {
    int differing = -1;  // -1: no picture could be taken
    int firstX = -1, firstY = -1;
    uint32_t shown = 0, full = 0;  // the colours at the first differing pixel
};

inline RedrawComparison compareWithFullRedraw(NSX11Backend& backend, NSWindow* window,
                                              const std::string& name) {
    RedrawComparison result;
    backend.sync();
    cairo_surface_t* shown = backend.screenshot(window);
    window->display();
    backend.sync();
    cairo_surface_t* full = backend.screenshot(window);
    if (shown && full &&
        cairo_image_surface_get_width(shown) == cairo_image_surface_get_width(full) &&
        cairo_image_surface_get_height(shown) == cairo_image_surface_get_height(full)) {
        result.differing = 0;
        for (int y = 0; y < cairo_image_surface_get_height(shown); y++)
            for (int x = 0; x < cairo_image_surface_get_width(shown); x++)
                if (pixelAt(shown, x, y) != pixelAt(full, x, y) && result.differing++ == 0) {
                    result.firstX = x;
                    result.firstY = y;
                    result.shown = pixelAt(shown, x, y);
                    result.full = pixelAt(full, x, y);
                }
    }
    std::string base = std::string(SCREENSHOT_FOLDER) + "/" + name;
    if (shown) {
        cairo_surface_write_to_png(shown, (base + "_shown.png").c_str());
        cairo_surface_destroy(shown);
    }
    if (full) {
        cairo_surface_write_to_png(full, (base + "_full.png").c_str());
        cairo_surface_destroy(full);
    }
    return result;
}

// For the failure message: where the first differing pixel lies and its two
// colours.
inline std::string describeDifference(const RedrawComparison& c) {
    char text[160];
    std::snprintf(text, sizeof text, "%d pixels differ; first at (%d, %d): shown %06x, full %06x",
                  c.differing, c.firstX, c.firstY, c.shown, c.full);
    return text;
}

}  // namespace Kestrovan
