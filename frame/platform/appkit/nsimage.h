// Images of the window-system stand-in: a picture (a CGImage, retained) at
// a size in points, drawn at an opacity.
#pragma once

#include <cstdint>
#include <vector>

#include "appkit/nsevent.h"
#include "coregraphics/cgcontext.h"

class NSImage : public NSObject {
public:
    // The image is retained; the size is the picture's own when empty.
    NSImage(CGImageRef image, NSSize size);
    ~NSImage() override;
    const char* className() const override { return "NSImage"; }

    NSSize size() const { return imageSize; }
    CGImageRef CGImage() const { return picture; }
    // An image of the size, fully transparent.
    static NSImage* transparentImage(NSSize size);
    // The opacity a drag shows the image at (1 at first).
    void setOpacity(double value) { alpha = value; }
    double opacity() const { return alpha; }
    // The picture drawn at width x height pixels (its own size when either
    // is 0, written back), row by row from the top, each pixel 0xAARRGGBB,
    // the colour multiplied by the alpha or not; empty (and 0 by 0) without
    // a picture.
    std::vector<uint32_t> argbPixels(int& width, int& height, bool premultiplied) const;
    // Draws the picture into rect of the context at the opacity (0...1).
    void drawInRect(CGContextRef context, NSRect rect, double opacity) const;

private:
    CGImageRef picture;
    NSSize imageSize;
    double alpha = 1.0;
};
