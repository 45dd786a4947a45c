/*
 * Moves flat attribute lists, keyed by text or by a 32-bit integer, into an attribute tree and
 * back again. Storing puts a list's entries into a sub-tree under one key, and restoring reads
 * that sub-tree into another list. The tests look at the sub-tree in between as well as at the
 * restored list, and the last one follows an object's reference count through a restore.
 */
#include <gtest/gtest.h>

#include <string>

#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "support/countedobject.h"
#include "support/referencecount.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::CountedObject;

namespace {

class FAttributesPropertiesTest : public KestrovanTest::CountedObjectTest {
protected:
    void TearDown() override {
        // The tree would otherwise live until the fixture's destructor, which runs after TearDown;
        // what it owns has to be gone before the base class finishes.
        tree.reset();
        CountedObjectTest::TearDown();
    }
    Held<FAttributes> tree{new FAttributes};
};

TEST_F(FAttributesPropertiesTest, TextKeyedListsGoThroughASubTree) {
    FSortedAttributeList list;
    list.setInt("A", 1);
    list.setString8("B", "text");
    list.setString16("C", u"\u00e9");
    list.setInt("hidden", 2, FSortedAttributeList::kNotStored);
    // Three entries are stored and the result is still 1, so it is no entry count. The null key
    // ends up as "Additional Attributes".
    EXPECT_EQ(1, tree->storeList(list, nullptr));
    FAttributes* sub = tree->getAttributes("Additional Attributes");
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(1, sub->getIntValue("A"));
    EXPECT_STREQ("text", sub->getString8("B"));
    EXPECT_FALSE(sub->contains("hidden"));

    FSortedAttributeList back;
    back.setInt("A", 99);
    // With true, entries already in the list win: A stays 99 although the tree holds 1, while B
    // and C are added.
    ASSERT_TRUE(tree->restoreList(back, nullptr, true));
    EXPECT_EQ(99, back.find("A")->getInt64()) << "kept";
    ASSERT_NE(nullptr, back.find("B"));
    EXPECT_STREQ("text", back.find("B")->getString8());
    EXPECT_TRUE(back.find("C")->isWide());
    EXPECT_FALSE(tree->restoreList(back, "missing", false));
}

TEST_F(FAttributesPropertiesTest, AListOfNothingStorableSetsNothing) {
    tree->setInt64("Values", 5);
    FSortedAttributeList list;
    list.setInt("x", 1, FSortedAttributeList::kNotStored);
    // With every entry marked kNotStored, the integer already under the key is not replaced by an
    // empty sub-tree.
    tree->storeList(list, "Values");
    EXPECT_EQ(5, tree->getIntValue("Values"));
}

TEST_F(FAttributesPropertiesTest, RestoringIntoAnEmptyListAppendsEveryEntry) {
    FSortedAttributeList list;
    list.setInt("A", 1, FSortedAttributeList::kAppend);
    list.setInt("A", 2, FSortedAttributeList::kAppend);
    tree->storeList(list, "k");
    FSortedAttributeList empty;
    ASSERT_TRUE(tree->restoreList(empty, "k", false));
    EXPECT_EQ(2, empty.getList()->getCount());
    FSortedAttributeList filled;
    filled.setInt("A", 7);
    // Here A exists, so both stored entries land on it and the count stays 1.
    ASSERT_TRUE(tree->restoreList(filled, "k", false));
    EXPECT_EQ(1, filled.getList()->getCount()) << "replaced by key";
}

TEST_F(FAttributesPropertiesTest, IntegerIDsAreFourCharacterKeys) {
    struct Case {
        const char* key;
        // The first character is the lowest byte: "wx" gives 119 + 120 * 256 = 30839. The last
        // case has its top bit set and must not be sign-extended.
        uint32 id;
    } cases[] = {{"wxyz", 'w' + 'x' * 256u + 'y' * 65536u + 'z' * 16777216u},
                 {"wx", 'w' + 'x' * 256u},
                 {"\xC4", 0xC4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.id, intIDOfKey(c.key));
        char key[5];
        keyOfIntID(c.id, key);
        EXPECT_EQ(std::string(c.key), key);
        FIntAttributeList list;
        list.setInt(c.id, 3);
        Held<FAttributes> holder(new FAttributes);
        holder->storeIntList(list, "ints");
        ASSERT_NE(nullptr, holder->getAttributes("ints"));
        EXPECT_EQ(3, holder->getAttributes("ints")->getIntValue(c.key));
        FIntAttributeList back;
        ASSERT_TRUE(holder->restoreIntList(back, "ints", false));
        ASSERT_NE(nullptr, back.find(c.id));
        EXPECT_EQ(3, back.find(c.id)->getInt64());
    }
}

TEST_F(FAttributesPropertiesTest, ARestoredObjectGainsTheListsReference) {
    auto* object = new CountedObject(1);
    auto* sub = new FAttributes;
    sub->setObject("o", object, FAttributes::kOwn);
    tree->setObject("k", sub, FAttributes::kOwn);
    int32 before = referencesOf(*object);
    {
        FSortedAttributeList list;
        ASSERT_TRUE(tree->restoreList(list, "k", false));
        // The list adds one reference of its own and gives it back when the scope ends; the tree's
        // reference is untouched.
        EXPECT_EQ(before + 1, referencesOf(*object));
    }
    EXPECT_EQ(before, referencesOf(*object));
}

}  // namespace
