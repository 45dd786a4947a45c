/*
 * Exercises CmDictionary as a list of associations: looking up a key by its value, copying from
 * another container and creation by class name. The tests read the order of entries through
 * keysOf, which casts each element to CmAssociation unchecked, so it must be given dictionaries
 * that hold nothing else. Heap objects go in under kOwns, stack objects without an ownership mode
 * being set.
 */
#include "containers/cmdictionary.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/classfactory.h"
#include "containers/cmlinkedlist.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef CountedObjectTest CmDictionaryTest;
typedef std::vector<int32> Values;

// The keys of a dictionary in list order.
Values keysOf(const CmDictionary& dictionary) {
    Values keys;
    for (int32 i = 0; i < dictionary.getCount(); i++)
        keys.push_back(valueOf(static_cast<CmAssociation*>(dictionary.at(i))->getKey()));
    return keys;
}

}  // namespace

TEST_F(CmDictionaryTest, FindKeyAnswersTheFirstKeyWhoseValueIsEqual) {
    CmDictionary dictionary;
    dictionary.setOwnership(CmContainer::kOwns);
    dictionary.addEntry(new CountedObject(1), nullptr);
    dictionary.addEntry(new CountedObject(2), new CountedObject(7));
    dictionary.addEntry(new CountedObject(3), new CountedObject(7));
    EXPECT_EQ((Values{1, 2, 3}), keysOf(dictionary));
    CountedObject seven(7), eight(8);
    EXPECT_EQ(2, valueOf(dictionary.findKey(&seven)));
    EXPECT_EQ(nullptr, dictionary.findKey(&eight));
    // Key 1 was stored with a null value, yet asking for null finds no key.
    EXPECT_EQ(nullptr, dictionary.findKey(nullptr));
}

TEST_F(CmDictionaryTest, CopiesAnyContainerUncheckedAndAssignsOnlyNewKeys) {
    CountedObject key(1), sameKey(1), otherKey(2), value(10);
    CmAssociation first(&key, &value), duplicate(&sameKey, &value), other(&otherKey, &value);
    CmLinkedList list;
    list.add(&first);
    list.add(&duplicate);
    list.add(&other);

    CmDictionary copied(list);
    EXPECT_EQ((Values{1, 1, 2}), keysOf(copied));
    EXPECT_NE(&first, copied.at(0));
    EXPECT_EQ(2, copied.countEqual(&key));

    CmDictionary assigned;
    // Of the keys 1, 1, 2 the second 1 is dropped, so the object answered for sameKey below is the
    // first key.
    assigned = copied;
    EXPECT_EQ((Values{1, 2}), keysOf(assigned));
    EXPECT_EQ(&key, assigned.findEqual(&sameKey));
}

TEST(CmDictionary, IsADoublyLinkedListCreatedByName) {
    FObject* made = ClassFactory::instance()->createByName("CmDictionary");
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->isOfClass("CmDLinkedList", true));
    EXPECT_TRUE(made->isOfClass("CmContainer", true));
    EXPECT_EQ(0, static_cast<CmDictionary*>(made)->getOwnership());
    made->dropReference();
}
