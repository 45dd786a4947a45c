// Streaming 1,000,000 int32 values big-endian into a memory buffer and back
// through FStreamer, against a plain loop that swaps the bytes itself.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/fstreamer.h"
#include "tests/support/memorystreamer.h"

using namespace Kestrovan;

namespace {

// Both benchmarks build a fresh buffer in each iteration, write 0 to 999999 and sum what they read
// back, so allocation counts towards the time on either side.
constexpr int32 kCount = 1000000;

void FStreamerInt32RoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        MemoryStreamer stream;
        stream.memory.bytes.reserve(1 << 20);
        for (int32 i = 0; i < kCount; i++) stream.writeInt32(i);
        // Writing leaves the position at the end; reading has to start again at the first value.
        stream.rewind();
        // The total, 499999500000, does not fit in 32 bits.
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
        // Room for 1048576 bytes of the 4000000 written, so the vector still reallocates inside
        // the timed loop.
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
            // memcpy reads the four bytes without alignment or aliasing trouble; the last offset
            // is 3999996.
            std::memcpy(&raw, bytes.data() + i * 4, 4);
            sum += static_cast<int32>(__builtin_bswap32(raw));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(PlainLoopInt32RoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
