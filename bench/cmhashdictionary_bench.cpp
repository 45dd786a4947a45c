// The object dictionaries: lookups by key in the hash dictionary (one bucket
// walked) against the list dictionary (a linear walk), and filling a hash
// dictionary with and without growth.
#include <benchmark/benchmark.h>

#include <vector>

#include "containers/cmdictionary.h"
#include "containers/cmhashdictionary.h"

using namespace Kestrovan;

namespace {

// Equal and hashed by a key; the dictionaries only point to them.
class Key : public CmObject {
public:
    explicit Key(int32 key = 0) : key(key) {}
    bool isEqual(const CmObject* other) const override {
        return static_cast<const Key*>(other)->key == key;
    }
    uint32 hash(uint32 size) const override { return size ? uint32(key) * 2654435761u % size : 0; }
    int32 key;
};

std::vector<Key> keys(int32 n) {
    std::vector<Key> made(n);
    for (int32 i = 0; i < n; i++) made[i].key = i;
    return made;
}

// Looks every key up once in a dictionary holding n entries.
template <class Dictionary>
void lookUpAll(benchmark::State& state, Dictionary& dictionary) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Key> held = keys(n);
    for (Key& key : held) dictionary.addEntry(&key, &key);
    std::vector<Key> probes = keys(n);
    for (auto _ : state) {
        for (Key& probe : probes) benchmark::DoNotOptimize(dictionary.getValue(&probe));
    }
    state.SetItemsProcessed(state.iterations() * n);
    dictionary.removeAll();
}

void CmHashDictionaryLookUp(benchmark::State& state) {
    CmHashDictionary dictionary(static_cast<int32>(state.range(0)));
    lookUpAll(state, dictionary);
}
BENCHMARK(CmHashDictionaryLookUp)->ArgName("n")->Arg(100)->Arg(10000);

void CmDictionaryLookUp(benchmark::State& state) {
    CmDictionary dictionary;
    lookUpAll(state, dictionary);
}
BENCHMARK(CmDictionaryLookUp)->ArgName("n")->Arg(100)->Arg(1000);

void CmHashDictionaryFill(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::vector<Key> held = keys(n);
    for (auto _ : state) {
        CmHashDictionary dictionary(10);
        dictionary.setAutoGrow(state.range(1) != 0);
        for (Key& key : held) dictionary.addEntry(&key, &key);
        benchmark::DoNotOptimize(dictionary.getCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CmHashDictionaryFill)->ArgNames({"n", "grow"})->Args({10000, 1})->Args({10000, 0});

}  // namespace
