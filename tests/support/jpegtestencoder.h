// A small JPEG writer for tests of the JPEG reader: quantisation tables of
// ones (so flat and smooth pictures come back within a step or two),
// fixed-length Huffman codes, baseline or a progressive script (DC, then two
// AC bands, each in two passes of successive approximation; end-of-band runs
// in the first AC passes).
#pragma once

#include <cstdint>
#include <vector>

namespace KestrovanTest {

struct JPEGTestOptions {
    bool grey = false;         // one component; otherwise YCbCr
    int lumaH = 1, lumaV = 1;  // sampling factors of Y (chroma is 1x1)
    int restartInterval = 0;   // in MCUs, 0 = none
    bool progressive = false;
};

// The picture rgb (width x height, R, G, B bytes) as a JPEG file.
std::vector<uint8_t> encodeTestJPEG(const std::vector<uint8_t>& rgb, int width, int height,
                                    const JPEGTestOptions& options = {});

}  // namespace KestrovanTest
