/*
 * Exercises the conversion of an attribute tree into a storable form and the way back.
 * convertObjectsForStorage replaces live objects in the tree by records: an FXmlInstance with the
 * class name and saved state where an object is first met, an FXmlReference to it where it is met
 * again. Reading the tree later resolves a record, which creates the object from its state once
 * and then hands out that same object. Several tests compare the counts kept by CountedObject
 * before and after a step to show when objects are created and released.
 */
#include "containers/fxmlobject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "containers/cmbuffer.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using KestrovanTest::CountedObject;
using KestrovanTest::valueOf;

namespace {

class FXmlObjectTest : public KestrovanTest::CountedObjectTest {
protected:
    // The tree goes before the objects are counted.
    void TearDown() override {
        tree.reset();
        CountedObjectTest::TearDown();
    }

    Held<FAttributes> tree{new FAttributes};
};

// The value under the key: the object itself, not resolved.
CmObject* rawObject(FAttributes& tree, const char* key) {
    CmArray* entries = tree.getEntries();
    for (int32 i = 0; entries && i < entries->getCount(); i++) {
        auto* record = static_cast<FStringIDAttribute*>(entries->at(i));
        if (std::strcmp(record->getKey().chars8(), key) == 0)
            return record->getObject();
    }
    return nullptr;
}

// A CountedObject whose class registers no record of its own.
class UnrecordedObject : public CountedObject {
    FCLASS(UnrecordedObject, CountedObject)

public:
    using CountedObject::CountedObject;
};

// Saves into its state the tree it is given, or itself.
class CyclicObject : public CmObject {
    FCLASS(CyclicObject, CmObject)

public:
    explicit CyclicObject(FAttributes* outer) : outer(outer) {}
    bool saveAttributes(FAttributes& attributes) override {
        // With an outer tree the state refers back to that tree; without one the object puts
        // itself into its own state. Neither way takes a reference, so the cycle does not keep
        // itself alive.
        if (outer)
            return attributes.setObject("outer", outer, FAttributes::kBorrow);
        return attributes.appendObject("me", this, false);
    }

private:
    FAttributes* outer;
};

TEST_F(FXmlObjectTest, AnObjectMetTwiceBecomesAnInstanceAndAReference) {
    auto* object = new CountedObject(21);
    // The object starts with one reference and gets a second, because each of the two appends
    // below takes one over. The shared entry adds its own.
    object->addReference();
    tree->appendObject("list", object, true);
    tree->appendObject("list", object, true);
    tree->setObject("single", object, FAttributes::kShare);
    int32 before = CountedObject::liveCount();
    ASSERT_TRUE(FAttributes::convertObjectsForStorage(tree.get()));
    // The records refer to the object by its identity only: the values that
    // held it are gone, and with them the object.
    EXPECT_EQ(before - 1, CountedObject::liveCount());

    // The list entry was added first, so its first element carries the state and the two later
    // places only refer to it.
    auto* list = static_cast<FObjectList*>(rawObject(*tree, "list"));
    ASSERT_EQ(2, list->getCount());
    ASSERT_TRUE(list->at(0)->isExactClass("FXmlInstance"));
    ASSERT_TRUE(list->at(1)->isExactClass("FXmlReference"));
    auto* instance = static_cast<FXmlInstance*>(list->at(0));
    auto* reference = static_cast<FXmlReference*>(list->at(1));
    EXPECT_EQ(instance, reference->getInstance());
    EXPECT_EQ(0, instance->getInstanceClassName().compareFrom(0, ConstString("CountedObject")));
    ASSERT_TRUE(rawObject(*tree, "single")->isExactClass("FXmlReference"));

    // The state stays until the object is first needed. Reading the list then creates the object
    // from it and drops the state; the second element reaches the same object through its
    // reference.
    ASSERT_NE(nullptr, instance->getAttributes());
    Held<CmObject> first(tree->getNextObject("list"));
    Held<CmObject> second(tree->getNextObject("list"));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(21, valueOf(first.get()));
    EXPECT_EQ(nullptr, instance->getAttributes());
}

TEST_F(FXmlObjectTest, ARecordOfAnUnknownClassResolvesToNullOnce) {
    auto* state = new FAttributes;
    state->setInt64("value", 3);
    FXmlInstance record(1, state, "NoSuchClassAnywhere");
    // The failed attempt uses up the state, so the record stays null for good and a later
    // registration changes nothing.
    EXPECT_EQ(nullptr, record.resolve());
    EXPECT_EQ(nullptr, record.getAttributes());

    // Registered afterwards, the class is still not created for it.
    MetaClass late("NoSuchClassAnywhere", &CountedObject::create);
    int32 before = CountedObject::liveCount();
    EXPECT_EQ(nullptr, record.resolve());
    EXPECT_EQ(before, CountedObject::liveCount());
    // The class entry is a local variable, so the factory has to forget it before it goes out of
    // scope.
    ClassFactory::instance()->unregisterClass(&late);

    FXmlReference dangling(1);
    EXPECT_EQ(nullptr, dangling.resolve());
    EXPECT_FALSE(dangling.hasClassName("x"));
}

TEST_F(FXmlObjectTest, ARecordIsMadeOnlyAsAClassItMayBe) {
    // expected is the class asked for, resolves whether an object comes back, made how many
    // objects the attempt creates. The first two rows create none: the recorded class alone rules
    // them out. A null name accepts the recorded class whatever it is.
    const struct {
        const char* expected;
        bool resolves;
        int32 made;
    } cases[] = {
        {"FAttributes", false, 0},
        {"CmString", false, 0},
        {"CountedObject", true, 1},
        {nullptr, true, 1},
        // No record names the class: only the object made can tell.
        {"FObject", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "any");
        auto* state = new FAttributes;
        state->setInt64("value", 4);
        FXmlInstance record(1, state, "CountedObject");
        int32 before = CountedObject::madeCount();
        CmObject* object = record.resolveAs(c.expected);
        EXPECT_EQ(c.made, CountedObject::madeCount() - before);
        EXPECT_EQ(c.resolves ? 4 : -1, valueOf(object));
        // A refused record keeps its tree for a reader that expects it.
        if (!c.resolves) {
            EXPECT_EQ(4, valueOf(record.resolve()));
        }
    }
}

TEST_F(FXmlObjectTest, StoredItemsAreTakenOnlyAsTheClassAsked) {
    auto* state = new FAttributes;
    state->setInt64("value", 6);
    Held<FXmlInstance> record(new FXmlInstance(2, state, "CountedObject"));
    tree->setObject("record", record.get(), FAttributes::kShare);
    Held<CmString> text(new CmString("text"));
    tree->setObject("text", text.get(), FAttributes::kShare);

    EXPECT_EQ(record.get(), FXmlObject::storedValue(*tree, "record"));
    EXPECT_EQ(nullptr, FXmlObject::storedValue(*tree, "absent"));
    int32 before = CountedObject::madeCount();
    // The refusal creates nothing and leaves the record usable, so the request with the fitting
    // class still gets the value 6.
    EXPECT_EQ(nullptr, FXmlObject::asObjectOf(record.get(), "FAttributes"));
    EXPECT_EQ(before, CountedObject::madeCount());
    EXPECT_EQ(6, valueOf(FXmlObject::asObjectOf(record.get(), "CountedObject")));
    // An object that is no record passes through unchanged when its class fits, and gives null
    // otherwise.
    EXPECT_EQ(text.get(), FXmlObject::asObjectOf(text.get(), CmString::kClassName));
    EXPECT_EQ(nullptr, FXmlObject::asObjectOf(text.get(), "CountedObject"));
}

TEST_F(FXmlObjectTest, AnObjectThatFailsToLoadIsDropped) {
    auto* state = new FAttributes;  // no "value": CountedObject refuses it
    FXmlInstance record(1, state, "CountedObject");
    int32 before = CountedObject::liveCount();
    // The object is created first and loads its state afterwards; when loading fails it is
    // released again, which the unchanged live count shows.
    EXPECT_EQ(nullptr, record.resolve());
    EXPECT_EQ(before, CountedObject::liveCount());
}

TEST_F(FXmlObjectTest, RecordsCompareAndHashByID) {
    // hash drops the low four bits: 0x1230 becomes 0x123, which is 291, and modulo 50 gives 41.
    // compare subtracts the low 32 bits only, so 0x10000000F counts as 0xF and the result is
    // 0x1221.
    FXmlReference a(0x1230), b(0x1230), c(0x10000000F);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_EQ(0x123u % 50, a.hash(50));
    EXPECT_EQ(0x1230 - 0xF, a.compare(&c));
    CmObject object;
    FXmlReference made(FXmlObject::identityOf(&object));
    // An object and a record made from its identity must fall into the same bucket, or a lookup by
    // object would miss its record.
    EXPECT_EQ(FXmlObjectTable::hashObject(&object, 50), FXmlObjectTable::hashObject(&made, 50));
}

TEST_F(FXmlObjectTest, ClonedRecordsShareTheirInstanceAndObject) {
    auto* state = new FAttributes;
    state->setInt64("value", 5);
    auto* instance = new FXmlInstance(7, state, "CountedObject");
    Held<FXmlInstance> copy(instance->clone());
    EXPECT_EQ(state, copy->getAttributes());
    CmObject* object = instance->resolve();
    EXPECT_EQ(5, valueOf(object));
    Held<FXmlReference> reference(new FXmlReference(7, instance));
    Held<FXmlReference> referenceCopy(reference->clone());
    EXPECT_EQ(object, referenceCopy->resolve());
    EXPECT_TRUE(referenceCopy->hasClassName("CountedObject"));
    // This gives up the test's own reference; the two FXmlReference objects keep the instance
    // alive, and a clone made now gets the object already resolved.
    instance->dropReference();
    Held<FXmlInstance> late(referenceCopy->getInstance()->clone());
    EXPECT_EQ(object, late->getObject());
}

TEST_F(FXmlObjectTest, ConversionMakesBorrowedValuesTheTreesOwn) {
    char text[] = "borrowed";
    tree->setString8("text", text, false);
    const uint8 bytes[] = {1, 2, 3};
    tree->setBinary("bytes", bytes, 3, false);
    tree->setBinary("copy", bytes, 3, true);
    char16 item[] = u"item";
    tree->appendString("strings", item, false);
    ASSERT_TRUE(FAttributes::convertObjectsForStorage(tree.get()));

    // Overwriting the sources shows that the tree has its own copies. The new text has eight
    // characters like the old one, so it fits the array.
    std::strcpy(text, "changed!");
    item[0] = u'X';
    EXPECT_STREQ("borrowed", tree->getString8("text"));
    FString out;
    EXPECT_TRUE(tree->getNextString("strings", out));
    EXPECT_EQ(0, out.compareFrom(0, ConstString(u"item")));
    EXPECT_TRUE(rawObject(*tree, "bytes")->isExactClass("FMemoryStream"));
    uint8 read[3] = {};
    EXPECT_TRUE(tree->getBinary("bytes", read, 3));
    EXPECT_EQ(0, std::memcmp(bytes, read, 3));

    // The copied buffer is shared now, so clones of the tree share it.
    Held<FAttributes> copy(tree->clone());
    EXPECT_EQ(tree->getBinaryData("copy"), copy->getBinaryData("copy"));
    EXPECT_NE(tree->getBinaryData("bytes"), nullptr);
}

TEST_F(FXmlObjectTest, ConversionGoesIntoSubTreesAndRewindsLists) {
    auto* sub = new FAttributes;
    sub->setObject("object", new UnrecordedObject(4), FAttributes::kOwn);
    tree->setObject("sub", sub, FAttributes::kOwn);
    auto* listed = new FAttributes;
    listed->setObject("object", new CountedObject(5), FAttributes::kOwn);
    tree->appendSubAttributes("subs", listed);
    tree->appendInt("n", 1);
    int64 value = 0;
    // This moves the read position past the only element. Without the rewind by the conversion,
    // the same read further down would find nothing.
    tree->getNextInt("n", value);
    ASSERT_TRUE(FAttributes::convertObjectsForStorage(tree.get()));

    auto* record = static_cast<FXmlInstance*>(rawObject(*sub, "object"));
    ASSERT_TRUE(record->isExactClass("FXmlInstance"));
    // The record carries the object's own class name, not that of its base CountedObject.
    EXPECT_EQ(0, record->getInstanceClassName().compareFrom(0, ConstString("UnrecordedObject")));
    ASSERT_NE(nullptr, sub->getRecordAttributes("object"));
    EXPECT_EQ(4, sub->getRecordAttributes("object")->getIntValue("value"));
    EXPECT_TRUE(rawObject(*listed, "object")->isExactClass("FXmlInstance"));
    EXPECT_TRUE(tree->getNextInt("n", value));
    EXPECT_EQ(1, value);
}

TEST_F(FXmlObjectTest, AnObjectThatCannotSaveFailsTheConversion) {
    tree->appendObject("list", new CmObject, true);
    EXPECT_FALSE(FAttributes::convertObjectsForStorage(tree.get()));
    EXPECT_FALSE(FAttributes::convertObjectsForStorage(nullptr));
}

TEST_F(FXmlObjectTest, ConvertingATreeThatHoldsItselfFails) {
    tree->setObject("self", tree.get(), FAttributes::kBorrow);
    EXPECT_FALSE(FAttributes::convertObjectsForStorage(tree.get()));
    // The entry is taken out so that the next failure can only come from the object.
    tree->remove("self");

    // Through an object whose state holds the tree.
    CyclicObject outer(tree.get());
    // Borrowed, because the object lives on the stack and the tree must not release it.
    tree->setObject("object", &outer, FAttributes::kBorrow);
    EXPECT_FALSE(FAttributes::convertObjectsForStorage(tree.get()));
    tree->removeAll();

    // Through an object whose state holds the object itself, inside a list
    // of sub-trees, whose other failures are passed over.
    CyclicObject self(nullptr);
    auto* sub = new FAttributes;
    sub->setObject("object", &self, FAttributes::kBorrow);
    tree->appendSubAttributes("subs", sub);
    EXPECT_FALSE(FAttributes::convertObjectsForStorage(tree.get()));
}

}  // namespace
