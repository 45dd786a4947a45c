// Streaming 1,000,000 int32 values big-endian into a memory stream and back,
// one call per value and as one array (FMemoryStream directly, and through an
// IBStreamer over it), against a plain loop that swaps the bytes itself into
// a byte vector.
#include "base/fstreamer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "storage/fmemorystream.h"

using namespace Kestrovan;

namespace {

constexpr int32 kCount = 1000000;

std::vector<int32> values() {
    std::vector<int32> made(kCount);
    for (int32 i = 0; i < kCount; i++) made[i] = i;
    return made;
}

void FStreamerInt32RoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        FMemoryStream stream;
        for (int32 i = 0; i < kCount; i++) stream.writeInt32(i);
        stream.rewind();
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

// Writes the values as one array into a fresh memory stream and reads them
// back as one, through the streamer that useStreamer makes for the stream.
template <class UseStreamer>
void arrayRoundTrip(benchmark::State& state, UseStreamer useStreamer) {
    std::vector<int32> source = values();
    std::vector<int32> read(kCount);
    for (auto _ : state) {
        FMemoryStream stream;
        useStreamer(stream, [&](FStreamer& streamer) {
            streamer.writeInt32Array(source.data(), kCount);
            stream.rewind();
            streamer.readInt32Array(read.data(), kCount);
        });
        benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void FStreamerInt32ArrayRoundTrip(benchmark::State& state) {
    arrayRoundTrip(state, [](FMemoryStream& stream, auto run) { run(stream); });
}
BENCHMARK(FStreamerInt32ArrayRoundTrip)->Unit(benchmark::kMillisecond);

void IBStreamerInt32ArrayRoundTrip(benchmark::State& state) {
    arrayRoundTrip(state, [](FMemoryStream& stream, auto run) {
        IBStreamer streamer(&stream);
        run(streamer);
    });
}
BENCHMARK(IBStreamerInt32ArrayRoundTrip)->Unit(benchmark::kMillisecond);

void PlainLoopInt32RoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8> bytes;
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

// The array forms' baseline: the values swapped into a byte block and back.
void PlainLoopInt32ArrayRoundTrip(benchmark::State& state) {
    std::vector<int32> source = values();
    std::vector<int32> read(kCount);
    for (auto _ : state) {
        std::vector<uint8> bytes(size_t(kCount) * 4);
        for (int32 i = 0; i < kCount; i++) {
            uint32 swapped = __builtin_bswap32(static_cast<uint32>(source[i]));
            std::memcpy(bytes.data() + size_t(i) * 4, &swapped, 4);
        }
        for (int32 i = 0; i < kCount; i++) {
            uint32 raw;
            std::memcpy(&raw, bytes.data() + size_t(i) * 4, 4);
            read[i] = static_cast<int32>(__builtin_bswap32(raw));
        }
        benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(PlainLoopInt32ArrayRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
