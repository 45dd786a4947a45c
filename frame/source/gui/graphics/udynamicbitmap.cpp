#include "gui/graphics/udynamicbitmap.h"

#include <algorithm>

#include "gui/graphics/ubitmaptiling.h"
#include "gui/graphics/udrawdevice.h"

namespace Kestrovan {

UDynamicBitmap::UDynamicBitmap(UBitmap* source, int32 flags, const URect& centre)
    : UDelegatedBitmap(source),
      centre(centre),
      flags(flags),
      repeatHorizontally((flags & kRepeatHorizontally) != 0),
      repeatVertically((flags & kRepeatVertically) != 0) {
    if (source)
        size = UPoint(source->getWidth(), source->getHeight());
}

CmObject* UDynamicBitmap::clone() const {
    return new UDynamicBitmap(source, flags, centre);
}

namespace {

struct NineParts {
    UBitmap* source;
    UDrawDevice* device;
    const URect& s;
    int16 mode;

    // The piece's part inside the source rectangle; false when none is left.
    bool cut(URect& piece) const {
        piece.intersect(s);
        return piece.getWidth() > 0 && piece.getHeight() > 0;
    }
    // At natural size with its top-left where the uncut piece's would be.
    void natural(URect piece, int32 x, int32 y) const {
        const int32 left = piece.left, top = piece.top;
        if (!cut(piece))
            return;
        x += piece.left - left, y += piece.top - top;
        source->draw(device, piece, URect(x, y, x + piece.getWidth(), y + piece.getHeight()), mode);
    }
    void stretched(URect piece, const URect& to) const {
        if (cut(piece) && to.getWidth() > 0 && to.getHeight() > 0)
            device->drawBitmapRect(source, piece, to, mode);
    }
    // Tiles of the piece's width from x1, cut at x2, each stretched or at
    // natural height from y1 to y2.
    void acrossTiles(URect piece, int32 x1, int32 x2, int32 y1, int32 y2, bool stretch) const {
        if (!cut(piece))
            return;
        const int32 tileWidth = piece.getWidth();
        for (int32 x = x1; x < x2; x += tileWidth) {
            const int32 w = std::min(tileWidth, x2 - x);
            URect tile(piece.left, piece.top, piece.left + w, piece.bottom);
            if (stretch)
                stretched(tile, URect(x, y1, x + w, y2));
            else
                source->draw(device, tile, URect(x, y1, x + w, y1 + tile.getHeight()), mode);
        }
    }
    void downTiles(URect piece, int32 y1, int32 y2, int32 x1, int32 x2, bool stretch) const {
        if (!cut(piece))
            return;
        const int32 tileHeight = piece.getHeight();
        for (int32 y = y1; y < y2; y += tileHeight) {
            const int32 h = std::min(tileHeight, y2 - y);
            URect tile(piece.left, piece.top, piece.right, piece.top + h);
            if (stretch)
                stretched(tile, URect(x1, y, x2, y + h));
            else
                source->draw(device, tile, URect(x1, y, x1 + tile.getWidth(), y + h), mode);
        }
    }
};

}  // namespace

void UDynamicBitmap::draw(UDrawDevice* device, const URect& s, const URect& d, int16 mode) {
    if (!device || !source)
        return;
    const int32 w = size.h, h = size.v;
    const int32 l = centre.left, t = centre.top, r = centre.right, b = centre.bottom;
    const int32 x1 = d.left + std::max(l, s.left), x2 = d.right - (w - std::min(r, s.right));
    const int32 y1 = d.top + std::max(t, s.top), y2 = d.bottom - (h - std::min(b, s.bottom));
    const int32 m = d.getHeight() - t - (h - b);
    NineParts parts{source, device, s, mode};

    if (s.top <= t) {
        // Too low for the top and bottom rows: the top row loses the
        // shortfall.
        const int32 rows = m < 0 ? t + m : t;
        parts.natural(URect(0, 0, l, rows), d.left, d.top);
        if (repeatHorizontally)
            parts.acrossTiles(URect(l, 0, r, rows), x1, x2, d.top, d.top + rows, false);
        else
            parts.stretched(URect(l, 0, r, rows), URect(x1, d.top, x2, d.top + rows));
        parts.natural(URect(r, 0, w, rows), x2, d.top);
    }
    if (s.top <= b && t <= s.bottom && m > 0) {
        const URect left(0, t, l, b), middle(l, t, r, b), right(r, t, w, b);
        if (repeatVertically) {
            parts.downTiles(left, y1, y2, d.left, x1, false);
            parts.downTiles(right, y1, y2, x2, d.right, false);
        } else {
            parts.stretched(left, URect(d.left, y1, x1, y2));
            parts.stretched(right, URect(x2, y1, d.right, y2));
        }
        if (repeatHorizontally && repeatVertically) {
            URect tile(middle);
            if (parts.cut(tile))
                for (int32 x = x1; x < x2; x += tile.getWidth()) {
                    const int32 cw = std::min(tile.getWidth(), x2 - x);
                    drawBitmapColumnTiled(device, source,
                                          URect(tile.left, tile.top, tile.left + cw, tile.bottom),
                                          URect(x, y1, x + cw, y2), 0, mode, false);
                }
        } else if (repeatHorizontally)
            parts.acrossTiles(middle, x1, x2, y1, y2, true);
        else if (repeatVertically)
            parts.downTiles(middle, y1, y2, x1, x2, true);
        else
            parts.stretched(middle, URect(x1, y1, x2, y2));
    }
    if (b <= s.bottom) {
        parts.natural(URect(0, b, l, h), d.left, y2);
        if (repeatHorizontally)
            parts.acrossTiles(URect(l, b, r, h), x1, x2, y2, d.bottom, false);
        else
            parts.stretched(URect(l, b, r, h), URect(x1, y2, x2, d.bottom));
        parts.natural(URect(r, b, w, h), x2, y2);
    }
}

}  // namespace Kestrovan
