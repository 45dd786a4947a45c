// FString as an element and a key of the template containers: whole texts,
// compared case-sensitively.
#include <gtest/gtest.h>

#include "base/tarray.h"
#include "base/thashtable.h"
#include "containers/cmstring.h"
#include "containers/tdictionary.h"

using namespace Kestrovan;

namespace {

// Over the bytes of the key's 8-bit text, as the archive manager hashes names.
int32 byNameBytes(const TAssociation<FString, int32>& entry, int32 size) {
    // Each step keeps the remainder, so the result lies in 0 to size - 1 and size must not be 0.
    // With size 10, "krf" gives 107 % 10 = 7, then (448 + 114) % 10 = 2, then (128 + 102) % 10 =
    // 0, while "KRF" ends at 8.
    uint32 h = 0;
    for (const char* c = entry.key.chars8(); *c; c++) h = (h * 64 + uint8(*c)) % uint32(size);
    return static_cast<int32>(h);
}

}  // namespace

TEST(FStringElements, AreEqualAsWholeCaseSensitiveTexts) {
    EXPECT_TRUE(FString("abc") == FString("abc"));
    EXPECT_TRUE(FString("abc") == FString(u"abc"));
    EXPECT_TRUE(FString() == FString(u""));
    EXPECT_FALSE(FString("abc") == FString("ABC"));
    EXPECT_FALSE(FString("abc") == FString("abcd"));
    EXPECT_FALSE(FString("ab") == FString());
    EXPECT_TRUE(FString("ab") != FString("ba"));
}

TEST(FStringElements, ArraysFindAndRemoveByText) {
    TArray<FString> names;
    for (const char* text : {"alpha", "Beta", "gamma"}) names.add(FString(text));
    EXPECT_TRUE(names.contains(FString(u"Beta")));
    EXPECT_FALSE(names.contains(FString("beta")));
    EXPECT_EQ(names.countEqual(FString("gamma")), 1);
    EXPECT_TRUE(names.remove(FString("alpha")));
    EXPECT_EQ(names.getCount(), 2);
    EXPECT_TRUE(*names.at(0) == FString("Beta"));
    // A failed find answers an empty element and not null, so the result can be dereferenced
    // without a check.
    EXPECT_TRUE(names.find(FString("delta"))->isEmpty());
}

TEST(FStringElements, DictionariesKeyOnTheText) {
    TDictionary<FString, FString> settings;
    EXPECT_TRUE(settings.insert(FString("Port"), FString("In 1")));
    // The 16-bit spelling equals the 8-bit key, so this replaces "In 1" and still answers true.
    // "port" is a separate key, hence a count of 2.
    EXPECT_TRUE(settings.insert(FString(u"Port"), FString("In 2")));
    EXPECT_TRUE(settings.insert(FString("port"), FString("lower")));
    EXPECT_EQ(settings.getCount(), 2);
    ASSERT_NE(settings.lookup(FString("Port")), nullptr);
    EXPECT_TRUE(*settings.lookup(FString("Port")) == FString("In 2"));
    EXPECT_TRUE(settings.removeKey(FString("port")));
    EXPECT_FALSE(settings.containsKey(FString("port")));

    THashDictionary<FString, int32> entries(10, &byNameBytes);
    EXPECT_TRUE(entries.addEntry(FString("krf"), 1));
    // Unlike insert above, addEntry answers false for a key already present.
    EXPECT_FALSE(entries.addEntry(FString("krf"), 2));
    EXPECT_TRUE(entries.addEntry(FString("KRF"), 3));
    TAssociation<FString, int32> probe;
    // The probe carries a key and no value of its own, yet finds the entry holding 3, so matching
    // goes by key alone.
    probe.key = FString("KRF");
    EXPECT_EQ(entries.find(probe)->value, 3);
    probe.key = FString("none");
    // A missing key gives the empty element, whose value is 0, so a stored 0 would look the same.
    EXPECT_EQ(entries.find(probe)->value, 0);
    EXPECT_TRUE(entries.removeKey(FString("krf")));
    EXPECT_FALSE(entries.containsKey(FString("krf")));
    EXPECT_EQ(entries.getCount(), 1);
}
