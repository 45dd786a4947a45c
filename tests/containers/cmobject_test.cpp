/*
 * Exercises what a plain CmObject gives its derived classes: equality by identity, order and hash
 * by address, forwarding of change messages, cloning, class information and the two saving forms.
 * Watcher receives messages, while PlainObject and BareUnknown act as senders that must be
 * filtered out. Reference counts run through nearly all of it: an object starts with one, so a
 * stack object must be back at one after a call, and whatever new, clone or the factory made is
 * released with dropReference.
 */
#include "containers/cmobject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/classfactory.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;

namespace {

// Records what reaches objectUpdated.
class Watcher : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32 message) override {
        updates.push_back({changed, message});
    }
    struct Update {
        CmObject* changed;
        int32 message;
    };
    std::vector<Update> updates;
};

// An FObject that is no CmObject.
class PlainObject : public FObject {
    FCLASS(PlainObject, FObject)
};

// Answers the FUnknown interface only.
class BareUnknown : public FUnknown {
public:
    // Any id other than FUnknown's clears the out pointer and gives kNoInterface, so a sender of
    // this kind cannot be turned into an object.
    int32 getInterface(const FUID& id, void** obj) override {
        if (supplyInterface<FUnknown>(this, id, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    // Both counts are constants: nothing is counted and nothing deleted, which suits an instance
    // living on the stack.
    int32 addReference() override { return 2; }
    int32 dropReference() override { return 1; }
};

}  // namespace

TEST(CmObject, IsEqualOnlyToItself) {
    CmObject a, b;
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(CmObject, CompareOrdersTwoObjectsOppositeWays) {
    CmObject a, b;
    EXPECT_EQ(0, a.compare(&a));
    int32 ab = a.compare(&b);
    EXPECT_TRUE(ab == 1 || ab == -1);
    EXPECT_EQ(-ab, b.compare(&a));
    // Compared as integers, because C++ leaves the result of > unspecified for pointers to
    // unrelated objects.
    bool aAbove = reinterpret_cast<uintptr_t>(&a) > reinterpret_cast<uintptr_t>(&b);
    EXPECT_EQ(aAbove ? 1 : -1, ab);
}

TEST(CmObject, HashIsAddressShiftedRightByFourModuloSize) {
    CmObject a;
    uintptr_t address = reinterpret_cast<uintptr_t>(&a);
    // A size of 1 leaves bucket 0 as the sole answer; the larger sizes check the remainder itself.
    for (uint32 size : {1u, 7u, 10u, 4093u}) {
        EXPECT_EQ(static_cast<uint32>((address >> 4) % size), a.hash(size));
        EXPECT_LT(a.hash(size), size);
    }
    // The example of the object at 0x1230 in a table of 7 buckets: 0x123 % 7.
    EXPECT_EQ(4u, static_cast<uint32>((uintptr_t{0x1230} >> 4) % 7));
}

TEST(CmObject, HashForAnEmptyTableIsZeroInsteadOfDividingByZero) {
    CmObject a;
    EXPECT_EQ(0u, a.hash(0));
}

TEST(CmObject, ChangesOfCmObjectsReachObjectUpdated) {
    Watcher watcher;
    CmObject changed;
    watcher.dependencyChanged(&changed, 7);
    ASSERT_EQ(1u, watcher.updates.size());
    EXPECT_EQ(&changed, watcher.updates[0].changed);
    EXPECT_EQ(7, watcher.updates[0].message);
    // The reference taken to look at the sender is given back.
    EXPECT_EQ(1, changed.getReferenceCount());
}

TEST(CmObject, ChangesOfOtherObjectsNeverReachObjectUpdated) {
    Watcher watcher;
    PlainObject plain;
    BareUnknown bare;
    watcher.dependencyChanged(&plain, 1);
    watcher.dependencyChanged(&bare, 2);
    watcher.dependencyChanged(nullptr, 3);
    EXPECT_TRUE(watcher.updates.empty());
    // PlainObject does count, so a reference kept after looking at the sender would show here as
    // 2.
    EXPECT_EQ(1, plain.getReferenceCount());
}

TEST(CmObject, CloneIsANewPlainObjectWithOneReference) {
    CmObject object;
    CmObject* copy = object.clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(&object, copy);
    EXPECT_EQ(1, copy->getReferenceCount());
    EXPECT_TRUE(copy->isExactClass("CmObject"));
    copy->dropReference();
}

TEST(CmObject, ClassNameAndBases) {
    CmObject object;
    EXPECT_STREQ("CmObject", object.getClassName());
    EXPECT_TRUE(object.isOfClass("CmObject", false));
    // With false the name must be the object's own class; with true the base classes are asked as
    // well.
    EXPECT_FALSE(object.isOfClass("FObject", false));
    EXPECT_TRUE(object.isOfClass("FObject", true));
    EXPECT_FALSE(object.isOfClass(nullptr, true));
}

TEST(CmObject, MetaClassIsRegisteredAndCreatesPlainObjects) {
    CmObject object;
    const MetaClass* record = object.getMetaClass();
    ASSERT_NE(nullptr, record);
    EXPECT_STREQ("CmObject", record->className);
    EXPECT_EQ(nullptr, record->parent);
    EXPECT_FALSE(record->classID.isNonZero());
    EXPECT_EQ(0, record->version);
    // The same pointer, not an equal record: the factory hands out the very record the object
    // reports.
    EXPECT_EQ(record, ClassFactory::instance()->findByName("CmObject"));

    FObject* made = ClassFactory::instance()->createByName("CmObject");
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->isExactClass("CmObject"));
    EXPECT_EQ(1, made->getReferenceCount());
    made->dropReference();
}

TEST(CmObject, DefaultBinaryFormSucceedsWithNothingWrittenAttributeFormFails) {
    CmObject object;
    KestrovanTest::MemoryStream stream;
    KestrovanTest::TestArchive writer(stream, FArchive::kWriting);
    EXPECT_TRUE(object.save(writer));
    EXPECT_TRUE(stream.bytes().empty());
    // No rewind is needed, since nothing was written; load has to succeed without finding a byte.
    KestrovanTest::TestArchive reader(stream, FArchive::kReading);
    EXPECT_TRUE(object.load(reader));

    KestrovanTest::TestAttributes attributes;
    EXPECT_FALSE(object.saveAttributes(attributes));
    EXPECT_FALSE(object.loadAttributes(attributes));
    EXPECT_FALSE(attributes.hasKey("ownership"));
}

TEST(CmObject, AttributeTreeAnswersBothItsInterfacesWithOneCount) {
    auto* tree = new KestrovanTest::TestAttributes;
    IAttributes* attributes = queryInterface<IAttributes>(static_cast<CmObject*>(tree));
    ASSERT_NE(nullptr, attributes);
    // One reference from new and one from the query make 2; unknownToObject below adds the third.
    EXPECT_EQ(2, tree->getReferenceCount());
    EXPECT_EQ(tree, FObject::unknownToObject(attributes));
    EXPECT_EQ(3, tree->getReferenceCount());
    tree->dropReference();
    // The pointer stays usable after this, because the reference held through tree keeps the one
    // shared object alive until the end of the test.
    attributes->dropReference();

    VariantValue value;
    // 300 does not fit into 8 bits, so a value cut to a byte would come back as 44.
    value.setInt(300);
    EXPECT_EQ(kResultOk, attributes->set("count", value));
    uint16 count = 0;
    EXPECT_TRUE(tree->getUInt16("count", count));
    EXPECT_EQ(300, count);
    tree->dropReference();
}
