/*
 * Checks an association, a key paired with a value, through comparison, copying, archive and
 * attribute storage, and creation by class name. Ownership is the rule behind the cleanup:
 * building a pair from pointers adds no references and destroying it releases none, while cloning
 * or a successful load leaves the pair holding references the test must give back. Pairs built on
 * the stack from local objects therefore need no cleanup, whereas cloned and loaded ones finish
 * with dropContents, or with dropAll when the association itself is on the heap.
 */
#include "containers/cmassociation.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "support/archiveroundtrip.h"
#include "support/countedobject.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The typedef gives these tests a suite name of their own while reusing the counting fixture
// unchanged.
typedef CountedObjectTest AssociationTest;

// Gives up what an association holds; the association itself never does.
void dropAll(CmAssociation* association) {
    // Contents go first: dropping the reference to the association may delete it, and the key and
    // value could then no longer be reached through it.
    association->dropContents();
    association->dropReference();
}

}  // namespace

TEST(CmAssociation, ComparesAndHashesByKey) {
    CountedObject k1(1), k1again(1), k2(2), a(10), b(20);
    // k1 and k1again are separate objects with the same value, and first and second hold different
    // values (10 and 20), so equality here can come from neither pointers nor values.
    CmAssociation first(&k1, &a), second(&k1again, &b), other(&k2, &a), keyless(nullptr, &a);

    EXPECT_TRUE(first.isEqual(&second));
    EXPECT_FALSE(first.isEqual(&other));
    EXPECT_EQ(0, first.compare(&second));
    EXPECT_EQ(-1, first.compare(&other));
    EXPECT_EQ(1, other.compare(&first));
    EXPECT_EQ(k1.hash(7), first.hash(7));

    // Not an association, or no key of its own: equal to nothing, less than
    // everything.
    EXPECT_FALSE(first.isEqual(&k1));
    EXPECT_EQ(-1, first.compare(&k1));
    EXPECT_FALSE(first.isEqual(nullptr));
    EXPECT_EQ(-1, first.compare(nullptr));
    EXPECT_FALSE(keyless.isEqual(&keyless));
    EXPECT_EQ(-1, keyless.compare(&first));
    EXPECT_FALSE(first.isEqual(&keyless));
    // The qualified call bypasses the override, showing that a keyless association falls back to
    // the base hash.
    EXPECT_EQ(keyless.CmObject::hash(7), keyless.hash(7));
}

TEST_F(AssociationTest, CopiesCloneKeyAndValue) {
    CountedObject key(1), value(2);
    CmAssociation original(&key, &value);

    CmAssociation* copy = original.clone();
    EXPECT_NE(&key, copy->getKey());
    EXPECT_EQ(1, valueOf(copy->getKey()));
    EXPECT_EQ(2, valueOf(copy->getValue()));
    EXPECT_EQ(1, copy->getReferenceCount());

    // Assignment keeps nothing of what was held before: the caller still owns
    // the old pair.
    CmObject* oldKey = copy->getKey();
    // Both old pointers must be fetched before the assignment, which overwrites the only places
    // they are stored.
    CmObject* oldValue = copy->getValue();
    CmAssociation keyOnly(&key, nullptr);
    *copy = keyOnly;
    EXPECT_EQ(1, valueOf(copy->getKey()));
    EXPECT_EQ(nullptr, copy->getValue());
    EXPECT_EQ(1, oldKey->getReferenceCount());
    oldKey->dropReference();
    oldValue->dropReference();
    dropAll(copy);
}

TEST_F(AssociationTest, RoundTripsThroughAnArchive) {
    ArchiveRoundTrip archive;
    CountedObject key(1), value(2);
    CmAssociation saved(&key, &value);
    ASSERT_TRUE(archive.store(&saved));

    CmObject* loaded = archive.restore();
    ASSERT_NE(nullptr, loaded);
    // The class is checked with ASSERT because the static_cast below has no check of its own.
    ASSERT_TRUE(loaded->isOfClass("CmAssociation", false));
    auto* association = static_cast<CmAssociation*>(loaded);
    EXPECT_EQ(1, valueOf(association->getKey()));
    EXPECT_EQ(2, valueOf(association->getValue()));
    EXPECT_EQ(1, association->getKey()->getReferenceCount());
    dropAll(association);
}

TEST_F(AssociationTest, OneObjectAsKeyAndValueIsWrittenOnce) {
    ArchiveRoundTrip archive;
    CountedObject both(3);
    CmAssociation saved(&both, &both);
    ASSERT_TRUE(archive.save(saved));

    CmAssociation loaded;
    EXPECT_TRUE(archive.load(loaded));
    EXPECT_EQ(loaded.getKey(), loaded.getValue());
    EXPECT_EQ(3, valueOf(loaded.getKey()));
    // One object fills both roles, and each role holds a reference, hence 2; dropContents gives
    // back both.
    EXPECT_EQ(2, loaded.getKey()->getReferenceCount());
    loaded.dropContents();
}

TEST_F(AssociationTest, LoadFailsWithoutAValueAndReleasesTheKey) {
    // A failed load is dropped by its archive: a key it kept would leak (the
    // fixture counts the key read back).
    ArchiveRoundTrip archive;
    CountedObject key(4);
    CmAssociation saved(&key, nullptr);
    // Saving a pair without a value succeeds; it is the load that rejects it.
    ASSERT_TRUE(archive.save(saved));

    CmAssociation loaded;
    EXPECT_FALSE(archive.load(loaded));
    EXPECT_EQ(nullptr, loaded.getKey());
    EXPECT_EQ(nullptr, loaded.getValue());
}

TEST_F(AssociationTest, SaveTriesBothObjectsAfterAFailure) {
    CountedObject key(1), value(2);
    CmAssociation saved(&key, &value);
    MemoryStream stream;
    TestArchive writer(stream, FArchive::kWriting);
    // With a limit of 0 the first store already fails. A count of 2 shows that save still goes on
    // to the value; a short-circuiting && would stop at 1.
    writer.setStoreLimit(0);
    EXPECT_FALSE(saved.save(writer));
    EXPECT_EQ(2, writer.getCallCount());
}

TEST_F(AssociationTest, AttributeFormHasKeyAndObjEntries) {
    CountedObject key(1), value(2);
    CmAssociation saved(&key, &value);
    TestAttributes attributes;
    EXPECT_TRUE(saved.saveAttributes(attributes));
    EXPECT_EQ(&key, attributes.objectAt("Key"));
    EXPECT_EQ(&value, attributes.objectAt("Obj"));
    // The tree only points to them.
    EXPECT_EQ(1, key.getReferenceCount());

    CmAssociation loaded;
    EXPECT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_EQ(&key, loaded.getKey());
    EXPECT_EQ(&value, loaded.getValue());
    // One reference is the local object's own, the other was added by loadAttributes. The
    // constructor of saved added none, as the count of 1 above shows.
    EXPECT_EQ(2, key.getReferenceCount());
    loaded.dropContents();

    CmAssociation keyOnly(&key, nullptr);
    TestAttributes noValue;
    EXPECT_TRUE(keyOnly.saveAttributes(noValue));
    EXPECT_TRUE(noValue.hasKey("Key"));
    EXPECT_FALSE(noValue.hasKey("Obj"));
    // Starts with both members set, so the null value afterwards proves that a missing "Obj" entry
    // clears the member instead of leaving the old pointer.
    CmAssociation partial(&value, &value);
    EXPECT_TRUE(partial.loadAttributes(noValue));
    EXPECT_EQ(&key, partial.getKey());
    EXPECT_EQ(nullptr, partial.getValue());
    partial.dropContents();
}

TEST(CmAssociation, IsCreatedByNameWithoutKeyOrValue) {
    FObject* made = ClassFactory::instance()->createByName("CmAssociation");
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->isOfClass("CmObject", true));
    auto* association = static_cast<CmAssociation*>(made);
    EXPECT_EQ(nullptr, association->getKey());
    EXPECT_EQ(nullptr, association->getValue());
    // Nothing is held, so dropping the object alone is enough.
    made->dropReference();
}
