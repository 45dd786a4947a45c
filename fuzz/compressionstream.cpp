// Compressed data from outside (an archive member, a file): decompressed
// through the compression stream, with a bound on the declared size, seeks
// back and forth and a decompressed copy. The first byte chooses the
// declared size (0: unknown) and the seek targets; the rest is the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/fmemorystream.h"
#include "storage/fcompressionstream.h"
#include "support/compressionengines.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    static KestrovanTest::CompressionEngines registry;
    uint8_t choice = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    auto* input = new FMemoryStream(bytes.data(), static_cast<int32>(bytes.size()));
    int64 declared = choice & 0x80 ? static_cast<int64>(choice & 0x7F) * 512 : -1;
    auto* reading = new FCompressionStream(input, KestrovanTest::ZlibEngine::kClassID);
    if (reading->openForReading(declared)) {
        uint8_t buffer[4096];
        int64 total = 0;
        // Unknown sizes stop at 16 MB: the fuzzer's own bound, not the stream's.
        for (int64 n; total < (16 << 20) && (n = reading->readRaw(buffer, sizeof buffer)) > 0;)
            total += n;
        reading->seek(choice & 0x0F, FStreamer::kSeekSet);
        reading->seek(choice & 0x30, FStreamer::kSeekCurrent);
        reading->rewind();
        if (declared > 0) {
            FDecompressedCopy copy(reading);
            FStream* seekable = copy.getStream();
            seekable->seek(0, FStreamer::kSeekEnd);
        }
    }
    reading->dropReference();
    input->dropReference();
    return 0;
}
