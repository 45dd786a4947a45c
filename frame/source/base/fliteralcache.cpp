/*
 * Widens 8-bit literals and characters to 16 bits and keeps the results in two maps under one
 * lock. The exit handler frees the maps but not the cache object, so a later call can still take
 * the lock and build new maps.
 */
#include "base/fliteralcache.h"

#include <cstdlib>
#include <cstring>

namespace Kestrovan {

namespace {
WideLiteralCache* gCache = nullptr;
}

WideLiteralCache* WideLiteralCache::instance() {
    static WideLiteralCache* cache = [] {
        gCache = new WideLiteralCache;
        gCache->createMaps();
        std::atexit(&WideLiteralCache::destroy);
        return gCache;
    }();
    return cache;
}

// Both maps are made together here and cleared together in destroy, so testing either pointer is
// enough.
void WideLiteralCache::createMaps() {
    literals = new std::map<const char*, char16*>;
    characters = new std::map<char8, char16>;
}

const char16* WideLiteralCache::fromLiteral(const char* literal) {
    if (!literal)
        literal = "";
    std::lock_guard<std::mutex> guard(lock);
    if (!literals)
        createMaps();  // asked again after the exit handler ran
    // The key is the address, not the text: a reused buffer would get back the copy of its earlier
    // content.
    auto found = literals->find(literal);
    if (found != literals->end())
        return found->second;
    size_t length = std::strlen(literal);
    char16* copy = new char16[length + 1];
    // Without the cast a signed byte 0xE9 would widen to 0xFFE9.
    for (size_t i = 0; i < length; i++) copy[i] = static_cast<uint8>(literal[i]);
    copy[length] = 0;
    literals->emplace(literal, copy);
    return copy;
}

char16 WideLiteralCache::fromChar(char8 c) {
    std::lock_guard<std::mutex> guard(lock);
    if (!characters)
        createMaps();
    auto found = characters->find(c);
    if (found != characters->end())
        return found->second;
    char16 wide = static_cast<uint8>(c);
    characters->emplace(c, wide);
    return wide;
}

void WideLiteralCache::destroy() {
    WideLiteralCache* cache = gCache;
    if (!cache)
        return;
    std::lock_guard<std::mutex> guard(cache->lock);
    if (cache->literals) {
        for (auto& entry : *cache->literals) delete[] entry.second;
    }
    delete cache->literals;
    delete cache->characters;
    cache->literals = nullptr;
    cache->characters = nullptr;
}

}  // namespace Kestrovan
