// Inserting and looking up n integer keys (1e3..1e6) in THashDictionary,
// against std::unordered_map. The dictionary never grows: the bucket count is
// the owner's choice, here one bucket per key, and the map is reserved for
// as many.
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "base/thashtable.h"

using namespace Kestrovan;

namespace {

typedef THashDictionary<int32, int32> Dictionary;

// Gives the bucket index, from 0 to size - 1; size must not be 0. The remainder is taken unsigned
// because keys can be negative: key -1 with size 1000 gives 4294967295 % 1000 = 295, where a
// signed remainder would give -1.
int32 hashKey(const Dictionary::Association& association, int32 size) {
    return static_cast<int32>(static_cast<uint32>(association.key) % static_cast<uint32>(size));
}

// Spreads the keys over the whole int32 range.
int32 keyOf(int32 i) {
    // The product wraps modulo 2^32 in unsigned arithmetic, where a signed one would overflow. The
    // factor is odd, so different i give different keys: 1 becomes -1640531535.
    return static_cast<int32>(static_cast<uint32>(i) * 2654435761u);
}

// Stands after the arrow of each registration below, so that all four benchmarks run with the same
// sizes.
#define KEYS ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)

void fill(Dictionary& dictionary, int32 keys) {
    for (int32 i = 0; i < keys; i++) dictionary.addEntry(keyOf(i), i);
}

void THashDictionaryInsert(benchmark::State& state) {
    const int32 keys = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        // Making and destroying the dictionary falls inside the timed loop, as it does for the map
        // in UnorderedMapInsert.
        Dictionary dictionary(keys, &hashKey);
        fill(dictionary, keys);
        benchmark::DoNotOptimize(dictionary.getCount());
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(THashDictionaryInsert)->KEYS;

void THashDictionaryLookup(benchmark::State& state) {
    const int32 keys = static_cast<int32>(state.range(0));
    Dictionary dictionary(keys, &hashKey);
    fill(dictionary, keys);
    for (auto _ : state) {
        int64 sum = 0;
        // The result of find is used unchecked: fill has inserted each of these keys.
        for (int32 i = 0; i < keys; i++)
            sum += dictionary.find(Dictionary::Association(keyOf(i)))->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(THashDictionaryLookup)->KEYS;

void UnorderedMapInsert(benchmark::State& state) {
    const int32 keys = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        std::unordered_map<int32, int32> map;
        // Room for all keys up front keeps rehashing out of the insert loop.
        map.reserve(keys);
        for (int32 i = 0; i < keys; i++) map.emplace(keyOf(i), i);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(UnorderedMapInsert)->KEYS;

void UnorderedMapLookup(benchmark::State& state) {
    const int32 keys = static_cast<int32>(state.range(0));
    std::unordered_map<int32, int32> map;
    map.reserve(keys);
    for (int32 i = 0; i < keys; i++) map.emplace(keyOf(i), i);
    for (auto _ : state) {
        int64 sum = 0;
        // Every key was inserted above, so find never returns end() here.
        for (int32 i = 0; i < keys; i++) sum += map.find(keyOf(i))->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(UnorderedMapLookup)->KEYS;

}  // namespace
