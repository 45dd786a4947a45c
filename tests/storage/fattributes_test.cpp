/*
 * Exercises the attribute tree, an ordered set of keyed entries that hold numbers, texts, objects,
 * binary data or further trees. Each test fills the fixture's tree through its setters and reads
 * it back through getters of the same or another kind. Much of the checking is about ownership:
 * which values are copied, shared or borrowed, and when two trees use the same entries. Objects on
 * the stack must leave the tree before the test body ends, because the fixture releases the tree
 * only afterwards.
 */
#include "containers/fattributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "containers/cmbuffer.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/fattrlist.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "support/countedobject.h"
#include "support/referencecount.h"
#include "support/testcomponent.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::CountedObject;
using KestrovanTest::valueOf;

namespace {

class FAttributesTest : public KestrovanTest::CountedObjectTest {
protected:
    // The tree goes before the objects are counted.
    void TearDown() override {
        tree.reset();
        CountedObjectTest::TearDown();
    }

    // Held takes over the reference it is given and drops it on reset or destruction, so no test
    // drops this tree by hand.
    Held<FAttributes> tree{new FAttributes};
};

// The keys of the tree's entries in order.
std::vector<std::string> keysOf(const FAttributes& tree) {
    std::vector<std::string> keys;
    // A tree may have no entries array at all, as the clone of an empty tree shows, so null counts
    // as no keys.
    if (CmArray* entries = tree.getEntries()) {
        for (int32 i = 0; i < entries->getCount(); i++)
            keys.push_back(static_cast<FStringIDAttribute*>(entries->at(i))->getKey().chars8());
    }
    return keys;
}

TEST_F(FAttributesTest, IsCreatedByEachOfItsNamesAndByTheInterfaceID) {
    for (const char* name : {"FAttributes", "Attributes", "FA1E32F9CA6D46F5A982F956B1191B58"}) {
        SCOPED_TRACE(name);
        Held<FObject> made(ClassFactory::instance()->createByName(name));
        ASSERT_NE(nullptr, made);
        EXPECT_TRUE(made->isExactClass("FAttributes"));
    }
    EXPECT_STREQ("Attributes", tree->getMetaClass()->persistentName);
    Held<FAttributes> byName(FAttributes::newTree());
    EXPECT_NE(nullptr, byName);
    // With true the test also accepts base classes; with false the name of a base class does not
    // match.
    EXPECT_TRUE(tree->isOfClass("CmObject", true));
    EXPECT_FALSE(tree->isOfClass("CmObject", false));
}

TEST_F(FAttributesTest, NumericGettersConvertAndTakeTheLowBits) {
    // 300 is 256 + 44, so the 8-bit read below keeps 44 and still reports success.
    tree->setInt64("big", 300);
    // The low 32 bits of this value are zero, yet getBool gives 1, so it tests the whole value and
    // not a narrowed one. It also gives 0 for -1: only values above zero count as true.
    tree->setInt64("wide", int64(1) << 32);
    tree->setInt64("minus", -1);
    tree->setFloat("pos", 3.9);
    tree->setFloat("neg", -3.9);
    // Number parsing skips leading letters: "abc42" gives 42 and "x3,5" gives 3.5, or 3 as an
    // integer. "abc" holds no digits and so has no numeric form.
    tree->setString8("text", "abc42", true);
    tree->setString16("wtext", u"x3,5", true);
    tree->setString8("none", "abc", true);
    tree->setObject("object", new CountedObject(7), FAttributes::kOwn);

    int8 small = 0;
    EXPECT_TRUE(tree->getInt8("big", small));
    EXPECT_EQ(44, small);
    int32 flag = 9;
    EXPECT_TRUE(tree->getBool("wide", flag));
    EXPECT_EQ(1, flag);
    EXPECT_TRUE(tree->getBool("minus", flag));
    EXPECT_EQ(0, flag);
    int32 number = 0;
    EXPECT_TRUE(tree->getInt32("text", number));
    EXPECT_EQ(42, number);
    int64 integer = 0;
    EXPECT_TRUE(tree->getInt64("pos", integer));
    EXPECT_EQ(3, integer);
    EXPECT_TRUE(tree->getInt64("neg", integer));
    // The fraction is cut off toward zero, so -3.9 becomes -3 and not -4.
    EXPECT_EQ(-3, integer);
    double real = 0;
    EXPECT_TRUE(tree->getFloat64("big", real));
    EXPECT_EQ(300.0, real);
    EXPECT_TRUE(tree->getFloat64("wtext", real));
    EXPECT_DOUBLE_EQ(3.5, real);
    float narrow = 0;
    EXPECT_TRUE(tree->getFloat32("pos", narrow));
    EXPECT_FLOAT_EQ(3.9f, narrow);
    EXPECT_EQ(3, tree->getIntValue("wtext"));

    // No form: false and the variable untouched; the value getters give 0.
    for (const char* key : {"none", "object", "absent"}) {
        SCOPED_TRACE(key);
        number = 5;
        EXPECT_FALSE(tree->getInt32(key, number));
        EXPECT_EQ(5, number);
        real = 5;
        EXPECT_FALSE(tree->getFloat64(key, real));
        EXPECT_EQ(5, real);
        EXPECT_EQ(0, tree->getIntValue(key));
        EXPECT_EQ(0.0, tree->getFloatValue(key));
    }
}

TEST_F(FAttributesTest, DoublesBeyondTheIntegerRangeAreHeldWithinIt) {
    // Converting such a double with a plain cast is undefined in C++. The getter gives the largest
    // integer for 1e300 and 0 for a NaN, and reports success for both.
    tree->setFloat("huge", 1e300);
    tree->setFloat("nan", std::nan(""));
    int64 value = 0;
    EXPECT_TRUE(tree->getInt64("huge", value));
    EXPECT_EQ(INT64_MAX, value);
    EXPECT_TRUE(tree->getInt64("nan", value));
    EXPECT_EQ(0, value);
}

TEST_F(FAttributesTest, TextsAreCopiedOrBorrowedAndANullTextRemovesTheEntry) {
    char caller[] = "borrowed";
    tree->setString8("b", caller, false);
    tree->setString8("c", caller, true);
    // A borrowed text comes back at the caller's own address, so the buffer has to outlive the
    // entry. The copied one is equal but stored elsewhere.
    EXPECT_EQ(caller, tree->getString8("b"));
    EXPECT_NE(caller, tree->getString8("c"));
    EXPECT_STREQ("borrowed", tree->getString8("c"));

    FString wide(u"wide");
    tree->setStringObject("w", wide, true);
    // The string starts with 8-bit text, so the checks below show that both its content and its
    // width were replaced.
    FString out("unchanged");
    EXPECT_TRUE(tree->getStringObject("w", out));
    EXPECT_TRUE(out.isWideText());
    EXPECT_EQ(0, out.compareFrom(0, ConstString(u"wide")));
    EXPECT_STREQ("wide", tree->getString8("w"));

    tree->setInt64("n", 1);
    // Unlike the numeric getters, the text getters do not convert: an integer entry has no text to
    // give.
    EXPECT_FALSE(tree->getStringObject("n", out));
    EXPECT_EQ(nullptr, tree->getString16("n"));

    // The result is false although the entry was removed, so it tells whether a value was stored
    // and not whether the tree changed.
    EXPECT_FALSE(tree->setString8("c", nullptr, true));
    EXPECT_FALSE(tree->contains("c"));
    EXPECT_FALSE(tree->setString16("b", nullptr, true));
    EXPECT_EQ((std::vector<std::string>{"w", "n"}), keysOf(*tree));
}

TEST_F(FAttributesTest, EntriesKeepTheirOrderAndASetterReplacesTheValue) {
    tree->setInt64("b", 1);
    tree->setInt64("a", 2);
    tree->setObject("o", new CountedObject(1), FAttributes::kOwn);
    tree->setFloat("b", 2.5);
    tree->setString8("o", "text", true);  // releases the object
    // "b" keeps the first place after it was set again, because the setter changes the value
    // inside the existing entry. Removing and adding it would have given a, o, b.
    EXPECT_EQ((std::vector<std::string>{"b", "a", "o"}), keysOf(*tree));
    EXPECT_EQ(2.5, tree->getFloatValue("b"));

    EXPECT_TRUE(tree->contains("a"));
    EXPECT_FALSE(tree->contains("A"));
    EXPECT_TRUE(tree->remove("a"));
    EXPECT_FALSE(tree->remove("a"));
    EXPECT_TRUE(tree->removeAll());
    EXPECT_TRUE(keysOf(*tree).empty());
}

TEST_F(FAttributesTest, ObjectsAreOwnedSharedOrBorrowed) {
    CountedObject shared(1);
    tree->setObject("shared", &shared, FAttributes::kShare);
    // One reference belongs to the stack object itself and one to the tree. Borrowing, below, adds
    // none.
    EXPECT_EQ(2, referencesOf(shared));
    CountedObject borrowed(2);
    tree->setObject("borrowed", &borrowed, FAttributes::kBorrow);
    EXPECT_EQ(1, referencesOf(borrowed));
    // A null given to setOptionalObject leaves the existing entry alone, while a null given to
    // setObject further down removes it.
    tree->setOptionalObject("borrowed", nullptr, FAttributes::kOwn);
    EXPECT_TRUE(tree->contains("borrowed"));

    Held<CmObject> got(tree->getObject("shared", "CountedObject"));
    EXPECT_EQ(&shared, got.get());
    EXPECT_EQ(3, referencesOf(shared));
    // A class mismatch gives null and takes no reference; otherwise the count below would be 3 and
    // not 2.
    EXPECT_EQ(nullptr, tree->getObject("shared", "FAttributes"));

    tree->setObject("shared", nullptr, FAttributes::kOwn);
    EXPECT_FALSE(tree->contains("shared"));
    EXPECT_EQ(2, referencesOf(shared));
    // The entry points at a stack object that dies before the tree does, so it has to go first.
    tree->remove("borrowed");
}

TEST_F(FAttributesTest, ObjectsSaveIntoAndLoadFromSubTrees) {
    CountedObject source(12);
    // The object writes its state into a new sub-tree, which loadObject later hands to another
    // object to read.
    EXPECT_TRUE(tree->setObjectAttributes("state", &source));
    ASSERT_NE(nullptr, tree->getAttributes("state"));
    EXPECT_EQ(12, tree->getAttributes("state")->getIntValue("value"));

    CountedObject target;
    EXPECT_TRUE(tree->loadObject("state", &target));
    EXPECT_EQ(12, target.value);
    EXPECT_FALSE(tree->loadObject("absent", &target));

    CmObject plain;  // saves nothing: fails
    EXPECT_FALSE(tree->setObjectAttributes("plain", &plain));
    EXPECT_FALSE(tree->contains("plain"));
}

TEST_F(FAttributesTest, SavingAndLoadingAttributesShareTheEntries) {
    // A bare pointer is used so that this tree can be destroyed in mid-test while the second lives
    // on.
    auto* first = new FAttributes;
    Held<FAttributes> second(new FAttributes);
    second->setInt64("gone", 1);
    // After this call both trees use one entries array. What the second tree held is given up, and
    // a later change through either tree shows in the other. The array survives the first tree.
    EXPECT_TRUE(first->saveAttributes(*second));
    EXPECT_FALSE(second->contains("gone"));
    first->setInt64("x", 5);
    EXPECT_EQ(5, second->getIntValue("x"));
    first->dropReference();
    EXPECT_EQ(5, second->getIntValue("x"));

    Held<FAttributes> third(new FAttributes);
    EXPECT_TRUE(third->loadAttributes(*second));
    // Loading shares as saving does, so emptying the third tree empties the second too.
    third->removeAll();
    EXPECT_FALSE(second->contains("x"));
}

TEST_F(FAttributesTest, CloneCopiesTheEntriesLeavingOutThoseNotCopied) {
    tree->setInt64("a", 1);
    // This entry is added straight to the array, with the flag that makes clone() leave it out.
    tree->getEntries()->add(new FStringIDAttribute("skip", FAttributeValue::kNotCopied));
    auto* sub = new FAttributes;
    sub->setInt64("deep", 2);
    tree->setObject("sub", sub, FAttributes::kOwn);
    CountedObject shared(3);
    tree->setObject("shared", &shared, FAttributes::kShare);

    Held<FAttributes> copy(tree->clone());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ((std::vector<std::string>{"a", "sub", "shared"}), keysOf(*copy));
    ASSERT_NE(nullptr, copy->getAttributes("sub"));
    // Sub-trees are cloned in depth, so the 9 set in the original below does not reach the copy. A
    // shared object is not cloned: both trees hold the same one.
    EXPECT_NE(sub, copy->getAttributes("sub"));
    sub->setInt64("deep", 9);
    EXPECT_EQ(2, copy->getAttributes("sub")->getIntValue("deep"));
    Held<CmObject> same(copy->getObject("shared"));
    EXPECT_EQ(&shared, same.get());
    // Each holder of the stack object gives up its reference before the object goes out of scope.
    same.reset();
    copy.reset();
    tree->remove("shared");

    Held<FAttributes> empty(new FAttributes);
    Held<FAttributes> emptyCopy(empty->clone());
    EXPECT_EQ(nullptr, emptyCopy->getEntries());
}

TEST_F(FAttributesTest, CloningATreeThatOwnsItselfFails) {
    // Directly, and through a list of sub-trees two levels down.
    FAttributes* inner = new FAttributes;
    tree->appendSubAttributes("list", inner);
    for (FAttributes* owner : {tree.get(), inner}) {
        // kOwn hands a reference over to the entry. The extra one made here is what the entry
        // later drops, so the fixture's own stays intact.
        tree->addReference();
        owner->setObject("self", tree.get(), FAttributes::kOwn);
        // Following the cycle would never end, so clone() gives up with null. In the first round
        // the tree holds itself; in the second it is reached again through the list and the inner
        // tree.
        EXPECT_EQ(nullptr, tree->clone());
        if (owner == inner) {
            EXPECT_EQ(nullptr, inner->clone());
        }
        // Removing the entry breaks the ownership cycle, without which the tree's count could
        // never reach zero.
        owner->remove("self");
    }
    // A failed clone leaves nothing behind that would stop a later one once the cycle is gone.
    Held<FAttributes> copy(tree->clone());
    EXPECT_NE(nullptr, copy);
}

TEST_F(FAttributesTest, BinaryValuesAreCopiedOrBorrowed) {
    const uint8 bytes[] = {1, 2, 3, 4};
    EXPECT_TRUE(tree->setBinary("copy", bytes, 4, true));
    EXPECT_TRUE(tree->setBinary("borrow", bytes, 4, false));
    EXPECT_NE(bytes, tree->getBinaryData("copy"));
    EXPECT_EQ(bytes, tree->getBinaryData("borrow"));
    auto* stream = new FMemoryStream;
    // Three bytes are written and not four, so the size has to come from the stream's content.
    stream->writeRaw(bytes, 3);
    tree->setObject("stream", stream, FAttributes::kOwn);

    for (const char* key : {"copy", "borrow", "stream"}) {
        SCOPED_TRACE(key);
        uint32 size = std::strcmp(key, "stream") == 0 ? 3 : 4;
        EXPECT_EQ(size, tree->getBinarySize(key));
        uint8 out[5] = {9, 9, 9, 9, 9};
        // A request for one byte more than is held fails before anything is written, as the
        // untouched 9 shows. The buffer has five bytes, room for the largest request of 4 + 1.
        EXPECT_FALSE(tree->getBinary(key, out, size + 1));
        EXPECT_EQ(9, out[0]);
        EXPECT_TRUE(tree->getBinary(key, out, size));
        EXPECT_EQ(0, std::memcmp(bytes, out, size));
    }
    tree->setInt64("number", 1);
    EXPECT_EQ(0u, tree->getBinarySize("number"));
    EXPECT_EQ(nullptr, tree->getBinaryData("number"));
    EXPECT_FALSE(tree->setBinary("null", nullptr, 4, true));
}

}  // namespace
