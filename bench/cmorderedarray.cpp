// CmOrderedArray: building by sorted insertion, and lookups by bisection
// against the length of the array; against a std::vector kept sorted by
// upper_bound insertion and searched with lower_bound.
#include "containers/cmorderedarray.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/keyedobject.h"

using namespace Kestrovan;
using namespace KestrovanBench;

namespace {

void CmOrderedArrayAdd(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        CmOrderedArray array(0, CmOrderedArray::kDoubling);
        for (Keyed& object : objects) array.add(&object);
        benchmark::DoNotOptimize(array.at(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CmOrderedArrayAdd)->ArgName("n")->Arg(1000)->Arg(10000);

void CmOrderedArrayFindIndex(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    // Added in ascending order, so that each add lands at the end: building
    // the array stays a small part of the run at a million elements.
    std::vector<Keyed> objects(n);
    for (int32 i = 0; i < n; i++) objects[i].key = i;
    CmOrderedArray array(n, CmOrderedArray::kFixed);
    for (Keyed& object : objects) array.add(&object);
    Keyed probe;
    int32 key = 0;
    for (auto _ : state) {
        probe.key = key;
        key = (key + 7919) % n;
        benchmark::DoNotOptimize(array.findIndex(&probe));
    }
}
BENCHMARK(CmOrderedArrayFindIndex)->ArgName("n")->Arg(1000)->Arg(1000000);

bool keyLess(const Keyed* a, const Keyed* b) {
    return a->key < b->key;
}

void VectorSortedAdd(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        std::vector<Keyed*> array;
        for (Keyed& object : objects)
            array.insert(std::upper_bound(array.begin(), array.end(), &object, keyLess), &object);
        benchmark::DoNotOptimize(array[0]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VectorSortedAdd)->ArgName("n")->Arg(1000)->Arg(10000);

void VectorLowerBound(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects(n);
    std::vector<Keyed*> array;
    array.reserve(n);
    for (int32 i = 0; i < n; i++) {
        objects[i].key = i;
        array.push_back(&objects[i]);
    }
    Keyed probe;
    int32 key = 0;
    for (auto _ : state) {
        probe.key = key;
        key = (key + 7919) % n;
        benchmark::DoNotOptimize(std::lower_bound(array.begin(), array.end(), &probe, keyLess));
    }
}
BENCHMARK(VectorLowerBound)->ArgName("n")->Arg(1000)->Arg(1000000);

}  // namespace
