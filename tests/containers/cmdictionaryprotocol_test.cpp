// The protocol that every dictionary shares, run over each of them.
#include "containers/cmdictionaryprotocol.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "containers/cmbtreedictionary.h"
#include "containers/cmdictionary.h"
#include "containers/cmhashdictionary.h"
#include "containers/cmlinkedlist.h"
#include "support/archiveroundtrip.h"
#include "support/countedobject.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Has no body, so a dictionary type without a specialization below fails to compile. Each
// specialization supplies the constructor arguments its dictionary needs.
template <class Dictionary>
struct Empty;

template <>
struct Empty<CmDictionary> {
    static CmDictionary* make() { return new CmDictionary; }
};

template <>
struct Empty<CmHashDictionary> {
    static CmHashDictionary* make() { return new CmHashDictionary(10); }
};

template <>
struct Empty<CmBTreeDictionary> {
    static CmBTreeDictionary* make() { return new CmBTreeDictionary(3); }
};

// An association counted among the CountedObjects alive.
class CountedAssociation : public CmAssociation {
public:
    using CmAssociation::CmAssociation;

private:
    // Raises the live count with the association and lowers it again with it, so an association
    // that is not released shows as one more CountedObject.
    CountedObject counted;
};

// Gives each test an empty dictionary of one type and holds the single reference to it. The base
// depends on the template parameter, so the test bodies must reach the members through this->.
template <class Dictionary>
class DictionaryTest : public CountedObjectTest {
protected:
    void SetUp() override {
        CountedObjectTest::SetUp();
        dictionary = Empty<Dictionary>::make();
    }
    // The dictionary goes before the base fixture's TearDown, so that entries it still holds are
    // released by the time the fixture looks for objects left alive.
    void TearDown() override {
        dictionary->dropReference();
        CountedObjectTest::TearDown();
    }
    // In the mode, entries key -> 10 * key of new objects.
    void fill(int16 mode, std::initializer_list<int32> keys) {
        // The mode is set before the first entry goes in. No pointer to the new objects is kept
        // here, so the mode must be one in which the dictionary releases them; the tests pass
        // kOwns.
        dictionary->setOwnership(mode);
        for (int32 key : keys)
            EXPECT_TRUE(dictionary->addEntry(new CountedObject(key), new CountedObject(10 * key)));
    }
    // A probe on the stack is enough, because keys are matched by equality and not by address.
    int32 valueAt(int32 key) const {
        CountedObject probe(key);
        return valueOf(dictionary->getValue(&probe));
    }

    Dictionary* dictionary = nullptr;
};

typedef ::testing::Types<CmDictionary, CmHashDictionary, CmBTreeDictionary> Dictionaries;
TYPED_TEST_SUITE(DictionaryTest, Dictionaries);

}  // namespace

// With 1 -> 10 and 2 -> 20 stored, offering 1 -> 99 must change neither the count nor the value.
TYPED_TEST(DictionaryTest, ASecondEntryForAKeyIsRefusedAndTheFirstValueKept) {
    this->fill(CmContainer::kOwns, {1, 2});
    auto* key = new CountedObject(1);
    auto* value = new CountedObject(99);
    EXPECT_FALSE(this->dictionary->addEntry(key, value));
    EXPECT_EQ(2, this->dictionary->getCount());
    EXPECT_EQ(10, this->valueAt(1));
    // Both are still the caller's.
    EXPECT_EQ(1, key->getReferenceCount());
    key->dropReference();
    value->dropReference();
}

TYPED_TEST(DictionaryTest, FindsKeysByEquality) {
    this->fill(CmContainer::kOwns, {1, 2, 3});
    CountedObject two(2), nine(9);
    CmAssociation* found = this->dictionary->findAssociation(&two);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(found->getKey(), this->dictionary->findEqual(&two));
    // The answer is the stored key object, not the equal one used to ask.
    EXPECT_NE(&two, this->dictionary->findEqual(&two));
    EXPECT_TRUE(this->dictionary->containsKey(&two));
    EXPECT_TRUE(this->dictionary->containsEqual(&two));
    EXPECT_EQ(1, this->dictionary->countEqual(&two));
    EXPECT_EQ(20, valueOf(this->dictionary->getValue(&two)));

    EXPECT_EQ(nullptr, this->dictionary->findAssociation(&nine));
    EXPECT_EQ(nullptr, this->dictionary->getValue(&nine));
    EXPECT_FALSE(this->dictionary->containsEqual(&nine));
    EXPECT_EQ(0, this->dictionary->countEqual(&nine));
    EXPECT_EQ(nullptr, this->dictionary->findEqual(nullptr));
    EXPECT_EQ(0, this->dictionary->countEqual(nullptr));
}

TYPED_TEST(DictionaryTest, RemoveInModeOneReleasesKeyValueAndAssociation) {
    this->fill(CmContainer::kOwns, {1, 2});
    CountedObject one(1);
    // Read after the probe on the stack exists, since that counts as well. The fall of 2 is then
    // the stored key 1 and its value 10; the plain association is not counted.
    int32 live = CountedObject::liveCount();
    EXPECT_EQ(1, this->dictionary->findAssociation(&one)->getReferenceCount());
    EXPECT_TRUE(this->dictionary->remove(&one));
    EXPECT_EQ(live - 2, CountedObject::liveCount());
    EXPECT_EQ(nullptr, this->dictionary->getValue(&one));
    EXPECT_FALSE(this->dictionary->remove(&one));
    EXPECT_EQ(1, this->dictionary->getCount());

    // An association that counts itself goes with its key and value.
    CountedObject three(3);
    EXPECT_TRUE(
        this->dictionary->add(new CountedAssociation(new CountedObject(3), new CountedObject(30))));
    // The fall of 3 is key 3, value 30 and the counted member of the association.
    live = CountedObject::liveCount();
    EXPECT_TRUE(this->dictionary->remove(&three));
    EXPECT_EQ(live - 3, CountedObject::liveCount());
}

TYPED_TEST(DictionaryTest, RemoveInModeZeroReleasesOnlyTheAssociation) {
    CountedObject key(1), value(2);
    EXPECT_TRUE(this->dictionary->add(new CountedAssociation(&key, &value)));
    // Counts key, value and the association's member; the first two are on the stack and must
    // survive the removal.
    int32 live = CountedObject::liveCount();
    EXPECT_TRUE(this->dictionary->remove(&key));
    EXPECT_EQ(live - 1, CountedObject::liveCount());
    EXPECT_EQ(1, key.getReferenceCount());
    EXPECT_EQ(1, value.getReferenceCount());
}

TYPED_TEST(DictionaryTest, InModeTwoKeysAndValuesAreHandedOverAndTheEntryHeldOnce) {
    this->dictionary->setOwnership(CmContainer::kShares);
    CountedObject key(1), value(2);
    // The added references are the ones handed to the dictionary: each count goes from 1 to 2, and
    // remove brings it back to 1. Without them the dictionary would release the reference that
    // belongs to the stack object.
    key.addReference();
    value.addReference();
    EXPECT_TRUE(this->dictionary->addEntry(&key, &value));
    EXPECT_EQ(1, this->dictionary->findAssociation(&key)->getReferenceCount());
    EXPECT_TRUE(this->dictionary->remove(&key));
    EXPECT_EQ(1, key.getReferenceCount());
    EXPECT_EQ(1, value.getReferenceCount());
}

TYPED_TEST(DictionaryTest, SetValueReleasesTheOldValueAndTakesTheNewOne) {
    this->fill(CmContainer::kOwns, {1});
    CountedObject one(1), nine(9);
    // Read before the new value exists: value 7 adds one and the released value 10 takes one away,
    // so the count ends where it began.
    int32 live = CountedObject::liveCount();
    auto* value = new CountedObject(7);
    EXPECT_TRUE(this->dictionary->setValue(&one, value));
    EXPECT_EQ(live, CountedObject::liveCount());
    EXPECT_EQ(1, value->getReferenceCount());
    EXPECT_EQ(7, this->valueAt(1));
    EXPECT_FALSE(this->dictionary->setValue(&nine, &nine));
}

TYPED_TEST(DictionaryTest, RemoveAllReleasesEverythingAndKeepsTheMode) {
    // Each mode needs its own kind of entry: heap objects for kOwns, stack objects with an added
    // reference for kShares, plain stack objects for kPointsOnly. The same dictionary serves all
    // three and is empty whenever its mode changes.
    for (int16 mode : {CmContainer::kPointsOnly, CmContainer::kOwns, CmContainer::kShares}) {
        CountedObject key(1), value(2);
        this->dictionary->setOwnership(mode);
        if (mode == CmContainer::kOwns) {
            this->fill(mode, {1, 2});
        } else if (mode == CmContainer::kShares) {
            key.addReference();
            value.addReference();
            this->dictionary->addEntry(&key, &value);
        } else {
            this->dictionary->add(new CountedAssociation(&key, &value));
        }
        this->dictionary->removeAll();
        EXPECT_EQ(mode, this->dictionary->getOwnership());
        EXPECT_TRUE(this->dictionary->isEmpty());
        EXPECT_EQ(1, key.getReferenceCount());
        EXPECT_EQ(1, value.getReferenceCount());
        // The fixture finds what was not released.
    }
}

TYPED_TEST(DictionaryTest, AddTakesOnlyAssociationsWithNewKeys) {
    CountedObject key(1), otherKey(1), value(2);
    CmAssociation first(&key, &value), second(&otherKey, &value), keyless(nullptr, &value);
    EXPECT_FALSE(this->dictionary->add(nullptr));
    EXPECT_FALSE(this->dictionary->add(&key));
    EXPECT_TRUE(this->dictionary->add(&first));
    EXPECT_FALSE(this->dictionary->add(&second));
    EXPECT_EQ(1, this->dictionary->getCount());
    EXPECT_EQ(&first, this->dictionary->findAssociation(&otherKey));
    // In mode 0 the dictionary holds the association it took all the same.
    first.addReference();
    // Drops the reference that add took over, from 2 to 1. The one added just before keeps the
    // count of the stack object from reaching zero.
    this->dictionary->removeAll();
    EXPECT_EQ(1, first.getReferenceCount());
}

TYPED_TEST(DictionaryTest, CopiesHoldEntriesOfTheirOwnInEveryMode) {
    this->fill(CmContainer::kOwns, {1, 2});
    TypeParam* deep = this->dictionary->clone();
    CountedObject one(1);
    // The keys are different objects in kOwns, so dropping the clone and then emptying the
    // original releases no key twice.
    EXPECT_NE(this->dictionary->findEqual(&one), deep->findEqual(&one));
    EXPECT_EQ(10, valueOf(deep->getValue(&one)));
    deep->dropReference();
    this->dictionary->removeAll();

    for (int16 mode : {CmContainer::kPointsOnly, CmContainer::kShares}) {
        CountedObject key(1), value(2), other(3);
        this->dictionary->setOwnership(mode);
        if (mode == CmContainer::kShares) {
            key.addReference();
            value.addReference();
        }
        this->dictionary->addEntry(&key, &value);
        // In kShares the clone has to take references of its own on key and value. Both
        // dictionaries release theirs below, and the counts must still end at 1.
        TypeParam* copy = this->dictionary->clone();
        EXPECT_EQ(mode, copy->getOwnership());
        EXPECT_EQ(&key, copy->findEqual(&key));
        EXPECT_NE(this->dictionary->findAssociation(&key), copy->findAssociation(&key));
        // A value set in the copy is the copy's alone.
        if (mode == CmContainer::kShares)
            other.addReference();
        // In kShares the reference added to other is handed over here and given back when the copy
        // is dropped; in kPointsOnly its count is not touched.
        EXPECT_TRUE(copy->setValue(&key, &other));
        EXPECT_EQ(&value, this->dictionary->getValue(&key));
        copy->dropReference();
        this->dictionary->removeAll();
        EXPECT_EQ(1, key.getReferenceCount());
        EXPECT_EQ(1, value.getReferenceCount());
        EXPECT_EQ(1, other.getReferenceCount());
    }
}

TYPED_TEST(DictionaryTest, RoundTripsThroughAnArchive) {
    this->fill(CmContainer::kOwns, {1, 2, 3});
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(*this->dictionary));
    // Emptied so that the three entries found after loading come from the archive.
    this->dictionary->removeAll();

    EXPECT_TRUE(archive.load(*this->dictionary));
    EXPECT_EQ(CmContainer::kOwns, this->dictionary->getOwnership());
    EXPECT_EQ(3, this->dictionary->getCount());
    for (int32 key : {1, 2, 3}) EXPECT_EQ(10 * key, this->valueAt(key));
}

TYPED_TEST(DictionaryTest, DuplicateKeysInAStoredDictionaryAreRefusedWithoutALeak) {
    // A list takes any associations; its stored form is a dictionary's.
    CountedObject key(1), sameKey(1), otherKey(2), value(10), secondValue(11);
    CmAssociation first(&key, &value), duplicate(&sameKey, &secondValue), other(&otherKey, &value);
    CmLinkedList stored;
    stored.add(&first);
    stored.add(&duplicate);
    stored.add(&other);
    stored.setOwnership(CmContainer::kOwns);
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(stored));
    // Needed before the list goes out of scope, because in kOwns it would release the
    // associations, keys and values that are on the stack.
    stored.setOwnership(CmContainer::kPointsOnly);

    // The refusal makes load answer false but does not stop it: 1 -> 10 stays, the second key 1
    // with value 11 is dropped, and 2 -> 10 behind it is still read.
    EXPECT_FALSE(archive.load(*this->dictionary));
    EXPECT_EQ(2, this->dictionary->getCount());
    EXPECT_EQ(10, this->valueAt(1));
    EXPECT_EQ(10, this->valueAt(2));
    // The fixture finds the refused key and value if they were kept alive.
}

TYPED_TEST(DictionaryTest, AttributeFormListsTheAssociations) {
    CountedObject key(1), value(2);
    this->dictionary->addEntry(&key, &value);
    TestAttributes attributes;
    EXPECT_TRUE(this->dictionary->saveAttributes(attributes));
    // The dictionary is still in its initial mode 0, for which no ownership key is written.
    EXPECT_FALSE(attributes.hasKey("ownership"));
    ASSERT_EQ(1u, attributes.objectsAt("obj").size());
    CmAssociation* saved = this->dictionary->findAssociation(&key);
    EXPECT_EQ(saved, attributes.objectsAt("obj")[0]);

    TypeParam* loaded = Empty<TypeParam>::make();
    EXPECT_TRUE(loaded->loadAttributes(attributes));
    EXPECT_EQ(&value, loaded->getValue(&key));
    loaded->dropReference();
    // Whatever hold the second dictionary had is gone with it; the one reference left belongs to
    // the first dictionary.
    EXPECT_EQ(1, saved->getReferenceCount());
    // Emptied while key and value still exist: they end with this function, but the fixture's
    // dictionary lives until TearDown.
    this->dictionary->removeAll();
}
