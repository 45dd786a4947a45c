#include "containers/fattributeentryarray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/fattributes.h"
#include "containers/iptr.h"

using namespace Kestrovan;

namespace {

// The index of the first record of the key by a plain scan of the entries,
// or -1: what the list answered before it had an index.
int32 scannedIndexOf(CmArray& entries, const char* key) {
    for (int32 i = 0; i < entries.getCount(); i++) {
        auto* record = static_cast<FStringIDAttribute*>(entries.at(i));
        if (std::string(record->getKey().chars8()) == key)
            return i;
    }
    return -1;
}

// Every key the test uses, found through the index and by the scan.
void expectFoundAsScanned(FAttributeEntryArray& entries, int32 keys, const char* step) {
    for (int32 k = 0; k < keys; k++) {
        std::string key = "key" + std::to_string(k);
        FStringIDAttribute probe(key.c_str());
        int32 expected = scannedIndexOf(entries, key.c_str());
        EXPECT_EQ(expected, entries.indexOfEqual(&probe)) << step << " " << key;
        EXPECT_EQ(entries.at(expected), entries.findEqual(&probe)) << step << " " << key;
    }
}

FStringIDAttribute* record(int32 k) {
    return new FStringIDAttribute(("key" + std::to_string(k)).c_str());
}

// Adds, duplicates (found: the first), removals before, at and after
// indexed positions and a removal that drops below the threshold: the list
// answers every key as the scan does after each step.
TEST(FAttributeEntryArrayTest, FindsTheFirstEqualRecordAfterEveryChange) {
    FAttributeEntryArray entries;
    entries.setOwnership(CmArray::kOwns);
    for (int32 k = 0; k < 30; k++) entries.add(record(k));
    EXPECT_TRUE(entries.isIndexed());
    expectFoundAsScanned(entries, 32, "filled");

    // Duplicates appended behind the originals, as the stored forms' readers do.
    entries.add(record(5));
    entries.add(record(31));
    entries.add(record(31));
    expectFoundAsScanned(entries, 32, "duplicates");

    struct Step {
        const char* what;
        int32 index;
    };
    const Step steps[] = {{"first original of key5", 5},
                          {"first record", 0},
                          {"last record", -1},
                          {"middle", 12},
                          {"first of key31", -2}};
    for (const Step& step : steps) {
        int32 index = step.index == -1   ? entries.getCount() - 1
                      : step.index == -2 ? scannedIndexOf(entries, "key31")
                                         : step.index;
        ASSERT_TRUE(entries.removeAt(index)) << step.what;
        expectFoundAsScanned(entries, 32, step.what);
    }
    EXPECT_TRUE(entries.isIndexed());

    // remove by identity goes the same way.
    FStringIDAttribute probe("key20");
    EXPECT_TRUE(entries.remove(entries.findEqual(&probe)));
    expectFoundAsScanned(entries, 32, "remove");

    while (entries.getCount() > 3) entries.removeAt(1);
    EXPECT_FALSE(entries.isIndexed());
    expectFoundAsScanned(entries, 32, "small");
    for (int32 k = 40; k < 60; k++) entries.add(record(k));
    EXPECT_TRUE(entries.isIndexed());
    expectFoundAsScanned(entries, 60, "grown again");

    entries.removeAll();
    EXPECT_FALSE(entries.isIndexed());
    FStringIDAttribute gone("key41");
    EXPECT_EQ(nullptr, entries.findEqual(&gone));
}

// A record that is not a keyed text, and an insertion behind the index's
// back, make the list fall back to the scan instead of answering wrong.
TEST(FAttributeEntryArrayTest, ScansWhenTheIndexCannotBeTrusted) {
    FAttributeEntryArray entries;
    entries.setOwnership(CmArray::kOwns);
    for (int32 k = 0; k < 20; k++) entries.add(record(k));
    ASSERT_TRUE(entries.isIndexed());

    entries.insertAt(0, record(7));
    EXPECT_FALSE(entries.isIndexed());
    expectFoundAsScanned(entries, 20, "inserted");
    entries.add(record(20));
    EXPECT_TRUE(entries.isIndexed());
    expectFoundAsScanned(entries, 21, "rebuilt");

    entries.add(new CmObject);
    EXPECT_FALSE(entries.isIndexed());
    entries.add(record(21));
    FStringIDAttribute probe("key21");
    EXPECT_EQ(entries.getCount() - 1, entries.indexOfEqual(&probe));
}

// Through the tree: many keys set, replaced, removed, and a second tree
// sharing the entries sees the same records.
TEST(FAttributeEntryArrayTest, TreesKeepTheirRulesOverTheIndex) {
    Held<FAttributes> tree{new FAttributes};
    for (int32 k = 0; k < 100; k++) tree->setInt64(("key" + std::to_string(k)).c_str(), k);
    tree->setInt64("key50", 500);
    EXPECT_EQ(100, tree->getEntries()->getCount());
    EXPECT_TRUE(tree->remove("key10"));
    EXPECT_FALSE(tree->remove("key10"));

    Held<FAttributes> shared{new FAttributes};
    tree->saveAttributes(*shared);
    shared->setInt64("key99", 990);
    shared->setInt64("new", 1);
    int64 value = 0;
    EXPECT_TRUE(tree->getInt64("key50", value));
    EXPECT_EQ(500, value);
    EXPECT_TRUE(tree->getInt64("key99", value));
    EXPECT_EQ(990, value);
    EXPECT_TRUE(tree->getInt64("new", value));
    EXPECT_FALSE(tree->getInt64("key10", value));
    EXPECT_EQ(100, tree->getEntries()->getCount());
    EXPECT_STREQ("new",
                 static_cast<FStringIDAttribute*>(tree->getEntries()->at(99))->getKey().chars8());
}

}  // namespace
