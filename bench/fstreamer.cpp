// Streaming n int32 values (1e3..1e6) big-endian into a memory stream and
// back, one call per value and as one array (FMemoryStream directly, and
// through an IBStreamer over it), against a plain loop that swaps the bytes
// itself into a block of the same size. Both sides start from a block that
// already has room for all values and that nobody clears: the stream by
// setSize, the loop by an uninitialised allocation.
#include "base/fstreamer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "containers/fmemorystream.h"

using namespace Kestrovan;

namespace {

std::vector<int32> values(int32 count) {
    std::vector<int32> made(count);
    for (int32 i = 0; i < count; i++) made[i] = i;
    return made;
}

// A stream with room for count values, positioned at the start.
void reserve(FMemoryStream& stream, int32 count) {
    stream.setSize(int64(count) * 4);
    stream.rewind();
}

#define COUNTS ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)

void FStreamerInt32RoundTrip(benchmark::State& state) {
    const int32 count = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        FMemoryStream stream;
        reserve(stream, count);
        for (int32 i = 0; i < count; i++) stream.writeInt32(i);
        stream.rewind();
        int64 sum = 0;
        int32 value;
        for (int32 i = 0; i < count; i++) {
            stream.readInt32(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FStreamerInt32RoundTrip)->COUNTS->Unit(benchmark::kMicrosecond);

// Writes the values as one array into a fresh memory stream and reads them
// back as one, through the streamer that useStreamer makes for the stream.
template <class UseStreamer>
void arrayRoundTrip(benchmark::State& state, UseStreamer useStreamer) {
    const int32 count = static_cast<int32>(state.range(0));
    std::vector<int32> source = values(count);
    std::vector<int32> read(count);
    for (auto _ : state) {
        FMemoryStream stream;
        reserve(stream, count);
        useStreamer(stream, [&](FStreamer& streamer) {
            streamer.writeInt32Array(source.data(), count);
            stream.rewind();
            streamer.readInt32Array(read.data(), count);
        });
        benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void FStreamerInt32ArrayRoundTrip(benchmark::State& state) {
    arrayRoundTrip(state, [](FMemoryStream& stream, auto run) { run(stream); });
}
BENCHMARK(FStreamerInt32ArrayRoundTrip)->COUNTS->Unit(benchmark::kMicrosecond);

void IBStreamerInt32ArrayRoundTrip(benchmark::State& state) {
    arrayRoundTrip(state, [](FMemoryStream& stream, auto run) {
        IBStreamer streamer(&stream);
        run(streamer);
    });
}
BENCHMARK(IBStreamerInt32ArrayRoundTrip)->COUNTS->Unit(benchmark::kMicrosecond);

// One value at a time through a write pointer into the block and back.
void PlainLoopInt32RoundTrip(benchmark::State& state) {
    const int32 count = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<uint8[]> bytes(new uint8[size_t(count) * 4]);
        uint8* out = bytes.get();
        for (int32 i = 0; i < count; i++) {
            uint32 swapped = __builtin_bswap32(static_cast<uint32>(i));
            std::memcpy(out, &swapped, 4);
            out += 4;
        }
        benchmark::DoNotOptimize(bytes.get());
        int64 sum = 0;
        for (int32 i = 0; i < count; i++) {
            uint32 raw;
            std::memcpy(&raw, bytes.get() + size_t(i) * 4, 4);
            sum += static_cast<int32>(__builtin_bswap32(raw));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PlainLoopInt32RoundTrip)->COUNTS->Unit(benchmark::kMicrosecond);

// The array forms' baseline: the values swapped into a byte block and back.
void PlainLoopInt32ArrayRoundTrip(benchmark::State& state) {
    const int32 count = static_cast<int32>(state.range(0));
    std::vector<int32> source = values(count);
    std::vector<int32> read(count);
    for (auto _ : state) {
        std::unique_ptr<uint8[]> owned(new uint8[size_t(count) * 4]);
        uint8* bytes = owned.get();
        for (int32 i = 0; i < count; i++) {
            uint32 swapped = __builtin_bswap32(static_cast<uint32>(source[i]));
            std::memcpy(bytes + size_t(i) * 4, &swapped, 4);
        }
        benchmark::DoNotOptimize(bytes);
        for (int32 i = 0; i < count; i++) {
            uint32 raw;
            std::memcpy(&raw, bytes + size_t(i) * 4, 4);
            read[i] = static_cast<int32>(__builtin_bswap32(raw));
        }
        benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PlainLoopInt32ArrayRoundTrip)->COUNTS->Unit(benchmark::kMicrosecond);

}  // namespace
