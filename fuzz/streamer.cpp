// The typed streamer's readers: the first bytes (up to a 0) choose the reads
// and the byte order, the rest is the stream they read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzinput.h"

using namespace Kestrovan;

// Results of the reads are ignored, so the loop goes on through the chosen reads even after one
// has failed, for instance at the end of the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    std::string reads = input.text();
    FMemoryStream stream;
    input.rest(stream);
    for (char read : reads) {
        // Unsigned, so that the remainder in the default case can't be negative: as a signed char,
        // 0x8F would give -1 there instead of 7.
        uint8 op = static_cast<uint8>(read);
        // The top bit is the byte order and the low seven the read: 0x87 reads four 16-bit
        // integers in little-endian order, 0x07 the same in big-endian.
        stream.setByteOrder(op & 0x80 ? FStreamer::kLittleEndian : FStreamer::kBigEndian);
        int64 wide = 0;
        double real = 0;
        float single = 0;
        bool flag = false;
        char16 unit = 0;
        // The array reads below pass 4 as their count, which must not exceed these sizes.
        int16 shorts[4];
        int32 ints[4];
        int64 longs[4];
        double reals[4];
        char16 text16[16];
        char text8[16];
        switch (op & 0x7F) {
            case 0:
                stream.readInt16(*shorts);
                break;
            case 1:
                stream.readInt32(*ints);
                break;
            case 2:
                stream.readInt64(wide);
                break;
            case 3:
                stream.readDouble(real);
                break;
            case 4:
                stream.readFloat(single);
                break;
            case 5:
                stream.readBool(flag);
                break;
            case 6:
                stream.readWideChar(unit);
                break;
            case 7:
                stream.readInt16Array(shorts, 4);
                break;
            case 8:
                stream.readInt32Array(ints, 4);
                break;
            case 9:
                stream.readInt64Array(longs, 4);
                break;
            case 10:
                stream.readDoubleArray(reals, 4);
                break;
            case 11:
                // The caller owns the returned block; freeing null does nothing.
                std::free(stream.readLengthPrefixed());
                break;
            case 12:
                stream.readUtf8Text(text16, 16);
                break;
            case 13:
                stream.readTextLine(text8, sizeof(text8));
                break;
            default:
                // Codes 14 to 127 move 0 to 7 bytes forward: 0x0E and 0x8E both skip 6, as 0x80 is
                // a multiple of 8.
                stream.seek(op % 8, FStreamer::kSeekCurrent);
                break;
        }
    }
    return 0;
}
