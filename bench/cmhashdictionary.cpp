// The object dictionaries: lookups by key in the hash dictionary (one bucket
// walked) against the list dictionary (a linear walk), and filling a hash
// dictionary with and without growth; adding, looking up and removing
// against std::unordered_map keyed by the same objects.
#include "containers/cmhashdictionary.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "containers/cmdictionary.h"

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

// Equal keys hash alike in the map as in the dictionary.
struct KeyHash {
    size_t operator()(const Key* key) const { return uint32(key->key) * 2654435761u; }
};
struct KeyEqual {
    bool operator()(const Key* a, const Key* b) const { return a->isEqual(b); }
};
typedef std::unordered_map<const Key*, const Key*, KeyHash, KeyEqual> Map;

// Adds n keys (1e3..1e6) to a dictionary that starts with 10 buckets and
// grows (auto-grow on), looks each up and removes each again; the map starts
// as small and grows too.
#define ENTRIES ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)

void growing(CmHashDictionary& dictionary) {
    dictionary.setAutoGrow(true);
}
void CmHashDictionaryAdd(benchmark::State& state) {
    const int32 entries = static_cast<int32>(state.range(0));
    std::vector<Key> held = keys(entries);
    for (auto _ : state) {
        CmHashDictionary dictionary(10);
        growing(dictionary);
        for (Key& key : held) dictionary.addEntry(&key, &key);
        benchmark::DoNotOptimize(dictionary.getCount());
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(CmHashDictionaryAdd)->ENTRIES;

void UnorderedMapAdd(benchmark::State& state) {
    const int32 entries = static_cast<int32>(state.range(0));
    std::vector<Key> held = keys(entries);
    for (auto _ : state) {
        Map map(10);
        for (Key& key : held) map.emplace(&key, &key);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(UnorderedMapAdd)->ENTRIES;

void CmHashDictionaryFind(benchmark::State& state) {
    const int32 entries = static_cast<int32>(state.range(0));
    std::vector<Key> held = keys(entries);
    CmHashDictionary dictionary(10);
    growing(dictionary);
    for (Key& key : held) dictionary.addEntry(&key, &key);
    std::vector<Key> probes = keys(entries);
    for (auto _ : state) {
        for (Key& probe : probes) benchmark::DoNotOptimize(dictionary.getValue(&probe));
    }
    state.SetItemsProcessed(state.iterations() * entries);
    dictionary.removeAll();
}
BENCHMARK(CmHashDictionaryFind)->ENTRIES;

void UnorderedMapFind(benchmark::State& state) {
    const int32 entries = static_cast<int32>(state.range(0));
    std::vector<Key> held = keys(entries);
    Map map(10);
    for (Key& key : held) map.emplace(&key, &key);
    std::vector<Key> probes = keys(entries);
    for (auto _ : state) {
        for (Key& probe : probes) benchmark::DoNotOptimize(map.find(&probe));
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(UnorderedMapFind)->ENTRIES;

// The map doing the dictionary's work per lookup: hash and equality asked of
// the key through CmObject's virtual functions (the key's hash with its
// division, then isEqual), where the map above inlines both. Not a goal's
// baseline: it shows how much of the dictionary's lookup is those calls.
struct ObjectHash {
    size_t operator()(const CmObject* key) const { return key->hash(0xFFFFFFFBu); }
};
struct ObjectEqual {
    bool operator()(const CmObject* a, const CmObject* b) const { return a->isEqual(b); }
};
typedef std::unordered_map<const CmObject*, const CmObject*, ObjectHash, ObjectEqual> ObjectMap;

void UnorderedMapFindByObject(benchmark::State& state) {
    const int32 entries = static_cast<int32>(state.range(0));
    std::vector<Key> held = keys(entries);
    ObjectMap map(10);
    for (Key& key : held) map.emplace(&key, &key);
    std::vector<Key> probes = keys(entries);
    // The probes as the dictionary gets them: objects of a class the lookup
    // does not know.
    std::vector<const CmObject*> objects;
    for (Key& probe : probes) objects.push_back(&probe);
    benchmark::DoNotOptimize(objects.data());
    for (auto _ : state) {
        for (const CmObject* probe : objects) benchmark::DoNotOptimize(map.find(probe));
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(UnorderedMapFindByObject)->ENTRIES;

void CmHashDictionaryRemove(benchmark::State& state) {
    const int32 entries = static_cast<int32>(state.range(0));
    std::vector<Key> held = keys(entries);
    std::vector<Key> probes = keys(entries);
    for (auto _ : state) {
        state.PauseTiming();
        CmHashDictionary dictionary(10);
        growing(dictionary);
        for (Key& key : held) dictionary.addEntry(&key, &key);
        state.ResumeTiming();
        for (Key& probe : probes) dictionary.remove(&probe);
        benchmark::DoNotOptimize(dictionary.getCount());
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(CmHashDictionaryRemove)->ENTRIES;

void UnorderedMapRemove(benchmark::State& state) {
    const int32 entries = static_cast<int32>(state.range(0));
    std::vector<Key> held = keys(entries);
    std::vector<Key> probes = keys(entries);
    for (auto _ : state) {
        state.PauseTiming();
        Map map(10);
        for (Key& key : held) map.emplace(&key, &key);
        state.ResumeTiming();
        for (Key& probe : probes) map.erase(&probe);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(UnorderedMapRemove)->ENTRIES;

}  // namespace
