// Drawing one bitmap repeatedly over a rectangle: repeated side by side,
// one above the other or both, and the nine-part tiling in which the corners
// keep their size and the edges (and the middle) are repeated. Every piece
// has the size of its part of the bitmap; the last of a row or column is
// cut; pieces wholly outside the update rectangle are skipped.
#pragma once

#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UBitmap;
class UDrawDevice;

// Copies of the bitmap's full width from the bounds' left edge, each (0, 0,
// bitmap width, bounds height) of it.
void drawBitmapRepeatedH(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                         const URect& update, int16 mode);
// The same along the vertical axis with copies of the bitmap's full height.
void drawBitmapRepeatedV(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                         const URect& update, int16 mode);
// Rows of the bitmap's height from the bounds' top, each repeated
// horizontally; the last row is cut.
void drawBitmapRepeatedHV(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                          const URect& update, int16 mode);
// The nine parts by the margins (left column width, top row height, right
// column width, bottom row height): corners at the bounds' corners, edges
// repeated along the sides and, with the middle, the middle repeated over
// the middle.
void drawBitmapTiled(UDrawDevice* device, UBitmap* bitmap, const URect& bounds, const URect& update,
                     const URect& margins, bool middle, int16 mode);
// drawBitmapTiled with the middle, and without it.
inline void drawBitmapTiledMargin(UDrawDevice* device, const URect& bounds, const URect& update,
                                  UBitmap* bitmap, const URect& margins, int16 mode) {
    drawBitmapTiled(device, bitmap, bounds, update, margins, true, mode);
}
inline void drawBitmapTiledBorder(UDrawDevice* device, const URect& bounds, const URect& update,
                                  UBitmap* bitmap, const URect& margins, int16 mode) {
    drawBitmapTiled(device, bitmap, bounds, update, margins, false, mode);
}

}  // namespace Kestrovan
