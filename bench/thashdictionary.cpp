// Inserting and looking up 100,000 integer keys in THashDictionary, against
// std::unordered_map. The dictionary never grows: the bucket count is the
// owner's choice and is an argument here.
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "containers/thashtable.h"

using namespace Kestrovan;

namespace {

const int32 kKeys = 100000;

typedef THashDictionary<int32, int32> Dictionary;

int32 hashKey(const Dictionary::Association& association, int32 size) {
    return static_cast<int32>(static_cast<uint32>(association.key) % static_cast<uint32>(size));
}

// Spreads the keys over the whole int32 range.
int32 keyOf(int32 i) {
    return static_cast<int32>(static_cast<uint32>(i) * 2654435761u);
}

void fill(Dictionary& dictionary) {
    for (int32 i = 0; i < kKeys; i++) dictionary.addEntry(keyOf(i), i);
}

void THashDictionaryInsert(benchmark::State& state) {
    const int32 buckets = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        Dictionary dictionary(buckets, &hashKey);
        fill(dictionary);
        benchmark::DoNotOptimize(dictionary.getCount());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(THashDictionaryInsert)->ArgName("buckets")->Arg(10007)->Arg(131072);

void THashDictionaryLookup(benchmark::State& state) {
    Dictionary dictionary(static_cast<int32>(state.range(0)), &hashKey);
    fill(dictionary);
    for (auto _ : state) {
        int64 sum = 0;
        for (int32 i = 0; i < kKeys; i++)
            sum += dictionary.find(Dictionary::Association(keyOf(i)))->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(THashDictionaryLookup)->ArgName("buckets")->Arg(10007)->Arg(131072);

void UnorderedMapInsert(benchmark::State& state) {
    for (auto _ : state) {
        std::unordered_map<int32, int32> map;
        for (int32 i = 0; i < kKeys; i++) map.emplace(keyOf(i), i);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(UnorderedMapInsert);

void UnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<int32, int32> map;
    for (int32 i = 0; i < kKeys; i++) map.emplace(keyOf(i), i);
    for (auto _ : state) {
        int64 sum = 0;
        for (int32 i = 0; i < kKeys; i++) sum += map.find(keyOf(i))->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(UnorderedMapLookup);

}  // namespace
