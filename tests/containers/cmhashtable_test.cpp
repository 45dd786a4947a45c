/*
 * Checks CmHashTable through its public calls, with hash functions simple enough to work out by
 * hand which bucket an element falls in. Iteration runs through the buckets in ascending order and
 * through each bucket in order of arrival, so the values read from a table also show where its
 * elements lie. HashTableTest supplies a table that hashes by value, while tests needing other
 * shapes build their own. LoggedObject calls back into its table from the destructor, to try what
 * removeAll permits while it releases.
 */
#include "containers/cmhashtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmlinkedlist.h"
#include "support/archiveroundtrip.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;
typedef std::unique_ptr<CmIterator> IteratorHolder;

// The bucket of a CountedObject is its value modulo the bucket count.
int32 byValue(const CmObject* object, int32 size) {
    // With 10 buckets, 12 and 22 both give 2 and share a bucket. A negative value would give a
    // negative remainder and a size of 0 would divide by zero, so the tests using this function
    // keep clear of both.
    return valueOf(object) % size;
}

// The value itself, whatever the bucket count.
int32 rawValue(const CmObject* object, int32) {
    // The result may fall outside the table, as 25 and -3 do with 10 buckets; the table has to
    // bring it back.
    return valueOf(object);
}

// Works on its own copy, so the caller's vector keeps its order.
Values sorted(Values values) {
    std::sort(values.begin(), values.end());
    return values;
}

// For tests that build their own tables, such as one without buckets.
typedef CountedObjectTest CmHashTableTest;

// A table of 10 buckets hashing by value, owning what it holds.
class HashTableTest : public CountedObjectTest {
protected:
    // The function is set while the table is empty, so elements are placed and later searched for
    // by the same function.
    HashTableTest() : table(10) { table.setHashFunction(&byValue); }
    // The table is a member and outlives this call. Without the removeAll its elements would still
    // be alive while the base class's TearDown runs.
    void TearDown() override {
        table.removeAll();
        CountedObjectTest::TearDown();
    }
    void fill(std::initializer_list<int32> values) { fillOwning(table, values); }

    CmHashTable table;
};

}  // namespace

// Growth comes when the elements outnumber twice the buckets: 20 still fit 10 buckets, the 21st
// does not. Growing moves elements, 15 for example from bucket 5 to bucket 15, so each one is
// looked up again afterwards.
TEST_F(HashTableTest, AutoGrowMakesTenTimesTheBucketsOnThe21stOfTen) {
    // Adds nothing, but leaves the table owning, so that the objects created below belong to it.
    fill({});
    table.setAutoGrow(true);
    for (int32 i = 0; i < 20; i++) table.add(new CountedObject(i));
    EXPECT_EQ(10, table.getSize());
    table.add(new CountedObject(20));
    EXPECT_EQ(100, table.getSize());
    EXPECT_EQ(21, table.getCount());
    for (int32 i = 0; i <= 20; i++) {
        CountedObject probe(i);
        EXPECT_TRUE(table.containsEqual(&probe)) << i;
    }

    CmHashTable fixed(10);
    fixed.setHashFunction(&byValue);
    fillOwning(fixed, {});
    for (int32 i = 0; i < 50; i++) fixed.add(new CountedObject(i));
    EXPECT_EQ(10, fixed.getSize());
}

TEST_F(HashTableTest, RehashBelowOneMakesOneBucketAndKeepsTheOrder) {
    fill({12, 1, 22, 3, 11, 9});
    Values order = valuesOf(table);
    EXPECT_EQ((Values{1, 11, 12, 22, 3, 9}), order);
    // Elements are moved in iteration order and appended, so a single bucket holds them in the
    // order they had before.
    for (int32 buckets : {-5, 0}) {
        EXPECT_TRUE(table.rehash(buckets));
        EXPECT_EQ(1, table.getSize());
        EXPECT_EQ(order, valuesOf(table));
    }
    // Modulo 3, the order 1, 11, 12, 22, 3, 9 gives the buckets 1, 2, 0, 1, 0, 0. Read bucket by
    // bucket that is 12, 3, 9, then 1, 22, then 11.
    EXPECT_TRUE(table.rehash(3));
    EXPECT_EQ((Values{12, 3, 9, 1, 22, 11}), valuesOf(table));
    EXPECT_EQ(6, table.getCount());
}

TEST_F(HashTableTest, KeepsDuplicatesAndRemovesOneAtATime) {
    // In this mode the table takes one reference per add, so the object on the stack counts 1 for
    // itself and 1 for each entry: 3 after two adds, 2 after one removal.
    table.setOwnership(CmContainer::kShares);
    CountedObject shared(5);
    EXPECT_TRUE(table.add(&shared));
    EXPECT_TRUE(table.add(&shared));
    EXPECT_EQ(2, table.getCount());
    EXPECT_EQ(2, table.countEqual(&shared));
    EXPECT_EQ(3, shared.getReferenceCount());
    EXPECT_TRUE(table.remove(&shared));
    EXPECT_EQ(1, table.getCount());
    EXPECT_EQ(2, shared.getReferenceCount());
    EXPECT_FALSE(table.add(nullptr));
    table.removeAll();
    EXPECT_EQ(1, shared.getReferenceCount());
}

TEST_F(HashTableTest, ChainsKeepHeadAndTailThroughRemovals) {
    // Bucket 1 holds 1, 11, 21 and bucket 2 holds 2. The removals below thus hit a tail, a sole
    // element, a middle and a head.
    fill({1, 11, 21, 2});
    CountedObject v21(21), v2(2), v11(11), v1(1);
    EXPECT_TRUE(table.remove(&v21));
    // 31 can follow 11 only if removing 21 moved the bucket's tail back to 11.
    table.add(new CountedObject(31));
    EXPECT_EQ((Values{1, 11, 31, 2}), valuesOf(table));

    EXPECT_TRUE(table.remove(&v2));
    EXPECT_EQ((Values{31, 11, 1}), valuesBackwardOf(table));
    EXPECT_TRUE(table.remove(&v11));
    EXPECT_TRUE(table.remove(&v1));
    table.add(new CountedObject(5));
    EXPECT_EQ((Values{31, 5}), valuesOf(table));
    EXPECT_FALSE(table.remove(&v1));
    EXPECT_FALSE(table.remove(nullptr));
}

TEST_F(HashTableTest, RemovesByPositionAndIteratorBeyondTheBucketCount) {
    // Two buckets for five elements make positions run past the bucket count: 2, 4 lie in bucket 0
    // and 1, 3, 5 in bucket 1.
    table.rehash(2);
    fill({1, 2, 3, 4, 5});
    EXPECT_EQ((Values{2, 4, 1, 3, 5}), valuesOf(table));
    EXPECT_EQ(5, valueOf(table.at(4)));
    EXPECT_EQ(nullptr, table.at(5));
    EXPECT_EQ(nullptr, table.at(-1));
    // Position 4 takes 5 and position 0 takes 2. That leaves 4, 1, 3, so position 3 no longer
    // exists.
    EXPECT_TRUE(table.removeAt(4));
    EXPECT_TRUE(table.removeAt(0));
    EXPECT_FALSE(table.removeAt(3));
    EXPECT_EQ(3, table.getCount());

    IteratorHolder iterator(table.newIterator());
    iterator->next();
    EXPECT_TRUE(table.removeAtIterator(iterator.get()));
    iterator->first();
    EXPECT_EQ((Values{4, 3}), valuesOf(table));
    EXPECT_EQ(2, table.getCount());
    iterator->last();
    iterator->next();
    EXPECT_FALSE(table.removeAtIterator(iterator.get()));
}

TEST_F(HashTableTest, SearchesLookOnlyInTheObjectsBucket) {
    fill({3, 13, 4});
    // Both fall in bucket 3, so the search for 23 walks that chain to its end before it fails.
    CountedObject probe(13), absent(23);
    EXPECT_EQ(table.at(1), table.findEqual(&probe));
    EXPECT_EQ(nullptr, table.findEqual(&absent));
    EXPECT_EQ(nullptr, table.findEqual(nullptr));
    EXPECT_TRUE(table.containsIdentical(table.at(1)));
    EXPECT_FALSE(table.containsIdentical(&probe));

    // A key changed after insertion leaves its element in the old bucket.
    auto* moved = static_cast<CountedObject*>(table.at(2));
    // Searches now go to bucket 5 while the object still sits in bucket 4. countEqual finds it all
    // the same, as it does not rely on the bucket.
    moved->value = 5;
    EXPECT_FALSE(table.containsIdentical(moved));
    EXPECT_EQ(1, table.countEqual(moved));
}

TEST_F(HashTableTest, BringsAHashOutsideTheTableBackIntoIt) {
    table.setHashFunction(&rawValue);
    fill({25, -3, 4});
    // 25 falls in bucket 5. That -3 comes last shows it was not put in bucket 3, which would place
    // it before 4.
    EXPECT_EQ((Values{4, 25, -3}), valuesOf(table));
    CountedObject probe(-3);
    EXPECT_TRUE(table.containsEqual(&probe));
    EXPECT_TRUE(table.remove(&probe));
}

TEST_F(CmHashTableTest, WithoutBucketsFindsNothingAndGetsOneOnAdd) {
    // Searches, removals and iterators must all answer here without picking a bucket, since there
    // is none to index.
    CmHashTable table(0);
    CountedObject probe(1);
    EXPECT_EQ(0, table.getSize());
    EXPECT_EQ(nullptr, table.findEqual(&probe));
    EXPECT_FALSE(table.containsIdentical(&probe));
    EXPECT_FALSE(table.remove(&probe));
    EXPECT_EQ(0, table.countEqual(&probe));
    IteratorHolder iterator(table.newIterator());
    EXPECT_TRUE(iterator->done());
    iterator->last();
    EXPECT_TRUE(iterator->done());
    table.removeAll();

    EXPECT_TRUE(table.add(&probe));
    EXPECT_EQ(1, table.getSize());
    EXPECT_TRUE(table.containsIdentical(&probe));

    CmLinkedList empty;
    CmHashTable fromEmpty(empty);
    EXPECT_EQ(0, fromEmpty.getSize());
}

TEST_F(HashTableTest, IteratorWalksBucketsInOrderBothWays) {
    IteratorHolder empty(table.newIterator());
    EXPECT_TRUE(empty->done());
    fill({7, 2, 12, 9});
    EXPECT_EQ((Values{2, 12, 7, 9}), valuesOf(table));
    EXPECT_EQ((Values{9, 7, 12, 2}), valuesBackwardOf(table));
    IteratorHolder iterator(table.newIterator());
    // previous returns the element it leaves and then steps, so from the first element it gives 2
    // and runs off the front. A finished iterator does not start again.
    EXPECT_EQ(2, valueOf(iterator->previous()));
    EXPECT_TRUE(iterator->done());
    EXPECT_EQ(nullptr, iterator->next());
}

TEST_F(HashTableTest, CopiesTakeBucketsFunctionAndMode) {
    fill({1, 2, 3});
    table.setAutoGrow(true);
    CmHashTable* copy = table.clone();
    EXPECT_EQ(10, copy->getSize());
    EXPECT_TRUE(copy->getAutoGrow());
    EXPECT_EQ(&byValue, copy->getHashFunction());
    EXPECT_EQ(CmContainer::kOwns, copy->getOwnership());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(*copy));
    EXPECT_NE(table.at(0), copy->at(0));

    CmHashTable assigned(4);
    fillOwning(assigned, {8});
    // The target loses its 8 and takes over buckets and function, but keeps its own auto grow
    // setting. The source is dropped before the values are read, so they must be held by the
    // target itself.
    assigned = *copy;
    copy->dropReference();
    EXPECT_EQ(10, assigned.getSize());
    EXPECT_EQ(&byValue, assigned.getHashFunction());
    EXPECT_FALSE(assigned.getAutoGrow());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(assigned));
}

namespace {

// Notes its value in the table's log as it goes, after looking at the table:
// the value 12 adds a new element to it, the value 7 empties it again.
class LoggedObject : public CountedObject {
public:
    // Shared by the objects of one round, and must outlive them because each destructor writes to
    // it.
    struct Log {
        CmHashTable* table = nullptr;
        Values released;
        std::vector<int32> countsSeen;
    };
    LoggedObject(int32 value, Log& log) : CountedObject(value), log(log) {}
    ~LoggedObject() override {
        log.released.push_back(value);
        // Taken before the table is changed below, so it shows what this release found.
        log.countsSeen.push_back(log.table->getCount());
        if (value == 12)
            log.table->add(new CountedObject(99));
        if (value == 7)
            log.table->removeAll();
    }

private:
    Log& log;
};

}  // namespace

// removeAll releases in iteration order from a table already empty, so that
// a release may look at the table, add to it (the element stays) or empty it
// again without touching a node that is going.
TEST_F(CmHashTableTest, RemoveAllReleasesInIterationOrderFromAnEmptiedTable) {
    // With 30 the order is 40, 30, 12, 3, 23, 13, 5, 9. With 7 it is 40, 12, 3, 23, 13, 5, 7, 9,
    // so 9 is still waiting when 7 empties the table again.
    for (int32 last : {30, 7}) {
        CmHashTable table(10);
        table.setOwnership(CmContainer::kOwns);
        table.setHashFunction(&byValue);
        LoggedObject::Log log;
        log.table = &table;
        for (int32 value : {3, 23, 12, 5, 13, 40, 9, last}) table.add(new LoggedObject(value, log));
        Values order = valuesOf(table);
        table.removeAll();
        EXPECT_EQ(order, log.released) << last;
        // Only the first count is checked against 0: once 12 has added 99, later releases find an
        // element in the table.
        EXPECT_EQ(0, log.countsSeen.front());
        if (last == 30) {
            EXPECT_EQ((Values{99}), valuesOf(table));
        } else {
            // The element added by 12 went with the removeAll that 7 ran
            // before 9 was released.
            EXPECT_TRUE(table.isEmpty());
        }
        table.removeAll();
    }
}

TEST_F(HashTableTest, RoundTripsThroughAnArchiveAndStopsBehindItsData) {
    fill({4, 5, 6});
    ArchiveRoundTrip archive;
    {
        // The scope ends the writer before the stream is read back.
        TestArchive writer(archive.stream, FArchive::kWriting);
        ASSERT_TRUE(table.save(writer));
        // A marker right behind the table's data. It reads back intact only if load consumed
        // exactly what save wrote.
        archive.stream.writeInt32(0x7E57);
    }
    FObject* made = ClassFactory::instance()->createByName("CmHashTable");
    ASSERT_NE(nullptr, made);
    auto* loaded = static_cast<CmHashTable*>(made);
    EXPECT_EQ(10, loaded->getSize());
    EXPECT_TRUE(archive.load(*loaded));
    EXPECT_EQ(CmContainer::kOwns, loaded->getOwnership());
    // The loaded table was created by name and never given byValue, so its order may differ and
    // the values are sorted first.
    EXPECT_EQ((Values{4, 5, 6}), sorted(valuesOf(*loaded)));
    int32 behind = 0;
    EXPECT_TRUE(archive.stream.readInt32(behind));
    EXPECT_EQ(0x7E57, behind);
    loaded->dropReference();
}
