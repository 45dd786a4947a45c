// Objects of 116 bytes (the size of the pooled MIDI events) from an
// FFixedSizeAllocator, against plain new and delete. Each iteration creates a
// batch of objects and deletes them again.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/fallocator.h"

using namespace Kestrovan;

namespace {

constexpr int32 kObjectSize = 116;
constexpr int32 kKeptFree = 2000;

struct PlainObject {
    explicit PlainObject(uint8 fill) { std::memset(payload, fill, sizeof(payload)); }
    uint8 payload[kObjectSize];
};
static_assert(sizeof(PlainObject) == kObjectSize);

FFixedSizeAllocator& pool() {
    static FFixedSizeAllocator allocator(kKeptFree, kObjectSize);
    return allocator;
}

// Allocated from the pool, as the event classes are.
struct PooledObject : PlainObject {
    using PlainObject::PlainObject;
    // Non-throwing: a null entry makes the new-expression answer null.
    static void* operator new(size_t size) noexcept {
        return size == kObjectSize ? pool().alloc() : nullptr;
    }
    static void operator delete(void* entry) { pool().free(entry); }
};
static_assert(sizeof(PooledObject) == kObjectSize);

template <class Object>
void CreateAndDelete(benchmark::State& state) {
    const auto batch = static_cast<size_t>(state.range(0));
    std::vector<Object*> objects(batch);
    for (auto _ : state) {
        for (size_t i = 0; i < batch; i++) objects[i] = new Object(uint8(i));
        benchmark::DoNotOptimize(objects.data());
        for (size_t i = 0; i < batch; i++) delete objects[i];
    }
    state.SetItemsProcessed(state.iterations() * int64(batch));
}

void batchesAndThreads(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("batch")->Arg(1)->Arg(100)->Arg(2000)->Threads(1)->Threads(4);
}

BENCHMARK(CreateAndDelete<PooledObject>)->Name("Pool")->Apply(batchesAndThreads);
BENCHMARK(CreateAndDelete<PlainObject>)->Name("NewDelete")->Apply(batchesAndThreads);

}  // namespace
