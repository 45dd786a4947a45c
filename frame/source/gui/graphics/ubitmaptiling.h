// Drawing one bitmap repeatedly over a rectangle: a three-part horizontal
// strip, a tiled border with or without a tiled centre, plain repetition
// down, across or both, and a column of repeated tiles. Pieces that do not
// touch the clip are left out; every piece is one drawBitmapRect of the
// device. A tile size of 0 or less (a bitmap no larger than its margins)
// draws nothing.
#pragma once

#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UBitmap;
class UDrawDevice;

// Repeats the tile Q of the bitmap down the column C, the first tile moved
// up by the phase (modulo the tile's height); tiles are Q's width, or C's
// when stretched; the last one is cut at C.bottom. Each tile goes through
// the bitmap's draw.
void drawBitmapColumnTiled(UDrawDevice* device, UBitmap* bitmap, const URect& tile,
                           const URect& column, int32 phase, int16 mode, bool stretch);
// The strip of the bitmap's full height at D's top: the left cap
// (margins.left wide), the middle repeated up to D.right - margins.right
// with the last tile cut, the right cap after it.
void drawBitmapTiled(UDrawDevice* device, UBitmap* bitmap, const URect& bounds, const URect& clip,
                     const URect& margins, int16 mode = 3);
// The four corners and the four edges (repeated) of the nine parts cut by
// the margins (left, top, right and bottom widths); the centre is left out.
void drawBitmapTiledBorder(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                           const URect& clip, const URect& margins, int16 mode = 3);
// The border and the centre repeated in both directions.
void drawBitmapTiledMargins(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                            const URect& clip, const URect& margins, int16 mode = 3);
// Copies of the whole bitmap down D (each as wide as D), across D (each as
// high as D), or both; the last row or column is cut.
void drawBitmapRepeatedVertically(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                                  const URect& clip, int16 mode = 4);
void drawBitmapRepeatedHorizontally(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                                    const URect& clip, int16 mode = 4);
void drawBitmapRepeated(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                        const URect& clip, int16 mode = 4);

// The older names of the image views.
inline void drawBitmapRepeatedH(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                                const URect& update, int16 mode) {
    drawBitmapRepeatedHorizontally(device, bitmap, bounds, update, mode);
}
inline void drawBitmapRepeatedV(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                                const URect& update, int16 mode) {
    drawBitmapRepeatedVertically(device, bitmap, bounds, update, mode);
}
inline void drawBitmapRepeatedHV(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                                 const URect& update, int16 mode) {
    drawBitmapRepeated(device, bitmap, bounds, update, mode);
}
inline void drawBitmapTiled(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                            const URect& update, const URect& margins, bool middle, int16 mode) {
    if (middle)
        drawBitmapTiledMargins(device, bitmap, bounds, update, margins, mode);
    else
        drawBitmapTiledBorder(device, bitmap, bounds, update, margins, mode);
}
inline void drawBitmapTiledMargin(UDrawDevice* device, const URect& bounds, const URect& update,
                                  UBitmap* bitmap, const URect& margins, int16 mode) {
    drawBitmapTiledMargins(device, bitmap, bounds, update, margins, mode);
}
inline void drawBitmapTiledBorder(UDrawDevice* device, const URect& bounds, const URect& update,
                                  UBitmap* bitmap, const URect& margins, int16 mode) {
    drawBitmapTiledBorder(device, bitmap, bounds, update, margins, mode);
}

}  // namespace Kestrovan
