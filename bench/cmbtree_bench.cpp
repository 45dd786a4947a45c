// CmBTree: building a tree from scrambled keys, finding every key and taking
// every key out again, for the order the system uses and a wider one.
#include <benchmark/benchmark.h>

#include <vector>

#include "containers/cmbtree.h"

using namespace Kestrovan;

namespace {

// Ordered by a key; the tree only points to them.
class Keyed : public CmObject {
public:
    explicit Keyed(int32 key = 0) : key(key) {}
    // The cast is unchecked, so a tree may hold and be probed with Keyed objects only. The sign
    // comes from comparisons, not from key - otherKey, which could overflow for keys far apart.
    int32 compare(const CmObject* other) const override {
        int32 otherKey = static_cast<const Keyed*>(other)->key;
        return key < otherKey ? -1 : key > otherKey ? 1 : 0;
    }
    int32 key;
};

// n objects whose keys are a scrambled 0..n-1.
std::vector<Keyed> scrambled(int32 n) {
    std::vector<Keyed> objects(n);
    // 7919 is prime, so each key comes up exactly once unless n is a multiple of it. With n = 1000
    // the first keys are 0, 919 and 838. The product is formed in 64 bits, so that a larger n does
    // not overflow it.
    for (int32 i = 0; i < n; i++) objects[i].key = static_cast<int32>((int64(i) * 7919) % n);
    return objects;
}

void CmBTreeAdd(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        // The tree's destructor runs at the end of the body, inside the timed part. The vector is
        // declared outside the loop, so the objects outlive each tree that points to them.
        CmBTree tree(static_cast<int32>(state.range(1)));
        for (Keyed& object : objects) tree.add(&object);
        benchmark::DoNotOptimize(tree.getRoot());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CmBTreeAdd)
    ->ArgNames({"n", "order"})
    ->Args({1000, 3})
    ->Args({100000, 3})
    ->Args({100000, 16});

void CmBTreeFindEqual(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    CmBTree tree(static_cast<int32>(state.range(1)));
    for (Keyed& object : objects) tree.add(&object);
    for (auto _ : state) {
        for (int32 key = 0; key < n; key++) {
            // A separate object with an equal key: its address matches nothing in the tree.
            Keyed probe(key);
            benchmark::DoNotOptimize(tree.findEqual(&probe));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CmBTreeFindEqual)->ArgNames({"n", "order"})->Args({100000, 3})->Args({100000, 16});

void CmBTreeRemove(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        // Filling stays off the clock, and is needed anew each time because the timed loop takes
        // the keys out.
        state.PauseTiming();
        CmBTree tree(static_cast<int32>(state.range(1)));
        for (Keyed& object : objects) tree.add(&object);
        state.ResumeTiming();
        for (int32 key = 0; key < n; key++) {
            Keyed probe(key);
            tree.remove(&probe);
        }
        benchmark::DoNotOptimize(tree.getRoot());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CmBTreeRemove)->ArgNames({"n", "order"})->Args({100000, 3})->Args({100000, 16});

}  // namespace
