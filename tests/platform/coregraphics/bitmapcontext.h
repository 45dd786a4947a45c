// A bitmap context over memory of the test, for the tests of the
// CoreGraphics stand-in.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "coregraphics/cgimage.h"

namespace CGTest {

using Pixel = std::array<uint8_t, 4>;  // A, R, G, B

// A bitmap context over memory of the test, rows of a multiple of 64 bytes;
// the first pixel bytes are given before the context is made.
struct Bitmap {
    explicit Bitmap(size_t width, size_t height, std::vector<uint8_t> first = {})
        : width(width),
          height(height),
          rowBytes((width * 4 + 63) / 64 * 64),
          bytes(rowBytes * height, 0) {
        std::copy(first.begin(), first.end(), bytes.begin());
        CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
        context = CGBitmapContextCreate(bytes.data(), width, height, 8, rowBytes, space,
                                        kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(space);
    }
    ~Bitmap() { CGContextRelease(context); }
    // Pixel (h, v) with v counted from the first row in memory.
    Pixel at(size_t h, size_t v) {
        CGContextSynchronize(context);
        const uint8_t* p = bytes.data() + v * rowBytes + h * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Flips the context so that v grows downwards from the top-left corner.
    void flip() {
        CGContextTranslateCTM(context, 0, double(height));
        CGContextScaleCTM(context, 1, -1);
    }
    size_t width, height, rowBytes;
    std::vector<uint8_t> bytes;
    CGContextRef context = nullptr;
};

constexpr Pixel kRed{255, 255, 0, 0}, kGreen{255, 0, 255, 0}, kBlue{255, 0, 0, 255},
    kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0};

}  // namespace CGTest
