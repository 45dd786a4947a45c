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
