/*
 * Exercises the attribute list that offers an interface over a sorted list of named records. The
 * tests go through the setters and getters, then look at the underlying list with getList() to see
 * what was really stored. They cover reads across value kinds, removal, copying to another list,
 * binary buffers, object ownership and creation by the class factory. The fixture makes a new list
 * for each test and drops it before the base class's teardown runs.
 */
#include "containers/fattributelistimp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "containers/cmbuffer.h"
#include "containers/cmdelegatingunknown.h"
#include "support/countedobject.h"
#include "support/testcomponent.h"

using namespace Kestrovan;
using KestrovanTest::CountedObject;
using KestrovanTest::TestComponent;

namespace {

// Records the keys of the values set through the interface, in order.
class RecordingList : public FAttributeListImp {
public:
    int32 setInt(const char* key, int64 value) override {
        // The call is logged and then forwarded, so a test can check both the order of the calls
        // and the values that arrived.
        calls.push_back(std::string("int ") + key);
        return FAttributeListImp::setInt(key, value);
    }
    int32 setFloat(const char* key, double value) override {
        calls.push_back(std::string("float ") + key);
        return FAttributeListImp::setFloat(key, value);
    }
    int32 setText(const char* key, const char16* text) override {
        calls.push_back(std::string("text ") + key);
        return FAttributeListImp::setText(key, text);
    }

    std::vector<std::string> calls;
};

class FAttributeListImpTest : public KestrovanTest::CountedObjectTest {
protected:
    void TearDown() override {
        // The list must let go of its records first, or objects it still owns would outlive the
        // base class's teardown.
        imp->dropReference();
        KestrovanTest::CountedObjectTest::TearDown();
    }

    FAttributeListImp* imp = new FAttributeListImp;
};

TEST_F(FAttributeListImpTest, ValuesOfAnotherKindReadAsTheirTextOrZero) {
    EXPECT_EQ(1, imp->setInt("a", 1));
    EXPECT_EQ(1, imp->setText("a", u"x"));
    // The second set replaced the record although the kind changed, so one key never makes two
    // records here.
    EXPECT_EQ(1, imp->getList()->getList()->getCount());
    EXPECT_EQ(std::u16string(u"x"), imp->getText("a"));
    EXPECT_EQ(0, imp->getInt("a"));
    int64 integer = 9;
    // The query reports that the record exists, not that it holds a number: the text "x" succeeds
    // and overwrites 9 with 0.
    EXPECT_TRUE(imp->queryInt("a", &integer));
    EXPECT_EQ(0, integer);

    imp->setFloat("k", 2.5);
    // A float is not truncated for an integer read: 2.5 gives 0, not 2. A text is parsed instead,
    // so "4,5" below gives 4.5 as a float, with the comma as decimal sign, and 4 as an integer.
    EXPECT_EQ(0, imp->getInt("k"));
    EXPECT_EQ(2.5, imp->getFloat("k"));
    double number = 0;
    EXPECT_TRUE(imp->queryFloat("k", &number));
    EXPECT_EQ(2.5, number);
    imp->setText("t", u"4,5");
    EXPECT_EQ(4.5, imp->getFloat("t"));
    EXPECT_EQ(4, imp->getInt("t"));
    EXPECT_EQ(nullptr, imp->getText("k"));

    integer = 9;
    number = 9;
    // For a missing key the queries leave the caller's variable at 9. The plain getters return 0
    // or null, so only a query can tell a missing record from a stored zero.
    EXPECT_FALSE(imp->queryInt("none", &integer));
    EXPECT_FALSE(imp->queryFloat("none", &number));
    EXPECT_EQ(9, integer);
    EXPECT_EQ(9, number);
    EXPECT_EQ(0, imp->getInt("none"));
    EXPECT_EQ(0.0, imp->getFloat("none"));
    EXPECT_EQ(nullptr, imp->getText("none"));
}

TEST_F(FAttributeListImpTest, RemovingTheLastRecordLeavesItEmpty) {
    EXPECT_TRUE(imp->isEmpty());
    EXPECT_FALSE(imp->removeAttribute("a"));
    EXPECT_TRUE(imp->isEmpty());
    imp->setInt("a", 1);
    EXPECT_FALSE(imp->isEmpty());
    EXPECT_TRUE(imp->hasAttribute("a"));
    // Keys are compared with their case.
    EXPECT_FALSE(imp->hasAttribute("A"));
    EXPECT_TRUE(imp->removeAttribute("a"));
    EXPECT_FALSE(imp->hasAttribute("a"));
    EXPECT_TRUE(imp->isEmpty());
    // Removing the last record empties the underlying array but does not take it away.
    EXPECT_NE(nullptr, imp->getList()->getList());
}

TEST_F(FAttributeListImpTest, CopyToSetsNumbersAndTextsInKeyOrder) {
    // The order is by character code, so "B" (66) comes before "a" (97) although it was set later.
    imp->setText("a", u"x");
    imp->setInt("B", 2);
    // The kNotCopied flag does not hold a value back from copyTo: "c" arrives in the target. The
    // object "d" and the pointer "e" are passed over, since only numbers and texts are set.
    imp->getList()->setFloat("c", 1.5, FSortedAttributeList::kNotCopied);
    imp->getList()->setObject("d", new CountedObject(1), FSortedAttributeList::kOwn);
    imp->getList()->setPointer("e", imp);
    auto* target = new RecordingList;
    imp->copyTo(target);
    EXPECT_EQ((std::vector<std::string>{"int B", "text a", "float c"}), target->calls);
    EXPECT_EQ(std::u16string(u"x"), target->getText("a"));
    EXPECT_EQ(1.5, target->getFloat("c"));
    target->dropReference();

    // Copying from a list that was never filled still leaves it with a record array, and the
    // target needs no special case.
    FAttributeListImp fresh;
    fresh.copyTo(imp);
    EXPECT_NE(nullptr, fresh.getList()->getList());
}

TEST_F(FAttributeListImpTest, BinaryValuesAreCopiedBuffers) {
    const uint8 bytes[] = {1, 2, 3, 4};
    // A zero size, null data, a null key and a negative size are each refused with 0, and none of
    // them leaves a record behind.
    EXPECT_EQ(0, imp->setBinary("b", bytes, 0));
    EXPECT_EQ(0, imp->setBinary("b", nullptr, 4));
    EXPECT_EQ(0, imp->setBinary(nullptr, bytes, 4));
    EXPECT_EQ(0, imp->setBinary("b", bytes, -1));
    EXPECT_TRUE(imp->isEmpty());

    EXPECT_EQ(1, imp->setBinary("b", bytes, 4));
    const void* data = nullptr;
    uint32 size = 0;
    ASSERT_TRUE(imp->getBinary("b", &data, &size));
    // A different address with equal bytes shows that the list made its own copy.
    EXPECT_NE(static_cast<const void*>(bytes), data);
    EXPECT_EQ(4u, size);
    EXPECT_EQ(0, std::memcmp(bytes, data, 4));
    EXPECT_EQ(data, imp->getBinaryData("b", 4));
    // Asking for 5 bytes of a 4-byte buffer gives null rather than a pointer the caller could read
    // past.
    EXPECT_EQ(nullptr, imp->getBinaryData("b", 5));
    EXPECT_FALSE(imp->getBinary("b", nullptr, &size));
    EXPECT_FALSE(imp->getBinary("b", &data, nullptr));

    imp->setInt("n", 1);
    // An integer record is not offered as binary, even when zero bytes are asked for.
    EXPECT_FALSE(imp->getBinary("n", &data, &size));
    EXPECT_EQ(nullptr, imp->getBinaryData("n", 0));
}

TEST_F(FAttributeListImpTest, FrameworkObjectsAreBorrowedOtherInterfacesHeld) {
    auto* object = new CountedObject(5);
    EXPECT_EQ(1, imp->setUnknown("o", static_cast<FObject*>(object)));
    // The count stays at 1, so the record holds no reference of its own. The test therefore still
    // has to drop the object at the end, after the record is gone.
    EXPECT_EQ(1, object->getReferenceCount());
    EXPECT_EQ(object, imp->getUnknown("o"));

    int32 liveComponents = TestComponent::live;
    auto* component = new TestComponent(3);
    EXPECT_EQ(1, imp->setUnknown("c", static_cast<FObject*>(component)));
    // The test never drops the component itself. Its one reference goes with the record, which is
    // why the live count is back at its starting value once "c" is removed.
    EXPECT_EQ(1, component->getReferenceCount());
    CmObject* holder = imp->getUnknown("c");
    ASSERT_NE(nullptr, holder);
    EXPECT_TRUE(holder->isOfClass(CmDelegatingUnknown::kClassName, false));
    EXPECT_EQ(static_cast<FObject*>(component),
              static_cast<CmDelegatingUnknown*>(holder)->getInstance());

    // A null interface removes a record of any kind.
    imp->setInt("n", 1);
    for (const char* key : {"o", "c", "n"}) {
        EXPECT_EQ(1, imp->setUnknown(key, nullptr));
        EXPECT_FALSE(imp->hasAttribute(key));
    }
    EXPECT_EQ(liveComponents, TestComponent::live);
    object->dropReference();
}

TEST_F(FAttributeListImpTest, WrapperSeesTheOwnersRecordsAndLeavesThem) {
    FSortedAttributeList list;
    list.setInt("before", 1);
    // The wrapper works on the caller's list instead of a copy, so a record set on either side is
    // seen on the other. Dropping the wrapper must not free that list, which lives on the stack
    // here.
    auto* wrapper = new FAttributeListImp(&list);
    list.setInt("after", 2);
    EXPECT_EQ(1, wrapper->getInt("before"));
    EXPECT_EQ(2, wrapper->getInt("after"));
    wrapper->setInt("added", 3);
    wrapper->dropReference();
    EXPECT_EQ(3, list.find("added")->getInt64());
    EXPECT_EQ(3, list.getList()->getCount());
}

TEST_F(FAttributeListImpTest, ComponentsCreateItByEitherInterfaceID) {
    for (const FUID* id : {&IAttributeList::iid, &IAttributeList2::iid}) {
        FObject* made = ClassFactory::instance()->createByCID(id->bytes());
        ASSERT_NE(nullptr, made);
        EXPECT_STREQ("CmObject", made->getClassName());
        IAttributeList2* list = queryInterface<IAttributeList2>(made);
        IAttributeList* first = queryInterface<IAttributeList>(made);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(static_cast<IAttributeList*>(list), first);
        EXPECT_TRUE(list->isEmpty());
        list->setInt("x", 1);
        EXPECT_EQ(1, list->getInt("x"));
        // One reference comes from the creation and one from each of the two interface queries;
        // the three drops below balance them.
        EXPECT_EQ(3, made->getReferenceCount());
        list->dropReference();
        first->dropReference();
        made->dropReference();
    }
}

}  // namespace
