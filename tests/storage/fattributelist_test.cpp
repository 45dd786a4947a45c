// The attribute list template over its two containers, with the records it
// is used with.
#include "containers/fattributelist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "containers/cmarray.h"
#include "containers/cmorderedarray.h"
#include "containers/fattributevalue.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using KestrovanTest::CountedObject;

namespace {

// Runs each typed test once per container. The tests reach members through this-> because the base
// class depends on the template parameter.
template <class List>
class FAttributeListTest : public KestrovanTest::CountedObjectTest {
protected:
    typedef FAttributeList<FStringIDAttribute, const char*, List> AttributeList;

    // Keys in the container's own order; a list without a container gives an empty vector.
    static std::vector<std::string> keysOf(const AttributeList& attributes) {
        std::vector<std::string> keys;
        if (List* list = attributes.getList()) {
            for (int32 i = 0; i < list->getCount(); i++)
                keys.push_back(static_cast<FStringIDAttribute*>(list->at(i))->getKey().chars8());
        }
        return keys;
    }

    // Released before the fixture counts the objects left alive.
    void TearDown() override {
        owner.reset();
        KestrovanTest::CountedObjectTest::TearDown();
    }

    // Must be declared before attributes, which binds to the object it holds. Once TearDown has
    // reset it, attributes refers to nothing and may not be used.
    std::unique_ptr<AttributeList> owner = std::make_unique<AttributeList>();
    AttributeList& attributes = *owner;
};

typedef ::testing::Types<CmOrderedArray, CmArray> Containers;
TYPED_TEST_SUITE(FAttributeListTest, Containers);

// The container is asked for again at the end because the lookups in between must not create it.
TYPED_TEST(FAttributeListTest, NeverSetListHasNoContainer) {
    EXPECT_EQ(nullptr, this->attributes.getList());
    EXPECT_EQ(nullptr, this->attributes.find("a"));
    EXPECT_EQ(-1, this->attributes.indexOf("a"));
    EXPECT_EQ(nullptr, this->attributes.getObject("a"));
    EXPECT_EQ(nullptr, this->attributes.getList());
}

TYPED_TEST(FAttributeListTest, SettersReplaceTheValueOfTheirName) {
    auto& attributes = this->attributes;
    EXPECT_EQ(1, attributes.setInt("n", 5));
    EXPECT_EQ(1, attributes.setInt("n", 7));
    ASSERT_EQ(1, attributes.getList()->getCount());
    EXPECT_EQ(7, attributes.find("n")->getInt64());
    // Holds when the ownership is 1, the same value the copied list is checked for further down.
    EXPECT_EQ(0, attributes.getList()->getOwnership() - 1);
    EXPECT_EQ(0, attributes.indexOf("n"));

    // From here on the record changes the kind of its value with each setter, yet stays the only
    // one under its name.
    attributes.setFloat("n", 2.5);
    EXPECT_EQ(2.5, attributes.find("n")->getFloat());
    attributes.setText("n", u"tx");
    EXPECT_EQ(std::u16string(u"tx"), attributes.find("n")->getString16());
    EXPECT_TRUE(attributes.find("n")->isWide());
    attributes.setString8("n", "8");
    EXPECT_STREQ("8", attributes.find("n")->getString8());
    const char16 borrowed[] = u"b";
    // With true the list keeps the caller's pointer instead of a copy, so the check compares
    // addresses. The buffer has to outlive every reading of the value.
    attributes.setString16("n", borrowed, true);
    EXPECT_EQ(borrowed, attributes.find("n")->getString16());
    EXPECT_EQ(1, attributes.getList()->getCount());
    // IDs differing in case are different records.
    attributes.setInt("N", 1);
    EXPECT_EQ(2, attributes.getList()->getCount());
}

TYPED_TEST(FAttributeListTest, AppendOptionAddsADuplicateAndFindAnswersTheFirst) {
    auto& attributes = this->attributes;
    attributes.setInt("k", 5);
    attributes.setInt("a", 0);
    // Option 4 appends without looking for the name, giving k=5, a=0 and k=7. The first k lies at
    // index 0 in the plain array and at 1 in the ordered one, behind a, so the test goes through
    // indexOf instead of a fixed number.
    attributes.setInt("k", 7, 4);
    ASSERT_EQ(3, attributes.getList()->getCount());
    EXPECT_EQ(5, attributes.find("k")->getInt64());
    int32 index = attributes.indexOf("k");
    EXPECT_EQ(5, static_cast<FStringIDAttribute*>(attributes.getList()->at(index))->getInt64());
}

TYPED_TEST(FAttributeListTest, OptionsMarkOnlyTheRecordsTheyCreate) {
    auto& attributes = this->attributes;
    // Option bit 1 sets kNotStored and bit 2 sets kNotCopied; the mask 0xC0 cuts both flags out of
    // the record's other ones.
    attributes.setInt("kept", 1, 1);
    attributes.setInt("private", 2, 2);
    attributes.setInt("plain", 3);
    // The record exists already, so option 3 changes its value but none of its flags.
    attributes.setInt("plain", 4, 3);
    // A new pointer record is marked kNotStored even though only option 2 was passed. Setting a
    // pointer on the existing plain record below adds no mark.
    attributes.setPointer("pointer", &attributes, 2);
    EXPECT_EQ(FAttributeValue::kNotStored, attributes.find("kept")->getFlags() & 0xC0);
    EXPECT_EQ(FAttributeValue::kNotCopied, attributes.find("private")->getFlags() & 0xC0);
    EXPECT_EQ(0, attributes.find("plain")->getFlags() & 0xC0);
    EXPECT_EQ(FAttributeValue::kNotStored | FAttributeValue::kNotCopied,
              attributes.find("pointer")->getFlags() & 0xC0);
    attributes.setPointer("plain", nullptr);
    EXPECT_EQ(0, attributes.find("plain")->getFlags() & 0xC0);

    // Copying leaves out what is marked kNotCopied: of kept, private, plain and pointer, two
    // records remain. They are new records that keep their flags.
    typename TestFixture::AttributeList copy(attributes);
    EXPECT_EQ(nullptr, copy.find("private"));
    EXPECT_EQ(nullptr, copy.find("pointer"));
    ASSERT_NE(nullptr, copy.find("kept"));
    EXPECT_NE(attributes.find("kept"), copy.find("kept"));
    EXPECT_EQ(FAttributeValue::kNotStored, copy.find("kept")->getFlags() & 0xC0);
    EXPECT_EQ(1, copy.find("kept")->getInt64());
    EXPECT_EQ(TestFixture::keysOf(attributes).size() - 2, TestFixture::keysOf(copy).size());
    EXPECT_EQ(1, copy.getList()->getOwnership());

    // Copying a list that was never set makes no container either.
    typename TestFixture::AttributeList empty;
    typename TestFixture::AttributeList emptyCopy(empty);
    EXPECT_EQ(nullptr, emptyCopy.getList());
}

TYPED_TEST(FAttributeListTest, CopyKeepsTheOrderAndClonesTheValues) {
    auto& attributes = this->attributes;
    for (const char* key : {"b", "a", "c"}) attributes.setString8(key, key);
    // Mode 1 hands the new object's reference to the list. The copy must hold a clone, since two
    // lists owning the same object would both release it.
    attributes.setObject("o", new CountedObject(3), 1);
    typename TestFixture::AttributeList copy(attributes);
    EXPECT_EQ(TestFixture::keysOf(attributes), TestFixture::keysOf(copy));
    EXPECT_STREQ("a", copy.find("a")->getString8());
    ASSERT_NE(nullptr, copy.getObject("o"));
    EXPECT_NE(attributes.getObject("o"), copy.getObject("o"));
}

TYPED_TEST(FAttributeListTest, ObjectModesDecideTheReferences) {
    auto& attributes = this->attributes;
    auto* object = new CountedObject(1);
    // Mode 2 takes a reference of the list's own, from 1 to 2, while mode 0 below only stores the
    // pointer and leaves the count at 2.
    attributes.setObject("shared", object, 2);
    EXPECT_EQ(2, object->getReferenceCount());
    EXPECT_EQ(FAttributeValue::kShared, attributes.find("shared")->getFlags() & 0x30);
    attributes.setObject("borrowed", object, 0);
    EXPECT_EQ(2, object->getReferenceCount());
    EXPECT_EQ(0, attributes.find("borrowed")->getFlags() & 0x30);
    // Mode 1 takes over a reference the caller already has, so one is added for it first: the
    // count goes to 3 here and stays there when the record is set.
    object->addReference();
    attributes.setObject("owned", object, 1);
    EXPECT_EQ(3, object->getReferenceCount());
    EXPECT_EQ(FAttributeValue::kOwned, attributes.find("owned")->getFlags() & 0x30);

    // Setting null removes the record and releases what it held, from 3 to 2.
    attributes.setObject("owned", nullptr, 1);
    EXPECT_EQ(nullptr, attributes.find("owned"));
    EXPECT_EQ(2, object->getReferenceCount());
    // The release follows the mode the record was made with, not the 0 passed here: the count
    // drops from 2 to 1.
    attributes.setObject("shared", nullptr, 0);
    EXPECT_EQ(1, object->getReferenceCount());
    // A null object on a missing name adds nothing.
    attributes.setObject("missing", nullptr, 2);
    EXPECT_EQ(nullptr, attributes.find("missing"));
    EXPECT_EQ(1, attributes.getList()->getCount());
    // Drops the last reference, which leaves the borrowed record pointing at a destroyed object.
    // Overwriting it with a number at once keeps anything from following that pointer.
    object->dropReference();
    attributes.setInt("borrowed", 0);
}

// Unlike a lookup, a setter creates the container even when there is no record to put in it.
TYPED_TEST(FAttributeListTest, NullObjectStillMakesTheContainer) {
    this->attributes.setUnknown("x", nullptr, 1);
    ASSERT_NE(nullptr, this->attributes.getList());
    EXPECT_EQ(0, this->attributes.getList()->getCount());
}

TYPED_TEST(FAttributeListTest, GetObjectAnswersObjectsOfTheClassAsked) {
    auto& attributes = this->attributes;
    auto* object = new CountedObject(2);
    attributes.setObject("o", object, 1);
    EXPECT_EQ(object, attributes.getObject("o"));
    // The object's own class and a base class are both accepted. A class it does not belong to
    // gives null but leaves the record in place.
    EXPECT_EQ(object, attributes.getObject("o", "CmObject"));
    EXPECT_EQ(object, attributes.getObject("o", "CountedObject"));
    EXPECT_EQ(nullptr, attributes.getObject("o", "CmString"));
    ASSERT_NE(nullptr, attributes.find("o"));

    // An interface leads to the CmObject behind it.
    auto* string = new CmString("s");
    // The list takes over the creation reference, and getObject adds none for its caller, so the
    // count is still 1 afterwards.
    attributes.setUnknown("i", static_cast<FObject*>(string), 1);
    EXPECT_EQ(string, attributes.getObject("i", "CmString"));
    EXPECT_EQ(1, string->getReferenceCount());

    attributes.setInt("n", 1);
    // A record that holds a number has no object to give.
    EXPECT_EQ(nullptr, attributes.getObject("n"));
}

TEST(FAttributeListOrdered, KeepsRecordsSortedByKey) {
    FAttributeList<FStringIDAttribute, const char*, CmOrderedArray> attributes;
    for (const char* key : {"b", "a", "c", "B"}) attributes.setInt(key, 0);
    std::vector<std::string> keys;
    for (int32 i = 0; i < attributes.getList()->getCount(); i++)
        keys.push_back(
            static_cast<FStringIDAttribute*>(attributes.getList()->at(i))->getKey().chars8());
    // Keys are compared by character code, so the upper-case B comes before a, and b ends up at
    // index 2.
    EXPECT_EQ((std::vector<std::string>{"B", "a", "b", "c"}), keys);
    EXPECT_EQ(2, attributes.indexOf("b"));
}

// The plain array does not sort: b, created first, is at 0 although a would come before it by key.
TEST(FAttributeListPlain, KeepsRecordsInOrderOfCreation) {
    FAttributeList<FStringIDAttribute, const char*, CmArray> attributes;
    for (const char* key : {"b", "a", "c"}) attributes.setInt(key, 0);
    EXPECT_EQ(0, attributes.indexOf("b"));
    EXPECT_EQ(2, attributes.indexOf("c"));
}

}  // namespace
