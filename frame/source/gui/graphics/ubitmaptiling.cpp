#include "gui/graphics/ubitmaptiling.h"

#include <algorithm>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udrawdevice.h"

namespace Kestrovan {

namespace {

// Overlap where touching counts.
bool touches(const URect& r, const URect& clip) {
    return r.left <= clip.right && r.right >= clip.left && r.top <= clip.bottom &&
           r.bottom >= clip.top;
}

// Steps through [start, end) in tiles of the size, the last one cut: calls
// draw (tile start, tile length) for each and answers where the tiles end
// (start when there is none). A size of 0 or less gives no tiles.
template <class F>
int32 repeat(int32 start, int32 end, int32 size, F draw) {
    if (size <= 0)
        return start;
    int32 at = start;
    for (; at + size <= end; at += size) draw(at, size);
    if (at < end) {
        draw(at, end - at);
        at = end;
    }
    return at;
}

struct Border {
    UDrawDevice* device;
    UBitmap* bitmap;
    const URect& d;
    const URect& clip;
    int32 w, h, ml, mt, mr, mb;
    int16 mode;

    void piece(const URect& source, const URect& destination) const {
        if (destination.getWidth() > 0 && destination.getHeight() > 0 && touches(destination, clip))
            device->drawBitmapRect(bitmap, source, destination, mode);
    }
    // A band of source rows [sy, sy + rows) at destination y: corner, edge
    // tiles, corner.
    void row(int32 sy, int32 rows, int32 y) const {
        piece(URect(0, sy, ml, sy + rows), URect(d.left, y, d.left + ml, y + rows));
        const int32 mw = w - ml - mr;
        int32 after = repeat(d.left + ml, d.right - mr, mw, [&](int32 x, int32 length) {
            piece(URect(ml, sy, ml + length, sy + rows), URect(x, y, x + length, y + rows));
        });
        piece(URect(w - mr, sy, w, sy + rows), URect(after, y, after + mr, y + rows));
    }
    void draw(bool centre) const {
        const int32 mw = w - ml - mr, mh = h - mt - mb;
        if (mw <= 0 || mh <= 0)
            return;
        const int32 dw = d.getWidth(), dh = d.getHeight();
        if (touches(URect(0, 0, dw, mt), clip))
            row(0, mt, d.top);
        if (touches(URect(0, mt, dw, dh - mb), clip)) {
            repeat(d.top + mt, d.bottom - mb, mh, [&](int32 y, int32 length) {
                piece(URect(0, mt, ml, mt + length), URect(d.left, y, d.left + ml, y + length));
                if (centre)
                    repeat(d.left + ml, d.right - mr, mw, [&](int32 x, int32 width) {
                        piece(URect(ml, mt, ml + width, mt + length),
                              URect(x, y, x + width, y + length));
                    });
            });
            repeat(d.top + mt, d.bottom - mb, mh, [&](int32 y, int32 length) {
                piece(URect(w - mr, mt, w, mt + length),
                      URect(d.right - mr, y, d.right, y + length));
            });
        }
        if (touches(URect(0, dh - mb, dw, dh), clip))
            row(h - mb, mb, d.bottom - mb);
    }
};

}  // namespace

void drawBitmapColumnTiled(UDrawDevice* device, UBitmap* bitmap, const URect& tile,
                           const URect& column, int32 phase, int16 mode, bool stretch) {
    const int32 th = tile.getHeight(), tw = tile.getWidth();
    if (!device || !bitmap || th <= 0 || tw <= 0)
        return;
    const int32 left = column.left, right = stretch ? column.right : column.left + tw;
    int32 y = column.top;
    if (phase != 0) {
        phase = ((phase % th) + th) % th;
        if (phase != 0) {
            const int32 length = std::min(th - phase, column.bottom - y);
            if (length > 0)
                bitmap->draw(
                    device,
                    URect(tile.left, tile.top + phase, tile.right, tile.top + phase + length),
                    URect(left, y, right, y + length), mode);
            y += th - phase;
        }
    }
    if (y >= column.bottom)
        return;
    repeat(y, column.bottom, th, [&](int32 at, int32 length) {
        bitmap->draw(device, URect(tile.left, tile.top, tile.right, tile.top + length),
                     URect(left, at, right, at + length), mode);
    });
}

void drawBitmapTiled(UDrawDevice* device, UBitmap* bitmap, const URect& d, const URect& clip,
                     const URect& margins, int16 mode) {
    if (!device || !bitmap)
        return;
    const int32 w = bitmap->getWidth(), h = bitmap->getHeight();
    const int32 ml = margins.left, mr = margins.right, m = w - ml - mr;
    if (m <= 0)
        return;
    Border strip{device, bitmap, d, clip, w, h, ml, 0, mr, 0, mode};
    strip.row(0, h, d.top);
}

void drawBitmapTiledBorder(UDrawDevice* device, UBitmap* bitmap, const URect& d, const URect& clip,
                           const URect& m, int16 mode) {
    if (!device || !bitmap)
        return;
    Border{device, bitmap,  d,        clip, bitmap->getWidth(), bitmap->getHeight(), m.left,
           m.top,  m.right, m.bottom, mode}
        .draw(false);
}

void drawBitmapTiledMargins(UDrawDevice* device, UBitmap* bitmap, const URect& d, const URect& clip,
                            const URect& m, int16 mode) {
    if (!device || !bitmap)
        return;
    Border{device, bitmap,  d,        clip, bitmap->getWidth(), bitmap->getHeight(), m.left,
           m.top,  m.right, m.bottom, mode}
        .draw(true);
}

void drawBitmapRepeatedVertically(UDrawDevice* device, UBitmap* bitmap, const URect& d,
                                  const URect& clip, int16 mode) {
    if (!device || !bitmap)
        return;
    const int32 h = bitmap->getHeight(), dw = d.getWidth();
    if (h <= 0)
        return;
    int32 y = d.top;
    for (; y + h <= d.bottom; y += h)
        if (y < clip.bottom && y + h > clip.top)
            device->drawBitmapRect(bitmap, URect(0, 0, dw, h), URect(d.left, y, d.right, y + h),
                                   mode);
    if (y < d.bottom && y <= clip.bottom)
        device->drawBitmapRect(bitmap, URect(0, 0, dw, d.bottom - y),
                               URect(d.left, y, d.right, d.bottom), mode);
}

void drawBitmapRepeatedHorizontally(UDrawDevice* device, UBitmap* bitmap, const URect& d,
                                    const URect& clip, int16 mode) {
    if (!device || !bitmap)
        return;
    const int32 w = bitmap->getWidth(), dh = d.getHeight();
    if (w <= 0)
        return;
    int32 x = d.left;
    for (; x + w <= d.right; x += w)
        if (x < clip.right && x + w > clip.left)
            device->drawBitmapRect(bitmap, URect(0, 0, w, dh), URect(x, d.top, x + w, d.bottom),
                                   mode);
    if (x < d.right && x <= clip.right)
        device->drawBitmapRect(bitmap, URect(0, 0, d.right - x, dh),
                               URect(x, d.top, d.right, d.bottom), mode);
}

void drawBitmapRepeated(UDrawDevice* device, UBitmap* bitmap, const URect& d, const URect& clip,
                        int16 mode) {
    if (!device || !bitmap)
        return;
    const int32 h = bitmap->getHeight();
    if (h <= 0)
        return;
    repeat(d.top, d.bottom, h, [&](int32 y, int32 length) {
        if (y < clip.bottom && y + length > clip.top)
            drawBitmapRepeatedHorizontally(device, bitmap, URect(d.left, y, d.right, y + length),
                                           clip, mode);
    });
}

}  // namespace Kestrovan
