// Bitmap image representations of the window-system stand-in: the pixels of
// a picture as 8-bit R,G,B,A (not premultiplied, rows from the top), made
// from a CGImage or from TIFF or PNG bytes, and written out as TIFF (through
// libtiff) or PNG (through Cairo) or turned back into a CGImage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appkit/nsobject.h"
#include "coregraphics/cgimage.h"

class NSBitmapImageRep : public NSObject {
public:
    // The largest picture read from TIFF bytes (per side, and in pixels).
    static constexpr uint32_t kMaxSide = 32767;
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

    // Null for a null image.
    static NSBitmapImageRep* initWithCGImage(CGImageRef image);
    // Null when the bytes are no TIFF picture this reader takes.
    static NSBitmapImageRep* imageRepWithData(const void* bytes, size_t size);
    // Null when the bytes are no PNG picture within the same limits.
    static NSBitmapImageRep* imageRepWithPNGData(const void* bytes, size_t size);
    const char* className() const override { return "NSBitmapImageRep"; }

    size_t pixelsWide() const { return width; }
    size_t pixelsHigh() const { return height; }
    // R,G,B,A of one pixel.
    const uint8_t* pixelAt(size_t x, size_t y) const { return &rgba[(y * width + x) * 4]; }

    // The TIFF form (RGBA, 8 bits, deflated); empty when it cannot be
    // written.
    std::string TIFFRepresentation() const;
    // The PNG form; empty when it cannot be written.
    std::string PNGRepresentation() const;
    // A new image of the pixels (one reference for the caller).
    CGImageRef CGImage() const;

private:
    NSBitmapImageRep(size_t w, size_t h) : width(w), height(h), rgba(w * h * 4) {}
    size_t width;
    size_t height;
    std::vector<uint8_t> rgba;
};
