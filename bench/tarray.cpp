// Appending to and reading by index from TArray<int32>, against std::vector:
// with doubling and with the default step of 10, from a thousand to a
// million elements.
#include "base/tarray.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Kestrovan;

namespace {

// The ArgsProduct below hands in the element count as range(0) and the growth step as range(1),
// giving 4 x 2 = 8 runs.
void TArrayAppend(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    const int32 delta = static_cast<int32>(state.range(1));
    for (auto _ : state) {
        // Made anew in each iteration, so every pass pays for the growth again; an array kept
        // between passes would already have its room.
        TArray<int32> array(0, delta);
        for (int32 i = 0; i < n; i++) array.add(i);
        benchmark::DoNotOptimize(array.at(n - 1));
    }
    // Counting elements rather than passes gives a rate per append that can be compared across the
    // sizes.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(TArrayAppend)
    ->ArgNames({"n", "delta"})
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {TArray<int32>::kDoubling, 10}});

void VectorAppend(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        // No reserve here: the vector's own growth is part of what is compared.
        std::vector<int32> vector;
        for (int32 i = 0; i < n; i++) vector.push_back(i);
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VectorAppend)->ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

void TArrayIndexedRead(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    // Built and filled before the timed loop, so only the reads count.
    TArray<int32> array(n, 0);
    for (int32 i = 0; i < n; i++) array.add(i);
    for (auto _ : state) {
        // 64 bits are needed: the values 0 to 99,999 add up to 4,999,950,000, beyond the int32
        // range.
        int64 sum = 0;
        // at() yields a pointer, followed here without a check because i stays below the n
        // elements added above.
        for (int32 i = 0; i < n; i++) sum += *array.at(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(TArrayIndexedRead)->ArgName("n")->Arg(1000)->Arg(100000);

void VectorIndexedRead(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<int32> vector;
    for (int32 i = 0; i < n; i++) vector.push_back(i);
    for (auto _ : state) {
        int64 sum = 0;
        for (int32 i = 0; i < n; i++) sum += vector[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VectorIndexedRead)->ArgName("n")->Arg(1000)->Arg(100000);

}  // namespace
