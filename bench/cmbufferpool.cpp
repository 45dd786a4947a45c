// Buffers for repeated reads and writes of one size: taken from the buffer
// pool and handed back, against a new buffer each time. Each iteration makes
// the block ready for the size and touches every byte of it, as a stream's
// cache does.
#include <benchmark/benchmark.h>

#include <cstring>

#include "containers/cmbuffer.h"

using namespace Kestrovan;

namespace {

void touch(Buffer& buffer, uint32 size) {
    std::memset(buffer.getData(), 0x5A, size);
    benchmark::DoNotOptimize(buffer.getData());
}

void PooledBuffer(benchmark::State& state) {
    CmBufferPool pool;
    uint32 size = static_cast<uint32>(state.range(0));
    for (auto _ : state) {
        Buffer buffer;
        pool.provide(buffer, size);
        touch(buffer, size);
        pool.giveBack(buffer);
    }
}

void FreshBuffer(benchmark::State& state) {
    uint32 size = static_cast<uint32>(state.range(0));
    for (auto _ : state) {
        Buffer buffer;
        buffer.setCapacity(size);
        touch(buffer, size);
    }
}

void PooledCmBuffer(benchmark::State& state) {
    CmBufferPool pool;
    uint32 size = static_cast<uint32>(state.range(0));
    for (auto _ : state) {
        CmBuffer* buffer = pool.take(size);
        touch(*buffer, size);
        pool.returnBuffer(buffer);
    }
}

void FreshCmBuffer(benchmark::State& state) {
    uint32 size = static_cast<uint32>(state.range(0));
    for (auto _ : state) {
        auto* buffer = new CmBuffer(static_cast<int32>(size));
        touch(*buffer, size);
        buffer->dropReference();
    }
}

}  // namespace

BENCHMARK(PooledBuffer)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024);
BENCHMARK(FreshBuffer)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024);
BENCHMARK(PooledCmBuffer)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024);
BENCHMARK(FreshCmBuffer)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024);
