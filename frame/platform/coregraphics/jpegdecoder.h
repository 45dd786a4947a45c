// A reader of JPEG (JFIF) pictures: Huffman-coded baseline and extended
// sequential frames and progressive frames of 8-bit samples, with one (grey)
// or three (YCbCr, or RGB when the picture says so) components of any
// sampling factors 1 to 4, and restart intervals. Arithmetic coding,
// lossless and hierarchical frames, 12-bit samples and four-component (CMYK)
// pictures are refused.
//
// The input comes from outside: every length, table, code and size is
// checked, and a damaged picture is refused (decode answers false) without
// reading outside the bytes or making memory out of proportion to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace CGStandIn {

class JPEGDecoder {
public:
    // Largest side and pixel count accepted (as for the other picture readers).
    static constexpr size_t kMaxSide = 32767;
    static constexpr size_t kMaxPixels = size_t(1) << 26;

    // Decodes the picture in bytes; false when it is no picture this reader
    // takes or is damaged. On success width, height and rgb are set.
    bool decode(const uint8_t* bytes, size_t size);

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    // R, G, B bytes per pixel, rows from the top, without padding.
    const std::vector<uint8_t>& rgb() const { return rgb_; }

private:
    size_t width_ = 0;
    size_t height_ = 0;
    std::vector<uint8_t> rgb_;
};

}  // namespace CGStandIn
