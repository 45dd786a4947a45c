#include "containers/cmhashdictionary.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef CountedObjectTest CmHashDictionaryTest;

// Every key in the first bucket but the key 0.
int32 ontoBucketOne(const CmObject*, int32 size) {
    return size > 1 ? 1 : 0;
}

}  // namespace

TEST_F(CmHashDictionaryTest, FindsEveryKeyAfterManyInsertions) {
    for (bool grow : {false, true}) {
        CmHashDictionary dictionary(10);
        dictionary.setOwnership(CmContainer::kOwns);
        dictionary.setAutoGrow(grow);
        for (int32 key = 0; key < 500; key++)
            ASSERT_TRUE(dictionary.addEntry(new CountedObject(key), new CountedObject(-key)));
        EXPECT_EQ(grow ? 1000 : 10, dictionary.getSize());
        for (int32 key = 0; key < 500; key++) {
            CountedObject probe(key);
            EXPECT_EQ(-key, valueOf(dictionary.getValue(&probe))) << key;
        }
    }
}

TEST_F(CmHashDictionaryTest, CopiesAndAssignmentsTakeTheTablesShape) {
    CmHashDictionary source(7);
    source.setOwnership(CmContainer::kOwns);
    source.setAutoGrow(true);
    source.setHashFunction(&ontoBucketOne);
    source.addEntry(new CountedObject(1), new CountedObject(10));
    source.addEntry(new CountedObject(2), new CountedObject(20));

    CmHashDictionary* copy = source.clone();
    EXPECT_EQ(7, copy->getSize());
    EXPECT_TRUE(copy->getAutoGrow());
    EXPECT_EQ(&ontoBucketOne, copy->getHashFunction());
    EXPECT_EQ(2, copy->getCount());

    CmHashDictionary assigned(3);
    assigned.setOwnership(CmContainer::kOwns);
    assigned.addEntry(new CountedObject(5), new CountedObject(50));
    assigned = *copy;
    copy->dropReference();
    EXPECT_EQ(7, assigned.getSize());
    EXPECT_FALSE(assigned.getAutoGrow());
    EXPECT_EQ(&ontoBucketOne, assigned.getHashFunction());
    CountedObject two(2), five(5);
    EXPECT_EQ(20, valueOf(assigned.getValue(&two)));
    EXPECT_FALSE(assigned.containsKey(&five));
    EXPECT_NE(source.findEqual(&two), assigned.findEqual(&two));
}

TEST(CmHashDictionary, IsAHashTableCreatedByNameWithTenBuckets) {
    FObject* made = ClassFactory::instance()->createByName("CmHashDictionary");
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->isOfClass("CmHashTable", true));
    EXPECT_FALSE(made->isOfClass("CmHashTable", false));
    EXPECT_EQ(10, static_cast<CmHashDictionary*>(made)->getSize());
    made->dropReference();
}

namespace {

// An association that equals nothing: lookups must ask it rather than its
// key.
class AloofAssociation : public CmAssociation {
public:
    using CmAssociation::CmAssociation;
    bool isEqual(const CmObject*) const override { return false; }
};

}  // namespace

// Keys sharing one bucket, removed out of order and added again: each lookup
// finds its own entry, each removal takes the entry found and releases it
// once, and the table's nodes serve again after it was emptied.
TEST_F(CmHashDictionaryTest, RemovalsInOneBucketTakeTheEntryFoundAndNodesServeAgain) {
    CmHashDictionary dictionary(4);
    dictionary.setOwnership(CmContainer::kOwns);
    dictionary.setHashFunction(&ontoBucketOne);
    for (int round = 0; round < 2; round++) {
        for (int32 key = 1; key <= 40; key++)
            ASSERT_TRUE(dictionary.addEntry(new CountedObject(key), new CountedObject(-key)));
        auto* refused = new CountedObject(-7);
        auto* refusedKey = new CountedObject(7);
        EXPECT_FALSE(dictionary.addEntry(refusedKey, refused));
        refusedKey->dropReference();
        refused->dropReference();
        for (int32 key : {40, 1, 20, 21, 2, 39}) {
            CountedObject probe(key);
            EXPECT_TRUE(dictionary.remove(&probe)) << key;
            EXPECT_FALSE(dictionary.containsKey(&probe)) << key;
        }
        EXPECT_EQ(34, dictionary.getCount());
        for (int32 key = 3; key <= 38; key++) {
            CountedObject probe(key);
            if (key != 20 && key != 21) {
                EXPECT_EQ(-key, valueOf(dictionary.getValue(&probe))) << key;
            }
        }
        if (round == 0) {
            for (int32 key = 3; key <= 38; key++) {
                CountedObject probe(key);
                if (key != 20 && key != 21) {
                    EXPECT_TRUE(dictionary.remove(&probe)) << key;
                }
            }
            EXPECT_TRUE(dictionary.isEmpty());
        } else {
            dictionary.removeAll();
        }
    }
    dictionary.removeAll();
    for (int32 key = 0; key < 5; key++)
        ASSERT_TRUE(dictionary.addEntry(new CountedObject(key), new CountedObject(key)));
    EXPECT_EQ(5, dictionary.getCount());
}

// An element of a class derived from the association answers for itself:
// one that equals nothing is never found, removed or taken for a duplicate.
TEST_F(CmHashDictionaryTest, DerivedAssociationsAnswerLookupsThemselves) {
    CmHashDictionary dictionary(3);
    CountedObject key(5), value(50);
    auto* aloof = new AloofAssociation(&key, &value);
    ASSERT_TRUE(dictionary.add(aloof));
    CountedObject probe(5);
    EXPECT_EQ(nullptr, dictionary.getValue(&probe));
    EXPECT_FALSE(dictionary.remove(&probe));
    CountedObject plainKey(5), plainValue(55);
    EXPECT_TRUE(dictionary.addEntry(&plainKey, &plainValue));
    EXPECT_EQ(&plainValue, dictionary.getValue(&probe));
    EXPECT_TRUE(dictionary.remove(&probe));
    EXPECT_EQ(1, dictionary.getCount());
    dictionary.removeAll();
}

namespace {

// Equal to everything, in bucket 0: the first element a search meets.
class Greedy : public CmObject {
public:
    bool isEqual(const CmObject*) const override { return true; }
    uint32 hash(uint32) const override { return 0; }
};

}  // namespace

// Adding and removing walk the key's bucket once and answer as a search
// followed by an add or a removal does: a refused duplicate leaves the bucket
// count alone at the growth threshold, a plain element that accepts the key
// first hides the entry behind it, and an association held elsewhere outlives
// its removal.
TEST_F(CmHashDictionaryTest, OneWalkAddsAndRemovalsAnswerAsASearchThenAChange) {
    CmHashDictionary dictionary(1);
    dictionary.setOwnership(CmContainer::kOwns);
    dictionary.setAutoGrow(true);
    ASSERT_TRUE(dictionary.addEntry(new CountedObject(0), new CountedObject(0)));
    ASSERT_TRUE(dictionary.addEntry(new CountedObject(1), new CountedObject(-1)));
    auto* key = new CountedObject(1);
    auto* value = new CountedObject(-2);
    EXPECT_FALSE(dictionary.addEntry(key, value));
    EXPECT_EQ(1, dictionary.getSize());
    key->dropReference();
    value->dropReference();
    ASSERT_TRUE(dictionary.addEntry(new CountedObject(2), new CountedObject(-2)));
    EXPECT_EQ(10, dictionary.getSize());
    dictionary.removeAll();

    CmHashDictionary hidden(1);
    CountedObject five(5), fifty(50);
    auto* greedy = new Greedy;
    ASSERT_TRUE(hidden.CmHashTable::add(greedy));
    ASSERT_TRUE(hidden.CmHashTable::add(new CmAssociation(&five, &fifty)));
    CountedObject probe(5);
    EXPECT_FALSE(hidden.remove(&probe));
    EXPECT_EQ(2, hidden.getCount());
    hidden.removeAll();

    CmHashDictionary shared(3);
    ASSERT_TRUE(shared.addEntry(&five, &fifty));
    CmAssociation* held = shared.findAssociation(&probe);
    ASSERT_NE(nullptr, held);
    held->addReference();
    EXPECT_TRUE(shared.remove(&probe));
    EXPECT_EQ(1, held->getReferenceCount());
    EXPECT_EQ(&fifty, held->getValue());
    held->dropReference();
    EXPECT_TRUE(shared.isEmpty());
}

namespace {

// Counts the associations gone; the one of key 13 adds an entry to its
// dictionary as it goes.
class RefillingAssociation : public CmAssociation {
public:
    RefillingAssociation(CountedObject* key, CountedObject* value, CmHashDictionary& dictionary)
        : CmAssociation(key, value), dictionary(dictionary), keyValue(key->value) {}
    ~RefillingAssociation() override {
        gone++;
        // The key may have gone already.
        if (keyValue == 13)
            dictionary.addEntry(new CountedObject(1000), new CountedObject(-1000));
    }
    static int32 gone;

private:
    CmHashDictionary& dictionary;
    int32 keyValue;
};
int32 RefillingAssociation::gone = 0;

}  // namespace

// Emptying a dictionary whose nodes served again after removals releases
// each entry left once (keys, values and associations), leaves an
// association held elsewhere to its holder, and keeps an entry that a
// release adds.
TEST_F(CmHashDictionaryTest, RemoveAllReleasesEachEntryOnceAfterNodesServedAgain) {
    CmHashDictionary dictionary(10);
    dictionary.setOwnership(CmContainer::kOwns);
    dictionary.setAutoGrow(true);
    for (int32 key = 0; key < 300; key++) {
        ASSERT_TRUE(dictionary.add(
            new RefillingAssociation(new CountedObject(key), new CountedObject(-key), dictionary)));
    }
    for (int32 key = 0; key < 300; key += 3) {
        CountedObject probe(key);
        ASSERT_TRUE(dictionary.remove(&probe)) << key;
    }
    for (int32 key = 300; key < 350; key++)
        ASSERT_TRUE(dictionary.addEntry(new CountedObject(key), new CountedObject(-key)));
    CountedObject probe(301);
    CmAssociation* held = dictionary.findAssociation(&probe);
    ASSERT_NE(nullptr, held);
    held->addReference();
    RefillingAssociation::gone = 0;

    dictionary.removeAll();
    EXPECT_EQ(200, RefillingAssociation::gone);
    EXPECT_EQ(1, held->getReferenceCount());
    held->dropReference();
    ASSERT_EQ(1, dictionary.getCount());
    CountedObject added(1000);
    EXPECT_EQ(-1000, valueOf(dictionary.getValue(&added)));
    dictionary.removeAll();
    EXPECT_TRUE(dictionary.isEmpty());
}
