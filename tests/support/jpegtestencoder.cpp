/*
 * Turns a picture into planes of rounded DCT coefficients, writes the header segments, then codes
 * the stored blocks in one scan (baseline) or several (progressive). The scan helper owns the
 * block order, the restart markers and the DC predictors, and calls the coding function it is
 * given for each block. Bits go through a BitWriter made anew for each scan. The end-of-band run
 * is shared by the AC helpers across blocks, so it has to be written out before a restart marker
 * or the end of a scan.
 */
#include "support/jpegtestencoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace KestrovanTest {

namespace {

// Maps a place in coding order to row * 8 + column: entry 2 is 8, so the third coefficient coded
// is row 1, column 0.
constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Fixed-length codes: DC categories 0..11 in 4 bits; AC symbols (EOB runs,
// ZRL and run/size pairs up to size 11) in 8 bits.
struct Codes {
    // A symbol's place in its list is also its code, because Huffman codes of one length are
    // numbered in list order. The lists hold 12 DC and 15 + 1 + 176 = 192 AC symbols, so the code
    // of all ones, which JPEG reserves, stays free in both 4 and 8 bits. Size/run 0x01, for
    // example, is at place 16 and has code 16.
    std::vector<uint8_t> dcSymbols, acSymbols;
    // Indexed by symbol; -1 marks a symbol without a code.
    int dcCode[256], acCode[256];
    Codes() {
        std::fill(std::begin(dcCode), std::end(dcCode), -1);
        std::fill(std::begin(acCode), std::end(acCode), -1);
        for (int s = 0; s <= 11; s++) dcSymbols.push_back(uint8_t(s));
        for (int r = 0; r <= 14; r++) acSymbols.push_back(uint8_t(r << 4));
        acSymbols.push_back(0xF0);
        for (int r = 0; r < 16; r++)
            for (int s = 1; s <= 11; s++) acSymbols.push_back(uint8_t(r << 4 | s));
        for (size_t i = 0; i < dcSymbols.size(); i++) dcCode[dcSymbols[i]] = int(i);
        for (size_t i = 0; i < acSymbols.size(); i++) acCode[acSymbols[i]] = int(i);
    }
};

struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t accumulator = 0;
    int count = 0;
    // Sends the lowest bits of value, highest first; higher bits are ignored and a count of 0
    // writes nothing.
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; i--) {
            accumulator = accumulator << 1 | ((value >> i) & 1);
            if (++count == 8) {
                out.push_back(uint8_t(accumulator));
                // A zero after a data byte of 0xFF keeps the reader from taking it for a marker.
                // The accumulator is cleared every 8 bits, so it holds exactly the byte here.
                if (accumulator == 0xFF)
                    out.push_back(0);
                accumulator = 0;
                count = 0;
            }
        }
    }
    // Fills the last byte with ones; at a byte boundary it adds nothing.
    void flush() {
        while (count) put(1, 1);
    }
};

// The number of bits in the magnitude: 0 gives 0, 5 and -5 give 3.
int category(int value) {
    int magnitude = std::abs(value), bits = 0;
    while (magnitude) magnitude >>= 1, bits++;
    return bits;
}

// Negative values are shifted up so that their first bit is 0: in 3 bits, 5 is 101 and -5 becomes
// -5 + 8 - 1 = 2, or 010.
uint32_t extraBits(int value, int bits) {
    return uint32_t(value < 0 ? value + (1 << bits) - 1 : value);
}

void marker(std::vector<uint8_t>& out, uint8_t code, const std::vector<uint8_t>& body) {
    out.push_back(0xFF);
    out.push_back(code);
    // The length counts its own two bytes but not the marker's.
    out.push_back(uint8_t((body.size() + 2) >> 8));
    out.push_back(uint8_t(body.size() + 2));
    out.insert(out.end(), body.begin(), body.end());
}

// Blocks are stored row by row, blocksAcross to a row, including those that pad the plane to whole
// MCUs.
struct Plane {
    int h, v, id;
    int blocksAcross, blocksDown;
    std::vector<std::array<int, 64>> blocks;  // quantised coefficients, natural order
};

}  // namespace

// rgb must hold width * height * 3 bytes, as the size is not checked.
std::vector<uint8_t> encodeTestJPEG(const std::vector<uint8_t>& rgb, int width, int height,
                                    const JPEGTestOptions& options) {
    static const Codes codes;
    const int count = options.grey ? 1 : 3;
    const int maxH = options.grey ? 1 : options.lumaH, maxV = options.grey ? 1 : options.lumaV;
    // Rounded up to whole MCUs: a width of 17 with lumaH 2 gives (17 + 15) / 16 = 2.
    const int mcusAcross = (width + 8 * maxH - 1) / (8 * maxH);
    const int mcusDown = (height + 8 * maxV - 1) / (8 * maxV);

    auto sample = [&](int component, int x, int y) {
        // Places beyond the picture repeat its last column or row, which fills the padding without
        // a hard edge.
        x = std::min(x, width - 1), y = std::min(y, height - 1);
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        double r = p[0], g = p[1], b = p[2];
        if (component == 0)
            return 0.299 * r + 0.587 * g + 0.114 * b;
        if (component == 1)
            return -0.168736 * r - 0.331264 * g + 0.5 * b + 128;
        return 0.5 * r - 0.418688 * g - 0.081312 * b + 128;
    };

    std::vector<Plane> planes;
    for (int c = 0; c < count; c++) {
        Plane plane;
        plane.h = c == 0 ? maxH : 1;
        plane.v = c == 0 ? maxV : 1;
        plane.id = c + 1;
        plane.blocksAcross = mcusAcross * plane.h;
        plane.blocksDown = mcusDown * plane.v;
        // The number of picture pixels averaged into one sample each way: with lumaH 2, 1 for luma
        // and 2 for chroma.
        const int stepX = maxH / plane.h, stepY = maxV / plane.v;
        for (int by = 0; by < plane.blocksDown; by++)
            for (int bx = 0; bx < plane.blocksAcross; bx++) {
                double pixels[64];
                for (int y = 0; y < 8; y++)
                    for (int x = 0; x < 8; x++) {
                        double sum = 0;
                        for (int sy = 0; sy < stepY; sy++)
                            for (int sx = 0; sx < stepX; sx++)
                                sum += sample(c, ((bx * 8 + x) * stepX) + sx,
                                              ((by * 8 + y) * stepY) + sy);
                        // Samples are centred on zero before the transform.
                        pixels[y * 8 + x] = sum / (stepX * stepY) - 128;
                    }
                std::array<int, 64> block;
                for (int v = 0; v < 8; v++)
                    for (int u = 0; u < 8; u++) {
                        // The DCT straight from its definition. With quantisation steps of one,
                        // the rounded sum is already the quantised value: a flat block of 138 has
                        // pixels of 10, a DC of 640 * 0.5 / 4 = 80 and zeros elsewhere.
                        double sum = 0;
                        for (int y = 0; y < 8; y++)
                            for (int x = 0; x < 8; x++)
                                sum += pixels[y * 8 + x] *
                                       std::cos((2 * x + 1) * u * std::numbers::pi / 16) *
                                       std::cos((2 * y + 1) * v * std::numbers::pi / 16);
                        double cu = u ? 1 : std::sqrt(0.5), cv = v ? 1 : std::sqrt(0.5);
                        block[size_t(v * 8 + u)] = int(std::lround(sum * cu * cv / 4));
                    }
                plane.blocks.push_back(block);
            }
        planes.push_back(std::move(plane));
    }

    std::vector<uint8_t> out = {0xFF, 0xD8};
    marker(out, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    std::vector<uint8_t> dqt(65, 1);
    // The first byte gives 8-bit entries and table 0; the 64 ones after it are the steps.
    dqt[0] = 0;
    marker(out, 0xDB, dqt);
    std::vector<uint8_t> sof = {8,
                                uint8_t(height >> 8),
                                uint8_t(height),
                                uint8_t(width >> 8),
                                uint8_t(width),
                                uint8_t(count)};
    // The final 0 points each component at that one quantisation table.
    for (const Plane& p : planes)
        sof.insert(sof.end(), {uint8_t(p.id), uint8_t(p.h << 4 | p.v), 0});
    marker(out, options.progressive ? 0xC2 : 0xC0, sof);
    auto table = [&](uint8_t classAndIndex, const std::vector<uint8_t>& symbols, int length) {
        // Sized once and filled in place: GCC 12 misreads an insert behind
        // the 17 header bytes as out of bounds at -O3.
        std::vector<uint8_t> body(17 + symbols.size(), 0);
        body[0] = classAndIndex;
        // Bytes 1 to 16 count the codes of each length, so the index is the length itself: 12 goes
        // in byte 4 for DC, 192 in byte 8 for AC.
        body[size_t(length)] = uint8_t(symbols.size());
        std::copy(symbols.begin(), symbols.end(), body.begin() + 17);
        marker(out, 0xC4, body);
    };
    table(0x00, codes.dcSymbols, 4);
    table(0x10, codes.acSymbols, 8);
    if (options.restartInterval)
        marker(out, 0xDD,
               {uint8_t(options.restartInterval >> 8), uint8_t(options.restartInterval)});

    // One scan: the planes named, coding each block through code(writer, plane, block).
    auto scan = [&](const std::vector<int>& members, int ss, int se, int ah, int al, auto&& code,
                    auto&& endOfBand) {
        // ss to se is the band of coefficients in zigzag order; ah and al are the bit positions of
        // the previous and the present pass. The 0x00 after each id selects Huffman table 0 for
        // both DC and AC.
        std::vector<uint8_t> sos = {uint8_t(members.size())};
        for (int m : members) sos.insert(sos.end(), {uint8_t(planes[size_t(m)].id), 0x00});
        sos.insert(sos.end(), {uint8_t(ss), uint8_t(se), uint8_t(ah << 4 | al)});
        marker(out, 0xDA, sos);
        BitWriter bits{out};
        // DC prediction starts from zero in each scan, separately for each plane.
        std::vector<int> predictors(planes.size(), 0);
        int restarts = 0, sinceRestart = 0;
        auto blockAt = [&](int m, int by, int bx) {
            Plane& p = planes[size_t(m)];
            code(bits, predictors[size_t(m)], p.blocks[size_t(by * p.blocksAcross + bx)]);
        };
        // Called before an MCU, not after, so no marker follows the last one: with an interval of
        // 2 and 4 MCUs, a single marker is written, ahead of the third.
        auto restart = [&] {
            if (options.restartInterval && sinceRestart == options.restartInterval) {
                // The pending run comes first, then the padding, since neither may cross the
                // marker. The marker's bytes bypass the BitWriter, which would put a zero after
                // the 0xFF.
                endOfBand(bits);
                bits.flush();
                out.push_back(0xFF);
                out.push_back(uint8_t(0xD0 + (restarts++ & 7)));
                std::fill(predictors.begin(), predictors.end(), 0);
                sinceRestart = 0;
            }
            sinceRestart++;
        };
        // A scan of one plane is not interleaved: a single block counts as an MCU, so the restart
        // interval counts blocks here.
        if (members.size() == 1) {
            const Plane& p = planes[size_t(members[0])];
            int across = ((width * p.h / maxH) + 7) / 8, down = ((height * p.v / maxV) + 7) / 8;
            for (int by = 0; by < down; by++)
                for (int bx = 0; bx < across; bx++) restart(), blockAt(members[0], by, bx);
        } else {
            for (int my = 0; my < mcusDown; my++)
                for (int mx = 0; mx < mcusAcross; mx++) {
                    restart();
                    // An MCU holds h by v neighbouring blocks of each plane in turn: with lumaH 2
                    // and lumaV 1, that is two of Y, then one of each chroma plane.
                    for (int m : members) {
                        const Plane& p = planes[size_t(m)];
                        for (int y = 0; y < p.v; y++)
                            for (int x = 0; x < p.h; x++) blockAt(m, my * p.v + y, mx * p.h + x);
                    }
                }
        }
        // A run still pending belongs to this scan's data, so it goes out before the padding bits.
        endOfBand(bits);
        bits.flush();
    };
    // Codes the step from the plane's previous DC: after 80, a 75 gives -5, sent as category 3 and
    // the bits 010.
    auto putDC = [&](BitWriter& bits, int& predictor, int value) {
        int diff = value - predictor, s = category(diff);
        predictor = value;
        bits.put(uint32_t(codes.dcCode[s]), 4);
        bits.put(extraBits(diff, s), s);
    };
    // AC coefficients ss..se of a block; zero-band blocks join a pending end-of-band run.
    int eobRun = 0;
    // The symbol gives the run's highest bit and r extra bits give the rest: a run of 5 has r = 2,
    // symbol 0x20 and bits 01. A run of 1 is the plain end-of-block symbol 0x00.
    auto flushRun = [&](BitWriter& bits) {
        if (!eobRun)
            return;
        int r = category(eobRun) - 1;
        bits.put(uint32_t(codes.acCode[r << 4]), 8);
        bits.put(uint32_t(eobRun - (1 << r)), r);
        eobRun = 0;
    };
    // A non-zero value is coded with the count of zeros before it. After 20 zeros, a 3 becomes
    // 0xF0 for 16 of them, then symbol 0x42 and bits 11. Zeros at the end of the band become an
    // end-of-band instead, and a band ending in a non-zero value needs none.
    auto putAC = [&](BitWriter& bits, const std::array<int, 64>& block, int ss, int se, bool runs) {
        int run = 0;
        for (int k = ss; k <= se; k++) {
            int value = block[kZigzag[k]];
            if (!value) {
                run++;
                continue;
            }
            // The run covers earlier blocks, so it must precede this block's first symbol.
            if (runs)
                flushRun(bits);
            while (run > 15) bits.put(uint32_t(codes.acCode[0xF0]), 8), run -= 16;
            int s = category(value);
            bits.put(uint32_t(codes.acCode[run << 4 | s]), 8);
            bits.put(extraBits(value, s), s);
            run = 0;
        }
        if (run) {
            if (!runs) {
                // Writes at 0x7FFF because that is the longest run the listed symbols can carry: r
                // = 14, symbol 0xE0.
                bits.put(uint32_t(codes.acCode[0]), 8);
            } else if (++eobRun == 0x7FFF) {
                flushRun(bits);
            }
        }
    };
    // The last bit of a band's coefficients: new coefficients of magnitude
    // one as symbols, correction bits of the others after the next symbol;
    // each block ends with its own end-of-band.
    auto refineAC = [&](BitWriter& bits, const std::array<int, 64>& block, int ss, int se) {
        // Finds the last coefficient that becomes non-zero in this pass. Beyond it the zeros need
        // no 0xF0 symbols, as the end-of-band covers them.
        int last = -1;
        for (int k = ss; k <= se; k++)
            if (std::abs(block[kZigzag[k]]) == 1)
                last = k;
        std::vector<int> corrections;
        auto putCorrections = [&] {
            for (int bit : corrections) bits.put(uint32_t(bit), 1);
            corrections.clear();
        };
        int run = 0;
        for (int k = ss; k <= se; k++) {
            int value = block[kZigzag[k]], magnitude = std::abs(value);
            if (!magnitude) {
                run++;
                continue;
            }
            while (run > 15 && k <= last) {
                bits.put(uint32_t(codes.acCode[0xF0]), 8);
                putCorrections();
                run -= 16;
            }
            // Above one, the halved value was already non-zero, so the reader knows it and needs
            // just its lowest bit. It does not end the run of zeros, and its bit waits for the
            // next symbol.
            if (magnitude > 1) {
                corrections.push_back(magnitude & 1);
                continue;
            }
            // The size is always 1 and the next bit is the sign: a -1 after three zeros is symbol
            // 0x31 and a 0.
            bits.put(uint32_t(codes.acCode[run << 4 | 1]), 8);
            bits.put(value > 0 ? 1 : 0, 1);
            putCorrections();
            run = 0;
        }
        // Correction bits still waiting need a symbol ahead of them, even when no zeros trail.
        if (run || !corrections.empty()) {
            bits.put(uint32_t(codes.acCode[0]), 8);
            putCorrections();
        }
    };
    std::vector<int> all;
    for (int c = 0; c < count; c++) all.push_back(c);
    auto nothing = [](BitWriter&) {};
    if (!options.progressive) {
        scan(
            all, 0, 63, 0, 0,
            [&](BitWriter& bits, int& predictor, const std::array<int, 64>& block) {
                putDC(bits, predictor, block[0]);
                putAC(bits, block, 1, 63, false);
            },
            nothing);
    } else {
        // The first DC pass leaves out the lowest bit. The shift rounds down, so -5 goes as -3 and
        // the last scan's bit 1 restores it: -3 * 2 + 1 = -5.
        scan(
            all, 0, 0, 0, 1,
            [&](BitWriter& bits, int& predictor, const std::array<int, 64>& block) {
                putDC(bits, predictor, block[0] >> 1);
            },
            nothing);
        // AC bands: first the coefficients halved (towards zero), then their
        // last bits.
        for (int c = 0; c < count; c++)
            for (auto [ss, se] : {std::pair{1, 5}, std::pair{6, 63}})
                scan(
                    {c}, ss, se, 0, 1,
                    [&, ss = ss, se = se](BitWriter& bits, int&, const std::array<int, 64>& block) {
                        // AC values halve by magnitude, unlike DC: -5 becomes -2, and -1 becomes
                        // 0, which makes it a new coefficient in the second pass.
                        std::array<int, 64> halved;
                        for (size_t i = 0; i < 64; i++)
                            halved[i] = block[i] < 0 ? -(-block[i] >> 1) : block[i] >> 1;
                        putAC(bits, halved, ss, se, true);
                    },
                    flushRun);
        // Goes over the same bands with the full coefficients, and relies on the halved ones
        // having been sent by the scans above.
        for (int c = 0; c < count; c++)
            for (auto [ss, se] : {std::pair{1, 5}, std::pair{6, 63}})
                scan(
                    {c}, ss, se, 1, 0,
                    [&, ss = ss, se = se](BitWriter& bits, int&, const std::array<int, 64>& block) {
                        refineAC(bits, block, ss, se);
                    },
                    nothing);
        scan(
            all, 0, 0, 1, 0,
            [&](BitWriter& bits, int&, const std::array<int, 64>& block) {
                // The last DC bit goes out bare, with no Huffman code and no prediction.
                bits.put(uint32_t(block[0] & 1), 1);
            },
            nothing);
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

}  // namespace KestrovanTest
