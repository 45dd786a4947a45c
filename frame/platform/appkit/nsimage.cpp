/*
 * Wraps a retained CGImage with a size in points, and reads it out as pixels or draws it into a
 * context. Pixels are obtained by drawing the picture into a temporary bitmap of the wanted size,
 * so scaling and conversion of the source format are left to Core Graphics.
 */
#include "appkit/nsimage.h"

#include <algorithm>

#include "coregraphics/cgcolor.h"
#include "coregraphics/cgimage.h"

NSImage::NSImage(CGImageRef image, NSSize size) : picture(CGImageRetain(image)), imageSize(size) {
    // If either side is empty, both are replaced by the picture's pixel size; without a picture
    // the size stays as given.
    if ((imageSize.width <= 0 || imageSize.height <= 0) && picture)
        imageSize = {static_cast<CGFloat>(CGImageGetWidth(picture)),
                     static_cast<CGFloat>(CGImageGetHeight(picture))};
}

NSImage::~NSImage() {
    if (picture)
        CGImageRelease(picture);
}

std::vector<uint32_t> NSImage::argbPixels(int& width, int& height, bool premultiplied) const {
    // One missing side is enough to drop both, so a request for 32 by 0 gives the picture's own
    // size and not a scaled one.
    const bool ownSize = width <= 0 || height <= 0;
    const int w = !picture ? 0 : ownSize ? int(CGImageGetWidth(picture)) : width;
    const int h = !picture ? 0 : ownSize ? int(CGImageGetHeight(picture)) : height;
    // Cleared before the first early return, so an empty result comes with 0 by 0.
    width = height = 0;
    if (w <= 0 || h <= 0)
        return {};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, size_t(w), size_t(h), 8, size_t(w) * 4,
                                                 space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    if (!context)
        return {};
    CGContextDrawImage(context, CGRectMake(0, 0, w, h), picture);
    const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    const size_t stride = CGBitmapContextGetBytesPerRow(context);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // A, R, G, B in memory order, the colour multiplied by the alpha.
            const uint8_t* p = bytes + size_t(y) * stride + size_t(x) * 4;
            const uint32_t a = p[0];
            auto plain = [a, premultiplied](uint8_t c) {
                if (premultiplied)
                    return uint32_t(c);
                // Divides the alpha back out, rounding to nearest: with alpha 128 a stored 64
                // becomes (64 * 255 + 64) / 128 = 128. Alpha 0 gives 0 and avoids a division by
                // zero, and the minimum keeps the result within one byte.
                return a ? std::min(255u, (uint32_t(c) * 255 + a / 2) / a) : 0u;
            };
            pixels[size_t(y) * size_t(w) + size_t(x)] =
                a << 24 | plain(p[1]) << 16 | plain(p[2]) << 8 | plain(p[3]);
        }
    CGContextRelease(context);
    width = w;
    height = h;
    return pixels;
}

void NSImage::drawInRect(CGContextRef context, NSRect rect, double opacity) const {
    if (!context || !picture)
        return;
    // The saved state keeps the opacity from affecting whatever the caller draws next.
    CGContextSaveGState(context);
    CGContextSetAlpha(context, opacity);
    CGContextDrawImage(context, rect, picture);
    CGContextRestoreGState(context);
}

NSImage* NSImage::transparentImage(NSSize size) {
    // A side of 0 or less becomes one pixel. The image built below then takes its size from the
    // picture, so 0 by 20 ends up as 1 by 20.
    size_t w = size.width > 0 ? size_t(size.width) : 1,
           h = size.height > 0 ? size_t(size.height) : 1;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(nullptr, w, h, 8, w * 4, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    CGImageRef picture = nullptr;
    if (context) {
        CGContextClearRect(context, CGRectMake(0, 0, CGFloat(w), CGFloat(h)));
        picture = CGBitmapContextCreateImage(context);
        CGContextRelease(context);
    }
    // The image holds its own reference on the picture, so the one from the create call is
    // released. The image is not autoreleased: the caller owns it.
    auto* image = new NSImage(picture, size);
    if (picture)
        CGImageRelease(picture);
    return image;
}
