#include "appkit/nsimage.h"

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
