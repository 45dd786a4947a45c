// Memory streams: appending 1,000,000 big-endian int32 values (the block grows
// in 4096-byte steps), copying a 4 MB stream into another memory stream (one
// piece) against the same copy from a stream of another class (1024-byte
// blocks), and reading a text of 100,000 short lines line by line.
#include "storage/fmemorystream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "base/fbuffer.h"
#include "storage/fbufferstream.h"

using namespace Kestrovan;

namespace {

constexpr int32 kCount = 1000000;
constexpr int32 kCopySize = 4 << 20;

void MemoryStreamAppendInt32(benchmark::State& state) {
    for (auto _ : state) {
        FMemoryStream stream;
        for (int32 i = 0; i < kCount; i++) stream.writeInt32(i);
        benchmark::DoNotOptimize(stream.getData());
    }
    state.SetBytesProcessed(state.iterations() * kCount * 4);
}
BENCHMARK(MemoryStreamAppendInt32)->Unit(benchmark::kMillisecond);

void MemoryStreamCopyFromMemoryStream(benchmark::State& state) {
    FMemoryStream source;
    source.setSize(kCopySize);
    std::memset(source.getData(), 0x5A, kCopySize);
    for (auto _ : state) {
        source.rewind();
        FMemoryStream target;
        target.copyFrom(&source, kCopySize);
        benchmark::DoNotOptimize(target.getData());
    }
    state.SetBytesProcessed(state.iterations() * kCopySize);
}
BENCHMARK(MemoryStreamCopyFromMemoryStream)->Unit(benchmark::kMillisecond);

void MemoryStreamCopyFromOtherStream(benchmark::State& state) {
    Buffer bytes(kCopySize, 0);
    for (auto _ : state) {
        FBufferStream source(&bytes);
        FMemoryStream target;
        target.copyFrom(&source, kCopySize);
        benchmark::DoNotOptimize(target.getData());
    }
    state.SetBytesProcessed(state.iterations() * kCopySize);
}
BENCHMARK(MemoryStreamCopyFromOtherStream)->Unit(benchmark::kMillisecond);

void MemoryStreamReadLines(benchmark::State& state) {
    FMemoryStream stream;
    std::string line = "  key = value of a setting\r\n";
    for (int32 i = 0; i < 100000; i++)
        stream.writeRaw(line.data(), static_cast<int64>(line.size()));
    Buffer text;
    for (auto _ : state) {
        stream.rewind();
        int32 lines = 0;
        while (stream.readLine(text, true)) lines++;
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(MemoryStreamReadLines)->Unit(benchmark::kMillisecond);

}  // namespace
