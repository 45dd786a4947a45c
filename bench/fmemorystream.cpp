// Memory streams: appending 1,000,000 big-endian int32 values (the block grows
// in 4096-byte steps), copying a 4 MB stream into another memory stream (one
// piece) against the same copy from a stream of another class (1024-byte
// blocks), and reading a text of 100,000 short lines line by line. The
// baselines do the same work with a byte vector: swapped values appended to
// a vector, a 4 MB memcpy into a fresh block,
// and the line ends found with memchr and each line copied out.
#include "containers/fmemorystream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// The vector grows as it likes (doubling).
void VectorAppendInt32(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8> bytes;
        for (int32 i = 0; i < kCount; i++) {
            uint32 swapped = __builtin_bswap32(static_cast<uint32>(i));
            const uint8* raw = reinterpret_cast<const uint8*>(&swapped);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * kCount * 4);
}
BENCHMARK(VectorAppendInt32)->Unit(benchmark::kMillisecond);

void MemcpyCopy(benchmark::State& state) {
    std::vector<uint8> source(kCopySize, 0x5A);
    for (auto _ : state) {
        std::unique_ptr<uint8[]> target(new uint8[kCopySize]);
        std::memcpy(target.get(), source.data(), kCopySize);
        benchmark::DoNotOptimize(target.get());
    }
    state.SetBytesProcessed(state.iterations() * kCopySize);
}
BENCHMARK(MemcpyCopy)->Unit(benchmark::kMillisecond);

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

// Each line up to its newline copied into a reused string, the line end
// dropped as readLine does.
void MemchrReadLines(benchmark::State& state) {
    std::string text;
    std::string line = "  key = value of a setting\r\n";
    for (int32 i = 0; i < 100000; i++) text += line;
    std::string copy;
    for (auto _ : state) {
        const char* at = text.data();
        const char* end = at + text.size();
        int32 lines = 0;
        while (at < end) {
            const char* stop = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
            const char* next = stop ? stop + 1 : end;
            if (stop && stop > at && stop[-1] == '\r')
                stop--;
            copy.assign(at, stop ? stop : end);
            benchmark::DoNotOptimize(copy.data());
            at = next;
            lines++;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(MemchrReadLines)->Unit(benchmark::kMillisecond);

}  // namespace
