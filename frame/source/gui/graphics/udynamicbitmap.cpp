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
        if (cut(piece))
            stretchedTile(piece, to);
    }
    // A tile (already cut where it has to be) stretched into the rectangle.
    void stretchedTile(const URect& tile, const URect& to) const {
        if (to.getWidth() > 0 && to.getHeight() > 0)
            device->drawBitmapRect(source, tile, to, mode);
    }
    // Steps through [from, to) in tiles of the piece [start, end) along one
    // axis, keeping the pattern where it would be if the source rectangle
    // began at the piece: when the source rectangle's start sStart lies
    // inside the piece, the first tile begins at its offset into the piece
    // (modulo the piece's size). Calls tile (source start, length,
    // destination start) for each tile; the last one is cut at to.
    template <class F>
    static void repeat(int32 start, int32 end, int32 sStart, int32 from, int32 to, F tile) {
        const int32 size = end - start;
        if (size <= 0 || from >= to)
            return;
        int32 at = from;
        if (sStart > start) {
            const int32 phase = (sStart - start) % size;
            if (phase) {
                tile(start + phase, std::min(size - phase, to - at), at);
                at += size - phase;
            }
        }
        for (; at < to; at += size) tile(start, std::min(size, to - at), at);
    }
    // The piece repeated across from x1 to x2, each tile stretched from y1
    // to y2 or at natural height from y1.
    void acrossTiles(URect piece, int32 x1, int32 x2, int32 y1, int32 y2, bool stretch) const {
        URect rows(piece);
        if (!cut(rows))
            return;
        repeat(piece.left, piece.right, s.left, x1, x2, [&](int32 from, int32 length, int32 x) {
            const URect tile(from, rows.top, from + length, rows.bottom);
            if (stretch)
                stretchedTile(tile, URect(x, y1, x + length, y2));
            else
                source->draw(device, tile, URect(x, y1, x + length, y1 + tile.getHeight()), mode);
        });
    }
    void downTiles(URect piece, int32 y1, int32 y2, int32 x1, int32 x2, bool stretch) const {
        URect columns(piece);
        if (!cut(columns))
            return;
        repeat(piece.top, piece.bottom, s.top, y1, y2, [&](int32 from, int32 length, int32 y) {
            const URect tile(columns.left, from, columns.right, from + length);
            if (stretch)
                stretchedTile(tile, URect(x1, y, x2, y + length));
            else
                source->draw(device, tile, URect(x1, y, x1 + tile.getWidth(), y + length), mode);
        });
    }
    // The piece repeated both ways: columns across, each filled with
    // unstretched tiles down, both in the pattern's phase.
    void gridTiles(URect piece, int32 x1, int32 x2, int32 y1, int32 y2) const {
        URect inside(piece);
        if (!cut(inside))
            return;
        const int32 phase = s.top > piece.top ? s.top - piece.top : 0;
        repeat(piece.left, piece.right, s.left, x1, x2, [&](int32 from, int32 length, int32 x) {
            drawBitmapColumnTiled(device, source,
                                  URect(from, piece.top, from + length, piece.bottom),
                                  URect(x, y1, x + length, y2), phase, mode, false);
        });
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
        if (repeatHorizontally && repeatVertically)
            parts.gridTiles(middle, x1, x2, y1, y2);
        else if (repeatHorizontally)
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
