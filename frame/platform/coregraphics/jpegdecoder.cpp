/*
 * Turns a sequential or progressive Huffman-coded JPEG in memory into RGB, three bytes a pixel, or
 * fails with no picture. The marker loop goes through the segments in file order, filling tables
 * and frame, and hands each scan to the block decoder through a bit reader that starts at the
 * loop's position and gives it back afterwards. Scans merely collect coefficients, because
 * progressive scans add to the same blocks again and again; samples and colours are computed once,
 * after the end marker. The frame must come before any scan, and a scan's Huffman tables before
 * that scan. Errors travel up as false and end the decoding.
 */
#include "coregraphics/jpegdecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>

namespace CGStandIn {

namespace {

// Position in the block of the k-th coefficient in coding (zigzag) order.
constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A canonical Huffman table, decoded a bit at a time.
struct HuffmanTable {
    // Set once the arrays are filled; scan() refuses a table without it, so decode() can rely on
    // them.
    bool defined = false;
    int32_t maxCode[18];     // largest code of each length, -1 when none
    int32_t valueIndex[17];  // index in values of the first code of each length, minus that code
    uint8_t values[256];

    // counts[l] = number of codes of length l + 1. False for an impossible table.
    bool build(const uint8_t* counts, const uint8_t* symbols, size_t total) {
        // With two codes of length 2 and one of length 3, the short ones are 00 and 01 and the
        // long one is 100. For length 3 valueIndex is 2 - 4 = -2, so code 4 finds values[2].
        int32_t code = 0;
        size_t k = 0;
        for (int length = 1; length <= 16; length++) {
            int n = counts[length - 1];
            valueIndex[length] = int32_t(k) - code;
            code += n;
            k += size_t(n);
            // Must be tested before the shift. Three codes of length 1 give 3 > 2 and fail, while
            // exactly filling a length is accepted.
            if (code > (1 << length))  // more codes than this length can hold
                return false;
            // -1 is below every code, so decode() goes on to the next length.
            maxCode[length] = n ? code - 1 : -1;
            code <<= 1;
        }
        maxCode[17] = 0x7FFFFFFF;
        // Checked before the copy, since values holds 256 entries.
        if (k != total || total > 256)
            return false;
        std::copy(symbols, symbols + total, values);
        defined = true;
        return true;
    }
};

struct Component {
    int id = 0;
    int h = 1, v = 1;
    int quantTable = 0;
    int dcTable = 0, acTable = 0;
    size_t blocksPerLine = 0, blocksPerColumn = 0;  // allocated (whole MCUs)
    size_t usedPerLine = 0, usedPerColumn = 0;      // blocks covering the picture
    std::vector<int16_t> coefficients;              // 64 per block, natural order
    // The DC value of the component's previous block, to which the next coded difference is added.
    // It goes back to 0 at each scan and restart.
    int dcPredictor = 0;
    // Set when a scan names the component; run() refuses a picture in which one was left out.
    bool scanned = false;

    // Checks no range: row and column must lie within the allocated blocks. The stride is
    // blocksPerLine, padding included, also when a scan covers just the used blocks.
    int16_t* block(size_t row, size_t column) {
        return coefficients.data() + (row * blocksPerLine + column) * 64;
    }
};

// Reads the entropy-coded bytes of a scan: unstuffs 0xFF 0x00 and stops at a
// marker. Asking for a bit past a marker or past the end fails the reader.
struct BitReader {
    const uint8_t* data;
    size_t size;
    // The next byte to load; the bits still waiting belong to the byte before it.
    size_t position;
    uint32_t byte = 0;
    int bitsLeft = 0;
    bool failed = false;

    int bit() {
        if (bitsLeft == 0) {
            // An 0xFF at the very end of the data counts as a marker too, as no byte follows to
            // show it is stuffed.
            bool marker = position < size && data[position] == 0xFF &&
                          (position + 1 >= size || data[position + 1] != 0);
            // Failure sticks: every later bit is 0 and nothing advances, so callers may read
            // several values and test failed once.
            if (failed || position >= size || marker) {
                failed = true;
                return 0;
            }
            byte = data[position];
            // The pair 0xFF 0x00 stands for one data byte 0xFF, so both are passed.
            position += byte == 0xFF ? 2 : 1;
            bitsLeft = 8;
        }
        bitsLeft--;
        // Bits come out highest first.
        return int(byte >> bitsLeft) & 1;
    }
    int bits(int n) {
        int value = 0;
        for (int i = 0; i < n; i++) value = value << 1 | bit();
        return value;
    }
    // The n-bit magnitude category s value (JPEG's EXTEND).
    int extended(int s) {
        if (s == 0)
            return 0;
        int value = bits(s);
        return value < (1 << (s - 1)) ? value - (1 << s) + 1 : value;
    }
    // Works because canonical codes grow with length: the prefix of a longer code is larger than
    // every complete code of the current length, so the first length whose maxCode is not exceeded
    // is the right one.
    int decode(const HuffmanTable& table) {
        int32_t code = 0;
        for (int length = 1; length <= 16; length++) {
            code = code << 1 | bit();
            if (failed)
                return 0;
            if (code <= table.maxCode[length])
                return table.values[table.valueIndex[length] + code];
        }
        // Sixteen bits that match no code mean damaged data.
        failed = true;
        return 0;
    }
    // Drops what is left of the byte and steps over a restart marker.
    bool restart() {
        bitsLeft = 0;
        // Extra 0xFF bytes may stand before a marker.
        while (position + 1 < size && data[position] == 0xFF && data[position + 1] == 0xFF)
            position++;
        if (position + 1 >= size || data[position] != 0xFF || data[position + 1] < 0xD0 ||
            data[position + 1] > 0xD7)
            return false;
        position += 2;
        return true;
    }
};

// Serves one picture: position, tables and frame carry on from segment to segment and are not
// reset. The bytes are borrowed and must stay alive during run().
class Decoder {
public:
    Decoder(const uint8_t* bytes, size_t size) : data(bytes), size(size) {}

    bool run(size_t& width, size_t& height, std::vector<uint8_t>& rgb);

private:
    bool readMarkers();
    bool segment(size_t& length);
    bool quantisation(const uint8_t* p, size_t length);
    bool huffman(const uint8_t* p, size_t length);
    bool frameHeader(const uint8_t* p, size_t length, bool progressive);
    bool scan(const uint8_t* p, size_t length);
    bool decodeBlock(BitReader& in, Component& c, int16_t* block);
    void output(std::vector<uint8_t>& rgb);

    const uint8_t* data;
    size_t size;
    size_t position = 0;

    std::array<std::array<uint16_t, 64>, 4> quant{};  // natural order
    std::array<bool, 4> quantDefined{};
    std::array<HuffmanTable, 4> dcTables, acTables;

    bool haveFrame = false;
    bool progressive = false;
    size_t frameWidth = 0, frameHeight = 0;
    int maxH = 1, maxV = 1;
    size_t mcusPerLine = 0, mcusPerColumn = 0;
    std::vector<Component> components;
    int restartInterval = 0;
    int adobeTransform = -1;  // -1: no Adobe segment
    bool sawScan = false;

    // The scan being decoded.
    int spectralStart = 0, spectralEnd = 63, approxHigh = 0, approxLow = 0;
    // How many blocks still to come have no new coefficients in the band. It spans calls of
    // decodeBlock(), so scans and restarts must clear it.
    int eobRun = 0;
};

// High byte first; the caller makes sure that two bytes are there.
uint16_t read16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// One segment may hold several tables, each a byte of precision and index followed by 64 values of
// one or two bytes.
bool Decoder::quantisation(const uint8_t* p, size_t length) {
    while (length > 0) {
        int precision = p[0] >> 4, index = p[0] & 15;
        size_t need = 1 + (precision ? 128 : 64);
        if (precision > 1 || index > 3 || length < need)
            return false;
        // Stored in natural order to match the coefficients: the value with k = 2 goes to position
        // 8, the start of the second row.
        for (int k = 0; k < 64; k++)
            quant[size_t(index)][kZigzag[k]] = precision ? read16(p + 1 + 2 * k) : p[1 + k];
        quantDefined[size_t(index)] = true;
        p += need;
        length -= need;
    }
    return true;
}

bool Decoder::huffman(const uint8_t* p, size_t length) {
    while (length > 0) {
        if (length < 17)
            return false;
        int tableClass = p[0] >> 4, index = p[0] & 15;
        if (tableClass > 1 || index > 3)
            return false;
        size_t total = 0;
        for (int i = 0; i < 16; i++) total += p[1 + i];
        if (total > 256 || length < 17 + total)
            return false;
        // A table may be defined again between scans. Blocks already decoded are not affected,
        // because they hold coefficients and not codes.
        HuffmanTable& table = (tableClass ? acTables : dcTables)[size_t(index)];
        if (!table.build(p + 1, p + 17, total))
            return false;
        p += 17 + total;
        length -= 17 + total;
    }
    return true;
}

bool Decoder::frameHeader(const uint8_t* p, size_t length, bool isProgressive) {
    // A second frame is refused, and the length is checked before p[5] is read.
    if (haveFrame || length < 6)
        return false;
    int precision = p[0];
    frameHeight = read16(p + 1);
    frameWidth = read16(p + 3);
    size_t count = p[5];
    if (precision != 8 || (count != 1 && count != 3) || length != 6 + 3 * count)
        return false;
    // A height of 0, which JPEG allows when a later segment supplies it, is refused as well.
    if (frameWidth == 0 || frameHeight == 0 || frameWidth > JPEGDecoder::kMaxSide ||
        frameHeight > JPEGDecoder::kMaxSide || frameWidth * frameHeight > JPEGDecoder::kMaxPixels)
        return false;
    components.resize(count);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* c = p + 6 + 3 * i;
        Component& component = components[i];
        component.id = c[0];
        component.h = c[1] >> 4;
        component.v = c[1] & 15;
        component.quantTable = c[2];
        // Factors of at least 1 also keep the divisions by maxH and maxV below from dividing by
        // zero.
        if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4 ||
            component.quantTable > 3)
            return false;
        // Scans find their components by id, so ids must differ.
        for (size_t j = 0; j < i; j++)
            if (components[j].id == component.id)
                return false;
    }
    // One component is coded block by block whatever its factors say.
    if (count == 1)
        components[0].h = components[0].v = 1;
    for (const Component& c : components) {
        maxH = std::max(maxH, c.h);
        maxV = std::max(maxV, c.v);
    }
    // Rounded up to whole MCUs: a width of 100 with maxH 2 takes (100 + 15) / 16 = 7 MCUs, or 112
    // pixels.
    mcusPerLine = (frameWidth + 8 * size_t(maxH) - 1) / (8 * size_t(maxH));
    mcusPerColumn = (frameHeight + 8 * size_t(maxV) - 1) / (8 * size_t(maxV));
    size_t blocks = 0;
    for (Component& c : components) {
        c.blocksPerLine = mcusPerLine * size_t(c.h);
        c.blocksPerColumn = mcusPerColumn * size_t(c.v);
        // For that width a component with h = 2 has 100 samples, so 13 used blocks of 14
        // allocated; one with h = 1 has 50 samples and uses all 7.
        size_t samplesAcross = (frameWidth * size_t(c.h) + size_t(maxH) - 1) / size_t(maxH);
        size_t samplesDown = (frameHeight * size_t(c.v) + size_t(maxV) - 1) / size_t(maxV);
        c.usedPerLine = (samplesAcross + 7) / 8;
        c.usedPerColumn = (samplesDown + 7) / 8;
        blocks += c.blocksPerLine * c.blocksPerColumn;
    }
    // Every block costs at least a bit of the file (padding blocks aside), so
    // a short file cannot make a large picture's memory.
    if (blocks > size * 32 + 4096)
        return false;
    // The zeros matter: the block decoder skips zero coefficients without storing them, and
    // refinement takes zero to mean not found yet. Running out of memory becomes an ordinary
    // failure.
    try {
        for (Component& c : components)
            c.coefficients.assign(c.blocksPerLine * c.blocksPerColumn * 64, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    progressive = isProgressive;
    haveFrame = true;
    return true;
}

// Adds what the current scan holds for one block: everything in a sequential file, otherwise a DC
// value, one more DC bit, or a band of AC coefficients in its first or a refining pass.
bool Decoder::decodeBlock(BitReader& in, Component& c, int16_t* block) {
    if (!progressive) {
        // A failed read gives 0 here and is caught by the test of in.failed at the end.
        int s = in.decode(dcTables[size_t(c.dcTable)]);
        if (s > 15)
            return false;
        // The cast keeps the running sum within 16 bits, however many differences are added.
        c.dcPredictor = int16_t(c.dcPredictor + in.extended(s));
        block[0] = int16_t(c.dcPredictor);
        const HuffmanTable& ac = acTables[size_t(c.acTable)];
        for (int k = 1; k < 64;) {
            // The high half of the symbol is a run of zeros, the low half the size of the value
            // after it. 0x23 at k = 1 skips two places and stores a 3-bit value at k = 3. 0xF0
            // means sixteen zeros; any other symbol of size 0 ends the block.
            int rs = in.decode(ac);
            int r = rs >> 4, size = rs & 15;
            if (in.failed)
                return false;
            if (size == 0) {
                if (r != 15)
                    break;
                k += 16;
                continue;
            }
            k += r;
            // A run can lead past the block, so k is checked before it indexes kZigzag.
            if (k > 63)
                return false;
            block[kZigzag[k]] = int16_t(in.extended(size));
            k++;
        }
        return !in.failed;
    }
    if (spectralStart == 0) {
        if (approxHigh == 0) {
            int s = in.decode(dcTables[size_t(c.dcTable)]);
            if (s > 15)
                return false;
            c.dcPredictor = int16_t(c.dcPredictor + in.extended(s));
            // The predictor stays unshifted while the block gets the scaled value: 5 with
            // approxLow 1 is stored as 10. The shift goes through unsigned because the predictor
            // may be negative.
            block[0] = int16_t(unsigned(c.dcPredictor) << approxLow);
        } else if (in.bit()) {
            // A refining scan holds one plain bit per block, which fills the next lower place: 10
            // becomes 11 when approxLow is 0.
            block[0] = int16_t(block[0] | (1 << approxLow));
        }
        return !in.failed;
    }
    const HuffmanTable& ac = acTables[size_t(c.acTable)];
    if (approxHigh == 0) {  // first pass of a band
        // Within a run the block takes no bits at all.
        if (eobRun > 0) {
            eobRun--;
            return true;
        }
        for (int k = spectralStart; k <= spectralEnd;) {
            int rs = in.decode(ac);
            int r = rs >> 4, size = rs & 15;
            if (in.failed)
                return false;
            if (size == 0) {
                if (r < 15) {
                    // The run's length is 2^r plus r further bits, less this block. With r = 3 and
                    // bits worth 5 that leaves 8 - 1 + 5 = 12 blocks to come.
                    eobRun = (1 << r) - 1;
                    if (r)
                        eobRun += in.bits(r);
                    break;
                }
                k += 16;
                continue;
            }
            k += r;
            // The limit is the end of the scan's band, not of the block.
            if (k > spectralEnd)
                return false;
            block[kZigzag[k]] = int16_t(unsigned(in.extended(size)) << approxLow);
            k++;
        }
        return !in.failed;
    }
    // Refinement of a band: one more bit of every coefficient already
    // non-zero, and new coefficients of magnitude one.
    const int plus = 1 << approxLow, minus = -plus;
    // Reads its bit in every case, to stay in step with the data. A set bit moves the coefficient
    // away from zero: with plus 2, 4 becomes 6 and -4 becomes -6.
    auto refine = [&](int16_t& coefficient) {
        if (in.bit() && (coefficient & plus) == 0)
            coefficient = int16_t(coefficient + (coefficient >= 0 ? plus : minus));
    };
    int k = spectralStart;
    if (eobRun == 0) {
        for (; k <= spectralEnd; k++) {
            int rs = in.decode(ac);
            int r = rs >> 4, size = rs & 15;
            if (in.failed)
                return false;
            int value = 0;
            if (size == 0) {
                if (r < 15) {
                    // Unlike in the first pass this block is counted too, since the code at the
                    // end must still refine its remaining coefficients and then takes one off.
                    eobRun = 1 << r;
                    if (r)
                        eobRun += in.bits(r);
                    break;
                }
            } else {
                if (size != 1)
                    return false;
                // The sign comes before the correction bits of the coefficients passed over below,
                // so it has to be read now.
                value = in.bit() ? plus : minus;
            }
            // Just the zeros count towards the run; non-zero coefficients on the way are refined.
            // With r = 1 and 4, 0, -4, 0 ahead, it refines 4, skips a zero, refines -4 and stops
            // at the last zero. For sixteen zeros r is 15, and the outer k++ steps over the
            // sixteenth.
            while (k <= spectralEnd) {
                int16_t& coefficient = block[kZigzag[k]];
                if (coefficient != 0) {
                    refine(coefficient);
                } else {
                    if (r == 0)
                        break;
                    r--;
                }
                k++;
            }
            if (value) {
                if (k > spectralEnd)
                    return false;
                block[kZigzag[k]] = int16_t(value);
            }
            if (in.failed)
                return false;
        }
    }
    if (eobRun > 0) {
        // Carries on where the loop above stopped, or at the band's start when the run began in an
        // earlier block.
        for (; k <= spectralEnd; k++) {
            int16_t& coefficient = block[kZigzag[k]];
            if (coefficient != 0)
                refine(coefficient);
        }
        eobRun--;
    }
    return !in.failed;
}

// Checks the scan's header against frame and tables, decodes its blocks and leaves position at the
// next marker.
bool Decoder::scan(const uint8_t* p, size_t length) {
    if (!haveFrame || length < 1)
        return false;
    size_t count = p[0];
    if (count < 1 || count > components.size() || length != 4 + 2 * count)
        return false;
    std::vector<Component*> members;
    int blocksInMcu = 0;
    for (size_t i = 0; i < count; i++) {
        int id = p[1 + 2 * i], tables = p[2 + 2 * i];
        Component* found = nullptr;
        for (Component& c : components)
            if (c.id == id)
                found = &c;
        // Naming a component twice would decode its blocks twice in one MCU.
        if (!found || std::find(members.begin(), members.end(), found) != members.end())
            return false;
        found->dcTable = tables >> 4;
        found->acTable = tables & 15;
        if (found->dcTable > 3 || found->acTable > 3)
            return false;
        blocksInMcu += found->h * found->v;
        members.push_back(found);
    }
    // The length test above guarantees these three bytes.
    const uint8_t* tail = p + 1 + 2 * count;
    spectralStart = tail[0];
    spectralEnd = tail[1];
    approxHigh = tail[2] >> 4;
    approxLow = tail[2] & 15;
    // JPEG's limit of ten blocks holds for interleaved scans alone; with one component the MCU is
    // a single block.
    if (count > 1 && blocksInMcu > 10)
        return false;
    if (!progressive) {
        if (spectralStart != 0 || spectralEnd != 63 || approxHigh != 0 || approxLow != 0)
            return false;
    } else {
        // approxHigh is 0 in a first pass; a refining pass adds exactly one bit, so it must be one
        // above approxLow.
        if (spectralStart > spectralEnd || spectralEnd > 63 || approxLow > 13 ||
            (approxHigh != 0 && approxHigh != approxLow + 1))
            return false;
        if ((spectralStart == 0) != (spectralEnd == 0))  // DC and AC never share a scan
            return false;
        // AC bands come one component at a time, which is why a single eobRun is enough.
        if (spectralStart > 0 && count != 1)
            return false;
    }
    // Refining DC reads plain bits and needs no table.
    bool needDC = !progressive || (spectralStart == 0 && approxHigh == 0);
    bool needAC = !progressive || spectralStart > 0;
    for (Component* c : members) {
        if ((needDC && !dcTables[size_t(c->dcTable)].defined) ||
            (needAC && !acTables[size_t(c->acTable)].defined))
            return false;
        c->dcPredictor = 0;
        c->scanned = true;
    }
    eobRun = 0;
    sawScan = true;

    BitReader in{data, size, position};
    size_t mcusAcross, mcusDown;
    // A scan of one component leaves out the padding blocks, so it counts the used blocks; an
    // interleaved one codes whole MCUs with their padding.
    if (count == 1) {
        mcusAcross = members[0]->usedPerLine;
        mcusDown = members[0]->usedPerColumn;
    } else {
        mcusAcross = mcusPerLine;
        mcusDown = mcusPerColumn;
    }
    size_t total = mcusAcross * mcusDown;
    size_t sinceRestart = 0;
    for (size_t m = 0; m < total; m++) {
        // Tested before an MCU is read, so no marker is demanded after the last one. Predictors
        // and run start afresh, as at the start of a scan.
        if (restartInterval > 0 && sinceRestart == size_t(restartInterval)) {
            if (!in.restart())
                return false;
            sinceRestart = 0;
            eobRun = 0;
            for (Component* c : members) c->dcPredictor = 0;
        }
        size_t row = m / mcusAcross, column = m % mcusAcross;
        if (count == 1) {
            if (!decodeBlock(in, *members[0], members[0]->block(row, column)))
                return false;
        } else {
            // Each component supplies v rows of h blocks in turn. With h = 2, MCU column 3 holds
            // block columns 6 and 7.
            for (Component* c : members)
                for (int y = 0; y < c->v; y++)
                    for (int x = 0; x < c->h; x++)
                        if (!decodeBlock(in, *c,
                                         c->block(row * size_t(c->v) + size_t(y),
                                                  column * size_t(c->h) + size_t(x))))
                            return false;
        }
        sinceRestart++;
    }
    // On to the next marker (a restart marker after the last interval is
    // stepped over).
    position = in.position;
    // Steps one byte at a time, so that after 0xFF 0xFF the second one can still begin a marker.
    while (position + 1 < size &&
           (data[position] != 0xFF || data[position + 1] == 0 || data[position + 1] == 0xFF ||
            (data[position + 1] >= 0xD0 && data[position + 1] <= 0xD7)))
        position++;
    // False when the data ends without another marker, so a file cut off after its scan fails.
    return position + 1 < size;
}

bool Decoder::readMarkers() {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    position = 2;
    for (;;) {
        if (position + 1 >= size || data[position] != 0xFF)
            return false;
        while (position + 1 < size && data[position + 1] == 0xFF) position++;  // fill bytes
        if (position + 1 >= size)
            return false;
        int marker = data[position + 1];
        position += 2;
        // The end marker counts as success only after at least one scan.
        if (marker == 0xD9)
            return sawScan;
        // These markers carry no length and have no place between segments.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return false;
        if (position + 2 > size)
            return false;
        // The length includes its own two bytes, hence the lower limit of 2.
        size_t length = read16(data + position);
        if (length < 2 || position + length > size)
            return false;
        const uint8_t* p = data + position + 2;
        size_t bodyLength = length - 2;
        // Moved on before the segment is handled, because scan() starts reading at position and
        // then sets it anew.
        position += length;
        bool ok = true;
        switch (marker) {
            // Both sequential kinds are read alike; frameHeader() admits 8-bit samples alone.
            case 0xC0:
            case 0xC1:
                ok = frameHeader(p, bodyLength, false);
                break;
            case 0xC2:
                ok = frameHeader(p, bodyLength, true);
                break;
            case 0xC4:
                ok = huffman(p, bodyLength);
                break;
            case 0xDB:
                ok = quantisation(p, bodyLength);
                break;
            case 0xDD:
                if (bodyLength != 2)
                    return false;
                // An interval of 0 switches restarts off for the scans that follow.
                restartInterval = read16(p);
                break;
            case 0xDA:
                ok = scan(p, bodyLength);
                break;
            case 0xEE:
                // The length test covers p[11], the byte that names the colour transform.
                if (bodyLength >= 12 && std::equal(p, p + 5, "Adobe"))
                    adobeTransform = p[11];
                break;
            default:
                // Other application segments and comments are skipped; other
                // frame kinds (lossless, hierarchical, arithmetic coding) and
                // anything unknown end the reading.
                ok = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
                break;
        }
        if (!ok)
            return false;
    }
}

// The eight-point inverse DCT as a table: out[x] = sum over u of
// table[x][u] * in[u].
struct InverseDCT {
    float table[8][8];
    InverseDCT() {
        for (int x = 0; x < 8; x++)
            for (int u = 0; u < 8; u++)
                table[x][u] = float((u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 *
                                    std::cos((2 * x + 1) * u * std::numbers::pi / 16));
    }
    // Multiplies by the quantisation table, then transforms rows and after them columns. Two
    // passes take 16 products per sample where the direct double sum would take 64.
    void run(const int16_t* in, const uint16_t* q, uint8_t* out, size_t stride) const {
        float f[64], rows[64];
        for (int i = 0; i < 64; i++) f[i] = float(in[i]) * float(q[i]);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                float sum = 0;
                for (int u = 0; u < 8; u++) sum += table[x][u] * f[y * 8 + u];
                rows[y * 8 + x] = sum;
            }
        for (int x = 0; x < 8; x++)
            for (int y = 0; y < 8; y++) {
                float sum = 0;
                for (int v = 0; v < 8; v++) sum += table[y][v] * rows[v * 8 + x];
                // Samples are coded around zero, so 128 shifts them to 0..255. Clamping must
                // precede the cast, because converting a float outside the byte's range is
                // undefined.
                float value = std::round(sum + 128);
                out[size_t(y) * stride + size_t(x)] = uint8_t(std::clamp(value, 0.0f, 255.0f));
            }
    }
};

uint8_t clampByte(float value) {
    return uint8_t(std::clamp(std::round(value), 0.0f, 255.0f));
}

void Decoder::output(std::vector<uint8_t>& rgb) {
    // Built on first use and shared by all later pictures.
    static const InverseDCT idct;
    std::vector<std::vector<uint8_t>> planes(components.size());
    std::vector<std::vector<size_t>> columns(components.size());
    for (size_t i = 0; i < components.size(); i++) {
        Component& c = components[i];
        size_t stride = c.blocksPerLine * 8;
        // The plane has room for the padding blocks, but just the used ones are transformed; the
        // lookups below stay inside those.
        planes[i].assign(stride * c.blocksPerColumn * 8, 0);
        for (size_t row = 0; row < c.usedPerColumn; row++)
            for (size_t column = 0; column < c.usedPerLine; column++)
                idct.run(c.block(row, column), quant[size_t(c.quantTable)].data(),
                         planes[i].data() + row * 8 * stride + column * 8, stride);
        columns[i].resize(frameWidth);
        // Each pixel takes the sample that covers it, without smoothing: with h = 1 and maxH = 2,
        // pixels 0 and 1 read sample 0, pixels 2 and 3 sample 1.
        for (size_t x = 0; x < frameWidth; x++) columns[i][x] = x * size_t(c.h) / size_t(maxH);
    }
    bool transform = components.size() == 3;
    if (transform) {
        // An Adobe segment decides before the component ids are looked at. With neither hint,
        // three components are taken as YCbCr.
        if (adobeTransform >= 0)
            transform = adobeTransform != 0;
        else if (components[0].id == 'R' && components[1].id == 'G' && components[2].id == 'B')
            transform = false;
    }
    rgb.resize(frameWidth * frameHeight * 3);
    uint8_t* out = rgb.data();
    for (size_t y = 0; y < frameHeight; y++) {
        const uint8_t* rows[3];
        for (size_t i = 0; i < components.size(); i++) {
            const Component& c = components[i];
            // Evaluated from left to right, so the division yields a whole sample row before the
            // stride is applied: y = 5 with v = 1 and maxV = 2 is row 2.
            rows[i] = planes[i].data() + y * size_t(c.v) / size_t(maxV) * c.blocksPerLine * 8;
        }
        for (size_t x = 0; x < frameWidth; x++, out += 3) {
            if (components.size() == 1) {
                out[0] = out[1] = out[2] = rows[0][columns[0][x]];
                continue;
            }
            float a = rows[0][columns[0][x]], b = rows[1][columns[1][x]],
                  c = rows[2][columns[2][x]];
            if (!transform) {
                out[0] = uint8_t(a), out[1] = uint8_t(b), out[2] = uint8_t(c);
                continue;
            }
            // The colour differences are stored around 128. The samples 100, 128, 178 give b = 0
            // and c = 50, hence red 170, green 64 and blue 100.
            b -= 128, c -= 128;
            out[0] = clampByte(a + 1.402f * c);
            out[1] = clampByte(a - 0.344136f * b - 0.714136f * c);
            out[2] = clampByte(a + 1.772f * b);
        }
    }
}

bool Decoder::run(size_t& width, size_t& height, std::vector<uint8_t>& rgb) {
    if (!readMarkers())
        return false;
    // Quantisation tables are used only in output(), so it is enough that they are there by the
    // end of the file.
    for (const Component& c : components)
        if (!quantDefined[size_t(c.quantTable)] || !c.scanned)
            return false;
    try {
        output(rgb);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Set last, so a failed run leaves the caller's sizes alone.
    width = frameWidth;
    height = frameHeight;
    return true;
}

}  // namespace

// Clears the earlier result first and again on failure, because output() may have resized rgb_
// before something went wrong.
bool JPEGDecoder::decode(const uint8_t* bytes, size_t size) {
    width_ = height_ = 0;
    rgb_.clear();
    if (!bytes)
        return false;
    Decoder decoder(bytes, size);
    if (!decoder.run(width_, height_, rgb_)) {
        width_ = height_ = 0;
        rgb_.clear();
        return false;
    }
    return true;
}

}  // namespace CGStandIn
