// The JPEG reader: pictures of known colours in every coding it takes
// (baseline, progressive, sampled chroma, restart intervals), pictures from
// another encoder, and damaged or refused files, which must give nothing.
#include "coregraphics/jpegdecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "coregraphics/cgimage.h"
#include "platform/coregraphics/bitmapcontext.h"
#include "support/jpegtestencoder.h"

namespace {

using CGStandIn::JPEGDecoder;
using KestrovanTest::encodeTestJPEG;
using KestrovanTest::JPEGTestOptions;
using Bytes = std::vector<uint8_t>;
using Colour = std::function<std::array<int, 3>(int x, int y)>;

// Lays the colours out as the encoder takes them: rows from the top, three bytes a pixel, no
// padding, so 4 x 4 gives 48 bytes. The colour function must stay within 0 to 255, since the cast
// to a byte wraps.
Bytes picture(int width, int height, const Colour& colour) {
    Bytes rgb;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c : colour(x, y)) rgb.push_back(uint8_t(c));
    return rgb;
}

// Every pixel within tolerance of the colour; the first miss is reported.
void expectPixels(const JPEGDecoder& decoder, int width, int height, const Colour& colour,
                  int tolerance) {
    // A wrong size returns from this helper before any pixel is read, as the indices below are
    // worked out from the expected size and could run past the decoder's data. The calling test
    // itself carries on.
    ASSERT_EQ(size_t(width), decoder.width());
    ASSERT_EQ(size_t(height), decoder.height());
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            std::array<int, 3> want = colour(x, y);
            // Three bytes a pixel without row padding: in a picture 23 wide, pixel (2, 1) starts
            // at (23 + 2) * 3 = 75.
            const uint8_t* got = &decoder.rgb()[(size_t(y) * size_t(width) + size_t(x)) * 3];
            for (int c = 0; c < 3; c++)
                if (std::abs(got[c] - want[size_t(c)]) > tolerance) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                                  << int(got[c]) << " for " << want[size_t(c)];
                    return;
                }
        }
}

// Ramps of light with one tint (starting again where they would leave the
// range): the chroma is the same everywhere, so
// sampled chroma loses nothing and the expected colours are exact.
std::array<int, 3> tintedRamp(int x, int y) {
    // The remainder keeps v within 40 to 189, so red reaches at most 219 and blue falls no lower
    // than 20. No channel is clipped, which would change the tint and spoil the constant chroma.
    int v = 40 + (5 * x + 3 * y) % 150;
    return {v + 30, v, v - 20};
}

std::array<int, 3> greyRamp(int x, int y) {
    // Runs from 20 to 239, away from both ends of the range. The steep step of 30 a column gives
    // the blocks plenty of detail to carry.
    int v = 20 + (30 * x + 12 * y) % 220;
    return {v, v, v};
}

// Three 3x3 blocks: red, green, blue (each block a whole 8x8 block's worth
// of sharp edges).
std::array<int, 3> threeBlocks(int x, int) {
    // The index is x / 3, so pictures using this must be at most 9 wide. In 8 x 8 blocks the
    // colour edges at 3 and 6 fall inside the first block, and column 8 lies alone in the second.
    static const std::array<int, 3> colours[3] = {{200, 40, 40}, {40, 180, 60}, {50, 60, 210}};
    return colours[x / 3];
}

// One picture and the way to encode it. The rows below name only the options they change; the
// others keep the defaults of JPEGTestOptions.
struct Coding {
    const char* name;
    int width, height;
    Colour colour;
    JPEGTestOptions options;
};

TEST(JPEGDecoder, DecodesEveryCodingToTheColoursWritten) {
    // Most sizes are no multiple of the coding unit, so padding must be cut off at the right and
    // bottom. With 2x2 sampling a unit is 16 x 16 pixels, and 23 x 17 takes 2 x 2 units, or 32 x
    // 32 pixels. The grey 41 x 11 has 6 x 2 = 12 blocks, so a restart every 3 gives four
    // intervals.
    const Coding codings[] = {
        {"grey 4x4", 4, 4, greyRamp, {.grey = true}},
        {"colour blocks 9x3", 9, 3, threeBlocks, {}},
        {"tinted ramp, sampling 2x2", 23, 17, tintedRamp, {.lumaH = 2, .lumaV = 2}},
        {"tinted ramp, sampling 2x1", 19, 9, tintedRamp, {.lumaH = 2, .lumaV = 1}},
        {"tinted ramp, sampling 1x2", 10, 21, tintedRamp, {.lumaH = 1, .lumaV = 2}},
        {"restart every MCU", 30, 20, tintedRamp, {.lumaH = 2, .lumaV = 2, .restartInterval = 1}},
        {"grey, restart every 3", 41, 11, greyRamp, {.grey = true, .restartInterval = 3}},
        {"progressive 8x8", 8, 8, tintedRamp, {.progressive = true}},
        {"progressive colour blocks", 9, 3, threeBlocks, {.progressive = true}},
        {"progressive 2x2, restart every 2",
         37,
         21,
         tintedRamp,
         {.lumaH = 2, .lumaV = 2, .restartInterval = 2, .progressive = true}},
        {"progressive grey, restart every 5",
         70,
         9,
         greyRamp,
         {.grey = true, .restartInterval = 5, .progressive = true}},
    };
    for (const Coding& coding : codings) {
        SCOPED_TRACE(coding.name);
        Bytes file = encodeTestJPEG(picture(coding.width, coding.height, coding.colour),
                                    coding.width, coding.height, coding.options);
        JPEGDecoder decoder;
        // A failed decode ends the whole test, since there are no pixels to compare; the codings
        // after it are then not tried.
        ASSERT_TRUE(decoder.decode(file.data(), file.size()));
        // The tolerance of 3 leaves room for rounding in the colour conversion and the transform,
        // both when encoding and when decoding.
        expectPixels(decoder, coding.width, coding.height, coding.colour, 3);
    }
}

TEST(JPEGDecoder, AnAdobeSegmentWithoutTransformKeepsTheComponentsAsRGB) {
    // The components as written are Y, Cb and Cr; told they are R, G, B, the
    // reader hands them over unconverted.
    auto ycc = [](int x, int y) {
        // Works out the components the encoder stores, using the usual JPEG conversion. Pixel (0,
        // 0) is (70, 40, 20) and becomes (47, 113, 145), far enough from the original that a
        // reader which still converted would miss the tolerance.
        std::array<int, 3> rgb = tintedRamp(x, y);
        double r = rgb[0], g = rgb[1], b = rgb[2];
        return std::array<int, 3>{int(std::lround(0.299 * r + 0.587 * g + 0.114 * b)),
                                  int(std::lround(-0.168736 * r - 0.331264 * g + 0.5 * b + 128)),
                                  int(std::lround(0.5 * r - 0.418688 * g - 0.081312 * b + 128))};
    };
    Bytes file = encodeTestJPEG(picture(12, 5, tintedRamp), 12, 5);
    // The length of 14 counts its own two bytes but not the marker: 2 + 5 for the name + 7 = 14.
    // The final byte is the transform, and 0 declares that the components are not YCbCr.
    const Bytes adobe = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0};
    // Goes in right behind the two-byte start marker, so the reader has seen it before the frame
    // and the scan.
    file.insert(file.begin() + 2, adobe.begin(), adobe.end());
    JPEGDecoder decoder;
    ASSERT_TRUE(decoder.decode(file.data(), file.size()));
    expectPixels(decoder, 12, 5, ycc, 3);
}

// A file that cannot be opened gives an empty result instead of a failure, so callers assert that
// the bytes are not empty.
Bytes readSeed(const char* name) {
    std::string path = std::string(JPEG_SEED_FOLDER) + "/" + name;
    Bytes bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        // Held as an int, because a byte of 0xFF, which every JPEG contains, must stay distinct
        // from EOF.
        int c;
        while ((c = std::fgetc(in)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(in);
    }
    return bytes;
}

// Pictures of another encoder: variable-length codes, 4:2:0 chroma, its own
// progressive script with refinement passes.
TEST(JPEGDecoder, ReadsThePicturesOfAnotherEncoder) {
    struct Seed {
        const char* name;
        size_t width, height;
    };
    for (Seed seed : {Seed{"grey4x4.jpg", 4, 4}, Seed{"colour9x3.jpg", 9, 3},
                      Seed{"progressive8x8.jpg", 8, 8}}) {
        SCOPED_TRACE(seed.name);
        Bytes file = readSeed(seed.name);
        ASSERT_FALSE(file.empty());
        JPEGDecoder decoder;
        ASSERT_TRUE(decoder.decode(file.data(), file.size()));
        EXPECT_EQ(seed.width, decoder.width());
        EXPECT_EQ(seed.height, decoder.height());
    }
    // The grey one is a ramp from black growing to the right and downwards.
    Bytes file = readSeed("grey4x4.jpg");
    JPEGDecoder grey;
    ASSERT_TRUE(grey.decode(file.data(), file.size()));
    // Reads the first channel only, which is enough because the loop also checks that all three
    // are equal. The 4 is the width of this picture.
    auto at = [&](size_t x, size_t y) { return int(grey.rgb()[(y * 4 + x) * 3]); };
    EXPECT_LE(at(0, 0), 2);
    for (size_t y = 0; y < 4; y++)
        for (size_t x = 0; x < 4; x++) {
            const uint8_t* p = &grey.rgb()[(y * 4 + x) * 3];
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
            if (x) {
                // Steps to the right must exceed 20, while steps downwards need only grow. Exact
                // values are not fixed, since the other encoder's losses are part of the file.
                EXPECT_GT(at(x, y), at(x - 1, y) + 20);
            }
            if (y) {
                EXPECT_GT(at(x, y), at(x, y - 1));
            }
        }
}

TEST(JPEGDecoder, TheImageFunctionMakesAnOpaqueImageOrNothing) {
    Bytes file = encodeTestJPEG(picture(9, 3, threeBlocks), 9, 3, {.lumaH = 2, .lumaV = 2});
    // The provider is given no release callback, so the vector keeps ownership of the bytes and
    // has to outlive the provider's use of them.
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, file.data(), file.size(), nullptr);
    CGImageRef image =
        CGImageCreateWithJPEGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    // Our reference goes before the image is measured or drawn, so the image has to manage without
    // it.
    CGDataProviderRelease(provider);
    ASSERT_TRUE(image);
    EXPECT_EQ(9u, CGImageGetWidth(image));
    EXPECT_EQ(3u, CGImageGetHeight(image));
    CGTest::Bitmap bitmap(9, 3);
    CGContextDrawImage(bitmap.context, CGRectMake(0, 0, 9, 3), image);
    CGImageRelease(image);
    // Column 4 is the middle of the green block, and row 1 of 3 is the same row whichever way up
    // the bitmap counts. Pixels are alpha, red, green, blue, so green only has to beat its two
    // neighbours.
    CGTest::Pixel middle = bitmap.at(4, 1);  // green block: chroma shared with its neighbours
    EXPECT_EQ(255, middle[0]);
    EXPECT_GT(middle[2], middle[1]);
    EXPECT_GT(middle[2], middle[3]);

    // Half the file still has a valid start but lacks the end, so the image function has to pass
    // the decoder's refusal on as null.
    Bytes broken(file.begin(), file.begin() + long(file.size() / 2));
    provider = CGDataProviderCreateWithData(nullptr, broken.data(), broken.size(), nullptr);
    EXPECT_FALSE(
        CGImageCreateWithJPEGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault));
    CGDataProviderRelease(provider);
}

// Offset of the marker's 0xFF (the first one), or the size when missing.
size_t find(const Bytes& file, uint8_t marker) {
    // Compares raw bytes in pairs without stepping over segments. The i + 1 bound keeps the second
    // byte inside the file and lets an empty file return 0, its size.
    for (size_t i = 0; i + 1 < file.size(); i++)
        if (file[i] == 0xFF && file[i + 1] == marker)
            return i;
    return file.size();
}

TEST(JPEGDecoder, ATruncatedPictureGivesNothingAtEveryLength) {
    // Covers a baseline picture, a progressive one with restarts, and the other encoder's
    // progressive file, so that cuts fall inside headers, tables and several scans.
    const Bytes files[] = {
        encodeTestJPEG(picture(20, 12, tintedRamp), 20, 12, {.lumaH = 2, .lumaV = 2}),
        encodeTestJPEG(picture(20, 12, tintedRamp), 20, 12,
                       {.lumaH = 2, .restartInterval = 1, .progressive = true}),
        readSeed("progressive8x8.jpg"),
    };
    for (const Bytes& file : files) {
        ASSERT_FALSE(file.empty());
        // Stops one short of the full size, so even a file lacking only the last byte of its end
        // marker must be refused. Length 0 tests empty input.
        for (size_t length = 0; length < file.size(); length++) {
            JPEGDecoder decoder;
            // Each cut gets a buffer of its own; passing a shorter length over the whole file
            // would leave the missing bytes readable just behind it.
            Bytes cut(file.begin(), file.begin() + long(length));
            EXPECT_FALSE(decoder.decode(cut.data(), cut.size())) << "cut at " << length;
            EXPECT_EQ(0u, decoder.width());
            EXPECT_TRUE(decoder.rgb().empty());
        }
    }
}

TEST(JPEGDecoder, DamagedOrRefusedPicturesGiveNothing) {
    // At 2x2 sampling, 20 x 12 pixels take two units of 16 x 16. A restart interval of 1 therefore
    // puts exactly one restart marker, 0xD0, between them for the damage below to hit.
    const Bytes good = encodeTestJPEG(picture(20, 12, tintedRamp), 20, 12,
                                      {.lumaH = 2, .lumaV = 2, .restartInterval = 1});
    {
        JPEGDecoder decoder;
        // Proves that the undamaged file decodes; otherwise every refusal below could have the
        // same unrelated cause.
        ASSERT_TRUE(decoder.decode(good.data(), good.size()));
    }
    const size_t sof = find(good, 0xC0), dht = find(good, 0xC4), dqt = find(good, 0xDB),
                 sos = find(good, 0xDA), rst = find(good, 0xD0);
    // Were the marker missing, find would return the file's size and the damage at rst + 1 would
    // write past the end.
    ASSERT_LT(rst, good.size());
    // Frame header: FF C0 len(2) precision height(2) width(2) count, then id hv tq.
    struct Damage {
        const char* name;
        std::function<void(Bytes&)> apply;
    };
    // JPEG stores its numbers high byte first: 40000 is 0x9C40 and is written as 0x9C, 0x40.
    auto set16 = [](Bytes& b, size_t at, int value) {
        b[at] = uint8_t(value >> 8), b[at + 1] = uint8_t(value);
    };
    // Offsets count from each marker's 0xFF. In a Huffman segment, dht + 4 holds class and number,
    // and dht + 5 to dht + 20 count the codes of 1 to 16 bits; three codes of one bit cannot
    // exist. In the scan header, sos + 4 is the component count, id and table pairs follow, and
    // with three components the band starts at sos + 11. The 4000 x 4000 case is 16 million
    // pixels, below 2^26, so only the file's shortness can refuse it.
    const Damage damages[] = {
        {"no start marker", [](Bytes& b) { b[1] = 0xD9; }},
        {"frame length one too long", [&](Bytes& b) { b[sof + 3]++; }},
        {"frame length zero", [&](Bytes& b) { set16(b, sof + 2, 0); }},
        {"segment longer than the file", [&](Bytes& b) { set16(b, dqt + 2, 0xFFFF); }},
        {"quantisation table cut short", [&](Bytes& b) { set16(b, dqt + 2, 40); }},
        {"quantisation table number 4", [&](Bytes& b) { b[dqt + 4] = 4; }},
        {"12-bit samples", [&](Bytes& b) { b[sof + 4] = 12; }},
        {"height zero", [&](Bytes& b) { set16(b, sof + 5, 0); }},
        {"width zero", [&](Bytes& b) { set16(b, sof + 7, 0); }},
        {"wider than 32767", [&](Bytes& b) { set16(b, sof + 7, 40000); }},
        {"more than 2^26 pixels",
         [&](Bytes& b) { set16(b, sof + 5, 30000), set16(b, sof + 7, 30000); }},
        {"large for so short a file",
         [&](Bytes& b) { set16(b, sof + 5, 4000), set16(b, sof + 7, 4000); }},
        {"four components (CMYK)", [&](Bytes& b) { b[sof + 9] = 4; }},
        {"no components", [&](Bytes& b) { b[sof + 9] = 0; }},
        {"sampling factor 0", [&](Bytes& b) { b[sof + 11] = 0x02; }},
        {"sampling factor 5", [&](Bytes& b) { b[sof + 11] = 0x52; }},
        {"frame's quantisation table 4", [&](Bytes& b) { b[sof + 12] = 4; }},
        {"frame's quantisation table undefined", [&](Bytes& b) { b[sof + 12] = 2; }},
        {"two components of one id", [&](Bytes& b) { b[sof + 13] = b[sof + 10]; }},
        {"arithmetic coding", [&](Bytes& b) { b[sof + 1] = 0xC9; }},
        {"lossless frame", [&](Bytes& b) { b[sof + 1] = 0xC3; }},
        {"Huffman table overflowing its lengths", [&](Bytes& b) { b[dht + 5] = 3; }},
        {"Huffman table class 2", [&](Bytes& b) { b[dht + 4] = 0x20; }},
        {"Huffman table number 4", [&](Bytes& b) { b[dht + 4] = 0x04; }},
        {"Huffman counts beyond the segment", [&](Bytes& b) { b[dht + 20] = 200; }},
        {"scan of an unknown component", [&](Bytes& b) { b[sos + 5] = 9; }},
        {"scan naming a component twice", [&](Bytes& b) { b[sos + 7] = b[sos + 5]; }},
        {"scan with an undefined table", [&](Bytes& b) { b[sos + 6] = 0x11; }},
        {"scan with table number 4", [&](Bytes& b) { b[sos + 6] = 0x40; }},
        {"scan of more components than the frame", [&](Bytes& b) { b[sos + 4] = 4; }},
        {"baseline scan of a band", [&](Bytes& b) { b[sos + 11] = 1; }},
        {"restart marker missing", [&](Bytes& b) { b[rst + 1] = 0x00; }},
        {"end marker missing", [](Bytes& b) { b[b.size() - 1] = 0x00; }},
        {"scan data damaged", [&](Bytes& b) { b[sos + 20] = 0xFF, b[sos + 21] = 0xFF; }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Every damage starts from a fresh copy, so they do not add up, and the offsets found in
        // the good file still hold.
        Bytes file = good;
        damage.apply(file);
        JPEGDecoder decoder;
        // An expectation and not an assertion, so one damage wrongly accepted does not hide the
        // results of those after it.
        EXPECT_FALSE(decoder.decode(file.data(), file.size()));
        EXPECT_TRUE(decoder.rgb().empty());
    }
}

}  // namespace
