// Streaming 1,000,000 int32 values big-endian into a memory buffer and back
// through FStreamer, against a plain loop that swaps the bytes itself.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/fbuffer.h"
#include "base/fstreamer.h"

using namespace Kestrovan;

namespace {

constexpr int32 kCount = 1000000;

// A streamer whose bytes live in a Buffer: writes append, reads go from the
// fill size on.
class BufferStreamer : public FStreamer {
public:
    BufferStreamer() : FStreamer(kBigEndian) { buffer.setDelta(1 << 20); }

    int64 readRaw(void* data, int64 size) override {
        return buffer.readBytes(data, static_cast<uint32>(size));
    }
    int64 writeRaw(const void* data, int64 size) override {
        return buffer.appendBytes(data, static_cast<uint32>(size)) ? size : 0;
    }
    int64 seek(int64 position, int32 mode) override {
        int64 base = mode == kSeekCurrent ? buffer.getUsedSize()
                     : mode == kSeekEnd   ? buffer.getCapacity()
                                          : 0;
        return buffer.setUsedSize(static_cast<uint32>(base + position)) ? base + position : -1;
    }
    int64 tell() override { return buffer.getUsedSize(); }

    Buffer buffer;
};

void FStreamerInt32RoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        BufferStreamer stream;
        for (int32 i = 0; i < kCount; i++) stream.writeInt32(i);
        stream.seek(0, FStreamer::kSeekSet);
        int64 sum = 0;
        int32 value;
        for (int32 i = 0; i < kCount; i++) {
            stream.readInt32(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(FStreamerInt32RoundTrip)->Unit(benchmark::kMillisecond);

void PlainLoopInt32RoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8> bytes;
        bytes.reserve(1 << 20);
        for (int32 i = 0; i < kCount; i++) {
            uint32 swapped = __builtin_bswap32(static_cast<uint32>(i));
            uint8 raw[4];
            std::memcpy(raw, &swapped, 4);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        int64 sum = 0;
        for (int32 i = 0; i < kCount; i++) {
            uint32 raw;
            std::memcpy(&raw, bytes.data() + i * 4, 4);
            sum += static_cast<int32>(__builtin_bswap32(raw));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(PlainLoopInt32RoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
