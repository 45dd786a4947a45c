// CmArray: appending (doubling against a fixed step) and reading by index and
// by iterator, against std::vector; sorted insertion by bisection, and
// merging a sorted container.
#include "containers/cmarray.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/keyedobject.h"

using namespace Kestrovan;
using namespace KestrovanBench;

namespace {

// Times the container's appends, reads, sorted insertions, searches and merges, with vector loops
// of the same shape beside the appends and indexed reads. The containers hold pointers to Keyed
// objects that live in a local variable or vector, declared first so that they outlive the
// container. Those vectors must not grow once their addresses are handed out. Appending adds one
// object n times, so making objects does not enter the time.
void CmArrayAppend(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    const int32 delta = static_cast<int32>(state.range(1));
    Keyed object;
    for (auto _ : state) {
        CmArray array(0, delta);
        for (int32 i = 0; i < n; i++) array.add(&object);
        benchmark::DoNotOptimize(array.at(n - 1));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CmArrayAppend)
    ->ArgNames({"n", "delta"})
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {CmArray::kDoubling, 10}});

// No reserve is made, so the vector's own regrowth is part of the time, as growth is for the
// array.
void VectorAppend(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    Keyed object;
    for (auto _ : state) {
        std::vector<CmObject*> vector;
        for (int32 i = 0; i < n; i++) vector.push_back(&object);
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VectorAppend)->ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

// Shared by the three read benchmarks, so that their times can be set side by side.
constexpr int32 kReadCount = 100000;

void CmArrayIndexedRead(benchmark::State& state) {
    std::vector<Keyed> objects = scrambled(kReadCount);
    CmArray array(kReadCount, 0);
    for (Keyed& object : objects) array.add(&object);
    for (auto _ : state) {
        int64 sum = 0;
        // The cast holds because nothing but Keyed objects was added. Summing the keys makes each
        // round follow every pointer instead of only fetching it.
        for (int32 i = 0; i < array.getCount(); i++) sum += static_cast<Keyed*>(array.at(i))->key;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReadCount);
}
BENCHMARK(CmArrayIndexedRead);

void CmArrayIteratorRead(benchmark::State& state) {
    std::vector<Keyed> objects = scrambled(kReadCount);
    CmArray array(kReadCount, 0);
    for (Keyed& object : objects) array.add(&object);
    for (auto _ : state) {
        int64 sum = 0;
        // The caller owns the iterator. It is made anew for each pass, so its allocation is timed
        // too.
        std::unique_ptr<CmIterator> iterator(array.newIterator());
        while (!iterator->done()) sum += static_cast<Keyed*>(iterator->next())->key;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReadCount);
}
BENCHMARK(CmArrayIteratorRead);

void VectorIndexedRead(benchmark::State& state) {
    std::vector<Keyed> objects = scrambled(kReadCount);
    std::vector<CmObject*> vector;
    for (Keyed& object : objects) vector.push_back(&object);
    for (auto _ : state) {
        int64 sum = 0;
        // Reads through CmObject pointers with the same cast as the array loops, leaving the
        // container access as the difference.
        for (size_t i = 0; i < vector.size(); i++) sum += static_cast<Keyed*>(vector[i])->key;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReadCount);
}
BENCHMARK(VectorIndexedRead);

void CmArrayAddSorted(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        // Each round starts from an empty array, so the time covers insertion at every size from 0
        // to n - 1.
        CmArray array(0, CmArray::kDoubling);
        for (Keyed& object : objects) array.addSorted(&object);
        benchmark::DoNotOptimize(array.at(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CmArrayAddSorted)->ArgName("n")->Arg(1000)->Arg(10000);

void CmArrayFindSortedIndex(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    CmArray array(n, 0);
    for (Keyed& object : objects) array.add(&object);
    // The search by bisection needs the order that plain add does not provide.
    array.sort();
    Keyed probe;
    int32 key = 0;
    for (auto _ : state) {
        probe.key = key;
        // Jumps about instead of searching neighbouring keys: for n = 1000 the probes are 0, 919,
        // 838 and so on. 7919 shares no factor with either n, so every value below n comes up
        // before one repeats.
        key = (key + 7919) % n;
        benchmark::DoNotOptimize(array.findSortedIndex(&probe));
    }
}
BENCHMARK(CmArrayFindSortedIndex)->ArgName("n")->Arg(1000)->Arg(1000000);

void CmArrayAddAllSorted(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> present(n), added(n);
    for (int32 i = 0; i < n; i++) {
        // Even keys here and odd keys in the other set, such as 0, 2, 4 and 1, 3, 5, interleave
        // fully and never compare equal.
        present[i].key = 2 * i;
        added[i].key = 2 * i + 1;
    }
    CmArray source(n, 0);
    for (Keyed& object : added) source.add(&object);
    for (auto _ : state) {
        CmArray array(2 * n, 0);
        // The merge changes the array, so it is refilled each round, within the time. Adding in
        // rising key order leaves it sorted, as the merge requires.
        for (Keyed& object : present) array.add(&object);
        array.addAllSorted(source);
        benchmark::DoNotOptimize(array.at(n));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CmArrayAddAllSorted)->ArgName("n")->Arg(1000)->Arg(100000);

}  // namespace
