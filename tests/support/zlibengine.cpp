/*
 * Adapts zlib's streaming calls to the compressor and decompressor interfaces, moving data through
 * fixed 4096-byte chunks. Compressed bytes go straight to the output stream as write() produces
 * them, and finish() must follow the last write to flush what zlib still holds and end the data.
 * Reading pulls input only when the previous chunk is used up, so one chunk can serve several
 * reads. Both directions need a successful init() first and keep only a pointer to the stream,
 * which must outlive their use of it.
 */
#include "support/zlibengine.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "containers/fstream.h"

using namespace Kestrovan;

namespace KestrovanTest {

namespace {

constexpr int32 kChunk = 4096;

class ZlibCompressor : public FCompressor {
public:
    ~ZlibCompressor() override {
        if (started)
            deflateEnd(&z);
    }
    bool init(FStream* stream, double level) override {
        output = stream;
        // Levels between 0 and 1 are a fraction of zlib's best (the archives
        // ask for 0.5); others are zlib's own levels.
        int zlevel = level < 0                ? Z_DEFAULT_COMPRESSION
                     : level > 0 && level < 1 ? static_cast<int>(level * 9 + 0.5)
                                              : static_cast<int>(level);
        // A level of 0.5 becomes int(4.5 + 0.5) = 5, while exactly 1 is zlib's level 1, its
        // fastest; anything above 9 is capped because deflateInit rejects it.
        started = deflateInit(&z, zlevel > 9 ? 9 : zlevel) == Z_OK;
        return started && output;
    }
    bool write(const void* bytes, int32 count) override {
        if (!started || count < 0)
            return false;
        z.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
        z.avail_in = static_cast<uInt>(count);
        return pump(Z_NO_FLUSH) && z.avail_in == 0;
    }
    void finish() override {
        if (started && !finished) {
            finished = true;
            z.avail_in = 0;
            pump(Z_FINISH);
        }
    }

private:
    bool pump(int mode) {
        Bytef out[kChunk];
        for (;;) {
            z.next_out = out;
            z.avail_out = kChunk;
            int result = deflate(&z, mode);
            if (result == Z_STREAM_ERROR)
                return false;
            int64 produced = kChunk - z.avail_out;
            if (produced > 0 && output->writeRaw(out, produced) != produced)
                return false;
            // Spare output space means deflate has taken all the input. If the output filled
            // exactly, one more pass yields nothing and returns Z_BUF_ERROR, which is harmless
            // here. Finishing must instead loop until Z_STREAM_END.
            if (mode == Z_FINISH ? result == Z_STREAM_END : z.avail_out != 0)
                return true;
        }
    }

    z_stream z{};
    FStream* output = nullptr;
    bool started = false;
    bool finished = false;
};

class ZlibDecompressor : public FDecompressor {
public:
    ~ZlibDecompressor() override { finish(); }
    bool init(FStream* stream) override {
        // Releases the earlier inflate state before z is cleared, so the object can be initialised
        // again for another stream.
        finish();
        input = stream;
        z = z_stream{};
        ended = false;
        started = inflateInit(&z) == Z_OK;
        return started && input;
    }
    int32 read(void* buffer, int32 count) override {
        if (!started || count <= 0)
            return count == 0 ? 0 : -1;
        if (ended)
            return 0;
        z.next_out = static_cast<Bytef*>(buffer);
        z.avail_out = static_cast<uInt>(count);
        while (z.avail_out > 0) {
            if (z.avail_in == 0) {
                int64 got = input->readRaw(in, kChunk);
                if (got <= 0)
                    break;  // Truncated data: what was inflated so far.
                z.next_in = in;
                z.avail_in = static_cast<uInt>(got);
            }
            int result = inflate(&z, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (result != Z_OK)
                return -1;
        }
        // With count 100 and 30 bytes of space left, this gives 70. A truncated stream can thus
        // return a short count first and -1 on the next read.
        int32 delivered = count - static_cast<int32>(z.avail_out);
        if (delivered == 0 && !ended)
            return -1;  // The input ran out before the end of the data.
        return delivered;
    }
    void finish() override {
        if (started)
            inflateEnd(&z);
        started = false;
    }

private:
    z_stream z{};
    FStream* input = nullptr;
    // A member, not a local, because z.next_in may still point into it between reads.
    Bytef in[kChunk];
    bool started = false;
    bool ended = false;
};

}  // namespace

FCompressor* ZlibEngine::createCompressor() {
    return new ZlibCompressor;
}

FDecompressor* ZlibEngine::createDecompressor() {
    return new ZlibDecompressor;
}

}  // namespace KestrovanTest
