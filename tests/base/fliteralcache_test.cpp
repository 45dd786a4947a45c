/*
 * Checks that the cache widens a literal once, hands the same pointer back afterwards and uses the
 * address, not the text, as its key.
 */
#include "base/fliteralcache.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kestrovan;

TEST(WideLiteralCache, GivesOneCopyPerLiteralAddress) {
    // Two named arrays have different addresses for certain, whereas two equal string literals
    // might be merged into one.
    static const char literal[] = "name";
    static const char sameText[] = "name";
    WideLiteralCache* cache = WideLiteralCache::instance();
    EXPECT_EQ(cache, WideLiteralCache::instance());
    const char16* wide = cache->fromLiteral(literal);
    EXPECT_EQ(std::u16string(u"name"), wide);
    EXPECT_EQ(wide, cache->fromLiteral(literal));
    EXPECT_NE(wide, cache->fromLiteral(sameText));
    EXPECT_EQ(std::u16string(u"name"), cache->fromLiteral(sameText));
}

TEST(WideLiteralCache, WidensBytesByTheirValueWithoutACodePage) {
    WideLiteralCache* cache = WideLiteralCache::instance();
    const char16* empty = cache->fromLiteral("");
    EXPECT_EQ(0, empty[0]);
    // Bytes above 0x7F must not be sign-extended: 0xE9 has to become 0x00E9, not 0xFFE9, even
    // where char is signed.
    const char16* high = cache->fromLiteral("\x80\xE9");
    EXPECT_EQ(0x0080, high[0]);
    EXPECT_EQ(0x00E9, high[1]);
    EXPECT_EQ(0, high[2]);
    EXPECT_EQ(0x00E9, cache->fromChar(static_cast<char8>(0xE9)));
    EXPECT_EQ(0x00E9, cache->fromChar(static_cast<char8>(0xE9)));
    EXPECT_EQ(u' ', cache->fromChar(' '));
}
