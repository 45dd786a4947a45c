#include "appkit/nsimage.h"

#include "coregraphics/cgcolor.h"
#include "coregraphics/cgimage.h"

NSImage::NSImage(CGImageRef image, NSSize size) : picture(CGImageRetain(image)), imageSize(size) {
    if ((imageSize.width <= 0 || imageSize.height <= 0) && picture)
        imageSize = {static_cast<CGFloat>(CGImageGetWidth(picture)),
                     static_cast<CGFloat>(CGImageGetHeight(picture))};
}

NSImage::~NSImage() {
    if (picture)
        CGImageRelease(picture);
}

void NSImage::drawInRect(CGContextRef context, NSRect rect, double opacity) const {
    if (!context || !picture)
        return;
    CGContextSaveGState(context);
    CGContextSetAlpha(context, opacity);
    CGContextDrawImage(context, rect, picture);
    CGContextRestoreGState(context);
}

NSImage* NSImage::transparentImage(NSSize size) {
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
    auto* image = new NSImage(picture, size);
    if (picture)
        CGImageRelease(picture);
    return image;
}
