// CmBTree: building a tree from scrambled keys, finding every key and taking
// every key out again, for the order the system uses and a wider one; a tree
// grown large and shrunk to a few keys, with the bytes its nodes then hold;
// the same against std::multiset ordered by compare.
#include "containers/cmbtree.h"

#include <benchmark/benchmark.h>

#include <set>
#include <vector>

#include "bench/keyedobject.h"

using namespace Kestrovan;
using namespace KestrovanBench;

namespace {

// Runs the same add, find, remove and shrink loads on the tree and on a multiset of pointers, so
// that each pair of results can be compared at equal n. Neither container holds copies: both refer
// to objects in a local vector, which is declared first and must keep its elements in place while
// they are in use. Lookups and removals go by key, through a temporary probe object or the stored
// object itself. Here the tree is made inside the loop, so its destruction is timed along with the
// additions.
void CmBTreeAdd(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        CmBTree tree(static_cast<int32>(state.range(1)));
        for (Keyed& object : objects) tree.add(&object);
        benchmark::DoNotOptimize(tree.getRoot());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Order 3 is followed up to a million keys; order 16 runs at 100,000 only, to be read against
// order 3 at that size.
BENCHMARK(CmBTreeAdd)
    ->ArgNames({"n", "order"})
    ->Args({1000, 3})
    ->Args({10000, 3})
    ->Args({100000, 3})
    ->Args({1000000, 3})
    ->Args({100000, 16});

void CmBTreeFindEqual(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    CmBTree tree(static_cast<int32>(state.range(1)));
    for (Keyed& object : objects) tree.add(&object);
    for (auto _ : state) {
        for (int32 key = 0; key < n; key++) {
            // The probe is not the stored object, so a hit rests on the two comparing equal, not
            // on the address.
            Keyed probe(key);
            benchmark::DoNotOptimize(tree.findEqual(&probe));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CmBTreeFindEqual)
    ->ArgNames({"n", "order"})
    ->Args({1000, 3})
    ->Args({10000, 3})
    ->Args({100000, 3})
    ->Args({1000000, 3})
    ->Args({100000, 16});

void CmBTreeRemove(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        // Removal empties the tree, so each round needs a full one, built with the clock stopped.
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
BENCHMARK(CmBTreeRemove)
    ->ArgNames({"n", "order"})
    ->Args({1000, 3})
    ->Args({10000, 3})
    ->Args({100000, 3})
    ->Args({1000000, 3})
    ->Args({100000, 16});

// Grows a tree to n scrambled keys and takes all but `kept` of them out again,
// in the same scrambled order. Counters: the bytes of the node blocks the
// tree holds when grown (grown_bytes) and after the shrink (bytes_held).
void CmBTreeGrowAndShrink(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    // The spacing of the keys that stay: 1,000,000 / 10 = 100,000, which keeps 0, 100,000 and so
    // on up to 900,000. The kept argument must lie between 1 and n, or the division here or the
    // remainder below would be by zero.
    const int32 every = n / static_cast<int32>(state.range(1));
    std::vector<Keyed> objects = scrambled(n);
    double grown = 0;
    double held = 0;
    for (auto _ : state) {
        CmBTree tree(3);
        for (Keyed& object : objects) tree.add(&object);
        // Read before the first removal. Each round overwrites both figures, so the counters show
        // those of the last round.
        grown = double(tree.getNodeBytes());
        for (Keyed& object : objects) {
            if (object.key % every != 0)
                tree.remove(&object);
        }
        held = double(tree.getNodeBytes());
        benchmark::DoNotOptimize(tree.getRoot());
    }
    state.counters["grown_bytes"] = grown;
    state.counters["bytes_held"] = held;
    // Counts n additions and n removals; the few kept keys are included, which hardly shifts the
    // rate.
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(CmBTreeGrowAndShrink)->ArgNames({"n", "kept"})->Args({1000000, 10});

// Orders by the objects' virtual-style compare result instead of by address, which a set of
// pointers would use by default. Two objects of which neither is less count as equal, so a probe
// finds a stored object with its key.
struct ByCompare {
    bool operator()(const CmObject* a, const CmObject* b) const { return a->compare(b) < 0; }
};
// A multiset keeps objects that compare equal side by side, where a plain set would drop the later
// one.
typedef std::multiset<CmObject*, ByCompare> Set;

void MultisetAdd(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        Set set;
        for (Keyed& object : objects) set.insert(&object);
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MultisetAdd)->ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

void MultisetFindEqual(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    Set set;
    for (Keyed& object : objects) set.insert(&object);
    for (auto _ : state) {
        for (int32 key = 0; key < n; key++) {
            Keyed probe(key);
            benchmark::DoNotOptimize(set.find(&probe));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MultisetFindEqual)->ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

void MultisetRemove(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        // Filling is left out of the time, as in the tree's removal benchmark.
        state.PauseTiming();
        Set set;
        for (Keyed& object : objects) set.insert(&object);
        state.ResumeTiming();
        for (int32 key = 0; key < n; key++) {
            Keyed probe(key);
            auto found = set.find(&probe);
            // Erasing the end iterator is undefined, so a missing key is passed over. Erasing by
            // iterator takes out one element, where erasing by key would take out all equal ones.
            if (found != set.end())
                set.erase(found);
        }
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MultisetRemove)->ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

void MultisetGrowAndShrink(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    const int32 every = n / static_cast<int32>(state.range(1));
    std::vector<Keyed> objects = scrambled(n);
    for (auto _ : state) {
        Set set;
        for (Keyed& object : objects) set.insert(&object);
        for (Keyed& object : objects) {
            // The find needs no check for the end: every object was inserted above and is looked
            // up for removal at most once.
            if (object.key % every != 0)
                set.erase(set.find(&object));
        }
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(MultisetGrowAndShrink)->ArgNames({"n", "kept"})->Args({1000000, 10});

}  // namespace
