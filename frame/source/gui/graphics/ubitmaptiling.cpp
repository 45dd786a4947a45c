#include "gui/graphics/ubitmaptiling.h"

#include <algorithm>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udrawdevice.h"

namespace Kestrovan {

namespace {

// Repeats a piece of the bitmap over an area from its top-left corner.
struct Tiler {
    UDrawDevice* device;
    UBitmap* bitmap;
    const URect& update;
    int16 mode;

    void operator()(const URect& piece, const URect& area) const {
        int32 pw = piece.getWidth(), ph = piece.getHeight();
        if (pw <= 0 || ph <= 0 || area.isEmpty())
            return;
        for (int32 y = area.top; y < area.bottom; y += ph) {
            int32 h = std::min(ph, area.bottom - y);
            if (y + h <= update.top || y >= update.bottom)
                continue;
            for (int32 x = area.left; x < area.right; x += pw) {
                int32 w = std::min(pw, area.right - x);
                if (x + w <= update.left || x >= update.right)
                    continue;
                device->drawBitmapRect(bitmap,
                                       URect(piece.left, piece.top, piece.left + w, piece.top + h),
                                       URect(x, y, x + w, y + h), mode);
            }
        }
    }
};

}  // namespace

void drawBitmapRepeatedH(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                         const URect& update, int16 mode) {
    if (!device || !bitmap)
        return;
    Tiler{device, bitmap, update, mode}(URect(0, 0, bitmap->getWidth(), bounds.getHeight()),
                                        bounds);
}

void drawBitmapRepeatedV(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                         const URect& update, int16 mode) {
    if (!device || !bitmap)
        return;
    Tiler{device, bitmap, update, mode}(URect(0, 0, bounds.getWidth(), bitmap->getHeight()),
                                        bounds);
}

void drawBitmapRepeatedHV(UDrawDevice* device, UBitmap* bitmap, const URect& bounds,
                          const URect& update, int16 mode) {
    if (!device || !bitmap)
        return;
    Tiler{device, bitmap, update, mode}(URect(0, 0, bitmap->getWidth(), bitmap->getHeight()),
                                        bounds);
}

void drawBitmapTiled(UDrawDevice* device, UBitmap* bitmap, const URect& bounds, const URect& update,
                     const URect& margins, bool middle, int16 mode) {
    if (!device || !bitmap)
        return;
    int32 bw = bitmap->getWidth(), bh = bitmap->getHeight();
    int32 l = margins.left, t = margins.top, r = margins.right, b = margins.bottom;
    // The columns and rows of the bitmap and of the bounds.
    int32 sx[4] = {0, l, bw - r, bw}, sy[4] = {0, t, bh - b, bh};
    int32 dx[4] = {bounds.left, bounds.left + l, bounds.right - r, bounds.right};
    int32 dy[4] = {bounds.top, bounds.top + t, bounds.bottom - b, bounds.bottom};
    Tiler tiler{device, bitmap, update, mode};
    for (int32 row = 0; row < 3; row++)
        for (int32 column = 0; column < 3; column++) {
            if (row == 1 && column == 1 && !middle)
                continue;
            tiler(URect(sx[column], sy[row], sx[column + 1], sy[row + 1]),
                  URect(dx[column], dy[row], dx[column + 1], dy[row + 1]));
        }
}

}  // namespace Kestrovan
