/*
 * Tests a B-tree dictionary: key order, lookup, refusal of equal keys, removal, copying and its
 * stored form, with most of the checks on who holds each reference. The fixture owns one
 * dictionary and notes how many counted associations live at the start; tear-down empties the
 * dictionary and compares. Ownership decides what a test must balance: under kPointsOnly keys and
 * values stay with the caller, under kOwns and kShares the dictionary takes over one reference of
 * each. Tests that use local objects in those two modes therefore add a reference before the
 * dictionary gives one up.
 */
#include "containers/cmbtreedictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmassociation.h"
#include "containers/cmlinkedlist.h"
#include "support/btreeinvariants.h"
#include "support/countedobject.h"
#include "support/memorystream.h"
#include "support/testarchive.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;

// A key ordered by its text.
class NamedKey : public CountedObject {
public:
    explicit NamedKey(const char* text) : text(text) {}
    // The result is brought down to -1, 0 or 1. The cast is unchecked, so a NamedKey may be
    // compared only with another NamedKey, and a dictionary holding such keys must not mix in
    // other kinds.
    int32 compare(const CmObject* other) const override {
        int32 order = text.compare(static_cast<const NamedKey*>(other)->text);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    std::string text;
};

// An association that counts the instances alive, so that a test sees each
// given up exactly once.
class LiveCountedAssociation : public CmAssociation {
public:
    LiveCountedAssociation(CmObject* key, CmObject* value) : CmAssociation(key, value) { live++; }
    ~LiveCountedAssociation() override { live--; }
    // Shared by all instances in the process, so tests compare it with a value noted earlier and
    // not with zero.
    static int32 live;
};
int32 LiveCountedAssociation::live = 0;

class CmBTreeDictionaryTest : public CountedObjectTest {
protected:
    void SetUp() override {
        CountedObjectTest::SetUp();
        associationsAtStart = LiveCountedAssociation::live;
    }
    void TearDown() override {
        // The dictionary is a member and is destroyed only after tear-down. Without emptying it
        // here, its associations would still be alive when the count is compared.
        dictionary.removeAll();
        EXPECT_EQ(associationsAtStart, LiveCountedAssociation::live);
        CountedObjectTest::TearDown();
    }

    // Mode 1, and new keys of the values each with the value ten times it.
    void fillOwning(std::initializer_list<int32> keys) {
        // The mode is set before the first entry, so each new key and value is handed over with
        // its single reference and needs no release here. The keys must differ: a refused entry
        // stays with the caller, and nothing here would release it.
        dictionary.setOwnership(CmContainer::kOwns);
        for (int32 key : keys)
            EXPECT_TRUE(dictionary.addEntry(new CountedObject(key), new CountedObject(key * 10)));
    }
    // The values of the keys in iteration order.
    static Values keysOf(const CmContainer& container) {
        // Works on any container whose items are associations, so copies are read the same way as
        // the fixture's dictionary. The caller owns the iterator, hence the unique_ptr.
        Values keys;
        std::unique_ptr<CmIterator> iterator(container.newIterator());
        while (!iterator->done())
            keys.push_back(valueOf(static_cast<CmAssociation*>(iterator->next())->getKey()));
        return keys;
    }
    // Label function for btreeLevels: an association with key 4 is shown as "4".
    static std::string keyName(const CmObject* item) {
        return std::to_string(valueOf(static_cast<const CmAssociation*>(item)->getKey()));
    }

    CmBTreeDictionary dictionary;
    int32 associationsAtStart = 0;
};

}  // namespace

// --- Keys in order --------------------------------------------------------------

TEST_F(CmBTreeDictionaryTest, IteratesInAscendingKeyOrder) {
    dictionary.setOwnership(CmContainer::kOwns);
    // Added neither in ascending nor in descending order, so the result below can come only from
    // sorting by key.
    for (const char* text : {"delta", "alpha", "kilo"})
        EXPECT_TRUE(dictionary.addEntry(new NamedKey(text), new CountedObject));
    std::vector<std::string> texts;
    std::unique_ptr<CmIterator> iterator(dictionary.newIterator());
    while (!iterator->done()) {
        auto* association = static_cast<CmAssociation*>(iterator->next());
        texts.push_back(static_cast<NamedKey*>(association->getKey())->text);
    }
    EXPECT_EQ((std::vector<std::string>{"alpha", "delta", "kilo"}), texts);
}

TEST_F(CmBTreeDictionaryTest, RefusesADistinctKeyThatComparesEqual) {
    dictionary.setOwnership(CmContainer::kOwns);
    NamedKey* stored = new NamedKey("alpha");
    CountedObject* value = new CountedObject(1);
    ASSERT_TRUE(dictionary.addEntry(stored, value));

    // These two live on the stack, so a refused addition must leave them without a further
    // reference and must not release them. Their counts of 1 at the end show both.
    NamedKey again("alpha");
    CountedObject other(2);
    EXPECT_FALSE(dictionary.addEntry(&again, &other));
    LiveCountedAssociation refused(&again, &other);
    EXPECT_FALSE(dictionary.add(&refused));
    EXPECT_EQ(1, refused.getReferenceCount());

    EXPECT_EQ(1, dictionary.getCount());
    EXPECT_EQ(value, dictionary.getValue(&again));
    // The stored key comes back, not the equal one used to ask.
    EXPECT_EQ(stored, dictionary.findEqual(&again));
    EXPECT_EQ(1, again.getReferenceCount());
    EXPECT_EQ(1, other.getReferenceCount());
}

TEST_F(CmBTreeDictionaryTest, KeysOrderedByAddressAreFoundOnlyByThemselves) {
    // Plain CmObjects are told apart by address, so a second one is a different key although
    // nothing else distinguishes it.
    CmObject key, lookalike;
    CountedObject value(1);
    ASSERT_TRUE(dictionary.addEntry(&key, &value));
    EXPECT_EQ(&value, dictionary.getValue(&key));
    EXPECT_EQ(nullptr, dictionary.getValue(&lookalike));
    EXPECT_FALSE(dictionary.containsKey(&lookalike));
}

TEST_F(CmBTreeDictionaryTest, LookupsTakeAKey) {
    fillOwning({2, 1, 3});
    CountedObject two(2), four(4);
    EXPECT_EQ(20, valueOf(dictionary.getValue(&two)));
    CmObject* storedKey = dictionary.findEqual(&two);
    // The probe is equal to the stored key but a separate object, so a lookup needs only a key
    // that compares equal.
    EXPECT_NE(&two, storedKey);
    EXPECT_EQ(2, valueOf(storedKey));
    EXPECT_EQ(storedKey, dictionary.findAssociation(&two)->getKey());
    EXPECT_TRUE(dictionary.containsKey(&two));
    EXPECT_TRUE(dictionary.containsEqual(&two));
    EXPECT_EQ(1, dictionary.countEqual(&two));

    EXPECT_EQ(nullptr, dictionary.getValue(&four));
    EXPECT_EQ(nullptr, dictionary.findEqual(&four));
    EXPECT_EQ(0, dictionary.countEqual(&four));
    EXPECT_FALSE(dictionary.remove(&four));
    // A null key counts as not found in lookup, counting and removal alike.
    EXPECT_EQ(nullptr, dictionary.findAssociation(nullptr));
    EXPECT_EQ(0, dictionary.countEqual(nullptr));
    EXPECT_FALSE(dictionary.remove(nullptr));

    // add takes associations only. Null and a bare key are both turned down, and the keys listed
    // afterwards are still 1, 2 and 3.
    EXPECT_FALSE(dictionary.add(nullptr));
    EXPECT_FALSE(dictionary.add(&four));
    EXPECT_EQ((Values{1, 2, 3}), keysOf(dictionary));
}

TEST_F(CmBTreeDictionaryTest, SetValueReleasesTheOldValueOnly) {
    fillOwning({1});
    CountedObject one(1), absent(5);
    CountedObject* replacement = new CountedObject(99);
    // Counted after the replacement and both probes are made, so the fall by one below is the old
    // value 10 alone.
    int32 live = CountedObject::liveCount();
    // With an absent key the replacement stays with the caller, which is why the next call can
    // hand over the same object.
    EXPECT_FALSE(dictionary.setValue(&absent, replacement));
    EXPECT_TRUE(dictionary.setValue(&one, replacement));
    EXPECT_EQ(live - 1, CountedObject::liveCount());
    EXPECT_EQ(replacement, dictionary.getValue(&one));
    // The reference was taken over, not added to: the count is still the 1 it was created with.
    EXPECT_EQ(1, replacement->getReferenceCount());
}

// --- Removal in each mode -----------------------------------------------------

enum class Removal { kByKey, kAtIndex, kAtIterator };

// Each run pairs an ownership mode with one way of removing an entry.
class CmBTreeDictionaryRemoval : public CmBTreeDictionaryTest,
                                 public ::testing::WithParamInterface<std::tuple<int16, Removal>> {
};

TEST_P(CmBTreeDictionaryRemoval, ReleasesKeyAndValueByModeAndTheAssociationOnce) {
    const auto [mode, removal] = GetParam();
    const bool releases = mode != CmContainer::kPointsOnly;
    dictionary.setOwnership(mode);
    CountedObject key(1), value(10);
    CountedObject otherKey(2), otherValue(20);
    // The caller keeps one reference of its own on each; in modes 1 and 2 it
    // hands one over.
    if (releases) {
        // With the extra reference the count goes from 1 to 2, and removal brings it back to 1. In
        // kPointsOnly it stays at 1 throughout, so the same expectations serve the three modes.
        key.addReference();
        value.addReference();
    }
    // The association counts itself, so its release can be seen even where the pointer may no
    // longer be used.
    auto* association = new LiveCountedAssociation(&key, &value);
    ASSERT_TRUE(dictionary.add(association));
    ASSERT_TRUE(dictionary.addEntry(&otherKey, &otherValue));
    if (releases) {
        otherKey.addReference();
        otherValue.addReference();
    }

    switch (removal) {
        case Removal::kByKey: {
            // An equal but separate key, so that removal by key is shown to go by comparison.
            CountedObject probe(1);
            EXPECT_TRUE(dictionary.remove(&probe));
            break;
        }
        // Index 0 is the smallest key, 1, and a new iterator stands at that same entry, so the
        // three ways remove the same association.
        case Removal::kAtIndex:
            EXPECT_TRUE(dictionary.removeAt(0));
            break;
        case Removal::kAtIterator: {
            std::unique_ptr<CmIterator> iterator(dictionary.newIterator());
            EXPECT_TRUE(dictionary.removeAtIterator(iterator.get()));
            break;
        }
    }
    EXPECT_EQ(1, key.getReferenceCount());
    EXPECT_EQ(1, value.getReferenceCount());
    // The caller's own reference keeps the key alive, so it can still be used to ask.
    EXPECT_EQ(nullptr, dictionary.getValue(&key));
    EXPECT_EQ((Values{2}), keysOf(dictionary));
    // Mode 2 added a reference of the dictionary's own to the caller's.
    if (mode == CmContainer::kShares) {
        // Only in this mode may the pointer still be followed; in the other two the removal has
        // already freed the association.
        EXPECT_EQ(1, association->getReferenceCount());
        association->dropReference();
    }
    EXPECT_EQ(associationsAtStart, LiveCountedAssociation::live);

    // The entry it made is given up once as well.
    dictionary.removeAll();
    EXPECT_EQ(1, otherKey.getReferenceCount());
    EXPECT_EQ(1, otherValue.getReferenceCount());
    // Emptying the dictionary does not reset its mode.
    EXPECT_EQ(mode, dictionary.getOwnership());
}

// Three modes by three ways of removal give nine runs.
INSTANTIATE_TEST_SUITE_P(CmBTreeDictionary, CmBTreeDictionaryRemoval,
                         ::testing::Combine(::testing::Values(CmContainer::kPointsOnly,
                                                              CmContainer::kOwns,
                                                              CmContainer::kShares),
                                            ::testing::Values(Removal::kByKey, Removal::kAtIndex,
                                                              Removal::kAtIterator)));

TEST_F(CmBTreeDictionaryTest, EntryMadeInModeTwoHoldsOneReference) {
    dictionary.setOwnership(CmContainer::kShares);
    CountedObject key(1), value(2);
    key.addReference();
    value.addReference();
    ASSERT_TRUE(dictionary.addEntry(&key, &value));
    // The dictionary made this association itself, so there is no caller's reference beside its
    // own, unlike one passed to add in the same mode. The key goes from 2 references to 1 on
    // removal.
    EXPECT_EQ(1, dictionary.findAssociation(&key)->getReferenceCount());
    dictionary.removeAll();
    EXPECT_EQ(1, key.getReferenceCount());
}

// --- Copies -------------------------------------------------------------------

TEST_F(CmBTreeDictionaryTest, CloneInModeOneCopiesKeysAndValues) {
    // Order 4 differs from the default of 3, so the check below shows that the clone takes the
    // order over.
    CmBTreeDictionary source(4);
    source.setOwnership(CmContainer::kOwns);
    for (int32 key : {3, 1, 2})
        source.addEntry(new CountedObject(key), new CountedObject(key * 10));
    CmBTreeDictionary* copy = source.clone();
    EXPECT_EQ(4, copy->getOrder());
    EXPECT_EQ(CmContainer::kOwns, copy->getOwnership());
    EXPECT_EQ((Values{1, 2, 3}), keysOf(*copy));
    CountedObject two(2);
    EXPECT_NE(source.findEqual(&two), copy->findEqual(&two));
    EXPECT_EQ(20, valueOf(copy->getValue(&two)));
    // Once the copy has released its keys and values, the source must still answer 20, which it
    // could not if they were shared.
    copy->dropReference();
    EXPECT_EQ(20, valueOf(source.getValue(&two)));
}

TEST_F(CmBTreeDictionaryTest, CopiesInModesZeroAndTwoShareKeysNotAssociations) {
    for (int16 mode : {CmContainer::kPointsOnly, CmContainer::kShares}) {
        // Declared outside the inner block, so the counts can be read after the source and both
        // copies are gone.
        CountedObject key(1), value(10);
        {
            CmBTreeDictionary source;
            source.setOwnership(mode);
            if (mode == CmContainer::kShares) {
                key.addReference();
                value.addReference();
            }
            source.addEntry(&key, &value);
            // Assignment replaces the order as well: 5 becomes the source's 3.
            CmBTreeDictionary assigned(5);
            assigned = source;
            EXPECT_EQ(3, assigned.getOrder());
            CmBTreeDictionary* copy = source.clone();
            EXPECT_NE(source.findAssociation(&key), copy->findAssociation(&key));
            EXPECT_EQ(&key, copy->findEqual(&key));
            EXPECT_EQ(&value, assigned.getValue(&key));
            // In kShares the caller, the source, the assigned dictionary and the clone hold one
            // reference each, making 4. In kPointsOnly the caller's is the only one.
            EXPECT_EQ(mode == CmContainer::kShares ? 4 : 1, key.getReferenceCount());
            copy->dropReference();
        }
        EXPECT_EQ(1, key.getReferenceCount());
        EXPECT_EQ(1, value.getReferenceCount());
    }
}

// --- Creation by name and stored form -----------------------------------------

TEST_F(CmBTreeDictionaryTest, CreatedByNameItHasOrderThree) {
    auto* created = static_cast<CmBTreeDictionary*>(
        ClassFactory::instance()->createByName("CmBTreeDictionary"));
    ASSERT_NE(nullptr, created);
    // With true the base class is accepted too, while isExactClass accepts only the object's own
    // class.
    EXPECT_TRUE(created->isOfClass("CmBTree", true));
    EXPECT_FALSE(created->isExactClass("CmBTree"));
    created->setOwnership(CmContainer::kOwns);
    // Order 3 shows in the shape, as a node holds at most two keys. Adding 3 to [1 2] moves 2 up;
    // 5 moves 4 up and 7 moves 6 up. The root [2 4 6] is then too full and splits in turn, leaving
    // 4 on top.
    for (int32 key = 1; key <= 7; key++)
        created->addEntry(new CountedObject(key), new CountedObject(key));
    EXPECT_EQ((std::vector<std::string>{"[4]", "[2] [6]", "[1] [3] [5] [7]"}),
              btreeLevels(*created, keyName));
    created->dropReference();
}

TEST_F(CmBTreeDictionaryTest, LoadsItsStoredFormAndDropsDuplicateKeys) {
    MemoryStream stream;
    {
        // Two entries of key 1, as only a container of another kind holds them.
        CmLinkedList list;
        // The mode is part of the stored form: the dictionary is expected to have kOwns after
        // loading.
        list.setOwnership(CmContainer::kOwns);
        for (int32 key : {1, 2, 1})
            list.add(new CmAssociation(new CountedObject(key), new CountedObject(key * 10)));
        TestArchive writer(stream, FArchive::kWriting);
        ASSERT_TRUE(list.save(writer));
        // From here the list only points at its items, so the loop below gives up each key, value
        // and association by hand.
        list.setOwnership(CmContainer::kPointsOnly);
        std::unique_ptr<CmIterator> iterator(list.newIterator());
        while (!iterator->done()) {
            auto* association = static_cast<CmAssociation*>(iterator->next());
            association->getKey()->dropReference();
            association->getValue()->dropReference();
            association->dropReference();
        }
    }
    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    // A dropped duplicate makes load answer false, yet the entries that were accepted stay in the
    // dictionary.
    EXPECT_FALSE(dictionary.load(reader));
    EXPECT_EQ(CmContainer::kOwns, dictionary.getOwnership());
    EXPECT_EQ((Values{1, 2}), keysOf(dictionary));
    CountedObject one(1);
    EXPECT_EQ(10, valueOf(dictionary.getValue(&one)));
}

TEST_F(CmBTreeDictionaryTest, AnEntryReadTwiceKeepsItsKeyAndValue) {
    MemoryStream stream;
    CmAssociation* written = new CmAssociation(new CountedObject(1), new CountedObject(10));
    {
        CmLinkedList list;
        list.add(written);
        // The same association is listed twice, not two equal ones, so dropping the second as a
        // duplicate could harm the entry already held.
        list.add(written);
        list.setOwnership(CmContainer::kOwns);
        TestArchive writer(stream, FArchive::kWriting);
        ASSERT_TRUE(list.save(writer));
        // Lets the list go without releasing the association, which is given up by hand below.
        list.setOwnership(CmContainer::kPointsOnly);
    }
    written->dropContents();
    written->dropReference();

    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    EXPECT_FALSE(dictionary.load(reader));
    CountedObject one(1);
    CmAssociation* held = dictionary.findAssociation(&one);
    ASSERT_NE(nullptr, held);
    // The second reading must leave neither an extra reference nor a released key or value behind.
    EXPECT_EQ(1, held->getReferenceCount());
    EXPECT_EQ(10, valueOf(held->getValue()));
    EXPECT_EQ(1, dictionary.getCount());
}
