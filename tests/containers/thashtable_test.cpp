/*
 * Checks a chained hash table and the dictionary built on it, with hash functions supplied by the
 * tests. The fixture's table has four buckets and a hash function that returns a field of the
 * value, so a test places its values in buckets by hand. Tags then show which of several equal
 * values was found, removed or visited. Later tests build their own tables to cover a missing hash
 * function, one out of range, and one set after construction.
 */
#include "base/thashtable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/containerwalk.h"

using namespace Kestrovan;
using KestrovanTest::walkBackwards;
using KestrovanTest::walkForwards;

namespace {

// A value whose bucket is chosen by the test; tag tells equal values apart.
struct Item {
    int32 bucket;
    int32 key;
    int32 tag;
    bool operator==(const Item& other) const { return key == other.key; }
};

// The size is ignored, so a test must keep the bucket field within the table: 0 to 3 for the
// fixture's four buckets.
int32 byBucketField(const Item& item, int32) {
    return item.bucket;
}
// One past the last bucket: with 4 buckets the valid indexes are 0 to 3, and this returns 4.
int32 outOfRange(const Item&, int32 size) {
    return size;
}

std::vector<int32> tags(const TContainer<Item>& table) {
    std::vector<int32> seen;
    for (const Item& item : walkForwards(table)) seen.push_back(item.tag);
    return seen;
}

// The cast to unsigned keeps the result in 0 to size - 1 for negative keys too: key -1 with size 8
// gives 4294967295 % 8 = 7, where a signed remainder would give -1.
int32 keyModSize(const int32& key, int32 size) {
    return static_cast<int32>(uint32(key) % size);
}

class THashTableTest : public ::testing::Test {
protected:
    THashTableTest() : table(4, &byBucketField) {}
    // Items 1 to 4 with tags 1 to 4, in buckets 2, 0, 2, 3.
    void fill() {
        // ASSERT_TRUE returns from this function only, so after a failed add the filling stops but
        // the calling test goes on.
        for (Item item : {Item{2, 1, 1}, Item{0, 2, 2}, Item{2, 3, 3}, Item{3, 4, 4}})
            ASSERT_TRUE(table.add(item));
    }
    THashTable<Item> table;
};

}  // namespace

TEST_F(THashTableTest, IteratesBucketsInOrderAndChainsInAddingOrder) {
    fill();
    // Bucket 0 holds tag 2, bucket 2 holds tags 1 and 3, bucket 3 holds tag 4. Read bucket by
    // bucket that gives 2, 1, 3, 4, not the order of adding.
    EXPECT_EQ((std::vector<int32>{2, 1, 3, 4}), tags(table));
    std::vector<int32> backwards;
    for (const Item& item : walkBackwards(table)) backwards.push_back(item.tag);
    EXPECT_EQ((std::vector<int32>{4, 3, 1, 2}), backwards);
    EXPECT_EQ(4, table.getCount());
    EXPECT_EQ(4, table.getSize());
    EXPECT_EQ(1, table.at(1)->tag);
    // Comparing addresses shows that a miss answers the table's own empty element, not merely a
    // value equal to it.
    EXPECT_EQ(&table.getEmptyElement(), table.at(4));
    EXPECT_EQ(&table.getEmptyElement(), table.at(-1));
}

TEST_F(THashTableTest, DuplicatesAreKeptAndTheFirstAddedIsFound) {
    table.add(Item{1, 7, 1});
    table.add(Item{1, 7, 2});
    EXPECT_EQ(2, table.getCount());
    // The probe names bucket 0 while both sevens lie in bucket 1, so counting goes through the
    // whole table, unlike find, contains and remove below.
    EXPECT_EQ(2, table.countEqual(Item{0, 7, 0}));
    EXPECT_EQ(1, table.find(Item{1, 7, 0})->tag);
    EXPECT_TRUE(table.remove(Item{1, 7, 0}));
    EXPECT_EQ(2, table.find(Item{1, 7, 0})->tag);
    // Searches look in the value's own bucket only.
    EXPECT_FALSE(table.contains(Item{2, 7, 0}));
    EXPECT_EQ(&table.getEmptyElement(), table.find(Item{2, 7, 0}));
    EXPECT_FALSE(table.remove(Item{2, 7, 0}));
}

TEST_F(THashTableTest, RemoveAtCountsInIterationOrder) {
    fill();
    EXPECT_FALSE(table.removeAt(4));
    EXPECT_FALSE(table.removeAt(-1));
    EXPECT_EQ(4, table.getCount());
    // Index 3 is tag 4, alone in bucket 3, so this empties a bucket. The next call takes index 2,
    // tag 3, the tail of the chain in bucket 2.
    EXPECT_TRUE(table.removeAt(3));
    EXPECT_EQ((std::vector<int32>{2, 1, 3}), tags(table));
    EXPECT_TRUE(table.removeAt(2));
    EXPECT_EQ((std::vector<int32>{2, 1}), tags(table));
    // The bucket's tail moved back: a new element goes behind it.
    table.add(Item{2, 5, 5});
    EXPECT_EQ((std::vector<int32>{2, 1, 5}), tags(table));
    EXPECT_TRUE(table.removeAt(0));
    EXPECT_EQ((std::vector<int32>{1, 5}), tags(table));
}

TEST_F(THashTableTest, IteratorSkipsEmptyBucketsBothWays) {
    table.add(Item{3, 1, 1});
    table.add(Item{3, 2, 2});
    std::unique_ptr<TIterator<Item>> it(table.newIterator());
    EXPECT_EQ(1, it->current()->tag);
    // previous answers the current element and then steps back. From the tail of bucket 3 it
    // yields tag 2, then tag 1, and with buckets 2 to 0 empty the iterator is then done.
    it->last();
    EXPECT_EQ(2, it->previous()->tag);
    EXPECT_EQ(1, it->previous()->tag);
    EXPECT_TRUE(it->done());
    EXPECT_EQ(&table.getEmptyElement(), it->previous());
    table.add(Item{0, 3, 3});
    // The iterator ran off the front, so it is set anew before it can see the element just added
    // to bucket 0.
    it->first();
    EXPECT_EQ(3, it->next()->tag);
    EXPECT_EQ(1, it->current()->tag);
    // From the head of bucket 3 back to the tail of bucket 0.
    EXPECT_EQ(1, it->previous()->tag);
    EXPECT_EQ(3, it->current()->tag);
}

TEST_F(THashTableTest, RemoveAllKeepsBucketsAndHashFunction) {
    fill();
    table.removeAll();
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(4, table.getSize());
    std::unique_ptr<TIterator<Item>> it(table.newIterator());
    EXPECT_TRUE(it->done());
    // A table without a hash function refuses add, so success here shows that the function
    // survived removeAll.
    EXPECT_TRUE(table.add(Item{1, 1, 1}));
    EXPECT_EQ(std::vector<int32>{1}, tags(table));
}

TEST_F(THashTableTest, RemoveAtIteratorRemovesTheFirstEqualOfTheBucket) {
    table.add(Item{1, 7, 1});
    table.add(Item{1, 7, 2});
    std::unique_ptr<TIterator<Item>> it(table.newIterator());
    it->last();
    // The iterator stands on tag 2, but the removal goes by value and takes the first equal
    // element of the chain, tag 1.
    EXPECT_TRUE(table.removeAtIterator(it.get()));
    EXPECT_EQ(std::vector<int32>{2}, tags(table));
}

TEST_F(THashTableTest, CopyKeepsBucketsHashFunctionAndChains) {
    fill();
    THashTable<Item> copy(table);
    EXPECT_EQ(4, copy.getSize());
    EXPECT_EQ(table.getHashFunction(), copy.getHashFunction());
    EXPECT_EQ(tags(table), tags(copy));
    // The probe has tag 0, yet it matches the copied element, since equality looks at the key
    // alone.
    EXPECT_TRUE(copy.contains(Item{2, 1, 0}));
}

TEST(THashTable, WithoutHashFunctionNothingIsStoredOrFound) {
    THashTable<Item> prototype(3, &byBucketField);
    std::unique_ptr<TContainer<Item>> made(prototype.newInstance());
    // The new instance takes neither the 3 buckets nor the hash function of its prototype: it has
    // 10 buckets and refuses values until a function is set.
    EXPECT_EQ(10, made->getSize());
    EXPECT_FALSE(made->add(Item{0, 1, 1}));
    EXPECT_EQ(0, made->getCount());
    EXPECT_EQ(&made->getEmptyElement(), made->find(Item{0, 1, 1}));
    EXPECT_FALSE(made->contains(Item{0, 1, 1}));
    EXPECT_FALSE(made->remove(Item{0, 1, 1}));
    EXPECT_EQ(0, made->countEqual(Item{0, 1, 1}));
}

TEST(THashTable, BucketCountBelowOneBecomesOne) {
    for (int32 size : {0, -5}) {
        THashTable<int32> table(size, &keyModSize);
        EXPECT_EQ(1, table.getSize());
        // With one bucket, keyModSize gives 3 % 1 = 0, the only valid index.
        EXPECT_TRUE(table.add(3));
        EXPECT_TRUE(table.contains(3));
    }
}

// An index outside the table is refused rather than used.
TEST(THashTable, HashOutsideTheBucketsIsRefused) {
    THashTable<Item> table(4, &outOfRange);
    EXPECT_FALSE(table.add(Item{0, 1, 1}));
    EXPECT_EQ(0, table.getCount());
    EXPECT_FALSE(table.contains(Item{0, 1, 1}));
}

TEST(THashTable, HashFunctionSetLaterIsUsed) {
    THashTable<int32> table(8);
    EXPECT_FALSE(table.add(1));
    table.setHashFunction(&keyModSize);
    EXPECT_TRUE(table.add(1));
    EXPECT_TRUE(table.add(9));
    // Keys 1 and 9 both fall in bucket 1 of 8, so they share a chain and keep their adding order.
    EXPECT_EQ(1, *table.at(0));
    EXPECT_EQ(9, *table.at(1));
}

TEST(THashDictionary, AddEntryNeverReplacesAPresentKey) {
    // The hash looks only at the key, so associations with the same key and different values meet
    // in one bucket, where a probe made from the key alone can find them.
    THashDictionary<int32, std::string> dictionary(
        4, [](const TAssociation<int32, std::string>& a, int32 n) { return keyModSize(a.key, n); });
    EXPECT_TRUE(dictionary.addEntry(1, "one"));
    EXPECT_FALSE(dictionary.addEntry(1, "uno"));
    EXPECT_EQ("one", dictionary.find(TAssociation<int32, std::string>(1))->value);
    EXPECT_TRUE(dictionary.containsKey(1));
    // add stores a second association for the key, found after the first.
    EXPECT_TRUE(dictionary.add(TAssociation<int32, std::string>(1, "eins")));
    EXPECT_EQ(2, dictionary.getCount());
    // Only the first association of the key goes; the one stored by add then becomes visible to
    // find.
    EXPECT_TRUE(dictionary.removeKey(1));
    EXPECT_EQ("eins", dictionary.find(TAssociation<int32, std::string>(1))->value);
    EXPECT_FALSE(dictionary.removeKey(2));
    EXPECT_EQ("", dictionary.find(TAssociation<int32, std::string>(2))->value);
    EXPECT_EQ(&dictionary.getEmptyElement(), dictionary.find(TAssociation<int32, std::string>(2)));

    THashDictionary<int32, std::string> copy(dictionary);
    EXPECT_EQ("eins", copy.find(TAssociation<int32, std::string>(1))->value);
    std::unique_ptr<TContainer<TAssociation<int32, std::string>>> made(copy.newInstance());
    // newInstance on a dictionary makes a container of another class, so callers can't cast the
    // result back to a dictionary.
    EXPECT_EQ(nullptr, (dynamic_cast<THashDictionary<int32, std::string>*>(made.get())));
}
