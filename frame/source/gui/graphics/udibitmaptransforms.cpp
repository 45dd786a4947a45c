// UDIBitmap's transforms: quarter turns and mirrors, the box of the visible
// pixels, bilinear scaling with progressive halving, rotation by any angle
// and the tint. They work on the rows directly and neither mark the bitmap
// changed nor notify. Every operation checks the sizes and depths it relies
// on first, so no row is ever read or written beyond its end.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gui/graphics/udibitmap.h"

namespace Kestrovan {

// Reads the source row by row and lets place say where each pixel lands. This bitmap must already
// have the exact target size, which keeps the computed columns inside its rows.
template <class Place>
void UDIBitmap::copyPlaced(UBitmap* source, bool swapsSides, Place place) {
    if (!source || !pixels || depth != 32 || source->getDepth() != 32)
        return;
    // Sides are cut to 16 bits: 40000 becomes -25536 and ends the copy at the next test.
    const int32 w = int16(source->getWidth());
    const int32 h = int16(std::abs(source->getHeight()));
    if (w <= 0 || h <= 0)
        return;
    // A quarter turn exchanges the sides: a source 3 wide and 2 high needs a bitmap 2 wide and 3
    // high.
    const int32 wantW = swapsSides ? h : w, wantH = swapsSides ? w : h;
    if (size.h != wantW || size.v != wantH)
        return;
    for (int32 y = 0; y < h; y++) {
        const uint8* from = source->getRow(y);
        if (!from)
            continue;
        for (int32 x = 0; x < w; x++) {
            int32 row, column;
            place(x, y, w, h, row, column);
            if (uint8* to = getRow(row))
                std::memcpy(to + 4 * column, from + 4 * x, 4);
        }
    }
}

// Clockwise: in a source 3 wide and 2 high, the top left pixel (0, 0) goes to row 0, column 1, the
// top right corner.
void UDIBitmap::copyRotated90(UBitmap* source) {
    copyPlaced(source, true, [](int32 x, int32 y, int32, int32 h, int32& row, int32& column) {
        row = x;
        column = h - 1 - y;
    });
}

// Both axes are reversed: in a 3 x 2 source, pixel (0, 0) goes to row 1, column 2.
void UDIBitmap::copyRotated180(UBitmap* source) {
    copyPlaced(source, false, [](int32 x, int32 y, int32 w, int32 h, int32& row, int32& column) {
        row = h - 1 - y;
        column = w - 1 - x;
    });
}

// A quarter turn anticlockwise: the top left pixel of a 3 x 2 source goes to row 2, column 0, the
// bottom left corner.
void UDIBitmap::copyRotated270(UBitmap* source) {
    copyPlaced(source, true, [](int32 x, int32 y, int32 w, int32, int32& row, int32& column) {
        row = w - 1 - x;
        column = y;
    });
}

void UDIBitmap::copyFlippedVertically(UBitmap* source) {
    copyPlaced(source, false, [](int32 x, int32 y, int32, int32 h, int32& row, int32& column) {
        row = h - 1 - y;
        column = x;
    });
}

// Columns are reversed within their row: of three, column 0 goes to 2 and column 1 stays.
void UDIBitmap::copyFlippedHorizontally(UBitmap* source) {
    copyPlaced(source, false, [](int32 x, int32 y, int32 w, int32, int32& row, int32& column) {
        row = y;
        column = w - 1 - x;
    });
}

void UDIBitmap::flip(bool horizontally, bool vertically) {
    if (depth != 32 || !pixels)
        return;
    if (horizontally) {
        for (int32 y = 0; y < size.v; y++) {
            uint8* row = getRow(y);
            // Going only to the middle swaps each pair once; the full width would swap everything
            // back. With 5 pixels, 0 and 1 change places with 4 and 3, and 2 stays.
            for (int32 x = 0; x < size.h / 2; x++) {
                uint8 t[4];
                std::memcpy(t, row + 4 * x, 4);
                std::memcpy(row + 4 * x, row + 4 * (size.h - 1 - x), 4);
                std::memcpy(row + 4 * (size.h - 1 - x), t, 4);
            }
        }
    }
    if (vertically) {
        // Whole rows are exchanged, padding included, through one spare row. A middle row stays
        // where it is.
        const size_t bytes = size_t(getRowBytes());
        std::vector<uint8> temporary(bytes);
        for (int32 y = 0; y < size.v / 2; y++) {
            uint8 *top = getRow(y), *bottom = getRow(size.v - 1 - y);
            std::memcpy(temporary.data(), top, bytes);
            std::memcpy(top, bottom, bytes);
            std::memcpy(bottom, temporary.data(), bytes);
        }
    }
}

void UDIBitmap::getOpticalRect(URect& rect, float threshold) {
    // Written as a negated comparison so that a NaN threshold is turned away too.
    if (depth != 32 || !pixels || !(threshold > 0))
        return;
    // The threshold's integer, low 8 bits; one beyond the integers counts
    // as 0 (as its conversion gives on the platforms that have run it).
    const double quotient = 255.0 / double(threshold);
    // Threshold 2 gives 127.5 and so level 127; threshold 0.5 gives 510, whose low 8 bits are 254.
    const uint8 level = quotient < 2147483647.0 ? uint8(int32(quotient) & 0xFF) : 0;
    const int32 right = std::min(rect.right, size.h), bottom = std::min(rect.bottom, size.v);
    const int32 left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    // The start values lie beyond any pixel, so the first hit sets all four, and a maxX still at
    // -1 means that none was found.
    int32 minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    for (int32 y = top; y < bottom; y++) {
        const uint8* row = getRow(y);
        for (int32 x = left; x < right; x++) {
            if (row[4 * x] > level) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX >= 0)
        rect = URect(minX, minY, maxX + 1, maxY + 1);
}

// Works in three steps: it fixes the source region, narrows the destination on one axis to keep
// the aspect ratio, and then blends four source pixels for each destination pixel. Destination
// pixels outside the narrowed area are left untouched, which is why stretchFrom clears the alpha
// first.
void UDIBitmap::scaleFrom(UDIBitmap* source, URect* sourceRect) {
    if (!source || !pixels || !source->pixels || source->depth != depth)
        return;
    const int32 bytesPerPixel = depth == 24 ? 3 : depth == 32 ? 4 : 0;
    if (bytesPerPixel == 0)
        return;
    // The region, inclusive.
    int32 sL = 0, sT = 0, sR = source->size.h - 1, sB = source->size.v - 1;
    // Without an overlap the whole source remains the region.
    if (sourceRect) {
        // The intersection, computed in the caller's rectangle.
        URect inclusive(sL, sT, sR, sB);
        if (sourceRect->intersect(inclusive)) {
            sL = sourceRect->left;
            sT = sourceRect->top;
            sR = sourceRect->right;
            sB = sourceRect->bottom;
        }
    }
    int32 dL = 0, dT = 0, dR = size.h - 1, dB = size.v - 1;
    const int32 spanX = sR - sL, spanY = sB - sT;
    int32 dspanX = dR - dL, dspanY = dB - dT;
    // A region or a destination of one pixel across has no ratio.
    if (spanX <= 0 || spanY <= 0 || dspanX <= 0 || dspanY <= 0)
        return;
    // Source steps per destination step, measured from first to last pixel so that the ends
    // coincide: 3 pixels enlarged to 5 give 2 / 4 = 0.5.
    float rx = float(spanX) / float(dspanX), ry = float(spanY) / float(dspanY);
    float ox = 0, oy = 0;
    // When shrinking, full pixel counts are used and the samples moved to the middle of the pixels
    // they stand for: 8 to 4 gives a ratio of 2 and an offset of 0.5, so samples at 0.5, 2.5, 4.5
    // and 6.5.
    if (rx > 1) {
        rx = float(spanX + 1) / float(dspanX + 1);
        ox = (rx - 1) * 0.5f;
    }
    if (ry > 1) {
        ry = float(spanY + 1) / float(dspanY + 1);
        oy = (ry - 1) * 0.5f;
    }
    // The narrowed axis is centred. Its first pixel is the margin's ceiling
    // less a little for float noise: a margin of exactly 0 (a picture that
    // fits exactly, at 1:1 for one) starts at the first pixel, not the
    // second.
    if (rx < ry) {
        // The height sets the scale here. A 5 x 5 source in a 9 x 5 bitmap has ratios 0.5 and 1,
        // so narrowed is 4 and the picture takes columns 2 to 6. dR is computed before dL changes,
        // as it starts from the old dL.
        const float narrowed = float(spanX) / ry;
        dR = dL + int32(std::floor((float(dspanX) + narrowed) * 0.5f));
        dL = dL + int32(std::ceil((float(dspanX) - narrowed) * 0.5f - 0.0000001f));
        dspanX = dR - dL;
        if (dspanX <= 0)
            return;
        const float q =
            ry > 1 ? float(spanX + 1) / float(dspanX + 1) : float(spanX) / float(dspanX);
        // Rounded down to six decimals, 1 / 3 becoming 0.333333, so that the samples lean toward
        // the region's start rather than past its end.
        rx = std::floor(1000000.0f * q) / 1000000.0f;
    } else {
        // The width sets the scale, or both axes agree; at 1:1 the margin is 0 and every row is
        // used.
        const float narrowed = float(spanY) / rx;
        dB = dT + int32(std::floor((float(dspanY) + narrowed) * 0.5f));
        dT = dT + int32(std::ceil((float(dspanY) - narrowed) * 0.5f - 0.0000001f));
        dspanY = dB - dT;
        if (dspanY <= 0)
            return;
        const float q =
            rx > 1 ? float(spanY + 1) / float(dspanY + 1) : float(spanY) / float(dspanY);
        ry = std::floor(1000000.0f * q) / 1000000.0f;
    }
    // Last check that the centred area lies inside the bitmap, since the loops below do not test
    // columns.
    if (dL < 0 || dT < 0 || dR >= size.h || dB >= size.v)
        return;

    for (int32 j = 0; j <= dspanY; j++) {
        const float sy = float(j) * ry + oy;
        // The two rows around the sample: for sy 2.25 they are 2 and 3, weighted 0.75 and 0.25. A
        // whole sy gives the same row twice. At the region's edge both are held inside it.
        const int32 y0 = std::clamp(int32(std::floor(sy)), 0, spanY);
        const int32 y1 = std::min(std::max(int32(std::ceil(sy)), y0), spanY);
        const float fy = sy - std::floor(sy);
        const uint8* row0 = source->getRow(sT + y0);
        const uint8* row1 = source->getRow(sT + y1);
        uint8* to = getRow(dT + j);
        if (!row0 || !row1 || !to)
            continue;
        for (int32 i = 0; i <= dspanX; i++) {
            const float sx = float(i) * rx + ox;
            const int32 x0 = std::clamp(int32(std::floor(sx)), 0, spanX);
            const int32 x1 = std::min(std::max(int32(std::ceil(sx)), x0), spanX);
            const float fx = sx - std::floor(sx);
            const uint8* p00 = row0 + bytesPerPixel * (sL + x0);
            const uint8* p10 = row0 + bytesPerPixel * (sL + x1);
            const uint8* p01 = row1 + bytesPerPixel * (sL + x0);
            const uint8* p11 = row1 + bytesPerPixel * (sL + x1);
            uint8* out = to + bytesPerPixel * (dL + i);
            // Alpha is blended like the colours. That suits premultiplied pixels, where a
            // transparent neighbour adds no colour of its own.
            for (int32 k = 0; k < bytesPerPixel; k++) {
                const float value = (1 - fy) * ((1 - fx) * p00[k] + fx * p10[k]) +
                                    fy * ((1 - fx) * p01[k] + fx * p11[k]);
                out[k] = uint8(std::clamp(std::floor(value), 0.0f, 255.0f));
            }
        }
    }
}

// Scaling far down in one step would skip source pixels, because scaleFrom looks at only four for
// each result. The progressive way first makes half-size copies, calling itself on each, until one
// last step remains.
void UDIBitmap::stretchFrom(UDIBitmap* source, bool progressive, const URect* sourceRect) {
    if (!source)
        return;
    URect all(0, 0, source->size.h, source->size.v);
    URect region = sourceRect ? *sourceRect : all;
    if (size.h <= 1 || size.v <= 1 || region.getWidth() <= 1 || region.getHeight() <= 1)
        return;
    // Only tests that the region touches the source; the region itself is passed on uncut.
    URect overlap = region;
    if (!overlap.intersect(all))
        return;
    // Rounded up, so an odd side keeps its last pixel: 5 becomes 3.
    const int32 halfW = int32(std::ceil(region.getWidth() * 0.5));
    const int32 halfH = int32(std::ceil(region.getHeight() * 0.5));
    // From 800 x 600 to 100 x 100 the copies are 400 x 300, 200 x 150 and 100 x 75. The next half,
    // 50 x 38, is below this size on both sides, so the last copy is scaled in directly.
    if ((halfW < size.h && halfH < size.v) || !progressive) {
        setAlpha(0);
        // scaleFrom changes the rectangle it is given, so it gets a copy of the caller's.
        URect inPlace = region;
        scaleFrom(source, sourceRect ? &inPlace : nullptr);
        return;
    }
    auto* half = new UDIBitmap(Point(halfW, halfH), source->depth);
    URect inPlace = region;
    half->scaleFrom(source, sourceRect ? &inPlace : nullptr);
    // Ends one past the last pixel, as stretchFrom expects; scaleFrom's intersection trims it to
    // the inclusive edges.
    URect whole(0, 0, halfW, halfH);
    stretchFrom(half, true, &whole);
    half->dropReference();
}

// Goes through the destination pixels and looks up where each came from, so the turned picture has
// no holes. The angle must be finite, because the positions are converted to integers.
void UDIBitmap::rotateFrom(UDIBitmap* source, float angle) {
    if (!source || !pixels || !source->pixels || source->depth != depth || !std::isfinite(angle))
        return;
    // Depths of 1 and 4 bits give 0 here and are refused below, as their pixels are not whole
    // bytes.
    const int32 bytesPerPixel = depth / 8;
    if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4)
        return;
    const int32 cxD = size.h / 2, cyD = size.v / 2;
    const int32 cxS = source->size.h / 2, cyS = source->size.v / 2;
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    for (int32 y = 0; y < size.v; y++) {
        uint8* to = getRow(y);
        const float dy = float(y - cyD);
        for (int32 x = 0; x < size.h; x++) {
            const float dx = float(x - cxD);
            // Turns the offset from the centre back by the angle. At a quarter turn the point 5
            // above the centre reads the source 5 to the left of its centre, which is a clockwise
            // turn. The 0.5 makes the truncation round to the nearest pixel.
            const auto sx = int32(cosA * dx + sinA * dy + float(cxS) + 0.5f);
            const auto sy = int32(cosA * dy - sinA * dx + float(cyS) + 0.5f);
            if (sx < 0 || sy < 0 || sx >= source->size.h || sy >= source->size.v)
                continue;
            std::memcpy(to + bytesPerPixel * x, source->getRow(sy) + bytesPerPixel * sx,
                        size_t(bytesPerPixel));
        }
    }
}

namespace {

// The weights add up to 1, so a grey has its own level as luminance and white has 1.
constexpr double kWeights[3] = {0.349, 0.537, 0.114};

double luminance(const double (&c)[3]) {
    return kWeights[0] * c[0] + kWeights[1] * c[1] + kWeights[2] * c[2];
}

// The tint colour carried to the luminance: each channel times the ratio;
// channels that leave 0..1 are clamped and what they gained or lost is
// spread evenly, by weight, over the channels still free.
void tint(const double (&colour)[3], double ratio, double (&out)[3]) {
    bool clamped[3] = {false, false, false};
    for (int32 c = 0; c < 3; c++) out[c] = colour[c] * ratio;
    // Spreading the excess can push another channel over the limit, so it is repeated. Each round
    // clamps at least one more channel or returns, so three are enough for three channels.
    for (int32 round = 0; round < 3; round++) {
        double excess = 0;
        for (int32 c = 0; c < 3; c++) {
            if (clamped[c])
                continue;
            if (out[c] > 1 || out[c] < 0) {
                const double bounded = out[c] > 1 ? 1.0 : 0.0;
                // Excess is counted in luminance. Pure red has 0.349; for a level of 0.5 it is
                // multiplied by 1.433 and clamped to 1, which leaves 0.151. Divided by the free
                // weight 0.651, that adds 0.232 to green and blue, and the luminance is 0.5 again.
                excess += kWeights[c] * (out[c] - bounded);
                out[c] = bounded;
                clamped[c] = true;
            }
        }
        if (excess == 0)
            return;
        double freeWeight = 0;
        for (int32 c = 0; c < 3; c++)
            if (!clamped[c])
                freeWeight += kWeights[c];
        // All channels are at a limit, so nothing is left to take the rest, and the division below
        // would be by zero.
        if (freeWeight == 0)
            return;
        for (int32 c = 0; c < 3; c++)
            if (!clamped[c])
                out[c] += excess / freeWeight;
    }
    for (double& c : out) c = std::clamp(c, 0.0, 1.0);
}

}  // namespace

void UDIBitmap::colorize(const UColor& colour, int32 percent) {
    if (depth != 32 || !pixels)
        return;
    // Brings any percent, negative ones too, into 0 to 100: 100 stays 100, 101 becomes 0 and -1
    // becomes 100.
    const double a = double(((percent % 101) + 101) % 101) / 100.0;
    const double base[3] = {(colour.red >> 8) / 255.0, (colour.green >> 8) / 255.0,
                            (colour.blue >> 8) / 255.0};
    const double colourLuminance = luminance(base);
    for (int32 y = 0; y < size.v; y++) {
        uint8* p = getRow(y);
        for (int32 x = 0; x < size.h; x++, p += 4) {
            const double pixel[3] = {p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
            const double level = luminance(pixel);
            double tinted[3];
            if (colourLuminance <= 0) {
                // A black tint has no hue to carry: the pixel's grey.
                tinted[0] = tinted[1] = tinted[2] = level;
            } else {
                // The ratio gives the tint the pixel's own luminance, so light and dark parts of
                // the picture keep their places. Alpha is never written.
                tint(base, level / colourLuminance, tinted);
            }
            // Mixes old and tinted values and rounds down: a channel of 100 with a tinted value of
            // 0.5 at 50 percent gives 50 + 63.75, stored as 113.
            for (int32 c = 0; c < 3; c++)
                p[c + 1] = uint8(
                    std::clamp(std::floor((1 - a) * p[c + 1] + a * 255.0 * tinted[c]), 0.0, 255.0));
            if (p[3] == 0)
                p[3] = 1;
        }
    }
}

}  // namespace Kestrovan
